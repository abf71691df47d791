// What both applets' launch sequences share once the logger is found and its header read:
// the queries for a logger that logs or holds, the launch dialog, the launch warning, the
// stop first and the launch, each outcome left in the result window; and the passes that
// repeat while the user chooses "Launch another".
#pragma once

#include <functional>

#include "applets/common/LoggerCommands.h"
#include "applets/common/ui/AppletMain.h"
#include "applets/common/ui/LaunchDialogBase.h"

namespace pallix::applets {

inline constexpr const char* kLaunchCanceled = "Launch canceled";

// The logger's launch state as the pass decides on it.
enum class LaunchState { Stopped, Logging, OnHold };

struct LaunchPassSteps {
    std::function<bool()> StopLogging;
    // The status window, modally.
    std::function<void()> ShowStatus;
    // Just before the dialog shows; may be empty.
    std::function<void()> BeforeDialog;
    // Builds and writes the launch block and starts the logger, reporting in the result
    // window.
    std::function<void()> LaunchLogger;
};

void ContinueLaunchPass(TAppletMain& main, TLaunchDialogBase& dialog, LoggerCommands& commands,
                        LaunchState state, const LaunchPassSteps& steps);

// Starts a logger on hold with the settings it holds.
void StartWithExistingSettings(TAppletMain& main, LoggerCommands& commands);

// Runs passes, each followed by the result window, while "Launch another" is chosen.
void RunLaunchSequence(TAppletMain& main, TLaunchDialogBase& dialog,
                       const std::function<void()>& pass);

}  // namespace pallix::applets
