#include "applets/common/ui/QtAppletUi.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>

#include "platform/Clock.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {

int Show(QWidget* parent, const std::string& text, const char* caption,
         platform::MessageButtons buttons, platform::MessageIcon icon) {
    return platform::CurrentUi().MessageBox(parent, QString::fromStdString(text),
                                            QString::fromLatin1(caption), buttons, icon);
}

// Handles the window thread's events as they come, sleeping until one comes or ms pass on
// the process clock. On a clock that moves only when told, it handles what waits and lets
// the time pass at once.
void SleepInEventLoop(std::uint64_t ms) {
    platform::Clock& clock = platform::CurrentClock();
    if (!clock.MovesByItself()) {
        QCoreApplication::processEvents();
        clock.SleepMs(ms);
        return;
    }
    const std::uint64_t end = clock.NowMs() + ms;
    // The deadline is an event like any other: it ends the sleep when nothing came first.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(std::chrono::milliseconds(std::min<std::uint64_t>(ms, INT_MAX)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (deadline.isActive()) return;
    // The system's timer may fire just before the clock's millisecond turns.
    if (const std::uint64_t now = clock.NowMs(); now < end) clock.SleepMs(end - now);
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

bool QtAppletUi::WaitForEvents(std::uint64_t ms) {
    SleepInEventLoop(ms);
    return true;
}

void ProcessMessagesFor(std::uint64_t ms) {
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t end = clock.NowMs() + ms;
    for (std::uint64_t now = clock.NowMs(); now < end; now = clock.NowMs())
        SleepInEventLoop(end - now);
}

void WaitForUser() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

}  // namespace pallix::applets
