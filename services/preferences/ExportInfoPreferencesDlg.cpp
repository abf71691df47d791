/*
 * Builds the dialog that picks readable or delimited series information and, for the latter, the
 * qualifier and delimiter characters. The two tables supply both the combo texts and the maps from
 * item position to character, which keeps display and stored value in step. DoDataExchange moves
 * values straight between the controls and the caller's record, without a working copy. The click
 * handlers store nothing and only enable or disable controls.
 */
#include "services/preferences/ExportInfoPreferencesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pallix {

namespace {

using Info = CExportInfoPreferences;

// Row order is the order of the combo items. A character without a row here has no item that could
// show it.
constexpr std::pair<Info::TextQualifier, const char*> kQualifiers[] = {
    {Info::kQualDoubleQuote, "Double Quote (\")"},
    {Info::kQualSingleQuote, "Single Quote (')"},
    {Info::kQualPipe, "Pipe (|)"},
    {Info::kQualBackslash, "Backslash(\\)"},
    {Info::kQualQuestion, "Question (?)"},
    {Info::kQualSlash, "Forward Slash (/)"},
    {Info::kQualExclamation, "Exclamation (!)"},
    {Info::kQualAt, "At Symbol (@)"},
    {Info::kQualPound, "Pound Symbol (#)"},
    {Info::kQualDollar, "Dollar Symbol ($)"},
    {Info::kQualPercent, "Percent Symbol (%)"},
    {Info::kQualCaret, "Carat (^)"},
    {Info::kQualAnd, "And Symbol (&)"},
    {Info::kQualAsterisk, "Asterisk (*)"},
};

constexpr std::pair<Info::FieldDelimiter, const char*> kDelimiters[] = {
    {Info::kDelimComma, "Comma (,)"},
    {Info::kDelimTab, "Tab (  )"},
    {Info::kDelimSpace, "Space ( )"},
    {Info::kDelimSemicolon, "Semicolon (;)"},
};

}  // namespace

CExportInfoPreferencesDlg::CExportInfoPreferencesDlg(CExportInfoPreferences* record,
                                                     QWidget* parent)
    : CPreferencesDialog(parent), record_(record) {
    // Only the title depends on the running program; the controls and the exchange are the same
    // for both.
    setWindowTitle(CPreferences::InBatchExporter() ? QStringLiteral("View Info Export Preferences")
                                                   : QStringLiteral("Info Export Preferences"));
    auto* layout = new QVBoxLayout(this);

    auto* human =
        Named(new QRadioButton(QStringLiteral("Export \"&Human Readable\" View Info"), this), 1026);
    auto* computer = Named(
        new QRadioButton(QStringLiteral("Export \"&Computer Readable\" View Info"), this), 1025);
    layout->addWidget(human);
    layout->addWidget(computer);

    auto* options = new QGroupBox(this);
    auto* grid = new QGridLayout(options);
    auto* qualify = Named(new QCheckBox(QStringLiteral("&Qualify Text With:"), options), 1028);
    auto* qualifiers = Named(new QComboBox(options), 1029);
    // 14 is the number of rows in kQualifiers, as 4 below is that of kDelimiters, so a new row
    // means a new number here.
    qualifiers_.InitHashTable(14);
    int index = 0;
    for (const auto& [value, text] : kQualifiers) {
        // Map entry and combo item are added in the same pass and so share the index: Pipe is item
        // 2 and maps to '|'.
        qualifiers_.SetAt(index++, value);
        qualifiers->addItem(QString::fromUtf8(text));
    }
    auto* delimit = Named(new QCheckBox(QStringLiteral("&Delimit Fields With:"), options), 1031);
    auto* delimiters = Named(new QComboBox(options), 1027);
    delimiters_.InitHashTable(4);
    index = 0;
    for (const auto& [value, text] : kDelimiters) {
        delimiters_.SetAt(index++, value);
        delimiters->addItem(QString::fromUtf8(text));
    }
    grid->addWidget(qualify, 0, 0);
    grid->addWidget(qualifiers, 0, 1);
    grid->addWidget(delimit, 1, 0);
    grid->addWidget(delimiters, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(options);
    AddButtonRow(layout, false);

    connect(qualify, &QCheckBox::clicked, this, &CExportInfoPreferencesDlg::OnQualifyText);
    connect(delimit, &QCheckBox::clicked, this, &CExportInfoPreferencesDlg::OnDelimitFields);
    connect(human, &QRadioButton::clicked, this, &CExportInfoPreferencesDlg::OnExportStyle);
    connect(computer, &QRadioButton::clicked, this, &CExportInfoPreferencesDlg::OnExportStyle);

    // The controls are filled first because the three handlers read their checked state. The
    // handlers are called by hand since a state set in code emits no clicked signal.
    UpdateData(false);
    OnQualifyText();
    OnDelimitFields();
    // Comes last: with 1026 chosen it has to disable both combos even where the calls above
    // enabled them.
    OnExportStyle();
}

void CExportInfoPreferencesDlg::DoDataExchange(CDataExchange& dx) {
    // The position in the list is the stored value: 1026 comes first and gives 0, readable; 1025
    // gives 1, delimited.
    DDX_Radio(dx, {Control<QAbstractButton>(1026), Control<QAbstractButton>(1025)},
              record_->m_ExportStyle);
    DDX_Mapped(dx, Control<QComboBox>(1029), qualifiers_, record_->m_TextQualifier);
    DDX_Mapped(dx, Control<QComboBox>(1027), delimiters_, record_->m_FieldDelimiter);
    DDX_Check(dx, Control<QCheckBox>(1028), record_->m_QualifyText);
    DDX_Check(dx, Control<QCheckBox>(1031), record_->m_DelimitFields);
}

void CExportInfoPreferencesDlg::OnQualifyText() {
    // Unticking only disables the combo; its selection stays and is there again when the box is
    // ticked.
    Control<QComboBox>(1029)->setEnabled(Control<QCheckBox>(1028)->isChecked());
}

void CExportInfoPreferencesDlg::OnDelimitFields() {
    Control<QComboBox>(1027)->setEnabled(Control<QCheckBox>(1031)->isChecked());
}

void CExportInfoPreferencesDlg::OnExportStyle() {
    const bool delimited = Control<QRadioButton>(1025)->isChecked();
    for (int id : {1031, 1027, 1028, 1029}) Control<QWidget>(id)->setEnabled(delimited);
}

}  // namespace pallix
