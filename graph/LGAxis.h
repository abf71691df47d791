// An axis: a border pane on one side of the plot area that owns a range, maps values to
// pixels and back, and draws its line, ticks, labels, title and the plot's grid. Value
// axes sit on the left or right, time axes (absolute local dates and times) at the top
// or bottom.
#pragma once

#include <vector>

#include "graph/LGPane.h"

namespace pallix {

class LGView;

class LGAxis : public LGBorderPane {
  public:
    LGAxis();

    virtual double PixelToValue(int pixel) const;
    // Orders the pair, widens equal ends by one each way, and keeps the range unless the
    // bounds are locked or the new range is not valid.
    virtual void SetRange(double a, double b);
    virtual void GetRange(double& min, double& max) const;
    virtual bool IsValidRange(double min, double max) const { return true; }
    virtual void SetShowGridlines(bool show) { showGridlines_ = show; }
    virtual bool GetShowGridlines() const { return showGridlines_; }
    virtual void SetLockBounds(bool lock) { lockBounds_ = lock; }
    virtual bool GetLockBounds() const { return lockBounds_; }
    // The grid's shade of a base colour: light channels take the tint, dark ones move
    // away from it.
    virtual LGColor TintColor(LGColor base, std::uint16_t tint) const;
    virtual void DrawTitle() = 0;
    virtual void DrawLabels() = 0;
    // Level 0 fine, 1 and 2 coarse.
    virtual void DrawTicks(int level, int length);
    virtual void DrawTickMarks(const std::vector<double>& values, int length);
    // The grid lines of all three levels across the owner's plot rectangle.
    virtual void DrawGrid(LGColor base);
    virtual void DrawGridLines(int level);

    void Draw() override;
    void GetDataBounds(double& xMin, double& xMax, double& yMin, double& yMax) const override;
    double PixelToX(int pixel) const override;
    double PixelToY(int pixel) const override;
    void SetName(const char* name) override;
    void SetDC(QPainter* dc) override;

    // The pixel of a value along the axis: x on a top or bottom axis, y on a side one.
    int ValueToPixel(double value) const;
    // The step of a tick level, 0 for none.
    double TickStep(int level) const;
    virtual std::vector<double> ComputeTickValues(double step) const = 0;

    void SetView(LGView* view) { view_ = view; }
    LGView* GetView() const { return view_; }
    void SetCustomTicks(bool custom, double minor, double major);
    bool HasCustomTicks() const { return customTicks_; }
    double GetMinorInterval() const { return minorInterval_; }
    double GetMajorInterval() const { return majorInterval_; }

  protected:
    // The automatic step of a level, decimal or calendar.
    virtual double AutoTickStep(int level) const = 0;
    // Copies what the axis options dialog edits, the lock last so that the range goes in.
    void CopySettings(const LGAxis& other);
    void Measure();

    bool customTicks_ = false;
    double minorInterval_ = 0;
    double majorInterval_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool lockBounds_ = false;
    bool showGridlines_ = false;
    LGView* view_ = nullptr;
};

class LGValueAxis : public LGAxis {
  public:
    LGValueAxis(std::uint16_t side, const char* name, double min, double max);
    LGValueAxis(const LGValueAxis& other);

    // More than 0.0001 apart.
    bool IsValidRange(double min, double max) const override;
    void DrawTitle() override;
    void DrawLabels() override;
    std::vector<double> ComputeTickValues(double step) const override;

  protected:
    double AutoTickStep(int level) const override;
};

class LGTimeAxis : public LGAxis {};

class LGAbsTimeAxis : public LGTimeAxis {
  public:
    LGAbsTimeAxis(std::uint16_t side, const char* name, double min, double max);
    LGAbsTimeAxis(const LGAbsTimeAxis& other);

    // More than half a millisecond apart, from 1 January 1980 to 1 January 2038 local.
    bool IsValidRange(double min, double max) const override;
    void DrawTitle() override;
    void DrawLabels() override;
    // The whole range's ends in full, at the two ends of the title row.
    virtual void DrawRangeLabels();
    std::vector<double> ComputeTickValues(double step) const override;

  protected:
    double AutoTickStep(int level) const override;
};

}  // namespace pallix
