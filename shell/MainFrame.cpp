/*
 * Runs the main window: the work area with its graph windows, two sets of menus, the tool bar, the
 * readout-log bar and the stored window state. One table of actions feeds menus and tool bar; an
 * action's id decides whether the active graph view, its document or the application serves it,
 * and UpdateCommandStates copies the view's state back into the shared actions. OnCreate must run
 * after the constructor and builds the actions before the bars and menus that look them up. On
 * closing, the state and the log are written before the graph windows go.
 */
#include "shell/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include "devices/DeviceUi.h"
#include "graph/ui/DetailsPanelHost.h"
#include "graph/ui/GraphDoc.h"
#include "graph/ui/GraphView.h"
#include "graph/ui/ViewInfoDlg.h"
#include "platform/qt/SettingsStore.h"
#include "services/FileDrop.h"
#include "shell/AppletHost.h"
#include "shell/LogDialogBar.h"
#include "shell/PXApp.h"

namespace pallix {

namespace {

constexpr int kRecentFileCount = 10;
constexpr char kRecentSection[] = "Recent File List";

// The graph windows' host in Pallix: the details panel, the readout-log bar and the
// plug-in applets.
class PallixGraphHost final : public DetailsPanelHost {
  public:
    PallixGraphHost(CPXMainFrame& frame, CPXApp& app)
        : DetailsPanelHost(&frame), frame_(frame), app_(app) {}

    void ShowLoggerError(int code) override { CurrentDeviceUi().ShowLoggerError(code); }
    // A record that arrives while the frame has no log bar is dropped without a message.
    void AddReadoutLogEntry(const CReadoutJotbook& record) override {
        if (CLogDialogBar* bar = frame_.GetLogBar()) bar->AddEntry(record);
    }
    int GetAppletCount() const override { return app_.GetAppletHost().GetCount(); }
    std::string GetAppletMenuText(int k) const override {
        return app_.GetAppletHost().GetMenuText(k).toStdString();
    }
    void RunApplet(int k) override { app_.GetAppletHost().RunApplet(k, /*quiet=*/true); }

  private:
    CPXMainFrame& frame_;
    CPXApp& app_;
};

// Tool-bar pictures: plain shapes on 20 x 20, drawn rather than loaded.
QIcon DrawIcon(int id) {
    // The pixmap is 40 x 40 and the painter scales by 2, so the shapes below are given in 20 x 20
    // units: the page's left edge at 4.5 falls on pixel 9. An id without a case leaves the picture
    // transparent, so a new tool-bar command needs its own case.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1.2));
    auto page = [&](QColor fill) {
        p.setBrush(fill);
        p.drawRect(QRectF(4.5, 2.5, 11, 15));
    };
    // Centres the text between y 8 and 18. The colour goes in through the pen, so the ink pen is
    // put back at the end; shapes drawn after a label would otherwise take the text's colour.
    auto label = [&](const QString& text, QColor colour) {
        QFont font = QApplication::font();
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(2, 8, 16, 10), Qt::AlignCenter, text);
        p.setPen(QPen(ink, 1.2));
    };
    switch (id) {
        case CPXApp::kFileOpen: {
            p.setBrush(QColor(240, 200, 80));
            QPainterPath folder;
            folder.moveTo(2.5, 5.5);
            folder.lineTo(8, 5.5);
            folder.lineTo(9.5, 7.5);
            folder.lineTo(17.5, 7.5);
            folder.lineTo(17.5, 16.5);
            folder.lineTo(2.5, 16.5);
            folder.closeSubpath();
            p.drawPath(folder);
            break;
        }
        case CGraphDoc::kExportExcelText:
            page(Qt::white);
            label(QStringLiteral("Xt"), QColor(0, 110, 50));
            break;
        case CGraphDoc::kExportExcelFile:
            page(QColor(210, 240, 215));
            label(QStringLiteral("XL"), QColor(0, 110, 50));
            break;
        case CGraphDoc::kExportCustom:
            page(Qt::white);
            label(QStringLiteral("Tx"), QColor(30, 60, 160));
            break;
        case CGraphView::kFilePrintPreview:
        case CGraphView::kFilePrint:
            p.setBrush(QColor(200, 200, 205));
            p.drawRect(QRectF(2.5, 8.5, 15, 7));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 3.5, 9, 5));
            p.drawRect(QRectF(5.5, 13.5, 9, 4));
            if (id == CGraphView::kFilePrintPreview) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(30, 60, 160), 1.6));
                p.drawEllipse(QPointF(13, 12), 3.5, 3.5);
                p.drawLine(QPointF(15.5, 14.5), QPointF(18.5, 17.5));
            }
            break;
        case CPXApp::kLoggerLaunch: {
            p.setBrush(QColor(40, 160, 70));
            QPolygonF play{{5, 3}, {16, 10}, {5, 17}};
            p.drawPolygon(play);
            break;
        }
        case CPXApp::kLoggerReadout: {
            p.setBrush(QColor(40, 100, 190));
            QPolygonF arrow{{7, 2}, {13, 2}, {13, 9}, {17, 9}, {10, 17}, {3, 9}, {7, 9}};
            p.drawPolygon(arrow);
            break;
        }
        case CGraphView::kConnectAllPoints:
            p.setPen(QPen(QColor(30, 60, 160), 1.6));
            p.drawPolyline(QPolygonF{{2, 15}, {7, 7}, {12, 12}, {18, 4}});
            break;
        case CGraphView::kMarkAllPoints:
            p.setBrush(QColor(200, 40, 40));
            for (QPointF at : {QPointF(4, 14), QPointF(9, 8), QPointF(14, 12), QPointF(17, 5)})
                p.drawRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3));
            break;
        case CGraphView::kOriginalPlot:
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3.5, 3.5, 13, 13));
            p.setPen(QPen(QColor(30, 60, 160), 1.6));
            p.drawLine(QPointF(6, 10), QPointF(14, 10));
            p.drawLine(QPointF(10, 6), QPointF(10, 14));
            break;
        case CGraphView::kToolArrowCmd: {
            p.setBrush(Qt::white);
            QPolygonF arrow{{5, 2},   {5, 16},      {8.5, 12.5}, {11, 18},
                            {13, 17}, {10.5, 11.5}, {15, 11.5}};
            p.drawPolygon(arrow);
            break;
        }
        case CGraphView::kToolZoomCmd:
            p.setBrush(QColor(220, 235, 250));
            p.drawEllipse(QPointF(8, 8), 5, 5);
            p.setPen(QPen(ink, 2.4));
            p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
            break;
        case CGraphView::kToolHandCmd:
            p.setBrush(QColor(250, 220, 180));
            p.drawRoundedRect(QRectF(4.5, 7.5, 11, 10), 3, 3);
            for (int f = 0; f < 4; ++f) p.drawRoundedRect(QRectF(5 + f * 2.6, 2.5, 2.2, 7), 1, 1);
            break;
        case CGraphView::kToolCrosshairCmd:
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(10, 10), 5, 5);
            p.drawLine(QPointF(10, 1), QPointF(10, 19));
            p.drawLine(QPointF(1, 10), QPointF(19, 10));
            break;
        case CPXMainFrame::kReadoutLogBar:
            page(Qt::white);
            for (int row = 0; row < 4; ++row)
                p.drawLine(QPointF(6.5, 6 + row * 3), QPointF(13.5, 6 + row * 3));
            break;
        case CPXApp::kViewDetails:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 3.5, 15, 13));
            p.drawLine(QPointF(8, 3.5), QPointF(8, 16.5));
            for (int row = 0; row < 3; ++row)
                p.drawLine(QPointF(10, 7 + row * 3), QPointF(16, 7 + row * 3));
            break;
        case CPXApp::kHelpContents:
            p.setBrush(QColor(255, 240, 150));
            p.drawEllipse(QPointF(10, 10), 8, 8);
            label(QStringLiteral("?"), ink);
            break;
        default:
            break;
    }
    return QIcon(pixmap);
}

// An id listed here counts as the graph view's in two places: BuildActions connects it to
// RunViewCommand and narrows its shortcut, and UpdateCommandStates copies its state from the
// view's own action. A view command missing from the list would be sent to the application
// instead.
bool IsViewCommand(int id) {
    switch (id) {
        case CGraphView::kConnectAllPoints:
        case CGraphView::kMarkAllPoints:
        case CGraphView::kOriginalPlot:
        case CGraphView::kSmartScale:
        case CGraphView::kToolArrowCmd:
        case CGraphView::kToolZoomCmd:
        case CGraphView::kToolHandCmd:
        case CGraphView::kToolCrosshairCmd:
        case CGraphView::kRemoveCrosshair:
        case CGraphView::kSelectNone:
        case CGraphView::kEditCopy:
        case CGraphView::kFilePrint:
        case CGraphView::kFilePrintPreview:
            return true;
        default:
            return false;
    }
}

// These ids go to the active window's document. A new one needs an entry here, a row in the
// BuildActions table and a case in RunDocumentCommand; without the case the command would be
// enabled and do nothing.
bool IsDocumentCommand(int id) {
    switch (id) {
        case CGraphDoc::kExportExcelText:
        case CGraphDoc::kExportExcelFile:
        case CGraphDoc::kExportLotus:
        case CGraphDoc::kExportCustom:
        case CGraphDoc::kInsertSeries:
        case CGraphDoc::kPrintInfo:
        case CGraphDoc::kPrintData:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- child frame ----

CPXChildFrame::CPXChildFrame(std::unique_ptr<CGraphDoc> doc, QWidget* parent)
    : QMdiSubWindow(parent), doc_(std::move(doc)) {
    // Closing the window also deletes it, and the document it owns with it, so a pointer to a
    // child frame must not be kept past its close.
    setAttribute(Qt::WA_DeleteOnClose);
    view_ = new CGraphView(doc_.get());
    setWidget(view_);
    setWindowIcon(DrawIcon(CPXApp::kViewDetails));
}

// Members are destroyed before the base class deletes its child widgets, so without this explicit
// delete doc_ would be gone while the view still pointed to it.
CPXChildFrame::~CPXChildFrame() {
    // The view goes before its document.
    delete widget();
}

// Has the application clear the shared details panel and gives the panel back its plain title, so
// that it does not go on naming a closed graph. Application and panel may each be absent, hence
// the two tests.
void CPXChildFrame::closeEvent(QCloseEvent* event) {
    if (CPXApp* app = CPXApp::Current()) {
        app->ClearViewDetails();
        if (CViewInfoDlg* panel = app->GetViewDetails())
            panel->setWindowTitle(QStringLiteral("View Details"));
    }
    QMdiSubWindow::closeEvent(event);
}

// Lets the details panel follow the keyboard focus from graph to graph. The WindowActivate branch
// in event() does the same for an activation that brings no focus event to this frame.
void CPXChildFrame::focusInEvent(QFocusEvent* event) {
    if (doc_) doc_->ShowViewDetails(false);
    QMdiSubWindow::focusInEvent(event);
}

bool CPXChildFrame::event(QEvent* event) {
    // A click on the frame lets the view take the next click as its own.
    if (event->type() == QEvent::MouseButtonPress ||
        event->type() == QEvent::NonClientAreaMouseButtonPress) {
        if (doc_)
            for (GraphDocView* view : doc_->GetViews())
                if (auto* graphView = dynamic_cast<CGraphView*>(view))
                    graphView->SetIgnoreNextClick(false);
    }
    if (event->type() == QEvent::WindowActivate && doc_) doc_->ShowViewDetails(false);
    return QMdiSubWindow::event(event);
}

// ---- main frame ----

CPXMainFrame::CPXMainFrame(CPXApp& app) : app_(app), mdi_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("PXMainFrame"));
    setWindowTitle(QString::fromLatin1(CPXApp::kFrameTitle));
    setWindowIcon(DrawIcon(CPXApp::kLoggerReadout));
    setCentralWidget(mdi_);
    mdi_->setViewMode(QMdiArea::SubWindowView);
    // The host is made with the frame, as the graph windows report to it. Bars and menus wait for
    // OnCreate, which can return a failure where a constructor cannot.
    host_ = std::make_unique<PallixGraphHost>(*this, app);
    setAcceptDrops(true);
}

// The order matters. Signals are cut first, because deleting graph windows makes the work area
// report activation changes, and OnSubWindowActivated uses the menus and actions. The graph
// windows go next, while host_ still exists; being a member, it is destroyed only after this body.
CPXMainFrame::~CPXMainFrame() {
    // The work area and the bars outlive this object's members while Qt tears them down.
    disconnect(mdi_, nullptr, this, nullptr);
    if (logBar_) disconnect(logBar_, nullptr, this, nullptr);
    // Graph windows go before the host they report to.
    for (QMdiSubWindow* child : mdi_->subWindowList()) delete child;
}

// Splits the table's strings. In "&Open...\tCtrl+O" the part before the tab becomes the text and
// the part after it the shortcut; in "Open an existing document\nOpen (Ctrl+O)" the first line
// becomes the status tip and the second the tool tip. A prompt without a line break is all status
// tip.
QAction* CPXMainFrame::MakeAction(int id, const QString& text, const QString& prompt) {
    auto* action = new QAction(text, this);
    action->setData(id);
    const qsizetype split = prompt.indexOf('\n');
    action->setStatusTip(prompt.left(split));
    if (split >= 0) action->setToolTip(prompt.mid(split + 1));
    const QString shortcut = text.section('\t', 1);
    action->setText(text.section('\t', 0, 0));
    // The table shows Ctrl+R for both kLoggerReadout and kVexoFerrixReadout. Qt treats a key held
    // by two active actions as ambiguous and triggers neither, so only the first one gets it.
    if (!shortcut.isEmpty() && id != CPXApp::kVexoFerrixReadout)
        action->setShortcut(QKeySequence(shortcut));
    actions_[id] = action;
    return action;
}

void CPXMainFrame::BuildActions() {
    struct Item {
        int id;
        const char* text;
        const char* prompt;
    };
    // Each id that the menus and the tool bar look up with actions_[id] needs a row here: for a
    // missing one the map would quietly insert a null pointer.
    static const Item items[] = {
        {CPXApp::kFileOpen, "&Open...\tCtrl+O", "Open an existing document\nOpen (Ctrl+O)"},
        {CPXApp::kFilePrintSetup, "P&rint Setup...",
         "Change the printer and printing options\nPrint Setup"},
        {CPXApp::kCloseAll, "Close &All", "Close all open documents\nClose All Windows"},
        {CPXApp::kEditPreferences, "Pre&ferences...",
         "Change application preferences\nChange Preferences"},
        {CPXApp::kLoggerLaunch, "&Launch...\tCtrl+L", "Launch a single logger\nLaunch (Ctrl+L)"},
        {CPXApp::kLoggerReadout, "&Readout\tCtrl+R",
         "Readout a logger or Vexo Ferrix\nReadout Logger (Ctrl+R)"},
        {CPXApp::kGetStatus, "Get Status...", ""},
        {CPXApp::kVexoFerrixReadout, "&Vexo Ferrix Readout\tCtrl+R",
         "Offload data from a Vexo Ferrix\nOffload Vexo Ferrix (Ctrl+R)"},
        {CPXApp::kOpticFerrixReadout, "Optic &Ferrix Readout\tCtrl+U",
         "Readout Optic Ferrix\nReadout Optic Ferrix (Ctrl+U)"},
        {CPXApp::kReadArchives, "Read Vexo Pro &Archives\tCtrl+A",
         "Readout archived data from a Vexo Pro\nReadout Vexo Pro Archives (Ctrl+A)"},
        {CPXApp::kMultipleLaunch, "&Multiple launch...\tCtrl+M",
         "Launch multiple loggers\nMulti-Launch (Ctrl+M)"},
        {CPXApp::kReadoutWagonet, "R&eadout Wagonet\tCtrl+E",
         "Offload data from Wagonet for PalmOS\nOffload Wagonet (Ctrl+E)"},
        {CPXApp::kViewDetails, "View &Details", "Show or hide view details\nToggle View Details"},
        {CPXApp::kHelpContents, "&Contents\tF1", "Display help contents\nHelp contents"},
        {CPXApp::kTestPort, "&Test Port...\tCtrl+T", "Test the port and cable\nTest port (Ctrl+T)"},
        {CPXApp::kAppAbout, "&About Pallix Pro 4...", "About Pallix Pro\nAbout"},
        {kReadoutLogBar, "&Readout Log", "Show or hide the readout log\nToggle Readout Log"},
        {kToolBar, "&Tool Bar", "Show or hide the tool bar\nToggle Tool Bar"},
        {kStatusBar, "&Status Bar", "Show or hide the status bar\nToggle Status Bar"},
        // The graph windows' commands, served by the active one.
        {CGraphDoc::kExportExcelText, "Microsoft &Excel Text...",
         "Export to Excel text\nExcel Text"},
        {CGraphDoc::kExportExcelFile, "&Microsoft Excel Spreadsheet...",
         "Export to an Excel spreadsheet\nExcel Spreadsheet"},
        {CGraphDoc::kExportLotus, "&Lotus 123...", "Export to Lotus 123 text\nLotus 123"},
        {CGraphDoc::kExportCustom, "&Custom...", "Export with your own settings\nCustom Export"},
        {CGraphDoc::kInsertSeries, "Insert &Series From Datafile...",
         "Insert the series of another data file\nInsert Series"},
        {CGraphDoc::kPrintInfo, "Print &Info...", "Print the series information\nPrint Info"},
        {CGraphDoc::kPrintData, "Print &Data...", "Print the data\nPrint Data"},
        {CGraphView::kFilePrint, "&Print Graph...\tCtrl+P", "Print the graph\nPrint (Ctrl+P)"},
        {CGraphView::kFilePrintPreview, "Print Pre&view", "Show the printed page\nPrint Preview"},
        {CGraphView::kEditCopy, "&Copy\tCtrl+C", "Copy the graph to the clipboard\nCopy (Ctrl+C)"},
        {CGraphView::kConnectAllPoints, "&Connect All Points\tF4",
         "Connect all points\nConnect All Points (F4)"},
        {CGraphView::kMarkAllPoints, "&Mark All Points\tF6", "Mark all points\nPoint Symbols (F6)"},
        {CGraphView::kOriginalPlot, "Ori&ginal Plot\tF9",
         "Back to the original plot\nPlot Reset (F9)"},
        {CGraphView::kToolArrowCmd, "&Arrow", "Select parts of the graph\nArrow"},
        {CGraphView::kToolZoomCmd, "&Zoom", "Zoom in and out\nZoom"},
        {CGraphView::kToolHandCmd, "&Hand\tSpace", "Move the graph\nHand"},
        {CGraphView::kToolCrosshairCmd, "&Crosshair", "Read values off the graph\nCrosshair"},
    };
    for (const Item& item : items) {
        QAction* action =
            MakeAction(item.id, QString::fromLatin1(item.text), QString::fromLatin1(item.prompt));
        // The id picks the receiver: the active view, its document, or the application for the
        // rest. The three bar toggles get no trigger here; OnCreate connects them to their bars
        // once those exist.
        const int id = item.id;
        if (IsViewCommand(id)) {
            // The graph window's own keys serve it while it has the focus.
            action->setShortcutContext(Qt::WidgetShortcut);
            connect(action, &QAction::triggered, this, [this, id] { RunViewCommand(id); });
        } else if (IsDocumentCommand(id)) {
            connect(action, &QAction::triggered, this, [this, id] { RunDocumentCommand(id); });
        } else if (id == kReadoutLogBar || id == kToolBar || id == kStatusBar) {
            action->setCheckable(true);
        } else {
            connect(action, &QAction::triggered, this, [this, id] { app_.RunCommand(id); });
        }
    }
    // UpdateCommandStates copies check marks only to checkable actions, so a view command with an
    // on and off state must be listed here. The casts give the braced list a single element type.
    for (int id : {int(CGraphView::kConnectAllPoints), int(CGraphView::kMarkAllPoints),
                   int(CGraphView::kToolArrowCmd), int(CGraphView::kToolZoomCmd),
                   int(CGraphView::kToolHandCmd), int(CGraphView::kToolCrosshairCmd),
                   int(CPXApp::kViewDetails)})
        actions_[id]->setCheckable(true);
    for (int id : {CGraphView::kConnectAllPoints, CGraphView::kMarkAllPoints,
                   CGraphView::kOriginalPlot, CGraphView::kToolArrowCmd, CGraphView::kToolZoomCmd,
                   CGraphView::kToolHandCmd, CGraphView::kToolCrosshairCmd, CGraphView::kEditCopy,
                   CGraphView::kFilePrint, CGraphView::kFilePrintPreview})
        actions_[id]->setIcon(DrawIcon(id));
    for (int id : {int(CPXApp::kFileOpen), int(CPXApp::kLoggerLaunch), int(CPXApp::kLoggerReadout),
                   int(CPXApp::kViewDetails), int(CPXApp::kHelpContents), int(kReadoutLogBar),
                   int(CGraphDoc::kExportExcelText), int(CGraphDoc::kExportExcelFile),
                   int(CGraphDoc::kExportCustom)})
        actions_[id]->setIcon(DrawIcon(id));

    // The Delete key is the readout-log bar's own, while it has the focus.
    auto* credits = new QAction(this);
    credits->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_C));
    connect(credits, &QAction::triggered, this, [this] { app_.OnCredits(); });
    addAction(credits);
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, [this] { app_.OnHelpContents(); });
    addAction(help);
    // The table gave this action F1, which on Windows and Linux is also the standard help key of
    // the action above. It is cleared here, since two holders would make the key ambiguous.
    actions_[CPXApp::kHelpContents]->setShortcut({});
}

// Builds one full set of menus; OnCreate calls it once for the bar without a graph window and once
// for the bar with one. Both sets share the actions, so a state set on an action shows in both.
// The frame owns the menus, which therefore survive the clearing of the menu bar when ShowMenuBar
// swaps the sets.
void CPXMainFrame::BuildMenus(MenuBarSet& set, bool document) {
    auto add = [&](const char* title) {
        auto* menu = new QMenu(QString::fromLatin1(title), this);
        set.menus.push_back(menu);
        return menu;
    };
    QMenu* file = add("&File");
    file->addAction(actions_[CPXApp::kFileOpen]);
    if (document) {
        QAction* close = file->addAction(QStringLiteral("&Close"));
        connect(close, &QAction::triggered, this, [this] {
            if (QMdiSubWindow* child = mdi_->activeSubWindow()) child->close();
        });
        file->addAction(actions_[CPXApp::kCloseAll]);
        file->addSeparator();
        QMenu* exportMenu = file->addMenu(QStringLiteral("&Export"));
        for (int id : {CGraphDoc::kExportExcelText, CGraphDoc::kExportExcelFile,
                       CGraphDoc::kExportLotus, CGraphDoc::kExportCustom})
            exportMenu->addAction(actions_[id]);
        file->addAction(actions_[CGraphDoc::kInsertSeries]);
        file->addSeparator();
        file->addAction(actions_[CGraphView::kFilePrint]);
        file->addAction(actions_[CGraphView::kFilePrintPreview]);
        file->addAction(actions_[CGraphDoc::kPrintInfo]);
        file->addAction(actions_[CGraphDoc::kPrintData]);
    }
    file->addAction(actions_[CPXApp::kFilePrintSetup]);
    file->addSeparator();
    QMenu* recent = file->addMenu(QStringLiteral("Recent &Files"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { RefillRecentMenu(recent); });
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = add("&Edit");
    if (document) edit->addAction(actions_[CGraphView::kEditCopy]);
    edit->addAction(actions_[CPXApp::kEditPreferences]);

    if (document) {
        set.plot = add("&Plot");
        QMenu* tools = add("&Tools");
        for (int id : {CGraphView::kToolArrowCmd, CGraphView::kToolZoomCmd,
                       CGraphView::kToolHandCmd, CGraphView::kToolCrosshairCmd})
            tools->addAction(actions_[id]);
    }

    set.logger = add("L&ogger");
    for (int id : {CPXApp::kLoggerLaunch, CPXApp::kLoggerReadout, CPXApp::kGetStatus,
                   CPXApp::kVexoFerrixReadout, CPXApp::kOpticFerrixReadout, CPXApp::kReadArchives,
                   CPXApp::kMultipleLaunch, CPXApp::kReadoutWagonet})
        set.logger->addAction(actions_[id]);
    set.logger->addSeparator();

    QMenu* window = add("&Window");
    if (document) {
        // Another window on the active document; the context menu's item comes here too.
        QAction* newWindow = window->addAction(QStringLiteral("&New Window"));
        newWindow->setData(int(CGraphView::kWindowNew));
        connect(newWindow, &QAction::triggered, this, [this] {
            if (CPXChildFrame* child = ActiveChild()) host_->OpenNewWindow(*child->GetDocument());
        });
        // Adds a window that shares the document's data, then numbers all windows on that data,
        // the first one included: a second window on run.txt turns the titles into run.txt:1 and
        // run.txt:2, in the order Children() returns them.
        host_->SetNewWindowHandler([this](CGraphDoc& doc) {
            const QString name = QFileInfo(doc.GetPathName()).fileName();
            AddChild(doc.NewWindowDocument());
            // The windows of one document are told apart by their number.
            int number = 0;
            for (CPXChildFrame* other : Children())
                if (other->GetDocument()->SharesDataWith(doc))
                    other->setWindowTitle(QStringLiteral("%1:%2").arg(name).arg(++number));
        });
        window->addAction(actions_[CPXApp::kCloseAll]);
        QAction* cascade = window->addAction(QStringLiteral("&Cascade"));
        connect(cascade, &QAction::triggered, mdi_, &QMdiArea::cascadeSubWindows);
        QAction* tile = window->addAction(QStringLiteral("&Tile"));
        connect(tile, &QAction::triggered, mdi_, &QMdiArea::tileSubWindows);
        window->addSeparator();
    }
    window->addAction(actions_[kToolBar]);
    window->addAction(actions_[kStatusBar]);
    QMenu* logMenu = window->addMenu(QStringLiteral("Readout &Log"));
    logMenu->addAction(actions_[kReadoutLogBar]);
    logMenu->addSeparator();
    // The numbers are CLogDialogBar's kId constants in menu order: open log, export, open
    // selected, insert, delete selected, clear all. The bar must exist before the menus are built,
    // or these items are left out.
    for (int id : {32821, 40021, 40020, 32819, 32817, 32820})
        if (logBar_ && logBar_->GetAction(id)) logMenu->addAction(logBar_->GetAction(id));
    window->addAction(actions_[CPXApp::kViewDetails]);

    QMenu* help = add("&Help");
    help->addAction(actions_[CPXApp::kHelpContents]);
    help->addAction(actions_[CPXApp::kTestPort]);
    help->addSeparator();
    QAction* about = help->addAction(document ? QStringLiteral("&About Pallix Pro...")
                                              : QStringLiteral("&About Pallix Pro 4..."));
    about->setStatusTip(actions_[CPXApp::kAppAbout]->statusTip());
    connect(about, &QAction::triggered, this, [this] { app_.OnAppAbout(); });

    for (QMenu* menu : set.menus)
        connect(menu, &QMenu::aboutToShow, this, [this] { OnInitMenu(); });
}

void CPXMainFrame::BuildToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("Tool Bar"), this);
    // QMainWindow's saveState() and restoreState() recognise a tool bar by its object name, so a
    // changed name would no longer match the layouts already stored.
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setIconSize(QSize(20, 20));
    const int layout[] = {CPXApp::kFileOpen,
                          0,
                          CGraphDoc::kExportExcelText,
                          CGraphDoc::kExportExcelFile,
                          CGraphDoc::kExportCustom,
                          0,
                          CGraphView::kFilePrintPreview,
                          CGraphView::kFilePrint,
                          0,
                          CPXApp::kLoggerLaunch,
                          CPXApp::kLoggerReadout,
                          0,
                          CGraphView::kConnectAllPoints,
                          CGraphView::kMarkAllPoints,
                          0,
                          CGraphView::kOriginalPlot,
                          0,
                          CGraphView::kToolArrowCmd,
                          CGraphView::kToolZoomCmd,
                          CGraphView::kToolHandCmd,
                          CGraphView::kToolCrosshairCmd,
                          0,
                          kReadoutLogBar,
                          CPXApp::kViewDetails,
                          0,
                          CPXApp::kHelpContents};
    for (int id : layout) {
        if (id == 0)
            toolBar_->addSeparator();
        else
            toolBar_->addAction(actions_[id]);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

// Returns false when the log bar's Create does, that is, when the user chose to quit instead of
// picking a log. The menus do not exist then, so the caller must not go on with this frame.
bool CPXMainFrame::OnCreate() {
    BuildActions();
    statusBar()->showMessage(QStringLiteral("Ready"));
    BuildToolBar();
    logBar_ = new CLogDialogBar(this);
    logBar_->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::BottomDockWidgetArea, logBar_);
    logBar_->SetOpenDatafile([this](const QString& path) { return app_.OpenDatafile(path); });
    if (!logBar_->Create()) return false;

    auto bindToggle = [this](int id, QWidget* bar) {
        QAction* action = actions_[id];
        // isVisibleTo(this) tells whether the bar would show together with the frame, while
        // isVisible() says no for as long as the frame itself is hidden. The mark is set before
        // the connection is made, so setting it moves no bar.
        action->setChecked(bar->isVisibleTo(this));
        connect(action, &QAction::toggled, bar, &QWidget::setVisible);
    };
    bindToggle(kToolBar, toolBar_);
    bindToggle(kStatusBar, statusBar());
    bindToggle(kReadoutLogBar, logBar_);
    // The log bar can also be closed from its own title bar, and this keeps the check mark in
    // step. Setting an unchanged mark emits nothing, so the two connections do not set each other
    // off.
    connect(logBar_, &QDockWidget::visibilityChanged, this,
            [this] { actions_[kReadoutLogBar]->setChecked(logBar_->isVisibleTo(this)); });

    BuildMenus(plainMenus_, false);
    BuildMenus(documentMenus_, true);
    ShowMenuBar(false);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &CPXMainFrame::OnSubWindowActivated);

    RestorePlacement();
    // The details window was made with this frame, before the frame had its place.
    if (CViewInfoDlg* panel = host_->GetPanel()) {
        panel->move(geometry().center() - panel->rect().center());
        panel->RestoreWindowRect();
    }
    auto& store = platform::SettingsStore::Profile();
    // The layout is binary and is therefore stored as base64 text. It is restored only after the
    // bars have been added, because restoreState() can place only bars that the window already
    // has.
    const std::string state = store.GetProfileString(kBarSection, "State", "");
    if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
    // restoreState() may have shown or hidden these bars, so their marks are set again from the
    // result. The status bar is not part of that layout and keeps the mark from bindToggle.
    actions_[kToolBar]->setChecked(!toolBar_->isHidden());
    actions_[kReadoutLogBar]->setChecked(!logBar_->isHidden());
    UpdateCommandStates();
    return true;
}

void CPXMainFrame::RestorePlacement() {
    // Without a stored place the window starts large, centred on its screen.
    QRect current(60, 40, 1000, 700);
    // The default takes four fifths of the free screen area: 1920 x 1040 gives a centred window of
    // 1536 x 832. Without a screen the fixed rectangle above is used.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        current.setSize(QSize(area.width() * 4 / 5, area.height() * 4 / 5));
        current.moveCenter(area.center());
    }
    auto& store = platform::SettingsStore::Profile();
    const int left =
        store.GetProfileInt(kPlacementSection, "rcNormalPosition.left", current.left());
    const int top = store.GetProfileInt(kPlacementSection, "rcNormalPosition.top", current.top());
    // The stored right edge is left plus width, one more than QRect::right() returns, and the
    // bottom likewise: left 100 and width 800 store 900, and 900 - 100 gives 800 back. SaveState
    // must write the edges the same way, or the window shrinks a little at each start.
    const int right = store.GetProfileInt(kPlacementSection, "rcNormalPosition.right",
                                          current.left() + current.width());
    const int bottom = store.GetProfileInt(kPlacementSection, "rcNormalPosition.bottom",
                                           current.top() + current.height());
    if (right > left && bottom > top) setGeometry(QRect(left, top, right - left, bottom - top));
    // Only the normal rectangle is stored, so the window starts neither maximised nor minimised.
    setWindowState(Qt::WindowNoState);
}

// Does its work once; a later call returns true and writes nothing. The first call returns whether
// the log was saved, or true when there is no log bar.
bool CPXMainFrame::SaveState() {
    if (stateSaved_) return true;
    stateSaved_ = true;
    auto& store = platform::SettingsStore::Profile();
    // While the window is maximised or minimised, geometry() is not the place it would be restored
    // to, so the normal geometry is stored instead.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    store.WriteProfileInt(kPlacementSection, "rcNormalPosition.left", normal.left());
    store.WriteProfileInt(kPlacementSection, "rcNormalPosition.top", normal.top());
    store.WriteProfileInt(kPlacementSection, "rcNormalPosition.right",
                          normal.left() + normal.width());
    store.WriteProfileInt(kPlacementSection, "rcNormalPosition.bottom",
                          normal.top() + normal.height());
    store.WriteProfileString(kBarSection, "State", saveState().toBase64().toStdString());
    return logBar_ ? logBar_->SaveLogAtExit() : true;
}

// The layout is written while the bars are still in place, and the log is saved before the graph
// windows close. A failed save does not stop the close; SaveLogAtExit has reported it by then.
void CPXMainFrame::closeEvent(QCloseEvent* event) {
    SaveState();
    CloseAllDocuments();
    QMainWindow::closeEvent(event);
}

void CPXMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Restored from minimised: View Details comes back only when it is checked.
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) {
            if (CViewInfoDlg* panel = app_.GetViewDetails())
                panel->setVisible(app_.IsViewDetailsShown());
            activateWindow();
        }
    }
}

bool CPXMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::ApplicationFontChange)
        app_.OnSystemSettingsChanged();
    return QMainWindow::event(event);
}

void CPXMainFrame::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

// The paths are taken first, as the event's data is valid only during the drop. The window is then
// activated, because a drag leaves the source program in front. The result of OpenDatafile is not
// looked at, so one file that fails does not stop the rest.
void CPXMainFrame::dropEvent(QDropEvent* event) {
    const QStringList paths = TakeDroppedFiles(event);
    activateWindow();
    for (const QString& path : paths) app_.OpenDatafile(path);
}

CPXChildFrame* CPXMainFrame::ActiveChild() const {
    return dynamic_cast<CPXChildFrame*>(mdi_->activeSubWindow());
}

std::vector<CPXChildFrame*> CPXMainFrame::Children() const {
    std::vector<CPXChildFrame*> children;
    for (QMdiSubWindow* window : mdi_->subWindowList())
        if (auto* child = dynamic_cast<CPXChildFrame*>(window)) children.push_back(child);
    return children;
}

// A desktop's cascade: each new window one title bar down and right of the last, back at
// the corner once it would pass the area's edge, and never larger than the area. Placed
// once shown, as the work area places a window of its own accord when it shows it.
void CPXMainFrame::PlaceNewChild(QMdiSubWindow& child) const {
    const QSize area = mdi_->viewport()->size();
    // Three fifths of the area, at least 420 x 300 but never more than the area: 1000 x 700 gives
    // 600 x 420, while 400 x 250 gives 400 x 250, because the outer min overrides the lower limit.
    const QSize size(std::min(std::max(420, area.width() * 3 / 5), area.width()),
                     std::min(std::max(300, area.height() * 3 / 5), area.height()));
    QPoint at(0, 0);
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
    // Walks back from the newest window to the first other one that is neither hidden nor
    // minimised and steps on from there. If there is none, the new window stays in the corner.
    for (auto last = windows.rbegin(); last != windows.rend(); ++last) {
        if (*last == &child || (*last)->isHidden() || (*last)->isMinimized()) continue;
        const int step = std::max(child.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                             &child),
                                  16);
        at = (*last)->pos() + QPoint(step, step);
        // With a 600 x 420 window in 1000 x 700 and a step of 24, the twelfth window sits at (264,
        // 264), since 264 + 420 = 684 still fits. The next one would start at 288 and end at 708,
        // so it returns to the corner.
        if (at.x() + size.width() > area.width() || at.y() + size.height() > area.height())
            at = QPoint(0, 0);
        break;
    }
    child.setGeometry(QRect(at, size));
}

// Takes over the document; the new child frame owns it, and the work area owns the frame.
// Activating the frame at the end leads to OnSubWindowActivated, which brings up the document
// menus when this is the first graph window.
CPXChildFrame* CPXMainFrame::AddChild(std::unique_ptr<CGraphDoc> doc) {
    auto* child = new CPXChildFrame(std::move(doc));
    mdi_->addSubWindow(child);
    // After the work area's own handling of the state, which puts the name in brackets
    // after whatever the title was.
    connect(child, &QMdiSubWindow::windowStateChanged, this, &CPXMainFrame::UpdateFrameTitle,
            Qt::QueuedConnection);
    connect(child, &QWidget::windowTitleChanged, this, &CPXMainFrame::UpdateFrameTitle,
            Qt::QueuedConnection);
    const QString title = QFileInfo(child->GetDocument()->GetPathName()).fileName();
    child->setWindowTitle(title);
    child->show();
    PlaceNewChild(*child);
    mdi_->setActiveSubWindow(child);
    return child;
}

// subWindowList() returns a copy, so deleting while looping is allowed. close() runs the window's
// closeEvent, but WA_DeleteOnClose deletes only later, from the event loop; the direct delete
// ensures that windows and documents are gone on return. Qt drops the pending deletion of an
// object destroyed earlier.
void CPXMainFrame::CloseAllDocuments() {
    for (QMdiSubWindow* child : mdi_->subWindowList()) {
        child->close();
        delete child;
    }
}

// Returns null for an id without an action. find() leaves the map as it is, where operator[] would
// add a null entry for UpdateCommandStates to run into.
QAction* CPXMainFrame::GetAction(int id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

QMenu* CPXMainFrame::LoggerMenu() const {
    return documentMenuUp_ ? documentMenus_.logger : plainMenus_.logger;
}

void CPXMainFrame::ShowMenuBar(bool document) {
    MenuBarSet& set = document ? documentMenus_ : plainMenus_;
    // Set before the applet host is called, so that LoggerMenu() already answers with the Logger
    // menu of the set being shown.
    documentMenuUp_ = document;
    menuBar()->clear();
    for (QMenu* menu : set.menus) menuBar()->addMenu(menu);
    // Done once per set: the menus live on between swaps, and the flag keeps the applet host from
    // running again for a set that was shown before.
    if (!set.appletsBuilt) {
        app_.GetAppletHost().BuildAppletMenu(menuBar());
        set.appletsBuilt = true;
    }
}

// The work area passes null when it is left without an active window, and the plain menus then go
// up. The menu bar is refilled only when the kind changes, so moving between two graph windows
// leaves it alone.
void CPXMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
    const bool document = window != nullptr;
    if (document != documentMenuUp_) ShowMenuBar(document);
    UpdateFrameTitle();
    if (auto* child = dynamic_cast<CPXChildFrame*>(window)) {
        host_->SetLastGraphWindow(child->GetView());
        child->GetDocument()->ShowViewDetails(false);
    }
    UpdateCommandStates();
}

void CPXMainFrame::UpdateFrameTitle() {
    // A maximised graph window shares this frame: its name is shown once, in brackets.
    const QString title = QString::fromLatin1(CPXApp::kFrameTitle);
    // For a child titled run.txt the part after the dash is "[run.txt]" while it is maximised and
    // "run.txt" otherwise. Both names go through one arg() call, so a "%1" within a file name is
    // not taken for a placeholder.
    const QMdiSubWindow* child = mdi_->activeSubWindow();
    if (!child)
        setWindowTitle(title);
    else if (child->isMaximized())
        setWindowTitle(QStringLiteral("%1 - [%2]").arg(title, child->windowTitle()));
    else
        setWindowTitle(QStringLiteral("%1 - %2").arg(title, child->windowTitle()));
}

// Runs before a menu of either set opens. The command states are refreshed even without a graph
// window; with one, the Plot menu is emptied and refilled from the active view, so its items match
// the graph in front and do not pile up.
void CPXMainFrame::OnInitMenu() {
    UpdateCommandStates();
    CPXChildFrame* child = ActiveChild();
    if (!child || !documentMenus_.plot) return;
    CGraphView* view = child->GetView();
    QMenu* plot = documentMenus_.plot;
    plot->clear();
    view->AddPlotMenuItems(*plot);
    view->OnInitMenu(plot);
}

void CPXMainFrame::UpdateCommandStates() {
    CPXChildFrame* child = ActiveChild();
    CGraphView* view = child ? child->GetView() : nullptr;
    // The view brings its own actions up to date first, because the loop below copies from them.
    if (view) view->UpdateCommandStates();
    for (auto& [id, action] : actions_) {
        if (IsViewCommand(id)) {
            // With no active view, or no such action in it, the command ends up disabled and, if
            // checkable, unchecked.
            QAction* own = view ? view->GetAction(id) : nullptr;
            action->setEnabled(own && own->isEnabled());
            // setChecked() emits toggled but not triggered, and view commands are connected to
            // triggered, so copying a mark does not run the command.
            if (action->isCheckable()) action->setChecked(own && own->isChecked());
        } else if (IsDocumentCommand(id)) {
            action->setEnabled(child != nullptr);
        }
    }
    actions_[CPXApp::kViewDetails]->setChecked(app_.IsViewDetailsShown());
    actions_[CPXApp::kCloseAll]->setEnabled(child != nullptr);
}

// Qt has already flipped a checkable action's mark when it triggers. The refresh afterwards sets
// the mark to what the view really holds, for instance when the current tool is clicked again.
void CPXMainFrame::RunViewCommand(int id) {
    if (CPXChildFrame* child = ActiveChild()) child->GetView()->RunCommand(id);
    UpdateCommandStates();
}

void CPXMainFrame::RunDocumentCommand(int id) {
    CPXChildFrame* child = ActiveChild();
    if (!child) return;
    CGraphDoc* doc = child->GetDocument();
    switch (id) {
        case CGraphDoc::kExportExcelText:
            doc->OnExportExcelText();
            break;
        case CGraphDoc::kExportExcelFile:
            doc->OnExportExcelFile();
            break;
        case CGraphDoc::kExportLotus:
            doc->OnExportLotus();
            break;
        case CGraphDoc::kExportCustom:
            doc->OnExportCustom();
            break;
        case CGraphDoc::kInsertSeries:
            doc->OnInsertSeries();
            break;
        case CGraphDoc::kPrintInfo:
            doc->OnPrintInfo();
            break;
        case CGraphDoc::kPrintData:
            doc->OnPrintData();
            break;
        default:
            break;
    }
}

// Puts the path first and removes any older mention of it: opening C with A, B, C listed gives C,
// A, B. An eleventh path pushes out the oldest.
void CPXMainFrame::AddRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    // Absolute paths let one file reached through different relative paths match its earlier
    // entry. The match is exact, so letter case counts.
    const QString full = QFileInfo(path).absoluteFilePath();
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kRecentFileCount) files.removeLast();
    auto& store = platform::SettingsStore::Profile();
    // All ten keys are written each time. Those past the end of the list get an empty string,
    // which RecentFiles() skips, so no old path stays behind.
    for (int i = 0; i < kRecentFileCount; ++i)
        store.WriteProfileString(kRecentSection, "File" + std::to_string(i + 1),
                                 i < files.size() ? files[i].toStdString() : std::string());
}

QStringList CPXMainFrame::RecentFiles() const {
    QStringList files;
    auto& store = platform::SettingsStore::Profile();
    for (int i = 0; i < kRecentFileCount; ++i) {
        const std::string file =
            store.GetProfileString(kRecentSection, "File" + std::to_string(i + 1), "");
        if (!file.empty()) files << QString::fromStdString(file);
    }
    return files;
}

void CPXMainFrame::RefillRecentMenu(QMenu* menu) {
    menu->clear();
    const QStringList files = RecentFiles();
    int number = 1;
    for (const QString& file : files) {
        QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(file));
        // The path is captured by value, because the list it comes from is gone by the time the
        // item is clicked.
        connect(item, &QAction::triggered, this, [this, file] { app_.OpenDatafile(file); });
    }
    menu->setEnabled(!files.isEmpty());
}

}  // namespace pallix
