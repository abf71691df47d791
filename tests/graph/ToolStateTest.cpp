#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/LiteLanguage.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/MeasRegistry.h"
#include "datamodel/VexoFile.h"
#include "graph/GraphBuilders.h"
#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/ui/ToolState.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::ClassicImage;
using test::ConversionProgram;

// 2021-07-01 by the logger's clock.
constexpr std::uint32_t kLaunch = 1309590000;

// Temp in *F: (5 raw - 100) / 10; Dew in *F: (3 raw - 50) / 10; RH: 4 raw / 10; the
// battery channel is never plotted.
std::vector<std::uint8_t> WeatherProgram() {
    ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("Dew").Op(0x9A, 1).Imm(0x90, 3).Imm(0x8E, 50).Unit("*F");
    p.Channel("RH").Op(0x9A, 1).Imm(0x90, 4).Unit("%");
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    return p.Data();
}

// A greenhouse logged every two minutes: three series on one time axis, Temp and Dew on
// the left (*F), RH on the right (%).
std::unique_ptr<LoggerFile> Greenhouse(int samples = 120) {
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < samples; ++i)
        raw.push_back(static_cast<std::uint8_t>(100 + 50 * std::sin(i / 15.0)));
    ClassicImage b(2, 1);
    b.Description("Greenhouse").Program(WeatherProgram()).StoredInterval(120);
    b.LaunchSeconds(kLaunch).Samples(raw);
    auto image = std::make_unique<LurkitFile>();
    auto bytes = b.Build();
    EXPECT_EQ(image->ParseImage(bytes), 0);
    return image;
}

std::unique_ptr<LGView> ViewOf(LoggerFile& image, bool all = true) {
    std::unique_ptr<MeasArray> array = BuildMeasArray(image);
    if (all)
        for (std::uint16_t i = 0; i < array->GetCount(); ++i) (*array)[i].shown = 1;
    return BuildGraphView(image, *array);
}

double Span(const LGAxis* axis) {
    double a = 0, b = 0;
    axis->GetRange(a, b);
    return b - a;
}

std::pair<double, double> RangeOf(const LGAxis* axis) {
    double a = 0, b = 0;
    axis->GetRange(a, b);
    return {a, b};
}

QPoint Centre(const LGRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

LGTitle* TitleOf(const LGView& view) {
    for (int i = 0; i < view.GetPaneCount(); ++i)
        if (auto* t = dynamic_cast<LGTitle*>(view.GetPaneAt(i))) return t;
    return nullptr;
}

// A graph laid out in a window-sized image, with the tool state bound to it as a window
// binds its painter.
class ToolStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LiteLanguage::ResetState();
        MeasRegistry::Init();
    }

    void Show(std::unique_ptr<LGView> view, int w = 900, int h = 600) {
        painter_.reset();
        state_->SetGraph(view.get());
        view_ = std::move(view);
        ASSERT_NE(view_, nullptr);
        screen_ = QImage(w, h, QImage::Format_RGB32);
        painter_ = std::make_unique<QPainter>(&screen_);
        Repaint();
        series_ = view_->Series();
        plot_ = view_->GetPlotRect();
    }
    void Repaint() {
        state_->SetImageStale();
        state_->SetDC(painter_.get());
        state_->Paint(QPoint(0, 0), QPoint(screen_.width(), screen_.height()));
        plot_ = view_->GetPlotRect();
    }
    void At(QPoint p) { state_->SetPoint(p.x(), p.y()); }
    LGAxis* TimeAxis() const { return series_[0]->GetAxis(0); }
    LGAxis* LeftAxis() const { return series_[0]->GetAxis(1); }
    LGAxis* RightAxis() const { return series_[2]->GetAxis(1); }
    QPoint PlotPoint(double fx, double fy) const {
        return {plot_.left + static_cast<int>((plot_.right - plot_.left) * fx),
                plot_.top + static_cast<int>((plot_.bottom - plot_.top) * fy)};
    }
    QPoint PixelOf(const LGSeries& s, int i) const {
        int x = 0, y = 0;
        EXPECT_TRUE(s.PointToPixel(i, x, y));
        return {x, y};
    }

    test::TzGuard tz_{test::kEastern};
    std::unique_ptr<LoggerFile> image_ = Greenhouse();
    std::unique_ptr<LGView> view_;
    std::unique_ptr<ToolState> state_ = std::make_unique<ToolState>();
    QImage screen_;
    std::unique_ptr<QPainter> painter_;
    std::vector<LGSeries*> series_;
    LGRect plot_;
};

TEST_F(ToolStateTest, StartsInTheArrowToolWithAStaleImage) {
    ToolState s;
    EXPECT_EQ(s.GetTool(), ToolState::kToolArrow);
    EXPECT_TRUE(s.IsImageStale());
    EXPECT_EQ(s.GetGraph(), nullptr);
    EXPECT_FALSE(s.HitTest());
    // Without a graph there is nothing to act on.
    EXPECT_EQ(s.UpdateCursor(), ToolState::kCursorNoAction);
    EXPECT_FALSE(s.CanRemoveSeries());
    EXPECT_FALSE(s.RemoveSelectedSeries());
}

// A click halves both ranges around the point, Ctrl or the right button doubles them, X
// keeps the vertical range and Y or Z the horizontal one.
TEST_F(ToolStateTest, ClickZoomHalvesOrDoublesAroundThePoint) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool rightButton;
        double fx, fy;
    };
    const Case cases[] = {
        {"plain", {}, false, 0.5, 0.5},
        {"ctrl", {ToolState::kKeyControl}, false, 2, 2},
        {"right button", {}, true, 2, 2},
        {"x", {ToolState::kKeyX}, false, 0.5, 1},
        {"y", {ToolState::kKeyY}, false, 1, 0.5},
        {"z", {ToolState::kKeyZ}, false, 1, 0.5},
        {"ctrl x", {ToolState::kKeyControl, ToolState::kKeyX}, false, 2, 1},
        {"shift and space change nothing",
         {ToolState::kKeyShift, ToolState::kKeySpace},
         false,
         0.5,
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_ = std::make_unique<ToolState>();
        Show(ViewOf(*image_));
        state_->SetToolMode(ToolState::kToolZoom);
        for (int key : c.keys) state_->OnKey(key, true);
        state_->GetKeys().rightButton = c.rightButton;
        const QPoint click = PlotPoint(0.3, 0.6);
        const double timeAtClick = series_[0]->PixelToTime(click.x());
        const double valueAtClick = series_[0]->PixelToValue(click.y());
        const double t0 = Span(TimeAxis()), l0 = Span(LeftAxis()), r0 = Span(RightAxis());
        At(click);
        ASSERT_TRUE(state_->HitTest());
        ASSERT_NE(dynamic_cast<LGSeries*>(state_->GetHitPane()), nullptr);
        state_->BeginZoom();
        state_->ClickZoom();
        EXPECT_NEAR(Span(TimeAxis()) / t0, c.fx, 1e-6);
        EXPECT_NEAR(Span(LeftAxis()) / l0, c.fy, 1e-6);
        EXPECT_NEAR(Span(RightAxis()) / r0, c.fy, 1e-6);
        // The clicked time and value are the middle of the new ranges.
        const auto [ta, tb] = RangeOf(TimeAxis());
        if (c.fx != 1) {
            EXPECT_NEAR((ta + tb) / 2, timeAtClick, 1e-3);
        }
        const auto [la, lb] = RangeOf(LeftAxis());
        if (c.fy != 1) {
            EXPECT_NEAR((la + lb) / 2, valueAtClick, 1e-6);
        }
        // Every series shows its axes' ranges.
        double xMin, xMax, yMin, yMax;
        series_[2]->GetRange(xMin, xMax, yMin, yMax);
        EXPECT_EQ(xMin, ta);
        EXPECT_EQ(RangeOf(RightAxis()).first, yMin);
    }
}

// Each step moves both ends 5 % of their distance to the point, inward or outward.
TEST_F(ToolStateTest, HoldingTheZoomButtonStepsByFivePerCent) {
    for (bool out : {false, true}) {
        SCOPED_TRACE(out ? "out" : "in");
        state_ = std::make_unique<ToolState>();
        Show(ViewOf(*image_));
        state_->SetToolMode(ToolState::kToolZoom);
        state_->OnKey(ToolState::kKeyControl, out);
        // Off centre both ways, so that each end's own distance to the point counts.
        const QPoint p = PlotPoint(0.25, 0.7);
        const double t = series_[0]->PixelToTime(p.x());
        const double v = series_[0]->PixelToValue(p.y());
        At(p);
        ASSERT_TRUE(state_->HitTest());
        state_->SetButtonDown(true);
        state_->BeginZoom();
        const auto [a, b] = RangeOf(TimeAxis());
        const auto [low, high] = RangeOf(LeftAxis());
        state_->ZoomStep();
        const auto [a1, b1] = RangeOf(TimeAxis());
        const double sign = out ? -1 : 1;
        EXPECT_NEAR(a1, a + sign * 0.05 * (t - a), 1e-3);
        EXPECT_NEAR(b1, b - sign * 0.05 * (b - t), 1e-3);
        const auto [low1, high1] = RangeOf(LeftAxis());
        EXPECT_NEAR(low1, low + sign * 0.05 * (v - low), 1e-6);
        EXPECT_NEAR(high1, high - sign * 0.05 * (high - v), 1e-6);
        // The cursor of a held zoom.
        EXPECT_EQ(state_->GetCursorId(),
                  out ? ToolState::kCursorZoomOut : ToolState::kCursorZoomIn);
        state_->ZoomStep();
        const auto [a2, b2] = RangeOf(TimeAxis());
        EXPECT_NEAR(a2, a1 + sign * 0.05 * (t - a1), 1e-3);
        EXPECT_NEAR(b2, b1 - sign * 0.05 * (b1 - t), 1e-3);
    }
}

TEST_F(ToolStateTest, ARubberBandIsClampedToThePlotAndZoomsOnlyFromInside) {
    Show(ViewOf(*image_));
    state_->SetToolMode(ToolState::kToolZoom);
    const QPoint start = PlotPoint(0.4, 0.3);
    At(start);
    ASSERT_TRUE(state_->HitTest());
    state_->SetButtonDown(true);
    state_->BeginZoom();
    state_->BeginRubberBand();
    EXPECT_TRUE(state_->IsRubberBandShown());
    EXPECT_EQ(state_->GetCursorId(), ToolState::kCursorRubberBand);
    // Dragged past the plot's bottom right corner, and past the window.
    At({plot_.right + 100, plot_.bottom + 150});
    state_->DrawRubberBand();
    const LGRect band = state_->GetRubberBand();
    EXPECT_EQ(band.left, start.x());
    EXPECT_EQ(band.top, start.y());
    EXPECT_EQ(band.right, plot_.right);
    EXPECT_EQ(band.bottom, plot_.bottom);
    EXPECT_TRUE(state_->IsRubberBandOnScreen());
    // Dragged up and left of the start: ordered, clamped at the top left.
    At({plot_.left - 30, plot_.top - 30});
    state_->DrawRubberBand();
    EXPECT_EQ(state_->GetRubberBand().left, plot_.left);
    EXPECT_EQ(state_->GetRubberBand().top, plot_.top);
    EXPECT_EQ(state_->GetRubberBand().right, start.x());
    EXPECT_EQ(state_->GetRubberBand().bottom, start.y());
    // Back to the first band; the band is released and waits for the next click.
    At({plot_.right + 100, plot_.bottom + 150});
    state_->DrawRubberBand();
    state_->SetRubberBandShown(false);
    state_->GetTimers().pendingRect = ToolState::kTimerPendingRect;

    // A click outside it, or on its edge, zooms nothing.
    const auto time0 = RangeOf(TimeAxis());
    const auto left0 = RangeOf(LeftAxis());
    for (QPoint outside : {PlotPoint(0.1, 0.1), QPoint(band.left, Centre(band).y())}) {
        At(outside);
        EXPECT_EQ(state_->UpdateCursor(), ToolState::kCursorZoomNone);
        state_->ZoomToRubberBand();
        EXPECT_EQ(RangeOf(TimeAxis()), time0);
        EXPECT_EQ(RangeOf(LeftAxis()), left0);
    }
    // Inside: the plot shows what the band held.
    const double t1 = series_[0]->PixelToTime(band.left), t2 = series_[0]->PixelToTime(band.right);
    const double v1 = series_[0]->PixelToValue(band.bottom);
    const double v2 = series_[0]->PixelToValue(band.top);
    At(Centre(band));
    EXPECT_EQ(state_->UpdateCursor(), ToolState::kCursorZoomIn);
    state_->ZoomToRubberBand();
    EXPECT_NEAR(RangeOf(TimeAxis()).first, t1, 1e-3);
    EXPECT_NEAR(RangeOf(TimeAxis()).second, t2, 1e-3);
    EXPECT_NEAR(RangeOf(LeftAxis()).first, v1, 1e-9);
    EXPECT_NEAR(RangeOf(LeftAxis()).second, v2, 1e-9);
    // A fresh image takes the band away.
    Repaint();
    EXPECT_FALSE(state_->IsRubberBandOnScreen());
}

// A locked axis keeps its range while the plot is zoomed or panned, but follows when the
// axis itself is clicked or dragged, and stays locked.
TEST_F(ToolStateTest, ALockedAxisMovesOnlyWhenItIsTheAxisActedOn) {
    Show(ViewOf(*image_));
    RightAxis()->SetLockBounds(true);
    const auto locked = RangeOf(RightAxis());

    state_->SetToolMode(ToolState::kToolZoom);
    At(PlotPoint(0.5, 0.5));
    ASSERT_TRUE(state_->HitTest());
    state_->BeginZoom();
    const double left0 = Span(LeftAxis());
    state_->ClickZoom();
    EXPECT_NEAR(Span(LeftAxis()), left0 / 2, 1e-9);
    EXPECT_EQ(RangeOf(RightAxis()), locked);

    state_->SetToolMode(ToolState::kToolHand);
    At(PlotPoint(0.5, 0.5));
    ASSERT_TRUE(state_->HitTest());
    state_->BeginPan();
    At(PlotPoint(0.6, 0.7));
    state_->PanStep();
    EXPECT_EQ(RangeOf(RightAxis()), locked);

    // Clicked on the axis itself: halved around the value clicked.
    state_->SetToolMode(ToolState::kToolZoom);
    const QPoint onAxis = Centre(RightAxis()->GetRect());
    At(onAxis);
    ASSERT_TRUE(state_->HitTest());
    ASSERT_EQ(state_->GetHitPane(), RightAxis());
    state_->BeginZoom();
    const auto time0 = RangeOf(TimeAxis());
    state_->ClickZoom();
    EXPECT_NEAR(Span(RightAxis()), (locked.second - locked.first) / 2, 1e-9);
    EXPECT_TRUE(RightAxis()->GetLockBounds());
    // Only that axis moved, and its series shows it.
    EXPECT_EQ(RangeOf(TimeAxis()), time0);
    double xMin, xMax, yMin, yMax;
    series_[2]->GetRange(xMin, xMax, yMin, yMax);
    EXPECT_EQ(std::make_pair(yMin, yMax), RangeOf(RightAxis()));

    // Dragged with the hand: the value under the mouse follows it.
    const auto zoomed = RangeOf(RightAxis());
    state_->SetToolMode(ToolState::kToolHand);
    At(onAxis);
    ASSERT_TRUE(state_->HitTest());
    state_->BeginPan();
    At(onAxis + QPoint(0, 40));
    state_->PanStep();
    EXPECT_NE(RangeOf(RightAxis()), zoomed);
    EXPECT_NEAR(Span(RightAxis()), zoomed.second - zoomed.first, 1e-9);
    EXPECT_TRUE(RightAxis()->GetLockBounds());
}

TEST_F(ToolStateTest, TheHandDragsTheTimeUnderTheMouseAlong) {
    Show(ViewOf(*image_));
    state_->SetToolMode(ToolState::kToolHand);
    const QPoint press = PlotPoint(0.3, 0.5);
    const double t = series_[0]->PixelToTime(press.x());
    const double v = series_[0]->PixelToValue(press.y());
    At(press);
    ASSERT_TRUE(state_->HitTest());
    state_->SetButtonDown(true);
    state_->BeginPan();
    At(press + QPoint(120, 30));
    state_->PanStep();
    EXPECT_EQ(state_->GetCursorId(), ToolState::kCursorClosedHand);
    EXPECT_NEAR(series_[0]->PixelToTime(press.x() + 120), t, 1e-3);
    EXPECT_NEAR(series_[0]->PixelToValue(press.y() + 30), v, 1e-9);
    // The next tick without a move changes nothing.
    const auto time1 = RangeOf(TimeAxis());
    state_->PanStep();
    EXPECT_NEAR(RangeOf(TimeAxis()).first, time1.first, 1e-3);
    // With X held only the time moves.
    state_->OnKey(ToolState::kKeyX, true);
    const auto left1 = RangeOf(LeftAxis());
    At(press + QPoint(60, 90));
    state_->PanStep();
    EXPECT_EQ(state_->GetCursorId(), ToolState::kCursorClosedHandHorizontal);
    EXPECT_EQ(RangeOf(LeftAxis()), left1);
    // Moved left: later times come into view.
    EXPECT_GT(RangeOf(TimeAxis()).first - time1.first, 1);
}

// Held beyond the right edge of the plot, the graph scrolls on by the overshoot on every
// tick while the mouse stays there.
TEST_F(ToolStateTest, TheHandBeyondTheRightEdgeKeepsScrolling) {
    Show(ViewOf(*image_));
    state_->SetToolMode(ToolState::kToolHand);
    const QPoint press = PlotPoint(0.5, 0.5);
    At(press);
    ASSERT_TRUE(state_->HitTest());
    state_->SetButtonDown(true);
    state_->BeginPan();
    At({plot_.right + 40, press.y()});
    const auto left0 = RangeOf(LeftAxis());
    std::vector<double> starts{RangeOf(TimeAxis()).first};
    for (int tick = 0; tick < 4; ++tick) {
        state_->PanStep();
        starts.push_back(RangeOf(TimeAxis()).first);
    }
    const double overshoot =
        series_[0]->PixelToTime(plot_.right + 40) - series_[0]->PixelToTime(plot_.right);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(starts[i], starts[i - 1]);
        EXPECT_NEAR(starts[i - 1] - starts[i], overshoot, overshoot * 1e-6);
    }
    // The value stays: the mouse is level with the press.
    EXPECT_EQ(RangeOf(LeftAxis()), left0);
}

// Series with a point at the snapped time show the crosshair there; a series without one
// shows a highlight point on its line instead.
TEST_F(ToolStateTest, TheCrosshairMarksSeriesWithThePointAndHighlightsTheOthers) {
    std::unique_ptr<LGView> view = ViewOf(*image_);
    const LGSeries& temp = *view->Series()[0];
    // Half an interval later than the logger's points, on the same axes.
    const int n = temp.GetPointCount();
    const double half = (temp.GetTime(1) - temp.GetTime(0)) / 2;
    auto* offset = new LGSeries(2, n);
    for (int i = 0; i < n; ++i) {
        offset->GetChannel(0)->Set(i, temp.GetTime(i) + half);
        offset->GetChannel(1)->Set(i, temp.GetValue(i, 1) + 5);
    }
    offset->ComputeDataRange();
    offset->SetName("Offset (*F)");
    offset->SetAxisTitle(temp.GetAxisTitle());
    ASSERT_TRUE(AttachSeriesToView(offset, view.get()));
    Show(std::move(view));
    ASSERT_EQ(series_.size(), 4u);
    ASSERT_EQ(series_[3], offset);

    state_->SetToolMode(ToolState::kToolCrosshair);
    // A title is no place for a crosshair.
    At(Centre(TitleOf(*view_)->GetRect()));
    EXPECT_FALSE(state_->HitTest());

    const int i = 40;
    const double t = series_[0]->GetTime(i);
    At(PixelOf(*series_[0], i));
    ASSERT_TRUE(state_->HitTest());
    state_->SetButtonDown(true);
    state_->BeginCrosshair();
    state_->TrackCrosshair();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(series_[k]->GetShowCrosshair());
        EXPECT_EQ(series_[k]->GetCrosshairIndex(), i);
        EXPECT_FALSE(series_[k]->GetShowHighlight());
    }
    EXPECT_FALSE(offset->GetShowCrosshair());
    ASSERT_TRUE(offset->GetShowHighlight());
    double ht = 0, hv = 0;
    offset->GetHighlightPoint(ht, hv);
    // On the offset series' line between its points i - 1 and i, at the crosshair's pixel.
    const double secondsPerPixel =
        (RangeOf(TimeAxis()).second - RangeOf(TimeAxis()).first) / (plot_.right - plot_.left);
    EXPECT_NEAR(ht, t, secondsPerPixel);
    const double a = offset->GetValue(i - 1, 1), b = offset->GetValue(i, 1);
    EXPECT_GE(hv, std::min(a, b));
    EXPECT_LE(hv, std::max(a, b));
    EXPECT_TRUE(state_->IsCrosshairPlaced());
    EXPECT_EQ(state_->GetCrosshairTime(), t);
    std::int32_t row = -1;
    ASSERT_TRUE(state_->GetCrosshairRow(row));
    EXPECT_EQ(view_->GetSeriesGroup()->GetRowTime(row), t);

    // The moving crosshair shows over the image, not in it, until the image is drawn anew.
    EXPECT_TRUE(state_->IsCrosshairOnScreen());
    state_->Paint(QPoint(0, 0), QPoint(screen_.width(), screen_.height()));
    painter_->end();
    EXPECT_NE(screen_, state_->GetImage());
    test::SaveImage(screen_, "toolstate_crosshair");
    painter_->begin(&screen_);
    Repaint();
    EXPECT_FALSE(state_->IsCrosshairOnScreen());

    // From a row of the offset series: it alone has a point there; no highlight stays.
    const double offsetTime = offset->GetTime(i);
    std::int32_t offsetRow = -1;
    ASSERT_TRUE(view_->GetSeriesGroup()->FindRowAtTime(offsetTime, offsetRow));
    state_->CrosshairAtRow(offsetRow);
    EXPECT_TRUE(offset->GetShowCrosshair());
    EXPECT_EQ(offset->GetCrosshairIndex(), i);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(series_[k]->GetShowCrosshair());
    for (LGSeries* s : series_) EXPECT_FALSE(s->GetShowHighlight());
    EXPECT_EQ(state_->GetCrosshairTime(), offsetTime);
}

TEST_F(ToolStateTest, CtrlClickKeepsPanesOfTheSameKind) {
    Show(ViewOf(*image_));
    state_->SetToolMode(ToolState::kToolArrow);
    LGSeries& temp = *series_[0];
    LGSeries& rh = *series_[2];
    // The humidity squeezed into the middle, so that the lines part.
    RightAxis()->SetRange(-100, 200);
    view_->ApplyAxisRange(RightAxis());
    // A point where the two lines lie far apart.
    int i = 0;
    for (; i < temp.GetPointCount(); ++i)
        if (std::abs(PixelOf(temp, i).y() - PixelOf(rh, i).y()) > 80) break;
    ASSERT_LT(i, temp.GetPointCount());
    const auto click = [this](QPoint p, bool ctrl) {
        state_->OnKey(ToolState::kKeyControl, ctrl);
        At(p);
        ASSERT_TRUE(state_->HitTest());
        state_->SelectAtPoint();
    };
    click(PixelOf(temp, i), false);
    EXPECT_TRUE(temp.IsSelected());
    EXPECT_EQ(view_->GetSelectedCount(), 1);
    click(PixelOf(rh, i), true);
    EXPECT_TRUE(temp.IsSelected());
    EXPECT_TRUE(rh.IsSelected());
    EXPECT_EQ(view_->GetSelectedCount(), 2);
    // An axis of another kind: it alone stays.
    click(Centre(LeftAxis()->GetRect()), true);
    EXPECT_EQ(view_->GetSelectedCount(), 1);
    EXPECT_EQ(view_->GetSelectedPane(0), LeftAxis());
    // A second value axis joins it.
    click(Centre(RightAxis()->GetRect()), true);
    EXPECT_EQ(view_->GetSelectedCount(), 2);
    // Without Ctrl a series alone.
    click(PixelOf(rh, i), false);
    EXPECT_EQ(view_->GetSelectedCount(), 1);
    EXPECT_TRUE(rh.IsSelected());
    // Far from every line the graph itself is chosen.
    QPoint empty;
    bool found = false;
    for (int y = plot_.top + 2; y < plot_.bottom && !found; y += 7)
        for (int x = plot_.left + 2; x < plot_.right && !found; x += 7)
            if (!view_->FindSeriesNear(x, y)) empty = {x, y}, found = true;
    ASSERT_TRUE(found);
    click(empty, false);
    EXPECT_EQ(view_->GetSelectedCount(), 1);
    EXPECT_EQ(view_->GetSelectedPane(0), view_.get());
}

TEST_F(ToolStateTest, CursorsFollowToolKeysAndPane) {
    Show(ViewOf(*image_));
    enum Where { kOnSeries, kOnTimeAxis, kOnLeftAxis, kOnTitle, kOutside };
    struct Case {
        std::int32_t tool;
        Where where;
        const char* keys;  // C ctrl, X, Y, Z, R right button
        bool down;
        int cursor;
    };
    using T = ToolState;
    const Case cases[] = {
        {T::kToolZoom, kOnSeries, "", false, T::kCursorZoomIn},
        {T::kToolZoom, kOnSeries, "X", false, T::kCursorZoomInHorizontal},
        {T::kToolZoom, kOnSeries, "Y", false, T::kCursorZoomInVertical},
        {T::kToolZoom, kOnSeries, "XZ", false, T::kCursorZoomNone},
        {T::kToolZoom, kOnSeries, "C", false, T::kCursorZoomOut},
        {T::kToolZoom, kOnSeries, "R", true, T::kCursorZoomOut},
        {T::kToolZoom, kOnSeries, "CX", false, T::kCursorZoomOutHorizontal},
        {T::kToolZoom, kOnSeries, "CZ", false, T::kCursorZoomOutVertical},
        {T::kToolZoom, kOnSeries, "CXY", false, T::kCursorZoomNone},
        {T::kToolZoom, kOnTimeAxis, "", false, T::kCursorZoomInHorizontal},
        {T::kToolZoom, kOnTimeAxis, "C", false, T::kCursorZoomOutHorizontal},
        {T::kToolZoom, kOnLeftAxis, "", false, T::kCursorZoomInVertical},
        {T::kToolZoom, kOnLeftAxis, "C", false, T::kCursorZoomOutVertical},
        {T::kToolZoom, kOnTitle, "", false, T::kCursorNoAction},
        {T::kToolZoom, kOutside, "", false, T::kCursorNoAction},
        {T::kToolHand, kOnSeries, "", false, T::kCursorOpenHand},
        {T::kToolHand, kOnSeries, "Y", false, T::kCursorOpenHandVertical},
        {T::kToolHand, kOnSeries, "X", false, T::kCursorOpenHandHorizontal},
        {T::kToolHand, kOnSeries, "XY", false, T::kCursorOpenHand},
        {T::kToolHand, kOnSeries, "", true, T::kCursorClosedHand},
        {T::kToolHand, kOnSeries, "Z", true, T::kCursorClosedHandVertical},
        {T::kToolHand, kOnSeries, "X", true, T::kCursorClosedHandHorizontal},
        {T::kToolHand, kOnTimeAxis, "", false, T::kCursorOpenHandHorizontal},
        {T::kToolHand, kOnTimeAxis, "", true, T::kCursorClosedHandHorizontal},
        {T::kToolHand, kOnLeftAxis, "", false, T::kCursorOpenHandVertical},
        {T::kToolHand, kOnLeftAxis, "", true, T::kCursorClosedHandVertical},
        {T::kToolHand, kOnTitle, "", false, T::kCursorNoAction},
        {T::kToolCrosshair, kOnSeries, "", false, T::kCursorCrosshair},
        {T::kToolCrosshair, kOnLeftAxis, "", false, T::kCursorNoAction},
        {T::kToolArrow, kOnTitle, "", false, T::kCursorArrow},
        {T::kToolArrow, kOutside, "", false, T::kCursorNoAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tool) + " at " + std::to_string(c.where) + " keys " + c.keys +
                     (c.down ? " down" : " up"));
        ToolState s;
        s.SetGraph(view_.get());
        s.SetToolMode(c.tool);
        const std::string keys = c.keys;
        s.OnKey(T::kKeyControl, keys.find('C') != std::string::npos);
        s.OnKey(T::kKeyX, keys.find('X') != std::string::npos);
        s.OnKey(T::kKeyY, keys.find('Y') != std::string::npos);
        s.OnKey(T::kKeyZ, keys.find('Z') != std::string::npos);
        s.GetKeys().rightButton = keys.find('R') != std::string::npos;
        QPoint p(1, 1);
        if (c.where == kOnSeries) p = Centre(plot_);
        if (c.where == kOnTimeAxis) p = Centre(TimeAxis()->GetRect());
        if (c.where == kOnLeftAxis) p = Centre(LeftAxis()->GetRect());
        if (c.where == kOnTitle) p = Centre(TitleOf(*view_)->GetRect());
        s.SetPoint(p.x(), p.y());
        s.HitTest();
        s.SetButtonDown(c.down);
        EXPECT_EQ(s.UpdateCursor(), c.cursor);
        EXPECT_EQ(s.GetCursorId(), c.cursor);
    }
}

// Lays out and draws like the view it is, counting what the tool state asks of it.
class CountingView : public LGView {
  public:
    void Draw() override {
        ++draws;
        drewInArrange += arranging;
        LGView::Draw();
    }
    void ArrangePanes() override {
        ++arranges;
        arranging = true;
        LGView::ArrangePanes();
        arranging = false;
    }
    int draws = 0, arranges = 0, drewInArrange = 0;
    bool arranging = false;
};

std::unique_ptr<CountingView> CountingViewOf(LoggerFile& image) {
    auto view = std::make_unique<CountingView>();
    view->AddPane(new LGLegend);
    view->AddPane(new LGTitle(kSideTop, "Greenhouse"));
    for (int k = 0; k < 3; ++k) AttachSeriesToView(BuildSeries(&image, k).release(), view.get());
    return view;
}

TEST_F(ToolStateTest, TheGraphLeavesMarginsAndRoomForItsBorders) {
    auto owned = CountingViewOf(*image_);
    CountingView* view = owned.get();
    constexpr int w = 900, h = 600;
    Show(std::move(owned), w, h);
    EXPECT_EQ(view->arranges, 0);
    EXPECT_EQ(view->draws, 1);
    const auto extent = [view](int side) {
        return view->GetBorderExtent(side, view->CountPanesOnSide(side));
    };
    EXPECT_EQ(plot_.left, 5 + std::max(70, extent(kSideLeft)));
    EXPECT_EQ(plot_.top, 5 + std::max(20, extent(kSideTop)));
    EXPECT_EQ(plot_.right, w - 5 - std::max(70, extent(kSideRight)) + 1);
    EXPECT_EQ(plot_.bottom, h - 5 - std::max(20, extent(kSideBottom)) - 1);
    // Only a stale image is drawn again.
    state_->Paint(QPoint(0, 0), QPoint(w, h));
    EXPECT_EQ(view->draws, 1);
    // A new size is.
    state_->Paint(QPoint(0, 0), QPoint(w - 10, h));
    EXPECT_EQ(view->draws, 2);
    EXPECT_EQ(state_->GetImageSize(), QSize(w - 10, h));
}

// A window too small for a plot between the borders gets the series alone, laid out over
// the whole window; the graph itself is not drawn.
TEST_F(ToolStateTest, AnEmptyPlotIsLaidOutWholeAndNotDrawn) {
    auto owned = CountingViewOf(*image_);
    CountingView* view = owned.get();
    Show(std::move(owned), 120, 50);
    EXPECT_EQ(view->arranges, 1);
    EXPECT_EQ(view->draws, view->drewInArrange);
    // No border pane takes room: the plot spans the window as the layout counts it.
    EXPECT_EQ(plot_, (LGRect{0, 0, 49, 121}));
    for (LGSeries* s : view->Series()) EXPECT_EQ(s->GetRect(), plot_);
    test::SaveImage(screen_, "toolstate_empty_plot");
}

TEST_F(ToolStateTest, TheLastSeriesCannotBeRemoved) {
    Show(ViewOf(*image_, false));
    ASSERT_EQ(series_.size(), 1u);
    series_[0]->SetSelected(true);
    EXPECT_FALSE(state_->CanRemoveSeries());
    EXPECT_FALSE(state_->RemoveSelectedSeries());
    EXPECT_EQ(view_->Series().size(), 1u);

    state_ = std::make_unique<ToolState>();
    Show(ViewOf(*image_));
    EXPECT_TRUE(state_->CanRemoveSeries());
    // Only a selected series goes.
    LeftAxis()->SetSelected(true);
    EXPECT_FALSE(state_->RemoveSelectedSeries());
    view_->SelectOtherKinds(nullptr, false);
    At(Centre(plot_));
    ASSERT_TRUE(state_->HitTest());
    series_[2]->SetSelected(true);
    EXPECT_TRUE(state_->RemoveSelectedSeries());
    EXPECT_EQ(view_->Series().size(), 2u);
    // What was under the mouse may be gone.
    EXPECT_EQ(state_->GetHitPane(), nullptr);
}

}  // namespace
}  // namespace pallix
