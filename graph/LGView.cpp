/*
 * Owns the panes of a graph and packs the border panes around a plot rectangle that the series
 * share. The order of the pane list decides the stacking on a side, the drawing order and which
 * pane a click finds first. Ranges live on the axes and are copied from there into the series that
 * use them, so a changed axis range shows in the curves only after ApplyAxisRange. SetDC does not
 * lay out again, so sizes measured with a new painter take effect at the next SetRect, which
 * should come before Draw.
 */
#include "graph/LGView.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graph/AxisScaling.h"
#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LSeriesGroup.h"

namespace pallix {

namespace {

// Pane kinds in the order the selection tests them.
enum class Kind { kNone, kSeries, kValueAxis, kTimeAxis, kLegend, kTitle };

// The casts are tried in turn and the first match wins; a pane of another type yields kNone, which
// SelectOtherKinds leaves alone.
Kind KindOf(const LGPane* pane) {
    if (dynamic_cast<const LGSeries*>(pane)) return Kind::kSeries;
    if (dynamic_cast<const LGValueAxis*>(pane)) return Kind::kValueAxis;
    if (dynamic_cast<const LGTimeAxis*>(pane)) return Kind::kTimeAxis;
    if (dynamic_cast<const LGLegend*>(pane)) return Kind::kLegend;
    if (dynamic_cast<const LGTitle*>(pane)) return Kind::kTitle;
    return Kind::kNone;
}

LGBorderPane* AsBorder(LGPane* pane) { return dynamic_cast<LGBorderPane*>(pane); }

// A border pane's extent across its side.
int Extent(LGBorderPane& pane) {
    return pane.IsVertical() ? pane.GetWidth() : pane.GetHeight();
}

// Clamps instead of wrapping, so a coordinate of 40000 becomes 32767 and not a negative number.
std::int16_t Px(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

// The order matters: NextFreeColor gives out the earliest of the least used entries, so the first
// series gets black.
const std::array<LGColor, 14> LGView::kSeriesColors = {{
    {0, 0, 0},
    {0, 0, 0x7F00},
    {0, 0x7F00, 0},
    {0, 0x7F00, 0x7F00},
    {0x7F00, 0, 0},
    {0x7F00, 0, 0x7F00},
    {0x7F00, 0x7F00, 0},
    {0x7F00, 0x7F00, 0x7F00},
    {0, 0, 0xFFFF},
    {0, 0xFFFF, 0},
    {0, 0xFFFF, 0xFFFF},
    {0xFFFF, 0, 0xFFFF},
    {0xFFFF, 0, 0},
    {0xFFFF, 0xFFFF, 0},
}};

LGView::LGView() = default;

LGView::~LGView() {
    // The group points at the series, so it goes first.
    group_.reset();
    panes_.clear();
}

std::vector<LGSeries*> LGView::Series() const {
    std::vector<LGSeries*> out;
    for (const auto& p : panes_)
        if (auto* s = dynamic_cast<LGSeries*>(p.get())) out.push_back(s);
    return out;
}

std::vector<LGAxis*> LGView::Axes() const {
    std::vector<LGAxis*> out;
    for (const auto& p : panes_)
        if (auto* a = dynamic_cast<LGAxis*>(p.get())) out.push_back(a);
    return out;
}

// Takes ownership of the pane and ignores null. The pane gets its painter and rectangle only with
// the next SetDC and SetRect.
void LGView::AddPane(LGPane* pane) {
    if (!pane) return;
    panes_.emplace_back(pane);
    if (auto* axis = dynamic_cast<LGAxis*>(pane)) axis->SetView(this);
    if (auto* legend = dynamic_cast<LGLegend*>(pane)) legend->SetView(this);
    if (dynamic_cast<LGSeries*>(pane)) RebuildSeriesGroup();
}

// Erasing the owning pointer destroys the pane, so the caller's pointer dangles afterwards.
void LGView::ErasePane(LGPane* pane) {
    std::erase_if(panes_, [pane](const auto& p) { return p.get() == pane; });
}

// Removes a series together with the axes that no other series uses, or an axis that no series
// uses. The last series stays, and other panes, such as titles and legends, are refused with
// false.
bool LGView::RemovePane(LGPane* pane) {
    if (auto* series = dynamic_cast<LGSeries*>(pane)) {
        const auto all = Series();
        if (std::find(all.begin(), all.end(), series) == all.end() || all.size() < 2) return false;
        for (int i = 0; i < 2; ++i) {
            LGAxis* axis = series->GetAxis(i);
            if (!axis) continue;
            const bool shared = std::any_of(all.begin(), all.end(), [&](LGSeries* s) {
                return s != series && (s->GetAxis(0) == axis || s->GetAxis(1) == axis);
            });
            if (shared) continue;
            // One axis may fill both slots. Clearing the other slot too keeps the second pass from
            // reaching an axis that has just been destroyed.
            if (series->GetAxis(1 - i) == axis) series->SetAxis(1 - i, nullptr);
            series->SetAxis(i, nullptr);
            ErasePane(axis);
        }
        // The group still points at the series until it is rebuilt.
        group_.reset();
        ErasePane(series);
        RebuildSeriesGroup();
        return true;
    }
    if (auto* axis = dynamic_cast<LGAxis*>(pane)) {
        // Series hold plain pointers to their axes, so an axis still in use must not be destroyed.
        if (CountSeriesOnAxis(axis) != 0) return false;
        const auto before = panes_.size();
        ErasePane(axis);
        return panes_.size() != before;
    }
    return false;
}

// Where panes overlap, the one earlier in the list wins.
LGPane* LGView::FindPaneAt(int x, int y) const {
    for (const auto& p : panes_)
        if (p->HitTest(x, y)) return p.get();
    return nullptr;
}

// With a null pane the flag goes to the view and its panes alike. With a pane given, panes of its
// own kind keep their state and those of the other known kinds change. Passing the view itself
// leaves the view's flag as it is and changes the panes of known kinds.
void LGView::SelectOtherKinds(LGPane* pane, bool selected) {
    if (pane != this) SetSelected(selected);
    const Kind given = pane ? KindOf(pane) : Kind::kNone;
    for (const auto& p : panes_) {
        if (!pane) {
            p->SetSelected(selected);
            continue;
        }
        const Kind kind = KindOf(p.get());
        if (kind != Kind::kNone && kind != given) p->SetSelected(selected);
    }
}

LGPane* LGView::GetPaneAt(int i) const {
    if (i < 0 || i >= GetPaneCount()) return nullptr;
    return panes_[static_cast<std::size_t>(i)].get();
}

// Counts the selected view as entry 0, ahead of the panes. With the view selected, i = 2 becomes 1
// and the second selected pane is returned; an index past the selection gives null.
LGPane* LGView::GetSelectedPane(int i) {
    if (IsSelected()) {
        if (i == 0) return this;
        --i;
    }
    for (const auto& p : panes_)
        if (p->IsSelected() && i-- == 0) return p.get();
    return nullptr;
}

int LGView::GetSelectedCount() const {
    int n = IsSelected() ? 1 : 0;
    for (const auto& p : panes_) n += p->IsSelected() ? 1 : 0;
    return n;
}

// Adds up the extents of the first count panes on the side, in list order; a count above the
// number there gives the whole side.
int LGView::GetBorderExtent(int side, int count) const {
    int sum = 0;
    for (const auto& p : panes_) {
        if (count <= 0) break;
        auto* border = AsBorder(p.get());
        if (!border || border->GetSide() != side) continue;
        sum += Extent(*border);
        --count;
    }
    return sum;
}

int LGView::CountPanesOnSide(int side) const {
    int n = 0;
    for (const auto& p : panes_)
        if (auto* border = AsBorder(p.get()); border && border->GetSide() == side) ++n;
    return n;
}

// Gives the number of panes on the same side that come earlier in the list, or -1 for a pane that
// is no border pane or is not in this view.
int LGView::IndexOnSide(const LGPane* pane) const {
    const auto* given = dynamic_cast<const LGBorderPane*>(pane);
    if (!given) return -1;
    int i = 0;
    for (const auto& p : panes_) {
        if (p.get() == pane) return i;
        if (auto* border = AsBorder(p.get()); border && border->GetSide() == given->GetSide()) ++i;
    }
    return -1;
}

void LGView::GetRange(double& xMin, double& xMax, double& yMin, double& yMax) const {
    xMin = -1;
    xMax = 1;
    yMin = -1;
    yMax = 1;
}

// Maps the left edge of the plot to -1 and the right edge to 1: with edges 100 and 300, pixel 150
// gives 50 * 2 / 200 - 1 = -0.5. An empty plot gives 0 instead of dividing by zero.
double LGView::PixelToNormX(int x) const {
    const int span = plotRect_.right - plotRect_.left;
    return span == 0 ? 0 : (x - plotRect_.left) * 2.0 / span - 1;
}

// The top edge gives 1 and the bottom edge -1, so values grow upwards; the span is taken as top
// minus bottom for that reason.
double LGView::PixelToNormY(int y) const {
    const int span = plotRect_.top - plotRect_.bottom;
    return span == 0 ? 0 : (y - plotRect_.top) * 2.0 / span + 1;
}

// Zooms to a part of the plot given in the units of PixelToNormX and PixelToNormY, where -1 .. 1
// is the present range. An axis showing 0 .. 10 with -0.5 and 0.5 goes to 2.5 .. 7.5. Locked axes
// keep their range.
void LGView::ComputeAxisRanges(double x1, double x2, double y1, double y2) {
    const auto axes = Axes();
    for (LGAxis* axis : axes) {
        if (axis->GetLockBounds()) continue;
        double a = 0, b = 0;
        axis->GetRange(a, b);
        const double u1 = axis->IsVertical() ? y1 : x1;
        const double u2 = axis->IsVertical() ? y2 : x2;
        axis->SetRange(a + (b - a) * (u1 + 1) / 2, a + (b - a) * (u2 + 1) / 2);
    }
    for (LGAxis* axis : axes) ApplyAxisRange(axis);
}

// Measures two distances for a series, to its curve at the pixel's time and to its point nearest
// in time, so a steep curve can still be hit at a point. The closest series wins if it is less
// than 20 pixels away; on a tie the earlier one stays.
LGSeries* LGView::FindSeriesNear(int x, int y) const {
    LGSeries* best = nullptr;
    double nearest = 10000;
    for (LGSeries* s : Series()) {
        double t = 0, v = 0;
        if (s->PixelToPoint(t, v, x, y)) {
            const double d = PointDistance(x, y, s->TimeToPixel(t), s->ValueToPixel(v));
            if (d < nearest) nearest = d, best = s;
        }
        std::int32_t index = 0;
        int px = 0, py = 0;
        if (s->HitTestPoint(index, x, y) && s->PointToPixel(index, px, py)) {
            const double d = PointDistance(x, y, px, py);
            if (d < nearest) nearest = d, best = s;
        }
    }
    return nearest < 20 ? best : nullptr;
}

// Compares horizontal distance only, so the height of the click does not decide between series.
// Without a candidate closer than 1000 pixels it falls back to index 0 of the first series, and to
// null only when there are no series; a result therefore does not prove a hit.
LGSeries* LGView::FindNearestPointOnSeries(std::int32_t& index, int x, int y) const {
    const auto all = Series();
    LGSeries* best = nullptr;
    int nearest = 1000;
    std::int32_t bestIndex = 0;
    for (LGSeries* s : all) {
        std::int32_t i = 0;
        if (!s->HitTestPoint(i, x, y)) continue;
        double t = 0, v = 0;
        if (!s->GetPoint(i, t, v)) continue;
        const int d = std::abs(s->TimeToPixel(t) - x);
        if (d < nearest) nearest = d, best = s, bestIndex = i;
    }
    if (!best) {
        index = 0;
        return all.empty() ? nullptr : all.front();
    }
    index = bestIndex;
    return best;
}

// Copies the axis range into the series attached to it. The series' range along its other axis is
// read first and handed back, because NormalizeRange sets both directions at once.
void LGView::ApplyAxisRange(LGAxis* axis) {
    if (!axis) return;
    double a = 0, b = 0;
    axis->GetRange(a, b);
    for (LGSeries* s : Series()) {
        const bool time = s->GetAxis(0) == axis;
        const bool value = s->GetAxis(1) == axis;
        if (!time && !value) continue;
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        s->GetRange(xMin, xMax, yMin, yMax);
        if (time) xMin = a, xMax = b;
        if (value) yMin = a, yMax = b;
        s->NormalizeRange(xMin, xMax, yMin, yMax);
    }
}

// Counts uses rather than series: one with the same axis in both slots adds 2.
int LGView::CountSeriesOnAxis(const LGAxis* axis) const {
    int n = 0;
    for (LGSeries* s : Series()) n += (s->GetAxis(0) == axis) + (s->GetAxis(1) == axis);
    return n;
}

// Picks the colour used least by the other series. The series itself is skipped, so it may already
// be in the view. With counts 1, 1, 0, 0 and so on the third colour is taken, since min_element
// returns the first minimum.
void LGView::NextFreeColor(LGSeries* series) {
    std::array<int, kSeriesColors.size()> counts{};
    for (LGSeries* s : Series()) {
        if (s == series) continue;
        for (std::size_t c = 0; c < kSeriesColors.size(); ++c)
            if (s->GetColor() == kSeriesColors[c]) ++counts[c];
    }
    const auto least = std::min_element(counts.begin(), counts.end()) - counts.begin();
    series->SetColor(kSeriesColors[static_cast<std::size_t>(least)]);
}

void LGView::NextFreeMarkerShape(LGSeries* series) {
    std::array<int, kSeriesShapeCount> counts{};
    for (LGSeries* s : Series()) {
        if (s == series) continue;
        const int shape = s->GetMarkerShape();
        // Shapes outside the range handed out here would index past the counts, so they are left
        // out.
        if (shape >= 0 && shape < kSeriesShapeCount) ++counts[static_cast<std::size_t>(shape)];
    }
    const auto least = std::min_element(counts.begin(), counts.end()) - counts.begin();
    series->SetMarkerShape(static_cast<std::int16_t>(least));
}

// Names must match exactly, and the direction must match too, so a time axis and a value axis may
// share a name. A null name is looked up as an empty one.
LGAxis* LGView::FindAxisByName(const char* name, bool vertical) const {
    for (LGAxis* axis : Axes())
        if (axis->IsVertical() == vertical && std::strcmp(axis->GetName(), name ? name : "") == 0)
            return axis;
    return nullptr;
}

// Builds a fresh group from the present panes and names it after the last title in the list, or
// leaves the name empty without one. The group points at series it does not own, so it has to be
// rebuilt whenever one is added or removed.
void LGView::RebuildSeriesGroup() {
    group_ = std::make_unique<LSeriesGroup>();
    const char* title = "";
    for (const auto& p : panes_) {
        if (auto* s = dynamic_cast<LGSeries*>(p.get())) group_->AddSeries(s);
        if (auto* t = dynamic_cast<LGTitle*>(p.get())) title = t->GetName();
    }
    group_->SetName(title);
}

// Joins the saved ranges of the attached series, not the displayed ones, so zooming does not
// affect the result: 5 .. 9 and 7 .. 12 give 5 .. 12. Without a series on the axis, min and max
// stay as the caller set them.
void LGView::GetAxisDataRange(const LGAxis* axis, double& min, double& max) const {
    bool any = false;
    double lo = 0, hi = 0;
    for (LGSeries* s : Series()) {
        const bool time = s->GetAxis(0) == axis;
        if (!time && s->GetAxis(1) != axis) continue;
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        s->GetSavedRange(xMin, xMax, yMin, yMax);
        const double a = time ? xMin : yMin, b = time ? xMax : yMax;
        // The first series sets both ends; otherwise the starting zeros would be drawn into the
        // range.
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    }
    if (any) min = lo, max = hi;
}

namespace {

// An axis of neither type keeps its range unrounded.
void RoundForAxis(const LGAxis* axis, double& min, double& max) {
    if (dynamic_cast<const LGAbsTimeAxis*>(axis))
        RoundTimeRange(min, max);
    else if (dynamic_cast<const LGValueAxis*>(axis))
        RoundValueRange(min, max);
}

}  // namespace

void LGView::AutoScale() {
    for (LGAxis* axis : Axes()) {
        double min = 0, max = 0;
        // The present range is the fallback for an axis without series, which GetAxisDataRange
        // leaves untouched.
        axis->GetRange(min, max);
        GetAxisDataRange(axis, min, max);
        RoundForAxis(axis, min, max);
        axis->SetRange(min, max);
        ApplyAxisRange(axis);
    }
}

// Starts from the displayed range where AutoScale starts from the data, so a zoomed view stays
// zoomed and only its ends move.
void LGView::RoundAxisRanges() {
    for (LGAxis* axis : Axes()) {
        double min = 0, max = 0;
        axis->GetRange(min, max);
        RoundForAxis(axis, min, max);
        axis->SetRange(min, max);
        ApplyAxisRange(axis);
    }
}

// Takes the side with fewer border panes, titles and legends included; on a tie, left or bottom.
std::uint16_t LGView::ChooseAxisSide(bool vertical) const {
    if (vertical) return CountPanesOnSide(kSideRight) < CountPanesOnSide(kSideLeft) ? kSideRight : kSideLeft;
    return CountPanesOnSide(kSideTop) < CountPanesOnSide(kSideBottom) ? kSideTop : kSideBottom;
}

void LGView::MoveToEnd(LGPane* pane, bool head) {
    const auto it =
        std::find_if(panes_.begin(), panes_.end(), [pane](const auto& p) { return p.get() == pane; });
    if (it == panes_.end()) return;
    // Ownership is moved out before the slot is erased, so the pane survives and pointers to it
    // stay valid.
    std::unique_ptr<LGPane> owned = std::move(*it);
    panes_.erase(it);
    if (head)
        panes_.insert(panes_.begin(), std::move(owned));
    else
        panes_.push_back(std::move(owned));
}

// Moves titles and legends to the outer edge, leaving the axes next to the plot. SetRect stacks
// from top to bottom and from left to right, so the outermost pane is the first in the list for
// the top and left and the last for the bottom and right. Titles are moved after legends and so
// end up outside them.
void LGView::PlaceTitleAndLegend() {
    // Collected beforehand, because MoveToEnd changes the list and would upset a loop over it.
    std::vector<LGBorderPane*> legends, titles;
    for (const auto& p : panes_) {
        if (auto* l = dynamic_cast<LGLegend*>(p.get())) legends.push_back(l);
        if (auto* t = dynamic_cast<LGTitle*>(p.get())) titles.push_back(t);
    }
    for (auto* group : {&legends, &titles})
        for (LGBorderPane* pane : *group)
            MoveToEnd(pane, pane->GetSide() == kSideTop || pane->GetSide() == kSideLeft);
}

bool LGView::HasCrosshair() const {
    if (!group_) return false;
    for (int i = 0; i < group_->GetCount(); ++i)
        if (group_->GetSeries(i)->GetShowCrosshair()) return true;
    return false;
}

void LGView::RemoveCrosshair() {
    for (LGSeries* s : Series()) s->SetShowCrosshair(false);
}

// The first series that shows a crosshair decides. The result is 0 both without a crosshair and
// when its index lies outside the points, so 0 alone does not tell these cases from a crosshair at
// time 0.
double LGView::GetCrosshairTime() const {
    for (LGSeries* s : Series()) {
        if (!s->GetShowCrosshair()) continue;
        double t = 0, v = 0;
        return s->GetPoint(s->GetCrosshairIndex(), t, v) ? t : 0;
    }
    return 0;
}

void LGView::DrawCursorLine(int x) {
    if (!dc_) return;
    const int lo = std::min(plotRect_.left, plotRect_.right);
    const int hi = std::max(plotRect_.left, plotRect_.right);
    // The edges themselves are excluded, so the line does not cover the plot's border.
    if (lo < x && x < hi) dc_->drawLine(x, plotRect_.top, x, plotRect_.bottom);
}

// Lays out in two passes: the first adds up the extents on the four sides and so fixes the plot
// rectangle, the second places the panes, with before holding what is already used on a side.
// Steps are multiplied by dx and dy so that the same sums work in either direction. Titles and
// legends must be reordered first, since stacking follows the list.
void LGView::SetRect(const LGRect& r) {
    LGPane::SetRect(r);
    PlaceTitleAndLegend();
    const int dx = r.DirectionX(), dy = r.DirectionY();
    std::array<int, 4> e{};
    for (const auto& p : panes_)
        if (auto* border = AsBorder(p.get()); border && border->GetSide() < 4)
            e[border->GetSide()] += Extent(*border);
    plotRect_ = {Px(r.top + e[kSideTop] * dy), Px(r.left + e[kSideLeft] * dx),
                 Px(r.bottom - (e[kSideBottom] + 1) * dy), Px(r.right - (e[kSideRight] - 1) * dx)};
    std::array<int, 4> before{};
    for (const auto& p : panes_) {
        auto* border = AsBorder(p.get());
        if (!border || border->GetSide() >= 4) continue;
        const int side = border->GetSide();
        const int b = before[side];
        before[side] += Extent(*border);
        LGRect pr;
        switch (side) {
            case kSideTop:
                // Two top panes 20 and 15 high in a view starting at 0, with dy = 1, take 0 .. 19
                // and 20 .. 34, and the plot starts at 35.
                pr.top = Px(r.top + b * dy);
                pr.bottom = Px(pr.top + (border->GetHeight() - 1) * dy);
                pr.left = plotRect_.left, pr.right = plotRect_.right;
                break;
            case kSideBottom:
                // The first pane starts on the plot's bottom edge: with the view's bottom at 300
                // and one pane 20 high, both are at 300 - 21 = 279 and the pane ends at 298.
                pr.top = Px(r.bottom - (e[kSideBottom] - b + 1) * dy);
                pr.bottom = Px(pr.top + (border->GetHeight() - 1) * dy);
                pr.left = plotRect_.left, pr.right = plotRect_.right;
                break;
            case kSideLeft:
                pr.left = Px(r.left + b * dx);
                pr.right = Px(pr.left + (border->GetWidth() - 1) * dx);
                pr.top = plotRect_.top, pr.bottom = plotRect_.bottom;
                break;
            default:
                // With the view's right edge at 400 and one pane 30 wide, the pane starts at 371,
                // the plot's right edge, and ends at 400.
                pr.left = Px(r.right - (e[kSideRight] - b - 1) * dx);
                pr.right = Px(pr.left + (border->GetWidth() - 1) * dx);
                pr.top = plotRect_.top, pr.bottom = plotRect_.bottom;
                break;
        }
        border->SetRect(pr);
    }
    for (LGSeries* s : Series()) s->SetRect(plotRect_);
}

void LGView::SetDC(QPainter* dc) {
    LGPane::SetDC(dc);
    for (const auto& p : panes_) p->SetDC(dc);
}

// Paints in layers: frame and background, then the grids, then the panes in list order, and last
// the selection handles, so that these stay on top.
void LGView::Draw() {
    if (!dc_) return;
    const QPen pen = dc_->pen();
    const QBrush brush = dc_->brush();
    // The plot rectangle may run in either direction, while QRect needs its smaller corner first.
    const QRect plot(QPoint(std::min(plotRect_.left, plotRect_.right),
                            std::min(plotRect_.top, plotRect_.bottom)),
                     QPoint(std::max(plotRect_.left, plotRect_.right),
                            std::max(plotRect_.top, plotRect_.bottom)));
    if (framePlot_) {
        dc_->setPen(QPen(ToQColor(color_), 1));
        dc_->setBrush(Qt::white);
        // A one pixel pen makes drawRect reach one pixel beyond the rectangle's size on the right
        // and bottom, hence the reduction by 1.
        dc_->drawRect(plot.adjusted(0, 0, -1, -1));
    }
    // On a device with one bit per pixel the background fill is left out.
    const bool twoColour = dc_->device() && dc_->device()->depth() <= 1;
    if (fillPlot_ && !twoColour) dc_->fillRect(plot, ToQColor(color_));
    dc_->setPen(pen);
    dc_->setBrush(brush);
    for (const auto& p : panes_) {
        // Set before the pane draws, so that grids and panes see the same printing state.
        p->SetPrinting(printing_);
        if (auto* axis = dynamic_cast<LGAxis*>(p.get()))
            axis->DrawGrid(fillPlot_ ? color_ : LGColor::White());
    }
    for (const auto& p : panes_) p->Draw();
    for (const auto& p : panes_)
        if (p->IsSelected()) p->DrawSelectionHandles();
}

// Lays out again and repaints while the border panes are suspended; a suspended LGTitle, for one,
// returns from Draw without painting. The flag is cleared afterwards whatever it was before, so a
// suspension set by a caller does not outlast this call.
void LGView::ArrangePanes() {
    for (const auto& p : panes_)
        if (auto* border = AsBorder(p.get())) border->SetSuspended(true);
    SetRect(rect_);
    Draw();
    for (const auto& p : panes_)
        if (auto* border = AsBorder(p.get())) border->SetSuspended(false);
}

// Only sets flags; nothing is laid out or painted until the caller does so.
void LGView::SetShowLegend(bool show) {
    showLegend_ = show;
    for (const auto& p : panes_)
        if (auto* legend = dynamic_cast<LGLegend*>(p.get())) legend->SetHidden(!show);
}

void LGView::SetShowTitle(bool show) {
    showTitle_ = show;
    for (const auto& p : panes_)
        if (auto* title = dynamic_cast<LGTitle*>(p.get())) title->SetHidden(!show);
}

}  // namespace pallix
