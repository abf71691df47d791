// The legend: a box listing the view's series with their colour, line or marker and name,
// and while a crosshair is shown each series' value and the crosshair time.
#pragma once

#include "graph/LGPane.h"

namespace pallix {

class LGView;

class LGLegend : public LGBorderPane {
  public:
    LGLegend();

    void Draw() override;
    // Both measure first; 0 while hidden or suspended.
    int GetWidth() const override;
    int GetHeight() const override;
    virtual void SetView(LGView* view) { view_ = view; }
    // The extent the legend needs in its font for the view's series now.
    virtual void Measure() const;

    LGView* GetView() const { return view_; }
    bool GetFrame() const { return frame_; }
    void SetFrame(bool on) { frame_ = on; }
    bool GetSeriesColors() const { return seriesColors_; }
    void SetSeriesColors(bool on) { seriesColors_ = on; }

  private:
    LGView* view_ = nullptr;
    bool frame_ = true;
    bool seriesColors_ = true;
    mutable std::int16_t measuredWidth_ = 0;
    mutable std::int16_t measuredHeight_ = 0;
};

}  // namespace pallix
