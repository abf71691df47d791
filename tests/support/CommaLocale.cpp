#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace pallix::test {

namespace {

bool TryInstalled() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name)) return true;
    return false;
}

// The locale the build compiled beside the tests. glibc reads LOCPATH only while it
// loads a locale, so it is set for that call alone: left set, it would hide every
// installed locale from whatever runs next in the process.
bool TryBuilt() {
    const char* previous = std::getenv("LOCPATH");
    const std::optional<std::string> saved =
        previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("LOCPATH", PALLIX_TEST_LOCALE_DIR, 1);
    const bool loaded = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (saved)
        setenv("LOCPATH", saved->c_str(), 1);
    else
        unsetenv("LOCPATH");
    return loaded;
}

}  // namespace

CommaLocale::CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    active_ = TryInstalled() || TryBuilt();
    if (active_) active_ = std::localeconv()->decimal_point[0] == ',';
}

CommaLocale::~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

}  // namespace pallix::test
