// The device layer's dialogs on the Qt desktop: the progress dialog, the logger error
// dialog, message boxes, the launch dialogs and the connect dialogs. The "Connecting..."
// window, the unplug reminder, the launch confirmation, the date formats, the port test
// and the help belong to the application, which hands them in.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "devices/DeviceUi.h"

class QWidget;

class QDialog;

namespace pallix {

class CConnectProgressDlg;

// The user's date and time formats in the notation of platform/DateTimeFormat.h, and the
// separator of the time fields.
struct DateTimeFormats {
    std::string date;  // month, day and year
    std::string time;  // hours, minutes and seconds
    char timeSeparator = ':';
};

// What the device dialogs borrow from the application: the confirmation the user can
// switch off, the user's date and time formats and the help contents. Each has a
// stand-in until the application hands its own in.
class DeviceDlgServices {
  public:
    // 1 (OK) when the user said Yes, or had switched the question off before.
    using Confirm = std::function<int(const std::string& key, const QString& message,
                                      const QString& question, QWidget* parent)>;
    using Formats = std::function<DateTimeFormats()>;
    using Help = std::function<void()>;

    // Without a hook a plain Yes/No box with the warning icon.
    int Ask(const std::string& key, const QString& message, const QString& question,
            QWidget* parent) const;
    // Without a hook the system's short date and time.
    DateTimeFormats GetDateTimeFormats() const;
    // Without a hook nothing happens.
    void ShowHelp() const;

    // The question every launch dialog asks before it starts a launch.
    static constexpr const char* kLaunchKey = "Launch";
    static constexpr const char* kLaunchWarning =
        "Warning: Launching the logger will erase the previously collected data! (Unless your "
        "logger supports Data Archiving.)";
    static constexpr const char* kContinueQuestion = "Do you wish to continue?";
    // True when the user confirmed the launch, or had switched the question off before.
    bool ConfirmLaunch(QWidget* parent) const;

    Confirm confirm;
    Formats formats;
    Help help;
};

// Ends a dialog under the wait cursor, as the launch dialogs close.
void CloseWithWaitCursor(QDialog& dialog, int result);

class QtDeviceUi final : public DeviceUi {
  public:
    using Hook = std::function<void()>;

    int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                     const ThreadDlgTexts& texts) override;
    void ShowLoggerError(int code) override;
    void ShowMessage(const std::string& text) override;
    void ShowMessageBox(const std::string& text, const std::string& caption,
                        MessageKind kind) override;
    // In the formats the application hands in.
    std::string FormatDateAndTime(platform::CalTime t) override;
    void CloseConnectProgressDlg() override;
    void RunDisconnectReminder() override;
    void RunWhileWaiting(const std::function<void()>& step) override;
    // The dialog of the model whose record choices is; any other record is a cancel.
    int RunLaunchDialog(CDevice& device, LoggerFile& image, LaunchChoices& choices) override;
    Answer AskQuestion(const std::string& text, bool withCancel) override;
    // The report in its dialog; Update Status runs the status hook.
    void ShowStatusReport(const std::string& text) override;
    void ShowConnectProgressDlg() override;
    void SetConnectStatus(const std::string& text) override;
    // The retry dialog; its Test and Help buttons work once their hooks are set.
    bool RunConnectRetry(int& port) override;
    bool RunConnectOpticFerrix(FerrixLocatorThreadParam& param, const std::string& text) override;

    // Until set, there is no connect-progress window and no reminder.
    void SetCloseConnectProgress(Hook hook) { closeConnectProgress_ = std::move(hook); }
    void SetDisconnectReminder(Hook hook) { disconnectReminder_ = std::move(hook); }
    // What asks the program for a new status report once the one shown is closed.
    void SetStatusUpdate(Hook hook) { statusUpdate_ = std::move(hook); }
    // The application's connect-progress window, made and shown on the first call.
    using ConnectProgress = std::function<CConnectProgressDlg*()>;
    void SetConnectProgress(ConnectProgress hook) { connectProgress_ = std::move(hook); }
    // The port test the retry dialog offers: the port the test ended on with OK, or
    // nothing. Until set, the retry dialog runs the port test dialog.
    using PortTest = std::function<std::optional<int>(int port)>;
    void SetPortTest(PortTest hook) { portTest_ = std::move(hook); }
    // Runs the port test dialog on a port, with or without "&Retry using this port":
    // true when the user chose to retry, with the port chosen.
    bool RunPortTest(int& port, bool showRetry);
    // What the launch dialogs ask of the application.
    void SetConfirm(DeviceDlgServices::Confirm hook) { dialogServices_.confirm = std::move(hook); }
    void SetDateTimeFormats(DeviceDlgServices::Formats hook) {
        dialogServices_.formats = std::move(hook);
    }
    void SetHelp(DeviceDlgServices::Help hook) { dialogServices_.help = std::move(hook); }
    const DeviceDlgServices& GetDialogServices() const { return dialogServices_; }

  private:
    Hook closeConnectProgress_;
    Hook disconnectReminder_;
    Hook statusUpdate_;
    ConnectProgress connectProgress_;
    PortTest portTest_;
    DeviceDlgServices dialogServices_;
};

}  // namespace pallix
