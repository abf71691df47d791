/*
 * Lays out a question with two lines of text and three buttons, numbered 0 to 2 in one stack. Each
 * button carries its own platform result code and no action runs here, so whoever shows the form
 * must act on the code.
 */
#include "applets/common/ui/StopLoggingQuery.h"

#include "platform/qt/UiServices.h"

namespace pallix::applets {

TStopLoggingQueryForm::TStopLoggingQueryForm(QWidget* parent)
    : TMessageForm(QStringLiteral("Logger Is Launched"), {320, 159}, Esc::Cancels, parent) {
    Label1 = AddLabel(QStringLiteral("This logger is currently collecting data."), 12);
    Label2 = AddLabel(QStringLiteral("You have the following options:"), 36);
    Button1 = AddResultButton(QStringLiteral("Stop Logging and Off-load Data"), platform::kIdOk,
                              StackedButton(0, 60));
    Button2 = AddResultButton(QStringLiteral("Off-load Data While Logging"), platform::kIdYes,
                              StackedButton(1, 60));
    Button3 = AddResultButton(QStringLiteral("Cancel This Off-load"), platform::kIdCancel,
                              StackedButton(2, 60));
}

}  // namespace pallix::applets
