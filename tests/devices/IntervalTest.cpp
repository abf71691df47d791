/*
 * Tests a sampling interval held as separate parts, from half-seconds up to days, whose common
 * unit is the half-second: a minute is 120, an hour 7200, a day 172800. A mask picks the parts
 * shown as text, and the same text code gives the duration of a number of samples. The arrays are
 * searched by total, whichever parts an interval was built from.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "devices/Interval.h"
#include "tests/support/CommaLocale.h"

namespace pallix {
namespace {

// Puts the whole amount in the half-second part, so Format itself has to carry it into minutes,
// hours and days.
CInterval Half(double halfSeconds) { return CInterval(halfSeconds, 0, 0, 0, 0); }

TEST(Interval, TextForms) {
    struct Case {
        double halfSeconds;
        unsigned mask;
        const char* text;
    };
    // Mask 31 shows every part, 15 leaves out the half-second and 7 the seconds too. Parts that
    // are zero are skipped, so 8640 ends at the minutes; when nothing is left to show, the zero
    // text stands in.
    const Case cases[] = {
        {0, 31, "0.0 Secs (0.0 Secs)"},
        {0, 15, "0 Secs (0 Secs)"},
        {1, 31, "0.5 Secs"},
        {3, 31, "1.5 Secs"},
        {2, 15, "1 Secs"},
        {180, 31, "1 Mins, 30.0 Secs"},
        {180, 15, "1 Mins, 30 Secs"},
        {192, 31, "1 Mins, 36.0 Secs"},
        {8640, 31, "1 Hrs, 12 Mins"},
        {64800, 31, "9 Hrs"},
        // A day and a half-second: every part, and the half-second alone is dropped under 15.
        {172800 + 7200 + 120 + 2 + 1, 31, "1 Days, 1 Hrs, 1 Mins, 1.5 Secs"},
        {172800 + 7200 + 120 + 2 + 1, 15, "1 Days, 1 Hrs, 1 Mins, 1 Secs"},
        {1, 15, "0 Secs (0 Secs)"},
        // The half-second part without the seconds bit shows nothing.
        {1, 16, "0.0 Secs (0.0 Secs)"},
        {90, 7, "0 Secs (0 Secs)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Half(c.halfSeconds).Format(c.mask), c.text) << c.halfSeconds << " " << c.mask;
}

TEST(Interval, TextWithItsDuration) {
    // 1.5 s for 1,900 samples is 47.5 minutes, shown in whole minutes.
    EXPECT_EQ(Half(3).FormatText(1900, 31, 7), "1.5 Secs  (47 Mins)");
    // 100 samples at 0.5 s last 50 s, less than the smallest part mask 7 shows.
    EXPECT_EQ(Half(1).FormatText(100, 31, 7), "0.5 Secs  (0 Secs (0 Secs))");
    EXPECT_EQ(Half(0).FormatText(0, 31, 7), "0.0 Secs (0.0 Secs)  (0 Secs (0 Secs))");
    // Years are given in days.
    EXPECT_EQ(Half(7200).FormatScaled(32520, 7), "1355 Days");
    // 32520 hours divided by 24 are exactly 1355 days.
    EXPECT_EQ(CInterval(0, 0, 0, 1, 0).FormatScaled(32520, 7), "1355 Days");
}

TEST(Interval, SecondsKeepTheirPointUnderADecimalCommaLocale) {
    test::CommaLocale comma;
    // If the comma locale did not take effect, the check below would prove nothing.
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(Half(3).Format(31), "1.5 Secs");
}

TEST(Interval, PartsAreKeptAsGivenAndComparedByTheirTotal) {
    const CInterval hour(0, 0, 0, 1, 0);
    EXPECT_EQ(hour.GetHalfSeconds(), 7200);
    EXPECT_EQ(CInterval(1, 2, 3, 4, 5).GetHalfSeconds(), 1 + 4 + 360 + 28800 + 864000);

    double d, h, m, s, half;
    CInterval::SplitHalfSeconds(172800 * 2 + 7200 * 3 + 120 * 4 + 2 * 5 + 1, d, h, m, s, half);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(half, 1);

    CIntervalArray array;
    EXPECT_EQ(array.FindIndex(hour), -1);
    EXPECT_EQ(array.Add(Half(120)), 0);
    EXPECT_EQ(array.Add(Half(7200)), 1);
    // The array holds 7200 half-seconds and the search is for one hour: equal totals match.
    EXPECT_EQ(array.FindIndex(hour), 1);
    // An index out of range reads as a zero interval, while RemoveAt refuses it with false.
    EXPECT_EQ(array.GetAt(5).GetHalfSeconds(), 0);
    EXPECT_EQ(array[-1].GetHalfSeconds(), 0);
    EXPECT_FALSE(array.RemoveAt(2));
    EXPECT_FALSE(array.RemoveAt(-1));
    EXPECT_TRUE(array.RemoveAt(0));
    EXPECT_EQ(array.GetSize(), 1);
    EXPECT_EQ(array[0].GetHalfSeconds(), 7200);
}

TEST(Interval, StandardTableRisesFromHalfASecondToNineHours) {
    const CStdIntervalArray table;
    ASSERT_EQ(table.GetSize(), 50);
    EXPECT_EQ(table[0].GetHalfSeconds(), 1);
    EXPECT_EQ(table[49].GetHalfSeconds(), 64800);
    for (int i = 1; i < table.GetSize(); ++i)
        EXPECT_LT(table[i - 1].GetHalfSeconds(), table[i].GetHalfSeconds()) << i;
    // Every entry fits the classic images' 16-bit interval field; there is no 3-hour entry.
    EXPECT_LE(table[49].GetHalfSeconds(), std::numeric_limits<std::uint16_t>::max());
    EXPECT_EQ(table.FindIndex(CInterval(0, 0, 0, 3, 0)), -1);
    // Two and a half hours are 18000 half-seconds.
    EXPECT_EQ(table.FindIndex(CInterval(0, 0, 30, 2, 0)), 42);
}

}  // namespace
}  // namespace pallix
