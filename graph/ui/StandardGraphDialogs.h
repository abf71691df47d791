// The option and filter dialogs the graph windows open, as the application installs them.
#pragma once

#include "graph/ui/GraphView.h"

namespace pallix {

class StandardGraphDialogs final : public GraphDialogs {
  public:
    void RunProperties(QWidget* parent, LGView& graph, int command) override;
    bool RunFilter(QWidget* parent, LGView& graph,
                   std::vector<std::unique_ptr<LGSeries>>& derived) override;
};

}  // namespace pallix
