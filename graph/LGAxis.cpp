/*
 * Draws the scale along one side of a plot (line, tick marks, labels, title and grid) and converts
 * between data values and pixels. LGAxis holds the range, the tick settings and the drawing
 * sequence, while the value and time axes supply the range check, tick steps, tick positions,
 * title and labels. Tick marks, labels and grid lines take their positions from ValueToPixel, so
 * they agree as long as range and rectangle stay the same between calls. Draw needs a painter and
 * a rectangle set beforehand; DrawGrid is a separate entry that also needs the view for its plot
 * area.
 */
#include "graph/LGAxis.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "datamodel/ByteOrder.h"
#include "graph/AxisScaling.h"
#include "graph/LGView.h"

namespace pallix {

namespace {

constexpr int kLabelGap = 6;
// A time label this close to the one before it is left out.
constexpr int kLabelSpacing = 4;

// Shifts a label box by whole pixels so that it lies inside the view's rectangle, when it
// fits: labels centred on the plot's ends would otherwise hang off a window with no pane
// beyond the plot.
LGRect InsideView(const LGView* view, LGRect box) {
    if (!view) return box;
    const LGRect r = view->GetRect();
    // Sorting both pairs lets this work for rectangles whose coordinates run either way. With an
    // area of 0 to 120, a box from 90 to 130 moves by -10; a box wider than the area stays where
    // it is.
    const auto shift = [](int a, int b, int lo, int hi) {
        const int boxLo = std::min(a, b), boxHi = std::max(a, b);
        const int areaLo = std::min(lo, hi), areaHi = std::max(lo, hi);
        if (boxHi - boxLo > areaHi - areaLo) return 0;
        if (boxLo < areaLo) return areaLo - boxLo;
        if (boxHi > areaHi) return areaHi - boxHi;
        return 0;
    };
    const int dx = shift(box.left, box.right, r.left, r.right);
    const int dy = shift(box.top, box.bottom, r.top, r.bottom);
    return {static_cast<std::int16_t>(box.top + dy), static_cast<std::int16_t>(box.left + dx),
            static_cast<std::int16_t>(box.bottom + dy), static_cast<std::int16_t>(box.right + dx)};
}
// One tint per tick level, finest first. On screen each level is darker than the one before; in
// print the two coarser levels share a tint.
constexpr std::uint16_t kScreenTints[3] = {0xEEEE, 0xDDDD, 0xBBBB};
constexpr std::uint16_t kPrintTints[3] = {0xDDDD, 0xBBBB, 0xBBBB};

double LocalNewYear(int year) {
    return static_cast<double>(MakeTimeYMDHMSAutoDst(year, 1, 1, 0, 0, 0));
}

}  // namespace

LGAxis::LGAxis() = default;

// The intervals are stored unchecked. One that is zero or negative switches its level off, because
// the drawing methods test for a step above zero; a major interval of that kind removes the labels
// as well.
void LGAxis::SetCustomTicks(bool custom, double minor, double major) {
    customTicks_ = custom;
    minorInterval_ = minor;
    majorInterval_ = major;
}

// The lock is opened first, since SetRange ignores calls on a locked axis, and the other axis's
// lock is taken over last. Setting it earlier would leave this axis with its old range.
void LGAxis::CopySettings(const LGAxis& other) {
    lockBounds_ = false;
    SetSide(other.side_);
    SetName(other.GetName());
    SetRange(other.minimum_, other.maximum_);
    customTicks_ = other.customTicks_;
    minorInterval_ = other.minorInterval_;
    majorInterval_ = other.majorInterval_;
    showGridlines_ = other.showGridlines_;
    color_ = other.color_;
    lockBounds_ = other.lockBounds_;
}

// Accepts the ends in either order and widens a single value by one each way, so 5 and 5 become 4
// to 6. A locked axis or a range that fails IsValidRange keeps the old bounds without any report;
// callers that need to know must read them back with GetRange.
void LGAxis::SetRange(double a, double b) {
    if (a > b) std::swap(a, b);
    if (a == b) {
        a -= 1;
        b += 1;
    }
    if (lockBounds_ || !IsValidRange(a, b)) return;
    minimum_ = a;
    maximum_ = b;
}

void LGAxis::GetRange(double& min, double& max) const {
    min = minimum_;
    max = maximum_;
}

// Vertical axes have the maximum at the top: with a range of 0 to 10, top 0 and bottom 100, pixel
// 25 gives 7.5. A rectangle without extent would divide by zero, so it yields one end of the range
// instead.
double LGAxis::PixelToValue(int p) const {
    const double span = maximum_ - minimum_;
    if (side_ == kSideTop || side_ == kSideBottom) {
        if (rect_.right == rect_.left) return minimum_;
        return minimum_ + (p - rect_.left) * span / (rect_.right - rect_.left);
    }
    if (side_ == kSideLeft || side_ == kSideRight) {
        if (rect_.top == rect_.bottom) return maximum_;
        return maximum_ + span * (p - rect_.top) / (rect_.top - rect_.bottom);
    }
    return 0;
}

// The inverse of PixelToValue, apart from rounding to a pixel: in the same example 7.5 gives 25.
// It divides by the span, which is why SetRange must refuse an empty range.
int LGAxis::ValueToPixel(double v) const {
    const double span = maximum_ - minimum_;
    if (IsVertical()) return ToPixel(rect_.top + (rect_.top - rect_.bottom) * (v - maximum_) / span);
    return ToPixel(rect_.left + (rect_.right - rect_.left) * (v - minimum_) / span);
}

// A component in the upper half of the scale takes the tint itself. A lower one is computed modulo
// 65536, so black with tint 0xEEEE gives 0x1112, a grid line that is slightly lighter than a black
// background.
LGColor LGAxis::TintColor(LGColor base, std::uint16_t tint) const {
    const auto shade = [tint](std::uint16_t c) {
        return c > 0x7FFF ? tint : static_cast<std::uint16_t>(2 * c - tint);
    };
    return {shade(base.red), shade(base.green), shade(base.blue)};
}

// Custom ticks have two levels, so level 2 gets step 0 and draws no marks or grid lines.
double LGAxis::TickStep(int level) const {
    if (customTicks_) return level == 0 ? minorInterval_ : level == 1 ? majorInterval_ : 0;
    return AutoTickStep(level);
}

void LGAxis::Draw() {
    if (hidden_ || suspended_ || !dc_) return;
    SelectPenAndBrush(color_);
    DrawTitle();
    // Coarser levels come later with longer marks, so a position shared by two levels ends up with
    // the longer one.
    DrawTicks(0, 3);
    DrawTicks(1, 6);
    DrawTicks(2, 6);
    DrawLabels();
    RestorePenAndBrush();
}

// Without a usable step the list is empty, but DrawTickMarks still draws the axis line.
void LGAxis::DrawTicks(int level, int length) {
    const double step = TickStep(level);
    DrawTickMarks(step > 0 ? ComputeTickValues(step) : std::vector<double>{}, length);
}

void LGAxis::DrawTickMarks(const std::vector<double>& values, int length) {
    if (!dc_) return;
    // Offsets are multiplied by the rectangle's directions instead of assuming that pixels grow
    // rightwards and downwards.
    const int dx = rect_.DirectionX(), dy = rect_.DirectionY();
    // The edge next to the plot, and the way out from it.
    switch (side_) {
        case kSideTop:
            dc_->drawLine(rect_.left, rect_.bottom, rect_.right, rect_.bottom);
            for (const double v : values) {
                const int x = ValueToPixel(v);
                dc_->drawLine(x, rect_.bottom, x, rect_.bottom - length * dy);
            }
            break;
        case kSideBottom:
            dc_->drawLine(rect_.left, rect_.top, rect_.right, rect_.top);
            for (const double v : values) {
                const int x = ValueToPixel(v);
                dc_->drawLine(x, rect_.top, x, rect_.top + length * dy);
            }
            break;
        case kSideLeft:
            dc_->drawLine(rect_.right, rect_.top, rect_.right, rect_.bottom);
            for (const double v : values) {
                const int y = ValueToPixel(v);
                dc_->drawLine(rect_.right, y, rect_.right - length * dx, y);
            }
            break;
        case kSideRight:
            dc_->drawLine(rect_.left, rect_.top, rect_.left, rect_.bottom);
            for (const double v : values) {
                const int y = ValueToPixel(v);
                dc_->drawLine(rect_.left, y, rect_.left + length * dx, y);
            }
            break;
        default:
            break;
    }
}

void LGAxis::DrawGrid(LGColor base) {
    if (!showGridlines_ || !dc_) return;
    // A one-bit printer has no greys to tell the levels apart, so there the finest level is dotted
    // and the others are solid black.
    const bool monochrome = printing_ && dc_->device() && dc_->device()->depth() <= 1;
    const QPen previous = dc_->pen();
    // From fine to coarse, so that a coarser line covers a finer one at the same position.
    for (int level = 0; level < 3; ++level) {
        if (monochrome) {
            dc_->setPen(QPen(Qt::black, 1, level == 0 ? Qt::DotLine : Qt::SolidLine));
        } else {
            const LGColor c = TintColor(base, (printing_ ? kPrintTints : kScreenTints)[level]);
            dc_->setPen(QPen(ToQColor(c), 1, Qt::SolidLine));
        }
        DrawGridLines(level);
    }
    dc_->setPen(previous);
}

void LGAxis::DrawGridLines(int level) {
    if (!dc_ || !view_) return;
    const double step = TickStep(level);
    if (!(step > 0)) return;
    // The lines span the plot, but their positions come from the axis's own rectangle. The two
    // must therefore line up along the axis, or the grid drifts away from the data.
    const LGRect plot = view_->GetPlotRect();
    for (const double v : ComputeTickValues(step)) {
        const int p = ValueToPixel(v);
        if (IsVertical())
            dc_->drawLine(plot.left, p, plot.right, p);
        else
            dc_->drawLine(p, plot.top, p, plot.bottom);
    }
}

// Writes just the pair for the axis's own direction and leaves the other untouched, so a caller
// can fill all four from a horizontal and a vertical axis, and must initialise whatever no axis
// sets.
void LGAxis::GetDataBounds(double& xMin, double& xMax, double& yMin, double& yMax) const {
    if (IsVertical()) {
        yMin = minimum_;
        yMax = maximum_;
    } else {
        xMin = minimum_;
        xMax = maximum_;
    }
}

double LGAxis::PixelToX(int pixel) const { return IsVertical() ? 0 : PixelToValue(pixel); }
double LGAxis::PixelToY(int pixel) const { return IsVertical() ? PixelToValue(pixel) : 0; }

void LGAxis::SetName(const char* name) {
    LGBorderPane::SetName(name);
    Measure();
}

void LGAxis::SetDC(QPainter* dc) {
    LGBorderPane::SetDC(dc);
    Measure();
}

// The height holds two text rows and the label gap, so a text height of 12 gives 30. The width
// holds the upright title, a sample number and the gap. Both depend on the name and the painter's
// font, hence the calls from SetName and SetDC.
void LGAxis::Measure() {
    const int h = GetTextHeight(NameText());
    height_ = static_cast<std::int16_t>(2 * h + 6);
    width_ = static_cast<std::int16_t>(h + GetTextWidth(QStringLiteral("-0.0000")) + 6);
}

// The range is set here and not in the LGAxis constructor because IsValidRange resolves to this
// class's rule only once the base is built.
LGValueAxis::LGValueAxis(std::uint16_t side, const char* name, double min, double max) {
    SetSide(side);
    SetName(name);
    SetRange(min, max);
}

// The base starts from its defaults, so rectangle, painter and view are not taken over, just what
// CopySettings transfers.
LGValueAxis::LGValueAxis(const LGValueAxis& other) : LGAxis() { CopySettings(other); }

bool LGValueAxis::IsValidRange(double min, double max) const { return max - min > 0.0001; }

double LGValueAxis::AutoTickStep(int level) const {
    return DecimalTickStep(minimum_, maximum_, level);
}

std::vector<double> LGValueAxis::ComputeTickValues(double step) const {
    std::vector<double> ticks;
    ListDecimalTicks(minimum_, maximum_, step, &ticks);
    return ticks;
}

// The title takes the column farthest from the plot, leaving the inner part to the numbers. On a
// top or bottom side nothing is drawn.
void LGValueAxis::DrawTitle() {
    const int h = GetTextHeight(NameText());
    const int dx = rect_.DirectionX();
    if (side_ == kSideLeft) {
        const LGRect column{rect_.top, static_cast<std::int16_t>(rect_.left + 1 * dx),
                            rect_.bottom, static_cast<std::int16_t>(rect_.left + h * dx)};
        DrawTextVertical(NameText(), column);
    } else if (side_ == kSideRight) {
        const LGRect column{rect_.top, static_cast<std::int16_t>(rect_.right - h * dx),
                            rect_.bottom, rect_.right};
        DrawTextVerticalOutside(NameText(), column);
    }
}

void LGValueAxis::DrawLabels() {
    const double step = customTicks_ ? majorInterval_ : NiceStep(minimum_, maximum_);
    if (!(step > 0)) return;
    const int h = GetTextHeight(QString());
    const int dx = rect_.DirectionX(), dy = rect_.DirectionY();
    for (const double v : ComputeTickValues(step)) {
        const QString text = QString::fromStdString(FormatNumber(v));
        const int w = GetTextWidth(text);
        const int y = ValueToPixel(v);
        // Left labels are right-aligned towards the plot: with the right edge at 100 and a text 30
        // wide, the box runs from 64 to 94. Right labels start at the gap instead.
        const int left = side_ == kSideLeft ? rect_.right - (w + kLabelGap) * dx
                                            : rect_.left + kLabelGap * dx;
        const LGRect box{static_cast<std::int16_t>(y - h / 2 * dy), static_cast<std::int16_t>(left),
                         static_cast<std::int16_t>(y - h / 2 * dy + h * dy),
                         static_cast<std::int16_t>(left + w * dx)};
        DrawTextCentered(text, InsideView(view_, box));
    }
}

LGAbsTimeAxis::LGAbsTimeAxis(std::uint16_t side, const char* name, double min, double max) {
    // A valid range before any is asked for, so that a refused one leaves a usable axis.
    minimum_ = LocalNewYear(1980);
    maximum_ = minimum_ + 86400;
    SetSide(side);
    SetName(name);
    SetRange(min, max);
}

// The bounds are copied directly first, so that the copy has them even if the SetRange inside
// CopySettings refuses them.
LGAbsTimeAxis::LGAbsTimeAxis(const LGAbsTimeAxis& other) : LGTimeAxis() {
    minimum_ = other.minimum_;
    maximum_ = other.maximum_;
    CopySettings(other);
}

// A range reaching outside the years 1980 to 2037, local time, is refused as a whole, not clipped.
bool LGAbsTimeAxis::IsValidRange(double min, double max) const {
    return max - min > 0.0005 && min >= LocalNewYear(1980) && max <= LocalNewYear(2038);
}

double LGAbsTimeAxis::AutoTickStep(int level) const {
    return TimeTickStep(minimum_, maximum_, level);
}

std::vector<double> LGAbsTimeAxis::ComputeTickValues(double step) const {
    std::vector<double> ticks;
    ListTimeTicks(minimum_, maximum_, step, &ticks, customTicks_);
    return ticks;
}

void LGAbsTimeAxis::DrawTitle() {
    const int h = GetTextHeight(NameText());
    const int dy = rect_.DirectionY();
    const LGRect row = side_ == kSideTop
                           ? LGRect{rect_.top, rect_.left,
                                    static_cast<std::int16_t>(rect_.top + h * dy), rect_.right}
                           : LGRect{static_cast<std::int16_t>(rect_.bottom - h * dy), rect_.left,
                                    rect_.bottom, rect_.right};
    DrawTextCentered(NameText(), row);
    DrawRangeLabels();
}

// Uses the same outer row as the title: start and end times sit at the axis's ends with the title
// centred between them. Each is centred on its end and then pulled into the view.
void LGAbsTimeAxis::DrawRangeLabels() {
    const int h = GetTextHeight(QString());
    const int dy = rect_.DirectionY();
    const std::int16_t top =
        side_ == kSideTop ? rect_.top : static_cast<std::int16_t>(rect_.bottom - h * dy);
    const std::int16_t bottom = static_cast<std::int16_t>(top + h * dy);
    const int dx = rect_.DirectionX();
    for (const auto& [t, x] : {std::pair{minimum_, rect_.left}, {maximum_, rect_.right}}) {
        const QString text = QString::fromStdString(FormatFullTime(t));
        const int w = GetTextWidth(text);
        const int left = x - w / 2 * dx;
        DrawTextCentered(text, InsideView(view_, {top, static_cast<std::int16_t>(left), bottom,
                                                  static_cast<std::int16_t>(left + w * dx)}));
    }
}

void LGAbsTimeAxis::DrawLabels() {
    const double step = customTicks_ ? majorInterval_ : TimeLabelStep(minimum_, maximum_);
    if (!(step > 0)) return;
    // Chosen once from the whole span, so that all labels of the axis share one format.
    const char* pattern = LabelFormatForSpan(minimum_, maximum_);
    const int h = GetTextHeight(QString());
    const int dy = rect_.DirectionY();
    const int top = side_ == kSideTop ? rect_.bottom - (h + kLabelGap) * dy : rect_.top + kLabelGap * dy;
    int lastRight = 0;
    for (const double t : ComputeTickValues(step)) {
        const QString text = QString::fromStdString(FormatTimeLabel(t, pattern));
        const int w = GetTextWidth(text);
        const LGRect box = InsideView(
            view_, {static_cast<std::int16_t>(top), static_cast<std::int16_t>(ValueToPixel(t) - w / 2),
                    static_cast<std::int16_t>(top + h * dy),
                    static_cast<std::int16_t>(ValueToPixel(t) - w / 2 + w)});
        // Tested after InsideView, because the shift can push a label towards its neighbour. If
        // the last drawn label ends at 100, one starting at 104 is dropped and one at 105 is
        // drawn. Dropped labels do not move lastRight, so they cannot crowd out the next one.
        if (box.left <= lastRight + kLabelSpacing) continue;
        lastRight = box.right;
        DrawTextCentered(text, box);
    }
}

}  // namespace pallix
