/*
 * Shows a graph in a widget and turns mouse, key, timer and menu input into calls on toolState_,
 * which does the hit tests, tool actions and drawing. GetGraph keeps toolState_ on the document's
 * current graph. Commands travel as integer ids through RunCommand to a handler here, to the
 * document, or on to OnCmdMsg for applets and the per-pane menu items. Changes to the picture
 * mostly end in Redraw, which marks the image stale and has the document repaint its other
 * windows. The current tool, the series being dragged and the last focused window live in the
 * GraphHost, so all graph windows share them.
 */
#include "graph/ui/GraphView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "graph/AxisScaling.h"
#include "graph/GraphBuilders.h"
#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/PrinterSetup.h"
#include "graph/TextStyle.h"
#include "graph/ui/GraphDoc.h"
#include "graph/ui/GraphHost.h"
#include "platform/qt/UiServices.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

// A plain pointer that is not deleted here. While it is null the properties and filter commands
// are disabled, and their handlers return without doing anything.
GraphDialogs* g_dialogs = nullptr;

struct CommandText {
    int id;
    const char* text;
    // An empty key means the command has no accelerator of its own.
    QKeySequence key;
    bool checkable;
};

// The window's commands with their menu texts and accelerators.
const CommandText kCommands[] = {
    {CGraphView::kConnectAllPoints, "&Connect All Points\tF4", QKeySequence(Qt::Key_F4), true},
    {CGraphView::kMarkAllPoints, "&Mark All Points\tF6", QKeySequence(Qt::Key_F6), true},
    {CGraphView::kOriginalPlot, "Ori&ginal Plot\tF9", QKeySequence(Qt::Key_F9), false},
    {CGraphView::kSmartScale, "&SmartScale\tF5", QKeySequence(Qt::Key_F5), false},
    {CGraphView::kToolArrowCmd, "&Arrow", {}, true},
    {CGraphView::kToolZoomCmd, "&Zoom", {}, true},
    {CGraphView::kToolHandCmd, "&Hand\tSPACE", QKeySequence(Qt::Key_Space), true},
    {CGraphView::kToolCrosshairCmd, "&Crosshair", {}, true},
    {CGraphView::kRemoveCrosshair, "Remove Crosshair Indicator", {}, false},
    {CGraphView::kSelectNone, "Select None", {}, false},
    {CGraphView::kEditCopy, "&Copy\tCtrl+C", QKeySequence(Qt::CTRL | Qt::Key_C), false},
    {CGraphView::kFilePrint, "&Print Graph...\tCtrl+P", QKeySequence(Qt::CTRL | Qt::Key_P), false},
    {CGraphView::kFilePrintDirect, "&Print", {}, false},
    {CGraphView::kFilePrintPreview, "Print Pre&view", {}, false},
    {CGraphView::kAxisProperties, "Axis Properties...", {}, false},
    {CGraphView::kLegendProperties, "&Legend Properties...", {}, false},
    {CGraphView::kSeriesProperties, "Series Properties...", {}, false},
    {CGraphView::kTitleProperties, "&Title Properties...", {}, false},
    {CGraphView::kViewProperties, "&View Properties...", {}, false},
    {CGraphView::kRemoveSeries, "Remove Series From View", {}, false},
    {CGraphView::kFilterSeries, "Filter Series ...", {}, false},
    {CGraphView::kToggleLegend, "Hide", {}, false},
    {CGraphView::kToggleTitle, "Hide", {}, false},
};

// A null pane counts as no series, which lets OnPaneCommand pass on a pane it has just set to
// null.
bool IsSeries(const LGPane* pane) { return dynamic_cast<const LGSeries*>(pane) != nullptr; }

// Needs the properties ids to lie in one run, with the axis id first and the view id last.
bool IsPropertiesCommand(int id) {
    return id >= CGraphView::kAxisProperties && id <= CGraphView::kViewProperties;
}

// The virtual-key code of the keys a tool cares about; 0 for any other.
int VirtualKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Shift:
            return ToolState::kKeyShift;
        case Qt::Key_Control:
            return ToolState::kKeyControl;
        case Qt::Key_Space:
            return ToolState::kKeySpace;
        case Qt::Key_X:
            return ToolState::kKeyX;
        case Qt::Key_Y:
            return ToolState::kKeyY;
        case Qt::Key_Z:
            return ToolState::kKeyZ;
        default:
            return 0;
    }
}

QString Quoted(const QString& name) { return QStringLiteral("\"%1\"").arg(name); }

}  // namespace

GraphDialogs* CurrentGraphDialogs() { return g_dialogs; }
void SetCurrentGraphDialogs(GraphDialogs* dialogs) { g_dialogs = dialogs; }

CGraphView::CGraphView(CGraphDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    // Qt no longer erases the background before a paint, so each paint has to cover the whole
    // window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held; the cursor would not
    // follow the mouse, and ignoreNextClick_ would not be cleared by hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    toolState_.SetCursorWindow(this);
    CreateActions();
    const std::pair<QTimer*, int> timers[] = {{&holdTimer_, ToolState::kTimerHold},
                                              {&zoomRepeatTimer_, ToolState::kTimerZoomRepeat},
                                              {&panTimer_, ToolState::kTimerPan},
                                              {&pendingRectTimer_, ToolState::kTimerPendingRect}};
    for (auto [timer, id] : timers) {
        // The timers repeat by default. The hold timer is meant to fire once, so OnTimer stops it
        // on its first tick.
        timer->setInterval(id == ToolState::kTimerHold         ? ToolState::kHoldPeriod
                           : id == ToolState::kTimerZoomRepeat ? ToolState::kZoomRepeatPeriod
                           : id == ToolState::kTimerPan        ? ToolState::kPanPeriod
                                                               : ToolState::kPendingRectPeriod);
        // The id is captured as a copy under its own name, since it is a structured binding of a
        // loop that is over when the timer fires.
        connect(timer, &QTimer::timeout, this, [this, id = id] { OnTimer(id); });
    }
    // Held in a member so that the way a menu is run can be replaced; exec returns once the menu
    // has closed.
    menuRunner_ = [](QMenu& menu, const QPoint& at) { menu.exec(at); };
    // The document keeps a plain pointer to this window, which the destructor has to take out
    // again.
    if (doc_) doc_->AddView(this);
    // With this window as the receiver, Qt drops the connection when the window is destroyed.
    connect(&PreferencesEvents::Instance(), &PreferencesEvents::Changed, this,
            [this](int, CPreferences*) {
                ApplyPreferences();
                Redraw();
            });
    ApplyPreferences();
    Redraw();
}

CGraphView::~CGraphView() {
    if (doc_) doc_->RemoveView(this);
    GraphHost& host = CurrentGraphHost();
    // A window that is gone can neither be a drag's source nor the last one focused.
    if (host.GetDragSource() == this) host.SetDraggedSeries(nullptr, nullptr);
    if (host.GetLastGraphWindow() == this) host.SetLastGraphWindow(nullptr);
}

// Builds one action per row of kCommands and keeps it in actions_ by id. Menus show these same
// objects, so a check mark or enabled state set once appears wherever the command is offered.
void CGraphView::CreateActions() {
    for (const CommandText& c : kCommands) {
        auto* action = new QAction(QString::fromLatin1(c.text), this);
        action->setData(c.id);
        action->setCheckable(c.checkable);
        if (!c.key.isEmpty()) {
            action->setShortcut(c.key);
            // Each graph window has actions with the same keys. Limiting them to the window with
            // the focus keeps F4 from being ambiguous when several are open.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(action, &QAction::triggered, this, [this, id = c.id] { RunCommand(id); });
        // Adding the action to the widget is what makes its shortcut work without a menu.
        addAction(action);
        actions_[c.id] = action;
    }
    UpdateCommandStates();
}

// Null for ids without a row in kCommands, such as the document's commands or kWindowNew.
QAction* CGraphView::GetAction(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

CGraphDoc* CGraphView::GetDocument() const { return doc_; }

// The graph given here counts only while the window has no document; otherwise GetGraph takes the
// document's. Calling GetGraph at once moves toolState_ over without waiting for a paint.
void CGraphView::SetGraph(LGView* graph) {
    ownGraph_ = graph;
    GetGraph();
}

// Returns the graph to work on, or null, and notices on the way when it is another one than
// toolState_ holds. Handlers call it even when they ignore the result, just for that switch.
LGView* CGraphView::GetGraph() {
    LGView* graph = doc_ ? doc_->GetGraph() : ownGraph_;
    if (toolState_.GetGraph() != graph) {
        // Another graph: nothing of the old one may be held on to.
        toolState_.SetGraph(graph);
        toolState_.ForgetHitPane();
        toolState_.SetImageStale();
    }
    return graph;
}

// Brings check marks, texts and enabled states in line with the window and its graph. Setting a
// check mark from code does not emit triggered, so no command runs as a result.
void CGraphView::UpdateCommandStates() {
    LGView* graph = GetGraph();
    const std::int32_t tool = toolState_.GetTool();
    const bool dialogs = CurrentGraphDialogs() != nullptr;
    for (auto& [id, action] : actions_) {
        bool enabled = true;
        switch (id) {
            case kConnectAllPoints:
                action->setChecked(connectAllPoints_);
                break;
            case kMarkAllPoints:
                action->setChecked(markAllPoints_);
                break;
            case kToolArrowCmd:
                action->setChecked(tool == ToolState::kToolArrow);
                break;
            case kToolZoomCmd:
                action->setChecked(tool == ToolState::kToolZoom);
                break;
            case kToolHandCmd:
                action->setChecked(tool == ToolState::kToolHand);
                break;
            case kToolCrosshairCmd:
                action->setChecked(tool == ToolState::kToolCrosshair);
                break;
            case kRemoveCrosshair:
                enabled = graph && graph->HasCrosshair();
                break;
            case kSelectNone:
                enabled = graph && graph->GetSelectedCount() > 0;
                break;
            case kFilterSeries:
                enabled = dialogs;
                break;
            // The text names what the command would do next: "Show" while the legend is hidden,
            // "Hide" while it is shown or there is no graph.
            case kToggleLegend:
                action->setText(graph && !graph->GetShowLegend() ? QStringLiteral("Show")
                                                                 : QStringLiteral("Hide"));
                break;
            case kToggleTitle:
                action->setText(graph && !graph->GetShowTitle() ? QStringLiteral("Show")
                                                                : QStringLiteral("Hide"));
                break;
            default:
                // Commands not named above stay enabled, except the properties ones, which need
                // the dialogs installed.
                enabled = !IsPropertiesCommand(id) || dialogs;
                break;
        }
        action->setEnabled(enabled);
    }
}

// Runs a command by id, whether it came from an action, a menu item or a caller. False means
// nobody took the id, and the command states are then left as they are.
bool CGraphView::RunCommand(int id) {
    switch (id) {
        case kConnectAllPoints:
            OnConnectAllPoints();
            break;
        case kMarkAllPoints:
            OnMarkAllPoints();
            break;
        case kOriginalPlot:
            OnOriginalPlot();
            break;
        case kSmartScale:
            OnSmartScale();
            break;
        case kToolArrowCmd:
            OnToolArrow();
            break;
        case kToolZoomCmd:
            OnToolZoom();
            break;
        case kToolHandCmd:
            OnToolHand();
            break;
        case kToolCrosshairCmd:
            OnToolCrosshair();
            break;
        case kRemoveCrosshair:
            OnRemoveCrosshair();
            break;
        case kSelectNone:
            OnSelectNone();
            break;
        case kEditCopy:
            OnEditCopy();
            break;
        case kFilePrint:
            OnFilePrint();
            break;
        case kFilePrintDirect:
            OnFilePrintDirect();
            break;
        case kFilePrintPreview:
            OnFilePrintPreview();
            break;
        case kAxisProperties:
        case kLegendProperties:
        case kSeriesProperties:
        case kTitleProperties:
        case kViewProperties:
            OnProperties(id);
            break;
        case kRemoveSeries:
            OnRemoveSeries();
            break;
        case kFilterSeries:
            OnFilterSeries();
            break;
        case kToggleLegend:
            OnToggleLegend();
            break;
        case kToggleTitle:
            OnToggleTitle();
            break;
        // The window commands have no action in actions_; the items made in AddMenuBarItems bring
        // their ids here.
        case kWindowNew:
            if (doc_) CurrentGraphHost().OpenNewWindow(*doc_);
            break;
        case kWindowCascade:
        case kWindowTile:
            if (QMdiArea* area = WorkArea())
                id == kWindowCascade ? area->cascadeSubWindows() : area->tileSubWindows();
            break;
        default:
            // The document is asked first; OnCmdMsg then tries applets and pane items, and an id
            // neither knows ends in false.
            if (RunDocumentCommand(id)) break;
            if (!OnCmdMsg(id)) return false;
            break;
    }
    // Needed even when nothing changed: a checkable action flips its own mark when triggered, so
    // choosing Arrow while it is the current tool would leave it unchecked.
    UpdateCommandStates();
    return true;
}

bool CGraphView::RunDocumentCommand(int id) {
    // The document's commands reach it through its window, as the menu bar's do.
    using Handler = void (CGraphDoc::*)();
    // Built once, on the first call, and shared by all windows.
    static const std::map<int, Handler> handlers = {
        {CGraphDoc::kExportExcelText, &CGraphDoc::OnExportExcelText},
        {CGraphDoc::kExportExcelFile, &CGraphDoc::OnExportExcelFile},
        {CGraphDoc::kExportLotus, &CGraphDoc::OnExportLotus},
        {CGraphDoc::kExportCustom, &CGraphDoc::OnExportCustom},
        {CGraphDoc::kInsertSeries, &CGraphDoc::OnInsertSeries},
        {CGraphDoc::kPrintInfo, &CGraphDoc::OnPrintInfo},
        {CGraphDoc::kPrintData, &CGraphDoc::OnPrintData},
    };
    const auto it = handlers.find(id);
    if (it == handlers.end()) return false;
    // Without a document the id still counts as handled, so it does not travel on to OnCmdMsg.
    if (doc_) (doc_.data()->*(it->second))();
    return true;
}

QMdiArea* CGraphView::WorkArea() const {
    // Looks upward for the MDI frame around this window. Null when it stands alone, and cascading
    // and tiling are then disabled in the menu.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) return frame->mdiArea();
    return nullptr;
}

// ---- drawing

void CGraphView::Redraw() {
    // The common end of a change to the graph. The paint is only queued, so several calls within
    // one handler normally lead to a single paint.
    GetGraph();
    toolState_.SetImageStale();
    update();
    // The other windows may show the same graph. This one is left out because update has already
    // asked for its paint.
    if (doc_) doc_->UpdateAllViews(this);
}

void CGraphView::DrawOnce() {
    GetGraph();
    // An image without width or height is null and cannot be painted on, so a window not laid out
    // yet skips the drawing.
    if (width() > 0 && height() > 0) {
        // The window's picture as a paint would make it, which builds the image.
        QImage scratch(size(), QImage::Format_RGB32);
        QPainter painter(&scratch);
        ApplyPreferences();
        toolState_.SetDC(&painter);
        toolState_.Paint(QPoint(0, 0), QPoint(width(), height()));
        toolState_.SetDC(nullptr);
    }
    update();
}

void CGraphView::paintEvent(QPaintEvent*) {
    GetGraph();
    // Set before painting, because the labels are drawn with these formats, and they are not kept
    // per window.
    ApplyPreferences();
    QPainter painter(this);
    toolState_.SetDC(&painter);
    toolState_.Paint(QPoint(0, 0), QPoint(width(), height()));
    // The painter ends with this paint; no pane may keep it.
    toolState_.SetDC(nullptr);
}

// Passes the user's date, time and decimal settings to the axis label code through free functions,
// so the last call decides for all graph windows. It therefore runs before each screen paint and
// each printout, not just when a preference changes.
void CGraphView::ApplyPreferences() {
    CApplicationPreferences* app = GetApplicationPreferences();
    // Without preferences the label formats stay as they were last set.
    if (!app) return;
    const CDateTimePreferences& dt = *app->GetDateTimePreferences();
    // Without the 24-hour or two-digit-year flags: the user's clock and year follow.
    SetTimeLabelFormat(kLabelSeconds, dt.GetTimeFormat(false, 4, false, '0'));
    SetTimeLabelFormat(kLabelMinutesSeconds, dt.GetTimeFormat(false, 6, false, '0'));
    SetTimeLabelFormat(kLabelTime, dt.GetTimeFormat(false, 7, false, '0'));
    SetTimeLabelFormat(kLabelHoursMinutes, dt.GetTimeFormat(false, 3, false, '0'));
    SetTimeLabelFormat(kLabelMonthDay, dt.GetDateFormat(false, 3));
    SetTimeLabelFormat(kLabelDate, dt.GetDateFormat(false, 7));
    SetTimeLabelFormat(kLabelMonthYear, dt.GetDateFormat(false, 5));
    SetTimeLabelFormat(kLabelYear, dt.GetDateFormat(false, 4));
    SetTimeLabelFormat(kLabelFullDateTime, dt.GetDateTimeFormat(false, false, 7, 7, false, '0'));
    SetAxisDecimalSeparator(dt.GetIntlPreferences().GetDecimalSeparator());
}

// Draws the graph on one page by lending the printer's painter to the same toolState_ the screen
// uses. False when there is no graph or the printer cannot be started. The page layout replaces
// the screen's, and the selection is cleared for good.
bool CGraphView::PrintOn(QPrinter& printer) {
    LGView* graph = GetGraph();
    if (!graph) return false;
    ApplyPreferences();
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const LGRect page = MapPageToHundredthsOfInch(painter);
    // Set before the layout and reset after the drawing; left on, the graph would still be in
    // printing mode at the next screen paint.
    graph->SetPrinting(true);
    toolState_.SetDC(&painter);
    graph->SelectOtherKinds(nullptr, false);
    toolState_.LayoutAndDraw(QPoint(page.left, page.top), QPoint(page.right, page.bottom));
    graph->SetPrinting(false);
    // Taken back before the painter ends and goes out of scope, so toolState_ does not keep a
    // pointer to it.
    toolState_.SetDC(nullptr);
    painter.end();
    // The screen layout is rebuilt on the next paint.
    Redraw();
    return true;
}

void CGraphView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    // Done before the dialog is built, so the dialog opens with these settings and the user's
    // changes come on top.
    PrepareDefaultPrinter(printer);
    QPrintDialog dialog(&printer, this);
    // One page.
    dialog.setMinMax(1, 1);
    if (platform::CurrentUi().ExecDialog(dialog) != QDialog::Accepted) return;
    PrintOn(printer);
}

// Prints at once on the prepared default printer, without asking the user.
void CGraphView::OnFilePrintDirect() {
    QPrinter printer(QPrinter::HighResolution);
    PrepareDefaultPrinter(printer);
    PrintOn(printer);
}

void CGraphView::OnFilePrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    PrepareDefaultPrinter(printer);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks again whenever it needs its pages, for instance after a change of
    // orientation, so PrintOn may run several times. Each run clears the selection and redraws the
    // window, even if nothing is printed in the end.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintOn(*target); });
    platform::CurrentUi().ExecDialog(preview);
}

// ---- commands

void CGraphView::OnConnectAllPoints() {
    // The flag belongs to this window, but the series belong to the graph, so the lines change in
    // every window on the document. All series get the same state, whatever each had before.
    connectAllPoints_ = !connectAllPoints_;
    if (LGView* graph = GetGraph())
        for (LGSeries* s : graph->Series()) s->SetShowLines(connectAllPoints_);
    Redraw();
}

void CGraphView::OnMarkAllPoints() {
    // Works like OnConnectAllPoints, for the markers instead of the lines.
    markAllPoints_ = !markAllPoints_;
    if (LGView* graph = GetGraph())
        for (LGSeries* s : graph->Series()) s->SetShowMarkers(markAllPoints_);
    Redraw();
}

void CGraphView::OnOriginalPlot() {
    GetGraph();
    toolState_.OriginalPlot();
    Redraw();
}

void CGraphView::OnSmartScale() {
    GetGraph();
    toolState_.SmartScale();
    Redraw();
}

// Changes the tool here and in the host, from which other graph windows take it when they get the
// focus. The timers stop first, so that a hold, pan or waiting zoom rectangle of the old tool
// cannot act under the new one; this also clears the selection.
void CGraphView::SetTool(std::int32_t tool) {
    StopTimers();
    toolState_.SetToolMode(tool);
    CurrentGraphHost().SetCurrentTool(tool);
    if (GetGraph()) toolState_.UpdateCursor();
}

void CGraphView::OnToolArrow() { SetTool(ToolState::kToolArrow); }
void CGraphView::OnToolZoom() { SetTool(ToolState::kToolZoom); }
void CGraphView::OnToolHand() { SetTool(ToolState::kToolHand); }

void CGraphView::OnToolCrosshair() {
    // Choosing the crosshair while it is already the tool takes the indicator off the graph; the
    // tool stays selected.
    if (toolState_.GetTool() == ToolState::kToolCrosshair) {
        if (LGView* graph = GetGraph()) graph->RemoveCrosshair();
        Redraw();
    }
    SetTool(ToolState::kToolCrosshair);
}

void CGraphView::OnRemoveCrosshair() {
    if (LGView* graph = GetGraph()) graph->RemoveCrosshair();
    Redraw();
}

void CGraphView::OnSelectNone() {
    if (LGView* graph = GetGraph()) graph->SelectOtherKinds(nullptr, false);
    Redraw();
}

void CGraphView::OnToggleLegend() {
    if (LGView* graph = GetGraph()) graph->SetShowLegend(!graph->GetShowLegend());
    Redraw();
}

void CGraphView::OnToggleTitle() {
    if (LGView* graph = GetGraph()) graph->SetShowTitle(!graph->GetShowTitle());
    Redraw();
}

void CGraphView::OnProperties(int command) {
    GraphDialogs* dialogs = CurrentGraphDialogs();
    LGView* graph = GetGraph();
    if (!dialogs || !graph) return;
    // The dialogs find what to edit through the graph's selection, so it may be cleared only after
    // they return. It is cleared after a cancelled dialog too.
    dialogs->RunProperties(this, *graph, command);
    // The dialog may have replaced panes.
    toolState_.ForgetHitPane();
    graph->SelectOtherKinds(nullptr, false);
    Redraw();
}

// Removes what is selected, so OnPaneCommand selects its pane first. When the removal is refused,
// the user gets a message and nothing is repainted.
void CGraphView::OnRemoveSeries() {
    if (!GetGraph()) return;
    if (!toolState_.RemoveSelectedSeries()) {
        Message(QString::fromLatin1(kFailureRemovingSeries));
        return;
    }
    toolState_.SetImageStale();
    update();
    if (doc_) doc_->Refresh();
}

// Lets the user derive new series from the graph and adds them to it. The derived series belong to
// this method until they are attached; those that cannot be attached are deleted on return.
void CGraphView::OnFilterSeries() {
    GraphDialogs* dialogs = CurrentGraphDialogs();
    LGView* graph = GetGraph();
    if (!dialogs || !graph) return;
    std::vector<std::unique_ptr<LGSeries>> derived;
    if (dialogs->RunFilter(this, *graph, derived)) {
        for (auto& series : derived) {
            if (!series) continue;
            LGSeries* added = series.get();
            if (!AttachSeriesToView(added, graph)) continue;
            // The graph holds the series from here on. Without the release the vector would delete
            // it at the end and leave the graph with a dangling pointer.
            series.release();
            // Attaching chooses steps from the channel flags; a filtered series is steps.
            added->SetShowSteps(true);
        }
        // The graph is still the same one, so the details panel would see no reason to refill;
        // true forces it.
        if (doc_) doc_->ShowViewDetails(true);
    }
    graph->SelectOtherKinds(nullptr, false);
    Redraw();
}

void CGraphView::OnEditCopy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        Message(QString::fromLatin1(kCannotOpenClipboard));
        return;
    }
    // Cleared before the picture is taken, so a failed grab leaves the clipboard empty instead of
    // with its old content.
    clipboard->clear();
    // Renders the widget through its paint code, so the copy shows the graph as the window does,
    // at the window's size.
    const QImage picture = grab().toImage();
    if (picture.isNull()) {
        Message(QString::fromLatin1(kCannotCopyToClipboard));
        return;
    }
    clipboard->setImage(picture);
    // setImage returns nothing, so reading the image back is how a failure is noticed.
    if (clipboard->image().isNull()) Message(QString::fromLatin1(kCannotSetClipboard));
}

void CGraphView::Message(const QString& text, bool information) {
    platform::CurrentUi().MessageBox(
        this, text, QGuiApplication::applicationDisplayName(), platform::MessageButtons::Ok,
        information ? platform::MessageIcon::Information : platform::MessageIcon::Warning);
}

// ---- menus

void CGraphView::AddPlotMenuItems(QMenu& plot) {
    // These are the window's own actions, so the menu gets their shortcuts, check marks and
    // enabled states without further work.
    for (int id : {kConnectAllPoints, kMarkAllPoints, kOriginalPlot, kSmartScale, kRemoveCrosshair,
                   kSelectNone})
        plot.addAction(GetAction(id));
}

void CGraphView::AddMenuBarItems(QMenu& menu) {
    // Items the window carries no action for live with the menu and run through RunCommand.
    const auto item = [this](QMenu* popup, const char* text, int id, bool enabled) {
        // The popup owns this action, which goes when the menu is deleted. Its enabled state is
        // set once here and not touched by UpdateCommandStates, so the menu has to be rebuilt to
        // show a change.
        QAction* action = popup->addAction(QString::fromLatin1(text));
        action->setData(id);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    };
    const bool document = doc_ != nullptr;
    QMenu* file = menu.addMenu(QStringLiteral("&File"));
    QMenu* exports = file->addMenu(QStringLiteral("&Export"));
    item(exports, "Microsoft &Excel Text...", CGraphDoc::kExportExcelText, document);
    item(exports, "&Microsoft Excel Spreadsheet...", CGraphDoc::kExportExcelFile, document);
    item(exports, "&Lotus 123...", CGraphDoc::kExportLotus, document);
    item(exports, "&Custom...", CGraphDoc::kExportCustom, document);
    item(file, "&Series From Datafile", CGraphDoc::kInsertSeries, document);
    file->addSeparator();
    file->addAction(GetAction(kFilePrint));
    file->addAction(GetAction(kFilePrintPreview));
    item(file, "Print &Info...", CGraphDoc::kPrintInfo, document);
    item(file, "Print &Data...", CGraphDoc::kPrintData, document);
    QMenu* edit = menu.addMenu(QStringLiteral("&Edit"));
    edit->addAction(GetAction(kEditCopy));
    QMenu* plot = menu.addMenu(QStringLiteral("&Plot"));
    AddPlotMenuItems(*plot);
    QMenu* tools = menu.addMenu(QStringLiteral("&Tools"));
    for (int id : {kToolArrowCmd, kToolZoomCmd, kToolHandCmd, kToolCrosshairCmd})
        tools->addAction(GetAction(id));
    QMenu* window = menu.addMenu(QStringLiteral("&Window"));
    item(window, "&New Window", kWindowNew, document);
    const bool inArea = WorkArea() != nullptr;
    item(window, "&Cascade", kWindowCascade, inArea);
    item(window, "&Tile", kWindowTile, inArea);
}

// Refreshes the plot menu before it opens: the pane menus appended last time are taken out, and
// new ones are built from the panes the graph has now.
void CGraphView::OnInitMenu(QMenu* plot) {
    if (!plot) return;
    UpdateCommandStates();
    for (int k = 0; k < kPaneMenuCount; ++k) {
        const QList<QAction*> items = plot->actions();
        if (items.size() <= kPlotMenuFixedItems) break;
        // The index stays the same through the loop, because each removal moves the next pane menu
        // up to it. On the first call only the fixed items are there and the loop ends at once.
        QAction* item = items[kPlotMenuFixedItems];
        plot->removeAction(item);
        // Removing an item does not delete it. Only what the menu itself owns is deleted, a
        // submenu together with its item; actions belonging to the window must survive, as
        // actions_ still points to them.
        if (QMenu* submenu = item->menu(); submenu && submenu->parent() == plot)
            delete submenu;
        else if (item->parent() == plot)
            delete item;
    }
    AppendPaneMenus(plot);
}

// Appends the View, Title, Legend, Series and Axis menus. An item's id is the base of its range
// plus the pane's index, so the series at index 2 gets kPaneProperties + 2, kPaneFilter + 2 and
// kPaneRemove + 2. paneCommands_ remembers which pane each id meant when the menu was built.
void CGraphView::AppendPaneMenus(QMenu* menu) {
    // Ids are reused by every menu, so entries of an earlier one must not remain and lead to its
    // panes.
    paneCommands_.clear();
    const bool dialogs = CurrentGraphDialogs() != nullptr;
    auto* view = new QMenu(QStringLiteral("View"), menu);
    auto* title = new QMenu(QStringLiteral("Title"), menu);
    auto* legend = new QMenu(QStringLiteral("Legend"), menu);
    auto* series = new QMenu(QStringLiteral("Series"), menu);
    auto* axis = new QMenu(QStringLiteral("Axis"), menu);
    const auto add = [this](QMenu* into, const QString& text, int id, LGPane* pane, bool enabled) {
        QAction* action = into->addAction(text);
        action->setData(id);
        action->setEnabled(enabled && id != 0);
        // Id 0 marks a line that only informs: it is greyed and has no command behind it.
        if (id == 0) return;
        paneCommands_[id] = pane;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    };
    const QString properties = QStringLiteral("Properties...");
    if (LGView* graph = GetGraph()) {
        const int n = graph->GetPaneCount();
        // Asked once, as the answer holds for the whole graph; when false, each series shows a
        // greyed explanation in place of the remove item.
        const bool canRemove = toolState_.CanRemoveSeries();
        for (int i = 0; i < n; ++i) {
            LGPane* pane = graph->GetPaneAt(i);
            const QString name = pane->NameText();
            if (dynamic_cast<LGAxis*>(pane)) {
                const QString text =
                    !name.isEmpty() ? Quoted(name) + QStringLiteral(" Properties...")
                    : dynamic_cast<LGTimeAxis*>(pane) ? QStringLiteral("Time Axis Properties...")
                                                      : QStringLiteral("Value Axis Properties...");
                add(axis, text, kPaneProperties + i, pane, dialogs);
            } else if (auto* l = dynamic_cast<LGLegend*>(pane)) {
                add(legend, properties, kPaneProperties + i, pane, dialogs);
                add(legend, l->IsHidden() ? QStringLiteral("Show") : QStringLiteral("Hide"),
                    kToggleLegend, pane, true);
            } else if (auto* t = dynamic_cast<LGTitle*>(pane)) {
                add(title, properties, kPaneProperties + i, pane, dialogs);
                add(title, t->IsHidden() ? QStringLiteral("Show") : QStringLiteral("Hide"),
                    kToggleTitle, pane, true);
            } else if (IsSeries(pane)) {
                // Each series gets a submenu of its own. The others put their items straight into
                // the menu of their kind.
                auto* popup =
                    new QMenu(name.isEmpty() ? QStringLiteral("Untitled") : Quoted(name), series);
                add(popup, properties, kPaneProperties + i, pane, dialogs);
                add(popup, QStringLiteral("Filter..."), kPaneFilter + i, pane, dialogs);
                if (canRemove)
                    add(popup, QStringLiteral("Remove From View"), kPaneRemove + i, pane, true);
                else
                    add(popup, QString::fromLatin1(kCantRemoveLastSeries), 0, pane, false);
                series->addMenu(popup);
            }
        }
        // The graph itself takes the index after the last pane: with four panes, offsets 0 to 3
        // are the panes and 4 is the graph.
        add(view, properties, kPaneProperties + n, graph, dialogs);
    }
    // All five are added even when empty, so the number of appended menus does not depend on the
    // graph.
    for (QMenu* popup : {view, title, legend, series, axis}) menu->addMenu(popup);
}

void CGraphView::ShowContextMenu(QPoint pos) {
    // With the other tools the right button opens no menu; the zoom tool, for one, reads it as
    // part of its own state.
    if (toolState_.GetTool() != ToolState::kToolArrow) return;
    // The keyboard's menu key opens it just inside the top-left corner.
    if (pos == QPoint(-1, -1)) pos = QPoint(5, 5);
    UpdateCommandStates();
    // Lives on the stack, and the popups and items made for it go with it when this method
    // returns.
    QMenu menu(this);
    AddMenuBarItems(menu);
    menu.addSeparator();
    AppendPaneMenus(&menu);
    menu.addSeparator();
    const bool dialogs = CurrentGraphDialogs() != nullptr;
    const auto item = [this, &menu](const QString& text, int id, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setData(id);
        action->setEnabled(enabled && id != 0);
        if (id != 0) connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    };
    LGView* graph = GetGraph();
    // A right click has already selected the pane under the mouse in OnRButtonDown, so the items
    // that follow belong to what was clicked. If several panes are selected, only the first
    // counts.
    LGPane* selected = graph ? graph->GetSelectedPane(0) : nullptr;
    const QString name = selected ? selected->NameText() : QString();
    if (!selected) {
        item(QString::fromLatin1(kNoPlotItemSelected), 0, false);
    } else if (dynamic_cast<LGAxis*>(selected)) {
        const QString text =
            !name.isEmpty() ? QStringLiteral("Axis %1 Properties...").arg(Quoted(name))
            : dynamic_cast<LGValueAxis*>(selected) ? QStringLiteral("Value Axis Properties...")
                                                   : QStringLiteral("Time Axis Properties...");
        item(text, kAxisProperties, dialogs);
    } else if (dynamic_cast<LGLegend*>(selected)) {
        item(QStringLiteral("&Legend Properties..."), kLegendProperties, dialogs);
    } else if (dynamic_cast<LGTitle*>(selected)) {
        item(QStringLiteral("&Title Properties..."), kTitleProperties, dialogs);
    } else if (IsSeries(selected)) {
        item(!name.isEmpty() ? QStringLiteral("Series %1 Properties...").arg(Quoted(name))
                             : QStringLiteral("Series Properties..."),
             kSeriesProperties, dialogs);
        item(QStringLiteral("Filter Series ..."), kFilterSeries, dialogs);
        if (toolState_.CanRemoveSeries())
            item(QStringLiteral("Remove Series From View"), kRemoveSeries, true);
        else
            item(QString::fromLatin1(kCantRemoveLastSeries), 0, false);
    } else if (selected == graph) {
        item(QStringLiteral("&View Properties..."), kViewProperties, dialogs);
    }
    // The position is relative to the window, but a menu opens at screen coordinates.
    menuRunner_(menu, mapToGlobal(pos));
}

bool CGraphView::OnCmdMsg(int id) {
    // Both ends belong to the range; id kFirstApplet + 2 starts the applet with index 2, the
    // third.
    if (id >= kFirstApplet && id <= kLastApplet) {
        // Nothing is reported when an applet does not start.
        CurrentGraphHost().RunApplet(id - kFirstApplet);
        return true;
    }
    if (id >= kPaneProperties && id < kPaneCommandEnd) {
        const auto it = paneCommands_.find(id);
        // An id the latest menu did not contain goes on with a null pane, which OnPaneCommand
        // copes with.
        OnPaneCommand(id, it == paneCommands_.end() ? nullptr : it->second);
        return true;
    }
    return false;
}

// Compares addresses without looking into the pane, so it can be asked about a pointer whose pane
// may already be deleted. The graph counts as its own pane, as the View menu refers to it.
bool CGraphView::OwnsPane(const LGPane* pane) {
    LGView* graph = GetGraph();
    if (!graph || !pane) return false;
    if (pane == graph) return true;
    for (int i = 0; i < graph->GetPaneCount(); ++i)
        if (graph->GetPaneAt(i) == pane) return true;
    return false;
}

// The remove, filter and properties handlers work on the selection, so a menu item meant for one
// pane has to make it the only one selected. The pane must not be null.
void CGraphView::SelectAlone(LGPane* pane) {
    if (LGView* graph = GetGraph()) graph->SelectOtherKinds(nullptr, false);
    pane->SetSelected(true);
}

// Runs an item of the pane menus. The id tells the action by its range, while the pane comes from
// paneCommands_ and is first checked against the graph as it is now.
void CGraphView::OnPaneCommand(int id, LGPane* pane) {
    LGView* graph = GetGraph();
    // A menu built before panes went away names nothing any more.
    if (!OwnsPane(pane)) pane = nullptr;
    const int n = graph ? graph->GetPaneCount() : 0;
    // The three ranges are apart: each item does its one thing.
    const auto in = [id, n](int first, int last) {
        // Offset n is allowed because it stands for the graph. With four panes, kPaneProperties +
        // 4 is in range and kPaneProperties + 5 is not and ends at the message below; the minimum
        // keeps a long pane list from running into the next range.
        return id >= first && id <= std::min(first + n, last);
    };
    if (in(kPaneRemove, kPaneFilter - 1)) {
        // False for a pane that has gone, so an outdated item does nothing instead of acting on
        // another series.
        if (IsSeries(pane)) {
            SelectAlone(pane);
            OnRemoveSeries();
        }
        return;
    }
    if (in(kPaneFilter, kFirstApplet - 1)) {
        if (IsSeries(pane)) {
            SelectAlone(pane);
            OnFilterSeries();
        }
        return;
    }
    if (in(kPaneProperties, kPaneRemove - 1)) {
        if (pane) {
            SelectAlone(pane);
            OpenPropertiesOf(pane);
        }
        return;
    }
    Message(QString::fromLatin1(kGenericRangeMessage), true);
}

void CGraphView::OpenPropertiesOf(LGPane* pane) {
    // Picks the dialog by the kind of pane. Null fails every cast and ends at the view's
    // properties, which is what a double click with nothing selected opens.
    if (dynamic_cast<LGAxis*>(pane))
        OnProperties(kAxisProperties);
    else if (dynamic_cast<LGLegend*>(pane))
        OnProperties(kLegendProperties);
    else if (dynamic_cast<LGTitle*>(pane))
        OnProperties(kTitleProperties);
    else if (IsSeries(pane))
        OnProperties(kSeriesProperties);
    else
        OnProperties(kViewProperties);
}

// ---- timers

QTimer* CGraphView::TimerFor(int id) {
    // Ids other than the three named cases all mean the pending rectangle's timer, here and in
    // TimerIdFor, so callers must pass only the four ToolState ids.
    switch (id) {
        case ToolState::kTimerHold:
            return &holdTimer_;
        case ToolState::kTimerZoomRepeat:
            return &zoomRepeatTimer_;
        case ToolState::kTimerPan:
            return &panTimer_;
        default:
            return &pendingRectTimer_;
    }
}

// Gives the field in which toolState_ records a running timer: the timer's id while it runs, 0
// while it does not. The mouse handlers read these fields to know which stage a zoom is in.
std::int32_t& CGraphView::TimerIdFor(int id) {
    ToolState::Timers& timers = toolState_.GetTimers();
    switch (id) {
        case ToolState::kTimerHold:
            return timers.hold;
        case ToolState::kTimerZoomRepeat:
            return timers.zoomRepeat;
        case ToolState::kTimerPan:
            return timers.pan;
        default:
            return timers.pendingRect;
    }
}

// The Qt timer and the recorded id have to change together, since OnTimer ignores a tick whose id
// is not recorded. Use this and StopTimer instead of the QTimer directly.
void CGraphView::StartTimer(int id) {
    TimerFor(id)->start();
    TimerIdFor(id) = id;
}

void CGraphView::StopTimer(int id) {
    TimerFor(id)->stop();
    TimerIdFor(id) = 0;
}

void CGraphView::StopTimers() {
    // Read before the loop, which sets the field to 0.
    const bool pending = toolState_.GetTimers().pendingRect != 0;
    for (int id : {ToolState::kTimerPan, ToolState::kTimerHold, ToolState::kTimerZoomRepeat,
                   ToolState::kTimerPendingRect})
        StopTimer(id);
    // Besides the timers, the selection, the held keys and the buttons are reset, so the next tool
    // starts from a neutral state.
    if (LGView* graph = GetGraph()) graph->SelectOtherKinds(nullptr, false);
    ToolState::Keys& keys = toolState_.GetKeys();
    // The Y key stays as it is.
    keys.ctrl = keys.shift = keys.space = keys.x = keys.z = false;
    keys.rightButton = false;
    toolState_.SetButtonDown(false);
    // Only a waiting zoom rectangle calls for a redraw here, as it is no longer to be shown.
    if (pending) Redraw();
}

void CGraphView::OnTimer(int id) {
    const ToolState::Timers& timers = toolState_.GetTimers();
    GetGraph();
    // The first tick of a press held still turns it into a repeated zoom: the hold timer stops and
    // the repeat timer takes over until the button comes up.
    if (id == timers.hold && id != 0) {
        StopTimer(ToolState::kTimerHold);
        StartTimer(ToolState::kTimerZoomRepeat);
    } else if (id == timers.zoomRepeat && id != 0) {
        toolState_.ZoomStep();
        Redraw();
    } else if (id == timers.pendingRect && id != 0) {
        // It only marks the state.
    } else if (id == timers.pan && id != 0) {
        // Panning goes on by timer ticks while the button is down; OnMouseMove only supplies the
        // point and has no case for the hand tool.
        toolState_.PanStep();
        Redraw();
    }
}

// ---- mouse and keys

void CGraphView::SyncModifiers(Qt::KeyboardModifiers modifiers) {
    // The keys held as the mouse reports them, also when the window missed their press.
    toolState_.OnKey(ToolState::kKeyControl, modifiers.testFlag(Qt::ControlModifier));
    toolState_.OnKey(ToolState::kKeyShift, modifiers.testFlag(Qt::ShiftModifier));
}

// Starts the current tool's action at the point. capture_ records that the press was taken here,
// and the matching move and release handlers depend on it; a press that hits nothing leaves it
// unset.
void CGraphView::OnLButtonDown(int x, int y) {
    if (ignoreNextClick_) {
        // The click that activated the window only activates it.
        ignoreNextClick_ = false;
        return;
    }
    LGView* graph = GetGraph();
    toolState_.SetButtonDown(true);
    toolState_.SetPoint(x, y);
    if (!toolState_.HitTest()) return;
    capture_ = true;
    switch (toolState_.GetTool()) {
        case ToolState::kToolZoom:
            // A rectangle drawn before is waiting for this click. Nothing new begins, and the
            // release will zoom into it.
            if (toolState_.GetTimers().pendingRect) break;
            toolState_.BeginZoom();
            // The press may still become a click, a hold or a drag. Release before the timer fires
            // is a click, the tick makes it a repeated zoom, and movement stops the timer and
            // starts a rectangle.
            StartTimer(ToolState::kTimerHold);
            break;
        case ToolState::kToolHand:
            toolState_.BeginPan();
            StartTimer(ToolState::kTimerPan);
            break;
        case ToolState::kToolCrosshair:
            toolState_.BeginCrosshair();
            break;
        default: {
            toolState_.SelectAtPoint();
            Redraw();
            // Any press on a series with the arrow counts as a possible drag. If the mouse does
            // not move, the release in this window calls it off.
            if (auto* series = dynamic_cast<LGSeries*>(graph->GetSelectedPane(0)))
                CurrentGraphHost().SetDraggedSeries(series, this);
            break;
        }
    }
    ignoreNextClick_ = false;
    toolState_.UpdateCursor();
}

// Ends what the press began. With capture_ set, the press was here and the current tool finishes
// its action; without it, an arrow-tool release may be the drop of a series dragged from another
// window.
void CGraphView::OnLButtonUp(int x, int y) {
    LGView* graph = GetGraph();
    GraphHost& host = CurrentGraphHost();
    toolState_.SetPoint(x, y);
    toolState_.SetButtonDown(false);
    if (capture_) {
        capture_ = false;
        switch (toolState_.GetTool()) {
            case ToolState::kToolZoom:
                StopTimer(ToolState::kTimerZoomRepeat);
                // Tested before a new rectangle is put on hold. In the other order, the release
                // that finishes drawing a rectangle would zoom into it at once, without the
                // confirming click.
                if (toolState_.GetTimers().pendingRect) {
                    StopTimer(ToolState::kTimerPendingRect);
                    toolState_.ZoomToRubberBand();
                    Redraw();
                }
                if (toolState_.IsRubberBandShown()) {
                    // From here the rectangle waits for the next click. Resetting the shown flag
                    // keeps that click's release from starting the wait again.
                    StartTimer(ToolState::kTimerPendingRect);
                    toolState_.SetRubberBandShown(false);
                }
                // Still recorded only if the button was neither held long enough nor moved, so
                // this was a plain click.
                if (toolState_.GetTimers().hold) {
                    StopTimer(ToolState::kTimerHold);
                    toolState_.ClickZoom();
                    Redraw();
                }
                break;
            case ToolState::kToolHand:
                StopTimer(ToolState::kTimerPan);
                break;
            case ToolState::kToolCrosshair: {
                toolState_.TrackCrosshair();
                Redraw();
                std::int32_t row = 0;
                // The details panel follows the crosshair only when it stands on a row.
                if (toolState_.GetCrosshairRow(row)) host.ShowDetailsRow(graph, row);
                break;
            }
            default:
                // Pressed and released without a move in between: the possible drag was just a
                // click.
                host.SetDraggedSeries(nullptr, nullptr);
                break;
        }
    } else if (toolState_.GetTool() == ToolState::kToolArrow) {
        // A drag that ended here.
        if (host.GetDragSource() == this) {
            host.SetDraggedSeries(nullptr, nullptr);
        } else if (LGSeries* dragged = host.GetDraggedSeries()) {
            host.SetDraggedSeries(nullptr, nullptr);
            // The source graph keeps its series and this one gets a copy, owned here until it is
            // attached. If attaching fails, the copy is deleted and the graph is not rescaled.
            auto copy = std::make_unique<LGSeries>(*dragged);
            if (graph && AttachSeriesToView(copy.get(), graph)) {
                copy.release();
                graph->AutoScale();
                if (doc_) doc_->Refresh();
                Redraw();
            }
        }
    }
    if (graph) toolState_.UpdateCursor();
}

void CGraphView::OnLButtonDblClk(int x, int y) {
    LGView* graph = GetGraph();
    toolState_.SetPoint(x, y);
    if (!toolState_.HitTest() || !graph) return;
    // The first press of the double click has already selected the pane, so the arrow can open its
    // properties straight away. For the other tools Qt's double click replaces the second press,
    // which is passed on so that fast clicks all count.
    if (toolState_.GetTool() == ToolState::kToolArrow)
        OpenPropertiesOf(graph->GetSelectedPane(0));
    else
        OnLButtonDown(x, y);
}

void CGraphView::OnRButtonDown(int x, int y) {
    GetGraph();
    toolState_.GetKeys().rightButton = true;
    toolState_.SetButtonDown(true);
    toolState_.SetPoint(x, y);
    if (toolState_.HitTest()) {
        if (toolState_.GetTool() == ToolState::kToolZoom) {
            toolState_.UpdateCursor();
        } else if (toolState_.GetTool() == ToolState::kToolArrow) {
            // Selects before the menu opens on the release, so the menu offers the items of the
            // pane under the mouse.
            toolState_.SelectAtPoint();
            Redraw();
        }
    }
    ignoreNextClick_ = false;
}

// Leaves the selection alone; mouseReleaseEvent opens the menu next and needs it.
void CGraphView::OnRButtonUp(int x, int y) {
    GetGraph();
    toolState_.SetButtonDown(false);
    toolState_.SetPoint(x, y);
    toolState_.GetKeys().rightButton = false;
    if (toolState_.GetTool() == ToolState::kToolZoom && toolState_.HitTest())
        toolState_.UpdateCursor();
}

// Follows a series drag, a zoom rectangle or the crosshair. During a drag it may be called for a
// window that does not have the mouse itself, because the source window passes its moves on.
void CGraphView::OnMouseMove(int x, int y, bool leftDown) {
    LGView* graph = GetGraph();
    GraphHost& host = CurrentGraphHost();
    const bool dragging = host.GetDraggedSeries() != nullptr;
    if (dragging) {
        // Giving up the capture is what turns the press into a drag: from now on moves and the
        // release go to the window under the mouse, and OnLButtonUp takes its drop branch.
        capture_ = false;
        toolState_.SetToolMode(ToolState::kToolArrow);
        toolState_.SetPoint(x, y);
        if (leftDown) {
            toolState_.SetCursorById(ToolState::kCursorDraggedSeries);
            if (parentWidget())
                parentWidget()->raise();
            else
                raise();
        }
    }
    const ToolState::Point before = toolState_.GetPoint();
    // Measured from the previous event, not from the press. A move of one pixel leaves the hold
    // timer running, so a slightly unsteady hand still gets a click or a repeated zoom; two pixels
    // start the rectangle.
    const double d = PointDistance(before.x, before.y, x, y);
    toolState_.SetPoint(x, y);
    if (capture_ && leftDown) {
        switch (toolState_.GetTool()) {
            case ToolState::kToolZoom:
                if (d > 1 && toolState_.GetTimers().hold) {
                    StopTimer(ToolState::kTimerHold);
                    toolState_.BeginRubberBand();
                }
                if (toolState_.IsRubberBandShown()) {
                    toolState_.DrawRubberBand();
                    update();
                }
                break;
            case ToolState::kToolCrosshair:
                toolState_.TrackCrosshair();
                update();
                break;
            default:
                break;
        }
    }
    if (graph && !dragging) toolState_.UpdateCursor();
}

// Tells toolState_ about the key and updates the cursor, which may depend on it. Letting go of a
// key, even one no tool uses, also ends the wait for an activating click.
void CGraphView::OnKey(int virtualKey, bool down) {
    toolState_.OnKey(virtualKey, down);
    if (GetGraph()) toolState_.UpdateCursor();
    if (!down) ignoreNextClick_ = false;
}

void CGraphView::OnGetFocus() {
    GraphHost& host = CurrentGraphHost();
    // Focus coming over from another graph window comes with the click that moved it.
    const void* last = host.GetLastGraphWindow();
    if (last && last != this) ignoreNextClick_ = true;
    host.SetLastGraphWindow(this);
    // Another window may have changed the shared tool since this one last had the focus.
    toolState_.SetToolMode(host.GetCurrentTool());
    UpdateCommandStates();
}

// Puts the crosshair on a merged row given from outside. Ignored under any other tool.
void CGraphView::OnCrosshairMove(std::int32_t row) {
    if (toolState_.GetTool() != ToolState::kToolCrosshair) return;
    GetGraph();
    toolState_.CrosshairAtRow(row);
    Redraw();
}

CGraphView* CGraphView::ViewAt(const QPoint& globalPos) {
    // The widget found may be a child of a graph window, so the search climbs through its parents.
    QWidget* w = QApplication::widgetAt(globalPos);
    while (w && !qobject_cast<CGraphView*>(w)) w = w->parentWidget();
    if (auto* view = qobject_cast<CGraphView*>(w)) return view;
    if (w) return nullptr;
    // A platform that cannot tell which window is under a point: any graph window shown
    // there will do.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        QList<CGraphView*> views = top->findChildren<CGraphView*>();
        // findChildren does not return the widget it is called on, so a graph window that is
        // itself top-level is added by hand.
        if (auto* self = qobject_cast<CGraphView*>(top)) views.prepend(self);
        for (CGraphView* view : views)
            if (view->isVisible() && view->rect().contains(view->mapFromGlobal(globalPos)))
                return view;
    }
    return nullptr;
}

void CGraphView::mousePressEvent(QMouseEvent* event) {
    // The modifiers come first, as the tools may act on the press according to the keys held.
    SyncModifiers(event->modifiers());
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) OnLButtonDown(p.x(), p.y());
    if (event->button() == Qt::RightButton) OnRButtonDown(p.x(), p.y());
    QWidget::mousePressEvent(event);
}

void CGraphView::mouseReleaseEvent(QMouseEvent* event) {
    SyncModifiers(event->modifiers());
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        GraphHost& host = CurrentGraphHost();
        // Qt sends the release to the window where the button went down, wherever the mouse is
        // now. An unset capture_ shows that the drag really moved; a plain click on a series still
        // has it and goes to OnLButtonUp below.
        if (!capture_ && host.GetDraggedSeries()) {
            // The release of a series drag belongs to the window under the mouse.
            const QPoint global = event->globalPosition().toPoint();
            CGraphView* target = ViewAt(global);
            if (!target && rect().contains(p)) target = this;
            if (target != this) {
                // This window's OnLButtonUp will not run, so its button state is reset here.
                toolState_.SetButtonDown(false);
                if (target) {
                    const QPoint there = target->mapFromGlobal(global);
                    target->OnLButtonUp(there.x(), there.y());
                } else {
                    // Dropped outside every graph window: the drag is over.
                    host.SetDraggedSeries(nullptr, nullptr);
                }
                if (GetGraph()) toolState_.UpdateCursor();
                return;
            }
        }
        OnLButtonUp(p.x(), p.y());
    }
    if (event->button() == Qt::RightButton) {
        OnRButtonUp(p.x(), p.y());
        // As the system sends it: after the right button came up.
        ShowContextMenu(p);
    }
    QWidget::mouseReleaseEvent(event);
}

void CGraphView::mouseDoubleClickEvent(QMouseEvent* event) {
    SyncModifiers(event->modifiers());
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(p.x(), p.y());
}

void CGraphView::mouseMoveEvent(QMouseEvent* event) {
    SyncModifiers(event->modifiers());
    const QPoint p = event->position().toPoint();
    const bool leftDown = event->buttons().testFlag(Qt::LeftButton);
    // Moving over the frame ends the wait for an activating click.
    if (event->buttons() == Qt::NoButton) ignoreNextClick_ = false;
    // The first move of a drag still finds capture_ set and goes to this window's OnMouseMove,
    // which clears it; the moves after that take this branch.
    if (!capture_ && CurrentGraphHost().GetDraggedSeries()) {
        // The moves of a series drag belong to the window under the mouse.
        const QPoint global = event->globalPosition().toPoint();
        CGraphView* target = ViewAt(global);
        if (!target && rect().contains(p)) target = this;
        if (target != this) {
            if (target) {
                const QPoint there = target->mapFromGlobal(global);
                target->OnMouseMove(there.x(), there.y(), leftDown);
            }
            // The cursor is set on this window, as it keeps the mouse until the button is
            // released.
            toolState_.SetCursorById(target ? ToolState::kCursorDraggedSeries
                                            : ToolState::kCursorNoAction);
            return;
        }
    }
    OnMouseMove(p.x(), p.y(), leftDown);
    QWidget::mouseMoveEvent(event);
}

void CGraphView::keyPressEvent(QKeyEvent* event) {
    if (const int key = VirtualKey(event->key())) OnKey(key, true);
    QWidget::keyPressEvent(event);
}

void CGraphView::keyReleaseEvent(QKeyEvent* event) {
    // While a key is held, the system repeats it as releases and presses; taking those releases at
    // face value would make the key seem to be let go.
    if (event->isAutoRepeat()) return;
    // Unlike the press, a release is passed on even with code 0, since OnKey clears
    // ignoreNextClick_ on any release.
    OnKey(VirtualKey(event->key()), false);
    QWidget::keyReleaseEvent(event);
}

void CGraphView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    OnGetFocus();
}

void CGraphView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu opens on the right button's release; this is the keyboard's.
    if (event->reason() == QContextMenuEvent::Mouse) return;
    // The point (-1, -1) is the mark for a menu opened from the keyboard, which ShowContextMenu
    // replaces by (5, 5).
    ShowContextMenu(QPoint(-1, -1));
}

}  // namespace pallix
