/*
 * Creates a uniquely named folder when constructed and deletes the whole tree when destroyed, even
 * where a test left subfolders read-only.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <stdexcept>

namespace pallix::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pallix-test-XXXXXX").string();
    // mkdtemp replaces the six X characters inside pattern, so path_ can only be taken from it
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken write rights away from a subfolder.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
        if (entry.is_directory(ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace pallix::test
