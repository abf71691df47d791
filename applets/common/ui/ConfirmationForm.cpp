/*
 * Builds the OK message box: the label holds a default text that callers can replace through the
 * public MainLabel, and a click on OK, which is also the Enter default, ends the dialog with
 * kIdOk.
 */
#include "applets/common/ui/ConfirmationForm.h"

#include "platform/qt/UiServices.h"

namespace pallix::applets {

TConfirmationDialog::TConfirmationDialog(QWidget* parent)
    : TMessageForm(QStringLiteral("Confirmation"), {234, 101}, Esc::Ignored, parent) {
    MainLabel = AddMainLabel(QStringLiteral("Launching logger"), {8, 6, 218, 54});
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(80, 68, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TConfirmationDialog::OKButtonClick);
}

void TConfirmationDialog::OKButtonClick() { done(platform::kIdOk); }

}  // namespace pallix::applets
