// Starter: asks whether to install the suite and starts the installer that lies beside it.
#pragma once

#include <functional>
#include <string>

namespace pallix::starter {

// The installer's file name. It is started from the launcher's own folder only, never
// found through the current folder or the search path, where anyone could have put one.
inline constexpr char kInstallerName[] = "setup";

// Starts the program at a full path without waiting for it; false when it did not start.
using ProgramStart = std::function<bool(const std::string& path)>;
bool StartProgram(const std::string& path);

// Asks the question and, on Yes, starts the installer in the given folder (none when the
// folder is unknown). The exit code, which is 0 whatever the answer and whether or not the
// installer started.
int RunStarter(const std::string& folder, const ProgramStart& start);

}  // namespace pallix::starter
