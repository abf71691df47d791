// The word-wrapping grid: rows growing with their cells' wrapped lines and the control
// with them, the line count's rule and limit, the columns refitted to the width after a
// border drag, a refused selection, and editing a cell in the memo.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "applets/common/ui/WrapGrid.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::CountPixels;
using pallix::test::SaveScreenshot;

const QString kLong = QStringLiteral(
    "Water temperature logger in the north pond, moored at two metres below the surface");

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
        heightChanges = 0;
    }
    TWrapGrid grid;
    int heightChanges = 0;
};

TEST_F(WrapGridTest, ARowGrowsWithItsWrappedLinesAndTheControlWithIt) {
    const int h = TWrapGrid::LineHeight(grid.font());
    // Three rows of 24 and their lines, in a single border.
    EXPECT_EQ(grid.height(), 3 * 25 + 4);
    const int before = grid.height();

    grid.GetWrapCell(1, 0)->Text = QStringLiteral("two words");
    grid.GetWrapCell(0, 0)->Text = QStringLiteral("longer text here");
    const int lines = grid.GetRowLineCount(0);
    EXPECT_EQ(lines, 2);
    (void)grid.grab();
    EXPECT_EQ(grid.RowHeights(0), 24 + h);
    EXPECT_EQ(grid.height(), before + h);
    EXPECT_EQ(heightChanges, 1);
    EXPECT_EQ(grid.CalculateHeight(), grid.height());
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
    QApplication::setActiveWindow(&window);
    grid.setFocus();
    grid.SelectedCell(2, 1);
    EXPECT_TRUE(grid.hasFocus());
    (void)grid.grab();
    const QImage shown = grid.grab().toImage();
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

TEST(WrapGridSizing, ColumnsAreRefittedToTheWidthAfterADrag) {
    struct Case {
        const char* name;
        std::vector<int> widths;
        int column;
        int drag;
        std::vector<int> refitted;
    };
    // 300 wide: 300 - 3 lines - 4 for the border leaves 293 for the columns.
    const std::vector<Case> cases = {
        {"wider: the neighbour gives the drag and a line", {100, 100, 93}, 0, 30, {131, 69, 93}},
        {"wider past a narrow neighbour", {100, 40, 153}, 0, 30, {130, 10, 153}},
        {"the last column fills", {100, 100, 120}, 2, 27, {100, 100, 93}},
        {"narrower: the neighbour fills", {100, 100, 93}, 0, -30, {70, 130, 93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWrapGrid grid;
        grid.SetColCount(3);
        grid.resize(300, 100);
        grid.AdjustSizedCols = true;
        for (int col = 0; col < 3; ++col) grid.SetColWidths(col, c.widths[col]);
        const int border = grid.columnViewportPosition(c.column) + grid.columnWidth(c.column) - 1;
        grid.MouseDown({border + 2, 10});
        grid.SetColWidths(c.column, c.widths[c.column] + c.drag);
        grid.MouseUp({border + 2 + c.drag, 10});
        std::vector<int> widths;
        for (int col = 0; col < 3; ++col) widths.push_back(grid.ColWidths(col));
        EXPECT_EQ(widths, c.refitted);
    }
}

TEST_F(WrapGridTest, ARefusedSelectionStaysWhereItWas) {
    grid.SelectedCell(1, 1);
    grid.OnSelectCell = [](TWrapGrid*, int col, int, bool& select) { select = col != 0; };
    grid.SelectedCell(0, 2);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
    grid.SelectedCell(1, 2);
    EXPECT_EQ(grid.currentRow(), 2);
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
    EXPECT_TRUE(text->hasMouseTracking());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 4), text->mapToGlobal(QPointF(5, 4)),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(text, &move);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].shift, Qt::ShiftModifier);
    EXPECT_EQ(moves[0].buttons, Qt::LeftButton);
    EXPECT_EQ(moves[0].at, text->pos() + QPoint(5, 4));
}

TEST_F(WrapGridTest, WhileTheMemoIsOpenTheCurrentCellAndTheFocusAreTheEditedCells) {
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.SelectedCell(0, 1);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.Row(), 1);

    grid.GetEditText(1, 2);
    ASSERT_TRUE(grid.EditorOpen());
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 2);
    // Focus given to the grid goes on to the memo.
    grid.Editor()->clearFocus();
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

}  // namespace
}  // namespace pallix::applets
