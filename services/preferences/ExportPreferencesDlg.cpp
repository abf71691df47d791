/*
 * Builds the export settings editor and keeps a sample line in step with it. The constructor fills
 * the row-to-value maps, creates the controls under numeric ids and then loads them from the
 * record; the exchange, the handlers and the sample find the controls by those ids. A list change
 * or a closed sub-editor goes through ExchangeAndShow, which pulls the controls into the record
 * and then formats the sample from it. The record is edited in place, with no working copy.
 */
#include "services/preferences/ExportPreferencesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/CivilDate.h"

namespace pallix {

namespace {

using Export = CExportPreferences;

// Row order is a rule: the constructor casts the row number to DateStyle, so row 3 must be the
// text for kDateLotusSerial (3). A moved or inserted row would store the wrong style.
const QStringList kDateStyles = {QStringLiteral("Month and Day (Incl. Year)"),
                                 QStringLiteral("Month and Day"), QStringLiteral("Day Number"),
                                 QStringLiteral("Old Lotus (Pre 5.0)/Excel (Pre 4.0)"),
                                 QStringLiteral("No Date")};
// Rows follow the TimeStyle values 0 to 7 in the same way, for example row 6 for kTimeClockTicks.
const QStringList kTimeStyles = {QStringLiteral("Hr Min Sec (Incl. Half Seconds)"),
                                 QStringLiteral("Hr Min Sec"),
                                 QStringLiteral("Hr Min"),
                                 QStringLiteral("Min Sec (Incl. Half Seconds)"),
                                 QStringLiteral("Min Sec"),
                                 QStringLiteral("Sec (Incl. Half Seconds)"),
                                 QStringLiteral("Clock Ticks"),
                                 QStringLiteral("Old Lotus (Pre 5.0)/Excel (Pre 4.0)")};
const QStringList kSeparators = {QStringLiteral("Comma (,)"), QStringLiteral("Tab (  )"),
                                 QStringLiteral("Space ( )"), QStringLiteral("Semicolon (;)")};
// The character code for each row of kSeparators, in the same order: row 1 (Tab) stores 9. Both
// separator lists use it.
constexpr int kSeparatorCodes[] = {',', '\t', ' ', ';'};

// Takes the current time through local fields and an OLE date back to seconds; 0 when the local
// conversion fails. The constructor keeps the result, so the sample shows one fixed moment while
// the dialog is open.
platform::CalTime SampleNow() {
    std::tm local{};
    if (!platform::ToLocal(platform::TimeNow(), local)) return 0;
    return DateToTime(platform::OleDaysFromFields(local));
}

}  // namespace

CExportPreferencesDlg::CExportPreferencesDlg(CExportPreferences* record, QWidget* parent)
    : CPreferencesDialog(parent), record_(record), sampleTime_(SampleNow()) {
    // The loop bounds match the list lengths (5 date styles, 8 time styles, 4 separators); a new
    // style needs a higher bound as well as its row and enum value.
    for (int i = 0; i <= 4; ++i) dateStyles_.SetAt(i, static_cast<Export::DateStyle>(i));
    for (int i = 0; i <= 7; ++i) timeStyles_.SetAt(i, static_cast<Export::TimeStyle>(i));
    for (int i = 0; i < 4; ++i) {
        dateTimeSeparators_.SetAt(i, static_cast<Export::DateTimeSeparator>(kSeparatorCodes[i]));
        dataSeparators_.SetAt(i, static_cast<Export::DataSeparator>(kSeparatorCodes[i]));
    }

    setWindowTitle(QStringLiteral("Export Preferences"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto addList = [&](int row, int id, const char* label, const QStringList& items) {
        auto* text = new QLabel(QString::fromUtf8(label), this);
        auto* combo = Named(new QComboBox(this), id);
        combo->addItems(items);
        text->setBuddy(combo);
        grid->addWidget(text, row, 0);
        grid->addWidget(combo, row, 1);
        // The activated signal comes only from a choice by the user, so loading the combos from
        // the record does not run OnListChanged and write half-loaded controls back.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                &CExportPreferencesDlg::OnListChanged);
    };
    addList(0, 132, "&Date Style:", kDateStyles);
    addList(1, 134, "Date/Time &Separator:", kSeparators);
    addList(2, 137, "&Time Style:", kTimeStyles);
    addList(3, 140, "Data Se&parator:", kSeparators);
    grid->setColumnStretch(1, 1);

    layout->addWidget(Named(
        new QCheckBox(QStringLiteral("&Show Data After Export (Single File Export Only)"), this),
        1007));
    auto* include =
        Named(new QCheckBox(QStringLiteral("&Include Series Information In Export"), this), 1008);
    layout->addWidget(include);

    auto* buttons = new QVBoxLayout;
    auto* dateTime = Named(
        new QPushButton(QStringLiteral("&Change Export Date/Time Preferences..."), this), 143);
    auto* info =
        Named(new QPushButton(QStringLiteral("Change Info &Export Preferences..."), this), 145);
    auto* decimal =
        Named(new QPushButton(QStringLiteral("Change Deci&mal Settings..."), this), 150);
    for (QPushButton* button : {dateTime, info, decimal}) buttons->addWidget(button);
    layout->addLayout(buttons);

    auto* sample = new QGroupBox(QStringLiteral("Sample"), this);
    auto* sampleBox = new QHBoxLayout(sample);
    // The label is a child of the group box, yet Control still finds it, because findChild also
    // searches nested children.
    sampleBox->addWidget(Named(new QLabel(sample), 148));
    layout->addWidget(sample);
    AddButtonRow(layout, true);

    connect(include, &QCheckBox::clicked, this, &CExportPreferencesDlg::OnIncludeSeriesInfo);
    connect(dateTime, &QPushButton::clicked, this, &CExportPreferencesDlg::OnChangeDateTime);
    connect(info, &QPushButton::clicked, this, &CExportPreferencesDlg::OnChangeInfo);
    connect(decimal, &QPushButton::clicked, this, &CExportPreferencesDlg::OnChangeDecimal);

    // The check box must be loaded from the record before the state of the info button is derived
    // from it.
    UpdateData(false);
    OnIncludeSeriesInfo();
    ShowSample();
}

// UpdateData picks the direction. The maps turn a combo row into the stored value and back: row 3
// of a separator list stands for ';' (59).
void CExportPreferencesDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Mapped(dx, Control<QComboBox>(132), dateStyles_, record_->m_DateStyle);
    DDX_Mapped(dx, Control<QComboBox>(134), dateTimeSeparators_, record_->m_DateTimeSeparator);
    DDX_Mapped(dx, Control<QComboBox>(137), timeStyles_, record_->m_TimeStyle);
    DDX_Mapped(dx, Control<QComboBox>(140), dataSeparators_, record_->m_DataSeparator);
    DDX_Check(dx, Control<QCheckBox>(1007), record_->m_DisplayDataAfterExport);
    DDX_Check(dx, Control<QCheckBox>(1008), record_->m_IncludeSeriesInfoInExport);
}

// The exchange comes first because the sample is formatted from the record, not from the controls;
// the other way round it would lag one change behind.
void CExportPreferencesDlg::ExchangeAndShow() {
    UpdateData(true);
    ShowSample();
}

void CExportPreferencesDlg::OnListChanged() { ExchangeAndShow(); }

// The constructor calls this once itself, since setting a check box from code emits no clicked
// signal.
void CExportPreferencesDlg::OnIncludeSeriesInfo() {
    Control<QPushButton>(145)->setEnabled(Control<QCheckBox>(1008)->isChecked());
}

// The sub-editor works on the record owned by record_, so the sample picks up its changes without
// any copying back.
void CExportPreferencesDlg::OnChangeDateTime() {
    record_->m_ExportDateTime.Edit();
    ExchangeAndShow();
}

void CExportPreferencesDlg::OnChangeInfo() {
    record_->m_ExportInfo.Edit();
    ExchangeAndShow();
}

// The decimal settings sit inside the date/time record that the export date/time record holds.
// CIntlPreferences::Edit saves them on its own OK, whatever button closes this dialog later.
void CExportPreferencesDlg::OnChangeDecimal() {
    record_->m_ExportDateTime.GetDateTimePreferences().GetIntlPreferences().Edit();
    ExchangeAndShow();
}

void CExportPreferencesDlg::ShowSample() {
    // A non-zero half makes the half second visible in the styles that include it.
    const int half = 1;
    const char decimal = record_->m_ExportDateTime.GetDateTimePreferences()
                             .GetIntlPreferences()
                             .GetDecimalSeparator();
    // The data separator is stored as an int, so its low byte is taken as the character. With ','
    // as data separator and '.' as decimal separator the sample ends in ",12345.67".
    const std::string text = record_->GetDateTimeText(sampleTime_, half) +
                             static_cast<char>(record_->m_DataSeparator & 0xFF) + "12345" +
                             decimal + "67";
    Control<QLabel>(148)->setText(QString::fromStdString(text));
}

}  // namespace pallix
