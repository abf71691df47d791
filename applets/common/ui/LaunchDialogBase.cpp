/*
 * Runs the launch dialog from showing to an accepted or cancelled launch. Showing it brings back
 * remembered settings for a repeated launch and starts the timer; a tick then reads the logger
 * through the derived class and decides whether the timer runs on. The flags reading_, checking_
 * and launchPending_ keep a tick's reads and the launch checks apart, since button presses can
 * arrive while either is in progress. Interval edits pass through UpdateDuration, which leaves the
 * value in IntervalSeconds for the launch choices. An accepted launch ends with result 1, Cancel
 * and Escape with 2.
 */
#include "applets/common/ui/LaunchDialogBase.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <exception>

#include "applets/common/LoggerTime.h"
#include "applets/common/Utilities.h"
#include "applets/common/ui/FormText.h"
#include "platform/qt/Windows1252.h"

namespace pallix::applets {

namespace {

constexpr const char* kWrapsAt = "With this interval, logger wraps at:";
constexpr const char* kDurationIs = "With this interval, the duration is:";

QLabel* Caption(const char* text, QWidget* parent) {
    return new QLabel(QString::fromLatin1(text), parent);
}

// Breaks seconds down as UTC, with no zone applied; TmToSeconds is the reverse.
std::tm SecondsToTm(std::int64_t seconds) {
    std::tm tm{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    gmtime_r(&t, &tm);
    return tm;
}

// Takes its argument by value because timegm normalises the fields it is given. The fields are
// read as UTC whatever zone they were meant in, so local times go through LocalToUtc instead.
std::int64_t TmToSeconds(std::tm tm) { return static_cast<std::int64_t>(timegm(&tm)); }

}  // namespace

TLaunchDialogBase::TLaunchDialogBase(const HeaderImage& header, AppletUi& ui,
                                     TLostCommunicationsDisplay& lost, const Captions& captions,
                                     QWidget* parent)
    : QDialog(parent), header_(header), ui_(ui), lost_(lost) {
    setWindowTitle(QStringLiteral("Launch"));
    // CustomizeWindowHint drops the default title-bar set, so only the title and the close button
    // named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    InfoGroup = new QGroupBox(QStringLiteral("Logger Information"), this);
    QGroupBox* info = InfoGroup;
    ProductNameLabel = NewValueLabel(info);
    DescriptionStringLabel = NewValueLabel(info);
    PartNumberLabel = NewValueLabel(info);
    SerialNumberLabel = NewValueLabel(info);
    MemorySizeLabel = NewValueLabel(info);
    DeploymentNumberLabel = NewValueLabel(info);
    LaunchDescriptionEdit = new QLineEdit(info);
    LaunchDescriptionEdit->setMaxLength(40);
    BatteryGauge = NewBatteryGauge(info);
    InfoGrid = new QGridLayout(info);
    InfoGrid->addWidget(ProductNameLabel, 0, 0, 1, 4);
    InfoGrid->addWidget(DescriptionStringLabel, 1, 0, 1, 4);
    InfoGrid->addWidget(Caption("Part #: ", info), 2, 0);
    InfoGrid->addWidget(PartNumberLabel, 2, 1);
    InfoGrid->addWidget(Caption("Serial #: ", info), 2, 2);
    InfoGrid->addWidget(SerialNumberLabel, 2, 3);
    InfoGrid->addWidget(Caption("Memory: ", info), 3, 0);
    InfoGrid->addWidget(MemorySizeLabel, 3, 1);
    InfoGrid->addWidget(Caption("Deployment: ", info), 3, 2);
    InfoGrid->addWidget(DeploymentNumberLabel, 3, 3);
    InfoGrid->addWidget(Caption("Description: ", info), 4, 0);
    InfoGrid->addWidget(LaunchDescriptionEdit, 4, 1, 1, 3);
    auto* battery = new QHBoxLayout;
    battery->addWidget(Caption("Battery:", info));
    battery->addWidget(Caption("Empty", info));
    battery->addWidget(BatteryGauge, 1);
    battery->addWidget(Caption("Full", info));
    InfoGrid->addLayout(battery, 5, 0, 1, 4);
    InfoGrid->setColumnStretch(1, 1);
    InfoGrid->setColumnStretch(3, 1);

    ParametersGroup = new QGroupBox(QStringLiteral("Launch Parameters"), this);
    QGroupBox* parameters = ParametersGroup;
    Edit2 = new TARGRightJustEdit(parameters);
    Edit3 = new TARGRightJustEdit(parameters);
    Edit4 = new TARGRightJustEdit(parameters);
    IntervalFields = new TTimeFields(Edit2, Edit3, Edit4, 9, this);
    // Reset comes before OnChange is assigned: UpdateDuration needs the labels and the wrap box
    // created further down, and Records, which a derived class supplies and which cannot be called
    // during this constructor.
    IntervalFields->Reset();
    IntervalFields->OnChange = [this] { UpdateDuration(); };
    Label1 = new QLabel(QString::fromLatin1(kWrapsAt), parameters);
    DurationLabel = NewValueLabel(parameters);
    ImmediateRadioButton =
        new QRadioButton(QStringLiteral("Start Logging Immediately"), parameters);
    DelayedRadioButton = new QRadioButton(QStringLiteral("Delayed Start:"), parameters);
    HoldRadioButton = new QRadioButton(QStringLiteral("Hold for Later Launch"), parameters);
    // Checked before the handlers are connected, because StartModeChanged would reach for
    // LaunchButton, which does not exist yet. The pickers are therefore disabled by hand below,
    // and the button is created with the caption that fits an immediate start.
    ImmediateRadioButton->setChecked(true);
    DateTimePicker1 = new QDateEdit(parameters);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    DateTimePicker2 = new QTimeEdit(parameters);
    DateTimePicker2->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
    DateTimePicker1->setEnabled(false);
    DateTimePicker2->setEnabled(false);
    // The toggled signal also fires when code checks a radio, so SetUpForPass and FormShow get the
    // right caption and pickers without a call of their own. A change toggles two radios; only the
    // one switched on acts.
    for (QRadioButton* radio : {ImmediateRadioButton, DelayedRadioButton, HoldRadioButton})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on) StartModeChanged();
        });
    HostTimeLabel = NewValueLabel(parameters);
    LoggerTimeLabel = NewValueLabel(parameters);
    // Qt makes radio buttons with the same parent exclusive, so this pair needs its own group box
    // as parent; directly under the parameters box it would join the three start radios.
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
    // The clicked signal is not raised by setChecked, so code that sets this box must call
    // UpdateDuration itself, as ShowLoggerInformation and FormShow do.
    connect(WrapCheckBox, &QCheckBox::clicked, this, [this] { UpdateDuration(); });
    ParametersGrid = new QGridLayout(parameters);
    ParametersGrid->addWidget(Caption(captions.interval, parameters), 0, 0, 1, 2);
    ParametersGrid->addLayout(IntervalFields->Row(parameters), 1, 0, 1, 2);
    ParametersGrid->addWidget(Label1, 2, 0, 1, 2);
    ParametersGrid->addWidget(DurationLabel, 3, 0, 1, 2);
    ParametersGrid->addWidget(ImmediateRadioButton, 4, 0, 1, 2);
    auto* delayed = new QHBoxLayout;
    delayed->addWidget(DelayedRadioButton);
    delayed->addWidget(DateTimePicker1);
    delayed->addWidget(DateTimePicker2);
    ParametersGrid->addLayout(delayed, 5, 0, 1, 3);
    ParametersGrid->addWidget(HoldRadioButton, 6, 0, 1, 2);
    auto* clocks = new QGridLayout;
    clocks->addWidget(Caption("Host Date/Time:", parameters), 0, 0);
    clocks->addWidget(HostTimeLabel, 0, 1);
    clocks->addWidget(Caption(captions.loggerTime, parameters), 1, 0);
    clocks->addWidget(LoggerTimeLabel, 1, 1);
    clocks->setColumnStretch(1, 1);
    ParametersGrid->addLayout(clocks, 7, 0, 1, 3);
    ParametersGrid->addWidget(TimeFormatRadioGroup, 0, 2, 4, 1, Qt::AlignTop);
    ParametersGrid->addWidget(HostSetsLoggerClockCheckBox, 8, 0, 1, 3);
    ParametersGrid->addWidget(WrapCheckBox, 9, 0, 1, 3);

    LaunchButton = new QPushButton(QStringLiteral("Launch Immediately"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Return
    // pressed in an entry field could trigger a launch.
    for (QPushButton* button : {LaunchButton, CancelButton, HelpButton})
        button->setAutoDefault(false);
    connect(LaunchButton, &QPushButton::clicked, this, [this] { LaunchButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TLaunchDialogBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TLaunchDialogBase::closeEvent(QCloseEvent* event) {
    Timer1.stop();
    // QDialog rejects a visible dialog here, which goes through done with result 0 and so also
    // ends a tick in progress.
    QDialog::closeEvent(event);
}

void TLaunchDialogBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Handled here because QDialog's own Escape would reject with 0, while the dialog's cancel
        // result is 2.
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TLaunchDialogBase::SetUpForPass(platform::CalTime utcNow) {
    std::tm local{};
    platform::ToLocal(utcNow, local);
    SetPickerDateTime(local);
    // Only the flag is set; the Local and UTC radios follow it when FormShow runs.
    LocalTimeShown = true;
    ImmediateRadioButton->setChecked(true);
    HostSetsLoggerClockCheckBox->setChecked(true);
}

void TLaunchDialogBase::ShowLoggerInformation(const LoggerInformation& information) {
    ProductNameLabel->setText(platform::FromWindows1252(information.productName));
    DescriptionStringLabel->setText(platform::FromWindows1252(information.description));
    PartNumberLabel->setText(platform::FromWindows1252(information.partNumber));
    SerialNumberLabel->setText(QString::number(information.serialNumber));
    DeploymentNumberLabel->setText(QString::number(information.deploymentNumber));
    LaunchDescriptionEdit->setText(platform::FromWindows1252(information.launchDescription));
    MemorySizeLabel->setText(QString::number(information.memorySize));
    WrapCheckBox->setChecked(information.wrap);
    IntervalFields->SetSeconds(information.intervalSeconds);
    // Called last, since both the wrap box and the interval fields feed the caption and the
    // duration.
    UpdateDuration();
}

void TLaunchDialogBase::FormShow() {
    lost_.HideDisplay();
    (LocalTimeShown ? LocalRadioButton : UtcRadioButton)->setChecked(true);
    // RepeatLaunch alone is not enough: until AcceptLaunch has succeeded once, the Stored fields
    // hold only their defaults and would wipe what the header filled in.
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
        HostSetsLoggerClockCheckBox->setChecked(StoredSetClock);
        RestoreSettings();
    }
    // Needed after the restore because the wrap box was set by code, and it brings IntervalSeconds
    // in line with the fields.
    UpdateDuration();
    setWindowTitle(QStringLiteral("Launch"));
    ShowSettings();
    Timer1.start(1000);
}

void TLaunchDialogBase::StartModeChanged() {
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

// A unit is split off only when the rest is greater than it, so an exact unit stays in the next
// smaller one: 86400 gives "24hr ", 3600 gives "60min " and 60 gives "60sec". Zero gives an empty
// text. For 100000, one day leaves 13600, three hours leave 2800, and 46 minutes leave 40 seconds.
std::string TLaunchDialogBase::DurationText(std::uint64_t seconds) {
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

void TLaunchDialogBase::UpdateDuration() {
    // Writing the limit into the fields below can raise OnChange and come back here; the flag
    // drops those inner calls, which would see half-changed fields.
    if (clamping_) return;
    std::optional<unsigned> total = IntervalFields->Seconds();
    // Fields that give no number are reset and count as zero, an interval that AcceptLaunch later
    // refuses.
    if (!total) {
        IntervalFields->Reset();
        total = 0;
    }
    std::uint32_t interval = *total;
    if (interval > kMaxInterval) {
        interval = kMaxInterval;
        clamping_ = true;
        // The same value as kMaxInterval, 9 * 3600 = 32400 seconds, so the two must be changed
        // together.
        IntervalFields->Set(QStringLiteral("9"), QStringLiteral("00"), QStringLiteral("00"));
        clamping_ = false;
    }
    Label1->setText(QString::fromLatin1(WrapCheckBox->isChecked() ? kWrapsAt : kDurationIs));
    // Records returns 64 bits, which widens the product: 32400 seconds times 200000 records is
    // 6480000000, more than 32 bits hold.
    DurationLabel->setText(QString::fromStdString(DurationText(interval * Records())));
    IntervalSeconds = interval;
}

void TLaunchDialogBase::Timer1Timer() {
    // Stopped first, so a slow read cannot be overtaken by the next tick; the timer starts again
    // only on the paths below that want another one.
    Timer1.stop();
    if (!isVisible() || reading_ || checking_) return;
    TickOutcome outcome = TickOutcome::Failed;
    bool thrown = false;
    reading_ = true;
    try {
        outcome = ReadLiveDisplay();
    } catch (const std::exception&) {
        thrown = true;
    }
    // Must be cleared before the pending launch is taken up, or LaunchButtonClick would take the
    // tick as still running and merely mark itself pending again.
    reading_ = false;
    // A tick cut short by the launch button is neither counted as a failure nor shown, whatever
    // its outcome; LaunchButtonClick decides whether the timer resumes.
    if (launchPending_) {
        launchPending_ = false;
        LaunchButtonClick();
        return;
    }
    // Ended during the tick: nothing more is read, counted or shown.
    if (!isVisible()) return;
    // An exception keeps the display going but, unlike Failed, does not add to the
    // lost-communications count.
    if (thrown) {
        Timer1.start(1000);
        return;
    }
    switch (outcome) {
        case TickOutcome::Good:
            Timer1.start(1000);
            lost_.HideDisplay();
            break;
        case TickOutcome::Failed:
            lost_.CountFailure();
            Timer1.start(1000);
            break;
        // The timer stays stopped after an aborted read.
        case TickOutcome::Aborted:
            break;
    }
}

void TLaunchDialogBase::ShowClocks(std::uint32_t loggerClock) {
    const bool local = LocalRadioButton->isChecked();
    LoggerTimeLabel->setText(ClockText(LoggerTimeToCalTime(loggerClock), local, DateTimeFormat));
    HostTimeLabel->setText(ClockText(GetUtcNow(), local, DateTimeFormat));
}

std::tm TLaunchDialogBase::PickerDateTime() const {
    const QDate date = DateTimePicker1->date();
    const QTime time = DateTimePicker2->time();
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 3/15/2024 becomes tm_year 124 and
    // tm_mon 2. tm_isdst stays 0 here; LocalToUtc overrides it.
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    return tm;
}

void TLaunchDialogBase::SetPickerDateTime(const std::tm& value) {
    DateTimePicker1->setDate(QDate(value.tm_year + 1900, value.tm_mon + 1, value.tm_mday));
    DateTimePicker2->setTime(QTime(value.tm_hour, value.tm_min, value.tm_sec));
}

// A picker time of the host's zone as UTC, at the zone's offset on that date, so that a
// start across a daylight-saving change keeps its wall-clock time.
std::int64_t TLaunchDialogBase::LocalToUtc(const std::tm& local) {
    std::tm tm = local;
    // A negative value leaves it to the conversion to find out whether daylight saving applies on
    // that date.
    tm.tm_isdst = -1;
    const platform::CalTime utc = platform::FromLocal(tm);
    // When the conversion yields -1, the offset in force now is used instead: with an offset of
    // -300 minutes, 12:00 becomes 17:00 UTC.
    if (utc != -1) return utc;
    return TmToSeconds(local) - GetUtcOffsetMinutes(GetUtcNow()) * 60LL;
}

void TLaunchDialogBase::TimeFormatRadioGroupClick() {
    const bool local = LocalRadioButton->isChecked();
    // Clicking the format already shown must not convert again, or the start would shift by the
    // zone's offset at each click.
    if (local == LocalTimeShown) return;
    if (local) {
        std::tm shown{};
        if (platform::ToLocal(TmToSeconds(PickerDateTime()), shown)) SetPickerDateTime(shown);
    } else {
        SetPickerDateTime(SecondsToTm(LocalToUtc(PickerDateTime())));
    }
    LocalTimeShown = local;
}

StartMode TLaunchDialogBase::ChosenStartMode() const {
    return DelayedRadioButton->isChecked() ? StartMode::Delayed
           : HoldRadioButton->isChecked()  ? StartMode::Hold
                                           : StartMode::Immediate;
}

// The clock choice comes from the caller; the check box is not read here. StartDateTime is in the
// format the pickers show, so it has meaning only together with LocalTimeShown.
void TLaunchDialogBase::FillStartChoices(StartChoices& choices, bool hostSetsClock) const {
    choices.Start = ChosenStartMode();
    choices.StartDateTime = PickerDateTime();
    choices.LocalTimeShown = LocalTimeShown;
    choices.HostSetsClock = hostSetsClock;
}

std::string TLaunchDialogBase::DescriptionBytes() const {
    return platform::ToWindows1252(LaunchDescriptionEdit->text());
}

void TLaunchDialogBase::LaunchButtonClick() {
    // A second press while the checks run, for instance during a question or the logger's answer,
    // is ignored.
    if (checking_) return;
    if (reading_) {
        // AbortLink makes the running read return, and Timer1Timer then finds the mark and calls
        // back here with reading_ cleared.
        launchPending_ = true;
        AbortLink();
        return;
    }
    // No tick reads while the entries and the logger are checked.
    Timer1.stop();
    checking_ = true;
    const bool shown = isVisible();
    const bool accepted = AcceptLaunch();
    checking_ = false;
    if (accepted)
        done(1);
    else if (shown && isVisible())
        Timer1.start(1000);
}

bool TLaunchDialogBase::AcceptLaunch() {
    lost_.HideDisplay();
    // Takes the fields as they stand now, so the zero test below works on a current
    // IntervalSeconds.
    UpdateDuration();
    if (IntervalSeconds == 0) {
        ui_.ShowError(kZeroInterval);
        return false;
    }
    if (!EntriesAccepted()) return false;
    if (DelayedRadioButton->isChecked()) {
        // Both sides are UTC seconds; pickers showing UTC need no zone conversion. A start equal
        // to the present second counts as passed, and the user may still accept it.
        const std::int64_t start =
            LocalTimeShown ? LocalToUtc(PickerDateTime()) : TmToSeconds(PickerDateTime());
        if (start <= GetUtcNow() && !ui_.AskWarning(kStartPassed)) return false;
    }
    // Remembered because a dialog that was never shown is also not visible, and that must not be
    // taken for a cancel.
    const bool shown = isVisible();
    if (!LoggerAnswers()) return false;
    // Cancelled while the logger was checked.
    if (shown && !isVisible()) return false;
    // Stored only after every check has passed, so a refused launch leaves the settings of the
    // last accepted one in place.
    StoredDescription = DescriptionBytes();
    StoredHours = Edit2->text().toStdString();
    StoredMinutes = Edit3->text().toStdString();
    StoredSeconds = Edit4->text().toStdString();
    StoredStartMode = ChosenStartMode();
    StoredStartDate = DateTimePicker1->date();
    StoredStartTime = DateTimePicker2->time();
    StoredWrap = WrapCheckBox->isChecked();
    StoredSetClock = HostSetsLoggerClockCheckBox->isChecked();
    StoreSettings();
    SettingsStored = true;
    return true;
}

void TLaunchDialogBase::CancelButtonClick() {
    // Called whether or not a tick is reading, because done aborts only for a tick, while a cancel
    // may also arrive during the launch checks.
    AbortLink();
    done(2);
    lost_.HideDisplay();
}

void TLaunchDialogBase::done(int result) {
    Timer1.stop();
    // Cleared so that a tick still unwinding does not start a launch for a dialog that has ended.
    launchPending_ = false;
    if (reading_) AbortLink();
    QDialog::done(result);
}

void TLaunchDialogBase::HelpButtonClick() {
    if (OnHelp) OnHelp();
}

}  // namespace pallix::applets
