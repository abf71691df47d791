/*
 * Builds the part common to the axis dialogs and keeps the boxes for the two axis ends in step
 * with the overall automatic box. A click runs a handler, most of them supplied by the derived
 * dialog, which can ask LimitFieldOpen whether a value field may be edited. The dialog ends with
 * result 1 for OK and 2 for Cancel or Escape.
 */
#include "applets/common/ui/AxisSettingsForm.h"

namespace pallix::applets {

TAxisSettingsDialog::TAxisSettingsDialog(const char* caption, int width, int height,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(width, height);
    // The handler is called through a member pointer, so a click reaches the derived class's
    // override. The signal is clicked, which setChecked does not raise: code that sets a box must
    // call the handler itself.
    const auto box = [this](const char* text, void (TAxisSettingsDialog::*click)()) {
        auto* check = new QCheckBox(QString::fromLatin1(text), this);
        check->resize(170, 20);
        connect(check, &QCheckBox::clicked, this, [this, click] { (this->*click)(); });
        return check;
    };
    AutomaticCheckBox = box("Automatic Max and Min", &TAxisSettingsDialog::AutomaticCheckBoxClick);
    AutomaticMaximumCheckBox =
        box("Automatic Max", &TAxisSettingsDialog::AutomaticMaximumCheckBoxClick);
    AutomaticMinimumCheckBox =
        box("Automatic Min", &TAxisSettingsDialog::AutomaticMinimumCheckBoxClick);
    InvertedCheckBox = new QCheckBox(QStringLiteral("Inverted"), this);
    InvertedCheckBox->resize(170, 20);
    AutomaticIncrementCheckBox =
        box("Automatic Increment", &TAxisSettingsDialog::AutomaticIncrementCheckBoxClick);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->resize(75, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->resize(75, 25);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
    // Cancel gives 2, not Qt's usual 0, so a caller must compare the result with 1 rather than
    // test for nonzero.
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
}

void TAxisSettingsDialog::AutomaticCheckBoxClick() {
    const bool manual = !AutomaticCheckBox->isChecked();
    AutomaticMaximumCheckBox->setEnabled(manual);
    AutomaticMinimumCheckBox->setEnabled(manual);
    // Both run even though their own boxes did not change, because LimitFieldOpen also depends on
    // the overall box.
    AutomaticMaximumCheckBoxClick();
    AutomaticMinimumCheckBoxClick();
}

bool TAxisSettingsDialog::LimitFieldOpen(const QCheckBox& own) const {
    return !AutomaticCheckBox->isChecked() && !own.isChecked();
}

}  // namespace pallix::applets
