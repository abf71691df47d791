#include "services/preferences/ConfirmationPreferencesDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "services/preferences/ConfirmationPreferences.h"

namespace pallix {

namespace {

// In the record's member order.
constexpr const char* kCheckTexts[CConfirmationPreferences::kKeyCount] = {
    "Show &Launch Confirmation",
    "Show &Control-Panel Edit Confirmation",
    "Show Readout Log File &Open Confirmation",
    "Show Readout Log Entry &Delete Confirmation",
    "Show M41 Launch Enable/Disable Channels Info",
    "Show Ferrix Offload AutoSave Confirmation",
    "Show logger serial port UNPLUG Confirmations",
};

}  // namespace

CConfirmationPreferencesDlg::CConfirmationPreferencesDlg(CConfirmationPreferences* record,
                                                         QWidget* parent)
    : CPreferencesDialog(parent), record_(record) {
    setWindowTitle(QStringLiteral("Confirmation Preferences"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Dialogs"), this);
    auto* checks = new QVBoxLayout(group);
    for (int i = 0; i < CConfirmationPreferences::kKeyCount; ++i)
        checks->addWidget(
            Named(new QCheckBox(QString::fromUtf8(kCheckTexts[i]), group), kFirstCheckId + i));
    layout->addWidget(group);
    AddButtonRow(layout, true);
    UpdateData(false);
}

void CConfirmationPreferencesDlg::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < CConfirmationPreferences::kKeyCount; ++i) {
        const int asked = record_->m_Ask[i];
        DDX_Check(dx, Control<QCheckBox>(kFirstCheckId + i), record_->m_Ask[i]);
        // A question the user asks to see again forgets the answer remembered with it, so
        // switching it off here later means the default answer again, not an old one.
        if (dx.m_bSaveAndValidate && !asked && record_->m_Ask[i]) record_->m_Response[i] = 1;
    }
}

}  // namespace pallix
