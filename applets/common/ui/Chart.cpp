/*
 * Draws line charts by building a fresh graph-library view for each drawing and wrapping the
 * library's axes and series in panes that add label placement, inversion, wide lines and separate
 * mark colours. Setters on the chart, its axes and its series mostly just mark the cached picture
 * stale. The next paint, press or geometry query calls EnsurePicture, which renders once and
 * stores the plot, legend and axis geometry. The pixel and value conversions, zooming and legend
 * hit tests work from that stored geometry. Drawing to another painter takes the same path through
 * Render but leaves the screen geometry alone.
 */
#include "applets/common/ui/Chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

#include "graph/AxisScaling.h"
#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "platform/qt/Windows1252.h"

namespace pallix::applets {

namespace {

// Pixels between an axis line and its labels. It is shared by the height reserved in SetDC, the
// drawing in DrawLabel and the PosLabels values reported after rendering, so these agree only
// while all use it.
constexpr int kLabelGap = 6;
// Most steps tried while looking for labels that fit.
constexpr int kStepTries = 64;
// The chart pack's date-time steps, in seconds; a month is 31 days and a year 366, as the
// graph library aligns them.
constexpr double kDateTimeSteps[] = {
    1,       5,       10,      15,      30,       60,       300,      600,    900,
    1800,    3600,    7200,    21600,   43200,    86400,    172800,   259200, 604800,
    1296000, 2678400, 5356800, 8035200, 10713600, 16070400, 31622400,
};
// The blank between date and time matters: with LabelsMultiLine set, DrawLabel splits there and
// puts the time on a second line.
constexpr const char* kDateTimeLabel = "%#m/%d/%Y %H:%M:%S";

// Climbs the 1, 2, 5, 10 ladder. For 0.2 the power is 0.1 and the mantissa 2, giving 0.5. The
// limits 1.5 and 3.5 lie between the rungs, so rounding in the division cannot pick the wrong one.
// The step must be positive, since its logarithm is taken.
double NextDecimalStep(double step) {
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / power;
    if (mantissa < 1.5) return 2 * power;
    if (mantissa < 3.5) return 5 * power;
    return 10 * power;
}

// The factor 1.0001 keeps a step equal to a table entry, give or take rounding, from returning
// that same entry. Past the last entry the step simply doubles, so the search can go on for very
// long ranges.
double NextDateTimeStep(double step) {
    for (const double s : kDateTimeSteps)
        if (s > step * 1.0001) return s;
    return 2 * step;
}

std::string Latin(const QString& text) { return platform::ToWindows1252(text); }

// What the chart asks of its axis panes, whatever library class they are.
class AxisLabels {
  public:
    // Lets Render hold either kind of bottom axis through one pointer, although the two panes
    // derive from different library classes.
    virtual ~AxisLabels() = default;
    // Chooses the label step from the room the labels need; after the layout.
    virtual void PrepareLabels() = 0;
    virtual LGAxis& Pane() = 0;
};

// An axis of the graph library with the chart pack's labels: at a step that leaves them
// room, drawn from the maximum down, each offered to the label event; and with its
// direction turned over when inverted.
template <class Base>
class AxisPane : public Base, public AxisLabels {
  public:
    static constexpr bool kTime = std::is_same_v<Base, LGAbsTimeAxis>;

    // The chart and axis are kept by reference and read again while drawing, so both must outlive
    // the pane.
    AxisPane(TChart& chart, TChartAxis& axis, std::uint16_t side, double min, double max)
        : Base(side, Latin(axis.Title).c_str(), min, max), chart_(chart), axis_(axis) {
        this->SetHidden(!axis.Visible());
        this->SetShowGridlines(axis.GridVisible);
    }

    LGAxis& Pane() override { return *this; }

    // Reflects a value about the middle of the range: with 0 to 10, 3 becomes 7. Applying it twice
    // gives the value back, so the same function serves both directions of conversion.
    double Mirror(double v) const {
        if (!axis_.Inverted) return v;
        double a = 0, b = 0;
        this->GetRange(a, b);
        return a + b - v;
    }
    // Tick positions are mirrored here so that marks and grid lines land where DrawLabels puts its
    // text. When inverted, the returned list runs from high to low.
    std::vector<double> ComputeTickValues(double step) const override {
        std::vector<double> ticks = Base::ComputeTickValues(step);
        for (double& v : ticks) v = Mirror(v);
        return ticks;
    }
    double PixelToValue(int pixel) const override { return Mirror(Base::PixelToValue(pixel)); }
    // The grid at the labels only.
    void DrawGridLines(int level) override {
        // Level 1 is the label step in AutoTickStep; the finer level 0 gets no grid lines.
        if (level == 1) Base::DrawGridLines(level);
    }
    // The height depends on text metrics, so it can be worked out only once a painter is set, and
    // it has to be known before the view is laid out.
    void SetDC(QPainter* dc) override {
        Base::SetDC(dc);
        if (kTime && this->side_ == kSideBottom) {
            // Room for the longest label turned upright, and the title's row.
            const int title = axis_.Title.isEmpty() ? 0 : this->GetTextHeight(QString());
            const int label = axis_.LabelsAngle == 90
                                  ? this->GetTextWidth(QStringLiteral("00/00/0000"))
                                  : this->GetTextHeight(QString());
            // For upright labels 60 pixels long and a title row of 14, this reserves 12 + 60 + 14
            // = 86 pixels.
            this->height_ = static_cast<std::int16_t>(2 * kLabelGap + label + title);
        }
    }
    // No whole range at the ends: the labels carry the dates.
    void DrawRangeLabels() {}

    // Starts from the smallest allowed step and enlarges it until the labels fit. A set Increment
    // is therefore a lower bound, not a fixed step. It needs the pane's rectangle and range, so it
    // must run after SetRect and before Draw.
    void PrepareLabels() override {
        double min = 0, max = 0;
        this->GetRange(min, max);
        const LGRect r = this->GetRect();
        const int length = this->IsVertical() ? r.bottom - r.top : r.right - r.left;
        const int room = LabelRoom();
        double step = axis_.Increment > 0 ? axis_.Increment
                      : kTime             ? kDateTimeSteps[0]
                                          : NiceStep(min, max);
        // For a range of 100, labels needing 40 pixels and an axis of 200, a step of 10 needs 400
        // pixels and is rejected; 20 needs exactly 200 and is kept. An empty range needs no room
        // and leaves the first step standing.
        for (int i = 0; i < kStepTries && step > 0 && (max - min) / step * room > length; ++i)
            step = kTime ? NextDateTimeStep(step) : NextDecimalStep(step);
        labelStep_ = step;
    }

  protected:
    // Level 0 gives the small ticks, five to a label step; level 1 gives the labelled ones;
    // further levels have none.
    double AutoTickStep(int level) const override {
        return level == 0 ? labelStep_ / 5 : level == 1 ? labelStep_ : 0;
    }

    // Text comes from the true value and only the position is mirrored. The negated test also
    // turns away a step that is not a number, as well as the 0 held before PrepareLabels has run.
    void DrawLabels() override {
        if (!(labelStep_ > 0)) return;
        // The base version is called on purpose: the override already mirrors, and mirroring again
        // at ValueToPixel would cancel the inversion.
        const std::vector<double> ticks = Base::ComputeTickValues(labelStep_);
        // The pack draws them from the highest value down.
        for (auto it = ticks.rbegin(); it != ticks.rend(); ++it) {
            QString text = kTime ? QString::fromStdString(FormatTimeLabel(*it, kDateTimeLabel))
                                 : QString::fromStdString(FormatNumber(*it));
            // The handler may replace the text, but the step was already chosen from LabelRoom's
            // sample texts and does not change with it.
            if (chart_.OnGetAxisLabel) chart_.OnGetAxisLabel(axis_, *it, text);
            DrawLabel(this->ValueToPixel(Mirror(*it)), text);
        }
    }

  private:
    // The pixels a label needs along the axis.
    int LabelRoom() const {
        const int h = this->GetTextHeight(QString());
        if (this->IsVertical()) return h + 4;
        // Upright labels take up their text height along the axis, twice when split, for the date
        // line and the time line.
        if (axis_.LabelsAngle == 90) return (axis_.LabelsMultiLine ? 2 : 1) * h + 4;
        const QString widest = kTime ? QStringLiteral("00/00/0000 00:00:00")
                                     : QString::fromStdString(FormatNumber(-8.88888));
        return this->GetTextWidth(widest) + 8;
    }

    void DrawLabel(int p, const QString& text) {
        const LGRect r = this->GetRect();
        const int h = this->GetTextHeight(text);
        if (this->IsVertical()) {
            const int w = this->GetTextWidth(text);
            // Labels on the left axis end at the gap beside the axis line, so they are
            // right-aligned; those on the right axis start there.
            const int left =
                this->side_ == kSideLeft ? r.right - kLabelGap - w : r.left + kLabelGap;
            // The rectangle is given as top, left, bottom, right. Writing the bottom as p - h / 2
            // + h keeps the full height when h is odd: 15 gives p - 7 to p + 8.
            this->DrawTextCentered(
                text,
                {static_cast<std::int16_t>(p - h / 2), static_cast<std::int16_t>(left),
                 static_cast<std::int16_t>(p - h / 2 + h), static_cast<std::int16_t>(left + w)});
            return;
        }
        const QStringList lines = axis_.LabelsMultiLine
                                      ? text.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                      : QStringList{text};
        const int n = static_cast<int>(lines.size());
        for (int i = 0; i < n; ++i) {
            const int w = this->GetTextWidth(lines[i]);
            // Turned text runs upward from its starting point, hence the added width. With two
            // lines of height 14 the starting points lie at p - 14 and p.
            if (axis_.LabelsAngle == 90) {
                // Upright, each line ending just below the axis, the first line leftmost.
                this->DrawStyledText(p - n * h / 2 + i * h, r.top + kLabelGap + w, lines[i], 90);
            } else {
                this->DrawStyledText(p - w / 2, r.top + kLabelGap + i * h, lines[i], 0);
            }
        }
    }

    TChart& chart_;
    TChartAxis& axis_;
    // Stays 0, which draws no labels, until PrepareLabels sets it.
    double labelStep_ = 0;
};

// A series pane of the graph library with a wider pen when asked, turned over with the
// axes it is drawn against.
class SeriesPane : public LGSeries {
  public:
    // Copies the points into the pane, x into channel 0 and y into channel 1. The data range is
    // computed only after both are filled.
    SeriesPane(const TChartSeries& series, bool flipX, bool flipY)
        : LGSeries(2, series.Count()),
          lineWidth_(series.LineWidth()),
          flipX_(flipX),
          flipY_(flipY) {
        for (int i = 0; i < series.Count(); ++i) {
            GetChannel(0)->Set(i, series.XValue(i));
            GetChannel(1)->Set(i, series.YValue(i));
        }
        ComputeDataRange();
        const QColor c = series.Color();
        // Widens 8-bit components to 16 bits: 255 * 257 is 65535, so full intensity stays full.
        SetColor({static_cast<std::uint16_t>(c.red() * 257),
                  static_cast<std::uint16_t>(c.green() * 257),
                  static_cast<std::uint16_t>(c.blue() * 257)});
        SetShowLines(series.LineVisible());
        SetShowMarkers(series.PointerVisible());
        if (series.PointerStyle() == TChartSeries::Style::SmallDot)
            SetMarkerShape(kShapeDot);
        else
            SetMarkerShape(series.PointerFilled() ? kShapeCircle : kShapeHollowCircle);
        SetMarkerSize(static_cast<std::uint16_t>(series.PointerSize()));
        SetName(Latin(series.Title()).c_str());
        // PointerColor falls back to the line's colour, so markColor_ stays invalid when the two
        // match, and InMarkColor then leaves pen and brush as they are.
        if (series.PointerColor() != series.Color()) markColor_ = series.PointerColor();
        markFilled_ = series.PointerFilled();
    }

    void DrawMarkers() override {
        InMarkColor([this] { LGSeries::DrawMarkers(); });
    }
    void PrintMarkers() override {
        InMarkColor([this] { LGSeries::PrintMarkers(); });
    }

    // Inversion is done by flipping the painter, not the data. The save and restore around it keep
    // the flip from reaching whatever is drawn next.
    void Draw() override {
        QPainter* dc = GetDC();
        if (!dc) return;
        dc->save();
        if (flipX_ || flipY_) {
            const LGRect r = GetRect();
            QTransform turn;
            // The scale acts on a point first and the shift second, so x becomes left + right - x.
            // Between 40 and 240, a point at 60 lands on 220.
            turn.translate(flipX_ ? r.left + r.right : 0, flipY_ ? r.top + r.bottom : 0);
            turn.scale(flipX_ ? -1 : 1, flipY_ ? -1 : 1);
            dc->setTransform(turn, true);
        }
        // Wide lines are drawn by themselves first, then the base draws the rest with lines
        // switched off. Otherwise the marks would take the wide pen and the lines would be drawn
        // twice. The flag is set back because the pane's state must survive the call.
        if (lineWidth_ > 1 && GetShowLines()) {
            SelectWidePen(lineWidth_);
            IsPrinting() ? PrintLines() : DrawLines();
            RestorePen();
            SetShowLines(false);
            LGSeries::Draw();
            SetShowLines(true);
        } else {
            LGSeries::Draw();
        }
        dc->restore();
    }

  private:
    // The marks in a colour of their own, with a clear brush unless filled.
    template <class Draw>
    void InMarkColor(Draw draw) {
        // Pen and brush are put back afterwards, so the mark colour does not leak into later
        // drawing.
        QPainter* dc = GetDC();
        if (!dc || !markColor_.isValid()) return draw();
        const QPen pen = dc->pen();
        const QBrush brush = dc->brush();
        QPen marked = pen;
        marked.setColor(markColor_);
        dc->setPen(marked);
        dc->setBrush(markFilled_ ? QBrush(markColor_) : QBrush(Qt::NoBrush));
        draw();
        dc->setPen(pen);
        dc->setBrush(brush);
    }

    int lineWidth_;
    bool flipX_;
    bool flipY_;
    QColor markColor_;
    bool markFilled_ = true;
};

// LGRect is filled in the order top, left, bottom, right, while TChartRect starts with left, so
// the fields are copied by name.
TChartRect ToChartRect(const LGRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// ---- axis

TChartAxis::TChartAxis(TChart& chart, Position position, bool visible)
    : chart_(chart), position_(position), visible_(visible) {}

// For the right axis this also decides whether Render makes a pane at all; the left and bottom
// panes are always made and merely hidden.
void TChartAxis::SetVisible(bool visible) {
    visible_ = visible;
    chart_.Invalidate();
}

// Either flag makes this end follow the data. Without points a fully automatic axis gives 0, while
// one with only AutomaticMinimum set falls back to the stored value.
double TChartAxis::Minimum() const {
    double min = 0, max = 0;
    if ((Automatic || AutomaticMinimum) && chart_.DataRange(*this, min, max)) return min;
    return Automatic ? 0 : minimum_;
}

double TChartAxis::Maximum() const {
    double min = 0, max = 0;
    if ((Automatic || AutomaticMaximum) && chart_.DataRange(*this, min, max)) return max;
    return Automatic ? 0 : maximum_;
}

// The ends may come in either order: 9 and 2 give 2 to 9. ZoomRect relies on this, as an inverted
// axis yields its values the other way round.
void TChartAxis::SetMinMax(double a, double b) {
    Automatic = AutomaticMaximum = AutomaticMinimum = false;
    minimum_ = std::min(a, b);
    maximum_ = std::max(a, b);
    chart_.Invalidate();
}

// With data from 0 to 100 and an axis showing 20 to 60, an offset of 30 gives 50 to 90, but 50 is
// refused because the upper end would reach 110. When limits are checked, no data or a zero offset
// also means no move.
void TChartAxis::Scroll(double offset, bool checkLimits) {
    if (checkLimits) {
        double low = 0, high = 0;
        if (!chart_.DataRange(*this, low, high)) return;
        const auto within = [&](double v) { return low <= v && v <= high; };
        const bool free = (offset > 0 && within(Maximum() + offset)) ||
                          (offset < 0 && within(Minimum() + offset));
        if (!free) return;
    }
    // Both new ends are computed before SetMinMax clears the automatic flags, so automatic ends
    // scroll from the range currently in force.
    SetMinMax(Minimum() + offset, Maximum() + offset);
}

void TChartAxis::Drawn(double min, double max, int from, int to) {
    drawnMin_ = min;
    drawnMax_ = max;
    from_ = from;
    to_ = to;
}

// Redraws first if the picture is stale, so the answer matches the current settings. For a
// vertical axis of 0 to 10 between pixels 100 and 300, pixel 150 is a quarter of the way down and
// gives 7.5, or 2.5 when inverted.
double TChartAxis::CalcPosPoint(int pixel) const {
    chart_.EnsurePicture();
    if (to_ == from_) return drawnMin_;
    const double along = static_cast<double>(pixel - from_) / (to_ - from_);
    const double span = drawnMax_ - drawnMin_;
    // Values grow to the right and upward.
    double v = Horizontal() ? drawnMin_ + along * span : drawnMax_ - along * span;
    if (Inverted) v = drawnMin_ + drawnMax_ - v;
    return v;
}

// The inverse of CalcPosPoint, rounded to the nearest pixel. Values outside the drawn range give
// pixels outside the plot; nothing is clamped.
int TChartAxis::CalcPosValue(double value) const {
    chart_.EnsurePicture();
    const double span = drawnMax_ - drawnMin_;
    if (span == 0) return from_;
    if (Inverted) value = drawnMin_ + drawnMax_ - value;
    const double along = Horizontal() ? (value - drawnMin_) / span : (drawnMax_ - value) / span;
    return static_cast<int>(std::lround(from_ + along * (to_ - from_)));
}

// ---- series

void TChartSeries::AddXY(double x, double y) {
    // The two lists must stay the same length, since one index addresses both halves of a point.
    x_.push_back(x);
    y_.push_back(y);
    chart_.Invalidate();
}

void TChartSeries::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    x_.erase(x_.begin() + index);
    y_.erase(y_.begin() + index);
    chart_.Invalidate();
}

namespace {

// On an empty list min and max are left untouched, so callers must check the result before using
// them.
bool Extremes(const std::vector<double>& values, double& min, double& max) {
    if (values.empty()) return false;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    min = *lo;
    max = *hi;
    return true;
}

}  // namespace

bool TChartSeries::XRange(double& min, double& max) const { return Extremes(x_, min, max); }
bool TChartSeries::YRange(double& min, double& max) const { return Extremes(y_, min, max); }

void TChartSeries::SetColor(const QColor& color) {
    color_ = color;
    chart_.Invalidate();
}

void TChartSeries::SetLineVisible(bool visible) {
    lineVisible_ = visible;
    chart_.Invalidate();
}

void TChartSeries::SetLineWidth(int width) {
    lineWidth_ = width;
    chart_.Invalidate();
}

void TChartSeries::SetPointerVisible(bool visible) {
    pointerVisible_ = visible;
    chart_.Invalidate();
}

void TChartSeries::SetPointer(int size, bool filled) {
    pointerSize_ = size;
    pointerFilled_ = filled;
    chart_.Invalidate();
}

void TChartSeries::SetPointerStyle(Style style) {
    pointerStyle_ = style;
    chart_.Invalidate();
}

void TChartSeries::SetPointerColor(const QColor& color) {
    pointerColor_ = color;
    chart_.Invalidate();
}

void TChartSeries::SetOnRightAxis(bool right) {
    onRightAxis_ = right;
    chart_.Invalidate();
}

void TChartSeries::SetTitle(const QString& title) {
    title_ = title;
    chart_.Invalidate();
}

// ---- chart

TChart::TChart(bool dateTimeBottom, QWidget* parent)
    : QWidget(parent),
      LeftAxis(*this, TChartAxis::kLeft, true),
      TopAxis(*this, TChartAxis::kTop, false),
      RightAxis(*this, TChartAxis::kRight, false),
      BottomAxis(*this, TChartAxis::kBottom, true),
      dateTimeBottom_(dateTimeBottom) {
    // Without tracking, OnMouseMove would be raised only while a button is held. The opaque
    // attribute further down relies on paintEvent covering the whole widget with the picture.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TChart::~TChart() = default;

// Each series has its own allocation, so the returned reference stays valid as more are added,
// until FreeAllSeries or the chart's end.
TChartSeries& TChart::AddSeries() {
    series_.push_back(std::make_unique<TChartSeries>(*this));
    Invalidate();
    return *series_.back();
}

void TChart::FreeAllSeries() {
    series_.clear();
    Invalidate();
}

void TChart::SetTitle(const QString& title) {
    title_ = title;
    Invalidate();
}

void TChart::SetTitleVisible(bool visible) {
    titleVisible_ = visible;
    Invalidate();
}

void TChart::SetLegendVisible(bool visible) {
    legendVisible_ = visible;
    Invalidate();
}

// The bottom axis spans every series, while a vertical axis counts only those assigned to its
// side. The first series with points seeds min and max, whose incoming values are ignored.
bool TChart::DataRange(const TChartAxis& axis, double& min, double& max) const {
    if (&axis == &TopAxis) return false;
    const bool right = &axis == &RightAxis;
    bool any = false;
    for (const auto& s : series_) {
        if (!axis.Horizontal() && s->OnRightAxis() != right) continue;
        double lo = 0, hi = 0;
        const bool has = axis.Horizontal() ? s->XRange(lo, hi) : s->YRange(lo, hi);
        if (!has) continue;
        min = any ? std::min(min, lo) : lo;
        max = any ? std::max(max, hi) : hi;
        any = true;
    }
    return any;
}

TChartRect TChart::ChartRect() {
    EnsurePicture();
    return plot_;
}

TChartRect TChart::ChartBounds() { return {0, 0, width(), height()}; }

TChartRect TChart::LegendRect() {
    EnsurePicture();
    return legend_;
}

// Both edges of an axis are converted before its SetMinMax. That call makes the picture stale, so
// the next axis's conversion draws it again first.
void TChart::ZoomRect(const TChartRect& r) {
    for (TChartAxis* axis : {&LeftAxis, &RightAxis})
        if (axis->Visible())
            axis->SetMinMax(axis->CalcPosPoint(r.Bottom), axis->CalcPosPoint(r.Top));
    if (BottomAxis.Visible())
        BottomAxis.SetMinMax(BottomAxis.CalcPosPoint(r.Left), BottomAxis.CalcPosPoint(r.Right));
    zoomed_ = true;
    Invalidate();
}

// Ends set before the zoom are not brought back; every axis returns to following its data.
void TChart::UndoZoom() {
    for (TChartAxis* axis : {&LeftAxis, &TopAxis, &RightAxis, &BottomAxis})
        axis->Automatic = axis->AutomaticMaximum = axis->AutomaticMinimum = true;
    zoomed_ = false;
    Invalidate();
}

// Only marks the picture and asks for a repaint, so a run of setter calls costs one drawing.
void TChart::Invalidate() {
    stale_ = true;
    update();
}

void TChart::Draw(QPainter& painter, const QRect& rect) { Render(painter, rect, false); }

// The order of steps matters: the painter supplies text metrics, the ranges and rectangle fix the
// layout, the label steps are chosen from that layout, and only then is the view drawn.
void TChart::Render(QPainter& painter, const QRect& rect, bool screen) {
    painter.fillRect(rect, screen ? palette().color(QPalette::Window) : QColor(Qt::white));
    LGView view;
    view.SetColor(LGColor::Black());
    view.SetFramePlot(true);
    // Only the first line of the title is drawn: "A\nB" shows "A".
    view.AddPane(new LGTitle(kSideTop, Latin(title_.section(QLatin1Char('\n'), 0, 0)).c_str()));
    view.SetShowTitle(titleVisible_ && !title_.isEmpty());
    auto* left = new AxisPane<LGValueAxis>(*this, LeftAxis, kSideLeft, LeftAxis.Minimum(),
                                           LeftAxis.Maximum());
    AxisLabels* bottom = nullptr;
    if (dateTimeBottom_)
        bottom = new AxisPane<LGAbsTimeAxis>(*this, BottomAxis, kSideBottom, BottomAxis.Minimum(),
                                             BottomAxis.Maximum());
    else
        bottom = new AxisPane<LGValueAxis>(*this, BottomAxis, kSideBottom, BottomAxis.Minimum(),
                                           BottomAxis.Maximum());
    AxisPane<LGValueAxis>* right = nullptr;
    if (RightAxis.Visible())
        right = new AxisPane<LGValueAxis>(*this, RightAxis, kSideRight, RightAxis.Minimum(),
                                          RightAxis.Maximum());
    view.AddPane(left);
    if (right) view.AddPane(right);
    view.AddPane(&bottom->Pane());
    auto* legend = new LGLegend();
    view.AddPane(legend);
    view.SetShowLegend(legendVisible_);
    for (const auto& s : series_) {
        // A series assigned to the right axis is drawn against the left one while the right axis
        // is hidden, as there is then no pane for it.
        const bool onRight = s->OnRightAxis() && right;
        auto* pane = new SeriesPane(*s, BottomAxis.Inverted,
                                    onRight ? RightAxis.Inverted : LeftAxis.Inverted);
        pane->SetAxis(0, &bottom->Pane());
        pane->SetAxis(1, onRight ? static_cast<LGAxis*>(right) : left);
        view.AddPane(pane);
    }
    view.SetDC(&painter);
    view.ApplyAxisRange(left);
    if (right) view.ApplyAxisRange(right);
    view.ApplyAxisRange(&bottom->Pane());
    // QRect's bottom and right are the last pixels inside. With the default margins, a 400 by 300
    // rectangle at the origin gives top 8, left 10, bottom 291 and right 383. The coordinates must
    // fit in 16 bits.
    view.SetRect({static_cast<std::int16_t>(rect.top() + MarginTop),
                  static_cast<std::int16_t>(rect.left() + MarginLeft),
                  static_cast<std::int16_t>(rect.bottom() - MarginBottom),
                  static_cast<std::int16_t>(rect.right() - MarginRight)});
    left->PrepareLabels();
    if (right) right->PrepareLabels();
    bottom->PrepareLabels();
    // The label steps are already chosen here, so a handler that changes Increment affects the
    // next drawing, not this one.
    if (OnBeforeDrawAxes) OnBeforeDrawAxes();
    view.Draw();
    if (OnAfterDraw) OnAfterDraw();
    // A page or picture has other dimensions; storing its geometry would break the mapping of
    // mouse positions on the screen.
    if (!screen) return;

    const LGRect plot = view.GetPlotRect();
    plot_ = ToChartRect(plot);
    legend_ = legendVisible_ ? ToChartRect(legend->GetRect()) : TChartRect{};
    const int h = left->GetTextHeight(QString());
    double min = 0, max = 0;
    // The ranges are read back from the panes, so the conversions use what was actually drawn.
    left->GetRange(min, max);
    LeftAxis.Drawn(min, max, plot.top, plot.bottom);
    const LGRect l = left->GetRect();
    LeftAxis.PosAxis = l.right;
    LeftAxis.PosLabels = l.right - kLabelGap;
    LeftAxis.PosTitle = l.left + 1;
    LGAxis& b = bottom->Pane();
    b.GetRange(min, max);
    BottomAxis.Drawn(min, max, plot.left, plot.right);
    BottomAxis.PosAxis = b.GetRect().top;
    BottomAxis.PosLabels = b.GetRect().top + kLabelGap;
    BottomAxis.PosTitle = b.GetRect().bottom - h;
    if (right) {
        right->GetRange(min, max);
        RightAxis.Drawn(min, max, plot.top, plot.bottom);
        const LGRect r = right->GetRect();
        RightAxis.PosAxis = r.left;
        RightAxis.PosLabels = r.left + kLabelGap;
        RightAxis.PosTitle = r.right - 1;
    } else {
        // Not drawn: at the plot's edge, nothing beside it.
        RightAxis.PosAxis = RightAxis.PosLabels = RightAxis.PosTitle = plot.right;
    }
    // The top axis has no pane, so its positions all collapse onto the plot's upper edge.
    TopAxis.PosAxis = TopAxis.PosLabels = TopAxis.PosTitle = plot.top;
}

void TChart::EnsurePicture() {
    if (!stale_ && picture_.size() == size()) return;
    // Returns with the stale flag still set, so the picture is made once the widget has a size.
    if (width() <= 0 || height() <= 0) return;
    // Anything the drawing asks meanwhile gets the geometry drawn last.
    stale_ = false;
    // The picture gets its new size before Render runs. A handler that asks for geometry during
    // drawing then passes the size test above and does not start a second rendering.
    picture_ = QImage(size(), QImage::Format_RGB32);
    QPainter painter(&picture_);
    Render(painter, rect(), true);
}

// The overlay goes straight onto the widget and is not kept in the picture, so a plain update()
// refreshes it without rendering the chart again.
void TChart::paintEvent(QPaintEvent*) {
    EnsurePicture();
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
    if (OnPaintOverlay) OnPaintOverlay(painter);
}

void TChart::resizeEvent(QResizeEvent*) { stale_ = true; }

// Raises the legend or background click first and then OnMouseDown for the same press. The picture
// is brought up to date beforehand so that the hit test uses the current legend; its right and
// bottom edges count as outside.
void TChart::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    EnsurePicture();
    const TChartRect& l = legend_;
    const bool onLegend =
        legendVisible_ && l.Left <= p.x() && p.x() < l.Right && l.Top <= p.y() && p.y() < l.Bottom;
    auto& click = onLegend ? OnClickLegend : OnClickBackground;
    if (click) click(event->button(), event->modifiers(), p.x(), p.y());
    if (OnMouseDown) OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OnMouseMove) OnMouseMove(event->modifiers(), p.x(), p.y());
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OnMouseUp) OnMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
    // As the platform orders them: the double click, then the press it began with.
    if (OnDblClick) OnDblClick();
    const QPoint p = event->position().toPoint();
    if (OnMouseDown) OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

}  // namespace pallix::applets
