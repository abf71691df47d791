// A graph host with the "View Details" panel: it fills the panel from the graph a document
// asks for and scrolls it to the crosshair's row; the rows picked in the panel go to the
// graph window it was filled for. The application installs one (or a host derived from
// it) at start-up; the panel is made hidden with the host and goes with it.
#pragma once

#include <QPointer>

#include "graph/ui/GraphHost.h"

class QWidget;

namespace pallix {

class CGraphView;
class CViewInfoDlg;

class DetailsPanelHost : public GraphHost {
  public:
    // The panel is owned by the host; parent (which may be null) is the window the panel
    // is centred on and returns the focus to.
    explicit DetailsPanelHost(QWidget* panelParent = nullptr);
    ~DetailsPanelHost() override;
    DetailsPanelHost(const DetailsPanelHost&) = delete;
    DetailsPanelHost& operator=(const DetailsPanelHost&) = delete;

    // Null once the panel's parent took it away.
    CViewInfoDlg* GetPanel() const { return panel_; }

    void ShowViewDetails(LGView* graph, bool always) override;
    void ShowDetailsRow(LGView* graph, int row) override;
    void SetDetailsCaption(const std::string& caption) override;

    // Empties the panel and fills it from the graph for the window that takes the rows
    // chosen there (which may be null).
    void FillPanel(LGView* graph, QWidget* notifyWindow);
    // The window rows chosen for a graph go to: the first window of the graph's
    // document, else a window showing the graph; null when none shows it.
    static CGraphView* FindNotifyWindow(LGView* graph);

  private:
    // Binds the window, and empties the panel when the window's document goes before
    // the panel shows another graph.
    void Bind(LGView* graph, CGraphView* window);

    QPointer<CViewInfoDlg> panel_;
    QMetaObject::Connection documentGone_;
};

}  // namespace pallix
