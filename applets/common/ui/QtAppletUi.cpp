#include "applets/common/ui/QtAppletUi.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/Clock.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {

// How long each turn of a timed wait sleeps between two turns of the message loop.
constexpr std::uint64_t kWaitStepMs = 10;

int Show(QWidget* parent, const std::string& text, const char* caption,
         platform::MessageButtons buttons, platform::MessageIcon icon) {
    return platform::CurrentUi().MessageBox(parent, QString::fromStdString(text),
                                            QString::fromLatin1(caption), buttons, icon);
}

}  // namespace

void QtAppletUi::ShowError(const std::string& text) {
    Show(parent_, text, kErrorCaption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

void QtAppletUi::ShowWarning(const std::string& text) {
    Show(parent_, text, kWarningCaption, platform::MessageButtons::Ok,
         platform::MessageIcon::Warning);
}

bool QtAppletUi::AskWarning(const std::string& text) {
    return Show(parent_, text, kWarningCaption, platform::MessageButtons::OkCancel,
                platform::MessageIcon::Warning) == platform::kIdOk;
}

void QtAppletUi::ShowMessage(const std::string& text) {
    platform::CurrentUi().MessageBox(parent_, QString::fromStdString(text),
                                     QCoreApplication::applicationName(),
                                     platform::MessageButtons::Ok, platform::MessageIcon::None);
}

void QtAppletUi::ProcessMessages() { QCoreApplication::processEvents(); }

void DeliverChunksOnWindowThread(TComThread& com, QObject* context) {
    com.SetNotifier([&com, context] {
        QMetaObject::invokeMethod(
            context, [&com] { com.DeliverPending(); }, Qt::QueuedConnection);
    });
}

void ProcessMessagesFor(std::uint64_t ms) {
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t end = clock.NowMs() + ms;
    while (clock.NowMs() < end) {
        QCoreApplication::processEvents();
        clock.SleepMs(kWaitStepMs);
    }
}

void WaitForUser() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(kWaitStepMs));
    QThread::msleep(kWaitStepMs);
}

}  // namespace pallix::applets
