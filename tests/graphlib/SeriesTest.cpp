/*
 * Tests the series class LGSeries: its ranges, the mapping between data and pixels, hit tests,
 * clipping, drawing, naming and copying. The usual path is to fill channel 0 with times and
 * channel 1 with values, let ComputeDataRange set the displayed and saved ranges, then narrow the
 * displayed one with Show. Drawing tests also need SetRect for the pixel rectangle and SetDC for
 * the painter before they draw, and they end the painter before reading pixels. Markers are
 * checked through a subclass that records them, lines through the ink they leave on an image or
 * the size of a recorded picture.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graph/LGAxis.h"
#include "graph/LGSeries.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::Canvas;

using Points = std::vector<std::pair<double, double>>;

// Fills channel 0 with the times and channel 1 with the values, in the order given. The type
// parameter lets a test put RecordingSeries in place of LGSeries.
template <typename S = LGSeries>
std::unique_ptr<S> MakeSeries(const Points& points) {
    auto s = std::make_unique<S>(2, static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        s->GetChannel(0)->Set(static_cast<std::int32_t>(i), points[i].first);
        s->GetChannel(1)->Set(static_cast<std::int32_t>(i), points[i].second);
    }
    // Has to follow the filling, since both the displayed and the saved range are taken from the
    // points as they stand at this call.
    s->ComputeDataRange();
    return s;
}

// The comparison is exact on all four limits, so expected values must be the very doubles the
// series computes. A range holding a NaN would not even equal itself.
struct Range {
    double xMin, xMax, yMin, yMax;
    bool operator==(const Range&) const = default;
};

// Lets a failed comparison, or a case labelled with its range, print readable limits.
std::ostream& operator<<(std::ostream& os, const Range& r) {
    return os << "x " << r.xMin << ".." << r.xMax << " y " << r.yMin << ".." << r.yMax;
}

// Reads the range the series is drawn with, which Show changes; Saved below reads the one that
// Show leaves alone.
Range Displayed(const LGSeries& s) {
    Range r;
    s.GetRange(r.xMin, r.xMax, r.yMin, r.yMax);
    return r;
}

Range Saved(const LGSeries& s) {
    Range r;
    s.GetSavedRange(r.xMin, r.xMax, r.yMin, r.yMax);
    return r;
}

// The range is taken by value because NormalizeRange writes the ordered and widened limits back
// into its arguments. The caller's range stays as it was, and the displayed range becomes the
// normalized one.
void Show(LGSeries& s, Range r) { s.NormalizeRange(r.xMin, r.xMax, r.yMin, r.yMax); }

// Records the markers instead of drawing them.
struct Mark {
    // Pixel position first, then the shape constant and the size, in the order DrawPointShape
    // receives them, so braces in a test read like the call.
    int x, y, shape, size;
    bool operator==(const Mark&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Mark& m) {
    return os << "(" << m.x << "," << m.y << " shape " << m.shape << " size " << m.size << ")";
}

// Overrides the one call through which the tested markers and crosshair arrows pass, so tests can
// compare positions, shapes and order without looking at pixels. The inherited constructors let
// MakeSeries build it like a plain series.
struct RecordingSeries : test::OneByOne<LGSeries> {
    using OneByOne::OneByOne;
    void DrawPointShape(int x, int y, int shape, int size) override {
        marks.push_back({x, y, shape, size});
    }
    // Grows with each drawing call and is not emptied by the series, so a test clears it between
    // two drawings.
    std::vector<Mark> marks;
};

// A pair with equal ends opens by one each way: values all 5 give 4 to 6, and a single point at
// time 10 gives 9 to 11. Without points the values run from -1 to 1 and the times start at the
// interval, 1000 to 1001 here.
TEST(Series, DataRangeCoversThePointsAndWidensEmptyPairs) {
    struct Case {
        const char* what;
        Points points;
        double interval;
        Range range;
    };
    const Case cases[] = {
        {"no points", {}, 1000, {1000, 1001, -1, 1}},
        {"equal values", {{10, 5}, {20, 5}, {30, 5}}, 0, {10, 30, 4, 6}},
        {"one point", {{10, -2}}, 0, {9, 11, -3, -1}},
        {"spread", {{10, 3}, {20, -7}, {30, 12.5}}, 0, {10, 30, -7, 12.5}},
    };
    for (const Case& c : cases) {
        // Built by hand rather than with MakeSeries, because the interval must be set before
        // ComputeDataRange runs.
        LGSeries s(2, static_cast<std::int32_t>(c.points.size()));
        s.SetInterval(c.interval);
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            s.GetChannel(0)->Set(static_cast<std::int32_t>(i), c.points[i].first);
            s.GetChannel(1)->Set(static_cast<std::int32_t>(i), c.points[i].second);
        }
        s.ComputeDataRange();
        EXPECT_EQ(Displayed(s), c.range) << c.what;
        EXPECT_EQ(Saved(s), c.range) << c.what;
        // The data bounds have to be widened in the same way as the two ranges, not report the
        // bare minimum and maximum.
        Range bounds;
        s.GetDataBounds(bounds.xMin, bounds.xMax, bounds.yMin, bounds.yMax);
        EXPECT_EQ(bounds, c.range) << c.what;
    }
}

// An axis needs two different ends, so where adding or taking away 1 gives the same double again,
// the limit must move to the next number that can be stored. Each end is treated by itself: at
// 2^53 the low end moves by 1 and the high end by 2.
TEST(Series, AnEmptyPairOpensByOneEachWayUnlessOneIsLostInRounding) {
    constexpr double k2To53 = 9007199254740992.0;
    struct Case {
        double value, low, high;
    };
    const Case cases[] = {
        {0, -1, 1},
        {-2.5, -3.5, -1.5},
        // Today's times in seconds.
        {1.7e9, 1.7e9 - 1, 1.7e9 + 1},
        {1e15, 1e15 - 1, 1e15 + 1},
        // From here up, 1 may round away: 2^53 + 1 is 2^53 again, the next number is 2 on.
        {k2To53, k2To53 - 1, k2To53 + 2},
        // Numbers 16 apart: 1e17 +- 1 is 1e17.
        {1e17, 1e17 - 16, 1e17 + 16},
        {-1e17, -1e17 - 16, -1e17 + 16},
    };
    for (const Case& c : cases) {
        // All points at one time with one value, for both pairs.
        auto s = MakeSeries({{c.value, c.value}, {c.value, c.value}, {c.value, c.value}});
        EXPECT_EQ(Displayed(*s), (Range{c.low, c.high, c.low, c.high})) << c.value;
        EXPECT_EQ(Saved(*s), (Range{c.low, c.high, c.low, c.high})) << c.value;
        // The same widening must happen when the equal pair is passed in by a caller, and the
        // result comes back through the same variables.
        double x0 = c.value, x1 = c.value, y0 = c.value, y1 = c.value;
        s->NormalizeRange(x0, x1, y0, y1);
        EXPECT_EQ((Range{x0, x1, y0, y1}), (Range{c.low, c.high, c.low, c.high})) << c.value;
    }
}

// Times 50 and 20 are swapped to 20 and 50, and the equal values 3 and 3 open to 2 and 4. The
// saved range keeps the 0 to 10 of the data until SetSavedRange replaces it, which normalizes its
// limits too and moves the displayed range along.
TEST(Series, NormalizeOrdersAndWidensAndOnlySetSavedRangeKeepsIt) {
    auto s = MakeSeries({{0, 0}, {10, 10}});
    double x0 = 50, x1 = 20, y0 = 3, y1 = 3;
    s->NormalizeRange(x0, x1, y0, y1);
    EXPECT_EQ((Range{x0, x1, y0, y1}), (Range{20, 50, 2, 4}));
    EXPECT_EQ(Displayed(*s), (Range{20, 50, 2, 4}));
    EXPECT_EQ(Saved(*s), (Range{0, 10, 0, 10}));
    s->SetSavedRange(7, 7, 9, -9);
    EXPECT_EQ(Displayed(*s), (Range{6, 8, -9, 9}));
    EXPECT_EQ(Saved(*s), (Range{6, 8, -9, 9}));
}

// Fixes the state that other tests build on: lines on, with steps, markers, crosshair, highlight
// and limit lines off. A test that switches on one feature relies on the rest staying quiet.
TEST(Series, DefaultsOfANewSeries) {
    LGSeries s(2, 5);
    EXPECT_EQ(s.GetPointCount(), 5);
    EXPECT_EQ(s.GetChannelCount(), 2);
    EXPECT_EQ(s.GetChannel(0)->GetLength(), 5);
    // Channels count from 0, so with two of them index 2 is past the end and must give null.
    EXPECT_EQ(s.GetChannel(2), nullptr);
    EXPECT_STREQ(s.GetAxisTitle(), "#");
    EXPECT_EQ(s.GetHighLimit(), 100.0);
    EXPECT_EQ(s.GetLowLimit(), 0.0);
    EXPECT_EQ(s.GetMarkerShape(), kShapeDot);
    EXPECT_EQ(s.GetMarkerSize(), 3);
    EXPECT_TRUE(s.GetShowLines());
    EXPECT_FALSE(s.GetShowSteps() || s.GetShowMarkers() || s.GetShowCrosshair() ||
                 s.GetShowHighlight() || s.GetShowLimitLines());
    EXPECT_EQ(s.GetMarkerSpacing(), 0);
    EXPECT_EQ(s.GetAxis(0), nullptr);
    EXPECT_EQ(s.GetAxis(1), nullptr);
    EXPECT_EQ(s.GetHeritageTree(), nullptr);
    // Flags have an index 2 although the series has only two channels, so they are not simply one
    // per channel.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.GetChannelFlag(i), 0);
    s.SetChannelFlag(2, 1);
    EXPECT_EQ(s.GetChannelFlag(2), 1);
    s.ClearChannelFlags();
    EXPECT_EQ(s.GetChannelFlag(2), 0);
}

// The rectangle is given as top, left, bottom, right. Its 400 columns cover 100 time units, so
// time 25 lies at 100 + 25 * 4 = 200. Its 200 rows cover 50 value units and count downward, so
// value 12.5 lies at 210 - 12.5 * 4 = 160.
TEST(Series, PixelsAndDataMapBothWaysWithin16Bits) {
    auto s = MakeSeries({{0, 0}, {100, 50}});
    s->SetRect({10, 100, 210, 500});
    EXPECT_EQ(s->TimeToPixel(0), 100);
    EXPECT_EQ(s->TimeToPixel(25), 200);
    EXPECT_EQ(s->TimeToPixel(100), 500);
    EXPECT_EQ(s->ValueToPixel(50), 10);
    EXPECT_EQ(s->ValueToPixel(0), 210);
    EXPECT_EQ(s->ValueToPixel(12.5), 160);
    EXPECT_DOUBLE_EQ(s->PixelToTime(300), 50);
    EXPECT_DOUBLE_EQ(s->PixelToValue(110), 25);
    EXPECT_DOUBLE_EQ(s->PixelToX(200), 25);
    EXPECT_DOUBLE_EQ(s->PixelToY(160), 12.5);
    // Far off the plot the pixel stays at the edge of the range instead of wrapping.
    EXPECT_EQ(s->TimeToPixel(1e9), 32767);
    // A very low value ends at the positive limit, because rows grow downward while values grow
    // upward.
    EXPECT_EQ(s->TimeToPixel(-1e9), -32768);
    EXPECT_EQ(s->ValueToPixel(-1e9), 32767);

    int x, y;
    // Point 1 is at the top right corner of the range, and the edges still count as visible.
    EXPECT_TRUE(s->PointToPixel(1, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(500, 10));
    Show(*s, {0, 50, 0, 50});
    // With times up to 50 the point at 100 is out of sight. The next call asks for index 2, which
    // does not exist, and must also give false.
    EXPECT_FALSE(s->PointToPixel(1, x, y));
    EXPECT_FALSE(s->PointToPixel(2, x, y));
}

// The points just outside are needed so that the lines leading to them are drawn up to the edge.
// With a point at each whole time, 20 to 30 gives 19 to 31. Edges between points, 20.5 to 30.5,
// give 20 to 32, so the right end can lie one point further than the first one outside.
TEST(Series, VisibleIndexRangeReachesOnePointPastEachEdge) {
    Points points;
    for (int i = 0; i <= 100; ++i) points.push_back({i, 0});
    auto s = MakeSeries(points);
    struct Case {
        Range range;
        std::int32_t first, last;
    };
    for (const Case c : {Case{{20, 30, -1, 1}, 19, 31}, Case{{20.5, 30.5, -1, 1}, 20, 32},
                         Case{{-50, 5, -1, 1}, 0, 6}, Case{{95, 500, -1, 1}, 94, 100},
                         Case{{200, 300, -1, 1}, 100, 100}}) {
        // The range 200 to 300 lies wholly past the data, and both indexes must then stay on the
        // last point, 100, instead of running beyond the array.
        Show(*s, c.range);
        std::int32_t first, last;
        s->GetVisibleIndexRange(first, last);
        EXPECT_EQ(std::pair(first, last), std::pair(c.first, c.last)) << c.range;
    }
    // Fewer than three points: all of them, wherever the range is.
    for (const Points& few : {Points{{0, 0}, {10, 1}}, Points{{5, 5}}, Points{}}) {
        auto f = MakeSeries(few);
        Show(*f, {1000, 2000, -1, 1});
        std::int32_t first, last;
        f->GetVisibleIndexRange(first, last);
        // For an empty series this is first 0 and last -1, so a loop from first to last does
        // nothing.
        EXPECT_EQ(std::pair(first, last), std::pair(0, static_cast<std::int32_t>(few.size()) - 1));
    }
}

// Indexes 2, 3 and 4 all have time 2, the right edge. A search that stopped at one of them would
// lose the vertical line through the others, so the last index must be 5, the first point after
// them.
TEST(Series, PointsSharingTheRightEdgeTimeAreAllInTheVisibleRange) {
    auto s = MakeSeries({{0, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {4, 0}});
    Show(*s, {0, 2, -1, 3});
    std::int32_t first, last;
    s->GetVisibleIndexRange(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
}

// ClipSegment moves the ends in place and tells for each end whether it was cut. The slanted line
// from (2,8) to (6,12) rises one for one and meets the top at (4,10). The line from (8,12) to
// (12,8) touches the range only at (10,10), which still counts as visible, with both ends moved to
// that point.
TEST(Series, SegmentsAreClippedToTheDisplayedRange) {
    LGSeries s(2, 0);
    Show(s, {0, 10, 0, 10});
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        bool visible, startMoved, endMoved;
        double cx0, cy0, cx1, cy1;
    };
    const Case cases[] = {
        {"inside", 1, 1, 9, 9, true, false, false, 1, 1, 9, 9},
        {"out left", -10, 5, 5, 5, true, true, false, 0, 5, 5, 5},
        {"out right", 5, 5, 20, 5, true, false, true, 5, 5, 10, 5},
        {"out bottom", 5, 5, 5, -5, true, false, true, 5, 5, 5, 0},
        {"in from top", 5, 20, 5, 5, true, true, false, 5, 10, 5, 5},
        {"across", -5, -5, 15, 15, true, true, true, 0, 0, 10, 10},
        {"slanted across top", 2, 8, 6, 12, true, false, true, 2, 8, 4, 10},
        {"wholly above", 0, 11, 10, 12, false, false, false, 0, 0, 0, 0},
        {"touches a corner", 8, 12, 12, 8, true, true, true, 10, 10, 10, 10},
        {"misses a corner", 9, 12, 12, 9, false, false, false, 0, 0, 0, 0},
        {"along the edge", -5, 10, 5, 10, true, true, false, 0, 10, 5, 10},
        {"degenerate inside", 3, 3, 3, 3, true, false, false, 3, 3, 3, 3},
        {"degenerate on the edge", 10, 0, 10, 0, true, false, false, 10, 0, 10, 0},
        {"degenerate outside", 11, 3, 11, 3, false, false, false, 0, 0, 0, 0},
        {"not a number", 5, NAN, 20, 5, false, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        // Both flags start as true, so a visible segment passes only if ClipSegment itself clears
        // the flag of an end it did not move.
        bool startMoved = true, endMoved = true;
        const bool visible = s.ClipSegment(x0, y0, x1, y1, startMoved, endMoved);
        EXPECT_EQ(visible, c.visible) << c.what;
        // For a rejected segment only the return value matters; coordinates and flags are not
        // compared.
        if (!visible) continue;
        EXPECT_EQ(startMoved, c.startMoved) << c.what;
        EXPECT_EQ(endMoved, c.endMoved) << c.what;
        EXPECT_DOUBLE_EQ(x0, c.cx0) << c.what;
        EXPECT_DOUBLE_EQ(y0, c.cy0) << c.what;
        EXPECT_DOUBLE_EQ(x1, c.cx1) << c.what;
        EXPECT_DOUBLE_EQ(y1, c.cy1) << c.what;
    }
}

// Range 0..100 both ways over a 401-pixel square: 4 pixels a unit.
std::unique_ptr<RecordingSeries> MarkerSeries(const Points& points, Canvas& canvas) {
    // The canvas comes from the caller because the series is given a pointer to its painter, so
    // the canvas has to live as long as the series draws.
    auto s = MakeSeries<RecordingSeries>(points);
    s->SetRect({0, 0, 400, 400});
    Show(*s, {0, 100, 0, 100});
    s->SetDC(&canvas.painter);
    s->SetShowMarkers(true);
    return s;
}

// Time 10.15 lies at 40.6 pixels and must still count as column 40, as its expected mark on row
// 160 shows. The point at time 10.3 shares row 200 but lies in column 41, so it is drawn again:
// rows are remembered for one column only.
TEST(Series, MarkersSharingARowInOneColumnAreDrawnOnce) {
    Canvas canvas;
    // Three points in column 40 on row 200, one on another row, one in the next column,
    // one outside the range.
    auto s = MarkerSeries(
        {{10, 50}, {10.05, 49.95}, {10.1, 49.9}, {10.15, 60}, {10.3, 50}, {10.4, 150}}, canvas);
    s->SetMarkerShape(kShapeSquare);
    s->DrawMarkers();
    const std::vector<Mark> expected = {
        {40, 200, kShapeSquare, 3}, {40, 160, kShapeSquare, 3}, {41, 200, kShapeSquare, 3}};
    EXPECT_EQ(s->marks, expected);

    // The printer gets every visible point.
    s->marks.clear();
    // Five of the six points are in range; the one with value 150 is not. The three that fall on
    // the same pixel are all printed.
    s->PrintMarkers();
    EXPECT_EQ(s->marks.size(), 5u);

    // A rectangle printed upward has no rows to keep.
    s->marks.clear();
    s->SetRect({400, 0, 0, 400});
    s->DrawMarkers();
    EXPECT_TRUE(s->marks.empty());
}

TEST(Series, MarkerSpacingSkipsMarkersTooCloseToTheLastDrawn) {
    Canvas canvas;
    // Columns 100, 105, 110, 111, 121, 122, 140.
    Points points;
    // The size is read before the point is added, so the values run 50, 51, 52 and so on.
    for (const double x : {25.0, 26.25, 27.5, 27.75, 30.25, 30.5, 35.0})
        points.push_back({x, 50.0 + static_cast<double>(points.size())});
    auto s = MarkerSeries(points, canvas);
    s->SetMarkerSpacing(10);
    // Returns the recorded columns and empties the list, so each comparison sees only the drawing
    // just before it.
    const auto columns = [&] {
        std::vector<int> xs;
        for (const Mark& m : s->marks) xs.push_back(m.x);
        s->marks.clear();
        return xs;
    };
    s->DrawMarkers();
    // The distance must be more than the spacing of 10, measured from the last marker drawn.
    // Column 110 is exactly 10 from 100 and is skipped, 111 is drawn, then 121 is skipped against
    // 111 and 122 is drawn.
    EXPECT_EQ(columns(), (std::vector<int>{100, 111, 122, 140}));
    s->PrintMarkers();
    EXPECT_EQ(columns(), (std::vector<int>{100, 111, 122, 140}));
    // Without lines nothing is thinned.
    s->SetShowLines(false);
    s->DrawMarkers();
    EXPECT_EQ(columns().size(), points.size());
}

// A time halfway between two points goes to the later one: 5 gives index 1. Times before the first
// or after the last point give that end point, and only an exact match returns true.
TEST(Series, NearestPointByTime) {
    auto s = MakeSeries({{0, 1}, {10, 2}, {20, 3}, {30, 4}});
    struct Case {
        double t;
        std::int32_t index;
        bool exact;
    };
    for (const Case c :
         {Case{-5, 0, false}, Case{0, 0, true}, Case{4, 0, false}, Case{5, 1, false},
          Case{6, 1, false}, Case{10, 1, true}, Case{14, 1, false}, Case{16, 2, false},
          Case{24, 2, false}, Case{26, 3, false}, Case{30, 3, true}, Case{100, 3, false}}) {
        // Starts at an index no point has, to show that the nearest index is written even when the
        // result is false.
        std::int32_t index = -1;
        EXPECT_EQ(s->FindPointAtTime(c.t, index), c.exact) << c.t;
        EXPECT_EQ(index, c.index) << c.t;
    }

    // Hit tests take the pixel's time; the point must be in sight.
    s->SetRect({0, 0, 100, 300});
    Show(*s, {0, 30, 0, 3.5});
    std::int32_t index;
    // Ten pixels are one time unit, so column 95 is time 9.5 and the nearest point is index 1 with
    // value 2, in sight.
    EXPECT_TRUE(s->HitTestPoint(index, 95, 50));
    EXPECT_EQ(index, 1);
    // Column 290 is time 29 and leads to index 3, whose value 4 is above the shown 3.5. The answer
    // is false, yet the index is still filled in.
    EXPECT_FALSE(s->HitTestPoint(index, 290, 50));
    EXPECT_EQ(index, 3);
}

// At column 270, time 27, the line from (20,0) to (30,4) gives 0.7 * 4 = 2.8, while a step keeps
// the 0 of the point before it. Exactly on a point, as at column 100, both ways give that point's
// value.
TEST(Series, PixelToPointInterpolatesOrHoldsTheStep) {
    auto s = MakeSeries({{0, 0}, {10, 10}, {20, 0}, {30, 4}});
    s->SetRect({0, 0, 100, 300});
    Show(*s, {0, 30, 0, 10});
    struct Case {
        int x;
        bool steps;
        bool ok;
        double time, value;
    };
    const Case cases[] = {
        {50, false, true, 5, 5},     {50, true, true, 5, 0},    {100, false, true, 10, 10},
        {100, true, true, 10, 10},   {150, false, true, 15, 5}, {150, true, true, 15, 10},
        {270, false, true, 27, 2.8}, {270, true, true, 27, 0},
    };
    for (const Case& c : cases) {
        s->SetShowSteps(c.steps);
        double time, value;
        EXPECT_EQ(s->PixelToPoint(time, value, c.x, 10), c.ok) << c.x << " " << c.steps;
        EXPECT_NEAR(time, c.time, 1e-9) << c.x << " " << c.steps;
        EXPECT_NEAR(value, c.value, 1e-9) << c.x << " " << c.steps;
    }

    // Past the last point the point itself comes back, and false.
    Show(*s, {0, 40, 0, 10});
    double time, value;
    // Over 40 time units column 290 is about time 38.7, later than the last point at 30.
    EXPECT_FALSE(s->PixelToPoint(time, value, 290, 10));
    EXPECT_EQ(std::pair(time, value), std::pair(30.0, 4.0));
    // The nearest point out of sight: false with the pixel's own coordinates.
    Show(*s, {0, 30, 5, 10});
    // Column 200 is time 20, where the point has value 0, below the shown 5 to 10. Row 0 is the
    // top of the rectangle, hence the value 10.
    EXPECT_FALSE(s->PixelToPoint(time, value, 200, 0));
    EXPECT_DOUBLE_EQ(time, 20);
    EXPECT_DOUBLE_EQ(value, 10);
}

// The chosen point is (50,50). In sight it gets the crosshair and four arrows on the edges
// pointing inward at it. Out of sight in one direction it gets a single arrow on that edge
// pointing outward, and out of sight in both directions nothing. The marks are compared in drawing
// order, the crosshair first.
TEST(Series, CrosshairArrowsPointAtThePointOrOutwardBeyondAnEdge) {
    Canvas canvas;
    auto s = MakeSeries<RecordingSeries>({{0, 0}, {50, 50}, {100, 100}});
    s->SetRect({0, 0, 400, 400});
    s->SetDC(&canvas.painter);
    s->SetCrosshairIndex(1);
    struct Case {
        const char* what;
        Range range;
        std::vector<Mark> marks;
    };
    const Case cases[] = {
        {"inside",
         {0, 100, 0, 100},
         {{200, 200, kShapeCrosshair, 4},
          {200, 400, kShapeArrowUp, 2},
          {200, 0, kShapeArrowDown, 2},
          {400, 200, kShapeArrowLeft, 2},
          {0, 200, kShapeArrowRight, 2}}},
        {"below", {0, 100, 60, 100}, {{200, 400, kShapeArrowDown, 2}}},
        {"above", {0, 100, 0, 40}, {{200, 0, kShapeArrowUp, 2}}},
        {"left of the range", {60, 100, 0, 100}, {{0, 200, kShapeArrowLeft, 2}}},
        {"right of the range", {0, 40, 0, 100}, {{400, 200, kShapeArrowRight, 2}}},
        {"beyond a corner", {60, 100, 60, 100}, {}},
    };
    for (const Case& c : cases) {
        Show(*s, c.range);
        s->marks.clear();
        s->DrawCrosshairMarker();
        EXPECT_EQ(s->marks, c.marks) << c.what;
    }
    // With markers on the crosshair grows round the marker.
    Show(*s, {0, 100, 0, 100});
    s->SetShowMarkers(true);
    s->marks.clear();
    s->DrawCrosshairMarker();
    ASSERT_FALSE(s->marks.empty());
    // The crosshair is size 6 here against 4 without markers, so it stays visible around a marker.
    EXPECT_EQ(s->marks[0], (Mark{200, 200, kShapeCrosshair, 6}));
}

// The data line is switched off so that the probed pixels can only come from the limits and the
// crosshair. Column 60 is clear of the crosshair line at column 150, and row 20 is clear of the
// limit lines at rows 50 and 150.
TEST(Series, LimitLinesAreBlueLowAndRedHighAndTheCrosshairLineRed) {
    Canvas canvas;
    auto s = MakeSeries({{0, 0}, {50, 50}, {100, 100}});
    s->SetRect({0, 0, 200, 300});
    s->SetDC(&canvas.painter);
    s->SetShowLines(false);
    s->SetShowLimitLines(true);
    s->SetLowLimit(25);
    s->SetHighLimit(75);
    s->SetShowCrosshair(true);
    s->SetCrosshairIndex(1);
    s->Draw();
    canvas.End();
    EXPECT_EQ(canvas.image.pixel(60, s->ValueToPixel(25)), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.image.pixel(60, s->ValueToPixel(75)), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.image.pixel(150, 20), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.image.pixel(60, 20), qRgb(255, 255, 255));

    // A limit outside the range draws nothing.
    Canvas other;
    s->SetDC(&other.painter);
    s->SetShowCrosshair(false);
    s->SetHighLimit(150);
    s->SetLowLimit(-1);
    s->Draw();
    other.End();
    // Looks down the whole column, because a limit wrongly held at the edge of the plot would show
    // on its first or last row.
    for (int y = 0; y < other.image.height(); ++y)
        ASSERT_EQ(other.image.pixel(60, y), qRgb(255, 255, 255)) << y;
}

// Every switched-on feature has to cope with having no point to refer to, including the crosshair,
// which has no valid index here.
TEST(Series, AnEmptySeriesDrawsNothing) {
    Canvas canvas;
    LGSeries s(2, 0);
    s.ComputeDataRange();
    s.SetRect({0, 0, 300, 400});
    s.SetDC(&canvas.painter);
    s.SetShowMarkers(true);
    s.SetShowCrosshair(true);
    s.SetShowLimitLines(true);
    s.Draw();
    s.DrawSelectionHandles();
    canvas.End();
    // The comparison needs the same size and format, and a new QImage has undefined pixels until
    // it is filled.
    QImage white(canvas.image.size(), canvas.image.format());
    white.fill(Qt::white);
    EXPECT_EQ(canvas.image, white);
}

// The line is level, so the inked rows in one column are the width of the pen.
TEST(Series, SelectionHandlesRedrawTheLineThreePixelsWide) {
    Canvas canvas;
    auto s = MakeSeries({{0, 50}, {50, 50}, {100, 50}});
    Show(*s, {0, 100, 0, 100});
    s->SetRect({0, 0, 200, 300});
    s->SetDC(&canvas.painter);
    s->DrawSelectionHandles();
    canvas.End();
    int rows = 0;
    for (int y = 0; y < canvas.image.height(); ++y)
        rows += canvas.image.pixel(150, y) != qRgb(255, 255, 255);
    EXPECT_EQ(rows, 3);
}

// Both lengths are counted without the terminating zero. The numbers that are the same for each
// entry are fixed here, so callers give only the category, the name and the text.
CSeriesHeritageData Entry(std::int32_t category, const char* name, const char* text) {
    return CSeriesHeritageData(category, 0, 1, 3, name,
                               static_cast<std::uint32_t>(std::strlen(name)), text,
                               static_cast<std::uint32_t>(std::strlen(text)), 1);
}

// AddChild returns the new node, which lets the two entries be hung below it. The root is moved
// into the tree last, once its children are in place, and the local pointer is empty afterwards.
std::unique_ptr<CNAryTree> DescriptionTree() {
    auto root = std::make_unique<CNAryNode>(Entry(1, "Series", "Oven"));
    CNAryNode& info = root->AddChild(Entry(4, "Series Info", "Information"));
    info.AddChild(Entry(3, "Points Used", "3"));
    info.AddChild(Entry(3, "Duration", "00:00:20.0"));
    root->AddChild(Entry(4, "Logger Info", "Logger"));
    return std::make_unique<CNAryTree>(std::move(root));
}

// Label and value of every entry, depth first.
std::vector<std::string> Entries(CNAryTree& tree) {
    std::vector<std::string> texts;
    // The position of the walk is kept in the tree, so the tree cannot be const, and each listing
    // must start the walk anew. NextNode ends it with null.
    tree.StartWalk();
    while (CNAryNode* node = tree.NextNode())
        texts.push_back(std::string(node->GetValue().GetLabel()) + "=" +
                        node->GetValue().GetValueText());
    return texts;
}

TEST(Series, SetNameAlsoNamesTheSeriesEntryOfTheTree) {
    auto s = MakeSeries({{0, 1}});
    // The name is split into two literals because F is a hexadecimal digit and would otherwise be
    // read as part of the escape. There is no tree yet, so SetName must work without one.
    s->SetName(
        "Freezer \xB0"
        "F");
    EXPECT_STREQ(s->GetName(),
                 "Freezer \xB0"
                 "F");
    s->SetHeritageTree(DescriptionTree());
    // With the tree attached, the new name has to reach its first entry, which held Oven, and
    // leave the other four alone.
    s->SetName("Fridge");
    EXPECT_STREQ(s->GetName(), "Fridge");
    const std::vector<std::string> expected = {"Series=Fridge", "Series Info=Information",
                                               "Points Used=3", "Duration=00:00:20.0",
                                               "Logger Info=Logger"};
    EXPECT_EQ(Entries(*s->GetHeritageTree()), expected);
}

// Runs twice, because channel flag 2 decides whether the limits are copied: 30 and -5 with the
// flag, the defaults 100 and 0 without it.
TEST(Series, ACopyKeepsPointsFlagsLoggerLimitsAndADeepTree) {
    // Declared outside the loop so that it outlives each source series that points to it.
    LGValueAxis axis(kSideLeft, "Temperature", 0, 10);
    for (const bool fromLogger : {false, true}) {
        auto source = MakeSeries({{0, 1}, {10, 2}, {20, 7}});
        source->SetInterval(10);
        source->SetHeritageTree(DescriptionTree());
        source->SetName("Oven");
        source->SetAxis(1, &axis);
        source->SetChannelFlag(0, 1);
        source->SetChannelFlag(2, fromLogger);
        source->SetHighLimit(30);
        source->SetLowLimit(-5);
        source->SetShowMarkers(true);
        source->SetShowLines(false);
        source->SetColor({0x7F00, 0, 0});
        // Narrows the source's display so that the copy can be seen to return to the full data, 0
        // to 20 and 1 to 7.
        Show(*source, {5, 15, 0, 3});

        LGSeries copy(*source);
        EXPECT_STREQ(copy.GetName(), "Copy of Oven");
        // The title is carried over as text, while the axis itself is not: GetAxis(1) on the copy
        // is null below.
        EXPECT_STREQ(copy.GetAxisTitle(), "Temperature");
        EXPECT_EQ(copy.GetPointCount(), 3);
        EXPECT_EQ(copy.GetTime(2), 20);
        EXPECT_EQ(copy.GetValue(2, 1), 7);
        EXPECT_EQ(copy.GetInterval(), 10);
        EXPECT_EQ(copy.GetChannelFlag(0), 1);
        EXPECT_EQ(copy.GetChannelFlag(2), fromLogger ? 1 : 0);
        // Limits from the logger travel with the data; the display starts afresh.
        EXPECT_EQ(copy.GetHighLimit(), fromLogger ? 30 : 100);
        EXPECT_EQ(copy.GetLowLimit(), fromLogger ? -5 : 0);
        EXPECT_FALSE(copy.GetShowMarkers());
        EXPECT_TRUE(copy.GetShowLines());
        EXPECT_EQ(copy.GetColor(), LGColor::Black());
        EXPECT_EQ(copy.GetAxis(1), nullptr);
        EXPECT_EQ(Displayed(copy), (Range{0, 20, 1, 7}));
        EXPECT_EQ(Saved(copy), (Range{0, 20, 1, 7}));

        // The copy owns its points and its tree.
        source->GetChannel(1)->Set(2, -100);
        EXPECT_EQ(copy.GetValue(2, 1), 7);
        ASSERT_NE(copy.GetHeritageTree(), nullptr);
        EXPECT_NE(copy.GetHeritageTree()->GetRoot(), source->GetHeritageTree()->GetRoot());
        // The copy's tree must match the source's except for the first entry, which carries the
        // new name. The source's own entry has to stay Oven.
        std::vector<std::string> expected = Entries(*source->GetHeritageTree());
        expected[0] = "Series=Copy of Oven";
        EXPECT_EQ(Entries(*copy.GetHeritageTree()), expected);
        EXPECT_EQ(Entries(*source->GetHeritageTree())[0], "Series=Oven");
        // Destroying the source shows that no node of the copy's tree belongs to it.
        source.reset();
        EXPECT_EQ(Entries(*copy.GetHeritageTree()), expected);
    }
}

// Inked rows of each column.
std::vector<std::vector<int>> InkByColumn(const QImage& image) {
    std::vector<std::vector<int>> columns(image.width());
    // Going through the rows from top to bottom leaves each column's list in ascending order,
    // which the binary search in Unmatched depends on.
    for (int y = 0; y < image.height(); ++y) {
        // Reading a line as QRgb requires an image with 32 bits a pixel.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != qRgb(255, 255, 255)) columns[x].push_back(y);
    }
    return columns;
}

// What a recorded picture spends on one line.
int LineBytes() {
    QPicture picture;
    QPainter painter(&picture);
    // Recording a thousand lines makes the fixed part of the picture count for little in the
    // average. The added 1 makes up for the integer division.
    painter.drawLines(QVector<QLine>(1000, QLine(1, 2, 3, 4)));
    painter.end();
    return picture.size() / 1000 + 1;
}

// Rows of a that have no row of b within one pixel.
int Unmatched(const std::vector<int>& a, const std::vector<int>& b) {
    int missing = 0;
    for (const int y : a) {
        // Finds the first row not above y - 1, which is a match if it is at most y + 1. With rows
        // 10 and 20 in b, y = 12 finds 20, beyond 13, and counts as missing. The list b must be
        // sorted.
        const auto it = std::lower_bound(b.begin(), b.end(), y - 1);
        if (it == b.end() || *it > y + 1) ++missing;
    }
    return missing;
}

// The NaN at time 1 and the infinity at time 4 must not enter the range, so the values run from 40
// to 90. They must break the line only where they stand, leaving the finite points after them to
// be drawn.
TEST(Series, NumbersThatAreNotFiniteBreakTheLineButNotTheRangeOrThePlot) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    auto s = MakeSeries(
        {{0, 50}, {0.5, 50}, {1, kNaN}, {2, 90}, {3, 40}, {4, kInf}, {5, 45}, {1000, 50}});
    EXPECT_EQ(Displayed(*s), (Range{0, 1000, 40, 90}));
    s->SetRect({20, 0, 119, 99});
    Show(*s, {0, 1000, 0, 100});
    for (const bool merged : {true, false}) {
        // The plot takes rows 20 to 119 of 140, which leaves empty rows above it where a line
        // toward infinity would show.
        Canvas screen(100, 140);
        s->SetDC(&screen.painter);
        merged ? s->DrawLines() : s->PrintLines();
        screen.End();
        const auto columns = InkByColumn(screen.image);
        // Ten time units a pixel: the first column reaches the point at 90 after the gap.
        ASSERT_FALSE(columns[0].empty()) << merged;
        // Value 90 lies a tenth of the 99 rows below the top, at about row 30, so ink must begin
        // by row 31.
        EXPECT_LE(columns[0].front(), 20 + 11) << merged;
        // Nothing above the plot, though one value is infinite.
        for (const auto& column : columns) {
            if (!column.empty()) {
                EXPECT_GE(column.front(), 20) << merged;
            }
        }
    }
    // A constant beyond 2^53 still gets a range that opens.
    auto huge = MakeSeries({{0, 1e17}, {1, 1e17}});
    // Adding 1 to 1e17 gives 1e17 again, so the range opens only if the limits move by a whole
    // step of the number format.
    const Range r = Displayed(*huge);
    EXPECT_LT(r.yMin, 1e17);
    EXPECT_GT(r.yMax, 1e17);
}

// Compares the merged screen drawing with the printing calls, which draw each segment. The 60000
// time units shown hold 120000 points, about 150 for each pixel column, so merging has a lot to
// do.
TEST(Series, ScreenDrawingOfManyPointsMatchesDrawingEverySegment) {
    // The fixed seed repeats the same data on each run with one standard library, but the normal
    // distribution may turn it into other numbers on another.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.15);
    Points points;
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i)
        points.push_back({i * 0.5, std::sin(i * 0.0002) + noise(random) + (i % 5000 == 0) * 3});
    auto s = MakeSeries(points);
    s->SetRect({0, 0, 399, 799});
    // Some of the series runs off the top and bottom and past both ends.
    Show(*s, {20000, 80000, -1.2, 1.2});
    for (const bool steps : {false, true}) {
        s->SetShowSteps(steps);
        Canvas screen(800, 400), printed(800, 400);
        s->SetDC(&screen.painter);
        s->Draw();
        s->SetDC(&printed.painter);
        steps ? s->PrintSteps() : s->PrintLines();
        screen.End();
        printed.End();
        const auto a = InkByColumn(screen.image), b = InkByColumn(printed.image);
        int columns = 0, differing = 0;
        for (int x = 0; x < 800; ++x) {
            columns += !b[x].empty();
            // Checked in both directions: the screen may neither add ink the full drawing lacks
            // nor lose ink it has, beyond one row of rounding.
            EXPECT_EQ(Unmatched(a[x], b[x]), 0) << "column " << x << " steps " << steps;
            EXPECT_EQ(Unmatched(b[x], a[x]), 0) << "column " << x << " steps " << steps;
            if (a[x] != b[x]) ++differing;
        }
        // The last point is a spike off the top: only a step reaches the last column.
        EXPECT_EQ(columns, steps ? 800 : 799);
        // A one-row difference is accepted, but only in a few of the 800 columns, so a general
        // shift would still fail.
        EXPECT_LE(differing, 8) << "steps " << steps;

        // A few lines per column, not one per point.
        QPicture merged, every;
        QPainter onMerged(&merged);
        s->SetDC(&onMerged);
        // Only the lines or steps are recorded, yet the replay can equal the image made by Draw,
        // since no markers, limits or crosshair are switched on.
        steps ? s->DrawSteps() : s->DrawLines();
        onMerged.end();
        QPainter onEvery(&every);
        s->SetDC(&onEvery);
        steps ? s->PrintSteps() : s->PrintLines();
        // The painter must be ended before the picture's size is read, as the recording is
        // complete only then.
        onEvery.end();
        // Allows four lines a column on average, whatever the number of points.
        EXPECT_LT(merged.size(), 4 * 800 * LineBytes()) << "steps " << steps;
        // On an image the screen fills its vertical lines as rectangles: the same pixels
        // as the lines themselves, which a recorded picture keeps.
        QImage replayed(800, 400, QImage::Format_RGB32);
        replayed.fill(Qt::white);
        QPainter onReplayed(&replayed);
        onReplayed.drawPicture(0, 0, merged);
        onReplayed.end();
        EXPECT_EQ(replayed, screen.image) << "steps " << steps;
        EXPECT_GT(every.size(), 20 * merged.size()) << "steps " << steps;
    }
}

// Six units over 300 pixels make 50 pixels a unit. A radius of 2 is therefore 100 pixels around
// the middle at 150, from 50 to 250 each way.
TEST(Series, DrawTestCircleDrawsARadiusOfTwoUnits) {
    Canvas canvas(300, 300);
    LGSeries s(2, 0);
    s.SetRect({0, 0, 300, 300});
    Show(s, {-3, 3, -3, 3});
    s.SetDC(&canvas.painter);
    s.DrawTestCircle();
    canvas.End();
    // Starts empty and grows by each inked pixel, ending as the box around the circle.
    QRect ink;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (canvas.image.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
    EXPECT_NEAR(ink.left(), 50, 1);
    EXPECT_NEAR(ink.right(), 250, 1);
    EXPECT_NEAR(ink.top(), 50, 1);
    EXPECT_NEAR(ink.bottom(), 250, 1);
}

// Makes a picture to look at and checks no pixels. Three series share one rectangle and one
// painter, and each keeps its own range.
TEST(Series, ScreenshotOfLinesStepsMarkersCrosshairAndLimits) {
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const LGRect plot{20, 60, 320, 610};
    painter.setPen(QColor(0xBB, 0xBB, 0xBB));
    painter.drawRect(QRect(QPoint(plot.left, plot.top), QPoint(plot.right, plot.bottom)));

    Points wave, state;
    // 3001 points 20 apart end at 60000, the same end as the shown time range.
    for (int i = 0; i <= 3000; ++i) {
        const double t = i * 20.0;
        wave.push_back(
            {t, 20 + 8 * std::sin(t / 6000) + 2 * std::sin(t / 300) * std::sin(i * 7.0)});
    }
    // The state is 1 when i leaves a remainder of 0 or 3 after division by 5, which gives steps of
    // uneven length. The last of the 25 points is also at 60000.
    for (int i = 0; i <= 24; ++i) state.push_back({i * 2500.0, (i * 7 % 5) < 2 ? 1.0 : 0.0});

    auto measured = MakeSeries(wave);
    measured->SetColor({0, 0, 0x7F00});
    measured->SetShowLimitLines(true);
    measured->SetHighLimit(27);
    measured->SetLowLimit(13);
    Show(*measured, {0, 60000, 5, 35});

    // Takes each hundredth point of the wave, 31 in all, and lowers it by 8 to set the curve apart
    // from the measured one. The markers are about 18 pixels apart, so the spacing of 10 set below
    // leaves them all in.
    auto markers = MakeSeries([&] {
        Points every;
        for (std::size_t i = 0; i < wave.size(); i += 100) every.push_back(wave[i]);
        for (auto& p : every) p.second -= 8;
        return every;
    }());
    markers->SetColor({0, 0x7F00, 0});
    markers->SetShowMarkers(true);
    markers->SetMarkerShape(kShapeHollowDiamond);
    markers->SetMarkerSpacing(10);
    markers->SetShowCrosshair(true);
    markers->SetCrosshairIndex(12);
    Show(*markers, {0, 60000, 5, 35});

    auto steps = MakeSeries(state);
    steps->SetColor({0x7F00, 0, 0x7F00});
    steps->SetShowSteps(true);
    steps->SetShowHighlight(true);
    steps->SetHighlightPoint(30000, 1);
    // A range up to 4 keeps the states 0 and 1 in the lowest third of the plot, mostly clear of
    // the other curves.
    Show(*steps, {0, 60000, -0.2, 4});

    for (LGSeries* s : {measured.get(), markers.get(), steps.get()}) {
        s->SetRect(plot);
        s->SetDC(&painter);
        s->Draw();
    }
    // The painter is ended before the image it draws on is saved.
    painter.end();
    test::SaveImage(image, "graph_series");
}

}  // namespace
}  // namespace pallix
