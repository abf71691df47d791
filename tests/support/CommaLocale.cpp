#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace pallix::test {

namespace {

constexpr const char* kName = "de_DE.UTF-8";

bool TryInstalled() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name)) return true;
    return false;
}

// Builds the locale under the temporary folder (once per machine) and points glibc at it.
bool TryCompiled() {
    const auto folder = std::filesystem::temp_directory_path() / "pallix-test-locales";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::exists(folder / kName)) {
        const std::string command = "localedef -i de_DE -f UTF-8 -c '" +
                                    (folder / kName).string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
    }
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, kName) != nullptr;
}

}  // namespace

CommaLocale::CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    active_ = TryInstalled() || TryCompiled();
    if (active_) active_ = std::localeconv()->decimal_point[0] == ',';
}

CommaLocale::~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

}  // namespace pallix::test
