// Pallix's main window: the graph windows in its work area, the menus of the two menu
// bars (without and with a graph window), the tool bar, the status bar and the docked
// readout-log bar; it keeps for all graph windows the state they share and remembers its
// place and its bars' layout.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <map>
#include <memory>
#include <vector>

class QMdiArea;
class QMenu;
class QToolBar;

namespace pallix {

class CGraphDoc;
class CGraphView;
class CLogDialogBar;
class CPXApp;
class DetailsPanelHost;

// The frame of one graph document; closing it closes the document.
class CPXChildFrame : public QMdiSubWindow {
    Q_OBJECT
  public:
    CPXChildFrame(std::unique_ptr<CGraphDoc> doc, QWidget* parent = nullptr);
    ~CPXChildFrame() override;

    CGraphDoc* GetDocument() const { return doc_.get(); }
    CGraphView* GetView() const { return view_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

  private:
    std::unique_ptr<CGraphDoc> doc_;
    CGraphView* view_;
};

class CPXMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    // Commands of the frame and the readout-log bar.
    enum Command : int {
        kReadoutLogBar = 40019,
        kToolBar = 59392,
        kStatusBar = 59393,
    };
    static constexpr char kPlacementSection[] = "PXMainFrame\\WndPos";
    static constexpr char kBarSection[] = "PXMainFrame\\FrameState";

    explicit CPXMainFrame(CPXApp& app);
    ~CPXMainFrame() override;

    // Creation and restore; false when a bar cannot be made (the program then ends).
    bool OnCreate();

    QMdiArea* GetMdiArea() const { return mdi_; }
    CLogDialogBar* GetLogBar() const { return logBar_; }
    DetailsPanelHost& GetGraphHost() const { return *host_; }
    QToolBar* GetToolBar() const { return toolBar_; }
    // The graph window that is active, or null.
    CPXChildFrame* ActiveChild() const;
    std::vector<CPXChildFrame*> Children() const;
    // Adds a document's frame to the work area and shows it.
    CPXChildFrame* AddChild(std::unique_ptr<CGraphDoc> doc);
    // Closes every graph window without asking.
    void CloseAllDocuments();
    // The action of a command of the menus or the tool bar (of the bar in use).
    QAction* GetAction(int id) const;
    // Whether the document menu bar is up (a graph window is active).
    bool IsDocumentMenuUp() const { return documentMenuUp_; }
    // The Logger menu of the bar in use.
    QMenu* LoggerMenu() const;
    // The recent-file list.
    void AddRecentFile(const QString& path);
    QStringList RecentFiles() const;

    // Saves placement, bars and readout log; false when the log could not be saved.
    bool SaveState();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    struct MenuBarSet {
        std::vector<QMenu*> menus;
        QMenu* logger = nullptr;
        QMenu* plot = nullptr;
        bool appletsBuilt = false;
    };

    QAction* MakeAction(int id, const QString& text, const QString& prompt);
    void BuildActions();
    void BuildMenus(MenuBarSet& set, bool document);
    void BuildToolBar();
    void ShowMenuBar(bool document);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void UpdateFrameTitle();
    void PlaceNewChild(QMdiSubWindow& child) const;
    void UpdateCommandStates();
    void RefillRecentMenu(QMenu* menu);
    void RestorePlacement();
    void OnInitMenu();
    void RunViewCommand(int id);
    void RunDocumentCommand(int id);

    CPXApp& app_;
    QMdiArea* mdi_;
    QToolBar* toolBar_ = nullptr;
    CLogDialogBar* logBar_ = nullptr;
    std::unique_ptr<DetailsPanelHost> host_;
    std::map<int, QAction*> actions_;
    MenuBarSet plainMenus_;
    MenuBarSet documentMenus_;
    bool documentMenuUp_ = false;
    bool stateSaved_ = false;
};

}  // namespace pallix
