#include "devices/ui/QtDeviceUi.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <thread>

#include "devices/ui/LoggerErrorDlg.h"
#include "devices/ui/ThreadDlg.h"
#include "platform/UiServices.h"

namespace pallix {

namespace {

// What Windows-1252 places at 0x80 to 0x9F; the five holes stay as they are in Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString FromWindows1252(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out.append(QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80]
                                                     : static_cast<char16_t>(byte)));
    }
    return out;
}

int QtDeviceUi::RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                             const ThreadDlgTexts& texts) {
    CThreadDlg dialog(proc, param, cancellable);
    dialog.title = FromWindows1252(texts.title);
    dialog.description = FromWindows1252(texts.description);
    dialog.status = FromWindows1252(texts.status);
    return dialog.DoModal();
}

void QtDeviceUi::ShowLoggerError(int code) {
    CLoggerErrorDlg dialog;
    dialog.ShowError(code);
}

void QtDeviceUi::ShowMessage(const std::string& text) {
    platform::CurrentUi().MessageBox(nullptr, FromWindows1252(text),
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
