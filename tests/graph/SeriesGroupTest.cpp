/*
 * Checks how a group merges several time series into one table, with a row for each distinct time
 * and a shared row where series have the same time. A map object is the cursor of that walk: the
 * caller makes it, passes it to the row calls and may reuse it in either direction. The group
 * stores plain pointers, so the tests also settle who frees the series.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "graph/LGSeries.h"
#include "graph/LSeriesGroup.h"

namespace pallix {
namespace {

// Channel 0 holds the times and channel 1 the values. Both are sized by times, so values must not
// be longer. The range is computed last, since it depends on the copied data.
std::unique_ptr<LGSeries> Series(std::vector<double> times, std::vector<double> values) {
    auto series = std::make_unique<LGSeries>(2, static_cast<std::int32_t>(times.size()));
    std::copy(times.begin(), times.end(), series->GetChannel(0)->Data());
    std::copy(values.begin(), values.end(), series->GetChannel(1)->Data());
    series->ComputeDataRange();
    return series;
}

TEST(SeriesGroup, RowsMergeTheTimesOfEverySeries) {
    auto a = Series({0, 10, 20}, {1, 2, 3});
    auto b = Series({5, 10, 15}, {50, 100, 150});
    LSeriesGroup group;
    group.AddSeries(a.get());
    group.AddSeries(b.get());
    // Six points make five rows because both series have a point at 10. The loop below relies on
    // this count.
    ASSERT_EQ(group.GetRowCount(), 5);

    // Row by row with one cursor, as an export reads them.
    struct Row {
        double time;
        double first, second;
    };
    // -1 marks a series without a point in that row; no real value here is -1.
    const Row rows[] = {{0, 1, -1}, {5, -1, 50}, {10, 2, 100}, {15, -1, 150}, {20, 3, -1}};
    LSeriesMap map = group.MakeMap();
    for (std::int32_t r = 0; r < 5; ++r) {
        EXPECT_EQ(group.GetRowTimeAt(r, map), rows[r].time) << r;
        EXPECT_EQ(group.GetRowValueAt(r, 0, 1, map), rows[r].first) << r;
        EXPECT_EQ(group.GetRowValueAt(r, 1, 1, map), rows[r].second) << r;
        EXPECT_EQ(group.HasValueAt(r, 0, map), rows[r].first != -1) << r;
        // Channel 0 gives the time of the series' own point, so it is missing wherever the value
        // is.
        EXPECT_EQ(group.GetRowValueAt(r, 1, 0, map), rows[r].second == -1 ? -1 : rows[r].time);
    }
    // Asked again from behind, the walk starts over with the same answers.
    EXPECT_EQ(group.GetRowTimeAt(1, map), 5);
    EXPECT_EQ(group.GetRowValue(2, 1, 1), 100);
    EXPECT_EQ(group.GetRowValue(5, 0, 1), LSeriesGroup::kPastLastRow);
    EXPECT_EQ(group.GetRowTime(5), LSeriesGroup::kNoRow);
    // The group has no series 7, which is answered like a missing point.
    EXPECT_EQ(group.GetRowValue(0, 7, 1), LSeriesGroup::kNoPoint);

    std::int32_t row = -1;
    EXPECT_TRUE(group.FindRowAtTime(15, row));
    EXPECT_EQ(row, 3);
    // Only an exact time matches; the nearest row is not taken.
    EXPECT_FALSE(group.FindRowAtTime(15.0001, row));
}

TEST(SeriesGroup, WalksBackAsItWalksForward) {
    auto a = Series({0, 10, 20}, {1, 2, 3});
    auto b = Series({5, 10, 15}, {50, 100, 150});
    LSeriesGroup group;
    group.AddSeries(a.get());
    group.AddSeries(b.get());
    LSeriesMap map = group.MakeMap();
    std::vector<double> forward, backward;
    double t = 0;
    while (group.RowTime(map, t)) {
        forward.push_back(t);
        group.NextRow(map);
    }
    // Goes on with the same cursor, now past the last row. PrevRowTime reads the row before the
    // cursor and PrevRow then steps onto it, so the walk ends at row 0.
    while (group.PrevRowTime(map, t)) {
        backward.insert(backward.begin(), t);
        group.PrevRow(map);
    }
    EXPECT_EQ(forward, (std::vector<double>{0, 5, 10, 15, 20}));
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(map.GetRow(), 0);
}

TEST(SeriesGroup, EmptyGroupsAndOddTimesEndTheirWalk) {
    LSeriesGroup empty;
    EXPECT_EQ(empty.GetRowCount(), 0);
    EXPECT_EQ(empty.GetRowTime(0), LSeriesGroup::kNoRow);

    // A time that is not a number is a row of its own rather than a walk without end.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares unequal even to itself, so a walk that advances only on equal times would never
    // get past it.
    auto odd = Series({nan, 1, 2}, {0, 1, 2});
    auto plain = Series({1, 3}, {10, 30});
    LSeriesGroup group;
    group.AddSeries(odd.get());
    group.AddSeries(plain.get());
    // The rows are NaN, 1 (shared), 2 and 3.
    EXPECT_EQ(group.GetRowCount(), 4);

    // A cursor made before a series joined starts afresh.
    LSeriesMap stale(1);
    // The cursor was made for one series but the group has two. Row 3 is time 3, where the second
    // series holds 30.
    EXPECT_EQ(group.GetRowValueAt(3, 1, 1, stale), 30);
}

TEST(SeriesGroup, RemovingLeavesTheSeriesDeletingTakesThem) {
    auto kept = Series({0}, {1});
    LSeriesGroup group;
    group.SetName("Cold room");
    EXPECT_STREQ(group.GetName(), "Cold room");
    group.AddSeries(kept.get());
    // Only forgets the pointers; kept still owns its series, which the point count below reads.
    group.RemoveAll();
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_EQ(kept->GetPointCount(), 1);
    // release() gives up ownership, so the group has to free this one. Had kept still been in the
    // group, DeleteAllSeries would free it and its unique_ptr would do so again.
    group.AddSeries(Series({0, 1}, {2, 3}).release());
    group.DeleteAllSeries();  // the sanitiser reports it if the series were left behind
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_EQ(group.GetSeries(0), nullptr);
}

}  // namespace
}  // namespace pallix
