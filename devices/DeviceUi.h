// Everything a device shows or asks while it talks to a logger: the progress dialog that
// runs a worker, the logger error dialog, a message box, closing the shell's
// "Connecting..." window, the unplug reminder, the models' launch dialogs and the dialogs
// of the search for a device. The dialogs layer implements it; tests install a scripted
// one. Until someone installs one, workers run on the calling thread and nothing is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/LocalTime.h"
#include "platform/ThreadParam.h"

namespace pallix {

class CDevice;
class LoggerFile;
struct FerrixLocatorThreadParam;

// How a launch dialog ended.
enum LaunchDlgResult : int { kLaunchDlgOk = 1, kLaunchDlgCancel = 2 };

// The launch dialogs of the models; the dialogs layer has one of each.
enum class LaunchDialogKind { kNone, kClassic, kLurkit, kState, kEvent, kMultichannel, kTagged };

// What a model's launch dialog is filled with and hands back: each model derives its own
// record, so that one call serves every model's dialog, and the record names the dialog
// it is shown in. Every dialog shows the logger's model name, serial number and
// description.
class LaunchChoices {
  public:
    virtual ~LaunchChoices() = default;
    virtual LaunchDialogKind GetLaunchDialog() const { return LaunchDialogKind::kNone; }

    std::string description;  // Windows-1252, as the logger keeps it
    std::string modelName;
    std::uint32_t serialNumber = 0;
};

// What a message box with a caption of its own stands for.
enum class MessageKind { kInformation, kWarning };

// The answers a device's question can get.
enum class Answer { kYes, kNo, kCancel };

// The device dialogs run the devices' workers too: installing them installs them as the
// thread runner.
class DeviceUi : public ThreadRunner {
  public:
    // The logger error dialog for a device error code; returns when the user closed it.
    virtual void ShowLoggerError(int code) = 0;
    // A plain message box with the program's caption.
    virtual void ShowMessage(const std::string& text) = 0;
    // A message box with its own caption and an OK button: information stands by itself,
    // a warning sits over the main window. Until overridden, a plain message box.
    virtual void ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageKind kind) {
        ShowMessage(text);
    }
    // A question with Yes and No, and Cancel when asked for. Without windows nobody can
    // answer, so the careful answer is taken: Cancel where there is one, else No.
    virtual Answer AskQuestion(const std::string& text, bool withCancel) {
        return withCancel ? Answer::kCancel : Answer::kNo;
    }
    // A logger's status report, shown modally; without windows nothing.
    virtual void ShowStatusReport(const std::string& text) {}
    // The date and the time of t in the user's formats, two blanks between them.
    virtual std::string FormatDateAndTime(platform::CalTime t);
    // Closes the shell's connect-progress window when it is open.
    virtual void CloseConnectProgressDlg() = 0;
    // The "Disconnect Logger" reminder, run modally.
    virtual void RunDisconnectReminder() = 0;
    // Runs a step that talks to a logger (finding, waking, reading its header) to its end
    // while the windows keep painting; the user's input waits until it is done. Without
    // windows the step runs on the calling thread.
    virtual void RunWhileWaiting(const std::function<void()>& step) { step(); }
    // Runs the launch dialog of the model whose record choices is, for the device and the
    // image it holds, filled from and written back to choices. kLaunchDlgOk when the user
    // started the launch; without windows, or for a record no dialog knows, the launch is
    // cancelled.
    virtual int RunLaunchDialog(CDevice& device, LoggerFile& image, LaunchChoices& choices) {
        return kLaunchDlgCancel;
    }
    // The shell's connect-progress window, shown with "Connecting..." unless it is open.
    virtual void ShowConnectProgressDlg() {}
    // Puts a text on the connect-progress window's status line.
    virtual void SetConnectStatus(const std::string& text) {}
    // After a failed search for a device: the retry dialog, preset to port. True to search
    // again on the port it leaves there, false when the user gave up; without windows
    // nobody can choose, so the search ends.
    virtual bool RunConnectRetry(int& port) { return false; }
    // Runs the locator on param behind the dialog that shows text and waits for the
    // optical transfer device's button. True when the locator ended by itself, false when
    // the user cancelled. Without windows the locator runs on the calling thread.
    virtual bool RunConnectOpticFerrix(FerrixLocatorThreadParam& param, const std::string& text);
};

// Runs every worker on the calling thread and shows nothing: what a program without
// windows gets.
class HeadlessDeviceUi final : public DeviceUi {
  public:
    int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                     const ThreadDlgTexts& texts) override;
    void ShowLoggerError(int code) override {}
    void ShowMessage(const std::string& text) override {}
    void CloseConnectProgressDlg() override {}
    void RunDisconnectReminder() override {}
};

// The services in force; headless unless someone installed others. Installed before any
// worker starts and read from any thread, so held atomically, as every process-wide hook
// of the suite is.
DeviceUi& CurrentDeviceUi();
// Installs services (not owned), and them as the thread runner, or, with nullptr, goes
// back to headless for both.
void SetCurrentDeviceUi(DeviceUi* ui);

class ScopedDeviceUi {
  public:
    explicit ScopedDeviceUi(DeviceUi& ui)
        : previous_(&CurrentDeviceUi()), previousRunner_(&CurrentThreadRunner()) {
        SetCurrentDeviceUi(&ui);
    }
    ~ScopedDeviceUi() {
        SetCurrentDeviceUi(previous_);
        SetCurrentThreadRunner(previousRunner_);
    }
    ScopedDeviceUi(const ScopedDeviceUi&) = delete;
    ScopedDeviceUi& operator=(const ScopedDeviceUi&) = delete;

  private:
    DeviceUi* previous_;
    ThreadRunner* previousRunner_;
};

}  // namespace pallix
