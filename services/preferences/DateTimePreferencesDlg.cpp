/*
 * Builds the date and time settings dialog and shows live samples of the formats being chosen. The
 * edits go through two records: working_ takes the control values on a change and feeds the
 * samples, while record_ stays as it was until a saving pass runs with target_ pointing at it.
 * DoDataExchange serves both by working on whatever target_ names, so target_ must point back at
 * record_ after each read into the copy. A timer redraws the samples every second and stops when
 * the dialog is done. The controls for the system's settings exist only if the record offers that
 * choice, and code that looks them up depends on it.
 */
#include "services/preferences/DateTimePreferencesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

// Gives an empty string if the local time cannot be worked out, which leaves the sample blank.
QString FormatNow(const std::string& format) {
    std::tm local{};
    if (!platform::ToLocal(platform::TimeNow(), local)) return {};
    return QString::fromStdString(platform::FormatDateTime(local, format));
}

namespace {

// The order of the ids matters: a button's position in the list is the value stored for it.
QList<QAbstractButton*> Buttons(const CPreferencesDialog* dialog, std::initializer_list<int> ids) {
    QList<QAbstractButton*> group;
    for (int id : ids) group.append(dialog->Control<QAbstractButton>(id));
    return group;
}

}  // namespace

CDateTimePreferencesDlg::CDateTimePreferencesDlg(CDateTimePreferences* record, QWidget* parent)
    : CPreferencesDialog(parent), record_(record), target_(record) {
    // The copy includes the control panel flag, without which the samples would ignore the
    // system's forms.
    working_.Copy(*record);
    dateSeparators_.InitHashTable(3);
    // The keys are rows of the combo box filled further down, so the two must keep the same order.
    // Row 1, "Dash (-)", maps to '-'.
    dateSeparators_.SetAt(0, CDateTimePreferences::kDateSlash);
    dateSeparators_.SetAt(1, CDateTimePreferences::kDateDash);
    dateSeparators_.SetAt(2, CDateTimePreferences::kDatePeriod);
    timeSeparators_.InitHashTable(2);
    timeSeparators_.SetAt(0, CDateTimePreferences::kTimeColon);
    timeSeparators_.SetAt(1, CDateTimePreferences::kTimePeriod);

    setWindowTitle(QStringLiteral("Date/Time Preferences"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto radioGroup = [this](int groupId, const QString& title,
                             std::initializer_list<std::pair<int, const char*>> items) {
        auto* group = Named(new QGroupBox(title, this), groupId);
        auto* box = new QVBoxLayout(group);
        for (const auto& [id, text] : items) {
            auto* button = Named(new QRadioButton(QString::fromUtf8(text), group), id);
            box->addWidget(button);
            // Qt emits clicked for the user's clicks and not for setChecked, so filling the
            // controls from the record does not call OnControlChanged.
            connect(button, &QRadioButton::clicked, this,
                    &CDateTimePreferencesDlg::OnControlChanged);
        }
        box->addStretch(1);
        return group;
    };
    grid->addWidget(radioGroup(kIdDateOrderGroup, QStringLiteral("Date Order"),
                               {{11067, "Month, Day, Year"},
                                {11069, "Day, Month, Year"},
                                {11071, "Year, Month, Day"}}),
                    0, 0);
    grid->addWidget(
        radioGroup(kIdTimeGroup, QStringLiteral("Time"), {{11077, "24-Hour"}, {11078, "12-Hour"}}),
        0, 1);
    grid->addWidget(
        radioGroup(kIdYearGroup, QStringLiteral("Year"), {{11075, "2-Digit"}, {11076, "4-Digit"}}),
        0, 2);

    auto* zeros = Named(new QGroupBox(QStringLiteral("Leading Zeros"), this), kIdLeadingZerosGroup);
    auto* zerosLayout = new QVBoxLayout(zeros);
    for (const auto& [id, text] : {std::pair{11079, "&Month"}, {11080, "&Day"}, {11081, "Ho&ur"}}) {
        auto* box = Named(new QCheckBox(QString::fromUtf8(text), zeros), id);
        zerosLayout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &CDateTimePreferencesDlg::OnControlChanged);
    }
    zerosLayout->addStretch(1);
    grid->addWidget(zeros, 1, 0);

    auto* separators = Named(new QGroupBox(QStringLiteral("Separators"), this), kIdSeparatorsGroup);
    auto* form = new QFormLayout(separators);
    auto* dateCombo = Named(new QComboBox(separators), 11072);
    dateCombo->addItems(
        {QStringLiteral("Slash (/)"), QStringLiteral("Dash (-)"), QStringLiteral("Period (.)")});
    auto* timeCombo = Named(new QComboBox(separators), 11074);
    timeCombo->addItems({QStringLiteral("Colon (:)"), QStringLiteral("Period (.)")});
    auto* dateLabel =
        Named(new QLabel(QStringLiteral("D&ate:"), separators), kIdDateSeparatorLabel);
    auto* timeLabel =
        Named(new QLabel(QStringLiteral("T&ime:"), separators), kIdTimeSeparatorLabel);
    dateLabel->setBuddy(dateCombo);
    timeLabel->setBuddy(timeCombo);
    form->addRow(dateLabel, dateCombo);
    form->addRow(timeLabel, timeCombo);
    for (QComboBox* combo : {dateCombo, timeCombo})
        connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                &CDateTimePreferencesDlg::OnControlChanged);
    grid->addWidget(separators, 1, 1, 1, 2);

    if (record->HasControlPanelChoice()) {
        auto* system = Named(new QGroupBox(this), kIdControlPanelGroup);
        auto* systemLayout = new QHBoxLayout(system);
        auto* use = Named(new QCheckBox(QStringLiteral("Use &Control Panel Settings"), system),
                          kIdUseControlPanel);
        auto* longDates = Named(new QCheckBox(QStringLiteral("&Long Dates"), system), kIdLongDates);
        auto* change = Named(new QPushButton(QStringLiteral("C&hange"), system), kIdChange);
        systemLayout->addWidget(use);
        systemLayout->addWidget(longDates);
        systemLayout->addStretch(1);
        systemLayout->addWidget(change);
        layout->addWidget(system);
        connect(use, &QCheckBox::clicked, this, &CDateTimePreferencesDlg::OnUseControlPanel);
        connect(longDates, &QCheckBox::clicked, this, &CDateTimePreferencesDlg::OnControlChanged);
        connect(change, &QPushButton::clicked, this, &CDateTimePreferencesDlg::OnChange);
    }

    auto* samples = Named(new QGroupBox(QString::fromUtf8(kStrSamples), this), kIdSamplesGroup);
    auto* sampleLayout = new QHBoxLayout(samples);
    sampleLayout->addWidget(Named(new QLabel(samples), 11083), 1);
    sampleLayout->addWidget(Named(new QLabel(samples), 11084), 1);
    layout->addWidget(samples);
    AddButtonRow(layout, true);

    // The fill needs all the controls in place, and ApplyControlPanelState needs the fill, because
    // it reads the check box rather than the record.
    UpdateData(false);
    if (record->HasControlPanelChoice()) ApplyControlPanelState();
    // Shows the samples at once; the first tick comes a second later.
    ShowSamples();
    timer_ = new QTimer(this);
    timer_->setObjectName(QString::number(kTimerId));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &CDateTimePreferencesDlg::OnTimer);
    timer_->start();
}

void CDateTimePreferencesDlg::DoDataExchange(CDataExchange& dx) {
    // Button 11069 is at position 1, so choosing it stores 1 in m_DateOrder, which GetDateFormat
    // takes as day first.
    DDX_Radio(dx, Buttons(this, {11067, 11069, 11071}), target_->m_DateOrder);
    DDX_Radio(dx, Buttons(this, {11077, 11078}), target_->m_TimeFormat);
    DDX_Radio(dx, Buttons(this, {11075, 11076}), target_->m_YearFormat);
    DDX_Check(dx, Control<QCheckBox>(11079), target_->m_MonthLZ);
    DDX_Check(dx, Control<QCheckBox>(11080), target_->m_DayLZ);
    DDX_Check(dx, Control<QCheckBox>(11081), target_->m_HourLZ);
    // Without the choice these two boxes were never created, so they must not be looked up.
    if (record_->HasControlPanelChoice()) {
        DDX_Check(dx, Control<QCheckBox>(kIdUseControlPanel), target_->m_UseControlPanel);
        DDX_Check(dx, Control<QCheckBox>(kIdLongDates), target_->m_UseLongDates);
    }
    // These two can fail, and they come last. If the date list has no selection in a saving pass,
    // the fields above are already stored, m_DateSeparator keeps its value, and the time separator
    // is not exchanged.
    DDX_Mapped(dx, Control<QComboBox>(11072), dateSeparators_, target_->m_DateSeparator);
    DDX_Mapped(dx, Control<QComboBox>(11074), timeSeparators_, target_->m_TimeSeparator);
}

// Turns the pass towards working_ for the length of one call. Without the last line, a later
// saving pass would fill the copy and leave the record unchanged. After a failed pass the copy
// keeps its former value for each field that was not reached.
void CDateTimePreferencesDlg::ReadIntoWorkingCopy(bool quiet) {
    target_ = &working_;
    UpdateData(true, quiet);
    target_ = record_;
}

void CDateTimePreferencesDlg::OnControlChanged() {
    ReadIntoWorkingCopy(false);
    ShowSamples();
}

void CDateTimePreferencesDlg::OnTimer() {
    // The batch exporter's build reads the controls at every tick too, without a message
    // for a list that has no pair: the user is told on a change of their own, and on OK.
    if (record_->HasControlPanelChoice()) ReadIntoWorkingCopy(true);
    ShowSamples();
}

void CDateTimePreferencesDlg::OnUseControlPanel() {
    // The groups are switched before the read, so the dialog already matches the box if the read
    // brings up a message. Disabling a control keeps its value, and the manual settings are still
    // read.
    ApplyControlPanelState();
    OnControlChanged();
}

// Works from the check box itself, so it does not depend on working_ being up to date. It needs
// the group that the constructor adds for the choice, and its callers run only when that exists.
void CDateTimePreferencesDlg::ApplyControlPanelState() {
    const bool system = Control<QCheckBox>(kIdUseControlPanel)->isChecked();
    Control<QGroupBox>(kIdSamplesGroup)
        ->setTitle(QString::fromUtf8(system ? kStrSamplesControlPanel : kStrSamples));
    Control<QWidget>(kIdLongDates)->setEnabled(system);
    Control<QWidget>(kIdChange)->setEnabled(system);
    // The manual controls follow their groups.
    for (int id :
         {kIdDateOrderGroup, kIdTimeGroup, kIdYearGroup, kIdLeadingZerosGroup, kIdSeparatorsGroup})
        Control<QWidget>(id)->setEnabled(!system);
}

void CDateTimePreferencesDlg::OnChange() {
    working_.GetIntlPreferences().GetControlPanelPreferences().Edit();
    ShowSamples();
}

void CDateTimePreferencesDlg::changeEvent(QEvent* event) {
    CPreferencesDialog::changeEvent(event);
    // Other events end here, after the base class has handled them.
    if (event->type() != QEvent::LocaleChange || !record_->HasControlPanelChoice()) return;
    // Refreshes the snapshot in working_ only, so the samples follow the new locale while the
    // record's own snapshot is not touched here.
    working_.GetIntlPreferences().GetControlPanelPreferences().Load("");
    ShowSamples();
}

void CDateTimePreferencesDlg::ShowSamples() {
    // Mask 7 asks for all three fields. The samples come from working_, so they show choices that
    // have not been confirmed.
    Control<QLabel>(11083)->setText(FormatNow(working_.GetDateFormat(false, 7)));
    Control<QLabel>(11084)->setText(FormatNow(working_.GetTimeFormat(false, 7, false, '0')));
}

void CDateTimePreferencesDlg::done(int result) {
    // Both OK and Cancel end in done, so stopping the timer here, before the base class closes the
    // dialog, keeps ticks from reading the controls of a finished dialog.
    timer_->stop();
    CPreferencesDialog::done(result);
}

}  // namespace pallix
