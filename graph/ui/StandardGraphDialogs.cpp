/*
 * Passes the graph windows' requests for the option and filter dialogs on to the free functions
 * that run them, adding no logic of its own.
 */
#include "graph/ui/StandardGraphDialogs.h"

#include "graph/ui/FilterSeriesDlg.h"
#include "graph/ui/OptionDialogs.h"

namespace pallix {

void StandardGraphDialogs::RunProperties(QWidget* parent, LGView& graph, int command) {
    RunGraphProperties(parent, graph, command);
}

bool StandardGraphDialogs::RunFilter(QWidget* parent, LGView& graph,
                                     std::vector<std::unique_ptr<LGSeries>>& derived) {
    return RunFilterSeries(parent, graph, derived);
}

}  // namespace pallix
