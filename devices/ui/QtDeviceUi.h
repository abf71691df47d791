// The device layer's dialogs on the Qt desktop: the progress dialog, the logger error
// dialog and message boxes. Closing the "Connecting..." window and the unplug reminder
// belong to the application, which hands them in.
#pragma once

#include <functional>
#include <string>

#include "devices/DeviceUi.h"

namespace pallix {

class QtDeviceUi final : public DeviceUi {
  public:
    using Hook = std::function<void()>;

    int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                     const ThreadDlgTexts& texts) override;
    void ShowLoggerError(int code) override;
    void ShowMessage(const std::string& text) override;
    void CloseConnectProgressDlg() override;
    void RunDisconnectReminder() override;
    void RunWhileWaiting(const std::function<void()>& step) override;

    // Until set, there is no connect-progress window and no reminder.
    void SetCloseConnectProgress(Hook hook) { closeConnectProgress_ = std::move(hook); }
    void SetDisconnectReminder(Hook hook) { disconnectReminder_ = std::move(hook); }

  private:
    Hook closeConnectProgress_;
    Hook disconnectReminder_;
};

}  // namespace pallix
