/*
 * Lays out a yes/no question whose buttons end the form with their own result, while the tick box
 * only holds its state for the caller to read afterwards.
 */
#include "applets/common/ui/LaunchWarning.h"

#include "platform/qt/UiServices.h"

namespace pallix::applets {

TLaunchWarningDialog::TLaunchWarningDialog(QWidget* parent)
    : TMessageForm(QStringLiteral("Warning"), {290, 146}, Esc::Ignored, parent) {
    // Two lines of 16 pixels from 12 end at 44, clear of the next label at 52.
    Label1 = AddLabel(QStringLiteral("Launching the logger will erase previously collected data."),
                      12, 2);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label2 = AddLabel(QStringLiteral("Do you wish to continue the launch?"), 52);
    Label2->setAlignment(Qt::AlignCenter);
    Button1 = AddResultButton(QStringLiteral("Yes"), platform::kIdYes, {62, 80, 75, 25});
    Button2 = AddResultButton(QStringLiteral("No"), platform::kIdNo, {153, 80, 75, 25});
    NeverShowAgainCheckBox = new QCheckBox(QStringLiteral("Don't ask this question again."), this);
    NeverShowAgainCheckBox->setGeometry(12, 116, 266, 20);
}

}  // namespace pallix::applets
