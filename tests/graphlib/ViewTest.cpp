/*
 * Tests a graph view together with its panes: how the border panes and the plot share the
 * rectangle, which panes may be removed, how axis ranges reach the series, what lies under a pixel
 * and what gets drawn. Layout tests use panes of a fixed extent, while most others start from
 * Graph, a view with two series that share a time axis. Where pixels matter, the view first gets a
 * painter through SetDC, since text extents depend on it, and then its rectangle through SetRect,
 * which lays out the panes. Only then are positions read or anything drawn.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::Canvas;
using test::Local;

// A border pane of a fixed extent, so that layouts are checked without fonts.
class Block : public LGBorderPane {
  public:
    Block(std::uint16_t side, int extent) {
        side_ = side;
        // Both extents are set, so a block takes up the same room on whichever side it is placed.
        height_ = width_ = static_cast<std::int16_t>(extent);
    }
};

// Channel 0 takes the times and channel 1 the values, and the data range is computed only after
// both are filled. Either axis may be null, as in the colour test. The series joins the view last,
// complete with its data and axes.
LGSeries* AddSeries(LGView& view, const std::vector<std::pair<double, double>>& points,
                    LGAxis* timeAxis, LGAxis* valueAxis) {
    auto* s = new LGSeries(2, static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        s->GetChannel(0)->Set(static_cast<std::int32_t>(i), points[i].first);
        s->GetChannel(1)->Set(static_cast<std::int32_t>(i), points[i].second);
    }
    s->ComputeDataRange();
    s->SetAxis(0, timeAxis);
    s->SetAxis(1, valueAxis);
    view.AddPane(s);
    return s;
}

// Ten points a minute apart on a line from 0 to 90.
std::vector<std::pair<double, double>> Ramp(double t0, double slope = 10) {
    std::vector<std::pair<double, double>> p;
    // The last point is nine steps on, at t0 + 540 with the value 9 * slope. That gives 90 by
    // default and 45 for a slope of 5, the upper ends of the two value axes in Graph.
    for (int i = 0; i < 10; ++i) p.emplace_back(t0 + 60 * i, slope * i);
    return p;
}

TEST(ViewLayout, BorderPanesStackOutwardAndThePlotTakesTheRest) {
    Canvas canvas(900, 700);
    LGView view;
    auto* left1 = new Block(kSideLeft, 40);
    auto* left2 = new Block(kSideLeft, 30);
    auto* bottom = new Block(kSideBottom, 25);
    auto* legend = new LGLegend();
    auto* title = new LGTitle(kSideTop, "Title");
    // Added in the wrong order on purpose: title and legend still end up outermost.
    view.AddPane(legend);
    view.AddPane(left1);
    view.AddPane(title);
    view.AddPane(left2);
    view.AddPane(bottom);
    view.SetDC(&canvas.painter);
    // The order is top, left, bottom, right: 600 pixels high and 800 wide.
    const LGRect r{10, 20, 610, 820};
    view.SetRect(r);

    const int ht = title->GetHeight();
    const int wl = legend->GetWidth();
    ASSERT_GT(ht, 0);
    ASSERT_GT(wl, 0);
    // AddPane keeps the title at the front of the list and the legend at the back, whatever the
    // order of the calls.
    EXPECT_EQ(view.GetPaneAt(0), title);
    EXPECT_EQ(view.GetPaneAt(view.GetPaneCount() - 1), legend);
    const LGRect plot = view.GetPlotRect();
    // Left is 20 + 40 + 30 = 90 and bottom is 610 - 25 - 1 = 584. The right edge gets one pixel
    // added rather than taken off.
    EXPECT_EQ(plot, (LGRect{static_cast<std::int16_t>(10 + ht), 90, 584,
                            static_cast<std::int16_t>(820 - wl + 1)}));
    EXPECT_EQ(title->GetRect(),
              (LGRect{10, plot.left, static_cast<std::int16_t>(10 + ht - 1), plot.right}));
    // Edges are inclusive, so 20 to 59 is 40 columns. The block added first lies outermost, and
    // the next one starts at 60 and ends at 89, just short of the plot.
    EXPECT_EQ(left1->GetRect(), (LGRect{plot.top, 20, plot.bottom, 59}));
    EXPECT_EQ(left2->GetRect(), (LGRect{plot.top, 60, plot.bottom, 89}));
    // On the bottom and the right a pane starts on the plot's own edge pixel: 584 to 608 is 25
    // rows, and the legend ends at (821 - wl) + wl - 1 = 820, the edge of the rectangle.
    EXPECT_EQ(bottom->GetRect(), (LGRect{584, plot.left, 608, plot.right}));
    EXPECT_EQ(legend->GetRect(), (LGRect{plot.top, plot.right, plot.bottom,
                                         static_cast<std::int16_t>(plot.right + wl - 1)}));
    EXPECT_EQ(view.IndexOnSide(left2), 1);
    // This is the room taken by the panes before index 1 on that side, which is the 40 of left1
    // alone.
    EXPECT_EQ(view.GetBorderExtent(kSideLeft, 1), 40);
    EXPECT_EQ(view.CountPanesOnSide(kSideLeft), 2);

    // A hidden legend gives its width to the plot, whose right edge then lies one pixel
    // beyond the rectangle.
    view.SetShowLegend(false);
    EXPECT_EQ(legend->GetWidth(), 0);
    EXPECT_EQ(legend->GetHeight(), 0);
    // Hiding a pane only changes its extent. The plot takes up the freed room when the rectangle
    // is set again, even to the same value.
    view.SetRect(r);
    EXPECT_EQ(view.GetPlotRect().right, 821);
    view.SetShowTitle(false);
    view.SetRect(r);
    EXPECT_EQ(view.GetPlotRect().top, 10);
}

TEST(ViewLayout, WithoutPanesThePlotSitsOnePixelInFromTheBottomAndOutAtTheRight) {
    LGView view;
    view.SetRect({0, 0, 300, 400});
    EXPECT_EQ(view.GetPlotRect(), (LGRect{0, 0, 299, 401}));
    // Normalized coordinates run from -1 to 1 between the plot's edges. The vertical one grows
    // upward, against the pixel rows, so the top edge is 1 and the bottom edge is -1.
    EXPECT_DOUBLE_EQ(view.PixelToNormX(0), -1);
    EXPECT_DOUBLE_EQ(view.PixelToNormX(401), 1);
    EXPECT_DOUBLE_EQ(view.PixelToNormY(0), 1);
    EXPECT_DOUBLE_EQ(view.PixelToNormY(299), -1);
}

TEST(ViewLayout, APrintedPageRunningUpwardMirrorsTheOffsets) {
    LGView view;
    auto* bottom = new Block(kSideBottom, 25);
    view.AddPane(bottom);
    // Top is greater than bottom here, so each offset changes its sign: the plot ends at 0 + 25 +
    // 1 = 26 instead of bottom - 25 - 1, and the block covers the 25 rows from 26 down to 2.
    view.SetRect({1000, 0, 0, 800});
    EXPECT_EQ(view.GetPlotRect(), (LGRect{1000, 0, 26, 801}));
    EXPECT_EQ(bottom->GetRect(), (LGRect{26, 0, 2, 801}));
}

// A small complete graph: series a on the volts axis and series b on the amps axis, both on one
// time axis. The value axes span each series exactly, so a and b would be drawn on the same line
// unless a test changes a range. The title is added after the series, which the group test relies
// on.
struct Graph {
    Graph() {
        time = new LGAbsTimeAxis(kSideBottom, "", t0, t0 + 540);
        volts = new LGValueAxis(kSideLeft, "V", 0, 90);
        amps = new LGValueAxis(kSideRight, "A", 0, 45);
        view.AddPane(time);
        view.AddPane(volts);
        view.AddPane(amps);
        a = AddSeries(view, Ramp(t0), time, volts);
        b = AddSeries(view, Ramp(t0, 5), time, amps);
        legend = new LGLegend();
        title = new LGTitle(kSideTop, "Cold room");
        view.AddPane(legend);
        view.AddPane(title);
        a->SetName("Temperature (V)");
        b->SetName("Current (A)");
        // Applying the ranges comes last, when the series are attached and can take them over from
        // their axes.
        for (LGAxis* axis :
             {static_cast<LGAxis*>(time), static_cast<LGAxis*>(volts), static_cast<LGAxis*>(amps)})
            view.ApplyAxisRange(axis);
    }
    const double t0 = Local(2024, 3, 10, 1, 0, 0);
    LGView view;
    LGAbsTimeAxis* time;
    LGValueAxis* volts;
    LGValueAxis* amps;
    LGSeries* a;
    LGSeries* b;
    LGLegend* legend;
    LGTitle* title;
};

TEST(ViewPanes, RemovingRefusesTheLastSeriesAndAxesInUseAndTakesAnAxisOnlyOneSeriesUsed) {
    Graph g;
    // Series a still uses this axis. Removing it would leave the series without a scale.
    EXPECT_FALSE(g.view.RemovePane(g.volts));
    EXPECT_FALSE(g.view.RemovePane(g.legend));
    EXPECT_EQ(g.view.CountSeriesOnAxis(g.time), 2);

    const int before = g.view.GetPaneCount();
    EXPECT_TRUE(g.view.RemovePane(g.b));
    // The amps axis went with its series; the shared time axis stayed.
    EXPECT_EQ(g.view.GetPaneCount(), before - 2);
    EXPECT_EQ(g.view.FindAxisByName("A", true), nullptr);
    EXPECT_EQ(g.view.FindAxisByName("", false), g.time);
    EXPECT_EQ(g.view.GetSeriesGroup()->GetCount(), 1);

    // Series a is now the last one, so it must stay. The spare axis below has no series and can
    // go.
    EXPECT_FALSE(g.view.RemovePane(g.a));
    auto* spare = new LGValueAxis(kSideLeft, "spare", 0, 1);
    g.view.AddPane(spare);
    EXPECT_TRUE(g.view.RemovePane(spare));
}

TEST(ViewPanes, NewSeriesGetTheLeastUsedColourAndShapeInTableOrder) {
    LGView view;
    std::vector<LGSeries*> all;
    // Fifteen series are one more than the 14 colours and three more than the 12 shapes, so both
    // tables wrap round.
    for (int i = 0; i < 15; ++i) {
        LGSeries* s = AddSeries(view, Ramp(0), nullptr, nullptr);
        view.NextFreeColor(s);
        view.NextFreeMarkerShape(s);
        all.push_back(s);
    }
    for (int i = 0; i < 14; ++i) EXPECT_EQ(all[i]->GetColor(), LGView::kSeriesColors[i]) << i;
    // By now each colour is used once, and the tie goes to the first in the table.
    EXPECT_EQ(all[14]->GetColor(), LGView::kSeriesColors[0]);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(all[i]->GetMarkerShape(), i);
    EXPECT_EQ(all[12]->GetMarkerShape(), 0);
    EXPECT_EQ(all[13]->GetMarkerShape(), 1);
}

TEST(ViewPanes, SelectingOtherKindsLeavesTheGivenKindAlone) {
    Graph g;
    for (int i = 0; i < g.view.GetPaneCount(); ++i) g.view.GetPaneAt(i)->SetSelected(true);
    g.view.SetSelected(true);
    // The view's own selection is cleared along with the panes of other kinds, while both series,
    // being of the same kind, keep theirs.
    g.view.SelectOtherKinds(g.a, false);
    EXPECT_FALSE(g.view.IsSelected());
    EXPECT_FALSE(g.time->IsSelected());
    EXPECT_FALSE(g.volts->IsSelected());
    EXPECT_FALSE(g.legend->IsSelected());
    EXPECT_FALSE(g.title->IsSelected());
    EXPECT_TRUE(g.a->IsSelected());
    EXPECT_TRUE(g.b->IsSelected());
    EXPECT_EQ(g.view.GetSelectedCount(), 2);
    // The index counts selected panes only, so 1 means the second selected one.
    EXPECT_EQ(g.view.GetSelectedPane(1), g.b);

    // A value axis keeps the other value axis selected but not the time axis.
    g.view.SelectOtherKinds(nullptr, true);
    g.view.SelectOtherKinds(g.volts, false);
    // The call with a null pane had no kind to spare and selected everything again, so amps is
    // selected here only because the second call passed over it.
    EXPECT_TRUE(g.amps->IsSelected());
    EXPECT_FALSE(g.time->IsSelected());
    EXPECT_FALSE(g.a->IsSelected());
    EXPECT_EQ(g.view.GetSelectedPane(0), g.volts);
}

TEST(ViewScaling, AutoScaleRoundsEachAxisToItsSeriesAndLeavesALockedAxisAlone) {
    Graph g;
    // The range lies away from the data, which runs from 0 to 45, so any rescaling of the locked
    // axis would show.
    g.amps->SetRange(-7, 3);
    g.amps->SetLockBounds(true);
    g.volts->SetRange(-500, 500);
    g.view.AutoScale();
    double lo = 0, hi = 0;
    g.amps->GetRange(lo, hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(-7.0, 3.0));
    g.volts->GetRange(lo, hi);
    EXPECT_LE(lo, 0);
    EXPECT_GE(hi, 90);
    // Rounding may widen the range beyond 0 to 90, so the test sets only a limit. The starting
    // width of 1000 would fail it.
    EXPECT_LT(hi - lo, 150);
    // The series shows what its axes show.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    g.a->GetRange(xMin, xMax, yMin, yMax);
    // At this point lo and hi still hold the volts range. They are read anew for the time axis
    // further down.
    EXPECT_EQ(std::pair(yMin, yMax), std::pair(lo, hi));
    g.b->GetRange(xMin, xMax, yMin, yMax);
    EXPECT_EQ(std::pair(yMin, yMax), std::pair(-7.0, 3.0));
    g.time->GetRange(lo, hi);
    EXPECT_EQ(std::pair(xMin, xMax), std::pair(lo, hi));
    EXPECT_LE(lo, g.t0);
    EXPECT_GE(hi, g.t0 + 540);
}

TEST(ViewScaling, AZoomRectangleNarrowsEveryUnlockedAxisToWhatItCovers) {
    Graph g;
    g.time->SetRange(g.t0, g.t0 + 800);
    g.volts->SetRange(0, 100);
    g.amps->SetRange(0, 40);
    g.amps->SetLockBounds(true);
    // The arguments are left, right, bottom and top in normalized coordinates. Across, -0.5 to 0.5
    // is the middle half, so 800 seconds narrow to 200 through 600. Upward, 0 to 1 is the upper
    // half, so 0 to 100 becomes 50 to 100. Without its lock, amps would become 20 to 40.
    g.view.ComputeAxisRanges(-0.5, 0.5, 0.0, 1.0);
    double lo = 0, hi = 0;
    g.time->GetRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, g.t0 + 200);
    EXPECT_DOUBLE_EQ(hi, g.t0 + 600);
    g.volts->GetRange(lo, hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(50.0, 100.0));
    g.amps->GetRange(lo, hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(0.0, 40.0));
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    g.a->GetRange(xMin, xMax, yMin, yMax);
    EXPECT_EQ(std::pair(yMin, yMax), std::pair(50.0, 100.0));
}

TEST(ViewScaling, NewAxesGoToTheSideWithFewerPanes) {
    LGView view;
    // With no panes the sides tie, and left and bottom win. One axis on each of them then tips the
    // choice to right and top.
    EXPECT_EQ(view.ChooseAxisSide(true), kSideLeft);
    EXPECT_EQ(view.ChooseAxisSide(false), kSideBottom);
    view.AddPane(new LGValueAxis(kSideLeft, "V", 0, 1));
    view.AddPane(new LGAbsTimeAxis(kSideBottom, "", Local(2020, 1, 1), Local(2020, 1, 2)));
    EXPECT_EQ(view.ChooseAxisSide(true), kSideRight);
    EXPECT_EQ(view.ChooseAxisSide(false), kSideTop);
}

// Lays out Graph in a window 800 wide and 500 high and fixes its ranges, so that tests can turn
// times and values into pixels. The ranges are set on the axes first and then applied, because the
// series do the conversion to pixels.
class ViewHits : public ::testing::Test {
  protected:
    void SetUp() override {
        g.view.SetDC(&canvas.painter);
        g.view.SetRect({0, 0, 500, 800});
        g.time->SetRange(g.t0, g.t0 + 540);
        g.volts->SetRange(0, 90);
        // Amps gets the volts range instead of its own 0 to 45. On its own range series b would
        // cover series a, and a hit could not tell them apart.
        g.amps->SetRange(0, 90);
        for (LGAxis* axis : g.view.Axes()) g.view.ApplyAxisRange(axis);
    }
    // Declared before the graph and so destroyed after it, because the view has been given this
    // canvas's painter.
    Canvas canvas{800, 500};
    Graph g;
};

TEST_F(ViewHits, ASeriesIsFoundWithinTwentyPixelsAndNotBeyond) {
    // Point 3 of the volts series, 30 V at 3 minutes.
    const int x = g.a->TimeToPixel(g.t0 + 180), y = g.a->ValueToPixel(30);
    EXPECT_EQ(g.view.FindSeriesNear(x, y + 5), g.a);
    // This spot has to be out of reach of both series. On the shared scale b's point at this time
    // lies 15 units below a's, well further down.
    EXPECT_EQ(g.view.FindSeriesNear(x, y + 30), nullptr);
    // The amps series runs at half the slope, so it is the one under its own points.
    const int yb = g.b->ValueToPixel(15);
    EXPECT_EQ(g.view.FindSeriesNear(x, yb - 3), g.b);
}

TEST_F(ViewHits, TheNearestPointIsTakenByTimeAndTheFirstSeriesWhenNothingQualifies) {
    std::int32_t index = -1;
    // 170 seconds lies between point 2 at 120 and point 3 at 180, and is nearer to point 3. The
    // height passed is 0, far from the line, and plays no part.
    const int x = g.a->TimeToPixel(g.t0 + 170);
    EXPECT_EQ(g.view.FindNearestPointOnSeries(index, x, 0), g.a);
    EXPECT_EQ(index, 3);
    // Reset so that the 0 expected below must have been written by the call.
    index = -1;
    EXPECT_EQ(g.view.FindNearestPointOnSeries(index, -5000, 0), g.a);
    EXPECT_EQ(index, 0);
}

TEST_F(ViewHits, PanesAreFoundInListOrderAndTheCursorLineStaysInsideThePlot) {
    const LGRect plot = g.view.GetPlotRect();
    EXPECT_EQ(g.view.FindPaneAt(plot.left + 5, plot.bottom + 5), g.time);
    EXPECT_EQ(g.view.FindPaneAt(plot.left + 5, 5), g.title);

    canvas.painter.setPen(Qt::black);
    // A cursor on either edge of the plot draws nothing. Only a position strictly between them
    // gives a line, one pixel wide and as high as the plot.
    g.view.DrawCursorLine(plot.left);
    g.view.DrawCursorLine(plot.right);
    EXPECT_TRUE(canvas.Inked().isEmpty());
    Canvas second(800, 500);
    g.view.SetDC(&second.painter);
    second.painter.setPen(Qt::black);
    g.view.DrawCursorLine(plot.left + 10);
    EXPECT_EQ(second.Inked(),
              QRect(QPoint(plot.left + 10, plot.top), QPoint(plot.left + 10, plot.bottom)));
}

TEST_F(ViewHits, TheCrosshairIsSeenThroughTheGroupAndRemovedFromEverySeries) {
    EXPECT_FALSE(g.view.HasCrosshair());
    EXPECT_EQ(g.view.GetCrosshairTime(), 0);
    g.b->SetShowCrosshair(true);
    g.b->SetCrosshairIndex(4);
    EXPECT_TRUE(g.view.HasCrosshair());
    // Index 4 is the fifth point, at 4 * 60 = 240 seconds.
    EXPECT_EQ(g.view.GetCrosshairTime(), g.t0 + 240);
    g.view.RemoveCrosshair();
    EXPECT_FALSE(g.b->GetShowCrosshair());
}

TEST(ViewGroup, TheGroupHoldsTheSeriesInListOrderAndIsNamedAfterTheTitle) {
    Graph g;
    // The title came after the series, so only a later rebuild names the group.
    EXPECT_STREQ(g.view.GetSeriesGroup()->GetName(), "");
    g.view.RebuildSeriesGroup();
    EXPECT_STREQ(g.view.GetSeriesGroup()->GetName(), "Cold room");
    ASSERT_EQ(g.view.GetSeriesGroup()->GetCount(), 2);
    EXPECT_EQ(g.view.GetSeriesGroup()->GetSeries(0), g.a);
    EXPECT_EQ(g.view.GetSeriesGroup()->GetSeries(1), g.b);
}

// Draws a view on a canvas and gives the legend's inked box.
QRect LegendInk(Graph& g, std::uint16_t side, int seriesCount, bool crosshair) {
    Canvas canvas(900, 700);
    // Graph already holds two series, so a count of 6 adds four, with slopes 2 to 5.
    for (int i = 2; i < seriesCount; ++i) {
        LGSeries* s = AddSeries(g.view, Ramp(g.t0, i), g.time, g.volts);
        s->SetName(("Extra series " + std::to_string(i) + " (V)").c_str());
        g.view.NextFreeColor(s);
    }
    // Side, names and crosshair are set before SetRect, because the legend's extent is measured
    // during layout and must match what is drawn.
    g.legend->SetSide(side);
    g.a->SetShowCrosshair(crosshair);
    g.a->SetCrosshairIndex(2);
    g.view.SetDC(&canvas.painter);
    g.view.SetRect({0, 0, 700, 900});
    // Only the legend is drawn, so all ink on the canvas belongs to it.
    g.legend->Draw();
    const LGRect r = g.legend->GetRect();
    const QRect pane(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    const QRect ink = canvas.Inked();
    EXPECT_TRUE(pane.contains(ink))
        << "pane " << r.top << "," << r.left << "," << r.bottom << "," << r.right << " ink "
        << ink.top() << "," << ink.left() << "," << ink.bottom() << "," << ink.right();
    return ink;
}

TEST(ViewLegend, TheLegendBoxStaysInsideThePaneItMeasuredForManySeries) {
    for (const bool crosshair : {false, true}) {
        Graph g;
        const QRect ink = LegendInk(g, kSideRight, 6, crosshair);
        EXPECT_GT(ink.height(), 6 * 10) << crosshair;
    }
}

TEST(ViewLegend, OnTheTopOrBottomOnlyTheBoxAndCaptionAreDrawn) {
    Graph g;
    g.legend->SetName("Series");
    Canvas canvas(900, 700);
    g.legend->SetSide(kSideBottom);
    g.view.SetDC(&canvas.painter);
    g.view.SetRect({0, 0, 700, 900});
    g.legend->Draw();
    const QImage& image = canvas.image;
    canvas.End();
    // No row: nothing in the series' colours, which the rows would use.
    g.view.NextFreeColor(g.b);
    const QColor rowColour = ToQColor(g.b->GetColor());
    int black = 0, coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            black += p == qRgb(0, 0, 0);
            // Black is left out because the box and caption are black too.
            coloured += p == rowColour.rgb() && rowColour.rgb() != qRgb(0, 0, 0);
        }
    EXPECT_GT(black, 0);
    EXPECT_EQ(coloured, 0);
}

TEST(ViewLegend, AMarkedSeriesShowsOnlyItsMarkerAsSample) {
    Graph g;
    g.a->SetShowMarkers(true);
    g.a->SetShowLines(true);
    g.a->SetMarkerShape(kShapeSquare);
    // Colour components have 16 bits, so 0xFFFF is full red and reads as 255 in the image.
    g.a->SetColor({0xFFFF, 0, 0});
    Canvas canvas(900, 700);
    g.view.SetDC(&canvas.painter);
    g.view.SetRect({0, 0, 700, 900});
    g.legend->Draw();
    canvas.End();
    const LGRect r = g.legend->GetRect();
    // The sample column: a 7-pixel square at x + 5, no 10-pixel line.
    const int y = r.top + 24;
    int red = 0;
    // The scan covers 11 columns around the sample. The square gives about 7 red pixels, with one
    // either way allowed, while a 10-pixel line would give too many.
    for (int x = r.left + 12; x <= r.left + 22; ++x)
        red += canvas.image.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GE(red, 6);
    EXPECT_LE(red, 8);
}

TEST(ViewDraw, AWholeViewDrawsGridSeriesAxesLegendAndTitle) {
    Graph g;
    g.time->SetShowGridlines(true);
    g.volts->SetShowGridlines(true);
    g.a->SetShowCrosshair(true);
    g.a->SetCrosshairIndex(4);
    g.b->SetColor(LGView::kSeriesColors[12]);
    g.b->SetSelected(true);
    g.view.SetFramePlot(true);
    // Its own scale keeps the red line apart from the black one.
    g.amps->SetRange(0, 100);
    // Locked so that the AutoScale below keeps 0 to 100. Series b then ends at 45 percent of the
    // plot's height, away from a.
    g.amps->SetLockBounds(true);
    Canvas canvas(900, 600);
    g.view.SetDC(&canvas.painter);
    g.view.SetRect({0, 0, 600, 900});
    g.view.AutoScale();
    g.view.Draw();
    canvas.End();
    test::SaveImage(canvas.image, "view_whole");
    const LGRect plot = g.view.GetPlotRect();
    // The grid tints the plot; the red series crosses it.
    int red = 0;
    for (int y = plot.top; y < plot.bottom; ++y)
        for (int x = plot.left; x < plot.right; ++x)
            red += canvas.image.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 100);

    // Arranging lets the plot fill the whole rectangle for one drawing, then lays out as before.
    Canvas second(900, 600);
    g.view.SetDC(&second.painter);
    g.view.ArrangePanes();
    // These are the bounds of a view without panes: 600 - 1 and 900 + 1.
    EXPECT_EQ(g.view.GetPlotRect(), (LGRect{0, 0, 599, 901}));
    EXPECT_GT(g.legend->GetWidth(), 0);
}

}  // namespace
}  // namespace pallix
