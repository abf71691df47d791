/*
 * Turns the mouse point, the held keys and the current tool into new axis ranges, selections,
 * cursors and a painted image. A zoom or pan captures the data range and the value under the
 * mouse, computes a new range from both and applies it to the whole graph or to one axis,
 * depending on the pane that was hit. The point must be set before these calls. Rubber band and
 * crosshair methods only record what to show; Paint draws it over a copy of the cached image,
 * which is redrawn only when stale or resized.
 */
#include "graph/ui/ToolState.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <map>

#include "graph/LGAxis.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"

namespace pallix {

namespace {

// A null pane answers false, so callers pass the result of a hit test or a selection lookup
// unchecked.
bool IsSeries(const LGPane* pane) { return dynamic_cast<const LGSeries*>(pane) != nullptr; }

const LGAxis* AsAxis(const LGPane* pane) { return dynamic_cast<const LGAxis*>(pane); }

bool IsHorizontalSide(std::uint16_t side) { return side == kSideTop || side == kSideBottom; }

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536.
std::int16_t Clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// A magnifying glass with a plus, a minus or nothing in the lens, and a double arrow
// under it for a zoom along one direction only.
QCursor ZoomCursor(char sign, Qt::Orientation along, bool oneWay) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(11, 11);
    // The white stroke is 2 wider and goes first, which leaves a white rim of one pixel on each
    // side of the black line and keeps it visible on dark plots.
    const auto outlined = [&p](const QPainterPath& path, qreal width) {
        p.strokePath(path, QPen(Qt::white, width + 2, Qt::SolidLine, Qt::RoundCap));
        p.strokePath(path, QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap));
    };
    QPainterPath lens;
    lens.addEllipse(centre, 8, 8);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, 8, 8);
    outlined(lens, 1.6);
    QPainterPath handle;
    handle.moveTo(17, 17);
    handle.lineTo(25, 25);
    outlined(handle, 3);
    QPainterPath mark;
    if (sign == '+' || sign == '-') {
        mark.moveTo(7, 11);
        mark.lineTo(15, 11);
    }
    if (sign == '+') {
        mark.moveTo(11, 7);
        mark.lineTo(11, 15);
    }
    // For a blank sign the path stays empty and the lens is left without a mark.
    if (!mark.isEmpty()) outlined(mark, 1.6);
    if (oneWay) {
        QPainterPath arrow;
        if (along == Qt::Horizontal) {
            arrow.moveTo(1, 29), arrow.lineTo(15, 29);
            arrow.moveTo(4, 26), arrow.lineTo(1, 29), arrow.lineTo(4, 32);
            arrow.moveTo(12, 26), arrow.lineTo(15, 29), arrow.lineTo(12, 32);
        } else {
            arrow.moveTo(29, 1), arrow.lineTo(29, 15);
            arrow.moveTo(26, 4), arrow.lineTo(29, 1), arrow.lineTo(32, 4);
            arrow.moveTo(26, 12), arrow.lineTo(29, 15), arrow.lineTo(32, 12);
        }
        outlined(arrow, 1.2);
    }
    p.end();
    // The hot spot is the centre of the lens, so a click acts on the point seen in the middle of
    // it.
    return QCursor(pixmap, 11, 11);
}

QCursor MakeCursor(int id) {
    switch (id) {
        case ToolState::kCursorZoomNone:
            return ZoomCursor(' ', Qt::Horizontal, false);
        case ToolState::kCursorZoomIn:
            return ZoomCursor('+', Qt::Horizontal, false);
        case ToolState::kCursorZoomOut:
            return ZoomCursor('-', Qt::Horizontal, false);
        case ToolState::kCursorZoomInHorizontal:
            return ZoomCursor('+', Qt::Horizontal, true);
        case ToolState::kCursorZoomOutHorizontal:
            return ZoomCursor('-', Qt::Horizontal, true);
        case ToolState::kCursorZoomInVertical:
            return ZoomCursor('+', Qt::Vertical, true);
        case ToolState::kCursorZoomOutVertical:
            return ZoomCursor('-', Qt::Vertical, true);
        case ToolState::kCursorOpenHand:
            return Qt::OpenHandCursor;
        case ToolState::kCursorClosedHand:
            return Qt::ClosedHandCursor;
        // The open and the closed hand share one shape here, so pressing the button changes the id
        // but not what the user sees.
        case ToolState::kCursorOpenHandHorizontal:
        case ToolState::kCursorClosedHandHorizontal:
            return Qt::SizeHorCursor;
        case ToolState::kCursorOpenHandVertical:
        case ToolState::kCursorClosedHandVertical:
            return Qt::SizeVerCursor;
        case ToolState::kCursorCrosshair:
        case ToolState::kCursorRubberBand:
            return Qt::CrossCursor;
        case ToolState::kCursorDraggedSeries:
            return Qt::DragCopyCursor;
        case ToolState::kCursorNoAction:
            return Qt::ForbiddenCursor;
        default:
            return Qt::ArrowCursor;
    }
}

}  // namespace

QCursor ToolState::CursorFor(int id) {
    // Built once each; only the window thread asks.
    static std::map<int, QCursor> cache;
    // A zoom cursor is painted only on the first request for its id; later calls return a copy of
    // the cached one.
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, MakeCursor(id)).first;
    return it->second;
}

// Inside the constructor and the destructor the virtual calls reach the versions of this class, so
// an override in a derived class does not run from here.
ToolState::ToolState() { Reset(); }

ToolState::~ToolState() { ReleaseBuffers(); }

// Graph, hit pane, held keys and timers keep their values; only the tool and the image state go
// back.
void ToolState::Reset() {
    tool_ = kToolArrow;
    imageStale_ = true;
}

void ToolState::ReleaseBuffers() {
    image_ = QImage();
    // The zeroed size makes the next Paint with a real size see a change, so it allocates and
    // redraws the image.
    imageWidth_ = imageHeight_ = 0;
}

void ToolState::SetPoint(int x, int y) { point_ = {Clamp16(x), Clamp16(y)}; }

// The graph and this state share the painter. After null is bound, Paint and DrawSelectionHandles
// return without drawing.
void ToolState::SetDC(QPainter* dc) {
    windowDc_ = dc;
    if (graph_) graph_->SetDC(dc);
}

// Records both press and release, so a key counts as held until its release arrives. The right
// button is not a key and is kept in keys_ by other means.
void ToolState::OnKey(int virtualKey, bool down) {
    switch (virtualKey) {
        case kKeyShift:
            keys_.shift = down;
            break;
        case kKeyControl:
            keys_.ctrl = down;
            break;
        case kKeySpace:
            keys_.space = down;
            break;
        case kKeyX:
            keys_.x = down;
            break;
        case kKeyY:
            keys_.y = down;
            break;
        case kKeyZ:
            keys_.z = down;
            break;
        default:
            break;
    }
}

// Ctrl answers both kZoomOut and kAddToSelection; which one it means depends on the tool that
// asks. X together with Y or Z makes both direction queries true, and the zoom and pan methods
// then keep both ranges.
bool ToolState::IsModifierActive(int query) const {
    switch (query) {
        case kOnlyVertical:
            return keys_.y || keys_.z;
        case kOnlyHorizontal:
            return keys_.x;
        case kZoomOut:
            return keys_.ctrl || keys_.rightButton;
        case kSpaceHeld:
            return keys_.space;
        case kAddToSelection:
            return keys_.ctrl;
        default:
            return false;
    }
}

void ToolState::OriginalPlot() {
    if (graph_) graph_->AutoScale();
}

void ToolState::SmartScale() {
    if (graph_) graph_->RoundAxisRanges();
}

bool ToolState::CanRemoveSeries() const {
    LSeriesGroup* group = graph_ ? graph_->GetSeriesGroup() : nullptr;
    return group && group->GetCount() > 1;
}

// Looks at the first selected pane alone: when that is no series, nothing is removed and the
// answer is false.
bool ToolState::RemoveSelectedSeries() {
    if (!graph_) return false;
    LGPane* pane = graph_->GetSelectedPane(0);
    if (!IsSeries(pane) || !graph_->RemovePane(pane)) return false;
    // The series and perhaps its axes are gone.
    hitPane_ = nullptr;
    return true;
}

void ToolState::DrawSelectionHandles() {
    if (!graph_ || !windowDc_) return;
    // The handles go straight to the window and not into the cached image, so the next Paint,
    // which draws that image, covers them.
    graph_->SetDC(windowDc_);
    for (int i = 0; LGPane* pane = graph_->GetPaneAt(i); ++i)
        if (pane->IsSelected()) pane->DrawSelectionHandles();
}

// ---- hit test and ranges

bool ToolState::HitTest() {
    // Uses the point last given to SetPoint. The pane found is kept even when the answer is false,
    // so GetHitPane can name a pane that the crosshair refuses.
    hitPane_ = graph_ ? graph_->FindPaneAt(point_.x, point_.y) : nullptr;
    if (!hitPane_) return false;
    return tool_ != kToolCrosshair || IsSeries(hitPane_);
}

// A series has no range of its own to drag: hitting one means the plot as a whole, so the graph
// stands in for it. An axis acts for itself, and null stays null.
LGPane* ToolState::ActedOnPane() const {
    if (IsSeries(hitPane_)) return graph_;
    return hitPane_;
}

// Remembers the range before a step and the data value under the mouse, the anchor around which
// the step is computed. With no pane hit, the range stays at -1 to 1 and the anchor at 0.
void ToolState::CaptureRanges() {
    captured_ = Range{};
    anchorX_ = anchorY_ = 0;
    LGPane* pane = ActedOnPane();
    if (!pane) return;
    pane->GetDataBounds(captured_.xMin, captured_.xMax, captured_.yMin, captured_.yMax);
    anchorX_ = pane->PixelToX(point_.x);
    anchorY_ = pane->PixelToY(point_.y);
}

// The range is in the units of ActedOnPane: the graph's own when a series was hit, otherwise those
// of the axis. A pane that is neither series nor axis is left alone.
void ToolState::ApplyRange(const Range& r) {
    if (!graph_ || !hitPane_) return;
    if (IsSeries(hitPane_)) {
        graph_->ComputeAxisRanges(r.xMin, r.xMax, r.yMin, r.yMax);
        return;
    }
    auto* axis = dynamic_cast<LGAxis*>(hitPane_);
    if (!axis) return;
    // Dragging or clicking the axis itself moves it even while its bounds are locked.
    const bool locked = axis->GetLockBounds();
    axis->SetLockBounds(false);
    // An axis takes only the half of the range for its own direction. With Y held over a
    // horizontal axis, the x half is still the captured one, so the axis gets its old range back.
    if (IsHorizontalSide(axis->GetSide()))
        axis->SetRange(r.xMin, r.xMax);
    else
        axis->SetRange(r.yMin, r.yMax);
    // The earlier lock state returns, so moving a locked axis by hand does not unlock it.
    axis->SetLockBounds(locked);
    graph_->ApplyAxisRange(axis);
}

// ---- zoom

void ToolState::BeginZoom() {
    // Finds the pane by itself, so no HitTest is needed first and the tool's own restriction does
    // not apply.
    hitPane_ = graph_ ? graph_->FindPaneAt(point_.x, point_.y) : nullptr;
    paneRect_ = hitPane_ ? hitPane_->GetRect() : LGRect{};
    // The press point becomes the fixed corner of a rubber band drawn from here.
    previous_ = point_;
    CaptureRanges();
}

// Centres the range on the clicked value with w as its new half width. For 0 to 100 clicked at 40,
// zooming in gives w = 25 and 15 to 65, half the old width; zooming out gives w = 100 and -60 to
// 140, twice the old width.
void ToolState::ClickZoom() {
    CaptureRanges();
    Range r = captured_;
    if (!IsModifierActive(kOnlyVertical)) {
        double w = captured_.xMax - captured_.xMin;
        if (!IsModifierActive(kZoomOut)) w *= 0.25;
        r.xMin = anchorX_ - w;
        r.xMax = anchorX_ + w;
    }
    // With X and Y both held, neither block runs and the captured range is applied unchanged,
    // which matches the cursor without a mark.
    if (!IsModifierActive(kOnlyHorizontal)) {
        double h = captured_.yMax - captured_.yMin;
        if (!IsModifierActive(kZoomOut)) h *= 0.25;
        r.yMin = anchorY_ - h;
        r.yMax = anchorY_ + h;
    }
    ApplyRange(r);
}

// Moves each end by 5% of its distance to the anchor, so the value under the mouse keeps its
// relative place. For 0 to 100 with the anchor at 40, one step in gives 2 to 97 and one step out
// -2 to 103; 40 lies at two fifths of all three. The range is captured anew on each call, so
// repeated steps compound.
void ToolState::ZoomStep() {
    // The modifier keys may have changed since the last step while the button stayed down, so the
    // cursor is chosen again.
    UpdateCursor();
    CaptureRanges();
    Range r = captured_;
    const bool out = IsModifierActive(kZoomOut);
    if (!IsModifierActive(kOnlyVertical)) {
        const double d = (anchorX_ - captured_.xMin) * 0.05;
        const double e = (captured_.xMax - anchorX_) * 0.05;
        r.xMin = out ? captured_.xMin - d : captured_.xMin + d;
        r.xMax = out ? captured_.xMax + e : captured_.xMax - e;
    }
    if (!IsModifierActive(kOnlyHorizontal)) {
        const double d = (anchorY_ - captured_.yMin) * 0.05;
        const double e = (captured_.yMax - anchorY_) * 0.05;
        r.yMin = out ? captured_.yMin - d : captured_.yMin + d;
        r.yMax = out ? captured_.yMax + e : captured_.yMax - e;
    }
    ApplyRange(r);
}

void ToolState::BeginRubberBand() {
    rubberBandShown_ = true;
    firstRubberBand_ = true;
    // Comes after the flag is set, since UpdateCursor reads it to choose the rubber band cursor.
    UpdateCursor();
}

void ToolState::DrawRubberBand() {
    // The corners are sorted, so a drag may go in any direction: from x = 300 back to 120 gives
    // left 120 and right 300.
    LGRect band{std::min(previous_.y, point_.y), std::min(previous_.x, point_.x),
                std::max(previous_.y, point_.y), std::max(previous_.x, point_.x)};
    if (graph_) {
        const LGRect plot = graph_->GetPlotRect();
        // std::clamp needs a lower bound that does not exceed the upper one. The inner max keeps
        // that true when the plot has no room and its bottom lies above its top.
        band.top = std::clamp(band.top, plot.top, std::max(plot.top, plot.bottom));
        band.bottom = std::clamp(band.bottom, plot.top, std::max(plot.top, plot.bottom));
        band.left = std::clamp(band.left, plot.left, std::max(plot.left, plot.right));
        band.right = std::clamp(band.right, plot.left, std::max(plot.left, plot.right));
    }
    rubberBand_ = band;
    firstRubberBand_ = false;
    // Nothing is painted here; the flag makes the next Paint draw the band.
    bandOnScreen_ = true;
}

// The rectangle itself stays, because ZoomToRubberBand and the cursor choice still need it after
// the band has left the screen.
void ToolState::EraseRubberBand() { bandOnScreen_ = false; }

void ToolState::ZoomToRubberBand() {
    if (!graph_) return;
    const LGRect& r = rubberBand_;
    // The current point must lie strictly inside the band. A click on its edge does nothing, and a
    // band without width or height can never zoom.
    if (!(r.left < point_.x && point_.x < r.right && r.top < point_.y && point_.y < r.bottom))
        return;
    // Pixel rows grow downwards while the values grow upwards, so the bottom row gives the lower y
    // bound and is passed first.
    graph_->ComputeAxisRanges(graph_->PixelToNormX(r.left), graph_->PixelToNormX(r.right),
                              graph_->PixelToNormY(r.bottom), graph_->PixelToNormY(r.top));
}

// ---- hand

void ToolState::BeginPan() {
    // Works on the pane already hit, so unlike a zoom a pan needs HitTest first. The rectangle is
    // kept for the whole drag as the limit beyond which the range runs on.
    paneRect_ = hitPane_ ? hitPane_->GetRect() : LGRect{};
    previous_ = point_;
    CaptureRanges();
}

void ToolState::PanStep() {
    UpdateCursor();
    LGPane* pane = ActedOnPane();
    if (!pane) return;
    Range r = captured_;
    const int x = point_.x, y = point_.y;
    const LGRect& pr = paneRect_;
    const bool horizontal = !IsModifierActive(kOnlyVertical);
    const bool vertical = !IsModifierActive(kOnlyHorizontal);
    // Shifts the range so that the anchor value comes back under the mouse. For 0 to 100 grabbed
    // at 40 with the mouse now over 50, the result is -10 to 90, where 40 lies at the middle,
    // under the mouse. The width does not change.
    if (horizontal && pr.left <= x && x <= pr.right) {
        const double cur = pane->PixelToX(x);
        r.xMin = (anchorX_ + captured_.xMin) - cur;
        r.xMax = (anchorX_ + captured_.xMax) - cur;
    }
    if (vertical && pr.top <= y && y <= pr.bottom) {
        const double cur = pane->PixelToY(y);
        r.yMin = (anchorY_ + captured_.yMin) - cur;
        r.yMax = (anchorY_ + captured_.yMax) - cur;
    }
    // Held beyond an edge, the range runs on by the overshoot on every tick.
    if (x < pr.left || x > pr.right) {
        const int edge = x < pr.left ? pr.left : pr.right;
        // The overshoot is the distance from edge to mouse in data units. If 200 pixels span 0 to
        // 100 and the mouse is 20 pixels past the right edge, dx is 10: the range becomes -10 to
        // 90, and -20 to 80 on the next tick with the mouse held still.
        const double dx = pane->PixelToX(x) - pane->PixelToX(edge);
        if (horizontal) {
            r.xMin = captured_.xMin - dx;
            r.xMax = captured_.xMax - dx;
        }
    }
    if (y < pr.top || y > pr.bottom) {
        const int edge = y < pr.top ? pr.top : pr.bottom;
        const double dy = pane->PixelToY(y) - pane->PixelToY(edge);
        if (vertical) {
            r.yMin = captured_.yMin - dy;
            r.yMax = captured_.yMax - dy;
        }
    }
    ApplyRange(r);
    // Takes the anchor anew in the moved range. With the old capture, a mouse resting on 40 in -10
    // to 90 would compute 0 to 100 again and throw the graph back.
    CaptureRanges();
}

// ---- crosshair

void ToolState::BeginCrosshair() {
    // There is no earlier position yet, so the first track or row call skips the pass for the
    // previous point.
    firstCrosshair_ = true;
    previous_ = point_;
}

void ToolState::CrosshairPass(Point p, bool atRow, double rowTime) {
    if (!graph_) return;
    LSeriesGroup* group = graph_->GetSeriesGroup();
    std::int32_t nearestIndex = 0;
    LGSeries* nearest = graph_->FindNearestPointOnSeries(nearestIndex, p.x, p.y);
    // With no series near the point, the pass ends before it changes anything, so the marks of an
    // earlier pass remain.
    if (!nearest || !group) return;
    const double t = atRow ? rowTime : nearest->GetValue(nearestIndex, 0);
    // The line follows the mouse itself, while the markers sit on data points, so the two may be
    // some pixels apart.
    crosshairLineX_ = p.x;
    crosshairOnScreen_ = true;
    const int tx = nearest->TimeToPixel(t);
    for (int i = 0; i < group->GetCount(); ++i) {
        LGSeries* s = group->GetSeries(i);
        if (!s || s->GetPointCount() <= 0) continue;
        std::int32_t index = 0;
        const bool atTime = s->FindPointAtTime(t, index);
        // Away from a row, having a point at the time is not enough: the series must also show
        // that time at the same pixel as the nearest series, since each converts time to pixels by
        // itself. From a row, the time alone decides.
        if (atTime && (atRow || s->TimeToPixel(t) == tx)) {
            s->SetShowCrosshair(true);
            s->SetCrosshairIndex(index);
            s->SetShowHighlight(false);
            crosshairTime_ = t;
            crosshairPlaced_ = true;
            continue;
        }
        s->SetShowCrosshair(false);
        // From a row, a series without a point at that time only loses its marker here; its
        // highlight is dealt with in the second loop.
        if (atRow) continue;
        double ht = 0, hv = 0;
        // A series without a marker shows its own point for the same pixel column as a highlight,
        // or nothing when it has none there.
        if (s->PixelToPoint(ht, hv, tx, p.y)) {
            s->SetHighlightPoint(ht, hv);
            s->SetShowHighlight(true);
        } else {
            s->SetShowHighlight(false);
        }
    }
    if (!atRow) return;
    // From a row every series shows its point under the mouse once; the redraw that
    // follows leaves none of them.
    for (int i = 0; i < group->GetCount(); ++i) {
        LGSeries* s = group->GetSeries(i);
        double ht = 0, hv = 0;
        if (s && s->PixelToPoint(ht, hv, p.x, p.y)) s->SetHighlightPoint(ht, hv);
        if (s) s->SetShowHighlight(false);
    }
}

void ToolState::TrackCrosshair() {
    // Cleared before the passes, so GetCrosshairRow answers false when neither of them places a
    // marker.
    crosshairTime_ = 0;
    crosshairPlaced_ = false;
    // The old position is passed first, so the new one overrides its marks. A pass never clears
    // crosshairPlaced_, so a time placed by the first still counts when the second places none.
    if (!firstCrosshair_) CrosshairPass(previous_, false, 0);
    CrosshairPass(point_, false, 0);
    firstCrosshair_ = false;
    previous_ = point_;
}

void ToolState::CrosshairAtRow(std::int32_t row) {
    crosshairTime_ = 0;
    crosshairPlaced_ = false;
    LSeriesGroup* group = graph_ ? graph_->GetSeriesGroup() : nullptr;
    if (!group) return;
    // Both passes use the time of the row; the mouse point only supplies the line and the nearby
    // series without which a pass does nothing.
    const double t = group->GetRowTime(row);
    if (!firstCrosshair_) CrosshairPass(previous_, true, t);
    CrosshairPass(point_, true, t);
    firstCrosshair_ = false;
    previous_ = point_;
}

// Turns the time of the last placed marker back into a row. When no marker was placed, row is left
// untouched.
bool ToolState::GetCrosshairRow(std::int32_t& row) {
    LSeriesGroup* group = graph_ ? graph_->GetSeriesGroup() : nullptr;
    if (!crosshairPlaced_ || !group) return false;
    return group->FindRowAtTime(crosshairTime_, row);
}

// ---- arrow

void ToolState::SelectAtPoint() {
    if (!graph_) return;
    LGPane* pane = hitPane_;
    if (IsSeries(pane)) {
        // Hitting the plot area is not yet hitting a curve: the series near the point is selected,
        // and when there is none, the graph itself.
        pane = graph_->FindSeriesNear(point_.x, point_.y);
        if (!pane) pane = graph_;
    }
    if (!pane) return;
    // Ctrl keeps the selected panes of the same kind.
    graph_->SelectOtherKinds(IsModifierActive(kAddToSelection) ? pane : nullptr, false);
    pane->SetSelected(true);
}

// ---- cursor

int ToolState::UpdateCursor() {
    // Stays in force wherever the tool has nothing to act on, including points outside all panes.
    int id = kCursorNoAction;
    const LGPane* pane = nullptr;
    // During a drag the pane that was pressed decides, so the cursor does not change when the
    // mouse crosses into another pane.
    if (graph_) pane = buttonDown_ ? hitPane_ : graph_->FindPaneAt(point_.x, point_.y);
    const bool onlyVertical = IsModifierActive(kOnlyVertical);
    const bool onlyHorizontal = IsModifierActive(kOnlyHorizontal);
    const bool out = IsModifierActive(kZoomOut);
    // Both directions held, one of them, the other, or none.
    const auto pick = [&](int both, int vertical, int horizontal, int plain) {
        if (onlyVertical && onlyHorizontal) return both;
        if (onlyVertical) return vertical;
        if (onlyHorizontal) return horizontal;
        return plain;
    };
    const LGAxis* axis = AsAxis(pane);
    if (pane) {
        switch (tool_) {
            case kToolZoom:
                // While this timer runs, a finished band waits for a click. The inside test is the
                // one ZoomToRubberBand makes, so the plus appears just where a click would zoom.
                if (timers_.pendingRect) {
                    const LGRect& r = rubberBand_;
                    const bool inside = r.left < point_.x && point_.x < r.right &&
                                        r.top < point_.y && point_.y < r.bottom;
                    id = inside ? kCursorZoomIn : kCursorZoomNone;
                } else if (rubberBandShown_) {
                    id = kCursorRubberBand;
                } else if (IsSeries(pane)) {
                    id = out ? pick(kCursorZoomNone, kCursorZoomOutVertical,
                                    kCursorZoomOutHorizontal, kCursorZoomOut)
                             : pick(kCursorZoomNone, kCursorZoomInVertical, kCursorZoomInHorizontal,
                                    kCursorZoomIn);
                } else if (axis) {
                    // An axis has a single direction, so its side picks the cursor and the X, Y
                    // and Z keys have no say.
                    if (IsHorizontalSide(axis->GetSide()))
                        id = out ? kCursorZoomOutHorizontal : kCursorZoomInHorizontal;
                    else
                        id = out ? kCursorZoomOutVertical : kCursorZoomInVertical;
                }
                break;
            case kToolHand:
                if (IsSeries(pane)) {
                    id = buttonDown_ ? pick(kCursorClosedHand, kCursorClosedHandVertical,
                                            kCursorClosedHandHorizontal, kCursorClosedHand)
                                     : pick(kCursorOpenHand, kCursorOpenHandVertical,
                                            kCursorOpenHandHorizontal, kCursorOpenHand);
                } else if (axis) {
                    const bool horizontal = IsHorizontalSide(axis->GetSide());
                    if (buttonDown_)
                        id = horizontal ? kCursorClosedHandHorizontal : kCursorClosedHandVertical;
                    else
                        id = horizontal ? kCursorOpenHandHorizontal : kCursorOpenHandVertical;
                }
                break;
            case kToolCrosshair:
                if (IsSeries(pane)) id = kCursorCrosshair;
                break;
            default:
                id = kCursorArrow;
                break;
        }
    }
    SetCursorById(id);
    return id;
}

void ToolState::SetCursorById(int id) {
    // The id is kept even without a window, so GetCursorId still reports the choice.
    cursorId_ = id;
    if (cursorWindow_) cursorWindow_->setCursor(CursorFor(id));
}

// ---- painting

void ToolState::LayoutAndDraw(QPoint topLeft, QPoint bottomRight) {
    QPainter* dc = graph_ ? graph_->GetDC() : nullptr;
    if (!dc) return;
    const LGRect whole{Clamp16(topLeft.y()), Clamp16(topLeft.x()), Clamp16(bottomRight.y()),
                       Clamp16(bottomRight.x())};
    graph_->SetRect(whole);
    dc->save();
    dc->setPen(Qt::white);
    dc->setBrush(Qt::white);
    // The corners are sorted because the rectangle may run right to left or bottom to top, while
    // QRect expects the upper left one first.
    dc->drawRect(
        QRect(QPoint(std::min(whole.left, whole.right), std::min(whole.top, whole.bottom)),
              QPoint(std::max(whole.left, whole.right), std::max(whole.top, whole.bottom))));
    dc->restore();
    const bool printing = graph_->IsPrinting();
    const int m = printing ? kPrintMargin : kScreenMargin;
    // All insets are multiplied by the direction, so they move inwards whichever way the rectangle
    // runs.
    const int dx = whole.DirectionX(), dy = whole.DirectionY();
    int top = whole.top + m * dy, left = whole.left + m * dx;
    int bottom = whole.bottom - m * dy, right = whole.right - m * dx;
    const auto extent = [this](int side) {
        return graph_->GetBorderExtent(side, graph_->CountPanesOnSide(side));
    };
    // A border narrower than the minimum is made up with blank room. On a window 800 wide with a
    // right border of 50, right goes from 795 to 775; from 70 on nothing is added.
    if (const int e = extent(kSideRight); e < kMinSideBorder) right -= (kMinSideBorder - e) * dx;
    if (const int e = extent(kSideLeft); e < kMinSideBorder) left += (kMinSideBorder - e) * dx;
    if (const int e = extent(kSideTop); e < kMinTopBottomBorder)
        top += (kMinTopBottomBorder - e) * dy;
    if (const int e = extent(kSideBottom); e < kMinTopBottomBorder)
        bottom -= (kMinTopBottomBorder - e) * dy;
    graph_->SetRect({Clamp16(top), Clamp16(left), Clamp16(bottom), Clamp16(right)});
    const LGRect plot = graph_->GetPlotRect();
    if (!printing && (plot.right < plot.left || plot.bottom < plot.top)) {
        // No room for a plot between the borders: the series alone fill the window.
        graph_->SetRect(whole);
        graph_->ArrangePanes();
        return;
    }
    graph_->Draw();
}

void ToolState::Paint(QPoint topLeft, QPoint bottomRight) {
    if (!windowDc_) return;
    // The lower right corner is taken as the size, which fits a rectangle starting at 0, 0.
    const int width = bottomRight.x(), height = bottomRight.y();
    if (width != imageWidth_ || height != imageHeight_) {
        imageStale_ = true;
        imageWidth_ = width;
        imageHeight_ = height;
        // A window without area gets a null image, and Paint returns before it draws anything.
        image_ = width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage();
    }
    if (image_.isNull()) return;
    if (imageStale_) {
        imageStale_ = false;
        // A fresh image holds nothing of a drag.
        bandOnScreen_ = crosshairOnScreen_ = false;
        image_.fill(Qt::white);
        if (graph_) {
            QPainter offscreen(&image_);
            graph_->SetDC(&offscreen);
            LayoutAndDraw(topLeft, bottomRight);
            // The graph must let go of the off-screen painter before this block ends and destroys
            // it, or it would keep a dangling pointer.
            graph_->SetDC(windowDc_);
        }
    }
    // With nothing to lay on top, the image goes out directly, without the cost of a copy.
    if (!bandOnScreen_ && !crosshairOnScreen_) {
        windowDc_->drawImage(0, 0, image_);
        return;
    }
    QImage frame = image_.copy();
    {
        // The inner scope ends this painter before the frame is drawn to the window.
        QPainter overlay(&frame);
        DrawOverlay(overlay);
    }
    windowDc_->drawImage(0, 0, frame);
}

void ToolState::DrawOverlay(QPainter& dc) {
    // Drawn as an inverting pen would draw it on the window: what lies under a line turns
    // to its opposite, so the line shows on any background.
    dc.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // In this mode a black source inverts what is below it and a white one leaves it as it is:
    // under the black pen 0x204060 turns to 0xDFBF9F, while the white brush changes nothing.
    dc.setPen(QPen(Qt::black, 0));
    dc.setBrush(Qt::white);
    if (bandOnScreen_) {
        const LGRect& r = rubberBand_;
        dc.setBrush(Qt::NoBrush);
        // Qt outlines one pixel more than the given width, so one is taken off: a band from 10 to
        // 50 covers columns 10 to 49. The max keeps an empty band from getting a negative size.
        dc.drawRect(QRect(r.left, r.top, std::max(r.right - r.left - 1, 0),
                          std::max(r.bottom - r.top - 1, 0)));
        dc.setBrush(Qt::white);
    }
    if (crosshairOnScreen_ && graph_) {
        // The graph draws on the overlay only for this call. Its former painter is put back below,
        // because the overlay painter lives no longer than the Paint that made it.
        QPainter* bound = graph_->GetDC();
        graph_->SetDC(&dc);
        graph_->DrawCursorLine(crosshairLineX_);
        if (LSeriesGroup* group = graph_->GetSeriesGroup()) {
            for (int i = 0; i < group->GetCount(); ++i) {
                LGSeries* s = group->GetSeries(i);
                // Empty series are skipped as in CrosshairPass, which leaves their marker flags
                // without an update.
                if (!s || s->GetPointCount() <= 0) continue;
                if (s->GetShowCrosshair()) s->DrawCrosshairMarker();
                if (s->GetShowHighlight()) s->DrawHighlightPoint();
            }
        }
        graph_->SetDC(bound);
    }
}

}  // namespace pallix
