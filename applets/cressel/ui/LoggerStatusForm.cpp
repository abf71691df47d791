#include "applets/cressel/ui/LoggerStatusForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    : QDialog(parent), session_(session), header_(header), ui_(ui), lost_(lost) {
    setWindowTitle(QStringLiteral("Logger Status"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* top = new QHBoxLayout;
    SerialNumberLabel = NewValueLabel(this);
    DescriptionLabel = NewValueLabel(this);
    top->addWidget(CaptionLabel("Serial number:", this));
    top->addWidget(SerialNumberLabel);
    top->addSpacing(20);
    top->addWidget(CaptionLabel("Description:", this));
    top->addWidget(DescriptionLabel, 1);

    auto* reading = LabelledGroup("Current Reading", this, {{"Temperature:", &ReadingLabel}});
    CelciusRadioButton = new QRadioButton(QStringLiteral("Celsius"), reading);
    FahrenheitRadioButton = new QRadioButton(QStringLiteral("Fahrenheit"), reading);
    static_cast<QGridLayout*>(reading->layout())->addWidget(CelciusRadioButton, 1, 0);
    static_cast<QGridLayout*>(reading->layout())->addWidget(FahrenheitRadioButton, 1, 1);
    connect(CelciusRadioButton, &QRadioButton::toggled, this, [this] { ShowNistInformation(); });

    auto* format = new QGroupBox(QStringLiteral("Time Format"), this);
    LocalTimeRadioButton = new QRadioButton(QStringLiteral("Local"), format);
    UTCRadioButton = new QRadioButton(QStringLiteral("GMT (UTC)"), format);
    {
        auto* box = new QVBoxLayout(format);
        box->addWidget(LocalTimeRadioButton);
        box->addWidget(UTCRadioButton);
    }
    connect(LocalTimeRadioButton, &QRadioButton::toggled, this, [this] { ShowHeaderTimes(); });

    auto* memory = LabelledGroup("Memory", this,
                                 {{"Wrap Mode:", &WrapEnabledLabel},
                                  {"Wraps:", &NumberOfWrapsLabel},
                                  {"Samples taken:", &MemoryUsedLabel},
                                  {"remaining:", &MemoryRemainingLabel},
                                  {"Used:", &PercentUsedLabel},
                                  {"Sample Interval:", &SampleIntervalLabel}});
    auto* launch = LabelledGroup(
        "", this, {{"Launch Status:", &LaunchStatusLabel}, {"Stealth Mode:", &StealthModeLabel}});
    auto* clocks = LabelledGroup("Current Date/Time", this,
                                 {{"Host:", &HostTimeLabel},
                                  {"Logger:", &LoggerTimeLabel},
                                  {"Difference (Host - Logger, secs):", &TimeDifferenceLabel}});
    auto* times = LabelledGroup("Header Times", this,
                                {{"Loaded:", &LoadTimeLabel},
                                 {"Launched:", &LaunchTimeLabel},
                                 {"Logging Start:", &LoggingTimeLabel},
                                 {"Time offset from GMT (HH:MM):", &TimeZoneOffsetLabel}});

    GroupBox10 = new QGroupBox(QStringLiteral("Battery"), this);
    GroupBox10->installEventFilter(this);
    BatteryGauge = NewBatteryGauge(GroupBox10);
    DefectiveLabel = new QLabel(QStringLiteral("Possible Battery Fault"), GroupBox10);
    DefectiveLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    DefectiveLabel->hide();
    {
        auto* grid = new QGridLayout(GroupBox10);
        grid->addWidget(CaptionLabel("Empty", GroupBox10), 0, 0);
        grid->addWidget(BatteryGauge, 0, 1);
        grid->addWidget(CaptionLabel("Full", GroupBox10), 0, 2);
        grid->addWidget(DefectiveLabel, 1, 0, 1, 3, Qt::AlignHCenter);
    }

    auto* nist = LabelledGroup("NIST Information", this,
                               {{"Test Date:", &NISTTestDateLabel},
                                {"Reference Temperature:", &NISTReferenceTemperatureLabel},
                                {"Logger Temperature:", &NISTLoggerTemperatureLabel},
                                {"Report #:", &NISTReportNumberLabel}});

    DoneButton = new QPushButton(QStringLiteral("Done"), this);
    DoneButton->setDefault(true);
    connect(DoneButton, &QPushButton::clicked, this, [this] { DoneButtonClick(); });

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    auto* layout = new QGridLayout(this);
    layout->addLayout(top, 0, 0, 1, 3);
    layout->addWidget(reading, 1, 0);
    layout->addWidget(format, 1, 1);
    layout->addWidget(GroupBox10, 1, 2);
    layout->addWidget(memory, 2, 0, 2, 1);
    layout->addWidget(clocks, 2, 1, 1, 2);
    layout->addWidget(launch, 4, 0);
    layout->addWidget(times, 3, 1, 1, 2);
    layout->addWidget(nist, 4, 1, 1, 2);
    layout->addWidget(DoneButton, 5, 2, Qt::AlignRight);
    resize(541, 372);
}

void TLoggerStatus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TLoggerStatus::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TLoggerStatus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GroupBox10 && event->type() == QEvent::MouseButtonPress)
        GroupBox10Click(static_cast<QMouseEvent*>(event)->modifiers());
    return QDialog::eventFilter(watched, event);
}

void TLoggerStatus::FormShow() {
    lost_.HideDisplay();
    LocalTimeRadioButton->setChecked(true);
    FahrenheitRadioButton->setChecked(true);
    ShowNistInformation();
    ShowHeaderTimes();
    const HeaderFields fields = header_.Fields();
    WrapEnabledLabel->setText(fields.wrap ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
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
    applets::ShowHeaderTimes(
        {LoadTimeLabel, LaunchTimeLabel, LoggingTimeLabel, TimeZoneOffsetLabel}, fields.loadTime,
        fields.launchTime, fields.startTime, fields.utcOffsetMinutes,
        LocalTimeRadioButton->isChecked(), DateTimeFormat);
}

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

void TLoggerStatus::CountFailure() {
    if (!Aborted()) lost_.CountFailure();
}

void TLoggerStatus::RefreshStatus() {
    try {
        const bool fahrenheit = FahrenheitRadioButton->isChecked();
        if (!session_.ReadTemperature(fahrenheit)) return CountFailure();
        ReadingLabel->setText(Text(session_.FReadingText) + DegreeUnit(fahrenheit));
        if (ShowTemperatureLog && AddLogReading)
            AddLogReading(QString::fromStdString(session_.FReadingText).toDouble(), fahrenheit);
        if (Aborted()) return;

        const bool local = LocalTimeRadioButton->isChecked();
        const platform::CalTime now = GetUtcNow();
        HostTimeLabel->setText(ClockText(now, local, DateTimeFormat));
        if (!session_.ReadClock()) return CountFailure();
        ShowLoggerClock(LoggerTimeLabel, TimeDifferenceLabel, now, session_.FLoggerClock, local,
                        DateTimeFormat);
        if (Aborted()) return;

        if (!session_.ReadDataPointer()) return CountFailure();
        const std::int64_t used = session_.IsOnHold() ? 0
                                                      : std::int64_t{session_.FDataPointer} * 8 +
                                                            session_.FDataPointerBits -
                                                            std::int64_t{header_.FDataStart} * 8;
        const MemoryUsage usage = UsageOf(used, std::int64_t{header_.FFreeMemory} * 8, 12);
        PercentUsedLabel->setText(QString::number(usage.percentUsed) + QStringLiteral(" %"));
        MemoryUsedLabel->setText(QString::number(usage.samplesTaken));
        MemoryRemainingLabel->setText(QString::number(usage.samplesRemaining));
        if (Aborted()) return;

        if (!session_.ReadStateFlags()) return CountFailure();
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
        if (wraps < 0 || !session_.ReadMemory(static_cast<std::uint32_t>(wraps), 2) ||
            session_.FMemoryPayload.size() < 2)
            return CountFailure();
        const auto byte = [this](int i) {
            return static_cast<unsigned>(static_cast<std::uint8_t>(session_.FMemoryPayload[i]));
        };
        NumberOfWrapsLabel->setText(QString::number(byte(0) << 8 | byte(1)));
        if (!Aborted()) lost_.HideDisplay();
    } catch (const std::exception&) {
        // An exception ends this refresh; it is not counted.
    }
}

void TLoggerStatus::Timer1Timer() {
    Timer1.stop();
    if (!isVisible()) return;
    RefreshStatus();
    Timer1.start(1000);
}

void TLoggerStatus::DoneButtonClick() {
    if (HideLogWindow) HideLogWindow();
    session_.Link().Abort();
    Timer1.stop();
    lost_.HideDisplay();
    done(1);
}

void TLoggerStatus::GroupBox10Click(Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & Qt::ShiftModifier) || !(modifiers & Qt::ControlModifier)) return;
    char text[32];
    std::snprintf(text, sizeof text, "Battery state: %02X", session_.FBatteryPercent);
    ui_.ShowMessage(text);
}

}  // namespace pallix::applets
