#include "devices/ui/QtDeviceUi.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <thread>

#include "devices/ui/LoggerErrorDlg.h"
#include "devices/ui/ThreadDlg.h"
#include "platform/UiServices.h"
#include "platform/Windows1252.h"

namespace pallix {

int QtDeviceUi::RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                             const ThreadDlgTexts& texts) {
    CThreadDlg dialog(proc, param, cancellable);
    dialog.title = platform::FromWindows1252(texts.title);
    dialog.description = platform::FromWindows1252(texts.description);
    dialog.status = platform::FromWindows1252(texts.status);
    return dialog.DoModal();
}

void QtDeviceUi::ShowLoggerError(int code) {
    CLoggerErrorDlg dialog;
    dialog.ShowError(code);
}

void QtDeviceUi::ShowMessage(const std::string& text) {
    platform::CurrentUi().MessageBox(nullptr, platform::FromWindows1252(text),
                                     QGuiApplication::applicationDisplayName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

void QtDeviceUi::CloseConnectProgressDlg() {
    if (closeConnectProgress_) closeConnectProgress_();
}

void QtDeviceUi::RunDisconnectReminder() {
    if (disconnectReminder_) disconnectReminder_();
}

}  // namespace pallix

namespace pallix {

void QtDeviceUi::RunWhileWaiting(const std::function<void()>& step) {
    QEventLoop loop;
    std::thread worker([&] {
        step();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Painting goes on; a click or key would start another command on the same port.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop can also end because the application is quitting: the step still owns
    // the port and the link, so it is waited for.
    worker.join();
}

}  // namespace pallix
