// The window of a graph document: paints the document's graph through the off-screen
// image of its tool state, turns mouse and keys into the four graph tools, carries the
// Plot, Tools and Edit commands as actions with their ids, builds the context menu and
// the per-pane part of the Plot menu, removes and filters series, copies the graph to the
// clipboard, prints it on one page and takes series dragged over from another window.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "graph/ui/GraphDocView.h"
#include "graph/ui/ToolState.h"

class QAction;
class QMdiArea;
class QMenu;
class QPrinter;

namespace pallix {

class CGraphDoc;
class CGraphView;
class LGPane;
class LGSeries;
class LGView;

// What the graph window opens but others build: the option dialogs of the graph's parts
// and the filter dialog. While none are installed their commands are disabled.
class GraphDialogs {
  public:
    virtual ~GraphDialogs() = default;
    // Runs the options dialog of a properties command (axis, legend, series, title or
    // view) modally; it acts on the selected panes or on the graph.
    virtual void RunProperties(QWidget* parent, LGView& graph, int command) = 0;
    // Runs the filter dialog for the selected series. On OK gives the derived series of
    // each selected series that could be filtered (not yet in the graph) and true.
    virtual bool RunFilter(QWidget* parent, LGView& graph,
                           std::vector<std::unique_ptr<LGSeries>>& derived) = 0;
};

// The dialogs in force (not owned); null for none. Window thread only.
GraphDialogs* CurrentGraphDialogs();
void SetCurrentGraphDialogs(GraphDialogs* dialogs);

class CGraphView : public QWidget, public GraphDocView {
    Q_OBJECT
  public:
    enum Command : int {
        kConnectAllPoints = 40003,
        kMarkAllPoints = 40005,
        kOriginalPlot = 40016,
        kSmartScale = 32823,
        kToolArrowCmd = 40012,
        kToolZoomCmd = 40013,
        kToolHandCmd = 40029,
        kToolCrosshairCmd = 40031,
        kRemoveCrosshair = 32846,
        kSelectNone = 32844,
        kEditCopy = 57634,
        kFilePrint = 57607,
        kFilePrintDirect = 57608,
        kFilePrintPreview = 57609,
        kAxisProperties = 32807,
        kLegendProperties = 32808,
        kSeriesProperties = 32809,
        kTitleProperties = 32810,
        kViewProperties = 32811,
        kRemoveSeries = 32824,
        kFilterSeries = 32834,
        kToggleLegend = 1690,
        kToggleTitle = 1691,
        kWindowNew = 57648,
        kWindowCascade = 57650,
        kWindowTile = 57651,
    };
    // Items of the per-pane submenus: pane i's properties, removal and filter; then the
    // plug-in applets' commands.
    static constexpr int kPaneProperties = 0xA000;
    static constexpr int kPaneRemove = 0xA200;
    static constexpr int kPaneFilter = 0xA400;
    static constexpr int kFirstApplet = 0xA600;
    static constexpr int kLastApplet = 0xA6FF;
    static constexpr int kPaneCommandEnd = 0xB000;
    // The Plot menu's own items come first; the five per-pane submenus follow them.
    static constexpr int kPlotMenuFixedItems = 6;
    static constexpr int kPaneMenuCount = 5;

    static constexpr char kFailureRemovingSeries[] = "Failure Removing Series!";
    static constexpr char kGenericRangeMessage[] = "Generic Dynamic-Range Message Was Sent.";
    static constexpr char kCannotOpenClipboard[] = "Cannot open the Clipboard";
    static constexpr char kCannotEmptyClipboard[] = "Could not empty the Clipboard";
    static constexpr char kCannotCopyToClipboard[] = "Could not copy to the Clipboard.";
    static constexpr char kCannotSetClipboard[] = "Unable to set Clipboard data";
    static constexpr char kCantRemoveLastSeries[] = "Can't Remove Last Series";
    static constexpr char kNoPlotItemSelected[] = "No Plot Item Selected";

    // Runs a context menu at a screen position; tests replace it.
    using MenuRunner = std::function<void(QMenu& menu, const QPoint& globalPos)>;

    // Registers with the document (which may be null: then give the graph with SetGraph).
    explicit CGraphView(CGraphDoc* doc, QWidget* parent = nullptr);
    ~CGraphView() override;

    // GraphDocView
    void SetMarkAllPoints(bool on) override { markAllPoints_ = on; }
    void DrawOnce() override;
    void MarkForRedraw() override { toolState_.SetImageStale(); }
    void UpdateView() override { update(); }

    virtual void StopTimers();
    // A fresh image of the graph on the next paint, and the document's other windows.
    virtual void Redraw();
    // At a position in the window; (-1, -1) for the keyboard's menu key.
    virtual void ShowContextMenu(QPoint pos);

    CGraphDoc* GetDocument() const;
    // A graph shown without a document (not owned).
    void SetGraph(LGView* graph);
    // The document's graph, or the one given.
    LGView* GetGraph();
    ToolState& GetToolState() { return toolState_; }
    bool GetConnectAllPoints() const { return connectAllPoints_; }
    bool GetMarkAllPoints() const { return markAllPoints_; }
    bool GetIgnoreNextClick() const { return ignoreNextClick_; }
    void SetIgnoreNextClick(bool ignore) { ignoreNextClick_ = ignore; }

    // The command's action (null for an id without one), its state brought up to date
    // by UpdateCommandStates.
    QAction* GetAction(int id) const;
    void UpdateCommandStates();
    // Runs a command by id, as a menu would (the document's commands too); false when the
    // window has none such.
    bool RunCommand(int id);
    // The Plot menu's own items, for the menu bar.
    void AddPlotMenuItems(QMenu& plot);
    // The menu bar's File, Edit, Plot, Tools and Window popups, for the context menu.
    void AddMenuBarItems(QMenu& menu);
    // Called with the menu bar's Plot popup whenever the menu bar opens: the five
    // per-pane submenus of the last time are replaced.
    void OnInitMenu(QMenu* plot);
    void AppendPaneMenus(QMenu* menu);
    const std::map<int, LGPane*>& GetPaneCommands() const { return paneCommands_; }
    // The applets' and per-pane ids; false for any other.
    bool OnCmdMsg(int id);
    void OnPaneCommand(int id, LGPane* pane);

    void OnConnectAllPoints();
    void OnMarkAllPoints();
    void OnOriginalPlot();
    void OnSmartScale();
    void OnToolArrow();
    void OnToolZoom();
    void OnToolHand();
    void OnToolCrosshair();
    void OnRemoveCrosshair();
    void OnSelectNone();
    void OnEditCopy();
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void OnProperties(int command);
    void OnRemoveSeries();
    void OnFilterSeries();
    void OnToggleLegend();
    void OnToggleTitle();
    // The graph on one page of the printer; false when it could not be drawn there.
    bool PrintOn(QPrinter& printer);
    // The label formats and the decimal separator of the graphs from the user's settings.
    void ApplyPreferences();

    // The window's handlers, in window coordinates.
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnRButtonUp(int x, int y);
    void OnMouseMove(int x, int y, bool leftDown);
    void OnKey(int virtualKey, bool down);
    void OnTimer(int id);
    void OnGetFocus();
    // The details panel chose a merged row.
    void OnCrosshairMove(std::int32_t row);

    void SetMenuRunner(MenuRunner runner) { menuRunner_ = std::move(runner); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void CreateActions();
    // The document's own commands; false for any other id.
    bool RunDocumentCommand(int id);
    // The work area of the frame around the window; null outside one.
    QMdiArea* WorkArea() const;
    void SetTool(std::int32_t tool);
    void StartTimer(int id);
    void StopTimer(int id);
    QTimer* TimerFor(int id);
    std::int32_t& TimerIdFor(int id);
    void SyncModifiers(Qt::KeyboardModifiers modifiers);
    void OpenPropertiesOf(LGPane* pane);
    void SelectAlone(LGPane* pane);
    bool OwnsPane(const LGPane* pane);
    void Message(const QString& text, bool information = false);
    // The graph window under a screen position, if any.
    static CGraphView* ViewAt(const QPoint& globalPos);

    // Gone with its document, should the document go first.
    QPointer<CGraphDoc> doc_;
    LGView* ownGraph_ = nullptr;
    bool connectAllPoints_ = true;
    bool markAllPoints_ = false;
    ToolState toolState_;
    bool ignoreNextClick_ = false;
    std::map<int, LGPane*> paneCommands_;
    // The left button was pressed here and the window acts on the moves until release.
    bool capture_ = false;
    std::map<int, QAction*> actions_;
    QTimer holdTimer_;
    QTimer zoomRepeatTimer_;
    QTimer panTimer_;
    QTimer pendingRectTimer_;
    MenuRunner menuRunner_;
};

}  // namespace pallix
