// Keeps the language resource library of the Language setting loaded, and loads another
// one when the settings change.
#pragma once

#include <QObject>
#include <QString>

class QLibrary;
class QWidget;

namespace pallix {

class CPreferences;

class CLanguage : public QObject {
    Q_OBJECT
  public:
    static constexpr char kLoadFailure[] = "Cannot load language DLL.%ld";

    CLanguage(int language, QObject* parent = nullptr);
    ~CLanguage() override;

    void LoadLanguageDll(int language);

    bool IsLoaded() const { return loaded_; }
    bool HasFailed() const { return failed_; }
    int GetCurrentLanguage() const { return current_; }
    // "LANG_ENG.DLL", "LANG_SPA.DLL", "LANG_FRE.DLL"; empty for any other value.
    static QString LibraryName(int language);
    // The folder searched first: the program's own.
    static void SetLibraryFolder(const QString& folder);

  private:
    void OnPreferencesChanged(int code, CPreferences* record);

    QLibrary* library_ = nullptr;
    bool loaded_ = false;
    bool failed_ = false;
    int current_ = -1;
};

}  // namespace pallix
