/*
 * Lays out the value axis's controls at fixed positions and keeps each edit field open only when
 * its automatic setting allows typing. The base class supplies the check boxes and buttons that
 * are placed here. The three edits are created here as children of the dialog, so Qt deletes them
 * with it.
 */
#include "applets/common/ui/YAxisSettingsForm.h"

namespace pallix::applets {

TYAxisSettingsDialog::TYAxisSettingsDialog(QWidget* parent)
    : TAxisSettingsDialog("Y Axis Settings", 239, 234, parent) {
    AutomaticCheckBox->move(16, 12);
    AutomaticMaximumCheckBox->setGeometry(32, 40, 110, 20);
    MaximumEdit = new QLineEdit(this);
    MaximumEdit->setGeometry(48, 64, 120, 22);
    AutomaticMinimumCheckBox->setGeometry(32, 96, 110, 20);
    MinimumEdit = new QLineEdit(this);
    MinimumEdit->setGeometry(48, 120, 120, 22);
    InvertedCheckBox->move(16, 150);
    AutomaticIncrementCheckBox->setGeometry(16, 172, 152, 20);
    IncrementEdit = new QLineEdit(this);
    IncrementEdit->setGeometry(170, 171, 54, 22);
    OKButton->move(36, 201);
    CancelButton->move(128, 201);
}

void TYAxisSettingsDialog::AutomaticMaximumCheckBoxClick() {
    MaximumEdit->setEnabled(LimitFieldOpen(*AutomaticMaximumCheckBox));
}

void TYAxisSettingsDialog::AutomaticMinimumCheckBoxClick() {
    MinimumEdit->setEnabled(LimitFieldOpen(*AutomaticMinimumCheckBox));
}

void TYAxisSettingsDialog::AutomaticIncrementCheckBoxClick() {
    // The limits ask LimitFieldOpen, but the increment depends on its own check box alone.
    IncrementEdit->setEnabled(!AutomaticIncrementCheckBox->isChecked());
}

}  // namespace pallix::applets
