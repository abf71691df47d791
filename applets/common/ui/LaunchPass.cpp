/*
 * Takes the user from the logger's state to a launch. A logger that logs or holds first raises a
 * query, whose answer ends the pass, starts the held settings, or goes on to the launch dialog and
 * the optional erase warning. On that last path the logger is stopped and launched only after the
 * final question. The sequence loop waits for the result window after each pass before it decides
 * whether to go round again.
 */
#include "applets/common/ui/LaunchPass.h"

#include "applets/common/Utilities.h"
#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {

// The queries' results.
constexpr int kContinue = 1;
constexpr int kExisting = 4;
// Shares its number with kYes; each is compared only with the answers of its own dialogs.
constexpr int kStatusOnly = 6;
constexpr int kYes = 6;

}  // namespace

void ContinueLaunchPass(TAppletMain& main, TLaunchDialogBase& dialog, LoggerCommands& commands,
                        LaunchState state, const LaunchPassSteps& steps) {
    TMultiLaunchConfirmationDialog& result = *main.MultiLaunchConfirmationDialog;
    const auto statusOnly = [&] {
        steps.ShowStatus();
        result.ShowConfirmation("Status shown", true);
    };
    // Notes that the logger must be stopped, but the stop waits until nothing can be canceled any
    // more, so a canceled pass leaves it logging or on hold.
    bool stopFirst = false;
    if (state == LaunchState::Logging) {
        const int answer = platform::CurrentUi().ExecDialog(*main.AlreadyLaunchedQueryForm);
        if (answer == kStatusOnly) return statusOnly();
        if (answer != kContinue) return result.ShowConfirmation(kLaunchCanceled, true);
        stopFirst = true;
    } else if (state == LaunchState::OnHold) {
        const int answer = platform::CurrentUi().ExecDialog(*main.HoldForLaunchQuery);
        if (answer == kStatusOnly) return statusOnly();
        if (answer == kExisting) return StartWithExistingSettings(main, commands);
        if (answer != kContinue) return result.ShowConfirmation(kLaunchCanceled, true);
        stopFirst = true;
    }

    dialog.SetUpForPass(GetUtcNow());
    if (steps.BeforeDialog) steps.BeforeDialog();
    if (platform::CurrentUi().ExecDialog(dialog) != 1)
        return result.ShowConfirmation(kLaunchCanceled, true);

    main.FHostSetsClock = dialog.HostSetsLoggerClockCheckBox->isChecked();
    if (main.FShowLaunchWarning) {
        TLaunchWarningDialog& warning = *main.LaunchWarningDialog;
        const int answer = platform::CurrentUi().ExecDialog(warning);
        // Read whichever button was pressed, so No with the box ticked also switches the question
        // off for later passes.
        if (warning.NeverShowAgainCheckBox->isChecked()) main.FShowLaunchWarning = false;
        // No leaves the logger as it is. The result window would otherwise show whatever
        // it held, perhaps without a button to close it.
        if (answer != kYes) return result.ShowConfirmation(kLaunchCanceled, true);
    }
    if (stopFirst && !steps.StopLogging())
        return result.ShowError("Error stopping logger\r\nLogger not launched", true);
    steps.LaunchLogger();
}

void StartWithExistingSettings(TAppletMain& main, LoggerCommands& commands) {
    TMultiLaunchConfirmationDialog& result = *main.MultiLaunchConfirmationDialog;
    result.ShowConfirmation("Launching logger", false);
    result.show();
    StartOrHold(commands, StartMode::Immediate, result);
}

void RunLaunchSequence(TAppletMain& main, TLaunchDialogBase& dialog,
                       const std::function<void()>& pass) {
    // Cleared once for the whole sequence, not before each pass.
    dialog.RepeatLaunch = false;
    dialog.SettingsStored = false;
    do {
        pass();
        main.WaitForResultWindow();
    } while (dialog.RepeatLaunch && !main.Closing());
}

}  // namespace pallix::applets
