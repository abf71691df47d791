// The change notice of the settings records: an editor confirmed with OK, or the system's
// settings changed. Codes as the thread message 0x9B00 carries them; the application
// forwards each notice to its registered windows (window message 0x1F00).
#pragma once

#include <QObject>

namespace pallix {

class CPreferences;

inline constexpr int kMsgPreferencesChanged = 0x9B00;  // thread message
inline constexpr int kMsgPreferencesNotify = 0x1F00;   // forwarded to registered windows

enum PreferencesChangeCode : int {
    kChangeApplication = 0xA01000,
    kChangeConfirmation = 0xA01001,
    kChangeDateTime = 0xA01004,
    kChangeExportDateTime = 0xA01008,
    kChangeExportInfo = 0xA01010,
    kChangeExport = 0xA01011,
    kChangeIntl = 0xA01012,
};

inline constexpr int kIdHelp = 40017;  // the Help buttons' command

class PreferencesEvents : public QObject {
    Q_OBJECT
  public:
    static PreferencesEvents& Instance();

    // Sends the notice at once; receivers that want it after the sender returned (as a
    // posted message) connect with Qt::QueuedConnection.
    void PostChange(int code, CPreferences* record) { emit Changed(code, record); }
    void RequestHelp() { emit HelpContents(); }

  signals:
    void Changed(int code, pallix::CPreferences* record);
    // A Help button (command 40017) was pressed; the application shows its help.
    void HelpContents();
};

}  // namespace pallix
