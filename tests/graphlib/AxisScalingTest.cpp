/*
 * Checks the arithmetic behind graph axes: choosing tick steps, listing ticks, aligning times to
 * the local calendar, widening ranges and writing labels. Most cases are small tables of input and
 * expected result, and failures in the longer ones print the input that broke. Two pieces of
 * process-wide state matter: the time zone, held by a TzGuard wherever local times are built, and
 * the decimal separator, changed through SeparatorGuard. Expected times come from Local, so they
 * follow the same zone as the code under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graph/AxisScaling.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::kEastern;
using test::Local;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sets the axis decimal separator until the end of the scope. The destructor goes back to '.', not
// to the character set before, so an inner guard that ends first does not bring back the outer
// one's separator.
class SeparatorGuard {
  public:
    explicit SeparatorGuard(char c) { SetAxisDecimalSeparator(c); }
    ~SeparatorGuard() { SetAxisDecimalSeparator('.'); }
};

TEST(AxisScaling, NiceStepsGiveFiveToTwelveAndAHalfIntervals) {
    struct Case {
        double min, max, step;
    };
    for (const Case c :
         {Case{0, 7, 1}, Case{0, 3, 0.5}, Case{0, 1.5, 0.2}, Case{0, 10, 2}, Case{0, 60, 10},
          Case{0, 100, 20}, Case{-20, 30, 10}, Case{1e-9, 4e-9, 5e-10}, Case{0, 8e300, 1e300}}) {
        const double step = NiceStep(c.min, c.max);
        EXPECT_DOUBLE_EQ(step, c.step) << c.min << ".." << c.max;
        const double intervals = (c.max - c.min) / step;
        // 0..10 with step 2 gives exactly 5 intervals, so the slack keeps division rounding from
        // failing a case on the limit.
        EXPECT_GE(intervals, 5 - 1e-9);
        EXPECT_LE(intervals, 12.5 + 1e-9);
    }
    // The last argument is the tick level, from fine to coarse: for 0..50 the steps are 1, 10 and
    // 100.
    EXPECT_EQ(DecimalTickStep(0, 50, 0), 1);
    EXPECT_EQ(DecimalTickStep(0, 50, 1), 10);
    EXPECT_EQ(DecimalTickStep(0, 50, 2), 100);
}

TEST(AxisScaling, TimeStepsComeFromTheCalendarTable) {
    EXPECT_EQ(TimeTickStep(0, 30, 1), 10);
    EXPECT_EQ(TimeTickStep(0, 30, 0), 1);
    EXPECT_EQ(TimeTickStep(0, 30, 2), 60);
    // There are three levels, 0 to 2; a step of 0 means no ticks at that level.
    EXPECT_EQ(TimeTickStep(0, 30, 3), 0);
    // Under six seconds there is no calendar step.
    EXPECT_EQ(TimeTickStep(0, 5, 1), DecimalTickStep(0, 5, 1));
    EXPECT_EQ(TimeLabelStep(0, 5), NiceStep(0, 5));
    struct Case {
        double span, fine, label, coarse;
    };
    // Months count as 31 days (2678400 s) and years as 366 days (31622400 s). So 400 days gets
    // monthly fine ticks, a label every two months and yearly coarse ticks.
    for (const Case c : {Case{3 * 3600, 300, 3600, 86400}, Case{10 * 86400, 86400, 172800, 2678400},
                         Case{400 * 86400, 2678400, 2678400 * 2, 31622400},
                         Case{50.0 * 366 * 86400, 31622400, 316224000, 3162240000}}) {
        EXPECT_EQ(TimeTickStep(1e9, 1e9 + c.span, 0), c.fine) << c.span;
        EXPECT_EQ(TimeLabelStep(1e9, 1e9 + c.span), c.label) << c.span;
        EXPECT_EQ(TimeTickStep(1e9, 1e9 + c.span, 2), c.coarse) << c.span;
    }
}

TEST(AxisScaling, DecimalTicksLieOnWholeSteps) {
    std::vector<double> ticks;
    EXPECT_EQ(ListDecimalTicks(0, 1, 0.2, &ticks), 6);
    // The comparison is exact. In doubles 3 * 0.2 is 0.6000000000000001, so bare multiples of the
    // step would not match 0.6 here.
    EXPECT_EQ(ticks, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
    EXPECT_EQ(ListDecimalTicks(-0.9, 0.9, 0.5, &ticks), 3);
    // The vector still held six ticks from the call before, so the list must be replaced, not
    // appended to.
    EXPECT_EQ(ticks, (std::vector<double>{-0.5, 0, 0.5}));
    EXPECT_EQ(ListDecimalTicks(0.1, 0.3, 0.1), 3);
    // More than 200, and steps that would never get anywhere, give none.
    for (const double step : {0.0, -1.0, kNaN, kInf}) EXPECT_EQ(ListDecimalTicks(0, 10, step), 0);
    // Step 1 over 0..1000 would need 1001 ticks.
    EXPECT_EQ(ListDecimalTicks(0, 1000, 1), 0);
    EXPECT_EQ(ListDecimalTicks(kNaN, 10, 1), 0);
    EXPECT_EQ(ListDecimalTicks(0, kInf, 1), 0);
    EXPECT_EQ(ListTimeTicks(0, 10, 0), 0);
    EXPECT_EQ(ListTimeTicks(0, 10, kNaN), 0);
}

TEST(AxisScaling, TimesAlignToLocalCalendarBoundaries) {
    test::TzGuard tz(kEastern);
    const double t = Local(2021, 3, 15, 10, 37, 12) + 0.25;
    struct Case {
        double step;
        double aligned;
    };
    // Days count from the first of the month, so a five-day step has boundaries on the 1st, 6th,
    // 11th and 16th, and the 15th goes back to the 11th. Two-month steps count from January, which
    // makes March a boundary.
    for (const Case c : {Case{10, Local(2021, 3, 15, 10, 37, 10)},
                         Case{7200, Local(2021, 3, 15, 10, 0, 0)}, Case{432000, Local(2021, 3, 11)},
                         Case{2678400, Local(2021, 3, 1)}, Case{2678400 * 2, Local(2021, 3, 1)},
                         // From summer to 1 January: the boundary's own standard time.
                         Case{31622400, Local(2021, 1, 1)}, Case{5 * 31622400.0, Local(2020, 1, 1)},
                         // A thousand years from 1900 is before 1970, which it stays at.
                         Case{31622400000, Local(1970, 1, 1)}}) {
        EXPECT_EQ(AlignTime(t, c.step), c.aligned) << c.step;
    }
    EXPECT_EQ(AlignTime(Local(2021, 7, 4, 15), 31622400), Local(2021, 1, 1));
    // 0 is the answer for a refused step or time: here a step under a second, then one a second
    // longer than a thousand 366-day years.
    EXPECT_EQ(AlignTime(t, 0.5), 0);
    EXPECT_EQ(AlignTime(t, 31622400001), 0);
    EXPECT_EQ(AlignTime(kNaN, 60), 0);
    // Before 1970 the year stays at 1970.
    EXPECT_EQ(AlignTime(Local(1975, 6, 1), 100 * 31622400.0), Local(1970, 1, 1));
}

TEST(AxisScaling, TimeTicksWalkTheCalendarAcrossMonthsAndDaylightChanges) {
    test::TzGuard tz(kEastern);
    std::vector<double> ticks;
    // A month step falls on the first of every month, whatever its length.
    EXPECT_EQ(ListTimeTicks(Local(2021, 1, 10), Local(2021, 12, 20), 2678400, &ticks), 11);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], Local(2021, static_cast<int>(i) + 2, 1)) << i;

    // Hourly across the days the clock jumps: 23 and 25 ticks, always later.
    struct Day {
        int month, day, hours;
    };
    for (const Day d : {Day{3, 14, 23}, Day{11, 7, 25}}) {
        const double from = Local(2021, d.month, d.day);
        // One second before the next midnight, so that midnight's tick is not counted with this
        // day.
        const double to = Local(2021, d.month, d.day + 1) - 1;
        // Shows that the zone really changes its clocks on these days; with plain 24-hour days the
        // tick counts below would mean nothing.
        ASSERT_EQ(to - from + 1, d.hours * 3600.0);
        EXPECT_EQ(ListTimeTicks(from, to, 3600, &ticks), d.hours) << d.day;
        for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 3600);
    }

    // Custom ticks count from the start; fine steps from whole multiples.
    EXPECT_EQ(ListTimeTicks(100.5, 130, 10, &ticks, true), 3);
    // The next tick, 130.5, would lie past the end at 130.
    EXPECT_EQ(ticks, (std::vector<double>{100.5, 110.5, 120.5}));
    EXPECT_EQ(ListTimeTicks(0.01, 0.5, 0.1, &ticks), 5);
    EXPECT_DOUBLE_EQ(ticks.front(), 0.1);
}

TEST(AxisScaling, RangesWidenToWholeSteps) {
    test::TzGuard tz(kEastern);
    double min = 0.3, max = 6.8;
    RoundValueRange(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 7);
    // A span of 55 takes a step of 10, and each end moves outwards to a multiple of it, the
    // negative one down to -20.
    min = -13;
    max = 42;
    RoundValueRange(min, max);
    EXPECT_EQ(min, -20);
    EXPECT_EQ(max, 50);
    // Three counts of 0.01 rounded to 0.0001 lie an ulp above 0.03; the end keeps them in.
    min = 0;
    max = 300 * 0.0001;
    RoundValueRange(min, max);
    EXPECT_GE(max, 300 * 0.0001);
    // Keeping the last value in must not cost a whole extra step.
    EXPECT_NEAR(max, 0.03, 1e-12);

    // Equal ends and values that are not numbers leave the range alone.
    for (const auto& [a, b] : {std::pair{5.0, 5.0}, std::pair{kNaN, 1.0}, std::pair{0.0, kInf}}) {
        min = a;
        max = b;
        RoundValueRange(min, max);
        // NaN never equals itself, so an unchanged NaN end needs its own check.
        EXPECT_TRUE(min == a || (std::isnan(min) && std::isnan(a)));
        EXPECT_TRUE(max == b || (std::isnan(max) && std::isnan(b)));
        RoundTimeRange(min, max);
        EXPECT_TRUE(min == a || (std::isnan(min) && std::isnan(a)));
    }

    min = Local(2021, 6, 3, 8, 20);
    max = Local(2021, 6, 3, 17, 40);
    RoundTimeRange(min, max);
    EXPECT_EQ(min, Local(2021, 6, 3, 8));
    EXPECT_EQ(max, Local(2021, 6, 3, 18));
}

// Each threshold (61 s, 61 minutes, 3 days, 32 days, 11 months of 31 days, 11 years of
// 366 days) still takes the shorter pattern; a second more takes the longer one.
TEST(AxisScaling, LabelPatternsFollowTheSpan) {
    struct Case {
        double threshold;
        const char* atOrBelow;
        const char* above;
    };
    // Each row's longer pattern is the next row's shorter one, so the table covers the spans
    // without a gap.
    const Case cases[] = {
        {61, "%S", "%M:%S"},
        {61 * 60, "%M:%S", "%H:%M:%S"},
        {3 * 86400, "%H:%M:%S", "%m/%d"},
        {32 * 86400, "%m/%d", "%m/%d/%y"},
        {11 * 31 * 86400, "%m/%d/%y", "%m/%Y"},
        {11 * 366 * 86400.0, "%m/%Y", "%Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        EXPECT_STREQ(LabelFormatForSpan(1e9, 1e9 + c.threshold - 1), c.atOrBelow);
        EXPECT_STREQ(LabelFormatForSpan(1e9, 1e9 + c.threshold), c.atOrBelow);
        EXPECT_STREQ(LabelFormatForSpan(1e9, 1e9 + c.threshold + 1), c.above);
    }
    EXPECT_STREQ(LabelFormatForSpan(1e9, 1e9), "%S");
}

TEST(AxisScaling, LabelsCarryTheFractionOfTheSecond) {
    test::TzGuard tz(kEastern);
    const double t = Local(2021, 3, 15, 10, 12, 34);
    EXPECT_EQ(FormatTimeLabel(t + 0.25, "%M:%S"), "12:34.25");
    EXPECT_EQ(FormatTimeLabel(t, "%M:%S"), "12:34");
    EXPECT_EQ(FormatTimeLabel(t + 0.25, "%H:%M"), "10:12");
    // Five decimals are the finest fraction shown, and trailing zeros are dropped, as in 34.25
    // above.
    EXPECT_EQ(FormatTimeLabel(t + 0.00001, "%S"), "34.00001");
    // A fraction that rounds to a whole second is the next second.
    EXPECT_EQ(FormatTimeLabel(t + 0.999999, "%M:%S"), "12:35");
    // The full time cuts the fraction off: .75 does not round 34 up to 35.
    EXPECT_EQ(FormatFullTime(t + 0.75), "03/15/21 10:12:34");
    EXPECT_EQ(FormatFullTimeFraction(t + 0.75), "03/15/21 10:12:34.75");
    SeparatorGuard comma(',');
    EXPECT_EQ(FormatTimeLabel(t + 0.5, "%M:%S"), "12:34,5");
    SeparatorGuard percent('%');
    // The separator must reach the label as a plain character, even the one that starts a
    // conversion in a time pattern.
    EXPECT_EQ(FormatTimeLabel(t + 0.5, "%S"), "34%5");
}

TEST(AxisScaling, NumbersUseTheAxisSeparatorNeverTheProcessLocale) {
    test::CommaLocale locale;
    // Without a comma locale in force, the checks for '.' would pass without proving anything.
    ASSERT_TRUE(locale.Active());
    EXPECT_EQ(FormatNumber(1234.5), "1234.5");
    EXPECT_EQ(FormatNumber(1e-7), "1e-07");
    EXPECT_EQ(FormatNumber(-0.125), "-0.125");
    SeparatorGuard comma(',');
    EXPECT_EQ(FormatNumber(1234.5), "1234,5");
}

TEST(AxisScaling, SecondsSplitAndRound) {
    std::int64_t whole;
    double fraction;
    SplitSeconds(-0.5, whole, fraction);
    // The whole part rounds down, not towards zero, so the fraction is never negative: -0.5 is -1
    // + 0.5.
    EXPECT_EQ(whole, -1);
    EXPECT_EQ(fraction, 0.5);
    SplitSeconds(4102444800.25, whole, fraction);  // past 2038
    EXPECT_EQ(whole, 4102444800);
    EXPECT_EQ(fraction, 0.25);
    EXPECT_EQ(Round5(0.000015), 0.00002);
    // Halves round away from zero on both sides; adding 0.5 and rounding down would give -0.00001
    // here.
    EXPECT_EQ(Round5(-0.000015), -0.00002);
    EXPECT_EQ(Round7(0.30000000000000004), 0.3);
}

}  // namespace
}  // namespace pallix
