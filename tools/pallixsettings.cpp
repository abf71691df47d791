// Writes one value into the suite's settings store (the profile PALLIX_SETTINGS_FOLDER
// names, else the user's), below the organisation's key, as another program of the suite
// would; the trial run points COM1 at its simulated logger this way.
//   pallixsettings KEYPATH ENTRY VALUE      (KEYPATH with backslashes: Common\DevicePaths)
#include <cstdio>

#include "platform/qt/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pallixsettings KEYPATH ENTRY VALUE\n");
        return 2;
    }
    pallix::platform::SettingsStore store;
    if (!store.WriteSharedString(argv[1], argv[2], argv[3])) {
        std::fprintf(stderr, "pallixsettings: cannot write %s\n",
                     store.Location().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
