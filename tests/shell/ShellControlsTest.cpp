// The small controls of the shell's dialogs: the three-colour gauge as it is drawn and its
// deafness to input, and the check list whose texts line up at tab stops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "services/GaugeCtrl.h"
#include "services/TabCheckListBox.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

// The colours are exact RGB values because the tests compare single pixels for equality. Only
// drawing without blending can match them, so glyph edges are measured with Distance instead.
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(GaugeCtrl, ThePositionIsKeptWithinTheBarsEdgesAndColoured) {
    struct Case {
        int set;
        int pos;
        QColor colour;
    };
    // Positions are held to 2 through 98: 0 and -40 both give 2, 100 and 1000 both give 98. The
    // colour changes just after 25 and just after 50, so 25 is red, 26 and 50 are yellow, and 51
    // is green.
    const Case cases[] = {{0, 2, kRed},   {100, 98, kGreen}, {50, 50, kYellow}, {51, 51, kGreen},
                          {25, 25, kRed}, {26, 26, kYellow}, {-40, 2, kRed},    {1000, 98, kGreen}};
    CGaugeCtrl gauge;
    gauge.resize(200, 20);
    EXPECT_EQ(gauge.GetPos(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        gauge.SetPos(c.set);
        EXPECT_EQ(gauge.GetPos(), c.pos);
        const QImage image = gauge.grab().toImage();
        // The checks below use fixed pixel coordinates, which hold only if the grabbed image has
        // one pixel per widget unit. A scaled display would give another size and stop the test
        // here.
        ASSERT_EQ(image.size(), QSize(200, 20));
        // The bar ends at 2 x pos pixels: its last inner pixel, then the white field.
        const int end = 2 * c.pos;
        // At position 50 the bar ends at 100: pixel 98 is yellow, 99 is the black edge and 101 is
        // white. Row 3 lies above the ticks, so no tick can be taken for an edge. At the upper
        // limit of 98, pixel 197 is still field, short of the border at 199.
        EXPECT_EQ(At(image, end - 2, 3), c.colour);
        EXPECT_EQ(At(image, end - 1, 3), kBlack);
        EXPECT_EQ(At(image, end + 1, 3), kWhite);
        EXPECT_EQ(At(image, 0, 3), kBlack);
        EXPECT_EQ(At(image, 199, 3), kBlack);
    }
}

TEST(GaugeCtrl, TicksRiseFromTheBottomAtTheQuarters) {
    CGaugeCtrl gauge;
    gauge.resize(200, 20);
    // The lowest position ends the bar at pixel 4, so the ticks at 50, 100 and 150 stand on the
    // white field.
    gauge.SetPos(2);
    const QImage image = gauge.grab().toImage();
    // The quarter ticks rise 12 of 20 pixels, the middle one 14.
    for (const int x : {50, 150}) {
        EXPECT_EQ(At(image, x, 18), kBlack) << x;
        EXPECT_EQ(At(image, x, 9), kBlack) << x;
        EXPECT_EQ(At(image, x, 8), kWhite) << x;
    }
    EXPECT_EQ(At(image, 100, 7), kBlack);
    EXPECT_EQ(At(image, 100, 6), kWhite);
    // The pixel left of the middle tick is white, so the tick does not spread to that side.
    EXPECT_EQ(At(image, 99, 12), kWhite);
}

// A parent that counts the mouse presses reaching it.
class Listener : public QWidget {
  public:
    int presses = 0;

  protected:
    // Accepting the event ends its way up the parent chain, so one click counts once.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

TEST(GaugeCtrl, ClicksStopAtTheGauge) {
    struct Case {
        const char* what;
        bool gauge;
        int reachParent;
    };
    // The plain child is the control case. It shows that an unhandled press does reach the parent,
    // so the gauge's count of 0 means that the gauge held it back.
    for (const Case& c : {Case{"gauge", true, 0}, Case{"a plain child", false, 1}}) {
        SCOPED_TRACE(c.what);
        Listener parent;
        // The parent owns the child and deletes it at the end of each round.
        QWidget* child = c.gauge ? new CGaugeCtrl(&parent) : new QWidget(&parent);
        child->setGeometry(0, 0, 100, 20);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once and passes an ignored mouse press on to the parent before it
        // returns, so the count is final on the next line.
        QApplication::sendEvent(child, &press);
        EXPECT_EQ(parent.presses, c.reachParent);
    }
}

TEST(GaugeCtrl, Picture) {
    QWidget panel;
    auto* column = new QVBoxLayout(&panel);
    for (const int pos : {0, 30, 50, 51, 100}) {
        auto* gauge = new CGaugeCtrl(&panel);
        gauge->setFixedSize(240, 18);
        gauge->SetPos(pos);
        column->addWidget(gauge);
    }
    test::SaveScreenshot(panel, QStringLiteral("gauges"));
}

// ---- the check list with tab stops

TEST(TabCheckListBox, TabStopsMustIncrease) {
    CTabCheckListBox list;
    const int unit = list.AverageCharWidth();
    ASSERT_GT(unit, 0);
    struct Case {
        std::vector<int> units;
        bool accepted;
        std::vector<int> kept;
    };
    // The stops before the first one that fails to increase are kept and the rest dropped: {20,
    // 10, 30} keeps only 20, although 30 is larger. An equal stop counts as not increasing. The
    // rounds share one list, so the empty case also shows that old stops are cleared.
    const Case cases[] = {
        {{10, 10}, false, {10}},
        {{8, 20, 40}, true, {8, 20, 40}},
        {{20, 10, 30}, false, {20}},
        {{}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.units));
        EXPECT_EQ(list.SetTabStops(c.units), c.accepted);
        std::vector<int> pixels;
        // Stops are given in quarters of the average character width and kept in pixels, rounded
        // down. With a width of 7, a stop of 10 becomes 70 / 4 = 17.
        for (const int u : c.kept) pixels.push_back(unit * u / 4);
        EXPECT_EQ(list.GetTabStops(), pixels);
    }
}

TEST(TabCheckListBox, TextAfterATabGoesToTheNextStop) {
    struct Case {
        int x;
        std::vector<int> stops;
        int next;
    };
    // The next stop lies strictly beyond x, so 30 with {30, 70} goes to 70. A single stop repeats
    // at its multiples, taking 40 to 80. With no stops, or past the last of several, multiples of
    // the default 48 apply, so 75 goes to 96.
    const Case cases[] = {
        {0, {}, 48},        {48, {}, 96},       {10, {40}, 40},     {40, {40}, 80},
        {10, {30, 70}, 30}, {30, {30, 70}, 70}, {75, {30, 70}, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(CTabCheckListBox::NextTabStop(c.x, c.stops, 48), c.next);
    }
}

// A palette that makes each colour of a row unmistakable.
QPalette PlainPalette() {
    QPalette palette;
    // Setting all groups alike makes the colours independent of whether the window is active.
    // Disabled text is black here too, so the grey expected of disabled rows cannot come from this
    // role.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, kWhite);
        palette.setColor(group, QPalette::Text, kBlack);
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, kWhite);
    }
    return palette;
}

// The sum of the channel differences runs from 0 to 765, the distance from black to white.
int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// The rightmost pixel of the row darker than mid grey, -1 for none.
int RightmostInk(const QImage& image, const QRect& row) {
    for (int x = row.right(); x >= row.left(); --x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 100) return x;
    return -1;
}

TEST(TabCheckListBox, RowsLineUpAtTheTabStops) {
    CTabCheckListBox list;
    list.setPalette(PlainPalette());
    list.resize(400, 200);
    ASSERT_TRUE(list.SetTabStops({20, 48}));
    // Each row ends in the same letter, so the check box, margin and glyph width cancel out when
    // the right ends are subtracted. With an average width of 8, the stops are 40 and 96 pixels,
    // and the ends must differ by just that.
    for (const char* text : {"W", "\tW", "\t\tW"}) list.AddString(QString::fromLatin1(text));
    (void)list.grab();
    // visualItemRect answers in viewport coordinates, so the viewport is grabbed rather than the
    // whole list with its frame.
    const QImage image = list.viewport()->grab().toImage();
    std::vector<int> ends;
    for (int row = 0; row < list.count(); ++row)
        ends.push_back(RightmostInk(image, list.visualItemRect(list.item(row))));
    ASSERT_GT(ends[0], 0);
    EXPECT_EQ(ends[1] - ends[0], list.GetTabStops()[0]);
    EXPECT_EQ(ends[2] - ends[0], list.GetTabStops()[1]);
}

TEST(TabCheckListBox, RowColoursFollowSelectionAndEnabling) {
    struct Case {
        const char* what;
        bool rowEnabled;
        bool listEnabled;
        bool selected;
        QColor text;
        QColor back;
    };
    const QColor grey(128, 128, 128);
    const QColor highlight(0, 0, 128);
    // Disabling outweighs selection: a selected but disabled row keeps the grey text on white.
    const Case cases[] = {
        {"plain", true, true, false, kBlack, kWhite},
        {"selected", true, true, true, kWhite, highlight},
        {"disabled row", false, true, false, grey, kWhite},
        {"disabled row, selected", false, true, true, grey, kWhite},
        {"disabled list", true, false, false, grey, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTabCheckListBox list;
        list.setPalette(PlainPalette());
        list.resize(300, 100);
        list.setSelectionMode(QAbstractItemView::SingleSelection);
        const int row = list.AddString(QStringLiteral("HHHH\tIIII"));
        list.Enable(row, c.rowEnabled);
        list.setEnabled(c.listEnabled);
        list.item(row)->setSelected(c.selected);
        (void)list.grab();
        const QImage image = list.viewport()->grab().toImage();
        const QRect rect = list.visualItemRect(list.item(row));
        // This spot near the right edge lies beyond the short text, so it shows the row's
        // background alone.
        EXPECT_EQ(At(image, rect.right() - 1, rect.center().y()), c.back);
        // The inkiest pixel of the text, the one least like the background, is nearly the
        // text's colour (edges of glyphs are blended).
        QColor inkiest = c.back;
        int farthest = 0;
        // The scan starts two row heights in, to keep the check box at the left from being taken
        // for text.
        for (int x = 2 * rect.height(); x < rect.right() - 1; ++x) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                const QColor pixel = At(image, x, y);
                const int distance = Distance(pixel, c.back);
                if (distance > farthest) {
                    farthest = distance;
                    inkiest = pixel;
                }
            }
        }
        // The limit allows 40 per channel, 120 in all. Grey is 384 from black and 381 from white,
        // so the expected colours cannot be confused. A row without text leaves the background as
        // the inkiest pixel, which also exceeds the limit.
        EXPECT_LE(Distance(inkiest, c.text), 3 * 40) << inkiest.name().toStdString();
    }
}

TEST(TabCheckListBox, ADisabledRowKeepsItsCheck) {
    CTabCheckListBox list;
    const int row = list.AddString(QStringLiteral("Temp"));
    list.SetCheck(row, true);
    list.Enable(row, false);
    EXPECT_FALSE(list.IsEnabled(row));
    EXPECT_TRUE(list.GetCheck(row));
    // Still selectable, as a row of a check list is.
    list.item(row)->setSelected(true);
    EXPECT_TRUE(list.item(row)->isSelected());
    list.Enable(row, true);
    EXPECT_TRUE(list.IsEnabled(row));
}

TEST(TabCheckListBox, Picture) {
    CTabCheckListBox list;
    list.resize(360, 150);
    ASSERT_TRUE(list.SetTabStops({70, 130}));
    for (const char* text : {"Temp\t*F\t120 points", "RH\t%\t120 points", "Batt\tV\t60 points",
                             "Door\tstate\t18 changes"})
        list.AddString(QString::fromLatin1(text));
    list.SetCheck(0, true);
    list.SetCheck(2, true);
    list.Enable(3, false);
    list.item(1)->setSelected(true);
    test::SaveScreenshot(list, QStringLiteral("tab_check_list"));
}

}  // namespace
}  // namespace pallix
