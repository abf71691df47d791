/*
 * Presents the launch's progress and outcome and passes the user's choice on. The Show methods
 * only set the caption, text and buttons; making the window visible is up to the caller. A message
 * without buttons cannot be dismissed by the user, since Esc is ignored and a close request is
 * refused. One with buttons ends in Finish, which reports the choice and hides the window.
 */
#include "applets/common/ui/MultiLaunchConfirmationForm.h"

#include <QCloseEvent>

namespace pallix::applets {

TMultiLaunchConfirmationDialog::TMultiLaunchConfirmationDialog(QWidget* parent)
    : TMessageForm(QStringLiteral("Confirmation"), {234, 101}, Esc::Ignored, parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    MainLabel = AddMainLabel(QString(), {8, 6, 218, 54});
    OKButton = new QPushButton(QStringLiteral("Done"), this);
    OKButton->setGeometry(12, 68, 100, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TMultiLaunchConfirmationDialog::OKButtonClick);
    MultiButton = new QPushButton(QStringLiteral("Launch another"), this);
    MultiButton->setGeometry(122, 68, 100, 25);
    connect(MultiButton, &QPushButton::clicked, this,
            &TMultiLaunchConfirmationDialog::MultiButtonClick);
}

void TMultiLaunchConfirmationDialog::ShowConfirmation(const std::string& text, bool buttons) {
    Present("Confirmation", text, buttons);
}

void TMultiLaunchConfirmationDialog::ShowWarning(const std::string& text, bool buttons) {
    Present("Warning", text, buttons);
}

void TMultiLaunchConfirmationDialog::ShowError(const std::string& text, bool buttons) {
    Present("Error", text, buttons);
}

void TMultiLaunchConfirmationDialog::Present(const char* caption, const std::string& text,
                                             bool buttons) {
    setWindowTitle(QString::fromLatin1(caption));
    MainLabel->setText(QString::fromStdString(text));
    // Set on each message, so buttons hidden by a progress message return with the outcome.
    for (QPushButton* button : {OKButton, MultiButton}) {
        button->setEnabled(buttons);
        button->setVisible(buttons);
    }
}

void TMultiLaunchConfirmationDialog::OKButtonClick() { Finish(false); }

void TMultiLaunchConfirmationDialog::MultiButtonClick() { Finish(true); }

void TMultiLaunchConfirmationDialog::Finish(bool repeat) {
    // The choice is passed on before the window hides, so code that waits for the window to go
    // finds it set.
    if (SetRepeatLaunch) SetRepeatLaunch(repeat);
    hide();
}

void TMultiLaunchConfirmationDialog::FormShow() {
    activateWindow();
    raise();
}

void TMultiLaunchConfirmationDialog::showEvent(QShowEvent* event) {
    // The base centres the window first; then it is activated and raised.
    TMessageForm::showEvent(event);
    FormShow();
}

void TMultiLaunchConfirmationDialog::closeEvent(QCloseEvent* event) {
    if (OKButton->isVisible()) {
        OKButtonClick();
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace pallix::applets
