#include "applets/cressel/ui/LaunchForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <exception>

#include "applets/common/Utilities.h"
#include "applets/common/ui/FormText.h"
#include "platform/DateTimeFormat.h"
#include "platform/qt/Windows1252.h"

namespace pallix::applets {

namespace {

constexpr const char* kWrapsAt = "With this interval, logger wraps at:";
constexpr const char* kDurationIs = "With this interval, the duration is:";

QLabel* Caption(const char* text, QWidget* parent) {
    return new QLabel(QString::fromLatin1(text), parent);
}

unsigned FieldNumber(const QLineEdit* field) {
    return field->text().isEmpty() ? 0U : field->text().toUInt();
}

std::tm SecondsToTm(std::int64_t seconds) {
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    gmtime_r(&t, &tm);
    return tm;
}

std::int64_t TmToSeconds(std::tm tm) { return static_cast<std::int64_t>(timegm(&tm)); }

}  // namespace

TLaunchDialog::TLaunchDialog(CresselSession& session, const LoggerHeader& header, AppletUi& ui,
                             TLostCommunicationsDisplay& lost, QWidget* parent)
    : QDialog(parent), session_(session), header_(header), ui_(ui), lost_(lost) {
    setWindowTitle(QStringLiteral("Launch"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* info = new QGroupBox(QStringLiteral("Logger Information"), this);
    ProductNameLabel = NewValueLabel(info);
    DescriptionStringLabel = NewValueLabel(info);
    PartNumberLabel = NewValueLabel(info);
    SerialNumberLabel = NewValueLabel(info);
    MemorySizeLabel = NewValueLabel(info);
    DeploymentNumberLabel = NewValueLabel(info);
    LaunchDescriptionEdit = new QLineEdit(info);
    LaunchDescriptionEdit->setMaxLength(kLaunchDescriptionSize - 1);
    BatteryGauge = new QProgressBar(info);
    BatteryGauge->setRange(0, 100);
    BatteryGauge->setValue(100);
    BatteryGauge->setTextVisible(false);
    BatteryGauge->setStyleSheet(
        QStringLiteral("QProgressBar { background: red; border: 1px solid gray; }"
                       "QProgressBar::chunk { background: #00c000; }"));
    DefectiveLabel = new QLabel(QStringLiteral("Possible Battery Fault"), info);
    DefectiveLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    DefectiveLabel->hide();
    {
        auto* grid = new QGridLayout(info);
        grid->addWidget(ProductNameLabel, 0, 0, 1, 4);
        grid->addWidget(DescriptionStringLabel, 1, 0, 1, 4);
        grid->addWidget(Caption("Part #: ", info), 2, 0);
        grid->addWidget(PartNumberLabel, 2, 1);
        grid->addWidget(Caption("Serial #: ", info), 2, 2);
        grid->addWidget(SerialNumberLabel, 2, 3);
        grid->addWidget(Caption("Memory: ", info), 3, 0);
        grid->addWidget(MemorySizeLabel, 3, 1);
        grid->addWidget(Caption("Deployment: ", info), 3, 2);
        grid->addWidget(DeploymentNumberLabel, 3, 3);
        grid->addWidget(Caption("Description: ", info), 4, 0);
        grid->addWidget(LaunchDescriptionEdit, 4, 1, 1, 3);
        auto* battery = new QHBoxLayout;
        battery->addWidget(Caption("Battery:", info));
        battery->addWidget(Caption("Empty", info));
        battery->addWidget(BatteryGauge, 1);
        battery->addWidget(Caption("Full", info));
        grid->addLayout(battery, 5, 0, 1, 4);
        grid->addWidget(DefectiveLabel, 6, 0, 1, 4, Qt::AlignHCenter);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
    }

    auto* parameters = new QGroupBox(QStringLiteral("Launch Parameters"), this);
    Edit2 = new TARGRightJustEdit(parameters);
    Edit3 = new TARGRightJustEdit(parameters);
    Edit4 = new TARGRightJustEdit(parameters);
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("00"));
    Edit4->setText(QStringLiteral("00"));
    for (TARGRightJustEdit* field : {Edit2, Edit3, Edit4}) {
        field->setFixedWidth(28);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this] { UpdateDuration(); });
    }
    Label1 = new QLabel(QString::fromLatin1(kWrapsAt), parameters);
    DurationLabel = NewValueLabel(parameters);
    ImmediateRadioButton =
        new QRadioButton(QStringLiteral("Start Logging Immediately"), parameters);
    DelayedRadioButton = new QRadioButton(QStringLiteral("Delayed Start:"), parameters);
    HoldRadioButton = new QRadioButton(QStringLiteral("Hold for Later Launch"), parameters);
    ImmediateRadioButton->setChecked(true);
    DateTimePicker1 = new QDateEdit(parameters);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    DateTimePicker2 = new QTimeEdit(parameters);
    DateTimePicker2->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
    DateTimePicker1->setEnabled(false);
    DateTimePicker2->setEnabled(false);
    for (QRadioButton* radio : {ImmediateRadioButton, DelayedRadioButton, HoldRadioButton})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on) StartModeChanged();
        });
    HostTimeLabel = NewValueLabel(parameters);
    LoggerTimeLabel = NewValueLabel(parameters);
    TimeFormatRadioGroup = new QGroupBox(QStringLiteral("Time Format"), parameters);
    LocalRadioButton = new QRadioButton(QStringLiteral("Local"), TimeFormatRadioGroup);
    UtcRadioButton = new QRadioButton(QStringLiteral("GMT (UTC)"), TimeFormatRadioGroup);
    LocalRadioButton->setChecked(true);
    {
        auto* box = new QVBoxLayout(TimeFormatRadioGroup);
        box->addWidget(LocalRadioButton);
        box->addWidget(UtcRadioButton);
    }
    // Only the user's choice converts the pickers.
    connect(LocalRadioButton, &QRadioButton::clicked, this,
            [this] { TimeFormatRadioGroupClick(); });
    connect(UtcRadioButton, &QRadioButton::clicked, this, [this] { TimeFormatRadioGroupClick(); });
    HostSetsLoggerClockCheckBox =
        new QCheckBox(QStringLiteral("Set Logger clock with Host time on launch"), parameters);
    HostSetsLoggerClockCheckBox->setChecked(true);
    WrapCheckBox =
        new QCheckBox(QStringLiteral("Wrap around when full (overwrite oldest data)"), parameters);
    WrapCheckBox->setChecked(true);
    connect(WrapCheckBox, &QCheckBox::clicked, this, [this] { UpdateDuration(); });
    StealthCheckBox =
        new QCheckBox(QStringLiteral("Stealth mode (do not blink while logging)"), parameters);
    {
        auto* grid = new QGridLayout(parameters);
        grid->addWidget(Caption("Logging Interval (hour:min:sec):", parameters), 0, 0, 1, 2);
        auto* interval = new QHBoxLayout;
        interval->addWidget(Edit2);
        interval->addWidget(Caption(" : ", parameters));
        interval->addWidget(Edit3);
        interval->addWidget(Caption(" : ", parameters));
        interval->addWidget(Edit4);
        interval->addStretch();
        grid->addLayout(interval, 1, 0, 1, 2);
        grid->addWidget(Label1, 2, 0, 1, 2);
        grid->addWidget(DurationLabel, 3, 0, 1, 2);
        grid->addWidget(ImmediateRadioButton, 4, 0, 1, 2);
        auto* delayed = new QHBoxLayout;
        delayed->addWidget(DelayedRadioButton);
        delayed->addWidget(DateTimePicker1);
        delayed->addWidget(DateTimePicker2);
        grid->addLayout(delayed, 5, 0, 1, 3);
        grid->addWidget(HoldRadioButton, 6, 0, 1, 2);
        auto* clocks = new QGridLayout;
        clocks->addWidget(Caption("Host Date/Time:", parameters), 0, 0);
        clocks->addWidget(HostTimeLabel, 0, 1);
        clocks->addWidget(Caption("Logger Date/Time: ", parameters), 1, 0);
        clocks->addWidget(LoggerTimeLabel, 1, 1);
        clocks->setColumnStretch(1, 1);
        grid->addLayout(clocks, 7, 0, 1, 3);
        grid->addWidget(TimeFormatRadioGroup, 0, 2, 4, 1, Qt::AlignTop);
        grid->addWidget(HostSetsLoggerClockCheckBox, 8, 0, 1, 3);
        grid->addWidget(WrapCheckBox, 9, 0, 1, 3);
        grid->addWidget(StealthCheckBox, 10, 0, 1, 3);
    }

    auto* sensor = new QGroupBox(QStringLiteral("Sensor Information"), this);
    MetricRadioButton = new QRadioButton(QStringLiteral("Celsius"), sensor);
    EnglishRadioButton = new QRadioButton(QStringLiteral("Fahrenheit"), sensor);
    EnglishRadioButton->setChecked(true);
    ReadingLabel = NewValueLabel(sensor);
    ReadingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UnitsLabel = NewValueLabel(sensor);
    {
        auto* grid = new QGridLayout(sensor);
        grid->addWidget(Caption("Units: ", sensor), 0, 0);
        grid->addWidget(MetricRadioButton, 0, 1);
        grid->addWidget(EnglishRadioButton, 0, 2);
        grid->addWidget(Caption("Measurement", sensor), 1, 0);
        grid->addWidget(Caption("Reading", sensor), 1, 1, Qt::AlignRight);
        grid->addWidget(Caption("Unit", sensor), 1, 2);
        grid->addWidget(Caption("Temperature", sensor), 2, 0);
        grid->addWidget(ReadingLabel, 2, 1);
        grid->addWidget(UnitsLabel, 2, 2);
    }

    LaunchButton = new QPushButton(QStringLiteral("Launch Immediately"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    for (QPushButton* button : {LaunchButton, CancelButton, HelpButton})
        button->setAutoDefault(false);
    connect(LaunchButton, &QPushButton::clicked, this, [this] { LaunchButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(info, 0, 0);
    layout->addWidget(sensor, 1, 0);
    layout->addWidget(parameters, 0, 1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(LaunchButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    resize(592, 373);
}

void TLaunchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TLaunchDialog::closeEvent(QCloseEvent* event) {
    Timer1.stop();
    QDialog::closeEvent(event);
}

void TLaunchDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Timer1.stop();
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TLaunchDialog::FormShow() {
    lost_.HideDisplay();
    (LocalTimeShown ? LocalRadioButton : UtcRadioButton)->setChecked(true);
    if (RepeatLaunch && SettingsStored) {
        LaunchDescriptionEdit->setText(platform::FromWindows1252(StoredDescription));
        Edit2->setText(QString::fromStdString(StoredHours));
        Edit3->setText(QString::fromStdString(StoredMinutes));
        Edit4->setText(QString::fromStdString(StoredSeconds));
        switch (StoredStartMode) {
            case StartMode::Immediate:
                ImmediateRadioButton->setChecked(true);
                break;
            case StartMode::Delayed:
                DelayedRadioButton->setChecked(true);
                break;
            case StartMode::Hold:
                HoldRadioButton->setChecked(true);
                break;
        }
        DateTimePicker1->setDate(StoredStartDate);
        DateTimePicker2->setTime(StoredStartTime);
        WrapCheckBox->setChecked(StoredWrap);
        StealthCheckBox->setChecked(StoredStealth);
        HostSetsLoggerClockCheckBox->setChecked(StoredSetClock);
    }
    UpdateDuration();
    setWindowTitle(QStringLiteral("Launch"));
    Timer1.start(1000);
}

void TLaunchDialog::StartModeChanged() {
    const bool delayed = DelayedRadioButton->isChecked();
    if (ImmediateRadioButton->isChecked())
        LaunchButton->setText(QStringLiteral("Launch Immediately"));
    else if (delayed)
        LaunchButton->setText(QStringLiteral("Launch With Delayed Start"));
    else
        LaunchButton->setText(QStringLiteral("Hold for Later Launch"));
    DateTimePicker1->setEnabled(delayed);
    DateTimePicker2->setEnabled(delayed);
}

std::string TLaunchDialog::DurationText(std::uint64_t seconds) {
    std::string text;
    if (seconds > 86400) {
        text += std::to_string(seconds / 86400) + "days ";
        seconds %= 86400;
    }
    if (seconds > 3600) {
        text += std::to_string(seconds / 3600) + "hr ";
        seconds %= 3600;
    }
    if (seconds > 60) {
        text += std::to_string(seconds / 60) + "min ";
        seconds %= 60;
    }
    if (seconds > 0) text += std::to_string(seconds) + "sec";
    return text;
}

void TLaunchDialog::UpdateDuration() {
    if (clamping_) return;
    std::uint32_t interval =
        FieldNumber(Edit2) * 3600 + FieldNumber(Edit3) * 60 + FieldNumber(Edit4);
    if (interval > kMaxInterval) {
        interval = kMaxInterval;
        clamping_ = true;
        Edit2->setText(QStringLiteral("9"));
        Edit3->setText(QStringLiteral("00"));
        Edit4->setText(QStringLiteral("00"));
        clamping_ = false;
    }
    Label1->setText(QString::fromLatin1(WrapCheckBox->isChecked() ? kWrapsAt : kDurationIs));
    const std::uint64_t samples = std::uint64_t{header_.FFreeMemory} * 8 / 12;
    DurationLabel->setText(QString::fromStdString(DurationText(interval * samples)));
    IntervalSeconds = interval;
}

bool TLaunchDialog::eventFilter(QObject* watched, QEvent* event) {
    TARGRightJustEdit* field = watched == Edit2   ? Edit2
                               : watched == Edit3 ? Edit3
                               : watched == Edit4 ? Edit4
                                                  : nullptr;
    if (field) {
        if (event->type() == QEvent::KeyPress)
            return IntervalKeyPress(field, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::MouseButtonRelease) {
            field->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TLaunchDialog::IntervalKeyPress(TARGRightJustEdit* field, QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Backspace) return false;
    if (key == Qt::Key_Left || key == Qt::Key_Right) return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        field->selectAll();
        return true;
    }
    const QString text = event->text();
    if (text.size() != 1 || text[0] < QLatin1Char('0') || text[0] > QLatin1Char('9')) {
        // Tab and the other moving keys keep their meaning; characters are dropped.
        return !text.isEmpty() && text[0].isPrint();
    }
    if (field->hasSelectedText()) field->del();
    const QString held = field->text();
    if (field == Edit2) {
        if (!held.isEmpty()) return true;
    } else if (held.size() >= 2 || (held.size() == 1 && held[0] > QLatin1Char('5'))) {
        return true;
    }
    field->insert(text);
    return true;
}

bool TLaunchDialog::Aborted() { return session_.Link().GetError() == TQserPort::kUserAbort; }

void TLaunchDialog::Timer1Timer() {
    Timer1.stop();
    try {
        bool ok = session_.ReadTemperature(EnglishRadioButton->isChecked());
        if (ok) {
            ReadingLabel->setText(QString::fromStdString(session_.FReadingText));
            UnitsLabel->setText(DegreeUnit(EnglishRadioButton->isChecked()));
        }
        if (Aborted()) return;
        if (ok) ok = session_.ReadClock();
        if (ok) {
            LoggerTimeLabel->setText(ClockText(LoggerTimeToCalTime(session_.FLoggerClock),
                                               LocalRadioButton->isChecked(), DateTimeFormat));
            HostTimeLabel->setText(
                ClockText(GetUtcNow(), LocalRadioButton->isChecked(), DateTimeFormat));
            if (Aborted()) return;
            Timer1.start(1000);
            lost_.HideDisplay();
            return;
        }
        if (Aborted()) return;
        lost_.CountFailure();
        Timer1.start(1000);
    } catch (const std::exception&) {
        Timer1.start(1000);
    }
}

std::tm TLaunchDialog::PickerDateTime() const {
    const QDate date = DateTimePicker1->date();
    const QTime time = DateTimePicker2->time();
    std::tm tm{};
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    return tm;
}

void TLaunchDialog::SetPickerDateTime(const std::tm& value) {
    DateTimePicker1->setDate(QDate(value.tm_year + 1900, value.tm_mon + 1, value.tm_mday));
    DateTimePicker2->setTime(QTime(value.tm_hour, value.tm_min, value.tm_sec));
}

void TLaunchDialog::TimeFormatRadioGroupClick() {
    const bool local = LocalRadioButton->isChecked();
    if (local == LocalTimeShown) return;
    const std::int64_t offset = GetUtcOffsetMinutes(GetUtcNow()) * 60LL;
    const std::int64_t shown = TmToSeconds(PickerDateTime());
    SetPickerDateTime(SecondsToTm(local ? shown + offset : shown - offset));
    LocalTimeShown = local;
}

LaunchChoices TLaunchDialog::Choices(bool hostSetsClock) const {
    LaunchChoices choices;
    choices.Start = DelayedRadioButton->isChecked() ? StartMode::Delayed
                    : HoldRadioButton->isChecked()  ? StartMode::Hold
                                                    : StartMode::Immediate;
    choices.StartDateTime = PickerDateTime();
    choices.LocalTimeShown = LocalTimeShown;
    choices.IntervalSeconds = IntervalSeconds;
    choices.Wrap = WrapCheckBox->isChecked();
    choices.Stealth = StealthCheckBox->isChecked();
    choices.Description = platform::ToWindows1252(LaunchDescriptionEdit->text());
    choices.HostSetsClock = hostSetsClock;
    return choices;
}

void TLaunchDialog::LaunchButtonClick() {
    lost_.HideDisplay();
    UpdateDuration();
    if (IntervalSeconds == 0) {
        ui_.ShowError(kZeroInterval);
        return;
    }
    if (DelayedRadioButton->isChecked()) {
        std::int64_t start = TmToSeconds(PickerDateTime());
        if (LocalTimeShown) start -= GetUtcOffsetMinutes(GetUtcNow()) * 60LL;
        if (start <= GetUtcNow() && !ui_.AskWarning(kStartPassed)) return;
    }
    if (!session_.Identify(session_.FSerialNumber)) {
        ui_.ShowError(kNotFound);
        return;
    }
    StoredDescription = platform::ToWindows1252(LaunchDescriptionEdit->text());
    StoredHours = Edit2->text().toStdString();
    StoredMinutes = Edit3->text().toStdString();
    StoredSeconds = Edit4->text().toStdString();
    StoredStartMode = Choices(false).Start;
    StoredStartDate = DateTimePicker1->date();
    StoredStartTime = DateTimePicker2->time();
    StoredWrap = WrapCheckBox->isChecked();
    StoredStealth = StealthCheckBox->isChecked();
    StoredSetClock = HostSetsLoggerClockCheckBox->isChecked();
    SettingsStored = true;
    Timer1.stop();
    done(1);
}

void TLaunchDialog::CancelButtonClick() {
    session_.Link().Abort();
    Timer1.stop();
    done(2);
    lost_.HideDisplay();
}

void TLaunchDialog::HelpButtonClick() {
    if (OnHelp) OnHelp();
}

}  // namespace pallix::applets
