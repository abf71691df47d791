/*
 * Checks the calendar, rectangle, message text and UTC time helpers by comparing their answers
 * with fixed expectations. The first three tests are pure calls without shared state. The two time
 * tests first change what the process sees, one the time zone and the other the clock, through
 * guard objects that must stay alive while GetUtcNow() is called.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "applets/common/Utilities.h"
#include "platform/Clock.h"
#include "tests/support/TzGuard.h"

namespace pallix::applets {
namespace {

struct DateCase {
    int year, month, day;
    // 0 is a usable date, 1 a day its month lacks, such as 2023-02-29, and 2 a year, month or day
    // outside its own range.
    int validate;     // ValidateDate
    int daysInMonth;  // DaysInMonth(year, month)
};

TEST(UtilitiesTest, CalendarChecksAtTheirRangesAndLeapYears) {
    const DateCase cases[] = {
        {2100, 2, 29, 1, 0},  // 2100 is no leap year, and lies past DaysInMonth's range
        {2000, 2, 29, 0, 29}, {2004, 2, 1, 0, 29},   {1900, 2, 29, 1, 28}, {2023, 2, 29, 1, 28},
        {2024, 4, 31, 1, 30}, {2024, 12, 31, 0, 31}, {1899, 1, 1, 2, 0},   {2101, 1, 1, 2, 0},
        {1900, 1, 1, 0, 31},  {2099, 12, 1, 0, 31},  {2100, 12, 31, 0, 0}, {2024, 0, 1, 2, 0},
        {2024, 13, 1, 2, 0},  {2024, 1, 0, 2, 31},   {2024, 1, 32, 2, 31},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_EQ(ValidateDate(c.year, c.month, c.day), c.validate);
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.daysInMonth);
    }
}

TEST(UtilitiesTest, PointInRectIncludesLeftAndTopOnly) {
    EXPECT_TRUE(IsPointInRect(10, 20, 30, 40, 10, 20));
    EXPECT_TRUE(IsPointInRect(10, 20, 30, 40, 29, 39));
    // The four numbers are edges, not a size: x 30 is outside, though a width of 30 from x 10
    // would include it.
    EXPECT_FALSE(IsPointInRect(10, 20, 30, 40, 30, 25));
    EXPECT_FALSE(IsPointInRect(10, 20, 30, 40, 15, 40));
    EXPECT_FALSE(IsPointInRect(10, 20, 30, 40, 9, 25));
    EXPECT_FALSE(IsPointInRect(10, 20, 30, 40, 15, 19));
}

TEST(UtilitiesTest, FormattedMessageHasNoLengthLimit) {
    const std::string name(3000, 'a');
    const std::string text = FormattedMessageText("%s: %d", name.c_str(), 42);
    EXPECT_EQ(text, name + ": 42");
    EXPECT_EQ(FormattedMessageText("X: %d   Y: %d", 3, -4), "X: 3   Y: -4");
    EXPECT_EQ(FormattedMessageText("%s", ""), "");
}

TEST(UtilitiesTest, UtcNowDoesNotFollowTheZone) {
    // Nine hours ahead of UTC, so a local time would miss by 32400 seconds, far beyond the
    // tolerance of 2.
    test::TzGuard zone("JST-9");
    const auto system = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    EXPECT_NEAR(static_cast<double>(GetUtcNow()), static_cast<double>(system), 2.0);
}

TEST(UtilitiesTest, UtcNowKeepsItsMilliseconds) {
    platform::VirtualClock clock(5000);
    platform::ScopedClock scoped(clock);
    clock.SetCalendar(1700000000);
    // 1234 ms after 1700000000 is second 1700000001 with 234 ms left over; the clock's starting
    // value of 5000 must not enter the result.
    clock.Advance(1234);
    const UtcTime now = GetUtcNow();
    EXPECT_EQ(now.seconds, 1700000001);
    EXPECT_EQ(now.milliseconds, 234);
    EXPECT_EQ(static_cast<platform::CalTime>(now), 1700000001);
}

}  // namespace
}  // namespace pallix::applets
