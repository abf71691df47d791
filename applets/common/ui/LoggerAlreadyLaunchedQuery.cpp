/*
 * Builds a three-way question from the base form's labels and stacked buttons; the caller acts on
 * the result the form ends with.
 */
#include "applets/common/ui/LoggerAlreadyLaunchedQuery.h"

#include "platform/qt/UiServices.h"

namespace pallix::applets {

TAlreadyLaunchedQueryForm::TAlreadyLaunchedQueryForm(QWidget* parent)
    : TMessageForm(QStringLiteral("Logger Is Already Launched"), {320, 199}, Esc::Cancels, parent) {
    Label1 = AddLabel(QStringLiteral("This logger is currently collecting data."), 12);
    Label2 = AddLabel(
        QStringLiteral("Relaunching while logging will\r\ncause previous data to be lost."), 36, 2);
    Label3 = AddLabel(QStringLiteral("You have the following options:"), 76);
    // The three tops are 100, 131 and 162, so the last button ends at 187, within the form's 199.
    Button1 = AddResultButton(QStringLiteral("Continue With Launch"), platform::kIdOk,
                              StackedButton(0, 100));
    Button2 = AddResultButton(QStringLiteral("View Status Only"), platform::kIdYes,
                              StackedButton(1, 100));
    // Ends with the same result as Esc.
    Button3 = AddResultButton(QStringLiteral("Cancel"), platform::kIdCancel, StackedButton(2, 100));
}

}  // namespace pallix::applets
