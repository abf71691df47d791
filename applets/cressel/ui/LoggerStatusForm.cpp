/*
 * Shows a logger's header values once and its live values again and again. FormShow and
 * ShowHeaderInfo fill the labels from the header and from texts held in the session. RefreshStatus
 * asks the logger for one value after another; the reads leave their results in fields of the
 * session, from which the display is set. A failed read ends the pass through CountFailure, and a
 * complete pass hides the lost-communications window. Timer1Timer runs the passes one at a time.
 */
#include "applets/cressel/ui/LoggerStatusForm.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <cstdio>
#include <exception>

#include "applets/common/Utilities.h"
#include "applets/common/ui/FormText.h"
#include "platform/qt/Windows1252.h"

namespace pallix::applets {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TLoggerStatus::TLoggerStatus(CresselSession& session, const LoggerHeader& header, AppletUi& ui,
                             TLostCommunicationsDisplay& lost, QWidget* parent)
    : TStatusFormBase(lost, parent), session_(session), header_(header), ui_(ui) {
    auto* reading = LabelledGroup("Current Reading", this, {{"Temperature:", &ReadingLabel}});
    CelciusRadioButton = new QRadioButton(QStringLiteral("Celsius"), reading);
    FahrenheitRadioButton = new QRadioButton(QStringLiteral("Fahrenheit"), reading);
    static_cast<QGridLayout*>(reading->layout())->addWidget(CelciusRadioButton, 1, 0);
    static_cast<QGridLayout*>(reading->layout())->addWidget(FahrenheitRadioButton, 1, 1);
    // Radio buttons with the same parent exclude each other, so a change to either unit toggles
    // this one and one connection is enough. The live reading follows at the next refresh.
    connect(CelciusRadioButton, &QRadioButton::toggled, this, [this] { ShowNistInformation(); });
    connect(LocalTimeRadioButton, &QRadioButton::toggled, this, [this] { ShowHeaderTimes(); });

    auto* launch = LabelledGroup(
        "", this, {{"Launch Status:", &LaunchStatusLabel}, {"Stealth Mode:", &StealthModeLabel}});

    GroupBox10 = BatteryGroup;
    GroupBox10->installEventFilter(this);
    DefectiveLabel = new QLabel(QStringLiteral("Possible Battery Fault"), GroupBox10);
    DefectiveLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    DefectiveLabel->hide();
    static_cast<QGridLayout*>(GroupBox10->layout())
        ->addWidget(DefectiveLabel, 1, 0, 1, 3, Qt::AlignHCenter);

    auto* nist = LabelledGroup("NIST Information", this,
                               {{"Test Date:", &NISTTestDateLabel},
                                {"Reference Temperature:", &NISTReferenceTemperatureLabel},
                                {"Logger Temperature:", &NISTLoggerTemperatureLabel},
                                {"Report #:", &NISTReportNumberLabel}});

    DoneButton = new QPushButton(QStringLiteral("Done"), this);
    DoneButton->setDefault(true);
    connect(DoneButton, &QPushButton::clicked, this, [this] { DoneButtonClick(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    auto* layout = new QGridLayout(this);
    layout->addLayout(TopLine, 0, 0, 1, 3);
    layout->addWidget(reading, 1, 0);
    layout->addWidget(TimeFormatGroup, 1, 1);
    layout->addWidget(GroupBox10, 1, 2);
    layout->addWidget(MemoryGroup, 2, 0, 2, 1);
    layout->addWidget(ClocksGroup, 2, 1, 1, 2);
    layout->addWidget(launch, 4, 0);
    layout->addWidget(HeaderTimesGroup, 3, 1, 1, 2);
    layout->addWidget(nist, 4, 1, 1, 2);
    layout->addWidget(DoneButton, 5, 2, Qt::AlignRight);
    resize(541, 372);
}

bool TLoggerStatus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GroupBox10 && event->type() == QEvent::MouseButtonPress)
        GroupBox10Click(static_cast<QMouseEvent*>(event)->modifiers());
    return TStatusFormBase::eventFilter(watched, event);
}

void TLoggerStatus::FormShow() {
    lost_.HideDisplay();
    // setChecked signals only when the state changes, so the labels are also filled by direct
    // calls.
    LocalTimeRadioButton->setChecked(true);
    FahrenheitRadioButton->setChecked(true);
    ShowNistInformation();
    ShowHeaderTimes();
    const HeaderFields fields = header_.Fields();
    WrapEnabledLabel->setText(fields.wrap ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    // A failed battery read leaves the gauge as it was and is not counted; RefreshStatus does not
    // read the battery again.
    if (session_.ReadBattery()) BatteryGauge->setValue(session_.FBatteryPercent);
    SampleIntervalLabel->setText(Text(IntervalText(fields.intervalSeconds)));
    LaunchStatusLabel->clear();
    if (ShowTemperatureLog && ShowLogWindow) ShowLogWindow();
    ShowHeaderInfo();
}

void TLoggerStatus::ShowHeaderInfo() {
    const HeaderFields fields = header_.Fields();
    SerialNumberLabel->setText(QString::number(fields.serialNumber));
    DescriptionLabel->setText(platform::FromWindows1252(fields.launchDescription));
    StealthModeLabel->setText(fields.stealth ? QStringLiteral("Enabled")
                                             : QStringLiteral("Disabled"));
    ShowHeaderTimes();
    ShowNistInformation();
}

void TLoggerStatus::ShowHeaderTimes() {
    const HeaderFields fields = header_.Fields();
    ShowLaunchTimes(fields.loadTime, fields.launchTime, fields.startTime, fields.utcOffsetMinutes);
}

// The session holds the texts for both units, so a change of unit needs no conversion and no
// request to the logger.
void TLoggerStatus::ShowNistInformation() {
    const bool fahrenheit = FahrenheitRadioButton->isChecked();
    NISTTestDateLabel->setText(Text(session_.FNistTestDate));
    NISTReferenceTemperatureLabel->setText(
        Text(fahrenheit ? session_.FNistReferenceF : session_.FNistReferenceC));
    NISTLoggerTemperatureLabel->setText(
        Text(fahrenheit ? session_.FNistLoggerF : session_.FNistLoggerC));
    NISTReportNumberLabel->setText(Text(session_.FNistReportNumber));
}

bool TLoggerStatus::Aborted() { return session_.Link().GetError() == TQserPort::kUserAbort; }

void TLoggerStatus::RefreshStatus() {
    try {
        // Taken once, so that the request, the unit shown and the log agree even if the user
        // changes the unit during the read.
        const bool fahrenheit = FahrenheitRadioButton->isChecked();
        if (!session_.ReadTemperature(fahrenheit)) return CountFailure();
        ReadingLabel->setText(Text(session_.FReadingText) + DegreeUnit(fahrenheit));
        if (ShowTemperatureLog && AddLogReading)
            AddLogReading(QString::fromStdString(session_.FReadingText).toDouble(), fahrenheit);
        if (Aborted()) return;

        // One host time serves both displays, so the logger's clock is shown against the time
        // taken just before it was read.
        const platform::CalTime now = GetUtcNow();
        ShowHostTime(now);
        if (!session_.ReadClock()) return CountFailure();
        ShowLoggerClock(now, session_.FLoggerClock);
        if (Aborted()) return;

        if (!session_.ReadDataPointer()) return CountFailure();
        // Used memory in bits: with the data starting at byte 256 and the pointer at byte 300, bit
        // 4, it is 2400 + 4 - 2048 = 356. The 64-bit type keeps the multiplication by 8 from
        // overflowing. On hold, the pointer is disregarded and 0 is shown.
        const std::int64_t used = session_.IsOnHold() ? 0
                                                      : std::int64_t{session_.FDataPointer} * 8 +
                                                            session_.FDataPointerBits -
                                                            std::int64_t{header_.FDataStart} * 8;
        ShowMemoryUsage(used, std::int64_t{header_.FFreeMemory} * 8, 12);
        if (Aborted()) return;

        if (!session_.ReadStateFlags()) return CountFailure();
        // Tested before FLaunched alone, since a logger waiting for its start time has that flag
        // set too and would be shown as logging.
        if (session_.FAwaitingStart && session_.FLaunched)
            LaunchStatusLabel->setText(QStringLiteral("Logger launched, awaiting start time"));
        else if (session_.FSetupLoaded)
            LaunchStatusLabel->setText(QStringLiteral("Logger setup loaded, awaiting launch"));
        else if (session_.FLaunched)
            LaunchStatusLabel->setText(QStringLiteral("Logger is launched and logging data"));
        else
            LaunchStatusLabel->setText(QStringLiteral("Logger is not launched"));
        if (Aborted()) return;

        const int wraps = header_.LaunchBlockPos(kWrapCountPos);
        // A negative position must be refused before the cast, which would turn -1 into address
        // 4294967295. ShowWraps gets the payload only when it has at least two bytes.
        if (wraps < 0 || !session_.ReadMemory(static_cast<std::uint32_t>(wraps), 2) ||
            session_.FMemoryPayload.size() < 2)
            return CountFailure();
        ShowWraps(session_.FMemoryPayload);
        if (!Aborted()) lost_.HideDisplay();
    } catch (const std::exception&) {
        // An exception ends this refresh; it is not counted.
    }
}

void TLoggerStatus::Timer1Timer() {
    // Stopping the timer during the refresh keeps a tick from starting a second one inside it; the
    // next second counts from the end of this one.
    Timer1.stop();
    if (!isVisible()) return;
    RefreshStatus();
    // A window closed during the refresh stays without its timer.
    if (isVisible()) Timer1.start(1000);
}

void TLoggerStatus::DoneButtonClick() {
    if (HideLogWindow) HideLogWindow();
    // The abort is for a refresh still in progress. done hides the window, so Timer1Timer does not
    // start the timer again after that refresh.
    session_.Link().Abort();
    Timer1.stop();
    lost_.HideDisplay();
    done(1);
}

void TLoggerStatus::GroupBox10Click(Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & Qt::ShiftModifier) || !(modifiers & Qt::ControlModifier)) return;
    char text[32];
    // Shows the value held in the session without a new read; 87 appears as 57.
    std::snprintf(text, sizeof text, "Battery state: %02X", session_.FBatteryPercent);
    ui_.ShowMessage(text);
}

}  // namespace pallix::applets
