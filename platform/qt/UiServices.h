// What the dialogs of the suite ask of the desktop: message boxes, modal runs of a dialog,
// system sounds and opening a document with its default program. The Qt implementation is
// in force unless a test installs a scripted one, so that data exchange and confirmation
// logic run without anything being shown.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace pallix::platform {

// Answers as the framework's dialog codes.
enum DialogCode : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
};

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageIcon { None, Information, Question, Warning, Error };

class UiServices {
  public:
    virtual ~UiServices() = default;
    // Shows a message and returns the DialogCode of the button pressed.
    virtual int MessageBox(QWidget* parent, const QString& text, const QString& caption,
                           MessageButtons buttons, MessageIcon icon) = 0;
    // Runs a dialog modally and returns its result (QDialog::done's value).
    virtual int ExecDialog(QDialog& dialog) = 0;
    // Plays a system sound by its Windows event name ("SystemAsterisk", ...), not waiting.
    virtual void PlaySystemSound(const QString& name) = 0;
    // The warning beep.
    virtual void Beep() = 0;
    // Opens a file or address with the desktop's default program; true on success.
    virtual bool OpenDocument(const QString& target) = 0;
};

// The Qt desktop: QMessageBox, QDialog::exec, QDesktopServices.
class QtUiServices final : public UiServices {
  public:
    int MessageBox(QWidget* parent, const QString& text, const QString& caption,
                   MessageButtons buttons, MessageIcon icon) override;
    int ExecDialog(QDialog& dialog) override;
    void PlaySystemSound(const QString& name) override;
    void Beep() override;
    bool OpenDocument(const QString& target) override;
};

// The services in force; the Qt desktop unless a test set others. Installed before any
// worker starts and read from any thread, so held atomically, as every process-wide hook
// of the suite is.
UiServices& CurrentUi();
// Installs services (not owned) or, with nullptr, goes back to the Qt desktop.
void SetCurrentUi(UiServices* services);

class ScopedUi {
  public:
    explicit ScopedUi(UiServices& services) : previous_(&CurrentUi()) { SetCurrentUi(&services); }
    ~ScopedUi() { SetCurrentUi(previous_); }
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

  private:
    UiServices* previous_;
};

}  // namespace pallix::platform
