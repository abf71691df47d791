/*
 * Shows the advanced launch options and keeps the accepted alert delay as seconds beside the
 * controls. What is typed into the time fields does not reach AlertDelay until OK stores it in
 * delay_. Showing the form takes a snapshot of all its settings, and reject puts that back; OK and
 * Cancel both end in done, which drops the snapshot. The alert test button stands apart from this:
 * it drives the logger's output at once through the session, and Cancel does not undo that.
 */
#include "applets/dialux/ui/AdvancedForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pallix::applets::dialux {

TAdvancedOptions::TAdvancedOptions(DialuxSession& session, AppletUi& ui, QWidget* parent)
    : QDialog(parent), session_(session), ui_(ui) {
    setWindowTitle(QStringLiteral("Advanced Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* delayGroup = new QGroupBox(QStringLiteral("Alert Delay"), this);
    NoDelayRadioButton = new QRadioButton(QStringLiteral("No Delay"), delayGroup);
    TimeDelayRadioButton =
        new QRadioButton(QStringLiteral("Time Delay (hour:min:sec): "), delayGroup);
    NoDelayRadioButton->setChecked(true);
    Edit2 = new TARGRightJustEdit(delayGroup);
    Edit3 = new TARGRightJustEdit(delayGroup);
    Edit4 = new TARGRightJustEdit(delayGroup);
    DelayFields = new TTimeFields(Edit2, Edit3, Edit4, 2, this);
    DelayFields->Reset();
    // Attached after the fields got their first contents, so filling them here cannot run
    // UpdateDelay.
    DelayFields->OnChange = [this] { UpdateDelay(); };
    for (QLineEdit* field : {Edit2, Edit3, Edit4}) field->setEnabled(false);
    // The toggled signal also comes when Restore or SetAlertDelay checks a button from code, so
    // the time fields are enabled or disabled then as well. It fires for the button turned off
    // too, hence the test of on.
    connect(NoDelayRadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) NoDelayRadioButtonClick();
    });
    connect(TimeDelayRadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) TimeDelayRadioButtonClick();
    });
    {
        auto* grid = new QGridLayout(delayGroup);
        grid->addWidget(NoDelayRadioButton, 0, 0);
        grid->addWidget(TimeDelayRadioButton, 1, 0);
        grid->addLayout(DelayFields->Row(delayGroup), 1, 1);
    }

    auto* contacts = new QGroupBox(QStringLiteral("Contacts"), this);
    NormallyOpenRadioButton = new QRadioButton(QStringLiteral("Normally Open"), contacts);
    NormallyClosedRadioButton = new QRadioButton(QStringLiteral("Normally Closed"), contacts);
    NormallyOpenRadioButton->setChecked(true);
    Button1 = new QPushButton(QString::fromLatin1(kSetAlert), contacts);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    {
        auto* grid = new QGridLayout(contacts);
        grid->addWidget(NormallyOpenRadioButton, 0, 0);
        grid->addWidget(NormallyClosedRadioButton, 1, 0);
        grid->addWidget(Button1, 0, 1, 2, 1, Qt::AlignVCenter);
    }

    auto* maintain = new QGroupBox(QStringLiteral("Maintain Alert Until:"), this);
    MaintainAlertRadioButton =
        new QRadioButton(QStringLiteral("Host has contacted logger"), maintain);
    MomentaryAlertRadioButton =
        new QRadioButton(QStringLiteral("Sensor readings within limits"), maintain);
    MaintainAlertRadioButton->setChecked(true);
    {
        auto* box = new QVBoxLayout(maintain);
        box->addWidget(MaintainAlertRadioButton);
        box->addWidget(MomentaryAlertRadioButton);
    }

    LowBatteryAlarmCheckBox = new QCheckBox(QStringLiteral("Set Alert On Low Battery"), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    // Without this, Enter in a time field would press one of these buttons, as Qt makes push
    // buttons in a dialog automatic defaults.
    for (QPushButton* button : {OKButton, CancelButton, HelpButton}) button->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(delayGroup, 0, 0, 1, 2);
    layout->addWidget(contacts, 1, 0);
    layout->addWidget(maintain, 1, 1);
    layout->addWidget(LowBatteryAlarmCheckBox, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons, 3, 0, 1, 2);
    resize(364, 260);
}

// The values stand in the order in which Settings declares its members. Three of them are
// neighbouring bools, so a swap would still compile.
TAdvancedOptions::Settings TAdvancedOptions::Current() const {
    return {NoDelayRadioButton->isChecked(),
            Edit2->text(),
            Edit3->text(),
            Edit4->text(),
            NormallyOpenRadioButton->isChecked(),
            MaintainAlertRadioButton->isChecked(),
            LowBatteryAlarmCheckBox->isChecked(),
            delay_};
}

// Checking one radio button of a pair unchecks the other in the same group box, so one call
// restores each pair.
void TAdvancedOptions::Restore(const Settings& settings) {
    (settings.noDelay ? NoDelayRadioButton : TimeDelayRadioButton)->setChecked(true);
    DelayFields->Set(settings.hours, settings.minutes, settings.seconds);
    (settings.normallyOpen ? NormallyOpenRadioButton : NormallyClosedRadioButton)->setChecked(true);
    (settings.hostContacted ? MaintainAlertRadioButton : MomentaryAlertRadioButton)
        ->setChecked(true);
    LowBatteryAlarmCheckBox->setChecked(settings.lowBattery);
    // Restored on its own and not worked out from the fields, which may show a time that was never
    // accepted.
    delay_ = settings.delay;
}

// Stores the value as given; the kMaxDelay limit is applied by UpdateDelay, and to the fields
// only.
void TAdvancedOptions::SetAlertDelay(unsigned seconds) {
    delay_ = seconds;
    if (seconds != 0) {
        DelayFields->SetSeconds(seconds);
        TimeDelayRadioButton->setChecked(true);
    } else {
        DelayFields->Reset();
        NoDelayRadioButton->setChecked(true);
    }
}

void TAdvancedOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TAdvancedOptions::FormShow() { shown_ = Current(); }

void TAdvancedOptions::done(int result) {
    QDialog::done(result);
    // With the snapshot gone, a reject on a closed form changes no controls.
    shown_.reset();
}

void TAdvancedOptions::NoDelayRadioButtonClick() {
    for (QLineEdit* field : {Edit2, Edit3, Edit4}) field->setEnabled(false);
}

void TAdvancedOptions::TimeDelayRadioButtonClick() {
    for (QLineEdit* field : {Edit2, Edit3, Edit4}) field->setEnabled(true);
}

// Corrects the fields rather than reporting an error. An entry with no valid time resets them, and
// one above two hours becomes 2:00:00: 2:30:00 is 9000 seconds, more than 7200. Exactly 7200
// stays.
void TAdvancedOptions::UpdateDelay() {
    const std::optional<unsigned> delay = DelayFields->Seconds();
    if (!delay)
        DelayFields->Reset();
    else if (*delay > kMaxDelay)
        DelayFields->Set(QStringLiteral("2"), QStringLiteral("00"), QStringLiteral("00"));
}

void TAdvancedOptions::Button1Click() {
    // The level an alert drives depends on the contacts: high for normally closed ones.
    const bool setting = Button1->text() == QLatin1String(kSetAlert);
    // High when both are true or both false. Normally closed contacts go high to set and low to
    // reset; normally open ones go low to set and high to reset.
    const bool high = setting == NormallyClosedRadioButton->isChecked();
    const bool driven = high ? session_.DriveAlertOutputHigh() : session_.DriveAlertOutputLow();
    if (!driven) {
        ui_.ShowError(kOutputFailed + session_.LinkErrorText());
        return;
    }
    // Reached only when the output was driven, so after a failure the button still offers the same
    // action.
    Button1->setText(QString::fromLatin1(setting ? kResetAlert : kSetAlert));
}

void TAdvancedOptions::OKButtonClick() {
    if (TimeDelayRadioButton->isChecked()) {
        // An unreadable time counts as zero and is refused in the same way; the form then stays
        // open and delay_ keeps its value.
        const unsigned delay = DelayFields->Seconds().value_or(0);
        if (delay == 0) {
            ui_.ShowError(kZeroDelay);
            return;
        }
        delay_ = delay;
    } else {
        delay_ = 0;
    }
    // OK ends with 1 and Cancel with 2, which callers can tell apart.
    done(1);
}

void TAdvancedOptions::CancelButtonClick() { reject(); }

// Esc and the window's close button arrive here as well, by way of QDialog. Restoring has to come
// before done, which clears the snapshot.
void TAdvancedOptions::reject() {
    if (shown_) Restore(*shown_);
    done(2);
}

void TAdvancedOptions::HelpButtonClick() {
    if (OnHelp) OnHelp();
}

}  // namespace pallix::applets::dialux
