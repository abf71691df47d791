/*
 * Lays out a message form with three lines of text above four stacked buttons, where each button
 * carries the platform id that tells the caller which option was chosen.
 */
#include "applets/common/ui/HoldForLaunchQueryForm.h"

#include "platform/qt/UiServices.h"

namespace pallix::applets {

THoldForLaunchQuery::THoldForLaunchQuery(QWidget* parent)
    : TMessageForm(QStringLiteral("Logger Holding for Launch"), {380, 208}, Esc::Cancels, parent) {
    Label1 =
        AddLabel(QStringLiteral("Launch settings have already been loaded to this logger."), 12);
    Label2 = AddLabel(QStringLiteral("It is simply awaiting a command to Launch"), 30);
    Label3 = AddLabel(QStringLiteral("You have the following options:"), 54);
    // StackedButton gets the button's place in the stack, 0 to 3, and the same 78 throughout, so
    // an added button takes the next index.
    Button1 = AddResultButton(QStringLiteral("Launch Logger With Existing Settings"),
                              platform::kIdRetry, StackedButton(0, 78));
    Button2 = AddResultButton(QStringLiteral("Continue With Launch Dialog"), platform::kIdOk,
                              StackedButton(1, 78));
    Button3 =
        AddResultButton(QStringLiteral("View Status Only"), platform::kIdYes, StackedButton(2, 78));
    Button4 = AddResultButton(QStringLiteral("Cancel"), platform::kIdCancel, StackedButton(3, 78));
}

}  // namespace pallix::applets
