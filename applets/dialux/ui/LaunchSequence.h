// Dialux's launch: the logger check, the header read into the launch dialog, the queries
// for a logger that logs or holds, the dialog, and the launch block written in the pieces
// the logger takes, the data area's end mark, the clock checked and the logger started or
// left on hold; every outcome in the result window, and all again on "Launch another".
#pragma once

#include <functional>

#include "applets/common/AppletUi.h"
#include "applets/common/ui/AppletMain.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"
#include "applets/dialux/ui/LaunchForm.h"

namespace pallix::applets::dialux {

// Fills the launch dialog and its alert options from the header and sets the header's
// memory layout; false without a header. What the dialog cannot show as the header has it
// is kept in the dialog's HeaderValuesReplaced.
bool ShowHeaderInLaunchDialog(DialuxHeader& header, TLaunchDialog& dialog);

// What the launch works with; none owned.
struct DialuxLaunchContext {
    DialuxSession& session;
    DialuxHeader& header;
    AppletUi& ui;
    // The shared query, warning and result windows and the result window's wait.
    TAppletMain& main;
    TLaunchDialog& dialog;
    // Wakes the logger and checks its model, reporting a failure in the result window.
    std::function<bool()> CheckLogger;
    // The status window, modally.
    std::function<void()> ShowStatus;
};

class TDialuxLaunch {
  public:
    static constexpr const char* kHeaderError = "Error reading logger header";
    static constexpr const char* kClockUnread = "Error checking logger time";
    static constexpr const char* kClockWrong = "Logger time incorrect\r\nTry relaunching";
    static constexpr const char* kUnknownError =
        "Unknown error launching logger\r\nTry launching again";
    static constexpr const char* kValuesReplaced =
        "The logger's header holds alert settings this launch cannot set. The launch shows, "
        "and writes, them as follows:\r\n";
    // The logger clock may differ from the host's by less than this after a launch.
    static constexpr long kClockTolerance = 5;

    explicit TDialuxLaunch(DialuxLaunchContext context) : c_(std::move(context)) {}

    // The whole launch command.
    void Launch1Click();
    // Builds the launch block from the dialog, writes it and starts the logger or leaves
    // it on hold.
    void LaunchLogger();
    bool ReadAndShowHeader();

  private:
    void LaunchPass();

    DialuxLaunchContext c_;
};

}  // namespace pallix::applets::dialux
