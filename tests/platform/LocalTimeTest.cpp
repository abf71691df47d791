/*
 * Checks the conversion between CalTime instants and local calendar fields, and the zone facts
 * that hold at an instant. TzGuard puts a zone in force for its scope, so it has to exist before
 * the first conversion. The zones are POSIX rule strings that carry their own offsets and change
 * dates.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "platform/LocalTime.h"
#include "tests/support/TzGuard.h"

namespace pallix::platform {
namespace {

constexpr CalTime kJanuary = 1610730000;       // 2021-01-15 17:00 UTC
constexpr CalTime kJuly = 1625155200;          // 2021-07-01 16:00 UTC
constexpr CalTime kLastStandard = 1615705199;  // 2021-03-14 06:59:59 UTC: US clocks spring forward

TEST(LocalTimeTest, ZoneFactsAtInstants) {
    // POSIX strings count hours west of UTC, so EST5 gives an offset of -5 hours. The offset is in
    // seconds, while the bias is in minutes and negative: Lord Howe's step from 10:30 to 11:00
    // gives -30.
    const struct {
        const char* zone;
        CalTime at;
        long offset;
        bool daylight;
        long bias;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", kJanuary, -5 * 3600, false, 0},
        {"EST5EDT,M3.2.0,M11.1.0", kJuly, -4 * 3600, true, -60},
        {"EST5EDT,M3.2.0,M11.1.0", kLastStandard, -5 * 3600, false, 0},
        {"EST5EDT,M3.2.0,M11.1.0", kLastStandard + 1, -4 * 3600, true, -60},
        {"EST5", kJuly, -5 * 3600, false, 0},
        {"UTC0", kJuly, 0, false, 0},
        // Lord Howe Island moves by half an hour; its summer is in January.
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", kJanuary, 11 * 3600, true, -30},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", kJuly, 10 * 3600 + 1800, false, 0},
    };
    for (const auto& c : cases) {
        test::TzGuard tz(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.at));
        EXPECT_EQ(UtcOffsetAt(c.at), c.offset);
        EXPECT_EQ(IsDaylightAt(c.at), c.daylight);
        EXPECT_EQ(DaylightBiasMinutesAt(c.at), c.bias);
    }
}

TEST(LocalTimeTest, ToLocalAndFromLocalAcrossTheSpringForward) {
    test::TzGuard tz("EST5EDT,M3.2.0,M11.1.0");
    std::tm tm{};
    ASSERT_TRUE(ToLocal(kLastStandard, tm));
    EXPECT_EQ(tm.tm_hour, 1);
    EXPECT_EQ(tm.tm_min, 59);
    EXPECT_EQ(tm.tm_isdst, 0);

    // One second later the normalised record lands on 03:00 daylight time.
    tm.tm_sec += 1;
    // With -1 the zone's rules decide whether daylight time holds; the 0 left by ToLocal would
    // claim standard time.
    tm.tm_isdst = -1;
    // FromLocal also writes the normalised fields back into tm, which the next two checks read.
    EXPECT_EQ(FromLocal(tm), kLastStandard + 1);
    EXPECT_EQ(tm.tm_hour, 3);
    EXPECT_EQ(tm.tm_isdst, 1);
}

TEST(LocalTimeTest, UnrepresentableTimeIsRefused) {
    test::TzGuard tz("UTC0");
    std::tm tm{};
    // The year would not fit tm_year's int. The two queries then answer as for standard time,
    // false and 0.
    EXPECT_FALSE(ToLocal(std::numeric_limits<CalTime>::max(), tm));
    EXPECT_FALSE(IsDaylightAt(std::numeric_limits<CalTime>::max()));
    EXPECT_EQ(DaylightBiasMinutesAt(std::numeric_limits<CalTime>::max()), 0);
}

}  // namespace
}  // namespace pallix::platform
