/*
 * Adds this logger's controls to the common launch dialog and connects it to the session. The base
 * class supplies the information and parameter groups and the buttons; the constructor adds a
 * battery warning, a stealth option and a live sensor panel, then lays everything out.
 * ReadLiveDisplay refreshes the temperature and clocks, LoggerAnswers checks that the logger
 * responds, and Choices collects the settings for a launch.
 */
#include "applets/cressel/ui/LaunchForm.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "applets/common/ui/FormText.h"

namespace pallix::applets {

namespace {

QLabel* Caption(const char* text, QWidget* parent) {
    return new QLabel(QString::fromLatin1(text), parent);
}

}  // namespace

TLaunchDialog::TLaunchDialog(CresselSession& session, const LoggerHeader& header, AppletUi& ui,
                             TLostCommunicationsDisplay& lost, QWidget* parent)
    : TLaunchDialogBase(header, ui, lost,
                        {"Logging Interval (hour:min:sec):", "Logger Date/Time: "}, parent),
      session_(session) {
    DefectiveLabel = new QLabel(QStringLiteral("Possible Battery Fault"), InfoGroup);
    DefectiveLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    DefectiveLabel->hide();
    // Rows 6 here and 10 below are positions in grids the base class owns, so a change to its rows
    // must be matched here.
    InfoGrid->addWidget(DefectiveLabel, 6, 0, 1, 4, Qt::AlignHCenter);

    StealthCheckBox =
        new QCheckBox(QStringLiteral("Stealth mode (do not blink while logging)"), ParametersGroup);
    ParametersGrid->addWidget(StealthCheckBox, 10, 0, 1, 3);

    auto* sensor = new QGroupBox(QStringLiteral("Sensor Information"), this);
    MetricRadioButton = new QRadioButton(QStringLiteral("Celsius"), sensor);
    EnglishRadioButton = new QRadioButton(QStringLiteral("Fahrenheit"), sensor);
    // Both radio buttons share one parent, which makes them exclusive; one is checked from the
    // start so that a unit is selected.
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

    auto* layout = new QGridLayout(this);
    layout->addWidget(InfoGroup, 0, 0);
    layout->addWidget(sensor, 1, 0);
    layout->addWidget(ParametersGroup, 0, 1, 2, 1);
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

// Widening to 64 bits before the multiplication avoids overflow. The division drops a partial
// sample: 65536 free bytes give 43690 records.
std::uint64_t TLaunchDialog::Records() const {
    // Each sample takes 12 bits.
    return std::uint64_t{header_.FFreeMemory} * 8 / 12;
}

bool TLaunchDialog::Aborted() { return session_.Link().GetError() == TQserPort::kUserAbort; }

// An abort is checked after each read and takes precedence over a failure, since cancelling also
// makes a read fail. If the temperature succeeds and the clock does not, the new reading stays
// visible but the tick counts as failed.
TLaunchDialogBase::TickOutcome TLaunchDialog::ReadLiveDisplay() {
    // Read once, so the value and its unit label agree even if the user switches units during the
    // read.
    const bool fahrenheit = EnglishRadioButton->isChecked();
    bool ok = session_.ReadTemperature(fahrenheit);
    if (ok) {
        ReadingLabel->setText(QString::fromStdString(session_.FReadingText));
        UnitsLabel->setText(DegreeUnit(fahrenheit));
    }
    if (Aborted()) return TickOutcome::Aborted;
    if (ok) ok = session_.ReadClock();
    if (ok) ShowClocks(session_.FLoggerClock);
    if (Aborted()) return TickOutcome::Aborted;
    return ok ? TickOutcome::Good : TickOutcome::Failed;
}

bool TLaunchDialog::LoggerAnswers() {
    if (session_.Identify(session_.FSerialNumber)) return true;
    // Cancelled meanwhile: the dialog has ended, nothing to say.
    if (!Aborted()) ui_.ShowError(kNotFound);
    return false;
}

// The base class fills in the settings from its own controls; Stealth is added here because its
// check box belongs to this dialog.
LaunchChoices TLaunchDialog::Choices(bool hostSetsClock) const {
    LaunchChoices choices;
    FillChoices(choices, hostSetsClock);
    choices.Stealth = StealthCheckBox->isChecked();
    return choices;
}

}  // namespace pallix::applets
