#include "applets/common/ui/ProgressUnit.h"

#include <QCoreApplication>
#include <cstdint>

#include "platform/Clock.h"

namespace pallix::applets {

namespace {

// How long each turn of the wait sleeps between two turns of the message loop.
constexpr std::uint64_t kWaitStepMs = 10;

}  // namespace

TProgressDialog::TProgressDialog(QWidget* parent)
    : TMessageForm(QStringLiteral("Off-load Progress"), {242, 68}, Esc::Ignored, parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ProgressBar1 = new TProgress(this);
    ProgressBar1->setGeometry(12, 14, 217, 40);
    ProgressBar1->SetBorderColor(Qt::black);
    ProgressBar1->SetColorFrom(QColor(128, 128, 128));
    ProgressBar1->SetColorTo(QColor(0, 0, 255));
    ProgressBar1->SetText(QStringLiteral("0%"));
}

void TProgressDialog::Begin(int maximum) {
    ProgressBar1->SetMaximum(maximum);
    ProgressBar1->SetText(QString());
    ProgressBar1->SetPercentDone(0);
    ProgressBar1->SetProgress(0);
    show();
}

void TProgressDialog::SetPosition(int count) {
    ProgressBar1->SetProgress(count);
    activateWindow();
    raise();
}

void TProgressDialog::CloseAfter(int ms) {
    if (ms > 0) {
        platform::Clock& clock = platform::CurrentClock();
        const std::uint64_t end = clock.NowMs() + static_cast<std::uint64_t>(ms);
        while (clock.NowMs() < end) {
            QCoreApplication::processEvents();
            clock.SleepMs(kWaitStepMs);
        }
    }
    hide();
}

}  // namespace pallix::applets
