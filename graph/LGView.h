// The whole graph: the pane that owns the title, legend, axes and series, lays the border
// panes out around its plot rectangle, draws them, answers the tools' hit tests, scales
// the axes, hands colours and marker shapes to new series and keeps a series group of
// its series.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/LGPane.h"

namespace pallix {

class LGAxis;
class LGSeries;
class LSeriesGroup;

class LGView : public LGPane {
  public:
    // Colours handed to new series, in order.
    static const std::array<LGColor, 14> kSeriesColors;
    static constexpr int kSeriesShapeCount = 12;

    LGView();
    // Deletes every pane and the series group.
    ~LGView() override;

    virtual void ArrangePanes();
    virtual void DrawCursorLine(int x);
    // Takes ownership. An axis gets the view as owner, a legend its view, and a series
    // rebuilds the series group.
    virtual void AddPane(LGPane* pane);
    // Deletes the pane when it may go: a series only when another series stays (with its
    // axes that no other series uses), an axis only when no series uses it.
    virtual bool RemovePane(LGPane* pane);
    virtual LGPane* FindPaneAt(int x, int y) const;
    virtual void SelectOtherKinds(LGPane* pane, bool selected);
    // Null past the end.
    virtual LGPane* GetPaneAt(int i) const;
    virtual int GetPaneCount() const { return static_cast<int>(panes_.size()); }
    // The view itself first when it is selected.
    virtual LGPane* GetSelectedPane(int i);
    virtual int GetSelectedCount() const;
    LGRect GetPlotRect() const { return plotRect_; }
    // The extent of the border panes on a side, the first count of them in list order.
    virtual int GetBorderExtent(int side, int count) const;
    virtual int CountPanesOnSide(int side) const;
    // The pane's position among the border panes on its side; -1 when it is none.
    virtual int IndexOnSide(const LGPane* pane) const;
    virtual void GetRange(double& xMin, double& xMax, double& yMin, double& yMax) const;
    // Zooms every unlocked axis to the part of its range the normalised rectangle covers.
    virtual void ComputeAxisRanges(double x1, double x2, double y1, double y2);
    virtual double PixelToNormX(int x) const;
    virtual double PixelToNormY(int y) const;
    // The series within 20 pixels of the position, nearest first; null when none.
    virtual LGSeries* FindSeriesNear(int x, int y) const;
    // The series whose point under x is horizontally nearest, with that point; the first
    // series and point 0 when none qualifies.
    virtual LGSeries* FindNearestPointOnSeries(std::int32_t& index, int x, int y) const;
    virtual void ApplyAxisRange(LGAxis* axis);
    virtual int CountSeriesOnAxis(const LGAxis* axis) const;
    virtual void NextFreeColor(LGSeries* series);
    virtual void NextFreeMarkerShape(LGSeries* series);
    // An axis on a vertical (left, right) or horizontal side whose name is exactly this.
    virtual LGAxis* FindAxisByName(const char* name, bool vertical) const;
    virtual LSeriesGroup* GetSeriesGroup() const { return group_.get(); }
    virtual void RebuildSeriesGroup();
    // The union of the saved ranges of the series on the axis; unchanged when none.
    virtual void GetAxisDataRange(const LGAxis* axis, double& min, double& max) const;
    virtual void AutoScale();
    virtual void RoundAxisRanges();
    virtual std::uint16_t ChooseAxisSide(bool vertical) const;
    // Title and legend go outermost on their sides, the title outside the legend.
    virtual void PlaceTitleAndLegend();
    virtual bool HasCrosshair() const;
    virtual void RemoveCrosshair();
    virtual double GetCrosshairTime() const;

    void Draw() override;
    void SetRect(const LGRect& rect) override;
    void GetDataBounds(double& xMin, double& xMax, double& yMin, double& yMax) const override {
        GetRange(xMin, xMax, yMin, yMax);
    }
    double PixelToX(int pixel) const override { return PixelToNormX(pixel); }
    double PixelToY(int pixel) const override { return PixelToNormY(pixel); }
    void SetDC(QPainter* dc) override;

    void SetShowLegend(bool show);
    bool GetShowLegend() const { return showLegend_; }
    void SetShowTitle(bool show);
    bool GetShowTitle() const { return showTitle_; }
    bool GetFramePlot() const { return framePlot_; }
    void SetFramePlot(bool on) { framePlot_ = on; }
    bool GetFillPlot() const { return fillPlot_; }
    void SetFillPlot(bool on) { fillPlot_ = on; }

    // The series and axes in list order.
    std::vector<LGSeries*> Series() const;
    std::vector<LGAxis*> Axes() const;

  private:
    void MoveToEnd(LGPane* pane, bool head);
    void ErasePane(LGPane* pane);

    std::vector<std::unique_ptr<LGPane>> panes_;
    LGRect plotRect_;
    std::unique_ptr<LSeriesGroup> group_;
    bool showLegend_ = true;
    bool showTitle_ = true;
    bool framePlot_ = false;
    bool fillPlot_ = false;
};

}  // namespace pallix
