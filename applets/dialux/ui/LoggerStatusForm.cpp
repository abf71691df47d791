/*
 * Shows a logger's status from two sources: the header already in memory, and live readings taken
 * from the logger on each timer tick. FormShow fills in the header's values and marks the version
 * and battery as still to be read; the next refresh then reads them along with the live values. A
 * refresh is a chain of reads in which a failure is counted and ends the chain, and only a
 * complete chain hides the lost-communications window. Hiding the window stops the timer.
 */
#include "applets/dialux/ui/LoggerStatusForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <exception>

#include "applets/common/Utilities.h"
#include "applets/common/ui/FormText.h"
#include "platform/qt/WaitCursor.h"
#include "platform/qt/Windows1252.h"

namespace pallix::applets::dialux {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString Choice(bool on, const char* yes, const char* no) {
    return QString::fromLatin1(on ? yes : no);
}

// A temperature alert limit's text in the unit chosen, or "Off".
QString TemperatureLimitText(std::optional<std::uint8_t> raw, bool fahrenheit) {
    // A limit that is off is an empty optional, so no raw value is reserved for it.
    if (!raw) return QStringLiteral("Off");
    return fahrenheit ? Text(LimitToFahrenheitText(*raw)) + QLatin1Char('F')
                      : Text(LimitToCelsiusText(*raw)) + QLatin1Char('C');
}

QString HumidityLimitText(std::optional<std::uint8_t> percent) {
    // Tests whether a limit is present, not its value, so a limit of 0 reads "0%" and not "Off".
    return percent ? QString::number(*percent) + QLatin1Char('%') : QStringLiteral("Off");
}

}  // namespace

TLoggerStatus::TLoggerStatus(DialuxSession& session, const DialuxHeader& header,
                             TLostCommunicationsDisplay& lost, QWidget* parent)
    : TStatusFormBase(lost, parent), session_(session), header_(header) {
    auto* readings = LabelledGroup(
        "Current Readings", this, {{"Temperature:", &ReadingLabel}, {"Humidity:", &HumidityLabel}});
    auto* units = new QGroupBox(QStringLiteral("Temperature Units"), this);
    FahrenheitRadioButton = new QRadioButton(QStringLiteral("Fahrenheit"), units);
    CelciusRadioButton = new QRadioButton(QStringLiteral("Celsius"), units);
    auto* unitColumn = new QVBoxLayout(units);
    unitColumn->addWidget(FahrenheitRadioButton);
    unitColumn->addWidget(CelciusRadioButton);
    // The clicked signal comes from the user and not from setChecked, so FormShow can set the
    // buttons without a redraw for each. A click redraws the header's values at once, while a live
    // temperature keeps its old unit until the next refresh.
    for (QRadioButton* radio :
         {FahrenheitRadioButton, CelciusRadioButton, LocalTimeRadioButton, UTCRadioButton})
        connect(radio, &QRadioButton::clicked, this, [this] { ShowHeaderInfo(); });

    auto* launch = new QGroupBox(QStringLiteral("Launch Status"), this);
    LaunchStatusLabel = NewValueLabel(launch);
    LaunchStatusLabel->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(launch))->addWidget(LaunchStatusLabel);

    auto* limits = LabelledGroup("Alert Limits", this,
                                 {{"Hi Temperature:", &TempHighLabel},
                                  {"Lo Temperature:", &TempLowLabel},
                                  {"Hi Humidity:", &HumidityHighLabel},
                                  {"Lo Humidity:", &HumidityLowLabel}});
    auto* parameters = LabelledGroup("Alert Parameters", this,
                                     {{"Alert Delay: ", &AlertDelayLabel},
                                      {"Maintain Until: ", &MaintainUntilLabel},
                                      {"Set Alert on Low Battery:", &SetAlertOnLowBatteryLabel},
                                      {"Alert Contacts: ", &AlertContactsLabel}});

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    auto* choices = new QHBoxLayout;
    choices->addWidget(units);
    choices->addWidget(TimeFormatGroup);
    auto* layout = new QGridLayout(this);
    layout->addLayout(TopLine, 0, 0, 1, 3);
    layout->addWidget(readings, 1, 0);
    layout->addLayout(choices, 1, 1);
    layout->addWidget(BatteryGroup, 1, 2);
    // Spans two rows, beside both the alert limits and the alert parameters.
    layout->addWidget(MemoryGroup, 2, 0, 2, 1);
    layout->addWidget(limits, 2, 1);
    layout->addWidget(ClocksGroup, 2, 2);
    layout->addWidget(parameters, 3, 1);
    layout->addWidget(HeaderTimesGroup, 3, 2);
    layout->addWidget(launch, 4, 0, 1, 2);
    layout->addWidget(OKButton, 4, 2, Qt::AlignRight | Qt::AlignBottom);
    resize(562, 371);
}

// Covers every way of closing the window, not just the OK button.
void TLoggerStatus::hideEvent(QHideEvent* event) {
    Timer1.stop();
    TStatusFormBase::hideEvent(event);
}

std::string TLoggerStatus::AlertDelayText(unsigned seconds) {
    return seconds == 0 ? "None" : IntervalText(seconds);
}

void TLoggerStatus::FormShow() {
    lost_.HideDisplay();
    LocalTimeRadioButton->setChecked(true);
    // Makes the first refresh of each showing read the version again, as another logger may be
    // connected by then.
    VersionPending = true;
    const DialuxHeaderFields fields = header_.Fields();
    (fields.metric ? CelciusRadioButton : FahrenheitRadioButton)->setChecked(true);
    WrapEnabledLabel->setText(Choice(fields.wrap, "Enabled", "Disabled"));
    // Kept at 1 or more so that the sample size handed to ShowMemoryUsage is never zero bits.
    BytesPerSample = std::max(fields.RecordBytes(), 1);
    SampleIntervalLabel->setText(Text(IntervalText(fields.intervalSeconds)));
    BatteryPending = true;
    SetAlertOnLowBatteryLabel->setText(Choice(fields.lowBatteryAlert, "Enabled", "Disabled"));
    MaintainUntilLabel->setText(Choice(fields.alertHeldUntilContact, "Host has contacted logger",
                                       "Sensor readings within limits"));
    AlertContactsLabel->setText(Choice(fields.normallyClosed, "Normally closed", "Normally open"));
    AlertDelayLabel->setText(Text(AlertDelayText(fields.alertDelaySeconds)));
    // Stays blank until a refresh has read the logger's state.
    LaunchStatusLabel->clear();
    // Comes after the radio buttons are set, because the limits are written in the unit they
    // select.
    ShowHeaderInfo();
}

// Works from the header alone, without asking the logger, so it can run on any click, even when
// communication is lost.
void TLoggerStatus::ShowHeaderInfo() {
    const DialuxHeaderFields fields = header_.Fields();
    SerialNumberLabel->setText(QString::number(fields.serialNumber));
    // The description is decoded as Windows-1252; the Text helper would take its bytes for UTF-8
    // and spoil accented letters.
    DescriptionLabel->setText(platform::FromWindows1252(fields.launchDescription));
    ShowLaunchTimes(fields.loadTime, fields.launchTime, fields.startTime, fields.utcOffsetMinutes);
    HumidityLowLabel->setText(HumidityLimitText(fields.limits.lowHumidity));
    HumidityHighLabel->setText(HumidityLimitText(fields.limits.highHumidity));
    const bool fahrenheit = FahrenheitRadioButton->isChecked();
    TempLowLabel->setText(TemperatureLimitText(fields.limits.lowTemperatureRaw, fahrenheit));
    TempHighLabel->setText(TemperatureLimitText(fields.limits.highTemperatureRaw, fahrenheit));
}

// Tells a user's abort from other link errors, so that RefreshStatus can stop quietly between
// reads.
bool TLoggerStatus::Aborted() { return session_.Link().GetError() == TQserPort::kUserAbort; }

void TLoggerStatus::RefreshStatus() {
    try {
        if (VersionPending) {
            // Cleared before the read, so the version is tried once per showing whatever happens;
            // a failed read leaves version 0.
            VersionPending = false;
            const platform::WaitCursor busy;
            if (!session_.ReadVersionByte()) session_.FVersionByte = 0;
        }
        if (Aborted()) return;

        const bool fahrenheit = FahrenheitRadioButton->isChecked();
        if (!session_.ReadTemperature(fahrenheit)) return CountFailure();
        ReadingLabel->setText(Text(session_.FReadingText) + DegreeUnit(fahrenheit));
        if (Aborted()) return;
        if (!session_.ReadHumidity()) return CountFailure();
        HumidityLabel->setText(Text(session_.FHumidityText) + QStringLiteral(" %"));
        if (Aborted()) return;

        const bool clockRead = session_.ReadClock();
        // Tested before the clock's result is judged, so a user's abort during that read is not
        // counted as a failure.
        if (Aborted()) return;
        // Taken once, so that the host time shown and the comparison with the logger's clock refer
        // to the same moment. It is shown even when the clock read failed.
        const platform::CalTime now = GetUtcNow();
        ShowHostTime(now);
        if (!clockRead) return CountFailure();
        ShowLoggerClock(now, session_.FLoggerClock);

        if (!session_.ReadDataPointer()) return CountFailure();
        // Nothing is logged while the parameters wait for a launch or the start time.
        const bool waiting =
            session_.ReadStateFlags() && (session_.State() == LoggerState::ParametersLoaded ||
                                          session_.State() == LoggerState::AwaitingStart);
        // Memory use is counted in bits, as the data pointer can stand inside a byte. With data
        // starting at 100, a pointer of 110 and 4 extra bits, 880 + 4 - 800 gives 84 bits.
        // Widening to 64 bits comes before the multiplication so that large addresses do not
        // overflow. If the state could not be read, the pointer is used.
        const std::int64_t used = waiting ? 0
                                          : std::int64_t{session_.FDataPointer} * 8 +
                                                session_.FDataPointerBits -
                                                std::int64_t{header_.FDataStart} * 8;
        ShowMemoryUsage(used, std::int64_t{header_.FFreeMemory} * 8, 8 * BytesPerSample);
        if (Aborted()) return;

        // Read again for the label; here a failure counts, while above it only meant that the
        // logger was not taken to be waiting.
        if (!session_.ReadStateFlags()) return CountFailure();
        LaunchStatusLabel->setText(QString::fromLatin1(LaunchStatusText(session_.State())));
        if (Aborted()) return;

        // A negative position must be caught before the cast, which would turn -1 into 4294967295
        // and read from there.
        const int wraps = header_.LaunchFieldPos(LaunchBlock::kWrapCount, 2);
        if (wraps < 0 || !session_.ReadMemory(static_cast<std::uint32_t>(wraps), 2))
            return CountFailure();
        ShowWraps(session_.FMemoryPayload);
        if (Aborted()) return;

        if (BatteryPending) {
            ReadBatteryOnce();
            // Still pending means the read failed without an exception; the next refresh tries
            // again.
            if (BatteryPending) return CountFailure();
        }
        if (Aborted()) return;
        // Reached only when every read of this refresh has succeeded.
        lost_.HideDisplay();
    } catch (const std::exception&) {
        // An exception ends this refresh; it is not counted.
    }
}

// Success and an exception both end the attempts for this showing, while a plain failure leaves
// them open. The exception goes on to RefreshStatus, which ends that refresh without counting it.
void TLoggerStatus::ReadBatteryOnce() {
    try {
        if (!session_.ReadBattery()) return;
        BatteryGauge->setValue(session_.BatteryPercent());
        BatteryPending = false;
    } catch (...) {
        BatteryPending = false;
        throw;
    }
}

void TLoggerStatus::Timer1Timer() {
    // Stopped for the length of the refresh, so that a slow read cannot be overlapped by another
    // tick; the full interval then runs from the end of the refresh.
    Timer1.stop();
    RefreshStatus();
    // A window closed during the refresh stays without its timer.
    if (isVisible()) Timer1.start();
}

void TLoggerStatus::OKButtonClick() {
    lost_.HideDisplay();
    // Aborts the link before the window closes, so that a read in progress need not run to its
    // end.
    session_.Link().Abort();
    Timer1.stop();
    done(1);
}

}  // namespace pallix::applets::dialux
