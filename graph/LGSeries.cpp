#include "graph/LGSeries.h"

#include <QLine>
#include <QPaintEngine>
#include <QPainter>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "graph/LGAxis.h"

namespace pallix {

namespace {

constexpr std::int32_t kSeriesEntry = 1;
constexpr std::uint32_t kTextType = 3;
constexpr const char* kSeriesLabel = "Series";

// Data to pixels with the factors worked out once per paint: a division per point would
// cost more than the rest of the screen drawing.
struct Mapping {
    Mapping(const LGRect& r, double xMin, double xMax, double yMin, double yMax)
        : left(r.left),
          top(r.top),
          kx((r.right - r.left) / (xMax - xMin)),
          ky((r.top - r.bottom) / (yMax - yMin)),
          xMin(xMin),
          xMax(xMax),
          yMax(yMax),
          plain(std::isfinite(kx) && std::isfinite(ky) && std::isfinite(xMax - xMin) &&
                std::isfinite(yMax - yMin)) {}
    int X(double t) const { return Truncate(left + (t - xMin) * kx); }
    int Y(double v) const { return Truncate(top + (v - yMax) * ky); }
    QPoint At(double t, double v) const { return {X(t), Y(v)}; }
    // A point of the displayed range lies on the rectangle, so needs no limits.
    int XInRange(double t) const { return Nudge(left + (t - xMin) * kx); }
    int YInRange(double v) const {
        const double p = top + (v - yMax) * ky;
        return plain ? static_cast<int>(p + std::copysign(kNudge, p)) : Nudge(p);
    }
    QPoint AtInRange(double t, double v) const { return {XInRange(t), YInRange(v)}; }

    // The product can land a hair short of a whole pixel the exact quotient reaches (the
    // far edge of the range a pixel early); a millionth of a pixel outward restores it.
    static constexpr double kNudge = 1e-6;
    static int Truncate(double p) { return ToPixel(p + std::copysign(kNudge, p)); }
    static int Nudge(double p) { return ToPixel(p + std::copysign(kNudge, p)); }

    double left, top, kx, ky, xMin, xMax, yMax;
    // Finite factors and spans: a value of the displayed range then lands on the rectangle
    // and converts without limits, which the markers, mapped point by point, feel.
    bool plain;
};

void Order(double& a, double& b) {
    if (a > b) std::swap(a, b);
    if (a == b) {
        // By 1 each way; from 2^53 on a step of 1 can be lost in the rounding, and that side
        // opens by the next number there is instead.
        constexpr double kInfinity = std::numeric_limits<double>::infinity();
        const double below = a - 1, above = b + 1;
        a = below != a ? below : std::nextafter(a, -kInfinity);
        b = above != b ? above : std::nextafter(b, kInfinity);
    }
}

std::unique_ptr<CNAryNode> CopySubtree(const CNAryNode& source) {
    auto node = std::make_unique<CNAryNode>(source.GetValue());
    struct Pending {
        const CNAryNode* from;
        CNAryNode* to;
    };
    // A long chain of headings must not run the stack out.
    std::vector<Pending> pending{{&source, node.get()}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        for (std::size_t i = 0; i < p.from->GetChildCount(); ++i) {
            const CNAryNode& child = p.from->GetChild(i);
            pending.push_back({&child, &p.to->AddChild(child.GetValue())});
        }
    }
    return node;
}

// The last time before the mapping reaches the column after x, checked, as rounding may
// miss the exact edge; only where pixels grow with time and stay positive, else -infinity.
double ColumnEnd(const Mapping& map, int x) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (!(map.kx > 0) || map.left < 0) return -kInfinity;
    double t = map.xMin + (x + 1 - Mapping::kNudge - map.left) / map.kx;
    t -= (std::fabs(t) + 1) * 1e-9;
    if (!(t <= map.xMax)) t = map.xMax;
    return map.XInRange(t) == x ? t : -kInfinity;
}

// Joins the pieces of a screen drawing: a piece that lies wholly in the column the
// previous drawn piece ended in only stretches that column's vertical extent, so a dense
// series costs a couple of lines per column however many points fall in it. The extent
// is kept in values and mapped when the column closes: the mapping is monotonic, so the
// ends of the extent are the pixels of its extreme values.
class ColumnMerger {
  public:
    ColumnMerger(const Mapping& map, QVector<QLine>& lines) : map_(map), lines_(lines) {}

    // True when the piece ending in column endX at value y1 is covered by the column.
    // startUnseen: the start is not yet in the extent (back in sight on an edge, or after a
    // gap), and may lie in an earlier column.
    bool Absorbs(int endX, double x0, double y0, bool startUnseen, double y1, bool last) {
        if (!open_ || last || endX != x_) return false;
        if (startUnseen) {
            if (map_.XInRange(x0) != x_) return false;
            Widen(y0);
        }
        Widen(y1);
        return true;
    }
    void Start(QPoint from, QPoint end, double y1) {
        Flush();
        lines_.append(QLine(from, end));
        open_ = true;
        x_ = end.x();
        low_ = high_ = y1;
        limit_ = ColumnEnd(map_, x_);
    }
    void Flush() {
        if (!open_) return;
        open_ = false;
        limit_ = -kInfinity;
        const int a = map_.YInRange(low_), b = map_.YInRange(high_);
        if (a != b) lines_.append(QLine(x_, std::min(a, b), x_, std::max(a, b)));
    }

    // A visible point of the open column's pieces up to this time needs no mapping: it
    // lies in the column.
    double Limit() const { return limit_; }
    void Widen(double y) {
        low_ = std::min(low_, y);
        high_ = std::max(high_, y);
    }

  private:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    const Mapping& map_;
    QVector<QLine>& lines_;
    bool open_ = false;
    int x_ = 0;
    double low_ = 0, high_ = 0;
    double limit_ = -kInfinity;
};

// Every clipped piece of the joined points, or, merged for the screen, a couple of lines
// per pixel column. Compiled once per form, as it runs once per point.
template <bool kSteps, bool kMerged>
void JoinPieces(const LGSeries& series, const Mapping& map, std::int32_t first, std::int32_t last,
                QVector<QLine>& lines) {
    const double* t = series.GetChannel(0)->Data();
    const double* v = series.GetChannel(1)->Data();
    ColumnMerger merger(map, lines);
    // Each piece starts where the one before ended.
    bool startIn = series.IsVisible(t[first], v[first]);
    bool afterGap = false;
    double xMin, xMax, yMin, yMax;
    series.GetRange(xMin, xMax, yMin, yMax);
    const auto piece = [&](double x0, double y0, double x1, double y1, bool lastPiece) {
        if constexpr (kMerged) {
            // The common case of a dense series: on from a visible point, still in sight
            // and still in the column.
            if (startIn && !afterGap && x1 <= merger.Limit() && yMin <= y1 && y1 <= yMax &&
                !lastPiece) {
                merger.Widen(y1);
                return;
            }
        }
        const bool endIn = series.IsVisible(x1, y1);
        const bool bothIn = startIn && endIn;
        startIn = endIn;
        bool startMoved = false, endMoved = false;
        if (!bothIn && !series.ClipSegment(x0, y0, x1, y1, startMoved, endMoved)) {
            // A piece left out (a value that is not a number) leaves the next one's start
            // outside the open column's extent.
            afterGap = true;
            return;
        }
        if constexpr (kMerged) {
            const int endX = map.XInRange(x1);
            // Times only grow, so a piece that starts and ends in the column lies in it.
            const bool startUnseen = startMoved || afterGap;
            afterGap = false;
            if (!merger.Absorbs(endX, x0, y0, startUnseen, y1, lastPiece))
                merger.Start(map.AtInRange(x0, y0), QPoint(endX, map.YInRange(y1)), y1);
        } else {
            lines.append(QLine(map.AtInRange(x0, y0), map.AtInRange(x1, y1)));
        }
    };
    for (std::int32_t i = first; i < last; ++i) {
        const bool lastPiece = i + 1 == last;
        if constexpr (kSteps) {
            piece(t[i], v[i], t[i + 1], v[i], false);
            piece(t[i + 1], v[i], t[i + 1], v[i + 1], lastPiece);
        } else {
            piece(t[i], v[i], t[i + 1], v[i + 1], lastPiece);
        }
    }
    // A column left open when the pieces after it were all out of sight.
    merger.Flush();
}

// The markers of the visible points first..last, in drawing order. kRows: one per pixel
// row of each pixel column (the screen); kThin: none within spacing pixels right of the
// last one. Compiled once per form, as it runs once per point.
template <bool kRows, bool kThin>
void CollectMarkers(const LGSeries& series, const Mapping& mapping, std::int32_t first,
                    std::int32_t last, int spacing, std::vector<QPoint>& markers) {
    // Copies and plain pointers throughout: a write to a row byte may alias anything else
    // in memory, which would have every member and vector reloaded at every point.
    const Mapping map = mapping;
    const double* const t = series.GetChannel(0)->Data();
    const double* const v = series.GetChannel(1)->Data();
    double xMin, xMax, yMin, yMax;
    series.GetRange(xMin, xMax, yMin, yMax);
    const int top = series.GetRect().top;
    // One byte per pixel row of the current column: a row already marked is skipped.
    std::vector<std::uint8_t> rowBytes(kRows ? series.GetRect().bottom - top + 1 : 0);
    std::uint8_t* const rows = rowBytes.data();
    const std::size_t rowCount = rowBytes.size();
    int lastMarker = -spacing;
    int column = 0;
    bool anyVisible = false;
    // Every point is written to the chunk and only a kept one advances it: whether a row is
    // taken cannot be foretold, and a branch on it would cost more than the rest. A column
    // keeps at most one marker a row, so the chunk is emptied only between columns.
    const std::size_t columnMost = kRows ? rowCount : 1;
    const std::size_t room = std::max<std::size_t>(4096, 2 * columnMost);
    // One more, for the point written after the last kept one.
    std::vector<QPoint> chunkPoints(room + 1);
    QPoint* const chunk = chunkPoints.data();
    std::size_t kept = 0;
    const auto empty = [&] {
        markers.insert(markers.end(), chunk, chunk + kept);
        kept = 0;
    };
    std::int32_t i = first;
    while (i <= last) {
        const double columnFrom = t[i];
        if (!(xMin <= columnFrom && columnFrom <= xMax && yMin <= v[i] && v[i] <= yMax)) {
            ++i;
            continue;
        }
        const int x = map.XInRange(columnFrom);
        if (kRows && !(anyVisible && x == column)) std::fill(rows, rows + rowCount, 0);
        column = x;
        anyVisible = true;
        // The times from here to the column's last map to it unmapped, and are in range.
        const double columnTo = std::max(ColumnEnd(map, x), columnFrom);
        if (kept > room - columnMost) empty();
        for (; i <= last; ++i) {
            const double ti = t[i], vi = v[i];
            if (!(columnFrom <= ti && ti <= columnTo)) break;
            if (!(yMin <= vi && vi <= yMax)) continue;
            const int y = map.YInRange(vi);
            bool keep = true;
            if constexpr (kRows) {
                if (static_cast<std::size_t>(y - top) >= rowCount) continue;
                std::uint8_t& row = rows[y - top];
                keep = row == 0;
                row = 1;
            }
            // A point skipped here still holds its row.
            if constexpr (kThin) keep &= column - spacing > lastMarker;
            chunk[kept] = QPoint(column, y);
            kept += keep;
            if constexpr (kThin) lastMarker = keep ? column : lastMarker;
            if (!kRows && kept == room) empty();
        }
    }
    empty();
}

}  // namespace

LChannel::LChannel(std::int32_t length)
    : length_(std::max<std::int32_t>(length, 0)),
      data_(std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(length_))) {}

LGSeries::LGSeries(std::uint16_t channelCount, std::int32_t pointCount) {
    AllocChannels(channelCount, pointCount);
    ResetDisplay();
}

LGSeries::LGSeries(const LGSeries& other) : LGPane() {
    AllocChannels(other.channelCount_, other.pointCount_);
    for (std::size_t c = 0; c < channels_.size(); ++c)
        std::copy_n(other.channels_[c]->Data(), pointCount_, channels_[c]->Data());
    interval_ = other.interval_;
    channelFlags_ = other.channelFlags_;
    ResetDisplay();
    // Limits read from the logger belong to the data, not to the display: without them a
    // copy would draw its alarm lines at the defaults.
    if (channelFlags_[2]) {
        highLimit_ = other.highLimit_;
        lowLimit_ = other.lowLimit_;
    }
    ComputeDataRange();
    if (other.tree_ && other.tree_->GetRoot())
        tree_ = std::make_unique<CNAryTree>(CopySubtree(*other.tree_->GetRoot()));
    SetName(("Copy of " + std::string(other.GetName())).c_str());
    axisTitle_ = other.axes_[1] ? LString(other.axes_[1]->GetName()) : other.axisTitle_;
}

LGSeries::~LGSeries() = default;

void LGSeries::AllocChannels(std::uint16_t channelCount, std::int32_t pointCount) {
    channelCount_ = channelCount;
    pointCount_ = std::max<std::int32_t>(pointCount, 0);
    channels_.clear();
    for (std::uint16_t c = 0; c < channelCount; ++c)
        channels_.push_back(std::make_unique<LChannel>(pointCount_));
    times_ = channelCount == 2 ? channels_[0]->Data() : nullptr;
    values_ = channelCount == 2 ? channels_[1]->Data() : nullptr;
    ClearChannelFlags();
}

void LGSeries::ResetDisplay() {
    highlight_ = false;
    highlightX_ = highlightY_ = 0;
    axisTitle_ = LString("#");
    highLimit_ = 100.0;
    lowLimit_ = 0.0;
    limitLines_ = false;
    markerShape_ = kShapeDot;
    crosshair_ = false;
    markers_ = false;
    lines_ = true;
    steps_ = false;
    crosshairIndex_ = 0;
    markerSpacing_ = 0;
}

LChannel* LGSeries::GetChannel(int i) const {
    return i >= 0 && i < static_cast<int>(channels_.size()) ? channels_[i].get() : nullptr;
}

double LGSeries::GetValue(std::int32_t point, int channel) const {
    const LChannel* c = GetChannel(channel);
    return c && point >= 0 && point < c->GetLength() ? c->Get(point) : 0.0;
}

bool LGSeries::GetPoint(std::int32_t i, double& time, double& value) const {
    if (!times_ || i < 0 || i >= pointCount_) return false;
    time = times_[i];
    value = values_[i];
    return true;
}

LGAxis* LGSeries::GetAxis(int i) const { return i == 0 || i == 1 ? axes_[i] : nullptr; }

void LGSeries::SetAxis(int i, LGAxis* axis) {
    if (i == 0 || i == 1) axes_[i] = axis;
}

void LGSeries::SetHeritageTree(std::unique_ptr<CNAryTree> tree) { tree_ = std::move(tree); }

std::uint8_t LGSeries::GetChannelFlag(int i) const {
    return i >= 0 && i < 3 ? channelFlags_[i] : 0;
}

void LGSeries::SetChannelFlag(int i, std::uint8_t value) {
    if (i >= 0 && i < 3) channelFlags_[i] = value;
}

void LGSeries::SetName(const char* name) {
    if (!name) name = "";
    if (tree_) {
        tree_->StartWalk();
        while (CNAryNode* node = tree_->NextNode()) {
            CSeriesHeritageData& entry = node->GetValue();
            if (entry.GetCategory() != kSeriesEntry) continue;
            entry.SetHeritage(entry.GetCategory(), entry.GetItemCode(), entry.GetLevel(), kTextType,
                              kSeriesLabel, static_cast<std::uint32_t>(std::strlen(kSeriesLabel)),
                              name, static_cast<std::uint32_t>(std::strlen(name)),
                              entry.GetFlags());
            break;
        }
    }
    LGPane::SetName(name);
}

void LGSeries::GetHighlightPoint(double& x, double& y) const {
    x = highlightX_;
    y = highlightY_;
}

void LGSeries::SetHighlightPoint(double x, double y) {
    highlightX_ = x;
    highlightY_ = y;
}

// ---- ranges

void LGSeries::GetRange(double& xMin, double& xMax, double& yMin, double& yMax) const {
    xMin = xMin_;
    xMax = xMax_;
    yMin = yMin_;
    yMax = yMax_;
}

void LGSeries::NormalizeRange(double& xMin, double& xMax, double& yMin, double& yMax) {
    Order(xMin, xMax);
    Order(yMin, yMax);
    xMin_ = xMin;
    xMax_ = xMax;
    yMin_ = yMin;
    yMax_ = yMax;
}

void LGSeries::GetSavedRange(double& xMin, double& xMax, double& yMin, double& yMax) const {
    xMin = savedXMin_;
    xMax = savedXMax_;
    yMin = savedYMin_;
    yMax = savedYMax_;
}

void LGSeries::SetSavedRange(double xMin, double xMax, double yMin, double yMax) {
    NormalizeRange(xMin, xMax, yMin, yMax);
    savedXMin_ = xMin;
    savedXMax_ = xMax;
    savedYMin_ = yMin;
    savedYMax_ = yMax;
}

void LGSeries::ComputeDataRange() {
    double xMin = interval_, xMax = interval_ + 1, yMin = -1, yMax = 1;
    if (pointCount_ > 0 && times_) {
        // Only finite numbers count: one NaN or infinity would poison the whole range.
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        double vlo = lo, vhi = hi;
        for (std::int32_t i = 0; i < pointCount_; ++i) {
            if (std::isfinite(times_[i])) {
                lo = std::min(lo, times_[i]);
                hi = std::max(hi, times_[i]);
            }
            if (std::isfinite(values_[i])) {
                vlo = std::min(vlo, values_[i]);
                vhi = std::max(vhi, values_[i]);
            }
        }
        if (lo <= hi) {
            xMin = lo;
            xMax = hi;
        }
        if (vlo <= vhi) {
            yMin = vlo;
            yMax = vhi;
        }
    }
    SetSavedRange(xMin, xMax, yMin, yMax);
}

// ---- mapping

int LGSeries::TimeToPixel(double t) const {
    return Mapping(rect_, xMin_, xMax_, yMin_, yMax_).X(t);
}

int LGSeries::ValueToPixel(double v) const {
    return Mapping(rect_, xMin_, xMax_, yMin_, yMax_).Y(v);
}

double LGSeries::PixelToTime(int x) const {
    if (rect_.right == rect_.left) return xMin_;
    return xMin_ + (x - rect_.left) * (xMax_ - xMin_) / (rect_.right - rect_.left);
}

double LGSeries::PixelToValue(int y) const {
    if (rect_.top == rect_.bottom) return yMax_;
    return yMax_ + (y - rect_.top) * (yMax_ - yMin_) / (rect_.top - rect_.bottom);
}

bool LGSeries::ClipSegment(double& x0, double& y0, double& x1, double& y1, bool& startMoved,
                           bool& endMoved) const {
    startMoved = endMoved = false;
    const bool startIn = IsVisible(x0, y0), endIn = IsVisible(x1, y1);
    if (startIn && endIn) return true;
    // A value that is not a finite number has no place on the plot, nor a line to it.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    const double dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) return startIn;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xMin_, xMax_ - x0, y0 - yMin_, yMax_ - y0};
    double u0 = 0, u1 = 1;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0) {
            if (r > u1) return false;
            u0 = std::max(u0, r);
        } else {
            if (r < u0) return false;
            u1 = std::min(u1, r);
        }
    }
    if (!(u0 <= u1)) return false;
    // A moved end lands on the edge; rounding must not put it a hair outside.
    const auto onRange = [this](double& x, double& y) {
        x = std::clamp(x, xMin_, xMax_);
        y = std::clamp(y, yMin_, yMax_);
    };
    const double sx = x0, sy = y0;
    if (u1 < 1) {
        x1 = sx + u1 * dx;
        y1 = sy + u1 * dy;
        onRange(x1, y1);
        endMoved = true;
    }
    if (u0 > 0) {
        x0 = sx + u0 * dx;
        y0 = sy + u0 * dy;
        onRange(x0, y0);
        startMoved = true;
    }
    return true;
}

void LGSeries::GetVisibleIndexRange(std::int32_t& first, std::int32_t& last) const {
    const std::int32_t n = pointCount_;
    if (n < 3 || !times_) {
        first = 0;
        last = n - 1;
        return;
    }
    const double* end = times_ + n;
    first = static_cast<std::int32_t>(std::lower_bound(times_, end, xMin_) - times_) - 1;
    // Past every point at the right edge itself, however many share that time.
    last = static_cast<std::int32_t>(
        std::max(std::lower_bound(times_, end, xMax_) + 1, std::upper_bound(times_, end, xMax_)) -
        times_);
    first = std::max(first, 0);
    last = std::min(last, n - 1);
}

std::int32_t LGSeries::NearestIndex(double t) const {
    const std::int32_t n = pointCount_;
    if (n <= 0 || !times_) return 0;
    std::int32_t m = static_cast<std::int32_t>(std::lower_bound(times_, times_ + n, t) - times_);
    m = std::min(m, n - 1);
    const auto gap = [&](std::int32_t i) { return std::fabs(times_[i] - t); };
    if (m > 0 && m < n - 1) {
        if (gap(m + 1) < gap(m)) return m + 1;
        if (gap(m - 1) < gap(m)) return m - 1;
    } else if (m == n - 1 && m > 0 && gap(m - 1) < gap(m)) {
        // The search stops on the first time at or after t, so a time between the last
        // two points may be nearer the one before.
        return m - 1;
    }
    return m;
}

bool LGSeries::FindPointAtTime(double t, std::int32_t& index) const {
    index = NearestIndex(t);
    return pointCount_ > 0 && times_ && times_[index] == t;
}

bool LGSeries::HitTestPoint(std::int32_t& index, int x, int /*y*/) const {
    index = NearestIndex(PixelToTime(x));
    return pointCount_ > 0 && times_ && IsVisible(times_[index], values_[index]);
}

bool LGSeries::PointToPixel(std::int32_t i, int& x, int& y) const {
    double t, v;
    if (!GetPoint(i, t, v)) return false;
    x = TimeToPixel(t);
    y = ValueToPixel(v);
    return IsVisible(t, v);
}

bool LGSeries::PixelToPoint(double& time, double& value, int x, int y) const {
    time = PixelToTime(x);
    value = PixelToValue(y);
    if (pointCount_ <= 0 || !times_) return false;
    const std::int32_t i = NearestIndex(time);
    if (!IsVisible(times_[i], values_[i])) return false;
    const auto between = [&](std::int32_t a, std::int32_t b) {
        if (steps_ || times_[b] == times_[a]) return values_[a];
        return values_[a] +
               (values_[b] - values_[a]) * (time - times_[a]) / (times_[b] - times_[a]);
    };
    if (times_[i] == time) {
        value = values_[i];
    } else if (times_[i] > time && i > 0) {
        value = between(i - 1, i);
    } else if (times_[i] < time && i + 1 <= pointCount_ - 1) {
        value = between(i, i + 1);
    } else {
        time = times_[i];
        value = values_[i];
        return false;
    }
    return true;
}

// ---- drawing

void LGSeries::Draw() {
    if (pointCount_ <= 0 || !times_ || !dc_) return;
    SelectPenAndBrush(color_);
    if (lines_) {
        if (printing_)
            steps_ ? PrintSteps() : PrintLines();
        else
            steps_ ? DrawSteps() : DrawLines();
    }
    if (markers_) printing_ ? PrintMarkers() : DrawMarkers();
    if (highlight_) DrawHighlightPoint();
    RestorePenAndBrush();
    if (crosshair_) {
        SelectPenAndBrush(kCrosshairColor);
        DrawCrosshairBox();
        RestorePenAndBrush();
        SelectPenAndBrush(color_);
        DrawCrosshairMarker();
        RestorePenAndBrush();
    }
    if (limitLines_) DrawLimitLines();
}

void LGSeries::DrawSelectionHandles() {
    if (pointCount_ <= 0 || !times_ || !dc_) return;
    SelectWidePen(3);
    if (steps_ && lines_)
        printing_ ? PrintSteps() : DrawSteps();
    else
        printing_ ? PrintLines() : DrawLines();
    RestorePen();
}

void LGSeries::DrawLines() { DrawJoined(false, true); }
void LGSeries::DrawSteps() { DrawJoined(true, true); }
void LGSeries::PrintLines() { DrawJoined(false, false); }
void LGSeries::PrintSteps() { DrawJoined(true, false); }

void LGSeries::DrawJoined(bool steps, bool merged) {
    if (pointCount_ <= 0 || !times_ || !dc_) return;
    std::int32_t first, last;
    GetVisibleIndexRange(first, last);
    const Mapping map(rect_, xMin_, xMax_, yMin_, yMax_);
    QVector<QLine> lines;
    lines.reserve(merged ? 2 * std::abs(rect_.right - rect_.left) + 16
                         : (steps ? 2 : 1) * std::max(last - first, 0));
    if (steps)
        merged ? JoinPieces<true, true>(*this, map, first, last, lines)
               : JoinPieces<true, false>(*this, map, first, last, lines);
    else
        merged ? JoinPieces<false, true>(*this, map, first, last, lines)
               : JoinPieces<false, false>(*this, map, first, last, lines);
    DrawLineBatch(lines);
}

void LGSeries::DrawLineBatch(const QVector<QLine>& lines) {
    if (lines.isEmpty()) return;
    const QPen pen = dc_->pen();
    // A thin solid pen on an untransformed painter covers exactly the pixels of a
    // one-pixel-wide rectangle, and the raster engine fills rectangles row by row far
    // faster than it steps a pen down a line: the vertical lines go as rectangles.
    const QPaintEngine* engine = dc_->paintEngine();
    const bool fillable =
        engine && engine->type() == QPaintEngine::Raster && pen.style() == Qt::SolidLine &&
        pen.widthF() <= 1 && pen.capStyle() != Qt::FlatCap &&
        pen.brush().style() == Qt::SolidPattern && !dc_->testRenderHint(QPainter::Antialiasing) &&
        dc_->worldTransform().isIdentity() && !dc_->deviceTransform().isScaling();
    if (!fillable) {
        dc_->drawLines(lines);
        return;
    }
    QVector<QLine> slanted;
    QVector<QRect> columns;
    for (const QLine& line : lines) {
        if (line.x1() == line.x2())
            columns.append(QRect(line.x1(), std::min(line.y1(), line.y2()), 1,
                                 std::abs(line.y2() - line.y1()) + 1));
        else
            slanted.append(line);
    }
    if (!slanted.isEmpty()) dc_->drawLines(slanted);
    if (columns.isEmpty()) return;
    const QBrush brush = dc_->brush();
    dc_->setPen(Qt::NoPen);
    dc_->setBrush(pen.color());
    dc_->drawRects(columns);
    dc_->setBrush(brush);
    dc_->setPen(pen);
}

void LGSeries::DrawMarkers() { DrawMarkerRun(true); }
void LGSeries::PrintMarkers() { DrawMarkerRun(false); }

void LGSeries::DrawMarkerRun(bool rowBytes) {
    if (pointCount_ <= 0 || !times_ || !dc_) return;
    if (rowBytes && rect_.bottom < rect_.top - 1) return;
    std::int32_t first, last;
    GetVisibleIndexRange(first, last);
    const Mapping map(rect_, xMin_, xMax_, yMin_, yMax_);
    const int spacing = lines_ ? markerSpacing_ : 0;
    // Kept from one paint to the next: growing it afresh each time would cost more than
    // filling it.
    std::vector<QPoint>& markers = markerScratch_;
    markers.clear();
    if (rowBytes)
        spacing ? CollectMarkers<true, true>(*this, map, first, last, spacing, markers)
                : CollectMarkers<true, false>(*this, map, first, last, spacing, markers);
    else
        spacing ? CollectMarkers<false, true>(*this, map, first, last, spacing, markers)
                : CollectMarkers<false, false>(*this, map, first, last, spacing, markers);
    DrawPointShapes(markers, markerShape_, markerSize_);
    markers.clear();
}

bool LGSeries::CrosshairPoint(double& t, double& v) const {
    return GetPoint(crosshairIndex_, t, v);
}

void LGSeries::DrawLine(double x0, double y0, double x1, double y1) {
    bool startMoved, endMoved;
    if (!dc_ || !ClipSegment(x0, y0, x1, y1, startMoved, endMoved)) return;
    const Mapping map(rect_, xMin_, xMax_, yMin_, yMax_);
    dc_->drawLine(map.At(x0, y0), map.At(x1, y1));
}

void LGSeries::DrawCrosshairBox() {
    double t, v;
    if (!CrosshairPoint(t, v)) return;
    DrawLine(t, yMax_, t, yMin_);
}

void LGSeries::DrawCrosshairMarker() {
    double t, v;
    if (!CrosshairPoint(t, v)) return;
    const Mapping map(rect_, xMin_, xMax_, yMin_, yMax_);
    constexpr int kArrow = 2;
    if (IsVisible(t, v))
        DrawPointShape(map.X(t), map.Y(v), kShapeCrosshair,
                       markers_ ? 2 * (markerSize_ / 2) + 4 : 4);
    // Arrows on the edges point at the point, or outward when it lies beyond an edge.
    if (xMin_ <= t && t <= xMax_) {
        const int x = map.X(t);
        if (yMin_ < v && v < yMax_) {
            DrawPointShape(x, map.Y(yMin_), kShapeArrowUp, kArrow);
            DrawPointShape(x, map.Y(yMax_), kShapeArrowDown, kArrow);
        } else if (v <= yMin_) {
            DrawPointShape(x, map.Y(yMin_), kShapeArrowDown, kArrow);
        } else if (v >= yMax_) {
            DrawPointShape(x, map.Y(yMax_), kShapeArrowUp, kArrow);
        }
    }
    if (yMin_ <= v && v <= yMax_) {
        const int y = map.Y(v);
        if (xMin_ < t && t < xMax_) {
            DrawPointShape(map.X(xMax_), y, kShapeArrowLeft, kArrow);
            DrawPointShape(map.X(xMin_), y, kShapeArrowRight, kArrow);
        } else if (t <= xMin_) {
            DrawPointShape(map.X(xMin_), y, kShapeArrowLeft, kArrow);
        } else if (t >= xMax_) {
            DrawPointShape(map.X(xMax_), y, kShapeArrowRight, kArrow);
        }
    }
}

void LGSeries::DrawHighlightPoint() {
    if (!IsVisible(highlightX_, highlightY_)) return;
    DrawPointShape(TimeToPixel(highlightX_), ValueToPixel(highlightY_), kShapeDot, 2);
}

void LGSeries::DrawLimitLines() {
    if (!dc_) return;
    SelectPenAndBrush(kLowLimitColor);
    DrawLine(xMin_, lowLimit_, xMax_, lowLimit_);
    RestorePenAndBrush();
    SelectPenAndBrush(kHighLimitColor);
    DrawLine(xMin_, highLimit_, xMax_, highLimit_);
    RestorePenAndBrush();
}

void LGSeries::DrawTestCircle() {
    if (!dc_) return;
    constexpr double kStep = 0.0174533, kEnd = 6.28318, kRadius = 2;
    const Mapping map(rect_, xMin_, xMax_, yMin_, yMax_);
    QVector<QLine> chords;
    for (double a = 0; a < kEnd; a += kStep) {
        double x0 = kRadius * std::cos(a), y0 = kRadius * std::sin(a);
        double x1 = kRadius * std::cos(a + kStep), y1 = kRadius * std::sin(a + kStep);
        bool startMoved, endMoved;
        if (ClipSegment(x0, y0, x1, y1, startMoved, endMoved))
            chords.append(QLine(map.At(x0, y0), map.At(x1, y1)));
    }
    if (!chords.isEmpty()) dc_->drawLines(chords);
}

}  // namespace pallix
