#include "install/starter/Starter.h"

#include <signal.h>
#include <spawn.h>

#include "platform/qt/UiServices.h"

extern char** environ;

namespace pallix::starter {

bool StartProgram(const std::string& path) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    // The installer starts with no signal blocked, whatever the toolkit blocked here.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::string name = path;
    char* const argv[] = {name.data(), nullptr};
    pid_t pid;
    // posix_spawn, not posix_spawnp: the path is taken as given, never searched for.
    const int result = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return result == 0;
}

int RunStarter(const std::string& folder, const ProgramStart& start) {
    const int answer = platform::CurrentUi().MessageBox(
        nullptr, "This will install Pallix Pro on your system.\n\nDo you wish to continue?",
        "Setup", platform::MessageButtons::YesNo, platform::MessageIcon::Question);
    // Whether the installer starts or not, nothing more is said.
    if (answer == platform::kIdYes && !folder.empty()) start(folder + "/" + kInstallerName);
    return 0;
}

}  // namespace pallix::starter
