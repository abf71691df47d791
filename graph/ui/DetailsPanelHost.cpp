/*
 * Keeps one details panel in step with whichever graph a document asks it to show. Filling and
 * binding are separate steps: FillPanel loads the trees and rows, then Bind records the window
 * that receives picked rows and watches that window's document. Picked rows travel back as queued
 * calls, with the window looked up at the moment of the pick. The panel sits behind a QPointer
 * because a parent widget may delete it first, so methods test it before use.
 */
#include "graph/ui/DetailsPanelHost.h"

#include <QApplication>

#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/ui/GraphDoc.h"
#include "graph/ui/GraphView.h"
#include "graph/ui/ViewInfoDlg.h"

namespace pallix {

namespace {

// A row picked in the panel reaches the window after the panel's own handling is done,
// as a posted message would; a window gone by then gets nothing.
void PostRow(QWidget* window, int row) {
    QPointer<CGraphView> view = qobject_cast<CGraphView*>(window);
    if (!view) return;
    QMetaObject::invokeMethod(
        view, [view, row] { view->OnCrosshairMove(row); }, Qt::QueuedConnection);
}

}  // namespace

DetailsPanelHost::DetailsPanelHost(QWidget* panelParent) : panel_(new CViewInfoDlg(panelParent)) {
    CViewInfoDlg* panel = panel_;
    CSeriesHeritageDatalistCtrl* list = &panel->GetList();
    QObject::connect(panel, &CViewInfoDlg::rowClicked, panel,
                     [list](int row) { PostRow(list->GetNotifyWindow(), row); });
    QObject::connect(panel, &CViewInfoDlg::scrollEnded, panel,
                     [list](int row) { PostRow(list->GetNotifyWindow(), row); });
}

// The pointer is null when a parent already deleted the panel, and deleting null does nothing.
// Deleting the panel also drops the documentGone_ connection, whose lambda uses this host.
DetailsPanelHost::~DetailsPanelHost() { delete panel_.data(); }

CGraphView* DetailsPanelHost::FindNotifyWindow(LGView* graph) {
    if (!graph) return nullptr;
    CGraphView* shower = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* view = qobject_cast<CGraphView*>(widget);
        if (!view) continue;
        if (CGraphDoc* doc = view->GetDocument()) {
            if (doc->GetGraph() != graph) continue;
            for (GraphDocView* first : doc->GetViews())
                if (auto* window = dynamic_cast<CGraphView*>(first)) return window;
        } else if (!shower && view->GetGraph() == graph) {
            // Only a window without a document gets here; it is a fallback, since a later widget
            // may still lead to the graph's document.
            shower = view;
        }
    }
    return shower;
}

void DetailsPanelHost::FillPanel(LGView* graph, QWidget* notifyWindow) {
    if (!panel_) return;
    CSeriesHeritageTreeCtrl& tree = panel_->GetTree();
    CSeriesHeritageDatalistCtrl& list = panel_->GetList();
    // Clearing comes first so that a null graph, or one without a group, leaves an empty panel.
    tree.ClearTrees();
    list.ResetContents();
    LSeriesGroup* group = graph ? graph->GetSeriesGroup() : nullptr;
    if (!group) return;
    for (int i = 0; i < group->GetCount(); ++i)
        if (LGSeries* series = group->GetSeries(i)) tree.AddTree(series->GetHeritageTree());
    list.Fill(graph, notifyWindow);
    tree.FillTree();
    list.UpdateRows();
    panel_->setWindowTitle(CGraphDoc::ViewDetailsCaption(*graph));
}

void DetailsPanelHost::Bind(LGView* graph, CGraphView* window) {
    // At most one document is watched, so the former connection goes even when the new window is
    // null.
    QObject::disconnect(documentGone_);
    if (!panel_) return;
    panel_->GetList().SetNotifyWindow(window);
    CGraphDoc* doc = window ? window->GetDocument() : nullptr;
    if (!doc) return;
    // The document deletes the graph the panel reads; only the pointer is compared here.
    documentGone_ =
        QObject::connect(doc->GetDataLifetime(), &QObject::destroyed, panel_, [this, graph] {
            if (!panel_ || panel_->GetList().GetView() != graph) return;
            FillPanel(nullptr, nullptr);
            panel_->setWindowTitle(QString::fromLatin1(CViewInfoDlg::kCaption));
        });
}

void DetailsPanelHost::ShowViewDetails(LGView* graph, bool always) {
    if (!panel_ || !graph || !graph->GetSeriesGroup()) return;
    CSeriesHeritageDatalistCtrl& list = panel_->GetList();
    if (!always && list.GetView() == graph) {
        // A document opened before its window has none bound yet.
        if (!list.GetNotifyWindow()) Bind(graph, FindNotifyWindow(graph));
        return;
    }
    // CGraphDoc::Refresh passes always as true, so series inserted into the graph already shown
    // still reach the panel.
    FillPanel(graph, nullptr);
    Bind(graph, FindNotifyWindow(graph));
}

void DetailsPanelHost::ShowDetailsRow(LGView* graph, int row) {
    if (!panel_) return;
    CSeriesHeritageDatalistCtrl& list = panel_->GetList();
    // The rows of another graph are not this one's.
    if (!graph || list.GetView() != graph) return;
    if (!list.GetNotifyWindow()) Bind(graph, FindNotifyWindow(graph));
    list.ScrollToRow(row);
}

void DetailsPanelHost::SetDetailsCaption(const std::string& caption) {
    if (panel_) panel_->setWindowTitle(QString::fromStdString(caption));
}

}  // namespace pallix
