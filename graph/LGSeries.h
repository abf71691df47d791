// One plotted series: points kept in channels (0 the time in seconds, 1 the value), the
// range the plot rectangle shows and the range of the first plot, the drawing style, a
// crosshair point, a highlight point, two limit lines, the axes it belongs to and the
// description tree the details panel and the export show. Its rectangle is the view's
// plot rectangle.
#pragma once

#include <QLine>
#include <QPoint>
#include <QVector>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/LString.h"
#include "datamodel/NAryTree.h"
#include "graph/LGPane.h"

namespace pallix {

class LGAxis;

// One channel's values, a block of doubles of fixed length; the values start out
// uninitialised, the builders fill them.
class LChannel {
  public:
    explicit LChannel(std::int32_t length);

    double Get(std::int32_t i) const { return data_[i]; }
    void Set(std::int32_t i, double value) { data_[i] = value; }
    double* Data() { return data_.get(); }
    const double* Data() const { return data_.get(); }
    std::int32_t GetLength() const { return length_; }

  private:
    std::int32_t length_;
    std::unique_ptr<double[]> data_;
};

class LGSeries : public LGPane {
  public:
    // Limit lines, low and high.
    static constexpr LGColor kLowLimitColor{0, 0, 0xFFFF};
    static constexpr LGColor kHighLimitColor{0xFFFF, 0, 0};
    static constexpr LGColor kCrosshairColor{0xFFFF, 0, 0};

    LGSeries(std::uint16_t channelCount, std::int32_t pointCount);
    // A series dropped on another window: the points, the interval, the channel flags
    // (and, with flag 2, the logger's limits) and a deep copy of the tree; display
    // defaults for the rest.
    LGSeries(const LGSeries& other);
    // A series derived from source: one point per interval of count units (FilterUnit) with
    // the statistic of kind (FilterKind), named after it; built in DerivedSeries.cpp.
    LGSeries(const LGSeries& source, int unit, int kind, int count);
    LGSeries& operator=(const LGSeries&) = delete;
    ~LGSeries() override;

    virtual void OnSelect() {}
    virtual void DrawTestCircle();
    virtual void PrintMarkers();
    virtual void PrintLines();
    virtual void PrintSteps();
    virtual void DrawMarkers();
    virtual void DrawLines();
    virtual void DrawSteps();
    virtual void DrawCrosshairMarker();
    virtual void DrawLimitLines();
    virtual void DrawHighlightPoint();
    virtual void DrawCrosshairBox();
    virtual void OnRangeChanged() {}
    virtual LGSeries* GetSource(LGSeries* p) { return p; }
    virtual void GetRange(double& xMin, double& xMax, double& yMin, double& yMax) const;
    // Orders each pair and widens an empty one by 1 both ways; the result becomes the
    // displayed range and is handed back.
    virtual void NormalizeRange(double& xMin, double& xMax, double& yMin, double& yMax);
    virtual void GetSavedRange(double& xMin, double& xMax, double& yMin, double& yMax) const;
    virtual void SetSavedRange(double xMin, double xMax, double yMin, double yMax);
    // The range of all points (x = interval .. interval + 1, y = -1 .. 1 without any),
    // displayed and saved.
    virtual void ComputeDataRange();
    // False when point i is not visible.
    virtual bool PointToPixel(std::int32_t i, int& x, int& y) const;
    // The point nearest in time to the pixel's time; whether it is visible.
    virtual bool HitTestPoint(std::int32_t& index, int x, int y) const;
    // The series' value at the pixel's time: the point's own, the one before it for a
    // step series, else interpolated between its neighbours.
    virtual bool PixelToPoint(double& time, double& value, int x, int y) const;
    virtual void SetCrosshairIndex(std::int32_t index) { crosshairIndex_ = index; }
    virtual std::int32_t GetCrosshairIndex() const { return crosshairIndex_; }
    // False for an index outside the points.
    virtual bool GetPoint(std::int32_t i, double& time, double& value) const;
    // 0 the time axis, 1 the value axis.
    virtual LGAxis* GetAxis(int i) const;
    virtual void SetAxis(int i, LGAxis* axis);
    // The indices that can show: one either side of the displayed times.
    virtual void GetVisibleIndexRange(std::int32_t& first, std::int32_t& last) const;
    virtual void SetInterval(double interval) { interval_ = interval; }
    virtual double GetInterval() const { return interval_; }
    virtual void SetHeritageTree(std::unique_ptr<CNAryTree> tree);
    virtual CNAryTree* GetHeritageTree() const { return tree_.get(); }
    virtual void ClearChannelFlags() { channelFlags_ = {}; }
    virtual std::uint8_t GetChannelFlag(int i) const;
    virtual void SetChannelFlag(int i, std::uint8_t value);

    void Draw() override;
    // The joined points again with a pen 3 pixels wide.
    void DrawSelectionHandles() override;
    void GetDataBounds(double& xMin, double& xMax, double& yMin, double& yMax) const override {
        GetRange(xMin, xMax, yMin, yMax);
    }
    double PixelToX(int pixel) const override { return PixelToTime(pixel); }
    double PixelToY(int pixel) const override { return PixelToValue(pixel); }
    // Also the value of the tree's series entry.
    void SetName(const char* name) override;

    std::int32_t GetPointCount() const { return pointCount_; }
    std::uint16_t GetChannelCount() const { return channelCount_; }
    LChannel* GetChannel(int i) const;
    double GetValue(std::int32_t point, int channel) const;
    double GetTime(std::int32_t point) const { return GetValue(point, 0); }
    // The nearest point by time; true when its time is t exactly.
    bool FindPointAtTime(double t, std::int32_t& index) const;
    std::int32_t NearestIndex(double t) const;

    // Displayed range and plot rectangle; pixels stay within the 16-bit range.
    int TimeToPixel(double t) const;
    int ValueToPixel(double v) const;
    double PixelToTime(int x) const;
    double PixelToValue(int y) const;
    // Inside the displayed range, edges included.
    bool IsVisible(double t, double v) const {
        return xMin_ <= t && t <= xMax_ && yMin_ <= v && v <= yMax_;
    }
    // Clips a segment to the displayed range; false when nothing of it shows. Reports
    // which ends were moved.
    bool ClipSegment(double& x0, double& y0, double& x1, double& y1, bool& startMoved,
                     bool& endMoved) const;

    void ResetDisplay();
    bool GetShowLines() const { return lines_; }
    void SetShowLines(bool on) { lines_ = on; }
    bool GetShowSteps() const { return steps_; }
    void SetShowSteps(bool on) { steps_ = on; }
    bool GetShowMarkers() const { return markers_; }
    void SetShowMarkers(bool on) { markers_ = on; }
    bool GetShowCrosshair() const { return crosshair_; }
    void SetShowCrosshair(bool on) { crosshair_ = on; }
    bool GetShowHighlight() const { return highlight_; }
    void SetShowHighlight(bool on) { highlight_ = on; }
    void GetHighlightPoint(double& x, double& y) const;
    void SetHighlightPoint(double x, double y);
    bool GetShowLimitLines() const { return limitLines_; }
    void SetShowLimitLines(bool on) { limitLines_ = on; }
    double GetHighLimit() const { return highLimit_; }
    void SetHighLimit(double value) { highLimit_ = value; }
    double GetLowLimit() const { return lowLimit_; }
    void SetLowLimit(double value) { lowLimit_ = value; }
    std::int16_t GetMarkerShape() const { return markerShape_; }
    void SetMarkerShape(std::int16_t shape) { markerShape_ = shape; }
    std::uint16_t GetMarkerSpacing() const { return markerSpacing_; }
    void SetMarkerSpacing(std::uint16_t spacing) { markerSpacing_ = spacing; }
    const char* GetAxisTitle() const { return axisTitle_; }
    void SetAxisTitle(const char* title) { axisTitle_ = LString(title ? title : ""); }

  protected:
    void AllocChannels(std::uint16_t channelCount, std::int32_t pointCount);

  private:
    // Lines or steps, column-merged for the screen or every piece for a printer.
    void DrawJoined(bool steps, bool merged);
    void DrawLineBatch(const QVector<QLine>& lines);
    void DrawMarkerRun(bool rowBytes);
    void DrawLine(double x0, double y0, double x1, double y1);
    bool CrosshairPoint(double& t, double& v) const;

    double xMin_ = 0, yMin_ = 0, xMax_ = 1, yMax_ = 1;
    double savedXMin_ = 0, savedYMin_ = 0, savedXMax_ = 1, savedYMax_ = 1;
    std::unique_ptr<CNAryTree> tree_;
    double interval_ = 0;
    std::int32_t pointCount_ = 0;
    std::uint16_t channelCount_ = 0;
    std::vector<std::unique_ptr<LChannel>> channels_;
    const double* times_ = nullptr;
    const double* values_ = nullptr;
    std::array<LGAxis*, 2> axes_{};
    bool highlight_ = false;
    double highlightX_ = 0, highlightY_ = 0;
    LString axisTitle_;
    double highLimit_ = 100.0;
    double lowLimit_ = 0.0;
    bool limitLines_ = false;
    std::int16_t markerShape_ = kShapeDot;
    bool crosshair_ = false;
    bool markers_ = false;
    bool lines_ = true;
    bool steps_ = false;
    std::int32_t crosshairIndex_ = 0;
    std::uint16_t markerSpacing_ = 0;
    std::array<std::uint8_t, 3> channelFlags_{};
    std::vector<QPoint> markerScratch_;
};

}  // namespace pallix
