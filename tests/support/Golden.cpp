/*
 * Compares a text with a stored one, or overwrites the stored one in update mode, and describes a
 * mismatch by the line it falls in.
 */
#include "tests/support/Golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef PALLIX_GOLDEN_DIR
#define PALLIX_GOLDEN_DIR "tests/golden"
#endif

namespace pallix::test {

std::string CompareWithGolden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(PALLIX_GOLDEN_DIR) + "/" + name;
    if (const char* update = std::getenv("PALLIX_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(path, std::ios::binary) << actual;
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return "missing golden file " + path;
    std::stringstream expected;
    expected << in.rdbuf();
    const std::string want = expected.str();
    if (want == actual) return {};
    // Ends at the shorter text's length when one text is the beginning of the other.
    std::size_t i = 0;
    while (i < want.size() && i < actual.size() && want[i] == actual[i]) ++i;
    // Above 0 the search starts one byte before the difference, so a mismatch at a newline still
    // shows the line which that newline ends.
    const std::size_t lineStart = want.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    return "differs from " + path + " at byte " + std::to_string(i) +
           "\n  expected: " + want.substr(from, want.find('\n', from) - from) +
           "\n  actual:   " + actual.substr(from, actual.find('\n', from) - from);
}

}  // namespace pallix::test
