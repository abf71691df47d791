#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/CivilDate.h"
#include "tests/support/CivilTime.h"

namespace pallix::platform {
namespace {

using test::CivilTm;

TEST(CivilDateTest, DaysAndDatesConvertBothWays) {
    const struct {
        std::int64_t year;
        unsigned month;
        unsigned day;
        std::int64_t days;
    } cases[] = {
        {1970, 1, 1, 0},        {1969, 12, 31, -1},
        {2000, 1, 1, 10957},    {2000, 2, 29, 11016},  // divisible by 400: a leap year
        {1900, 3, 1, -25508},                          // 1900 is not: February ends on the 28th
        {1899, 12, 30, -25569},                        // the OLE day count's day 0
        {100, 1, 1, -683003},   {9999, 12, 31, 2932896},
        {0, 3, 1, -719468},     {-1, 12, 31, -719529},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days);
        const CivilDate date = CivilFromDays(c.days);
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
    }
    static_assert(kOleEpochDays == -25569);
}

TEST(CivilDateTest, AgreesWithTheCLibraryDayByDay) {
    // Every day from 1901 to 2099, a stretch the C library's UTC covers everywhere.
    for (std::int64_t days = -25202; days <= 47481; ++days) {
        const std::time_t t = static_cast<std::time_t>(days * 86400);
        std::tm utc{};
        ASSERT_NE(gmtime_r(&t, &utc), nullptr);
        const CivilDate date = CivilFromDays(days);
        ASSERT_EQ(date.year, utc.tm_year + 1900) << days;
        ASSERT_EQ(date.month, static_cast<unsigned>(utc.tm_mon + 1)) << days;
        ASSERT_EQ(date.day, static_cast<unsigned>(utc.tm_mday)) << days;
        ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), days);
    }
}

// The date and time the fields hold, as text that a failure shows.
std::string Text(const std::tm& tm) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

TEST(CivilDateTest, OleDayCountOfDatesAndTimes) {
    const struct {
        std::tm fields;
        double days;
        int weekday;
        int dayOfYear;
    } cases[] = {
        {CivilTm(1899, 12, 30), 0.0, 6, 363},
        {CivilTm(1899, 12, 30, 18), 0.75, 6, 363},
        // Before day 0 the fraction still counts forward from the day's midnight.
        {CivilTm(1899, 12, 29, 6), -1.25, 5, 362},
        {CivilTm(1899, 12, 29, 18), -1.75, 5, 362},
        {CivilTm(1970, 1, 1), 25569.0, 4, 0},
        {CivilTm(1970, 1, 1, 12), 25569.5, 4, 0},
        {CivilTm(2024, 2, 29, 23, 59, 59), 45351.0 + 86399.0 / 86400, 4, 59},
        {CivilTm(100, 1, 1), -657434.0, 5, 0},
        {CivilTm(9999, 12, 31, 12), 2958465.5, 5, 364},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_DOUBLE_EQ(OleDaysFromFields(c.fields), c.days);
        const std::tm back = OleDaysToFields(c.days);
        EXPECT_EQ(Text(back), Text(c.fields));
        EXPECT_EQ(back.tm_wday, c.weekday);
        EXPECT_EQ(back.tm_yday, c.dayOfYear);
        EXPECT_EQ(back.tm_isdst, -1);
    }
}

TEST(CivilDateTest, OleDayCountRoundsToTheNearestSecond) {
    const double noon = 36222.5;  // 3 March 1999 12:00
    const struct {
        double days;
        std::tm fields;
    } cases[] = {
        {noon + 0.4 / 86400, CivilTm(1999, 3, 3, 12, 0, 0)},
        {noon + 0.6 / 86400, CivilTm(1999, 3, 3, 12, 0, 1)},
        // Half a second before midnight rounds into the next day.
        {36222.0 + 86399.6 / 86400, CivilTm(1999, 3, 4)},
        // and so does one before a midnight before day 0.
        {-1.0 - 86399.6 / 86400, CivilTm(1899, 12, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(Text(OleDaysToFields(c.days)), Text(c.fields));
    }
}

}  // namespace
}  // namespace pallix::platform
