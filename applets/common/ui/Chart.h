// The chart component the applets' chart windows are built on, standing in for the
// platform's chart pack: line series against a left value axis and a bottom axis of values
// or date-times, a title and a legend, drawn by the suite's graph library on the window, a
// page or a picture. It keeps the pack's axis model (automatic or set ends, inversion,
// label increment, scrolling, zooming to a pixel rectangle) and raises the pack's events.
// Bottom date-times are graph times: seconds since 1970 UTC, labelled in local time.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace pallix {
class LGAxis;
class LGView;
}  // namespace pallix

namespace pallix::applets {

class TChart;

// A rectangle as the chart pack gives it: right and bottom lie one past the inside.
struct TChartRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TChartRect&) const = default;
};

class TChartAxis {
  public:
    enum Position { kLeft, kTop, kRight, kBottom };

    TChartAxis(TChart& chart, Position position, bool visible);

    bool Horizontal() const { return position_ == kTop || position_ == kBottom; }
    // Drawn: the left and bottom ones, and the right one when series are drawn against it.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // Automatic: both ends follow the series. Otherwise each end follows them while its
    // own flag is set.
    bool Automatic = true;
    bool AutomaticMaximum = true;
    bool AutomaticMinimum = true;
    bool Inverted = false;
    bool GridVisible = false;
    // The least step between labels; 0 chooses one from the room the labels need.
    double Increment = 0;
    QString Title;
    // Labels turned counter-clockwise (0 or 90) and split into lines at their blanks.
    int LabelsAngle = 0;
    bool LabelsMultiLine = false;

    // The range in force: the series' extremes at the automatic ends.
    double Minimum() const;
    double Maximum() const;
    // Both ends set: no longer automatic.
    void SetMinMax(double a, double b);
    void SetMinimum(double value) { minimum_ = value; }
    void SetMaximum(double value) { maximum_ = value; }
    // Moves both ends by offset. With checkLimits the axis moves only while the end it
    // moves towards stays within the series' extremes.
    void Scroll(double offset, bool checkLimits);

    // The value at a pixel of the chart on the screen, and the pixel of a value, as last
    // drawn.
    double CalcPosPoint(int pixel) const;
    int CalcPosValue(double value) const;
    // Where the axis line, its labels and its title lie across the axis, as last drawn.
    int PosAxis = 0;
    int PosLabels = 0;
    int PosTitle = 0;

  private:
    friend class TChart;
    // The drawn range and the plot's pixel extent along the axis.
    void Drawn(double min, double max, int from, int to);

    TChart& chart_;
    Position position_;
    bool visible_;
    double minimum_ = 0;
    double maximum_ = 0;
    double drawnMin_ = 0;
    double drawnMax_ = 1;
    int from_ = 0;
    int to_ = 1;
};

class TChartSeries {
  public:
    // The point marks' shape: a circle of the pointer's size, or a dot of 3 x 3 pixels.
    enum class Style { Circle, SmallDot };

    explicit TChartSeries(TChart& chart) : chart_(chart) {}

    void AddXY(double x, double y);
    void Delete(int index);
    int Count() const { return static_cast<int>(x_.size()); }
    double XValue(int i) const { return x_[static_cast<std::size_t>(i)]; }
    double YValue(int i) const { return y_[static_cast<std::size_t>(i)]; }
    // False without points.
    bool XRange(double& min, double& max) const;
    bool YRange(double& min, double& max) const;

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    bool LineVisible() const { return lineVisible_; }
    void SetLineVisible(bool visible);
    // 0 and 1 draw the thin line.
    int LineWidth() const { return lineWidth_; }
    void SetLineWidth(int width);
    bool PointerVisible() const { return pointerVisible_; }
    void SetPointerVisible(bool visible);
    // A circle around each point of the given half size, filled or clear.
    void SetPointer(int size, bool filled);
    int PointerSize() const { return pointerSize_; }
    bool PointerFilled() const { return pointerFilled_; }
    Style PointerStyle() const { return pointerStyle_; }
    void SetPointerStyle(Style style);
    // The marks' colour; the line's while none is set.
    QColor PointerColor() const { return pointerColor_.isValid() ? pointerColor_ : color_; }
    void SetPointerColor(const QColor& color);
    // Drawn against the right axis rather than the left.
    bool OnRightAxis() const { return onRightAxis_; }
    void SetOnRightAxis(bool right);
    QString Title() const { return title_; }
    void SetTitle(const QString& title);

  private:
    TChart& chart_;
    std::vector<double> x_;
    std::vector<double> y_;
    QColor color_ = Qt::red;
    bool lineVisible_ = true;
    int lineWidth_ = 1;
    bool pointerVisible_ = false;
    int pointerSize_ = 2;
    bool pointerFilled_ = true;
    Style pointerStyle_ = Style::Circle;
    QColor pointerColor_;
    bool onRightAxis_ = false;
    QString title_;
};

class TChart : public QWidget {
    Q_OBJECT

  public:
    // dateTimeBottom: the bottom axis holds graph times.
    explicit TChart(bool dateTimeBottom, QWidget* parent = nullptr);
    ~TChart() override;

    TChartAxis LeftAxis;
    TChartAxis TopAxis;
    TChartAxis RightAxis;
    TChartAxis BottomAxis;
    // Space between the chart's bounds and what it draws, in pixels.
    int MarginLeft = 10;
    int MarginTop = 8;
    int MarginRight = 16;
    int MarginBottom = 8;

    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries& Series(int i) { return *series_[static_cast<std::size_t>(i)]; }
    TChartSeries& AddSeries();
    void FreeAllSeries();

    // Lines of the title.
    QString Title() const { return title_; }
    void SetTitle(const QString& title);
    bool TitleVisible() const { return titleVisible_; }
    void SetTitleVisible(bool visible);
    bool LegendVisible() const { return legendVisible_; }
    void SetLegendVisible(bool visible);
    bool Zoomed() const { return zoomed_; }

    // As last drawn on the screen: the plot area, the chart's outer rectangle, the legend.
    TChartRect ChartRect();
    TChartRect ChartBounds();
    TChartRect LegendRect();

    // Sets the visible axes to the values under the rectangle's edges.
    void ZoomRect(const TChartRect& rect);
    // Back to automatic scaling on every axis.
    void UndoZoom();

    // Draws the whole chart into the rectangle of any painter: a page, a picture.
    void Draw(QPainter& painter, const QRect& rect);
    // The picture on the screen is drawn again before it is next shown or measured.
    void Invalidate();

    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers, int, int)> OnMouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseUp;
    std::function<void()> OnDblClick;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnClickLegend;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnClickBackground;
    // A label about to be drawn, its text changeable.
    std::function<void(TChartAxis&, double value, QString& text)> OnGetAxisLabel;
    std::function<void()> OnBeforeDrawAxes;
    std::function<void()> OnAfterDraw;
    // Drawn over the picture on the screen, last.
    std::function<void(QPainter&)> OnPaintOverlay;

    // The series' extremes on an axis; false without points.
    bool DataRange(const TChartAxis& axis, double& min, double& max) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    friend class TChartAxis;

    // Lays the chart out in the rectangle and draws it; screen: the geometry is kept.
    void Render(QPainter& painter, const QRect& rect, bool screen);
    void EnsurePicture();

    bool dateTimeBottom_;
    std::vector<std::unique_ptr<TChartSeries>> series_;
    QString title_;
    bool titleVisible_ = true;
    bool legendVisible_ = true;
    bool zoomed_ = false;
    QImage picture_;
    bool stale_ = true;
    TChartRect plot_;
    TChartRect legend_;
};

}  // namespace pallix::applets
