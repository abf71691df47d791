// The whole graph: the pane that owns the title, legend, axes and series and lays them
// out around its plot rectangle. So far it holds the plot rectangle its axes draw their
// grids across.
#pragma once

#include "graph/LGPane.h"

namespace pallix {

class LGView : public LGPane {
  public:
    virtual LGRect GetPlotRect() const { return plotRect_; }

  protected:
    LGRect plotRect_;
};

}  // namespace pallix
