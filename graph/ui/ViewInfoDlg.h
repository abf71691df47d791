// The "View Details" panel: the description tree of every series of a graph above, and the
// graph's merged data rows below in a list that holds only the lines it shows, with a
// scroll bar of its own walking the rows. It tells the graph window it is bound to which
// row the user picks; the window can scroll it to a row.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graph/LSeriesGroup.h"
#include "services/DialogMgr.h"

class QFrame;
class QMenu;

namespace pallix {

class CNAryNode;
class CNAryTree;
class LGView;

// Runs a context menu at a screen position and gives the chosen action (null for none);
// tests replace it.
using DetailsMenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;

// The small picture a particular description opens instead of being copied.
class CPictureDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 32766;
    static constexpr int kBitmap = 32767;

    explicit CPictureDlg(QWidget* parent = nullptr);
    // Bitmap 32767, drawn.
    static QImage Picture();
};

class CSeriesHeritageTreeCtrl : public QTreeWidget {
    Q_OBJECT
  public:
    static constexpr int kMenu = 218;
    enum Command : int { kExpandAll = 32832, kCopy = 32841 };
    // Icons by resource id.
    enum Icon : int {
        kIconOpenHeading = 206,
        kIconClosedHeading = 207,
        kIconItem = 208,
        kIconData = 209,
        kIconSeries = 210,
        kIconTag = 305,
    };
    // The entry whose value opens the picture instead of being copied.
    static constexpr char kPictureLabel[] = "Description";
    static constexpr char kPictureValue[] = "COBALT MOTHS GLIDE OVER QUIET ROOFTOPS";
    static constexpr int kCopyLimit = 255;
    // The least widths of the columns; a longer text widens its column.
    static constexpr int kPropertyWidth = 250;
    static constexpr int kValueWidth = 500;

    explicit CSeriesHeritageTreeCtrl(QWidget* parent = nullptr);

    // Not owned; each must live until the tree is emptied.
    virtual void AddTree(CNAryTree* tree);
    // Forgets the trees and deletes every item.
    void ClearTrees();
    const std::vector<CNAryTree*>& GetTrees() const { return trees_; }
    // Inserts the shown entries of every tree, then opens the first root item.
    void FillTree();
    void Refresh();

    void OnExpandAll();
    // The selected item as "label: value"; the picture for the one entry that has it.
    void OnCopy();
    // The text OnCopy puts on the clipboard for an item.
    static QString CopyText(const QTreeWidgetItem& item);
    static QIcon IconFor(int id);
    void SetMenuRunner(DetailsMenuRunner runner) { menuRunner_ = std::move(runner); }
    // Opens the context menu at a point of the tree; (-1, -1) for the keyboard.
    void ShowContextMenu(QPoint pos);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void InsertNode(const CNAryNode& node, QTreeWidgetItem* parent);
    void UpdateHeadingIcon(QTreeWidgetItem* item);
    // Widens the columns to the texts of every item, shown or folded away.
    void SizeColumns();

    std::vector<CNAryTree*> trees_;
    DetailsMenuRunner menuRunner_;
};

class CSeriesHeritageDatalistCtrl : public QTableWidget {
    Q_OBJECT
  public:
    static constexpr int kMenu = 304;
    enum Command : int { kCopy = 32840 };
    static constexpr int kCopyLimit = 1023;
    // Lines a page of the list holds as the panel makes it; one fewer are used.
    static constexpr int kLinesPerPage = 11;
    static constexpr char kNoPoint[] = "...";
    // A cursor is kept every so many rows, so that a move anywhere walks at most this far.
    static constexpr std::int32_t kCheckpointSpacing = 256;

    explicit CSeriesHeritageDatalistCtrl(QWidget* parent = nullptr);
    ~CSeriesHeritageDatalistCtrl() override;

    // The scroll bar beside the list that walks the rows (not owned).
    void SetScrollBar(QScrollBar* bar);
    QScrollBar* GetScrollBar() const { return bar_; }

    // Resets, then takes as many lines as a page holds less one.
    virtual void InitRows();
    void ResetContents();
    // Binds the graph and the window told of the rows chosen (either may be null) and
    // takes the group's rows and state texts.
    void Fill(LGView* graph, QWidget* notifyWindow);
    // Columns, scroll bar and lines for the bound group.
    void UpdateRows();
    void ScrollToRow(std::int32_t row);
    void Refresh();
    // When the graph changed its series without the list being filled again, its rows
    // are no longer there to read: the list lets them go and says so.
    bool DropGoneGroup();
    void OnCopy();
    // The selected line as "date time" and a tab before each series' text.
    QString CopyText() const;

    // Scrolls as the scroll bar's actions do, and as a turn of the wheel by notches
    // (forward positive) with the keyboard's modifiers.
    void ScrollTo(std::int32_t position);
    void Wheel(int notches, Qt::KeyboardModifiers modifiers);

    LGView* GetView() const { return view_; }
    LSeriesGroup* GetGroup() const { return group_; }
    QWidget* GetNotifyWindow() const { return notify_; }
    void SetNotifyWindow(QWidget* window) { notify_ = window; }
    std::uint16_t GetSeriesCount() const { return seriesCount_; }
    std::int32_t GetTotalRows() const { return totalRows_; }
    std::int32_t GetTopRow() const { return topRow_; }
    std::int32_t GetVisibleRows() const { return visibleRows_; }
    // The selected line, -1 for none.
    int GetSelectedLine() const;
    // Whole lines the list can show at its height.
    int GetCountPerPage() const;
    // The height at which a page holds the given lines.
    int HeightForLines(int lines) const;
    void SetMenuRunner(DetailsMenuRunner runner) { menuRunner_ = std::move(runner); }
    void ShowContextMenu(QPoint pos);

  signals:
    // A line holding a row was clicked: its merged row.
    void rowClicked(int row);
    // Scrolling ended with a line of a row selected: that row.
    void scrollEnded(int row);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct StateTexts {
        std::string open;
        std::string closed;
    };

    void FillLines();
    void FillLine(int line, std::int32_t row, const std::string& dateFormat,
                  const std::string (&timeFormats)[2], char separator);
    void SetCell(int line, int column, const QString& text);
    // Widens each column to its heading and the texts of its lines; scrolling never
    // narrows a column.
    void WidenColumns();
    void MoveCursorTo(std::int32_t row);
    void NotifyScrollEnded();
    void SetScrollPosition(std::int32_t position);

    QPointer<QWidget> notify_;
    std::vector<std::optional<StateTexts>> stateTexts_;
    LSeriesMap cursor_;
    // The cursor at every kCheckpointSpacing-th row.
    std::vector<LSeriesMap> checkpoints_;
    LGView* view_ = nullptr;
    LSeriesGroup* group_ = nullptr;
    // The address alone may be a new group's once the bound one is freed.
    std::uint64_t groupSerial_ = 0;
    std::uint16_t seriesCount_ = 0;
    std::int32_t totalRows_ = 0;
    std::int32_t topRow_ = 0;
    std::int32_t visibleRows_ = 0;
    QPointer<QScrollBar> bar_;
    // Wheel turns short of a notch.
    int wheelRest_ = 0;
    // The scroll bar is being set from here, not by the user.
    bool settingBar_ = false;
    DetailsMenuRunner menuRunner_;
};

class CViewInfoDlg : public CDialogMgr {
    Q_OBJECT
  public:
    static constexpr int kIDD = 205;
    enum : int { kIdTree = 1011, kIdList = 1018, kIdScrollBar = 1019, kIdBox = 1023 };
    static constexpr char kCaption[] = "View Details";
    static constexpr char kPlacementSection[] = "ViewInfoDlg\\WndPos";
    static constexpr int kGap = 5;

    // Hidden until shown; centred on the parent, then where it was last.
    explicit CViewInfoDlg(QWidget* parent = nullptr);
    ~CViewInfoDlg() override;

    CSeriesHeritageTreeCtrl& GetTree() { return *tree_; }
    CSeriesHeritageDatalistCtrl& GetList() { return *list_; }
    QScrollBar& GetScrollBar() { return *bar_; }

    // Lays the panes out in the rectangle, unless it is empty.
    void LayoutPanes(const QRect& rect) override;
    // Gives the list the height of a page of so many lines and takes its lines afresh
    // (the panel is emptied).
    void SetListLines(int linesPerPage);
    // Runs a command of the context menus by id; false for any other.
    bool RunCommand(int id);
    void SetMenuRunner(const DetailsMenuRunner& runner);
    // The placement kept in the settings.
    using CDialogMgr::RestoreWindowRect;
    using CDialogMgr::SaveWindowRect;
    bool SaveWindowRect() { return SaveWindowRect(kPlacementSection); }
    bool RestoreWindowRect() { return RestoreWindowRect(kPlacementSection); }

  signals:
    void rowClicked(int row);
    void scrollEnded(int row);
    void shown();
    void hidden();
    // The user closed the panel: it only hides.
    void closedByUser();

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void OnPreferencesChanged(int code);
    // The tree above the list, the list with the scroll bar and the box beside it.
    void BuildPanes();

    CSeriesHeritageTreeCtrl* tree_ = nullptr;
    CSeriesHeritageDatalistCtrl* list_ = nullptr;
    QScrollBar* bar_ = nullptr;
    QFrame* box_ = nullptr;
};

}  // namespace pallix
