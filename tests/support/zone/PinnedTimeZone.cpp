// Every test program reads local time in the zone its tests were written for, one with
// daylight saving, whether CTest starts it or a person runs it on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/support/TzGuard.h"

namespace pallix::test {
namespace {

void Pin() {
    setenv("TZ", kEastern, 1);
    tzset();
}

// Again before the tests of every repetition, so none depends on what the last left.
class PinnedTimeZone : public ::testing::Environment {
  public:
    void SetUp() override { Pin(); }
};

// Before main, so before anything reads the zone, the Qt programs' application included.
[[maybe_unused]] const bool g_pinned = [] {
    Pin();
    ::testing::AddGlobalTestEnvironment(new PinnedTimeZone);
    return true;
}();

}  // namespace
}  // namespace pallix::test
