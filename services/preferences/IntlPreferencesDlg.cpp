/*
 * Edits the decimal separator with two records: the caller's, which the exchange on OK fills, and
 * a working copy, which feeds the sample while the user tries settings. The exchange writes
 * through target_, which points to the caller's record except during ExchangeIntoWorkingCopy.
 * Clicks and list choices go into the working copy and then refresh the sample.
 */
#include "services/preferences/IntlPreferencesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/preferences/PreferencesEvents.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

CIntlPreferencesDlg::CIntlPreferencesDlg(CIntlPreferences* record, QWidget* parent)
    : CPreferencesDialog(parent), record_(record), target_(record) {
    working_.Copy(*record);
    separators_.InitHashTable(2);
    // The rows must match the order of the combo's items below: 0 is the period, 1 the comma.
    separators_.SetAt(0, CIntlPreferences::kDecPeriod);
    separators_.SetAt(1, CIntlPreferences::kDecComma);

    setWindowTitle(QStringLiteral("Decimal Settings"));
    auto* layout = new QVBoxLayout(this);

    auto* useControlPanel =
        Named(new QCheckBox(QStringLiteral("Use &Control Panel Settings"), this), 10100);
    auto* change = Named(new QPushButton(QStringLiteral("C&hange"), this), 10098);
    auto* top = new QHBoxLayout;
    top->addWidget(useControlPanel);
    top->addStretch(1);
    top->addWidget(change);
    layout->addLayout(top);

    auto* separators = Named(new QGroupBox(QStringLiteral("Separators"), this), 10104);
    auto* sepLayout = new QHBoxLayout(separators);
    auto* label = Named(new QLabel(QStringLiteral("&Decimal:"), separators), 10097);
    auto* combo = Named(new QComboBox(separators), 10099);
    combo->addItems({QStringLiteral("Period (.)"), QStringLiteral("Comma (,)")});
    label->setBuddy(combo);
    sepLayout->addWidget(label);
    sepLayout->addWidget(combo, 1);
    layout->addWidget(separators);

    auto* samples = Named(new QGroupBox(QString::fromUtf8(kStrSamples), this), 10103);
    auto* sampleLayout = new QHBoxLayout(samples);
    sampleLayout->addWidget(Named(new QLabel(QStringLiteral("Number:"), samples), 10101));
    sampleLayout->addWidget(Named(new QLabel(samples), 10102), 1);
    layout->addWidget(samples);
    AddButtonRow(layout, true);

    connect(useControlPanel, &QCheckBox::clicked, this, &CIntlPreferencesDlg::OnUseControlPanel);
    connect(combo, QOverload<int>::of(&QComboBox::activated), this,
            &CIntlPreferencesDlg::ExchangeIntoWorkingCopy);
    connect(change, &QPushButton::clicked, this, &CIntlPreferencesDlg::OnChange);
    // Naming this dialog as the context object ends the connection when the dialog is destroyed,
    // so a later notice cannot reach a dead object.
    connect(&PreferencesEvents::Instance(), &PreferencesEvents::Changed, this,
            [this](int code, CPreferences*) { OnPreferencesNotify(code); });

    // The controls must be loaded first: OnUseControlPanel reads the check box and then pulls the
    // controls into the working copy, which would otherwise receive their unloaded state.
    UpdateData(false);
    OnUseControlPanel();
}

// Goes through target_, not record_, so the same exchange serves both the caller's record and the
// working copy.
void CIntlPreferencesDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Mapped(dx, Control<QComboBox>(10099), separators_, target_->m_DecSepChar);
    DDX_Check(dx, Control<QCheckBox>(10100), target_->m_UseControlPanel);
}

void CIntlPreferencesDlg::ExchangeIntoWorkingCopy() {
    target_ = &working_;
    UpdateData(true);
    // Must be restored before OK runs its own exchange; otherwise OK would fill the working copy
    // and leave the caller's record unchanged.
    target_ = record_;
    ShowSample();
}

// The program's own separator can be chosen only while the system's is not in use, so the Change
// button and the separator controls are enabled in opposition. Disabling the combo keeps its
// selection for when the box is cleared again.
void CIntlPreferencesDlg::OnUseControlPanel() {
    const bool useControlPanel = Control<QCheckBox>(10100)->isChecked();
    Control<QGroupBox>(10103)->setTitle(
        QString::fromUtf8(useControlPanel ? kStrSamplesControlPanel : kStrSamples));
    Control<QPushButton>(10098)->setEnabled(useControlPanel);
    Control<QGroupBox>(10104)->setEnabled(!useControlPanel);
    Control<QLabel>(10097)->setEnabled(!useControlPanel);
    Control<QComboBox>(10099)->setEnabled(!useControlPanel);
    ExchangeIntoWorkingCopy();
}

void CIntlPreferencesDlg::OnChange() {
    working_.GetControlPanelPreferences().Edit();
    ShowSample();
}

// Any change code leads to a reread. Only the Control Panel part of the working copy is loaded, so
// choices not yet confirmed in this dialog survive.
void CIntlPreferencesDlg::OnPreferencesNotify(int) {
    working_.GetControlPanelPreferences().Load("");
    ShowSample();
}

void CIntlPreferencesDlg::ShowSample() {
    // With the box cleared and the comma chosen, this shows "12345,67".
    Control<QLabel>(10102)->setText(QStringLiteral("12345") +
                                    QChar::fromLatin1(working_.GetDecimalSeparator()) +
                                    QStringLiteral("67"));
}

}  // namespace pallix
