/*
 * Builds small source series by hand, cuts them into fixed intervals through the LGSeries
 * constructor that takes a source, a unit, a kind and a count, and compares the result with points
 * worked out on paper. Times sit in channel 0 and readings in channel 1, and local times come from
 * test::Local so that alignment to the wall clock can be checked. The first tests cover where
 * intervals start and what fills them. Later ones cover what travels with the points: name, axis
 * title, limits, data range and the heritage tree that describes the filter. The last feeds times
 * that are not finite or lie absurdly far apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "graph/DerivedSeries.h"
#include "graph/LGAxis.h"
#include "graph/LGSeries.h"
#include "tests/graphlib/GraphTestSupport.h"

namespace pallix {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Points must be given in time order by the caller, since nothing here sorts them. An empty list
// is allowed and gives a two-channel series of length 0.
std::unique_ptr<LGSeries> MakeSeries(const Points& points, const char* name = "Temp") {
    auto s = std::make_unique<LGSeries>(2, static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        s->GetChannel(0)->Set(static_cast<std::int32_t>(i), points[i].first);
        s->GetChannel(1)->Set(static_cast<std::int32_t>(i), points[i].second);
    }
    // Has to follow the loop: the range is worked out from the values stored in the channels, so
    // an earlier call would describe a series not yet filled.
    s->ComputeDataRange();
    s->SetName(name);
    return s;
}

// Turns a series back into the same pair form the cases are written in, so one comparison checks
// the number of points, their times and their values together.
Points PointsOf(const LGSeries& s) {
    Points p;
    for (std::int32_t i = 0; i < s.GetPointCount(); ++i)
        p.emplace_back(s.GetTime(i), s.GetValue(i, 1));
    return p;
}

// A Monday in May, away from any change of daylight time.
const double kDay = test::Local(2024, 5, 6);
// Adds plain elapsed seconds to midnight, which equals clock time only because kDay has no clock
// change. At(10, 17, 30) is kDay + 36000 + 1020 + 30.
double At(int h, int m = 0, int s = 0) { return kDay + h * 3600 + m * 60 + s; }

// One alignment check: a source whose first reading is at first, cut into intervals of count
// units, must give a first derived point at start.
struct StartCase {
    const char* what;
    double first;
    int unit;
    int count;
    double start;
};

// 2023-11-05 01:30 EST, the second time the clock shows 01:30 that night.
const double kSecondHalfPastOne = test::Local(2023, 11, 5) + 2.5 * 3600;

// The start is rounded down on the local calendar and not from the first reading. Two-hour
// intervals fall on even hours, so 11:05 goes back to 10:00. Five-day blocks counted from the 1st
// begin on the 1st, 6th and 11th, so the 14th goes back to the 11th. In the repeated hour the
// result must be the second 01:00, 1800 seconds earlier, and not the first one, 5400 seconds
// earlier.
TEST(DerivedSeries, TheFirstPointStartsAtTheAlignedLocalTime) {
    const StartCase cases[] = {
        {"1-hour from 10:17:30", At(10, 17, 30), kFilterHours, 1, At(10)},
        {"2-hour from 11:05", At(11, 5), kFilterHours, 2, At(10)},
        {"5-day from the 14th", test::Local(2024, 5, 14, 9, 30), kFilterDays, 5,
         test::Local(2024, 5, 11)},
        {"1-day from the 1st", test::Local(2024, 5, 1, 23), kFilterDays, 1,
         test::Local(2024, 5, 1)},
        {"15-minute from 10:17:30", At(10, 17, 30), kFilterMinutes, 15, At(10, 15)},
        {"10-second from 10:17:37.5", At(10, 17, 37) + 0.5, kFilterSeconds, 10, At(10, 17, 30)},
        // Midnight of the day summer time begins is still winter time.
        {"1-day on the day summer time begins", test::Local(2023, 3, 12, 10), kFilterDays, 1,
         test::Local(2023, 3, 12)},
        {"1-hour in the repeated hour", kSecondHalfPastOne, kFilterHours, 1,
         kSecondHalfPastOne - 1800},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The second reading, a minute later, only gives the source some length. Neither it nor
        // the choice of maximum affects the start being tested.
        const auto source = MakeSeries({{c.first, 1}, {c.first + 60, 2}});
        const LGSeries derived(*source, c.unit, kFilterMaximum, c.count);
        // Stops the test here if the result is empty, because the next line reads point 0.
        ASSERT_GT(derived.GetPointCount(), 0);
        EXPECT_EQ(derived.GetTime(0), c.start);
    }
}

// One filling check, with the complete expected output. The expected list includes the closing
// point, which repeats the last interval's value at the time that interval ends.
struct FillCase {
    const char* what;
    Points source;
    int unit;
    int count;
    int kind;
    Points expected;
};

// In the gap data the maximum for 10:00 is 7 from 5 and 7. The hour from 11:00 has no reading and
// borrows the 3 that follows at 12:15, and 12:00 gives 9, repeated at 13:00 to close the series.
// The average does not borrow: its empty hour is 0.
TEST(DerivedSeries, EachKindFillsItsIntervalsAndTheClosingPoint) {
    // Two points, an hour without any, two more.
    const Points gap = {{At(10), 5}, {At(10, 30), 7}, {At(12, 15), 3}, {At(12, 45), 9}};
    // A value of 1 counts as closed and lasts until the next reading. From 11:00 the state is
    // closed for 1800 seconds and the data ends at 11:30, yet the expected share is 100 and not
    // 50: the percentage is of the time the readings cover, not of the whole interval.
    const Points states = {{At(10), 0}, {At(10, 30), 1}, {At(11, 30), 0}};
    const Points longClosed = {{At(10), 1}, {At(13, 30), 0}};
    // The repeated 1 is no change, so the hour has two changes: 0 to 1, counted as a close, and 1
    // to 0, counted as an open.
    const Points flips = {{At(10), 0}, {At(10, 10), 1}, {At(10, 20), 1}, {At(10, 30), 0}};
    // The change at 11:15 shows only when compared with the reading at 10:30 in the interval
    // before. Without that carry-over, the hour from 11:00 would have one change instead of two,
    // and no open.
    const Points flipsOver = {{At(10), 0}, {At(10, 30), 1}, {At(11, 15), 0}, {At(11, 45), 1}};
    // An event counter: 1, 3, 4 in the first hour, 6 in the second, 7 in the third.
    const Points events = {
        {At(10, 5), 1}, {At(10, 20), 3}, {At(10, 40), 4}, {At(11, 10), 6}, {At(12, 30), 7}};
    // The last reading falls exactly on 11:00, so it opens an interval of its own with no length.
    // The result ends there, and no point at 12:00 follows.
    const Points onTheHour = {{At(10), 0}, {At(10, 30), 1}, {At(11), 0}};
    const int h = kFilterHours;
    const FillCase cases[] = {
        {"max, empty interval repeats the next point", gap, h, 1, kFilterMaximum,
         Points{{At(10), 7}, {At(11), 3}, {At(12), 9}, {At(13), 9}}},
        {"min, empty interval repeats the next point", gap, h, 1, kFilterMinimum,
         Points{{At(10), 5}, {At(11), 3}, {At(12), 3}, {At(13), 3}}},
        {"average, empty interval is 0", gap, h, 1, kFilterAverage,
         Points{{At(10), 6}, {At(11), 0}, {At(12), 6}, {At(13), 6}}},
        {"% closed", states, h, 1, kFilterPercentClosed,
         Points{{At(10), 50}, {At(11), 100}, {At(12), 100}}},
        {"% open", states, h, 1, kFilterPercentOpen,
         Points{{At(10), 50}, {At(11), 0}, {At(12), 0}}},
        {"seconds closed", states, h, 1, kFilterSecondsClosed,
         Points{{At(10), 1800}, {At(11), 1800}, {At(12), 1800}}},
        {"seconds open", states, h, 1, kFilterSecondsOpen,
         Points{{At(10), 1800}, {At(11), 0}, {At(12), 0}}},
        {"a state over several intervals is split", longClosed, h, 1, kFilterSecondsClosed,
         Points{{At(10), 3600}, {At(11), 3600}, {At(12), 3600}, {At(13), 1800}, {At(14), 1800}}},
        {"changes in one interval", flips, h, 1, kFilterChanges, Points{{At(10), 2}, {At(11), 2}}},
        {"opens in one interval", flips, h, 1, kFilterOpens, Points{{At(10), 1}, {At(11), 1}}},
        {"closes in one interval", flips, h, 1, kFilterCloses, Points{{At(10), 1}, {At(11), 1}}},
        {"changes against the last point before", flipsOver, h, 1, kFilterChanges,
         Points{{At(10), 1}, {At(11), 2}, {At(12), 2}}},
        {"opens against the last point before", flipsOver, h, 1, kFilterOpens,
         Points{{At(10), 0}, {At(11), 1}, {At(12), 1}}},
        {"closes against the last point before", flipsOver, h, 1, kFilterCloses,
         Points{{At(10), 1}, {At(11), 1}, {At(12), 1}}},
        {"event sum", events, h, 1, kFilterEventSum,
         Points{{At(10), 4}, {At(11), 2}, {At(12), 1}, {At(13), 1}}},
        {"event count", events, h, 1, kFilterEventCount,
         Points{{At(10), 3}, {At(11), 1}, {At(12), 1}, {At(13), 1}}},
        {"event count over two hours", events, h, 2, kFilterEventCount,
         Points{{At(10), 4}, {At(12), 1}, {At(14), 1}}},
        {"last point on an interval's start: no closing point", onTheHour, h, 1,
         kFilterPercentClosed, Points{{At(10), 50}, {At(11), 0}}},
        {"one aligned point", Points{{At(10), 4}}, h, 1, kFilterMaximum, Points{{At(10), 4}}},
        {"one point off the hour", Points{{At(10, 17), 4}}, h, 1, kFilterAverage,
         Points{{At(10), 4}, {At(11), 4}}},
        {"30-minute average", Points{{At(10), 2}, {At(10, 20), 4}, {At(10, 40), 9}}, kFilterMinutes,
         30, kFilterAverage, Points{{At(10), 3}, {At(10, 30), 9}, {At(11), 9}}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto source = MakeSeries(c.source);
        // The constructor takes the kind before the count, while FillCase lists the count first.
        // Both are int, so swapping them would still compile.
        const LGSeries derived(*source, c.unit, c.kind, c.count);
        // Compares doubles exactly. This works because the cases are chosen so that their
        // averages, shares and times come out as whole numbers.
        EXPECT_EQ(PointsOf(derived), c.expected);
    }
}

// Intervals are a fixed number of seconds from the aligned start, so across a change of
// daylight time hourly points stay an hour apart and daily ones drift by the hour.
TEST(DerivedSeries, IntervalsKeepTheirLengthAcrossDaylightChanges) {
    // Every half hour from 00:00 EDT on the night summer time ends, four real hours.
    const double start = test::Local(2023, 11, 5);
    Points night;
    // The value is the index, so each hour's maximum is the later of its two readings: 1, 3, 5, 7.
    // The last reading is at 12600 seconds and the closing point at 14400.
    for (int i = 0; i < 8; ++i) night.emplace_back(start + 1800 * i, i);
    const auto hourly = MakeSeries(night);
    const LGSeries max(*hourly, kFilterHours, kFilterMaximum, 1);
    EXPECT_EQ(PointsOf(max), (Points{{start, 1},
                                     {start + 3600, 3},
                                     {start + 7200, 5},
                                     {start + 10800, 7},
                                     {start + 14400, 7}}));

    // Every six hours over the weekend summer time begins (Sunday has 23 hours).
    Points weekend;
    // Nine readings from Saturday noon cover 48 hours, which reaches into a third daily interval,
    // the first to begin after the clock change.
    for (int i = 0; i < 9; ++i) weekend.emplace_back(test::Local(2023, 3, 11, 12) + 21600 * i, 1);
    const auto daily = MakeSeries(weekend);
    const LGSeries count(*daily, kFilterDays, kFilterEventCount, 1);
    ASSERT_GE(count.GetPointCount(), 3);
    EXPECT_EQ(count.GetTime(0), test::Local(2023, 3, 11));
    EXPECT_EQ(count.GetTime(1), test::Local(2023, 3, 12));
    // The third interval starts 2 × 86400 seconds after Saturday's midnight. Sunday lasted only 23
    // hours, so the clock then shows 01:00 on Monday.
    EXPECT_EQ(count.GetTime(2), test::Local(2023, 3, 13, 1));
}

// The three texts expected for one filter kind: the prefix on the source's name, the description
// in the heritage tree and the title of the value axis.
struct NameCase {
    int kind;
    const char* name;
    const char* type;
    const char* axis;
};

std::string Text(const CNAryNode& node) { return node.GetValue().GetValueText(); }
std::string Label(const CNAryNode& node) { return node.GetValue().GetLabel(); }

// Reads a node's raw bytes as T. The stored length is not consulted, so the caller must name the
// type the entry was written with: uint32_t for a point count, double for times and durations.
// Copying the bytes avoids any assumption about alignment.
template <typename T>
T Number(const CNAryNode& node) {
    T value{};
    std::memcpy(&value, node.GetValue().GetData(), sizeof value);
    return value;
}

TEST(DerivedSeries, NameAxisTitleAndTypeFollowTheKind) {
    const NameCase cases[] = {
        {kFilterMaximum, "Max: Temp", "Maximum", "Deg C"},
        {kFilterMinimum, "Min: Temp", "Minimum", "Deg C"},
        {kFilterAverage, "Ave: Temp", "Average", "Deg C"},
        {kFilterPercentClosed, "% Closed: Temp", "% of Time Closed", "%"},
        {kFilterPercentOpen, "% Open: Temp", "% of Time Open", "%"},
        {kFilterSecondsClosed, "Secs Closed: Temp", "Seconds Closed", "Seconds"},
        {kFilterSecondsOpen, "Secs Open: Temp", "Seconds Open", "Seconds"},
        {kFilterChanges, "# Opens & Closes: Temp", "# of Opens and Closes", "#"},
        {kFilterOpens, "# Opens: Temp", "# of Opens", "#"},
        {kFilterCloses, "# Closes: Temp", "# of Closes", "#"},
        {kFilterEventSum, "Sum: Temp", "Event Sum", "Deg C"},
        {kFilterEventCount, "# of Events: Temp", "# of Events", "#"},
    };
    const auto source = MakeSeries({{At(10), 1}, {At(11), 0}});
    // A local axis declared after the source, so it is destroyed first. The series is pointed away
    // from it further down, before either goes out of scope.
    LGValueAxis axis(kSideLeft, "Deg C", 0, 1);
    source->SetAxis(1, &axis);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const LGSeries derived(*source, kFilterHours, c.kind, 1);
        EXPECT_STREQ(derived.GetName(), c.name);
        EXPECT_STREQ(derived.GetAxisTitle(), c.axis);
        // Child 1 of the root is the filter entry and its child 0 the type. The path holds
        // although this source has no heritage tree of its own.
        const CNAryNode& type = derived.GetHeritageTree()->GetRoot()->GetChild(1).GetChild(0);
        EXPECT_EQ(Label(type), "Type");
        EXPECT_EQ(Text(type), c.type);
    }
    // Without a value axis the source's own axis title is taken.
    source->SetAxis(1, nullptr);
    source->SetAxisTitle("Volts");
    // The temporary series lives until the whole comparison has finished, so the title is still
    // readable when it is compared.
    EXPECT_STREQ(LGSeries(*source, kFilterHours, kFilterAverage, 1).GetAxisTitle(), "Volts");
}

// A source tree as the builders make it: the series entry with a heading and an item.
std::unique_ptr<CNAryTree> SourceTree() {
    // Makes one text entry. The lengths come from strlen and so leave out the terminating zero.
    const auto text = [](std::int32_t category, const char* label, const char* value) {
        return CSeriesHeritageData(category, 0, 1, 3, label,
                                   static_cast<std::uint32_t>(std::strlen(label)), value,
                                   static_cast<std::uint32_t>(std::strlen(value)), 1);
    };
    auto root = std::make_unique<CNAryNode>(text(1, "Series", "Temp"));
    // AddChild returns a reference to the new node, which lets the item be hung one level deeper.
    // Three levels are needed to tell a full copy of the tree from a copy of its top.
    CNAryNode& info = root->AddChild(text(4, "Logger Info", "Information specific to the logger"));
    info.AddChild(text(3, "Model", "LX-100"));
    return std::make_unique<CNAryTree>(std::move(root));
}

// The parts of an entry that differ from node to node. Flags and level are the same for the
// entries checked and are compared in ExpectEntry.
struct Entry {
    std::int32_t category;
    std::int32_t itemCode;
    std::uint32_t type;
    std::string label;
};

Entry EntryOf(const CNAryNode& node) {
    const CSeriesHeritageData& v = node.GetValue();
    return {v.GetCategory(), v.GetItemCode(), v.GetType(), v.GetLabel()};
}

// The label is printed with a failure because many entries share category 3 and would otherwise be
// hard to tell apart.
void ExpectEntry(const CNAryNode& node, const Entry& expected) {
    const Entry e = EntryOf(node);
    EXPECT_EQ(e.category, expected.category) << expected.label;
    EXPECT_EQ(e.itemCode, expected.itemCode) << expected.label;
    EXPECT_EQ(e.type, expected.type) << expected.label;
    EXPECT_EQ(e.label, expected.label);
    EXPECT_EQ(node.GetValue().GetFlags(), 1u) << expected.label;
    EXPECT_EQ(node.GetValue().GetLevel(), 1) << expected.label;
}

TEST(DerivedSeries, TheDescriptionSaysWhatWasFilteredAndHow) {
    auto source = MakeSeries({{At(10), 0}, {At(10, 30), 1}, {At(11, 30), 0}});
    source->SetHeritageTree(SourceTree());
    const LGSeries derived(*source, kFilterHours, kFilterPercentClosed, 1);

    const CNAryNode& root = *derived.GetHeritageTree()->GetRoot();
    ExpectEntry(root, {1, 0, 3, "Series"});
    EXPECT_EQ(Text(root), "% Closed: Temp");
    ASSERT_EQ(root.GetChildCount(), 2u);

    const CNAryNode& info = root.GetChild(0);
    ExpectEntry(info, {4, 0, 3, "Series Info"});
    EXPECT_EQ(Text(info), "Information about the data in the series");
    ASSERT_EQ(info.GetChildCount(), 4u);
    ExpectEntry(info.GetChild(0), {3, kItemPointsUsed, 9, "Points Used"});
    EXPECT_EQ(Number<std::uint32_t>(info.GetChild(0)), 3u);
    ExpectEntry(info.GetChild(1), {3, kItemFirstPoint, 19, "First Point"});
    EXPECT_EQ(Number<double>(info.GetChild(1)), At(10));
    ExpectEntry(info.GetChild(2), {3, kItemLastPoint, 19, "Last Point"});
    // The time of the closing point at 12:00, not of the source's last reading at 11:30. The
    // duration below follows from it: 12:00 less 10:00 is 7200 seconds.
    EXPECT_EQ(Number<double>(info.GetChild(2)), At(12));
    ExpectEntry(info.GetChild(3), {3, 0, 20, "Duration"});
    EXPECT_EQ(Number<double>(info.GetChild(3)), 7200.0);

    const CNAryNode& filter = root.GetChild(1);
    ExpectEntry(filter, {2, 0, 3, "Filter"});
    EXPECT_EQ(Text(filter), "The Filter Used To Create This Series");
    ASSERT_EQ(filter.GetChildCount(), 3u);
    ExpectEntry(filter.GetChild(0), {3, 0, 3, "Type"});
    ExpectEntry(filter.GetChild(1), {3, 0, 20, "Sampling Interval"});
    // One unit of an hour, stored in seconds.
    EXPECT_EQ(Number<double>(filter.GetChild(1)), 3600.0);

    // The source's whole description, its series entry marked as the source.
    const CNAryNode& copy = filter.GetChild(2);
    // The source's root has category 1; in the copy it is 5, which keeps it apart from the derived
    // series' own root.
    EXPECT_EQ(copy.GetValue().GetCategory(), 5);
    EXPECT_EQ(Label(copy), "Series");
    EXPECT_EQ(Text(copy), "Temp");
    ASSERT_EQ(copy.GetChildCount(), 1u);
    EXPECT_EQ(Label(copy.GetChild(0)), "Logger Info");
    ASSERT_EQ(copy.GetChild(0).GetChildCount(), 1u);
    EXPECT_EQ(Text(copy.GetChild(0).GetChild(0)), "LX-100");
    // A copy: the source's tree is untouched.
    EXPECT_EQ(source->GetHeritageTree()->GetRoot()->GetValue().GetCategory(), 1);
}

// With no readings the entries that would hold times keep their places but change to text, so a
// reader must look at the type before taking the bytes as a number.
TEST(DerivedSeries, ASourceWithoutPointsStillGetsItsDescription) {
    const auto source = MakeSeries({});
    source->SetInterval(60);
    const LGSeries derived(*source, kFilterMinutes, kFilterAverage, 5);
    EXPECT_EQ(derived.GetPointCount(), 0);
    EXPECT_EQ(derived.GetInterval(), 60);
    double xMin, xMax, yMin, yMax;
    derived.GetRange(xMin, xMax, yMin, yMax);
    // With no points to measure, the range begins at the interval value, 60, and is made 1 wide so
    // that it never has zero width.
    EXPECT_EQ(xMin, 60);
    EXPECT_EQ(xMax, 61);

    const CNAryNode& root = *derived.GetHeritageTree()->GetRoot();
    const CNAryNode& info = root.GetChild(0);
    ASSERT_EQ(info.GetChildCount(), 4u);
    EXPECT_EQ(Number<std::uint32_t>(info.GetChild(0)), 0u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(info.GetChild(i).GetValue().GetType(), 3u);
        EXPECT_EQ(Text(info.GetChild(i)), "No Data");
    }
    // No source tree to copy.
    const CNAryNode& filter = root.GetChild(1);
    // Only the type and the sampling interval remain, the latter 5 × 60 = 300 seconds. The third
    // child seen with a described source is left out, not added empty.
    ASSERT_EQ(filter.GetChildCount(), 2u);
    EXPECT_EQ(Number<double>(filter.GetChild(1)), 300.0);
}

TEST(DerivedSeries, OnePointIsBothFirstAndLast) {
    const auto source = MakeSeries({{At(10), 4}});
    // 10:00 is on the hour, so no closing point is added and both ends are the same time, with a
    // duration of 0.
    const LGSeries derived(*source, kFilterHours, kFilterMaximum, 1);
    const CNAryNode& info = derived.GetHeritageTree()->GetRoot()->GetChild(0);
    EXPECT_EQ(Number<double>(info.GetChild(1)), At(10));
    EXPECT_EQ(Number<double>(info.GetChild(2)), At(10));
    EXPECT_EQ(Number<double>(info.GetChild(3)), 0.0);
}

// Only a statistic in the source's own units keeps the logger's alarm limits; the flags
// that made the source a two-state or event series never pass on.
TEST(DerivedSeries, OnlyValueStatisticsKeepTheLoggersLimits) {
    const auto source = MakeSeries({{At(10), 20}, {At(11), 25}});
    // Flag 0 marks a two-state series, flag 1 an event series and flag 2 limits that came from the
    // logger. Setting them together shows which ones survive.
    source->SetChannelFlag(0, 1);
    source->SetChannelFlag(1, 1);
    source->SetChannelFlag(2, 1);
    source->SetHighLimit(30);
    source->SetLowLimit(10);
    source->SetInterval(3600);
    for (int kind = 0; kind < kFilterKindCount; ++kind) {
        SCOPED_TRACE(kind);
        const LGSeries derived(*source, kFilterHours, kind, 1);
        // Relies on the numbering of the kinds: maximum, minimum and average must come first. A
        // new kind placed at or below kFilterAverage would be expected to keep 30 and 10; those
        // above it must fall back to 100 and 0.
        const bool values = kind <= kFilterAverage;
        EXPECT_EQ(derived.GetChannelFlag(0), 0);
        EXPECT_EQ(derived.GetChannelFlag(1), 0);
        EXPECT_EQ(derived.GetChannelFlag(2), values ? 1 : 0);
        EXPECT_EQ(derived.GetHighLimit(), values ? 30 : 100);
        EXPECT_EQ(derived.GetLowLimit(), values ? 10 : 0);
        EXPECT_EQ(derived.GetInterval(), 3600);
        EXPECT_EQ(derived.GetChannelCount(), 2);
        EXPECT_FALSE(derived.GetShowSteps());
    }
    // Without the flag the limits are the display's defaults.
    source->SetChannelFlag(2, 0);
    // The source was last given 30 as its high limit, so a result of 100 shows that the flag
    // decides and not the stored number.
    const LGSeries plain(*source, kFilterHours, kFilterMaximum, 1);
    EXPECT_EQ(plain.GetChannelFlag(2), 0);
    EXPECT_EQ(plain.GetHighLimit(), 100);
}

TEST(DerivedSeries, TheDataRangeCoversTheNewPoints) {
    const auto source = MakeSeries({{At(10), 5}, {At(10, 30), 7}, {At(12, 15), 3}});
    const LGSeries derived(*source, kFilterHours, kFilterMaximum, 1);
    double xMin, xMax, yMin, yMax;
    derived.GetSavedRange(xMin, xMax, yMin, yMax);
    EXPECT_EQ(xMin, At(10));
    // The source ends at 12:15. Reaching 13:00 shows that the range was worked out from the
    // derived points and their closing point, not copied.
    EXPECT_EQ(xMax, At(13));
    EXPECT_EQ(yMin, 3);
    EXPECT_EQ(yMax, 7);
}

// Times no logger writes must not keep the walk over the points going for ever or ask for
// more points than memory holds.
TEST(DerivedSeries, TimesThatAreNotNumbersOrOutOfReachEndTheWalk) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The odd time stands in the middle, at the end or at the very start, since each place meets
    // the walk at a different stage. In the third case one-second intervals would ask for 1e12
    // points.
    const Points cases[] = {
        {{At(10), 1}, {nan, 2}, {At(11, 30), 3}},
        {{At(10), 1}, {At(10, 30), 0}, {inf, 1}},
        {{At(10), 1}, {At(10) + 1e12, 1}},
        {{nan, 1}, {At(10), 1}},
    };
    for (const Points& points : cases) {
        const auto source = MakeSeries(points);
        // One value statistic, one share of time and one count, as these fill their intervals in
        // different ways.
        for (int kind : {kFilterMaximum, kFilterPercentClosed, kFilterEventCount}) {
            const LGSeries derived(*source, kFilterSeconds, kind, 1);
            // Only the upper bound is checked, because no particular output is promised for such
            // input. That the loop finishes at all is the other half of the test.
            EXPECT_LE(derived.GetPointCount(), kMaxDerivedPoints);
        }
    }
    // Nothing to cut into intervals: no points, and still a description.
    const auto source = MakeSeries({{At(10), 1}, {At(11), 2}});
    // A count of 0 gives intervals without length, and the second pair passes 7 as the unit. Both
    // must give an empty series, not an endless walk.
    for (const auto& [unit, count] : {std::pair<int, int>{kFilterHours, 0}, {7, 1}}) {
        const LGSeries derived(*source, unit, kFilterMaximum, count);
        EXPECT_EQ(derived.GetPointCount(), 0);
        EXPECT_NE(derived.GetHeritageTree(), nullptr);
    }
}

}  // namespace
}  // namespace pallix
