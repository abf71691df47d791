// The word-wrapping grid: rows growing with their cells' wrapped lines and the control
// with them, the line count's rule and limit, the columns refitted to the width after a
// border drag (by the mouse too), a refused selection, and editing a cell in the memo: the
// base's one-line editor never opens, focus given to the grid goes to the memo, and no
// selection shows beside it.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "applets/common/ui/WrapGrid.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::CountPixels;
using pallix::test::SaveScreenshot;

// Long enough to take more than two lines in the 150 pixel column of the fixture.
const QString kLong = QStringLiteral(
    "Water temperature logger in the north pond, moored at two metres below the surface");

// A move with no button held, which QTest cannot send.
void Hover(QWidget* widget, QPoint at) {
    // The event carries both the local and the global position. sendEvent delivers before it
    // returns, so the event may live on the stack.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QPoint Centre(const TWrapGrid& grid, int col, int row) { return grid.CellRect(col, row).center(); }

// A grid of 2 by 3 plain cells with wrapping on and the height following the rows. Painting does
// the measuring: a row takes its new height in the next grab, which is why the tests call it and
// drop the image.
class WrapGridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        grid.FixedCols = 0;
        grid.FixedRows = 0;
        grid.SetColCount(2);
        grid.SetRowCount(3);
        grid.SetColWidths(0, 90);
        grid.SetColWidths(1, 150);
        grid.resize(250, 100);
        grid.WordWrap = true;
        grid.AutoAdjustHeight = true;
        grid.Reset();
        grid.OnHeightChange = [this](TWrapGrid*) { ++heightChanges; };
        (void)grid.grab();
        // The grab above settles the rows, and the height changes it makes are not the test's own.
        heightChanges = 0;
    }
    TWrapGrid grid;
    int heightChanges = 0;
};

TEST_F(WrapGridTest, ARowGrowsWithItsWrappedLinesAndTheControlWithIt) {
    // A row of n lines is 24 + (n - 1) x h high: the first line fits into the plain height and
    // each further one adds a line height.
    const int h = TWrapGrid::LineHeight(grid.font());
    // Three rows of 24 and their lines, in a single border.
    EXPECT_EQ(grid.height(), 3 * 25 + 4);
    const int before = grid.height();

    grid.GetWrapCell(1, 0)->Text = QStringLiteral("two words");
    grid.GetWrapCell(0, 0)->Text = QStringLiteral("longer text here");
    // The row's count is the largest among its cells, not their sum.
    const int lines = grid.GetRowLineCount(0);
    EXPECT_EQ(lines, 2);
    (void)grid.grab();
    EXPECT_EQ(grid.RowHeights(0), 24 + h);
    EXPECT_EQ(grid.height(), before + h);
    EXPECT_EQ(heightChanges, 1);
    EXPECT_EQ(grid.CalculateHeight(), grid.height());
    // The actual height includes the one-pixel grid line of the row, which RowHeights leaves out.
    // A row past the last, as in the next check, counts as 0.
    EXPECT_EQ(grid.GetActualRowHeight(0), 25 + h);
    EXPECT_EQ(grid.GetActualRowHeight(3), 0);

    grid.GetWrapCell(1, 1)->Text = kLong;
    const int longLines = grid.GetCellLineCount(1, 1);
    EXPECT_GT(longLines, 2);
    (void)grid.grab();
    EXPECT_EQ(grid.RowHeights(1), 24 + (longLines - 1) * h);
    SaveScreenshot(grid, QStringLiteral("wrap-grid"));

    // No more lines than the limit; an empty cell has one.
    grid.SetWrapLimit(2);
    EXPECT_EQ(grid.GetCellLineCount(1, 1), 2);
    EXPECT_EQ(grid.GetCellLineCount(1, 2), 1);

    // Reset empties the cells and takes the rows and the control back.
    grid.Reset();
    EXPECT_TRUE(grid.GetWrapCell(1, 1)->Text.isEmpty());
    EXPECT_EQ(grid.RowHeights(0), 24);
}

TEST_F(WrapGridTest, WithoutWrappingNoRowChanges) {
    grid.WordWrap = false;
    grid.Reset();
    grid.GetWrapCell(1, 1)->Text = kLong;
    EXPECT_EQ(grid.GetCellLineCount(1, 1), 1);
    (void)grid.grab();
    EXPECT_EQ(grid.RowHeights(1), 24);
    EXPECT_EQ(heightChanges, 0);
}

TEST(WrapGridLook, FixedCellsSelectionOutlineAndIndicator) {
    QWidget window;
    // Declared after its parent, so it is destroyed first and takes itself off the window, which
    // would otherwise delete an object on the stack.
    TWrapGrid grid(&window);
    grid.WordWrap = true;
    grid.Reset();
    grid.resize(340, 140);
    grid.SetColWidths(0, 60);
    grid.GetWrapCell(1, 0)->Text = QStringLiteral("Serial");
    grid.GetWrapCell(2, 0)->Text = QStringLiteral("Description");
    grid.GetWrapCell(1, 1)->Text = QStringLiteral("52001");
    grid.GetWrapCell(2, 1)->Text = QStringLiteral("North pond, two metres down");
    grid.GetWrapCell(0, 1)->ShowIndicator = true;
    grid.GetWrapCell(0, 1)->IndicatorColor = Qt::green;
    grid.GetWrapCell(2, 1)->SelectBoxStyle = TSelectBox::osThickSolid;
    window.resize(360, 200);
    window.show();
    // Focus is only given in the active window, and the look of the selected cell is checked with
    // the focus in the grid.
    QApplication::setActiveWindow(&window);
    grid.setFocus();
    grid.SelectedCell(2, 1);
    EXPECT_TRUE(grid.hasFocus());
    (void)grid.grab();
    // The first paint may still change row heights, so the picture is taken from a second one.
    const QImage shown = grid.grab().toImage();
    // CellRect counts from the viewport and the image from the grid's outer corner, border
    // included, so each rectangle is shifted by this offset.
    const QPoint origin = grid.viewport()->pos();
    EXPECT_GT(CountPixels(shown, grid.CellRect(0, 0).translated(origin), grid.FixedColor), 100);
    EXPECT_GT(CountPixels(shown, grid.CellRect(0, 1).translated(origin), Qt::green), 10);
    EXPECT_GT(CountPixels(shown, grid.CellRect(2, 1).translated(origin), grid.SelectBoxColor), 100);
    pallix::test::SaveImage(shown, QStringLiteral("wrap-grid-fixed-and-selected"));
}

TEST(WrapGridRules, LinesAndLimits) {
    struct Case {
        int height;
        int lines;
    };
    // Only whole lines count, from 1 up to the limit of 20: with lines of 10 a height of 25 gives
    // 2, 0 still gives 1, and 500 would give 50 but stops at 20.
    for (const Case& c : std::vector<Case>{{0, 1}, {10, 1}, {25, 2}, {30, 3}, {500, 20}})
        EXPECT_EQ(TWrapGrid::LinesOf(c.height, 10, 20), c.lines) << c.height;
    TWrapGrid grid;
    for (const auto& [value, stored] : {std::pair{0, 1}, {-5, 1}, {500, 200}, {7, 7}}) {
        grid.SetWrapLimit(value);
        EXPECT_EQ(grid.WrapLimit(), stored);
    }
    TWrapCells& cell = *grid.GetWrapCell(1, 1);
    cell.SetLeftMargin(-1);
    EXPECT_EQ(cell.LeftMargin(), 2);
    EXPECT_EQ(grid.GetWrapCell(5, 0), nullptr);
    // New rows and columns get their records.
    grid.SetColCount(7);
    grid.SetRowCount(2);
    ASSERT_NE(grid.GetWrapCell(6, 1), nullptr);
    EXPECT_EQ(grid.GetWrapCell(6, 2), nullptr);
}

// A drag of a column border by some pixels, and the widths the columns refit to.
struct BorderDrag {
    const char* name;
    std::vector<int> widths;
    // The drag moves the right border of this column; a negative number makes it narrower.
    int column;
    int drag;
    std::vector<int> refitted;
};

// 300 wide: 300 - 3 lines - 4 for the border leaves 293 for the three columns, which
// refit after a drag.
void MakeThreeColumns(TWrapGrid& grid, const std::vector<int>& widths) {
    grid.SetColCount(3);
    grid.resize(300, 100);
    grid.AdjustSizedCols = true;
    // Setting widths does not refit by itself, so a case may start with a sum other than 293, such
    // as 100 + 100 + 60 = 260.
    for (int col = 0; col < 3; ++col) grid.SetColWidths(col, widths[col]);
}

std::vector<int> ColumnWidths(const TWrapGrid& grid) {
    std::vector<int> widths;
    for (int col = 0; col < grid.ColCount(); ++col) widths.push_back(grid.ColWidths(col));
    return widths;
}

// Widening column 0 by 30 makes it 100 + 30 + 1 = 131 and leaves its neighbour 100 - 31 = 69. A
// neighbour of 40 gives 30 and keeps 10, without the extra line. The last column takes what the
// others leave, 293 - 200 = 93. Narrowing by 30 gives those 30 to the neighbour. The sum is 293 in
// each case.
TEST(WrapGridSizing, ColumnsAreRefittedToTheWidthAfterADrag) {
    const std::vector<BorderDrag> cases = {
        {"wider: the neighbour gives the drag and a line", {100, 100, 93}, 0, 30, {131, 69, 93}},
        {"wider past a narrow neighbour", {100, 40, 153}, 0, 30, {130, 10, 153}},
        {"the last column fills", {100, 100, 120}, 2, 27, {100, 100, 93}},
        {"narrower: the neighbour fills", {100, 100, 93}, 0, -30, {70, 130, 93}},
    };
    for (const BorderDrag& c : cases) {
        SCOPED_TRACE(c.name);
        TWrapGrid grid;
        MakeThreeColumns(grid, c.widths);
        // The last pixel of the column, where its grid line lies. The press comes 2 pixels beyond
        // it, already in the next column, and must still count as this border.
        const int border = grid.columnViewportPosition(c.column) + grid.columnWidth(c.column) - 1;
        grid.MouseDown({border + 2, 10});
        // The width is set between press and release, as a drag would change it; the refit comes
        // with the release.
        grid.SetColWidths(c.column, c.widths[c.column] + c.drag);
        grid.MouseUp({border + 2 + c.drag, 10});
        EXPECT_EQ(ColumnWidths(grid), c.refitted);
    }
}

TEST(WrapGridSizing, AColumnBorderIsDraggedWithTheMouse) {
    const std::vector<BorderDrag> cases = {
        {"wider: the neighbour gives the drag and a line", {100, 100, 93}, 0, 30, {131, 69, 93}},
        {"wider past a narrow neighbour", {100, 40, 153}, 0, 30, {130, 10, 153}},
        {"the last column refits to what is left", {100, 100, 60}, 2, 20, {100, 100, 93}},
        {"narrower: the neighbour fills", {100, 100, 93}, 1, -30, {100, 70, 123}},
    };
    for (const BorderDrag& c : cases) {
        SCOPED_TRACE(c.name);
        TWrapGrid grid;
        MakeThreeColumns(grid, c.widths);
        for (int col = 0; col < 3; ++col)
            grid.GetWrapCell(col, 1)->Text = QStringLiteral("Column %1").arg(col);
        int sized = 0;
        grid.OnColumnSized = [&](TWrapGrid*) { ++sized; };
        grid.show();
        QWidget* view = grid.viewport();
        const int line = grid.columnViewportPosition(c.column) + grid.columnWidth(c.column) - 1;
        const QPoint start(line + 2, 30);

        // The arrow over the middle of a cell is checked first, so that the split cursor can only
        // come from the border.
        Hover(view, Centre(grid, 1, 1));
        EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
        Hover(view, start);
        EXPECT_EQ(view->cursor().shape(), Qt::SplitHCursor);
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        // The widths follow the mouse.
        QTest::mouseMove(view, start + QPoint(c.drag / 2, 0));
        // Halfway the column has exactly the dragged width, without the extra line or the fill;
        // those come with the release.
        EXPECT_EQ(grid.ColWidths(c.column), c.widths[c.column] + c.drag / 2);
        EXPECT_EQ(view->cursor().shape(), Qt::SplitHCursor);
        QTest::mouseMove(view, start + QPoint(c.drag, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(c.drag, 0));
        EXPECT_EQ(ColumnWidths(grid), c.refitted);
        EXPECT_GT(sized, 0);
        if (&c == &cases.front())
            pallix::test::SaveImage(grid.grab().toImage(), QStringLiteral("wrap-grid-after-drag"));

        // A press away from a border selects and sizes nothing.
        QTest::mouseClick(view, Qt::LeftButton, {}, Centre(grid, 1, 2));
        EXPECT_EQ(grid.currentRow(), 2);
        EXPECT_EQ(grid.currentColumn(), 1);
        EXPECT_EQ(ColumnWidths(grid), c.refitted);
    }
}

TEST(WrapGridSizing, ADoubleClickOnABorderDragsItAndEditsNothing) {
    TWrapGrid grid;
    MakeThreeColumns(grid, {100, 100, 93});
    // With this trigger a double click on a cell would open the memo, so the closed editor below
    // shows that the border comes first.
    grid.setEditTriggers(QAbstractItemView::DoubleClicked);
    grid.show();
    QWidget* view = grid.viewport();
    // Two pixels into column 2 is the border of column 1, so it is column 1 that grows.
    const QPoint border(grid.columnViewportPosition(2) + 2, 30);
    QTest::mouseClick(view, Qt::LeftButton, {}, Centre(grid, 2, 1));
    QTest::mouseClick(view, Qt::LeftButton, {}, border);
    // The second press of a double click arrives as its own kind of event and has to start a drag
    // just as a plain press does.
    QTest::mouseDClick(view, Qt::LeftButton, {}, border);
    QTest::mouseMove(view, border + QPoint(30, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, border + QPoint(30, 0));
    EXPECT_FALSE(grid.EditorOpen());
    // Column 1 gets 100 + 30 + 1 = 131, taken from column 2, which keeps 93 - 31 = 62.
    EXPECT_EQ(grid.ColWidths(1), 131);
    EXPECT_EQ(grid.ColWidths(2), 62);
}

TEST_F(WrapGridTest, ARefusedSelectionStaysWhereItWas) {
    grid.SelectedCell(1, 1);
    // The handler refuses by clearing its last argument, here for column 0 alone.
    grid.OnSelectCell = [](TWrapGrid*, int col, int, bool& select) { select = col != 0; };
    grid.SelectedCell(0, 2);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
    grid.SelectedCell(1, 2);
    EXPECT_EQ(grid.currentRow(), 2);
    // Cell (-1, -1) means no cell: it clears the selection, and the handler above does not refuse
    // it.
    grid.SelectedCell(-1, -1);
    EXPECT_TRUE(grid.selectedItems().isEmpty());
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
}

TEST_F(WrapGridTest, WithoutDefaultDrawingTheCellsStayUnpainted) {
    grid.GetWrapCell(0, 0)->Text = QStringLiteral("XXXXXXXX");
    const QRect cell = grid.CellRect(0, 0).translated(grid.viewport()->pos());
    const QColor text = grid.palette().color(QPalette::Text);
    EXPECT_GT(CountPixels(grid.grab().toImage(), cell, text), 0);
    grid.SetDefaultDrawing(false);
    EXPECT_EQ(CountPixels(grid.grab().toImage(), cell, text), 0);
}

TEST_F(WrapGridTest, TheMemoEditsACellAndReturnCommits) {
    grid.show();
    std::vector<QString> committed;
    // Raised on commit and not for each key, which is why the list is still empty after the
    // typing.
    grid.OnSetEditText = [&](TWrapGrid*, int col, int row, const QString& value) {
        EXPECT_EQ(col, 1);
        EXPECT_EQ(row, 2);
        committed.push_back(value);
    };
    grid.GetWrapCell(1, 2)->Text = QStringLiteral("old");
    grid.GetEditText(1, 2);
    ASSERT_TRUE(grid.EditorOpen());
    EXPECT_EQ(grid.GetEditorText(), QStringLiteral("old"));
    EXPECT_EQ(grid.Editor()->geometry().top(), grid.CellRect(1, 2).top() + 2);
    // Typing replaces the selected text; each release updates the cell.
    QTest::keyClicks(grid.Editor(), QStringLiteral("pond"));
    EXPECT_EQ(grid.GetWrapCell(1, 2)->Text, QStringLiteral("pond"));
    EXPECT_TRUE(committed.empty());
    QTest::keyClick(grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(committed, std::vector<QString>{QStringLiteral("pond")});
    EXPECT_FALSE(grid.EditorOpen());
    EXPECT_FALSE(grid.Editor()->isVisible());
    EXPECT_EQ(grid.EditCol(), -1);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.GetWrapCell(1, 2)->Text, QStringLiteral("pond"));
}

TEST_F(WrapGridTest, TheMemoReportsTheKeysTypedAndTheMouseMovingOverIt) {
    grid.show();
    std::vector<std::string> events;
    grid.OnEdKeyDown = [&](TWrapGrid* sender, int key, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, &grid);
        events.push_back("down " + std::to_string(key));
    };
    grid.OnEdKeyPress = [&](TWrapGrid* sender, QChar key) {
        EXPECT_EQ(sender, &grid);
        events.push_back("press " + QString(key).toStdString());
    };
    grid.OnEdKeyUp = [&](TWrapGrid*, int key, Qt::KeyboardModifiers) {
        events.push_back("up " + std::to_string(key));
    };
    grid.GetEditText(1, 1);
    ASSERT_TRUE(grid.EditorOpen());
    QTest::keyClick(grid.Editor(), Qt::Key_A);
    QTest::keyClick(grid.Editor(), Qt::Key_Backspace);
    // 65 is Qt::Key_A and 16777219 is Qt::Key_Backspace. Each key reports down, then its
    // character, then up, and Backspace counts as a character too.
    EXPECT_EQ(events, (std::vector<std::string>{"down 65", "press a", "up 65", "down 16777219",
                                                "press \b", "up 16777219"}));
    // Return commits and closes; its character still comes after its key.
    events.clear();
    QTest::keyClick(grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(events, (std::vector<std::string>{"down 16777220", "press \r", "up 16777220"}));

    grid.GetEditText(1, 2);
    struct Moved {
        Qt::KeyboardModifiers shift;
        Qt::MouseButtons buttons;
        QPoint at;
    };
    std::vector<Moved> moves;
    grid.OnEdMouseMove = [&](TWrapGrid* sender, Qt::KeyboardModifiers shift,
                             Qt::MouseButtons buttons, int x, int y) {
        EXPECT_EQ(sender, &grid);
        moves.push_back({shift, buttons, QPoint(x, y)});
    };
    // Moves with no button held count too, in the memo's own coordinates.
    QWidget* text = grid.Editor()->viewport();
    // Without tracking Qt sends moves only while a button is held.
    EXPECT_TRUE(text->hasMouseTracking());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 4), text->mapToGlobal(QPointF(5, 4)),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(text, &move);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].shift, Qt::ShiftModifier);
    EXPECT_EQ(moves[0].buttons, Qt::LeftButton);
    // The event was sent to the memo's viewport; the reported point is shifted by the viewport's
    // place inside the memo.
    EXPECT_EQ(moves[0].at, text->pos() + QPoint(5, 4));
}

TEST_F(WrapGridTest, WhileTheMemoIsOpenTheCurrentCellAndTheFocusAreTheEditedCells) {
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.SelectedCell(0, 1);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.Row(), 1);

    // The edited cell takes over from the selected one: Col and Row give (1, 2) as long as the
    // memo is open, not the (0, 1) selected before.
    grid.GetEditText(1, 2);
    ASSERT_TRUE(grid.EditorOpen());
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);
    // Focus given to the grid goes on to the memo.
    grid.Editor()->clearFocus();
    // Both ways of giving focus are tried, Qt's setFocus and the grid's own SetFocus. The memo
    // loses the focus before each, so that having it afterwards proves the hand-over.
    grid.setFocus();
    EXPECT_TRUE(grid.Editor()->hasFocus());
    grid.Editor()->clearFocus();
    grid.SetFocus();
    EXPECT_TRUE(grid.Editor()->hasFocus());

    QTest::keyClick(grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_TRUE(grid.hasFocus());
    grid.SelectedCell(0, 0);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.Row(), 0);
    grid.SetFocus();
    EXPECT_TRUE(grid.hasFocus());
}

// Opens edit() to the test, as the base view calls it.
class EditedGrid : public TWrapGrid {
  public:
    using TWrapGrid::edit;
};

TEST(WrapGridEditing, TheOneLineEditorNeverOpensOnlyTheMemo) {
    EditedGrid grid;
    grid.resize(340, 160);
    grid.show();
    // The base view would open a QLineEdit as a child of the grid, so a visible one among its
    // children gives it away.
    const auto lineEditorsShown = [&] {
        int shown = 0;
        for (const QLineEdit* editor : grid.findChildren<QLineEdit*>())
            shown += editor->isVisible();
        return shown;
    };
    using View = QAbstractItemView;
    struct Case {
        const char* name;
        View::EditTriggers taken;
        View::EditTrigger trigger;
        bool opens;
    };
    // The grid opens only for a trigger in its own set, with one exception: AllEditTriggers is a
    // direct request and opens even when no trigger is taken.
    const std::vector<Case> cases = {
        {"asked for", View::NoEditTriggers, View::AllEditTriggers, true},
        {"a trigger the grid does not take", View::NoEditTriggers, View::DoubleClicked, false},
        {"another trigger than the one taken", View::DoubleClicked, View::CurrentChanged, false},
        {"a double click taken", View::DoubleClicked, View::DoubleClicked, true},
        {"a key taken", View::AnyKeyPressed, View::AnyKeyPressed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.setEditTriggers(c.taken);
        // A model index takes the row first and then the column, the other way round from the
        // grid's own methods, so this is column 1, row 2.
        EXPECT_EQ(grid.edit(grid.model()->index(2, 1), c.trigger, nullptr), c.opens);
        EXPECT_EQ(lineEditorsShown(), 0);
        EXPECT_EQ(grid.EditorOpen(), c.opens);
        if (c.opens) {
            EXPECT_EQ(grid.EditRow(), 2);
        }
        grid.CloseEditor();
    }
    grid.setEditTriggers(View::NoEditTriggers);
    // Nor on a fixed cell.
    EXPECT_FALSE(grid.edit(grid.model()->index(0, 1), View::AllEditTriggers, nullptr));
    EXPECT_FALSE(grid.EditorOpen());

    // The view's own ways in: edit a cell, edit an item, or keep an editor open on it.
    grid.GetWrapCell(1, 3)->Text = QStringLiteral("old");
    // The cast reaches the base view's one-argument slot, hidden here by the three-argument
    // method. It ends in the same virtual method with AllEditTriggers, so it opens although no
    // trigger is taken.
    static_cast<View&>(grid).edit(grid.model()->index(3, 1));
    EXPECT_EQ(lineEditorsShown(), 0);
    ASSERT_TRUE(grid.EditorOpen());
    EXPECT_EQ(grid.GetEditorText(), QStringLiteral("old"));
    grid.CloseEditor();
    grid.setItem(2, 2, new QTableWidgetItem(QStringLiteral("item")));
    grid.editItem(grid.item(2, 2));
    EXPECT_EQ(lineEditorsShown(), 0);
    EXPECT_TRUE(grid.EditorOpen());
    EXPECT_EQ(grid.EditCol(), 2);
    grid.CloseEditor();
    // A persistent editor does not go through edit(), so it is a separate way in and needs its own
    // check.
    grid.openPersistentEditor(grid.item(2, 2));
    EXPECT_EQ(lineEditorsShown(), 0);
    grid.closePersistentEditor(grid.item(2, 2));

    // A double click taken opens the memo, typing goes into the cell.
    grid.setEditTriggers(View::DoubleClicked);
    QWidget* view = grid.viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, Centre(grid, 1, 2));
    QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(grid, 1, 2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, Centre(grid, 1, 2));
    EXPECT_EQ(lineEditorsShown(), 0);
    ASSERT_TRUE(grid.EditorOpen());
    EXPECT_EQ(grid.EditCol(), 1);
    EXPECT_EQ(grid.EditRow(), 2);
    QTest::keyClicks(grid.Editor(), QStringLiteral("pond"));
    EXPECT_EQ(grid.GetWrapCell(1, 2)->Text, QStringLiteral("pond"));
}

// Counts the focus a control is given.
class FocusCounter : public QObject {
  public:
    int given = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a FocusIn and 0 for the rest; returning false lets every event
        // go on to its control.
        given += event->type() == QEvent::FocusIn;
        return false;
    }
};

TEST(WrapGridFocus, FocusGivenToTheGridWhileTheMemoIsOpenGoesToTheMemo) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* grid = new TWrapGrid;
    auto* after = new QLineEdit;
    // Twelve rows do not fit the window of 240 pixels, which gives the scroll bar clicked further
    // down.
    grid->SetRowCount(12);
    // The order of adding is the order in which Tab visits the three controls. The window owns
    // them once they are in its layout.
    for (QWidget* control :
         {static_cast<QWidget*>(before), static_cast<QWidget*>(grid), static_cast<QWidget*>(after)})
        layout->addWidget(control);
    window.resize(360, 240);
    window.show();
    QApplication::setActiveWindow(&window);
    int entered = 0;
    grid->OnEdEnter = [&](TWrapGrid*) { ++entered; };
    grid->GetEditText(1, 1);
    ASSERT_TRUE(grid->EditorOpen());
    QWidget* memo = grid->Editor();
    ASSERT_TRUE(memo->hasFocus());

    // Tab and Backtab into the grid reach the memo, and from the memo they leave the grid.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_TRUE(memo->hasFocus());
    // Going backwards must step over the grid itself, which would hand the focus straight back to
    // the memo.
    QTest::keyClick(memo, Qt::Key_Backtab);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_TRUE(grid->EditorOpen());

    // A click on the grid away from its cells (its scroll bar) leaves the memo open, focused.
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    // The focus may come back only after the event loop has run. The wait ends as soon as it does;
    // the long limit only matters on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }, 60000));
    EXPECT_TRUE(grid->EditorOpen());

    // A click on a cell closes the memo and focuses the grid, the memo never entered.
    before->setFocus();
    entered = 0;
    // The click on the scroll bar may have moved the rows, so the cell is brought back into view
    // before its place is taken.
    grid->scrollToTop();
    const QPoint cell = Centre(*grid, 2, 1);
    ASSERT_TRUE(grid->viewport()->rect().contains(cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    // Lets a focus change still waiting in the event loop happen before the checks, as it could
    // enter the memo late.
    QApplication::processEvents();
    EXPECT_FALSE(grid->EditorOpen());
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(entered, 0);

    // Return closes the memo and the grid takes the focus, passing no other control.
    grid->GetEditText(1, 1);
    ASSERT_TRUE(memo->hasFocus());
    FocusCounter counter;
    // Hiding a control that has the focus makes Qt pass it to the next one in the Tab order, here
    // this one. The count stays at 0 only if the grid takes the focus before the memo is hidden.
    after->installEventFilter(&counter);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_FALSE(grid->EditorOpen());
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(counter.given, 0);
}

TEST_F(WrapGridTest, NoSelectionShowsBesideTheMemo) {
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.GetWrapCell(0, 0)->Text = QStringLiteral("Serial");
    grid.GetWrapCell(1, 0)->Text = QStringLiteral("52001");
    grid.GetWrapCell(0, 1)->Text = QStringLiteral("Site");
    grid.GetWrapCell(1, 1)->Text = QStringLiteral("North pond");
    // This colour marks the selected cell while the grid has no focus, so its pixels tell whether
    // the selection is drawn.
    grid.GetWrapCell(0, 0)->UnFocusSelectColor = Qt::yellow;
    const QRect selected = grid.CellRect(0, 0).translated(grid.viewport()->pos());
    grid.clearFocus();
    grid.SelectedCell(0, 0);
    EXPECT_GT(CountPixels(grid.grab().toImage(), selected, Qt::yellow), 100);

    grid.GetEditText(1, 1);
    ASSERT_TRUE(grid.Editor()->hasFocus());
    QTest::keyClicks(grid.Editor(), QStringLiteral("North pond, two metres down"));
    grid.SelectedCell(0, 0);
    // Drawing the edited cell clears the selection.
    (void)grid.grab();
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    // The paint above clears the selection while drawing, so only the next picture is sure to be
    // without it.
    const QImage shown = grid.grab().toImage();
    EXPECT_EQ(CountPixels(shown, selected, Qt::yellow), 0);
    EXPECT_TRUE(grid.EditorOpen());
    pallix::test::SaveImage(shown, QStringLiteral("wrap-grid-memo-open"));
}

// The row grows to the lines of what is typed, and the memo shows all of them from the
// first: none scrolled out of sight, in a font whose lines carry leading too.
TEST_F(WrapGridTest, TheMemoShowsEveryLineOfItsRow) {
    for (const QFont& font : {grid.font(), QFont(QStringLiteral("Liberation Sans"), 12)}) {
        SCOPED_TRACE(font.toString().toStdString());
        grid.CloseEditor();
        grid.setFont(font);
        if (font.family() == QStringLiteral("Liberation Sans")) {
            // Without the font installed a fallback without leading would pass unnoticed.
            ASSERT_EQ(QFontInfo(grid.font()).family(), font.family());
            ASSERT_GT(QFontMetrics(grid.font()).leading(), 0);
        }
        grid.Reset();
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.GetWrapCell(0, 1)->Text = QStringLiteral("Site");
        grid.GetEditText(1, 1);
        ASSERT_TRUE(grid.Editor()->hasFocus());
        // Each text is added to the one before, so the row grows step by step and the memo is
        // checked at each height.
        for (const QString& text :
             {QStringLiteral("North pond, two metres down"), QStringLiteral(", below the weir"),
              QStringLiteral(", by the alder"), QStringLiteral(", east bank, by the old mill")}) {
            // The first of the two paints below can change the row's height; the second works with
            // the settled one.
            QTest::keyClicks(grid.Editor(), text);
            (void)grid.grab();
            (void)grid.grab();
            SCOPED_TRACE(grid.Editor()->toPlainText().toStdString());
            ASSERT_GT(grid.GetRowLineCount(1), 1);
            // A scroll range of 0 means the whole text fits, so no line can be hidden above or
            // below.
            EXPECT_EQ(grid.Editor()->verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(grid.Editor()->verticalScrollBar()->value(), 0);
        }
        // Makes sure the row really grew through several heights, or the checks above would prove
        // little.
        EXPECT_GE(grid.GetRowLineCount(1), 5);
        pallix::test::SaveImage(grid.grab().toImage(), QStringLiteral("wrap-grid-memo-") +
                                                           font.family().toLower().remove(u' '));
    }
}

}  // namespace
}  // namespace pallix::applets
