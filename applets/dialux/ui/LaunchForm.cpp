/*
 * Adds the sensor, units and alert limit controls to the common launch dialog and turns them into
 * launch choices. The sliders are the one store of the limits: their change handlers write the
 * labels, Limits converts their positions, and Choices joins the result with the checkboxes and
 * the advanced form's settings. ReadLiveDisplay fetches the logger's current values at each tick
 * and tells a user's abort from a failed read. StoreSettings and RestoreSettings save and put back
 * the selection, advanced options included, while ShowSettings refreshes the labels and asks for a
 * new version and battery reading.
 */
#include "applets/dialux/ui/LaunchForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include "applets/common/ui/FormText.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/WaitCursor.h"

namespace pallix::applets::dialux {

namespace {

QLabel* Caption(const char* text, QWidget* parent) {
    return new QLabel(QString::fromLatin1(text), parent);
}

QLabel* Heading(const char* text, QWidget* parent) {
    QLabel* label = Caption(text, parent);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* LimitLabel(QWidget* parent) {
    QLabel* label = NewValueLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(52);
    return label;
}

TRangeTrack* NewTrack(QWidget* parent, int minimum, int maximum, int high, int low) {
    auto* track = new TRangeTrack(parent);
    // Wider than the thumbs first: a thumb as wide as the control is refused.
    track->resize(33, 150);
    // The range is set before the two values, which have to lie inside it.
    track->SetMinimum(minimum);
    track->SetMaximum(maximum);
    track->SetMinSeparation(1);
    track->SetAllowBump(true);
    track->SetValueA(high);
    track->SetValueB(low);
    track->SetThumbWidth(25);
    track->SetThumbHeight(12);
    track->SetTrackHeight(6);
    track->SetTrackColor(Qt::red);
    track->SetHiliteColor(Qt::green);
    const QColor face = track->palette().color(QPalette::Button);
    track->SetBackColor(face);
    track->SetThumbColorA(face);
    track->SetThumbColorB(face);
    track->SetTrackBorder(true);
    track->SetShowCaption(false);
    track->setFixedWidth(33);
    track->setMinimumHeight(150);
    return track;
}

// Moves a slider's value by one.
void Spin(TCSpinButton* spin, TRangeTrack* track, bool a) {
    // The click asks for one step more even at the end of the scale and leaves the limit to the
    // track. The lambdas keep the bare track pointer, so the track has to live as long as the spin
    // button; here both belong to the same group box.
    spin->OnUpClick = [track, a] {
        a ? track->SetValueA(track->ValueA() + 1) : track->SetValueB(track->ValueB() + 1);
    };
    spin->OnDownClick = [track, a] {
        a ? track->SetValueA(track->ValueA() - 1) : track->SetValueB(track->ValueB() - 1);
    };
}

std::string HumidityText(std::optional<std::uint8_t> percent) {
    return percent ? std::to_string(*percent) + " %" : "Off";
}

}  // namespace

// Moves both thumbs to the ends first, so that neither new value meets the other thumb's old
// place. Going from 60 and 40 to 30 and 20, setting the upper one to 30 at once would put it below
// the lower one at 40. From the ends, the lower goes to 20 and then the upper to 30, with nothing
// in between.
void SetTrackValues(TRangeTrack& track, RangeTrackValues values) {
    track.SetValueA(track.Maximum());
    track.SetValueB(track.Minimum());
    track.SetValueB(values.valueB);
    track.SetValueA(values.valueA);
}

TLaunchDialog::TLaunchDialog(DialuxSession& session, const DialuxHeader& header, AppletUi& ui,
                             TLostCommunicationsDisplay& lost, TAdvancedOptions& advanced,
                             QWidget* parent)
    : TLaunchDialogBase(header, ui, lost, {"Logging Interval (hh:mm:ss)", "Logger Date/Time:"},
                        parent),
      AdvancedOptions(advanced),
      session_(session) {
    Label30 = Label1;

    auto* sensor = new QGroupBox(QStringLiteral("Sensor Information"), this);
    MetricRadioButton = new QRadioButton(QStringLiteral("Metric"), sensor);
    EnglishRadioButton = new QRadioButton(QStringLiteral("English"), sensor);
    // Checked before the signals are connected: EnglishRadioButtonClick uses the temperature
    // slider and its labels, which are created further down.
    EnglishRadioButton->setChecked(true);
    for (QRadioButton* units : {MetricRadioButton, EnglishRadioButton})
        connect(units, &QRadioButton::toggled, this, [this](bool on) {
            // Both buttons signal a change of units, so acting only on the one turned on gives a
            // single refresh.
            if (on) EnglishRadioButtonClick();
        });
    TemperatureCheckBox = new QCheckBox(QStringLiteral("   Temperature"), sensor);
    HumidityCheckBox = new QCheckBox(QStringLiteral("   Humidity"), sensor);
    connect(TemperatureCheckBox, &QCheckBox::toggled, this, [this] { TemperatureCheckBoxClick(); });
    connect(HumidityCheckBox, &QCheckBox::toggled, this, [this] { HumidityCheckBoxClick(); });
    ReadingLabel = NewValueLabel(sensor);
    ReadingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UnitsLabel = NewValueLabel(sensor);
    HumidityLabel = NewValueLabel(sensor);
    HumidityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    HUnitsLabel = NewValueLabel(sensor);
    {
        auto* grid = new QGridLayout(sensor);
        auto* units = new QHBoxLayout;
        units->addWidget(Caption("Units: ", sensor));
        units->addWidget(MetricRadioButton);
        units->addWidget(EnglishRadioButton);
        units->addStretch();
        grid->addLayout(units, 0, 0, 1, 4);
        grid->addWidget(Caption("Enable", sensor), 1, 0);
        grid->addWidget(Caption("Measurement", sensor), 1, 1);
        grid->addWidget(Caption("Reading", sensor), 1, 2, Qt::AlignRight);
        grid->addWidget(Caption("Unit", sensor), 1, 3);
        grid->addWidget(TemperatureCheckBox, 2, 0, 1, 2);
        grid->addWidget(ReadingLabel, 2, 2);
        grid->addWidget(UnitsLabel, 2, 3);
        grid->addWidget(HumidityCheckBox, 3, 0, 1, 2);
        grid->addWidget(HumidityLabel, 3, 2);
        grid->addWidget(HUnitsLabel, 3, 3);
        grid->setColumnStretch(2, 1);
    }

    auto* limits = new QGroupBox(QStringLiteral("Alert Limits"), this);
    // Temperature positions are negated raw values, which keeps the warmer limit on top: the upper
    // thumb at -100 is raw 100, the lower at -200 is raw 200.
    RangeTrack2 = NewTrack(limits, kTemperatureMinimum, kTemperatureMaximum, -100, -200);
    RangeTrack1 = NewTrack(limits, kHumidityMinimum, kHumidityMaximum, 60, 40);
    TemperatureHighLimit = LimitLabel(limits);
    TemperatureLowLimit = LimitLabel(limits);
    HumidityHighLimit = LimitLabel(limits);
    HumidityLowLimit = LimitLabel(limits);
    CSpinButton1 = new TCSpinButton(limits);
    CSpinButton2 = new TCSpinButton(limits);
    CSpinButton3 = new TCSpinButton(limits);
    CSpinButton4 = new TCSpinButton(limits);
    Spin(CSpinButton1, RangeTrack2, true);
    Spin(CSpinButton2, RangeTrack2, false);
    Spin(CSpinButton3, RangeTrack1, true);
    Spin(CSpinButton4, RangeTrack1, false);
    // The labels show what the sliders hold, which is what the launch writes.
    RangeTrack2->onChangedValueA = [this](QObject*, int) { RangeTrack2ChangedValueA(); };
    RangeTrack2->onChangedValueB = [this](QObject*, int) { RangeTrack2ChangedValueB(); };
    RangeTrack1->onChangedValueA = [this](QObject*, int) { RangeTrack1ChangedValueA(); };
    RangeTrack1->onChangedValueB = [this](QObject*, int) { RangeTrack1ChangedValueB(); };
    Button4 = new QPushButton(QStringLiteral("Advanced options"), limits);
    Button4->setAutoDefault(false);
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    {
        auto* grid = new QGridLayout(limits);
        // Each limit takes two grid columns, the slider at the given one and its captions, spin
        // buttons and values beside it. Temperature has columns 0 and 1, humidity 2 and 3, and the
        // button below spans all four.
        const auto column = [&](int at, const char* heading, TRangeTrack* track,
                                TCSpinButton* highSpin, QLabel* high, TCSpinButton* lowSpin,
                                QLabel* low) {
            grid->addWidget(Heading(heading, limits), 0, at, 1, 2);
            grid->addWidget(track, 1, at, 4, 1);
            auto* highRow = new QHBoxLayout;
            highRow->addWidget(Caption("High", limits));
            highSpin->setFixedSize(16, 24);
            highRow->addWidget(highSpin);
            grid->addLayout(highRow, 1, at + 1);
            grid->addWidget(high, 2, at + 1);
            auto* lowRow = new QHBoxLayout;
            lowRow->addWidget(Caption("Low", limits));
            lowSpin->setFixedSize(16, 24);
            lowRow->addWidget(lowSpin);
            grid->addLayout(lowRow, 3, at + 1);
            grid->addWidget(low, 4, at + 1);
        };
        column(0, "Temperature", RangeTrack2, CSpinButton1, TemperatureHighLimit, CSpinButton2,
               TemperatureLowLimit);
        column(2, "Humidity", RangeTrack1, CSpinButton3, HumidityHighLimit, CSpinButton4,
               HumidityLowLimit);
        grid->setRowStretch(2, 1);
        grid->setRowStretch(4, 1);
        grid->addWidget(Button4, 5, 0, 1, 4);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(InfoGroup, 0, 0);
    layout->addWidget(sensor, 1, 0);
    layout->addWidget(ParametersGroup, 0, 1, 2, 1);
    layout->addWidget(limits, 0, 2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(LaunchButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons, 2, 0, 1, 3);
    resize(604, 372);
}

std::string TLaunchDialog::LimitToFahrenheitText(std::uint8_t raw) {
    // The namespace has to be named: without it the member would call itself without end.
    return dialux::LimitToFahrenheitText(raw);
}

std::string TLaunchDialog::LimitToCelsiusText(std::uint8_t raw) {
    return dialux::LimitToCelsiusText(raw);
}

// off is the end of the scale at which the thumb means no limit, the maximum for the high one and
// the minimum for the low one. Elsewhere the position is negated back to the raw value, so -100 is
// converted as raw 100. UnitLetter has to agree with the checked units button, which picks the
// conversion.
std::string TLaunchDialog::TemperatureLimitText(int value, int off) const {
    if (value == off) return "Off";
    const auto raw = static_cast<std::uint8_t>(-value);
    return (EnglishRadioButton->isChecked() ? LimitToFahrenheitText(raw)
                                            : LimitToCelsiusText(raw)) +
           ' ' + UnitLetter;
}

// A change of units touches only the texts, since the sliders hold raw values in either unit. The
// letter is set first because both label updates append it.
void TLaunchDialog::EnglishRadioButtonClick() {
    UnitLetter = EnglishRadioButton->isChecked() ? 'F' : 'C';
    RangeTrack2ChangedValueA();
    RangeTrack2ChangedValueB();
}

void TLaunchDialog::RangeTrack2ChangedValueA() {
    TemperatureHighLimit->setText(QString::fromStdString(
        TemperatureLimitText(RangeTrack2->ValueA(), RangeTrack2->Maximum())));
}

void TLaunchDialog::RangeTrack2ChangedValueB() {
    TemperatureLowLimit->setText(QString::fromStdString(
        TemperatureLimitText(RangeTrack2->ValueB(), RangeTrack2->Minimum())));
}

void TLaunchDialog::RangeTrack1ChangedValueA() {
    // Goes through Limits and not the slider's position, so the label says Off exactly when the
    // launch would get no limit.
    HumidityHighLimit->setText(QString::fromStdString(HumidityText(Limits().highHumidity)));
}

void TLaunchDialog::RangeTrack1ChangedValueB() {
    HumidityLowLimit->setText(QString::fromStdString(HumidityText(Limits().lowHumidity)));
}

// The result is not needed, as the advanced form puts its own settings back on Cancel.
void TLaunchDialog::Button4Click() { platform::CurrentUi().ExecDialog(AdvancedOptions); }

// In both pairs the first value is the high thumb and the second the low one. The scale's ends go
// along with them because a thumb's place there can mean no limit.
AlertLimits TLaunchDialog::Limits() const {
    AlertLimits limits;
    SetHumidityLimits(limits, {RangeTrack1->ValueA(), RangeTrack1->ValueB()},
                      RangeTrack1->Maximum());
    SetTemperatureLimits(limits, {RangeTrack2->ValueA(), RangeTrack2->ValueB()},
                         RangeTrack2->Minimum(), RangeTrack2->Maximum());
    return limits;
}

// Puts the limits on the sliders, reads them back and returns one line for each limit that came
// back different. An empty string means that the sliders hold all four as asked.
std::string TLaunchDialog::ShowLimits(const AlertLimits& limits) {
    SetTrackValues(*RangeTrack1, HumidityTrackValues(limits, RangeTrack1->Maximum()));
    SetTrackValues(*RangeTrack2,
                   TemperatureTrackValues(limits, RangeTrack2->Minimum(), RangeTrack2->Maximum()));
    const AlertLimits shown = Limits();
    const auto temperature = [this](std::optional<std::uint8_t> raw) {
        // TemperatureLimitText expects a slider position, so the raw value is negated here and
        // turned back there: raw 150 goes in as -150.
        return raw ? TemperatureLimitText(-int{*raw}, 0) : std::string("Off");
    };
    std::string replaced;
    const auto compare = [&](const char* what, auto asked, auto held, auto text) {
        // The limits are optional values, so two absent ones are equal and a limit lost to Off, or
        // gained from it, counts as a difference.
        if (asked == held) return;
        replaced += std::string(what) + ": " + text(asked) + " is shown as " + text(held) + "\r\n";
    };
    compare("Temperature high limit", limits.highTemperatureRaw, shown.highTemperatureRaw,
            temperature);
    compare("Temperature low limit", limits.lowTemperatureRaw, shown.lowTemperatureRaw,
            temperature);
    compare("Humidity high limit", limits.highHumidity, shown.highHumidity, HumidityText);
    compare("Humidity low limit", limits.lowHumidity, shown.lowHumidity, HumidityText);
    return replaced;
}

// The base fills in its own part first. The advanced options come from the other form's controls,
// except for the delay, which is the one last stored there and not what its time fields show.
DialuxLaunchChoices TLaunchDialog::Choices(bool hostSetsClock) const {
    DialuxLaunchChoices choices;
    FillChoices(choices, hostSetsClock);
    choices.Temperature = TemperatureCheckBox->isChecked();
    choices.Humidity = HumidityCheckBox->isChecked();
    choices.Metric = MetricRadioButton->isChecked();
    choices.Limits = Limits();
    choices.NormallyClosed = AdvancedOptions.NormallyClosedRadioButton->isChecked();
    choices.AlertHeldUntilContact = AdvancedOptions.MaintainAlertRadioButton->isChecked();
    // The longest delay the form accepts on OK, 7200 seconds, fits into 16 bits.
    choices.AlertDelaySeconds = static_cast<std::uint16_t>(AdvancedOptions.AlertDelay());
    choices.LowBatteryAlert = AdvancedOptions.LowBatteryAlarmCheckBox->isChecked();
    return choices;
}

// With 32000 bytes free, one sensor gives 32000 records and both give 16000. With none checked the
// answer is 0, which also avoids a division by zero.
std::uint64_t TLaunchDialog::Records() const {
    // One byte per logged sensor in every record.
    const int sensors =
        (TemperatureCheckBox->isChecked() ? 1 : 0) + (HumidityCheckBox->isChecked() ? 1 : 0);
    return sensors == 0 ? 0 : header_.FFreeMemory / static_cast<unsigned>(sensors);
}

// Tells a cancelled command from one that failed. Callers ask straight after the failed call,
// before they send anything else over the link.
bool TLaunchDialog::Aborted() { return session_.Link().GetError() == TQserPort::kUserAbort; }

// An abort ends the tick at once. Any other failed reading lets the remaining ones go on, so that
// what can be read is still shown, and the tick then counts as Failed.
TLaunchDialogBase::TickOutcome TLaunchDialog::ReadLiveDisplay() {
    if (VersionPending) {
        // Cleared before the attempt, so the version is read once per ShowSettings; a failed read
        // leaves 0 and is not repeated.
        VersionPending = false;
        platform::WaitCursor hourglass;
        if (!session_.ReadVersionByte()) session_.FVersionByte = 0;
    }
    const bool fahrenheit = EnglishRadioButton->isChecked();
    const bool temperature = session_.ReadTemperature(fahrenheit);
    if (temperature) {
        ReadingLabel->setText(QString::fromStdString(session_.FReadingText));
        UnitsLabel->setText(DegreeUnit(fahrenheit));
    } else if (Aborted()) {
        return TickOutcome::Aborted;
    }
    const bool humidity = session_.ReadHumidity();
    if (humidity) {
        HumidityLabel->setText(QString::fromStdString(session_.FHumidityText));
        HUnitsLabel->setText(QStringLiteral("%"));
    } else if (Aborted()) {
        return TickOutcome::Aborted;
    }
    const bool clock = session_.ReadClock();
    if (clock)
        ShowClocks(session_.FLoggerClock);
    else if (Aborted())
        return TickOutcome::Aborted;
    // The battery is asked for only after temperature, humidity and clock have all come through.
    if (!temperature || !humidity || !clock) return TickOutcome::Failed;
    if (BatteryPending) {
        if (session_.ReadBattery()) {
            BatteryGauge->setValue(session_.BatteryPercent());
            // Cleared only after success, so a failed battery read is repeated at the next tick
            // that gets this far. Such a failure still leaves the tick Good.
            BatteryPending = false;
        } else if (Aborted()) {
            return TickOutcome::Aborted;
        }
    }
    return TickOutcome::Good;
}

// A launch needs at least one sensor; with neither checked there would be nothing to record and
// Records would be 0.
bool TLaunchDialog::EntriesAccepted() {
    if (TemperatureCheckBox->isChecked() || HumidityCheckBox->isChecked()) return true;
    ui_.ShowError(kNoSensor);
    return false;
}

bool TLaunchDialog::LoggerAnswers() {
    if (session_.Identify()) return true;
    // Cancelled meanwhile: the dialog has ended, nothing to say.
    if (!Aborted()) ui_.ShowError(kNotFound);
    return false;
}

// Keeps the thumb positions themselves rather than the converted limits, so restoring them needs
// no conversion and loses nothing.
void TLaunchDialog::StoreSettings() {
    StoredEnglish = EnglishRadioButton->isChecked();
    StoredTemperature = TemperatureCheckBox->isChecked();
    StoredHumidity = HumidityCheckBox->isChecked();
    StoredHumidityTrack = {RangeTrack1->ValueA(), RangeTrack1->ValueB()};
    StoredTemperatureTrack = {RangeTrack2->ValueA(), RangeTrack2->ValueB()};
    // Includes the accepted delay as well as the advanced form's controls.
    StoredAdvanced = AdvancedOptions.Current();
}

void TLaunchDialog::RestoreSettings() {
    (StoredEnglish ? EnglishRadioButton : MetricRadioButton)->setChecked(true);
    TemperatureCheckBox->setChecked(StoredTemperature);
    HumidityCheckBox->setChecked(StoredHumidity);
    // The stored pair may lie wholly above or below the present one, so it goes through
    // SetTrackValues instead of setting the thumbs one by one.
    SetTrackValues(*RangeTrack1, StoredHumidityTrack);
    SetTrackValues(*RangeTrack2, StoredTemperatureTrack);
    AdvancedOptions.Restore(StoredAdvanced);
}

// Writes the letter and all four labels directly, because the handlers run on changes only and the
// sliders may not have moved since they were built. UnitLetter comes first, as the temperature
// labels use it.
void TLaunchDialog::ShowSettings() {
    UnitLetter = EnglishRadioButton->isChecked() ? 'F' : 'C';
    RangeTrack2ChangedValueA();
    RangeTrack2ChangedValueB();
    RangeTrack1ChangedValueA();
    RangeTrack1ChangedValueB();
    // Makes the next tick of ReadLiveDisplay fetch the version byte and, once its other readings
    // succeed, the battery level.
    VersionPending = true;
    BatteryPending = true;
}

}  // namespace pallix::applets::dialux
