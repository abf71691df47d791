/*
 * Builds the widgets common to the status dialogs and turns raw logger readings into label text.
 * The constructor fills the groups but gives the dialog no layout, so a derived class must place
 * them. Each show leads to that class's FormShow, and the Show methods then write what they are
 * given to the labels. The time methods read the zone choice when called, so after a switch they
 * must be called again to change the text.
 */
#include "applets/common/ui/StatusFormBase.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "applets/common/LoggerTime.h"
#include "applets/common/Utilities.h"
#include "applets/common/ui/FormText.h"

namespace pallix::applets {

// Keeps lost by reference, so that window must outlive the dialog. Neither radio button is checked
// here; until a derived class checks one, the time methods pass false for local.
TStatusFormBase::TStatusFormBase(TLostCommunicationsDisplay& lost, QWidget* parent)
    : QDialog(parent), lost_(lost) {
    setWindowTitle(QStringLiteral("Logger Status"));
    // CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back the
    // title alone.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Made without a parent, unlike the labels, so it has no owner until it is added to a layout.
    TopLine = new QHBoxLayout;
    SerialNumberLabel = NewValueLabel(this);
    DescriptionLabel = NewValueLabel(this);
    TopLine->addWidget(CaptionLabel("Serial number:", this));
    TopLine->addWidget(SerialNumberLabel);
    TopLine->addSpacing(20);
    TopLine->addWidget(CaptionLabel("Description:", this));
    TopLine->addWidget(DescriptionLabel, 1);

    TimeFormatGroup = new QGroupBox(QStringLiteral("Time Format"), this);
    LocalTimeRadioButton = new QRadioButton(QStringLiteral("Local"), TimeFormatGroup);
    UTCRadioButton = new QRadioButton(QStringLiteral("GMT (UTC)"), TimeFormatGroup);
    auto* format = new QVBoxLayout(TimeFormatGroup);
    format->addWidget(LocalTimeRadioButton);
    format->addWidget(UTCRadioButton);

    // The label members hold no valid pointer before this; their addresses are passed so that the
    // helper can set them.
    MemoryGroup = LabelledGroup("Memory", this,
                                {{"Wrap Mode:", &WrapEnabledLabel},
                                 {"Wraps:", &NumberOfWrapsLabel},
                                 {"Samples taken:", &MemoryUsedLabel},
                                 {"remaining:", &MemoryRemainingLabel},
                                 {"Used:", &PercentUsedLabel},
                                 {"Sample Interval:", &SampleIntervalLabel}});

    BatteryGroup = new QGroupBox(QStringLiteral("Battery"), this);
    BatteryGauge = NewBatteryGauge(BatteryGroup);
    auto* battery = new QGridLayout(BatteryGroup);
    battery->addWidget(CaptionLabel("Empty", BatteryGroup), 0, 0);
    battery->addWidget(BatteryGauge, 0, 1);
    battery->addWidget(CaptionLabel("Full", BatteryGroup), 0, 2);
    battery->setColumnStretch(1, 1);

    ClocksGroup = LabelledGroup("Current Date/Time", this,
                                {{"Host:", &HostTimeLabel},
                                 {"Logger:", &LoggerTimeLabel},
                                 {"Difference (Host - Logger, secs):", &TimeDifferenceLabel}});
    HeaderTimesGroup = LabelledGroup("Header Times", this,
                                     {{"Loaded:", &LoadTimeLabel},
                                      {"Launched:", &LaunchTimeLabel},
                                      {"Logging Start:", &LoggingTimeLabel},
                                      {"Time offset from GMT (HH:MM):", &TimeZoneOffsetLabel}});

    // Sets the interval but neither starts nor connects the timer.
    Timer1.setInterval(1000);
}

// Called well after construction, so the pure virtual FormShow reaches the derived class. Qt also
// sends this event when a minimised window is restored.
void TStatusFormBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TStatusFormBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handling of Esc would reject with 0. Returning here keeps the result at 2,
        // distinct from Rejected (0) and Accepted (1).
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TStatusFormBase::CountFailure() {
    // The abort state is asked for at this moment, so call this before another transaction
    // replaces the outcome.
    if (!Aborted()) lost_.CountFailure();
}

void TStatusFormBase::ShowLaunchTimes(std::uint32_t load, std::uint32_t launch, std::uint32_t start,
                                      int offsetMinutes) {
    // Read once so that the three times below share one zone; the offset is shown the same in
    // either.
    const bool local = LocalTimeRadioButton->isChecked();
    LoadTimeLabel->setText(ClockText(LoggerTimeToCalTime(load), local, DateTimeFormat));
    LaunchTimeLabel->setText(ClockText(LoggerTimeToCalTime(launch), local, DateTimeFormat));
    LoggingTimeLabel->setText(ClockText(LoggerTimeToCalTime(start), local, DateTimeFormat));
    TimeZoneOffsetLabel->setText(QString::fromStdString(OffsetText(offsetMinutes)));
}

void TStatusFormBase::ShowHostTime(platform::CalTime now) {
    HostTimeLabel->setText(ClockText(now, LocalTimeRadioButton->isChecked(), DateTimeFormat));
}

void TStatusFormBase::ShowLoggerClock(platform::CalTime hostNow, std::uint32_t loggerClock) {
    const platform::CalTime clock = LoggerTimeToCalTime(loggerClock);
    LoggerTimeLabel->setText(ClockText(clock, LocalTimeRadioButton->isChecked(), DateTimeFormat));
    // Taken from the times themselves, so the zone choice has no effect. Positive means the logger
    // is behind: 1000 less 990 shows 10.
    TimeDifferenceLabel->setText(QString::number(hostNow - clock));
}

void TStatusFormBase::ShowMemoryUsage(std::int64_t usedBits, std::int64_t freeBits,
                                      int bitsPerSample) {
    // Runs ahead of the test on freeBits, so UsageOf must cope with zero. The sample counts are
    // shown in that case too; the percentage alone gives way to a dash.
    const MemoryUsage usage = UsageOf(usedBits, freeBits, bitsPerSample);
    // Without free memory there is no share to give.
    PercentUsedLabel->setText(freeBits > 0
                                  ? QString::number(usage.percentUsed) + QStringLiteral(" %")
                                  : QStringLiteral("-"));
    MemoryUsedLabel->setText(QString::number(usage.samplesTaken));
    MemoryRemainingLabel->setText(QString::number(usage.samplesRemaining));
}

void TStatusFormBase::ShowWraps(const std::string& counter) {
    const auto byte = [&counter](std::size_t i) {
        // Goes through uint8_t because char may be signed: 0xFF would otherwise widen to
        // 4294967295. at() throws std::out_of_range when the counter has fewer than two bytes.
        return static_cast<unsigned>(static_cast<std::uint8_t>(counter.at(i)));
    };
    // The shift binds tighter than the OR, so bytes 1 and 44 give 256 | 44 = 300.
    NumberOfWrapsLabel->setText(QString::number(byte(0) << 8 | byte(1)));
}

}  // namespace pallix::applets
