/*
 * Carries out one launch pass, from the logger's stored header to a logger that is started or on
 * hold. The header fills the dialog first; when the shared pass code calls back, LaunchLogger
 * turns the dialog's choices into a new launch block in the same header object and writes it. The
 * steps run in a fixed order, and the start comes last, so a failure in an earlier step ends the
 * launch with a message in the result window and without a start.
 */
#include "applets/dialux/ui/LaunchSequence.h"

#include <array>
#include <exception>

#include "applets/common/LaunchStart.h"
#include "applets/common/LoggerTime.h"
#include "applets/common/Utilities.h"
#include "applets/common/ui/LaunchPass.h"

namespace pallix::applets::dialux {

namespace {

std::string DelayText(unsigned seconds) {
    // 16 bytes hold the longest text: the largest 32-bit count gives seven digits of hours, six
    // characters for the rest and the terminator. 3725 seconds becomes "1:02:05".
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return text;
}

}  // namespace

bool ShowHeaderInLaunchDialog(DialuxHeader& header, TLaunchDialog& dialog) {
    if (header.FHeader.empty()) return false;
    const DialuxHeaderFields f = header.Fields();
    // Must run before FMemorySize is passed on below, as this call sets the header's memory
    // layout.
    header.UpdateDerivedFields();
    dialog.ShowLoggerInformation({f.productName, f.description, f.partNumber, f.serialNumber,
                                  f.ShownDeploymentNumber(), f.launchDescription,
                                  header.FMemorySize, f.wrap, f.intervalSeconds});
    (f.metric ? dialog.MetricRadioButton : dialog.EnglishRadioButton)->setChecked(true);
    dialog.TemperatureCheckBox->setChecked(f.temperature);
    dialog.HumidityCheckBox->setChecked(f.humidity);

    TAdvancedOptions& advanced = dialog.AdvancedOptions;
    advanced.LowBatteryAlarmCheckBox->setChecked(f.lowBatteryAlert);
    (f.alertHeldUntilContact ? advanced.MaintainAlertRadioButton
                             : advanced.MomentaryAlertRadioButton)
        ->setChecked(true);
    (f.normallyClosed ? advanced.NormallyClosedRadioButton : advanced.NormallyOpenRadioButton)
        ->setChecked(true);
    // Collects a line for a delay above the dialog's maximum, which is cut to that maximum; a
    // delay equal to it passes unchanged and adds no line.
    std::string replaced;
    unsigned delay = f.alertDelaySeconds;
    if (delay > TAdvancedOptions::kMaxDelay) {
        replaced = "Alert delay: " + DelayText(delay) + " is shown as " +
                   DelayText(TAdvancedOptions::kMaxDelay) + "\r\n";
        delay = TAdvancedOptions::kMaxDelay;
    }
    advanced.SetAlertDelay(delay);

    // Assigned, not appended, so that lines from an earlier header do not survive into this pass.
    dialog.HeaderValuesReplaced = dialog.ShowLimits(f.limits) + replaced;
    return true;
}

bool TDialuxLaunch::ReadAndShowHeader() {
    // A failed read stops here and leaves the dialog as it was.
    return ReadHeader(c_.session, c_.ui, c_.header) &&
           ShowHeaderInLaunchDialog(c_.header, c_.dialog);
}

void TDialuxLaunch::Launch1Click() {
    RunLaunchSequence(c_.main, c_.dialog, [this] { LaunchPass(); });
}

void TDialuxLaunch::LaunchPass() {
    TMultiLaunchConfirmationDialog& result = *c_.main.MultiLaunchConfirmationDialog;
    result.hide();
    if (!c_.CheckLogger()) return;
    if (!ReadAndShowHeader()) {
        result.ShowError(kHeaderError, true);
        return;
    }
    // Stopped also stands when the state flags cannot be read, so that failure does not end the
    // pass.
    LaunchState state = LaunchState::Stopped;
    if (c_.session.ReadStateFlags()) {
        switch (c_.session.State()) {
            case LoggerState::Logging:
            case LoggerState::AwaitingStart:
                // A logger waiting for its start time is treated as one already logging.
                state = LaunchState::Logging;
                break;
            case LoggerState::ParametersLoaded:
                state = LaunchState::OnHold;
                break;
            case LoggerState::NotLaunched:
                break;
        }
    }
    LaunchPassSteps steps;
    steps.StopLogging = [this] { return c_.session.StopLogging(); };
    steps.ShowStatus = c_.ShowStatus;
    steps.BeforeDialog = [this] {
        // The warning is about values taken from the header, so it is left out when a repeated
        // launch has stored settings to use instead.
        const bool restoring = c_.dialog.RepeatLaunch && c_.dialog.SettingsStored;
        if (!restoring && !c_.dialog.HeaderValuesReplaced.empty())
            c_.ui.ShowWarning(kValuesReplaced + c_.dialog.HeaderValuesReplaced);
    };
    steps.LaunchLogger = [this] { LaunchLogger(); };
    ContinueLaunchPass(c_.main, c_.dialog, c_.session, state, steps);
}

void TDialuxLaunch::LaunchLogger() {
    TMultiLaunchConfirmationDialog& result = *c_.main.MultiLaunchConfirmationDialog;
    DialuxSession& session = c_.session;
    // Read once, so that the choices, the setting of the clock and the check after writing all
    // follow the same answer.
    const bool hostSetsClock = c_.main.FHostSetsClock;
    try {
        const DialuxLaunchChoices choices = c_.dialog.Choices(hostSetsClock);
        std::string why;
        if (!BuildLaunchHeader(c_.header, session, choices, GetUtcNow(), why)) {
            result.ShowError(why, true);
            return;
        }
        result.ShowConfirmation("Launching logger", false);
        // The clock is set before anything is written, so that a logger whose clock cannot
        // be set is left as it was.
        if (hostSetsClock && !session.SetClock()) {
            result.ShowError("Error setting logger clock:\r\n" + session.LinkErrorText(), true);
            return;
        }
        // Six pieces the logger takes at a time, together +0 to +77.
        static constexpr std::array<LaunchPiece, 6> kPieces{
            {{0, 14}, {14, 13}, {27, 9}, {36, 16}, {52, 16}, {68, 10}}};
        std::string failure;
        // Each piece begins where the one before ends (0+14=14, 14+13=27, up to 68+10=78), so a
        // changed length moves every later offset.
        if (!WriteLaunchPieces(c_.header, session, kPieces, failure)) {
            result.ShowError("Error writing header to logger:\r\n" + failure, true);
            return;
        }
        if (!WriteDataTerminator(c_.header, session, result)) return;
        // The clock is read in either case, but a failed read ends the launch only when the host
        // sets the clock.
        const bool clockRead = session.ReadClock();
        if (hostSetsClock) {
            if (!clockRead) {
                result.ShowError(kClockUnread, true);
                return;
            }
            const long difference =
                static_cast<long>(LoggerTimeToCalTime(session.FLoggerClock) - GetUtcNow());
            // The difference is negative when the logger is behind, so both sides are tested: 4
            // seconds either way passes, 5 does not.
            if (difference >= kClockTolerance || difference <= -kClockTolerance) {
                result.ShowError(kClockWrong, true);
                return;
            }
        }
        StartOrHold(session, choices.Start, result);
    } catch (const std::exception&) {
        result.ShowError(kUnknownError, true);
    }
}

}  // namespace pallix::applets::dialux
