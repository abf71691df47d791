/*
 * Builds the dialog for the date order, clock and separators of exported time stamps and shows a
 * sample that follows each choice. DoDataExchange works on whatever target_ points to: normally
 * the caller's record, but the working copy while OnControlChanged runs. That way the sample can
 * show choices not yet accepted, and the record is left alone until a saving exchange runs with
 * target_ back on it. The maps link button and item positions to the stored values.
 */
#include "services/preferences/ExportDateTimePreferencesDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"

namespace pallix {

namespace {
using ExportDT = CExportDateTimePreferences;
}

CExportDateTimePreferencesDlg::CExportDateTimePreferencesDlg(CExportDateTimePreferences* record,
                                                             QWidget* parent)
    : CPreferencesDialog(parent), record_(record), target_(record) {
    // The copy brings the owned record along, so the sample uses its year digits and leading
    // zeros.
    working_.Copy(*record);
    // Taken once, so the sample changes only with the controls and not with the clock.
    platform::ToLocal(platform::TimeNow(), sampleTime_);
    // Positions must match the order of the radio lists in DoDataExchange and of the combo items
    // below: Dash is item 1 and has to give '-'.
    for (int i = 0; i <= 2; ++i) dateOrders_.SetAt(i, static_cast<ExportDT::DateOrder>(i));
    dateSeparators_.SetAt(0, ExportDT::kDateSlash);
    dateSeparators_.SetAt(1, ExportDT::kDateDash);
    dateSeparators_.SetAt(2, ExportDT::kDatePeriod);
    clocks_.SetAt(0, ExportDT::k24Hour);
    clocks_.SetAt(1, ExportDT::k12Hour);
    timeSeparators_.SetAt(0, ExportDT::kTimeColon);
    timeSeparators_.SetAt(1, ExportDT::kTimePeriod);

    setWindowTitle(QStringLiteral("Export Date/Time Preferences"));
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);

    auto addRadios = [this](QBoxLayout* box, QWidget* owner,
                            std::initializer_list<std::pair<int, const char*>> items) {
        for (const auto& [id, text] : items) {
            auto* button = Named(new QRadioButton(QString::fromUtf8(text), owner), id);
            box->addWidget(button);
            // clicked, like activated below, comes from user action and not from setting the state
            // in code, so filling the controls does not start an exchange.
            connect(button, &QRadioButton::clicked, this,
                    &CExportDateTimePreferencesDlg::OnControlChanged);
        }
    };
    auto addCombo = [this](QBoxLayout* box, QWidget* owner, int id, const char* label,
                           QStringList items) {
        auto* form = new QFormLayout;
        auto* combo = Named(new QComboBox(owner), id);
        combo->addItems(items);
        form->addRow(QString::fromUtf8(label), combo);
        box->addLayout(form);
        connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                &CExportDateTimePreferencesDlg::OnControlChanged);
    };

    auto* date = new QGroupBox(QStringLiteral("Date"), this);
    auto* dateBox = new QVBoxLayout(date);
    addRadios(dateBox, date,
              {{125, "Month Day Year"}, {126, "Day Month Year"}, {128, "Year Month Day"}});
    addCombo(
        dateBox, date, 124, "&Separator:",
        {QStringLiteral("Slash (/)"), QStringLiteral("Dash (-)"), QStringLiteral("Period (.)")});
    columns->addWidget(date);

    auto* time = new QGroupBox(QStringLiteral("Time"), this);
    auto* timeBox = new QVBoxLayout(time);
    addRadios(timeBox, time, {{121, "24 Hour"}, {122, "12 Hour"}});
    timeBox->addStretch(1);
    addCombo(timeBox, time, 123,
             "Se&parator:", {QStringLiteral("Colon (:)"), QStringLiteral("Period (.)")});
    columns->addWidget(time);

    auto* sample = new QGroupBox(QStringLiteral("Sample"), this);
    auto* sampleBox = new QHBoxLayout(sample);
    sampleBox->addWidget(Named(new QLabel(sample), 130));
    layout->addWidget(sample);
    AddButtonRow(layout, true);

    // Needs the controls to exist under their ids, since the exchange looks them up.
    UpdateData(false);
    ShowSample();
}

void CExportDateTimePreferencesDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Mapped(dx,
               QList<QAbstractButton*>{Control<QAbstractButton>(125), Control<QAbstractButton>(126),
                                       Control<QAbstractButton>(128)},
               dateOrders_, target_->m_DateOrder);
    DDX_Mapped(dx, Control<QComboBox>(124), dateSeparators_, target_->m_DateSeparator);
    DDX_Mapped(
        dx, QList<QAbstractButton*>{Control<QAbstractButton>(121), Control<QAbstractButton>(122)},
        clocks_, target_->m_TimeFormat);
    DDX_Mapped(dx, Control<QComboBox>(123), timeSeparators_, target_->m_TimeSeparator);
    // The exchange writes the members directly, past the setters, so the owned record has to be
    // brought up to date here. A stopped exchange may have stored only part of the values and is
    // not passed on.
    if (dx.m_bSaveAndValidate && !dx.Stopped()) target_->SyncDateTimeXtra();
}

void CExportDateTimePreferencesDlg::OnControlChanged() {
    target_ = &working_;
    UpdateData(true);
    // Put back at once, otherwise a later exchange would write to the working copy and the record
    // would miss the choices.
    target_ = record_;
    ShowSample();
}

void CExportDateTimePreferencesDlg::ShowSample() {
    Control<QLabel>(130)->setText(QString::fromStdString(
        platform::FormatDateTime(sampleTime_, working_.GetDateTimeFormat(7, 7, false, '0'))));
}

}  // namespace pallix
