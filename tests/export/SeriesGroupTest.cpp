/*
 * Checks how the points of several series merge into rows by time, and how an export selects
 * series, keeps its parameter record, proposes a name and splits a row time. Series builds small
 * two-channel series in memory, which go into an LSeriesGroup; the export tests wrap that group in
 * a CSeriesGroup. The group is handed raw pointers, so the series stay in unique_ptrs that outlive
 * its use, except where DeleteAllSeries takes one over. An LSeriesMap serves as the cursor that
 * carries the walk's position from one row call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "export/SeriesGroup.h"
#include "graph/LGSeries.h"
#include "graph/LSeriesGroup.h"
#include "platform/LocalTime.h"
#include "services/preferences/ExportPreferences.h"

namespace pallix {
namespace {

// Channel 0 takes the times and channel 1 the values. The point count comes from times alone, so
// values must have the same length. The data range is computed last because it depends on the
// points already being in place.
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
    // The six points give five rows, because both series have a point at 10 and share that row.
    ASSERT_EQ(group.GetRowCount(), 5);

    // Row by row with one cursor, as an export reads them.
    struct Row {
        double time;
        double first, second;
    };
    // Here -1 means that the series has no point at that time. It is compared directly with what
    // GetRowValueAt returns, so no real value in this test may be -1.
    const Row rows[] = {{0, 1, -1}, {5, -1, 50}, {10, 2, 100}, {15, -1, 150}, {20, 3, -1}};
    LSeriesMap map = group.MakeMap();
    for (std::int32_t r = 0; r < 5; ++r) {
        EXPECT_EQ(group.GetRowTimeAt(r, map), rows[r].time) << r;
        EXPECT_EQ(group.GetRowValueAt(r, 0, 1, map), rows[r].first) << r;
        EXPECT_EQ(group.GetRowValueAt(r, 1, 1, map), rows[r].second) << r;
        EXPECT_EQ(group.HasValueAt(r, 0, map), rows[r].first != -1) << r;
        // Channel 0 holds the times, so asking for it gives the row's time where the second series
        // has a point and -1 where it has none. Row 1 gives 5, row 0 gives -1.
        EXPECT_EQ(group.GetRowValueAt(r, 1, 0, map), rows[r].second == -1 ? -1 : rows[r].time);
    }
    // Asked again from behind, the walk starts over with the same answers.
    EXPECT_EQ(group.GetRowTimeAt(1, map), 5);
    // These calls take no cursor. Row 2 is time 10, where the second series holds 100. Row 5 is
    // one past the last, and series 7 does not exist; the two cases answer with different
    // constants.
    EXPECT_EQ(group.GetRowValue(2, 1, 1), 100);
    EXPECT_EQ(group.GetRowValue(5, 0, 1), LSeriesGroup::kPastLastRow);
    EXPECT_EQ(group.GetRowTime(5), LSeriesGroup::kNoRow);
    EXPECT_EQ(group.GetRowValue(0, 7, 1), LSeriesGroup::kNoPoint);

    std::int32_t row = -1;
    // Only an exact time finds a row: 15 is row 3 of 0, 5, 10, 15, 20, while 15.0001 finds none.
    EXPECT_TRUE(group.FindRowAtTime(15, row));
    EXPECT_EQ(row, 3);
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
    // RowTime only reads the row under the cursor and NextRow moves it, so leaving out the step
    // would repeat the first row forever. The loop ends with the cursor behind the last row, which
    // is where the backward walk has to begin.
    while (group.RowTime(map, t)) {
        forward.push_back(t);
        group.NextRow(map);
    }
    // PrevRowTime gives the time of the row before the cursor, so the first answer is 20.
    // Inserting at the front puts the times back in ascending order for the comparison with the
    // forward walk.
    while (group.PrevRowTime(map, t)) {
        backward.insert(backward.begin(), t);
        group.PrevRow(map);
    }
    EXPECT_EQ(forward, (std::vector<double>{0, 5, 10, 15, 20}));
    EXPECT_EQ(backward, forward);
    // Five steps forward and five back leave the cursor on row 0 again.
    EXPECT_EQ(map.GetRow(), 0);
}

TEST(SeriesGroup, EmptyGroupsAndOddTimesEndTheirWalk) {
    LSeriesGroup empty;
    EXPECT_EQ(empty.GetRowCount(), 0);
    EXPECT_EQ(empty.GetRowTime(0), LSeriesGroup::kNoRow);

    // A time that is not a number is a row of its own rather than a walk without end.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto odd = Series({nan, 1, 2}, {0, 1, 2});
    auto plain = Series({1, 3}, {10, 30});
    LSeriesGroup group;
    group.AddSeries(odd.get());
    group.AddSeries(plain.get());
    // The rows are the NaN, 1, 2 and 3; the two series share the row at 1.
    EXPECT_EQ(group.GetRowCount(), 4);

    // A cursor made before a series joined starts afresh.
    LSeriesMap stale(1);
    // Row 3 is time 3, where the second series has its second point, 30.
    EXPECT_EQ(group.GetRowValueAt(3, 1, 1, stale), 30);
}

TEST(SeriesGroup, RemovingLeavesTheSeriesDeletingTakesThem) {
    auto kept = Series({0}, {1});
    LSeriesGroup group;
    group.SetName("Cold room");
    EXPECT_STREQ(group.GetName(), "Cold room");
    group.AddSeries(kept.get());
    // RemoveAll must only forget the pointer: kept still owns the series, and deleting it here
    // would free it twice.
    group.RemoveAll();
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_EQ(kept->GetPointCount(), 1);
    // release gives up the unique_ptr's ownership, so the group's delete is the only one.
    group.AddSeries(Series({0, 1}, {2, 3}).release());
    group.DeleteAllSeries();  // the sanitiser reports it if the series were left behind
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_EQ(group.GetSeries(0), nullptr);
}

// Three series of one graph, each with a description of its own.
struct ThreeSeries {
    // Series i holds the values i and 2i at times 0 and 10, so the last one holds 2 and 4. The
    // group keeps pointers to the series objects themselves, which stay where they are when the
    // vector of unique_ptrs grows.
    ThreeSeries() {
        for (int i = 0; i < 3; ++i) {
            series.push_back(Series({0, 10}, {1.0 * i, 2.0 * i}));
            group.AddSeries(series.back().get());
        }
    }
    // Declared before the group, so the group is destroyed first and never outlives the series it
    // points to.
    std::vector<std::unique_ptr<LGSeries>> series;
    LSeriesGroup group;
};

TEST(ExportSeriesGroup, EverySeriesStartsSelectedAndTheCountFollowsTheFlags) {
    ThreeSeries three;
    // The trailing underscore is needed because export is a C++ keyword.
    CSeriesGroup export_(&three.group);
    EXPECT_EQ(export_.GetSource(), &three.group);
    EXPECT_EQ(export_.GetSeriesCount(), 3);
    EXPECT_EQ(export_.GetSelectedCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(export_.IsSelected(i));

    export_.SelectSeries(1);  // already selected
    EXPECT_EQ(export_.GetSelectedCount(), 3);
    export_.ClearSelection();
    EXPECT_EQ(export_.GetSelectedCount(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(export_.IsSelected(i));
    export_.SelectSeries(2);
    export_.SelectSeries(2);
    export_.SelectSeries(3);  // past the end
    export_.SelectSeries(-1);
    // Of the four calls only the first counts: the second repeats index 2, and 3 and -1 lie
    // outside the three series.
    EXPECT_EQ(export_.GetSelectedCount(), 1);
    EXPECT_TRUE(export_.IsSelected(2));

    // A rebuild selects everything again, also a series added since.
    auto fourth = Series({5}, {5});
    three.group.AddSeries(fourth.get());
    export_.Rebuild();
    EXPECT_EQ(export_.GetSeriesCount(), 4);
    EXPECT_EQ(export_.GetSelectedCount(), 4);

    // A gap in the source gets no entry and is not counted.
    three.group.AddSeries(nullptr);
    export_.Rebuild();
    EXPECT_EQ(export_.GetSeriesCount(), 4);
    EXPECT_EQ(export_.GetSelectedCount(), 4);

    CSeriesGroup empty;
    EXPECT_EQ(empty.GetSource(), nullptr);
    EXPECT_EQ(empty.GetSeriesCount(), 0);
    EXPECT_EQ(empty.GetSelectedCount(), 0);
    // Without a source a rebuild must still work and leave the group empty.
    empty.Rebuild();
    EXPECT_EQ(empty.GetSeriesCount(), 0);
    EXPECT_EQ(empty.GetHeritageTree(0), nullptr);
}

TEST(ExportSeriesGroup, ANewParameterRecordAsksForWhatTheSettingsSay) {
    CSeriesGroup group;
    const CSeriesGroup::CExportThreadParam& p = group.GetExportParam();
    EXPECT_EQ(p.exportGroup, nullptr);
    EXPECT_EQ(p.settings, nullptr);
    EXPECT_EQ(p.pointsPerFile, 0);
    EXPECT_EQ(p.path, "");
    EXPECT_EQ(p.infoWritten, 0);
    EXPECT_EQ(p.dataWritten, 0);
    EXPECT_EQ(p.infoInDataFile, 0);
    EXPECT_EQ(p.contents, 3);
    EXPECT_EQ(p.includeSerialNumbers, 0);
    // The result stays -1 until Finish sets one, so it can be told apart from a finished run that
    // returned 0.
    EXPECT_EQ(p.GetResult(), -1);
    EXPECT_FALSE(p.IsDone());
}

TEST(ExportSeriesGroup, EachGroupHasSettingsOfItsOwnAndResetMakesTheRecordNewAgain) {
    ThreeSeries three;
    CSeriesGroup first(&three.group), second(&three.group);
    EXPECT_NE(&first.GetSettings(), &second.GetSettings());
    EXPECT_EQ(first.GetSettings().m_DataSeparator, ',');
    EXPECT_EQ(first.GetSettings().m_DateStyle, 0);
    first.GetSettings().SetDataSeparator('\t');
    EXPECT_EQ(second.GetSettings().m_DataSeparator, ',');

    // A reference to the group's own record, so Reset is seen to work in place. The lines below
    // move the fields away from their defaults, since a field left alone would pass even if Reset
    // forgot it.
    CSeriesGroup::CExportThreadParam& p = first.GetExportParam();
    LSeriesGroup exportGroup;
    p.exportGroup = &exportGroup;
    p.settings = &first.GetSettings();
    p.pointsPerFile = 300;
    p.path = "/tmp/name";
    p.infoWritten = p.dataWritten = p.infoInDataFile = p.includeSerialNumbers = 1;
    p.contents = CSeriesGroup::CExportThreadParam::kInfoOnly;
    p.dataFileCount = 4;
    p.SetCancelRequested(1);
    // The cancel request and the finished state must be cleared along with the export's own
    // fields, or the next run would start out cancelled or done.
    p.Finish(0);
    EXPECT_EQ(p.Reset(), 0);
    EXPECT_EQ(p.exportGroup, nullptr);
    EXPECT_EQ(p.settings, nullptr);
    EXPECT_EQ(p.pointsPerFile, 0);
    EXPECT_EQ(p.path, "");
    EXPECT_EQ(p.infoWritten + p.dataWritten + p.infoInDataFile + p.includeSerialNumbers, 0);
    EXPECT_EQ(p.contents, CSeriesGroup::CExportThreadParam::kAsSettingsSay);
    EXPECT_EQ(p.dataFileCount, 0);
    EXPECT_FALSE(p.IsCancelRequested());
    EXPECT_FALSE(p.IsDone());
    EXPECT_EQ(p.GetResult(), -1);
}

// Both texts go in with their length, without the terminating zero. Neither pointer may be null,
// because strlen reads them.
CSeriesHeritageData Text(std::int32_t code, const char* name, const char* value) {
    return CSeriesHeritageData(CSeriesHeritageData::kItem, code, 1, 3, name,
                               static_cast<std::uint32_t>(std::strlen(name)), value,
                               static_cast<std::uint32_t>(std::strlen(value)), 1);
}

// The value goes in as the raw bytes of the integer, four of them, and not as digits.
CSeriesHeritageData Number(std::int32_t code, const char* name, std::uint32_t value) {
    return CSeriesHeritageData(CSeriesHeritageData::kItem, code, 1, 9, name,
                               static_cast<std::uint32_t>(std::strlen(name)), &value, sizeof value,
                               1);
}

// A description as the builders make it: the serial number under "Logger Info", the
// logger's description (when given) under "Launch Parameters", after it.
std::unique_ptr<CNAryTree> Description(const char* serial, const char* description) {
    // A null argument leaves its item out, while an empty description still adds an item with
    // empty text. The name test needs both forms. The serial number must be decimal digits, as
    // std::stoul throws on text without a number.
    auto root = std::make_unique<CNAryNode>(Text(0, "Series", "Cooler"));
    CNAryNode& info = root->AddChild(Text(0, "Logger Info", ""));
    if (serial) info.AddChild(Number(kItemSerialNumber, "Serial Number", std::stoul(serial)));
    CNAryNode& launch = root->AddChild(Text(0, "Launch Parameters", ""));
    if (description) launch.AddChild(Text(kItemDescription, "Description", description));
    return std::make_unique<CNAryTree>(std::move(root));
}

TEST(ExportSeriesGroup, TheDefaultNameComesFromTheFirstSeriesDescription) {
    struct Case {
        const char* serial;
        const char* description;
        bool tree;
        const char* name;
    };
    // A description that is not empty wins, with or without a serial number. An empty or absent
    // one falls back to the serial number and the current time, and with neither the name is
    // "Default", whether or not there is a tree.
    const Case cases[] = {
        {"1234567", "Walk-in cooler", true, "Walk-in cooler"},
        {nullptr, "Walk-in cooler", true, "Walk-in cooler"},
        {"1234567", "", true, "DeviceNum 1234567  -  ExportDate 05_23_02 14_07_09"},
        {"1234567", nullptr, true, "DeviceNum 1234567  -  ExportDate 05_23_02 14_07_09"},
        {nullptr, nullptr, true, "Default"},
        {nullptr, nullptr, false, "Default"},
    };
    // 14:07:09 on 23 May 2002, local time.
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 102 and 4 are May 2002.
    when.tm_year = 102;
    when.tm_mon = 4;
    when.tm_mday = 23;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_sec = 9;
    // A negative value leaves it to the conversion to find out whether daylight saving time
    // applies.
    when.tm_isdst = -1;
    const platform::CalTime now = platform::FromLocal(when);
    for (const Case& c : cases) {
        ThreeSeries three;
        if (c.tree) three.series[0]->SetHeritageTree(Description(c.serial, c.description));
        // Only the first series counts.
        three.series[1]->SetHeritageTree(Description("99", "Second"));
        CSeriesGroup group(&three.group);
        // A fixed clock makes the time in the name predictable: 05_23_02 14_07_09.
        group.SetNowFunction([now] { return now; });
        // Filled beforehand to show that DefaultExportName replaces the text and does not append
        // to it.
        std::string name = "left over";
        group.DefaultExportName(name);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(group.ProposedExportName(), c.name);
        EXPECT_EQ(group.GetHeritageTree(0), three.series[0]->GetHeritageTree());
        EXPECT_EQ(group.GetHeritageTree(1), three.series[1]->GetHeritageTree());

        // A named graph proposes its own name.
        three.group.SetName("Cold room");
        // The name is set after the CSeriesGroup was built and still counts, without a rebuild. It
        // goes before the description, the serial number and "Default".
        EXPECT_EQ(group.ProposedExportName(), "Cold room");
    }
    CSeriesGroup none;
    std::string name;
    none.DefaultExportName(name);
    EXPECT_EQ(name, "Default");
}

TEST(ExportSeriesGroup, ARowTimeSplitsIntoWholeSecondsAndAnExactHalf) {
    struct Case {
        double time;
        std::int64_t seconds;
        bool half;
    };
    const Case cases[] = {
        {3600.5, 3600, true},
        {3600.25, 3600, false},
        {3600.0, 3600, false},
        {3600.75, 3600, false},
        {3600.4999999, 3600, false},
        {1021939629.5, 1021939629, true},
        {std::numeric_limits<double>::quiet_NaN(), 0, false},
    };
    for (const Case& c : cases) {
        // The fraction is dropped, not rounded, so 3600.75 gives 3600. The flag is set only for a
        // fraction of exactly 0.5, which a double holds without error; 3600.4999999 does not
        // count. NaN gives 0 seconds and no half.
        const CSeriesGroup::RowTime split = CSeriesGroup::SplitRowTime(c.time);
        EXPECT_EQ(split.seconds, c.seconds) << c.time;
        EXPECT_EQ(split.halfSecond, c.half) << c.time;
    }
}

}  // namespace
}  // namespace pallix
