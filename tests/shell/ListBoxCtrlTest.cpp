// The report list: shortening of cell texts, selection operations, grid lines, sorting by
// bound numbers and the column widths it leaves in the settings store.
#include <QFontMetrics>
#include <QImage>
#include <QStyle>

#include "ShellTestSupport.h"
#include "services/ListBoxCtrl.h"

namespace pallix::test {
namespace {

// A path whose two ends differ, so a shortened text tells which end was kept: "/data" survives
// when the end is cut, "0042.dtf" when the start is.
const QString kText = QStringLiteral("/data/loggers/cooler/readout-0042.dtf");

class ListBoxCtrlTest : public ShellTest {
  protected:
    // Two columns, three rows "r0".."r2" bound to 10, 20, 30.
    void Fill(CListBoxCtrl& list) {
        list.InsertColumn(0, QStringLiteral("Name"), 120);
        list.InsertColumn(1, QStringLiteral("Value"), 80);
        for (int row = 0; row < 3; ++row) {
            list.InsertItem(row, QStringLiteral("r%1").arg(row));
            // The second cell repeats the row number, so a test can see that a row's cells move
            // together.
            list.SetItemText(row, 1, QString::number(row));
            list.SetItemData(row, static_cast<std::uintptr_t>(10 * (row + 1)));
        }
    }
    // Collects rows by walking the control's own iteration: -1 asks for the first selected row,
    // each row found asks for the one after it, and -1 coming back ends the walk. The result is
    // therefore in row order, whatever the order of selecting.
    static std::vector<int> Selected(const CListBoxCtrl& list) {
        std::vector<int> rows;
        for (int row = list.GetNextSelectedItem(-1); row != -1; row = list.GetNextSelectedItem(row))
            rows.push_back(row);
        return rows;
    }
};

TEST_F(ListBoxCtrlTest, TextOnePixelShortOfTheRoomIsWholeAndAsWideIsShortened) {
    CListBoxCtrl list;
    list.InsertColumn(0, QStringLiteral("Path"), 100);
    list.InsertColumn(1, QStringLiteral("Other"), 100);
    list.InsertItem(0, kText);
    list.SetItemText(0, 1, kText);
    // Measured with the list's own font, since the cases below turn on a single pixel.
    const int width = QFontMetrics(list.font()).horizontalAdvance(kText);
    struct Case {
        int column;
        bool image;
        bool atStart;
        int spare;  // pixels of room beyond the text's width
    };
    const Case cases[] = {
        {1, false, false, 1}, {1, false, false, 0}, {1, false, true, 1},
        {1, false, true, 0},  {0, true, true, 1},   {0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " image " << c.image
                                        << " start " << c.atStart << " spare " << c.spare);
        list.m_EllipsisAtStart = c.atStart ? 1 : 0;
        // The list is reused from case to case, so a null icon has to take away the image a
        // previous case may have set.
        list.SetSmallImage(c.image ? list.style()->standardIcon(QStyle::SP_FileIcon) : QIcon());
        // The text has the cell less 4 pixels, and less the image in the first column.
        const int cell = width + c.spare + 4 + (c.image ? CListBoxCtrl::kImageWidth : 0);
        // With a text w pixels wide and no image, spare 1 makes the cell w + 5 and the room w + 1,
        // so the text stays whole. Spare 0 makes the room exactly w, and that already counts as
        // too narrow.
        list.SetColumnWidth(c.column, cell);
        const QString shown = list.ShownText(0, c.column);
        if (c.spare > 0) {
            EXPECT_EQ(shown, kText);
            continue;
        }
        EXPECT_LT(QFontMetrics(list.font()).horizontalAdvance(shown), width);
        if (c.atStart) {
            // The end of a path is what tells files apart.
            EXPECT_TRUE(shown.startsWith(QStringLiteral("..."))) << shown.toStdString();
            EXPECT_TRUE(kText.endsWith(shown.mid(3))) << shown.toStdString();
        } else {
            // Taking the three dots off must leave a true beginning of the text, so nothing is
            // dropped from the middle.
            EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
            EXPECT_TRUE(kText.startsWith(shown.chopped(3))) << shown.toStdString();
        }
    }
}

TEST_F(ListBoxCtrlTest, ShorteningStopsAtOneCharacter) {
    CListBoxCtrl list;
    const QFontMetrics metrics(list.font());
    // No character fits in one pixel, so the loop runs down to its floor. Cutting at the end keeps
    // the first character and the full ellipsis, even though the result is wider than the room.
    EXPECT_EQ(CListBoxCtrl::FitText(QStringLiteral("abcdef"), metrics, 1, false),
              QStringLiteral("a..."));
    // At the start the ellipsis covers what is left of the text.
    EXPECT_EQ(CListBoxCtrl::FitText(QStringLiteral("abcdef"), metrics, 1, true),
              QStringLiteral("."));
    // An empty text comes back empty and gains no ellipsis.
    EXPECT_EQ(CListBoxCtrl::FitText(QString(), metrics, 1, false), QString());
}

TEST_F(ListBoxCtrlTest, SelectionOperations) {
    CListBoxCtrl list;
    EXPECT_TRUE(list.DeselectAll());  // an empty list too
    EXPECT_EQ(list.GetNextSelectedItem(-1), -1);
    Fill(list);

    // Selected in reverse to show that SelectItem adds to the selection and that the walk still
    // reports 0 before 2.
    list.SelectItem(2);
    list.SelectItem(0);
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.GetNextSelectedItem(0), 2);
    EXPECT_EQ(list.GetNextSelectedItem(2), -1);
    EXPECT_TRUE(list.IsItemSelected(2));
    EXPECT_FALSE(list.IsItemSelected(1));
    // Row 3 is one past the last. Asking about it is allowed and answers false.
    EXPECT_FALSE(list.IsItemSelected(3));

    EXPECT_TRUE(list.SelectAll());
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(list.DeselectAll());
    EXPECT_EQ(Selected(list), std::vector<int>{});

    // A row that cannot be selected stops SelectAll there.
    list.topLevelItem(1)->setFlags(Qt::ItemIsEnabled);
    // Row 0 is selected, row 1 refuses, and row 2 is not reached. What was selected before the
    // stop stays selected, so a false result does not mean an untouched list.
    EXPECT_FALSE(list.SelectAll());
    EXPECT_EQ(Selected(list), std::vector<int>{0});

    // Both ends are probed on either side of the limit: rows 0 to 2 and columns 0 to 1 exist.
    const std::pair<int, bool> rows[] = {{-1, false}, {0, true}, {2, true}, {3, false}};
    for (const auto& [row, valid] : rows) EXPECT_EQ(list.IsValidIndex(row), valid) << row;
    const std::pair<int, bool> columns[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
    for (const auto& [column, exists] : columns)
        EXPECT_EQ(list.HasColumn(column), exists) << column;
}

TEST_F(ListBoxCtrlTest, SortingFollowsTheBoundNumbersAndKeepsTheSelection) {
    CListBoxCtrl list;
    Fill(list);
    list.InsertItem(3, QStringLiteral("r3"));
    // Gives "r3" the same number as "r1", which makes a tie for the sort to preserve.
    list.SetItemData(3, 20);
    list.SelectItem(1);  // "r1", bound to 20
    // Descending by bound number; the two rows bound to 20 keep their order.
    list.SortItems(
        [](std::uintptr_t a, std::uintptr_t b) { return a == b ? 0 : (a > b ? -1 : 1); });
    std::vector<QString> names;
    for (int row = 0; row < list.GetItemCount(); ++row) names.push_back(list.GetItemText(row, 0));
    // The bound numbers are 10, 20, 30, 20 in row order, so descending gives r2 (30), r1 and r3
    // (20 each, in their old order), then r0 (10).
    EXPECT_EQ(names, (std::vector<QString>{"r2", "r1", "r3", "r0"}));
    EXPECT_EQ(Selected(list), std::vector<int>{1});
    // The second column came along with its row: "2" was set beside "r2".
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("2"));
}

TEST_F(ListBoxCtrlTest, GridLinesAreDrawnInTheTextColour) {
    struct Case {
        int horizontal;
        int vertical;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << "horizontal " << c.horizontal << " vertical " << c.vertical);
        // A new list for each combination, so no line painted for an earlier one can be left in
        // the picture.
        CListBoxCtrl list;
        Fill(list);
        list.m_HorizontalGridLines = c.horizontal;
        list.m_VerticalGridLines = c.vertical;
        list.resize(260, 120);
        const QImage image = list.viewport()->grab().toImage();
        const QRect cell = list.visualItemRect(list.topLevelItem(1));
        const QColor text = list.palette().color(QPalette::Text);
        // Below the middle of the first cell, and on its right edge half way down.
        const QColor below = image.pixelColor(cell.left() + 60, cell.bottom());
        // The first column is 120 wide, so its last pixel is at x = 119, where the vertical line
        // belongs.
        const QColor edge = image.pixelColor(list.columnWidth(0) - 1, cell.center().y());
        // Comparing against the flag checks both directions: the line is there when switched on
        // and absent when switched off.
        EXPECT_EQ(below == text, c.horizontal != 0);
        EXPECT_EQ(edge == text, c.vertical != 0);
        if (c.horizontal && c.vertical) SaveImage(image, QStringLiteral("ListBoxCtrl_grid"));
    }
}

TEST_F(ListBoxCtrlTest, ColumnWidthsGoUnderTheKeyWhenTheControlGoes) {
    {
        // The inner scope matters, because the widths are written when the control is destroyed.
        CListBoxCtrl list;
        Fill(list);
        // Column 0 keeps the 120 that Fill gave it, so a width nobody changed is stored as well.
        list.SetColumnWidth(1, 57);
        list.m_ColumnWidthKey = QStringLiteral("Software\\Tulka Computer Corporation\\Probe\\Cols");
    }
    {
        // Without a key a control stores nothing. The comparison below is with the whole store, so
        // a stray entry from this list would fail it.
        CListBoxCtrl unkeyed;
        Fill(unkeyed);
    }
    // The first two parts of the key are dropped, the backslashes become slashes, and each column
    // adds its index.
    const std::map<QString, QString> expected = {{"Probe/Cols/Column0", "120"},
                                                 {"Probe/Cols/Column1", "57"}};
    EXPECT_EQ(Stored(), expected);
}

}  // namespace
}  // namespace pallix::test
