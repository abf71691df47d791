// The applets' chart window: a day of readings drawn over date-times, the crosshair, the
// zoom rectangle and its history, panning, scrolling, the axis dialogs, the tool buttons,
// the bottom-axis labels, printing and saving.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <ctime>

#include "applets/common/ui/ChartForm.h"
#include "platform/LocalTime.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::SaveImage;
using pallix::test::SaveScreenshot;
using pallix::test::ScriptedUi;

// Day number counted from 30 December 1899, with the time of day as a fraction: noon on 11 July
// 2002 is 37448 days plus 720 / 1440, so 37448.5. No time zone enters into it.
double DateTime(int y, int mo, int d, int h = 0, int mi = 0) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, mo, d))) +
           (h * 60 + mi) / 1440.0;
}

// The same moment on the scale of the chart's axes, which run in seconds. tm counts years from
// 1900 and months from 0, and tm_isdst = -1 leaves it to the conversion to find out whether
// daylight saving applies.
double Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
    tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
    tm.tm_isdst = -1;
    return static_cast<double>(platform::FromLocal(tm));
}

// Near 37448 days a double resolves steps of about 0.6 microseconds, so a quarter second survives
// the day fraction but not exactly; hence the tolerance of 1e-4 in that check.
TEST(ChartTimeTest, DateTimesBecomeTheLocalMomentTheyName) {
    // The expected gap across the clock change holds only in a zone that has one that morning, so
    // the zone is fixed for the length of the test.
    pallix::test::TzGuard zone(pallix::test::kEastern);
    EXPECT_DOUBLE_EQ(GraphTimeFromDateTime(DateTime(2002, 7, 11, 12)), Local(2002, 7, 11, 12));
    // 1:30 and 3:30 on the morning clocks go forward are one hour apart.
    EXPECT_DOUBLE_EQ(GraphTimeFromDateTime(DateTime(2024, 3, 10, 3, 30)) -
                         GraphTimeFromDateTime(DateTime(2024, 3, 10, 1, 30)),
                     3600);
    // A part of a second is kept.
    EXPECT_NEAR(GraphTimeFromDateTime(DateTime(2002, 7, 11) + 0.25 / 86400),
                Local(2002, 7, 11) + 0.25, 1e-4);
    // The month is written without a leading zero, the day and the time with one.
    EXPECT_EQ(FormatChartDateTime(Local(2002, 7, 1, 9, 5, 7)),
              QStringLiteral("7/01/2002 09:05:07"));
    // The fraction is cut off, not rounded: rounding 23:59:59.9 would show midnight of the next
    // year.
    EXPECT_EQ(FormatChartDateTime(Local(2002, 12, 31, 23, 59, 59) + 0.9),
              QStringLiteral("12/31/2002 23:59:59"));
}

TEST(ChartTimeTest, ASavedChartNameWithoutExtensionGetsOne) {
    // An extension other than the chart's own, such as .txt, counts as one and stays. The last
    // case has its dot in a folder name, which must not be taken for an extension of the file.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/run", "/data/run.pdf"},
        {"/data/run.pdf", "/data/run.pdf"},
        {"/data/run.emf", "/data/run.emf"},
        {"/data/run.txt", "/data/run.txt"},
        {"/data/river.v2/run", "/data/river.v2/run.pdf"},
    };
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(ChartFileName(QString::fromLatin1(chosen)), QString::fromLatin1(saved)) << chosen;
}

// A chart starts without a series, and AddPoint returns false until ResetChart has made one. The
// caller has to reset the chart before it sends readings.
TEST(DataChartStartTest, WithoutASeriesNoPointIsTaken) {
    TDataChart chart;
    EXPECT_EQ(chart.windowTitle(), QStringLiteral("Chart"));
    EXPECT_EQ(chart.size(), QSize(696, 480));
    EXPECT_FALSE(chart.AddPoint(DateTime(2002, 7, 11), 70));
    EXPECT_TRUE(chart.ConnectPointsToolButton->isChecked());
    EXPECT_FALSE(chart.ZoomRectangleToolButton->isEnabled());
    EXPECT_FALSE(chart.ZoomOutToolButton->isEnabled());
    EXPECT_FALSE(chart.Toplevel1->isEnabled());
    EXPECT_EQ(chart.MarkPointsToolButton->toolTip(), QStringLiteral("Mark Points"));
    EXPECT_EQ(chart.ExitToolButton->toolTip(), QStringLiteral("Exit graph mode"));
    EXPECT_EQ(chart.StatusPanels[2]->width(), 150);
    chart.ResetChart("river.dtf", "Degrees, F");
    EXPECT_TRUE(chart.AddPoint(DateTime(2002, 7, 11), 70));
    EXPECT_EQ(chart.Chart1->Series(0).Count(), 1);
}

// Shows a chart holding 145 readings from midnight to midnight and drives it with mouse events
// sent straight to the plot widget. Coordinates are pixels of that widget, mostly offsets from
// plot, the rectangle inside the axes.
class DataChartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The window's own messages are collected here instead of being shown; those raised
        // through the platform land in ui.messages.
        chart.ShowMessage = [this](const QString& text) { messages.push_back(text); };
        chart.ResetChart("river.dtf", "Degrees, F");
        // A day of readings ten minutes apart.
        for (int i = 0; i <= 144; ++i)
            chart.AddPoint(DateTime(2002, 7, 11) + i / 144.0,
                           70 + 5 * std::sin(i * 3.14159 / 72) + (i % 7) * 0.1);
        chart.show();
        chart.activateWindow();
        // The plot rectangle is read after the window is up. It is a copy, so a test that resized
        // the window would have to read it again.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
        plot = chart.Chart1->ChartRect();
    }
    // Also runs when an assertion ended the test early, so a menu left open is closed before the
    // chart is destroyed.
    void TearDown() override { chart.ZoomPopup->hide(); }

    // sendEvent delivers at once, so the chart has handled the event when this returns, including
    // a dialog it opened.
    void Send(QEvent::Type type, int x, int y, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers = {}) {
        const QPoint at(x, y);
        // Follows Qt's convention for buttons(): a press already includes its own button, a move
        // reports what is held down, and a release no longer includes the button let go.
        QMouseEvent event(
            type, at, chart.Chart1->mapToGlobal(at), button,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(held), modifiers);
        QApplication::sendEvent(chart.Chart1, &event);
    }
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers m = {}) {
        // Set before sending, so that the press reports its own button as down. Release clears it
        // after sending; a later Move is then plain hovering.
        held = button;
        Send(QEvent::MouseButtonPress, x, y, button, m);
    }
    void Move(int x, int y) { Send(QEvent::MouseMove, x, y, Qt::NoButton); }
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        Send(QEvent::MouseButtonRelease, x, y, button);
        held = Qt::NoButton;
    }
    // The stop halfway makes the chart handle a drag in progress before it sees the end point.
    // Integer division is good enough, as nothing depends on the exact midpoint.
    void Drag(int x0, int y0, int x1, int y1, Qt::MouseButton button = Qt::LeftButton) {
        Press(x0, y0, button);
        Move((x0 + x1) / 2, (y0 + y1) / 2);
        Move(x1, y1);
        Release(x1, y1, button);
    }
    // Sends the four events of a real double click: press, release, double click, release. The
    // first pair acts as an ordinary click, so it can already change state, for instance forget a
    // rectangle it falls outside of.
    void DoubleClick(int x, int y) {
        Press(x, y);
        Release(x, y);
        // The double click goes out through Send rather than Press, so the held button has to be
        // set by hand.
        held = Qt::LeftButton;
        Send(QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
        Release(x, y);
    }
    // Axis limits at one moment: the left pair in the unit of the readings, the bottom pair in
    // seconds.
    struct Ranges {
        double leftMin, leftMax, bottomMin, bottomMax;
    };
    Ranges Now() const {
        const TChartAxis& l = chart.Chart1->LeftAxis;
        const TChartAxis& b = chart.Chart1->BottomAxis;
        return {l.Minimum(), l.Maximum(), b.Minimum(), b.Maximum()};
    }
    // Draws a rectangle and zooms into it. It must span at least five pixels each way, or the
    // button stays disabled. A failed ASSERT leaves just this helper, and the calling test carries
    // on.
    void Zoom(int x0, int y0, int x1, int y1) {
        Drag(x0, y0, x1, y1);
        ASSERT_TRUE(chart.ZoomRectangleToolButton->isEnabled());
        chart.ZoomRectangleToolButton->click();
    }
    // Renders the widget anew for each call. Widget and image coordinates agree at a device pixel
    // ratio of 1.
    QColor Pixel(int x, int y) { return chart.Chart1->grab().toImage().pixelColor(x, y); }

    // ui and scoped come before chart because members are destroyed in reverse: the scripted
    // desktop is in place while the window is built and still there while it is torn down.
    ScriptedUi ui;
    platform::ScopedUi scoped{ui};
    TDataChart chart;
    std::vector<QString> messages;
    Qt::MouseButton held = Qt::NoButton;
    TChartRect plot;
};

TEST_F(DataChartTest, ADayOfReadingsIsDrawnOverItsDates) {
    EXPECT_EQ(chart.Chart1->Title(), QStringLiteral("river.dtf"));
    EXPECT_EQ(chart.Chart1->LeftAxis.Title, QStringLiteral("Degrees, F"));
    const Ranges r = Now();
    // An automatic bottom axis ends exactly at the first and last reading, with no margin added.
    EXPECT_DOUBLE_EQ(r.bottomMin, Local(2002, 7, 11));
    EXPECT_DOUBLE_EQ(r.bottomMax, Local(2002, 7, 12));
    // Reading 34 is the highest: 5 * sin(34 * 3.14159 / 72) is about 4.98 and 34 % 7 adds 0.6,
    // giving 75.58.
    EXPECT_NEAR(r.leftMax, 75.6, 0.1);
    EXPECT_GT(plot.Right - plot.Left, 500);
    // The pack draws the labels from the latest down: the first two keep their dates and
    // go to the status bar.
    EXPECT_EQ(chart.PanelText(3), QStringLiteral("7/12/2002 00:00:00"));
    EXPECT_TRUE(chart.PanelText(2).startsWith(QStringLiteral("7/11/2002 ")));
    SaveScreenshot(chart, QStringLiteral("cressel-chart-day"));

    chart.GridToolButton->click();
    chart.LegendToolButton->click();
    chart.MarkPointsToolButton->click();
    EXPECT_TRUE(chart.Chart1->LeftAxis.GridVisible);
    EXPECT_TRUE(chart.Chart1->BottomAxis.GridVisible);
    EXPECT_TRUE(chart.Chart1->LegendVisible());
    EXPECT_TRUE(chart.Chart1->Series(0).PointerVisible());
    EXPECT_FALSE(chart.Chart1->Series(0).PointerFilled());
    // Connecting points is on from the start, so the first click hides the line and the second
    // brings it back for the picture.
    chart.ConnectPointsToolButton->click();
    EXPECT_FALSE(chart.Chart1->Series(0).LineVisible());
    chart.ConnectPointsToolButton->click();
    SaveScreenshot(chart, QStringLiteral("cressel-chart-grid-legend-marks"));

    // A new export starts a fresh series with the buttons showing what it draws.
    chart.ResetChart("lake.dtf", "Degrees, C");
    EXPECT_EQ(chart.Chart1->SeriesCount(), 1);
    EXPECT_EQ(chart.Chart1->Series(0).Count(), 0);
    EXPECT_FALSE(chart.Chart1->Series(0).PointerVisible());
    EXPECT_FALSE(chart.MarkPointsToolButton->isChecked());
    chart.ExitToolButton->click();
    EXPECT_FALSE(chart.isVisible());
}

// Calls the drawing hooks by hand in the order of a repaint: BeforeDrawAxes, one GetAxisLabel per
// label, AfterDraw. GetAxisLabel rewrites the text it is given, depending on how many bottom
// labels came before it.
TEST_F(DataChartTest, TheBottomLabelsKeepTheirDateOnlyAtMidnightFromTheThirdOn) {
    struct Case {
        const char* label;
        const char* drawn;
    };
    const Case cases[] = {
        {"7/12/2002 00:00:00", "7/12/2002 00:00:00"},  // first: also in panel 3
        {"7/11/2002 22:00:00", "7/11/2002 22:00:00"},  // second: also in panel 2
        {"7/11/2002 20:00:00", "20:00:00"},           {"7/11/2002 00:00:00", "7/11/2002 00:00:00"},
        {"7/10/2002 23:59:59", "23:59:59"},
    };
    chart.Chart1BeforeDrawAxes();
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.label);
        // The value passed is 0 for every case, so the result follows from the label's text and
        // its place in the sequence alone.
        chart.Chart1GetAxisLabel(chart.Chart1->BottomAxis, 0, text);
        EXPECT_EQ(text, QString::fromLatin1(c.drawn));
    }
    EXPECT_EQ(chart.PanelText(3), QStringLiteral("7/12/2002 00:00:00"));
    EXPECT_EQ(chart.PanelText(2), QStringLiteral("7/11/2002 22:00:00"));
    // The left axis's labels are not counted.
    chart.Chart1AfterDraw();
    // The count has started over after the draw. If the left label used up a place, the next
    // bottom label would come second and go to panel 2 instead of panel 3.
    QString value = QStringLiteral("72.5");
    chart.Chart1GetAxisLabel(chart.Chart1->LeftAxis, 72.5, value);
    QString first = QStringLiteral("7/13/2002 06:00:00");
    chart.Chart1GetAxisLabel(chart.Chart1->BottomAxis, 0, first);
    EXPECT_EQ(chart.PanelText(3), first);
}

TEST_F(DataChartTest, ARectangleNeedsFivePixelsEachWayToOfferTheZoom) {
    struct Case {
        int width, height;
        bool kept;
    };
    // Both sides must reach the limit: 40 pixels one way do not make up for 4 the other way, and
    // exactly 5 by 5 is enough.
    const Case cases[] = {{4, 40, false}, {40, 4, false}, {5, 5, true}, {4, 4, false}};
    const int x = plot.Left + 100, y = plot.Top + 50;
    // The click that opens each round matters after the 5 by 5 case: its rectangle is kept, and
    // the next drag starts on that rectangle's corner, so it could act on the old one instead of
    // drawing a new one.
    for (const Case& c : cases) {
        // A click outside a kept rectangle forgets it.
        Press(plot.Left + 2, plot.Bottom - 2);
        Release(plot.Left + 2, plot.Bottom - 2);
        Drag(x, y, x + c.width, y + c.height);
        EXPECT_EQ(chart.ZoomRectangleToolButton->isEnabled(), c.kept) << c.width << "x" << c.height;
        EXPECT_EQ(chart.Zoomrectangle1->isEnabled(), c.kept);
        // Compared with kept rather than expected true, so a rectangle that is too small must not
        // linger with its dragged size.
        EXPECT_EQ(chart.ZoomRectangle() == (TChartRect{x, y, x + c.width, y + c.height}), c.kept);
        EXPECT_EQ(chart.ZoomRectangleDrawn(), c.kept);
        if (!c.kept) {
            EXPECT_EQ(chart.ZoomRectangle(), TChartRect{});
        }
    }
    // Dragged back over the anchor and beyond the plot, it is normalised and kept inside.
    Press(plot.Left + 2, plot.Bottom - 2);
    Release(plot.Left + 2, plot.Bottom - 2);
    // Taken while no rectangle is shown, so these are the plain colours the inverted edge is
    // checked against.
    const QImage before = chart.Chart1->grab().toImage();
    Drag(x, y, plot.Left - 30, plot.Top - 30);
    // The anchor (x, y) has become the lower right corner, and the 30 pixels beyond the plot on
    // both sides are cut off.
    EXPECT_EQ(chart.ZoomRectangle(), (TChartRect{plot.Left, plot.Top, x, y}));
    const QImage shown = chart.Chart1->grab().toImage();
    // Drawn inverting what lies beneath, along its right edge.
    for (int row = plot.Top + 1; row < y - 1; ++row) {
        // Right is exclusive, so the edge is drawn in column x - 1. The loop leaves out the rows
        // at both ends, where the horizontal edges meet it.
        const QColor under = before.pixelColor(x - 1, row);
        EXPECT_EQ(shown.pixelColor(x - 1, row),
                  QColor(255 - under.red(), 255 - under.green(), 255 - under.blue()))
            << row;
    }
    SaveImage(shown, QStringLiteral("cressel-chart-zoom-rectangle"));
    // Moved by its inside, it stays within the plot.
    Drag(x - 10, y - 10, x + 5000, y - 10);
    // The drag began 10 pixels inside the corner, which moves the rectangle instead of starting
    // another. It stops at the plot's edge with its width of 100 pixels intact, so it is shifted
    // and not squeezed.
    EXPECT_EQ(chart.ZoomRectangle().Right, plot.Right);
    EXPECT_EQ(chart.ZoomRectangle().Right - chart.ZoomRectangle().Left, x - plot.Left);
}

TEST_F(DataChartTest, TwoZoomsOutTwiceRestoreTheRangesAndCloseTheZoomOut) {
    const Ranges top = Now();
    // 350 pixels wide, so the bottom axis must keep that share of the day's 86400 seconds; on a
    // plot 600 pixels wide that would be 50400. The check below allows two minutes either way.
    Zoom(plot.Left + 50, plot.Top + 20, plot.Left + 400, plot.Bottom - 30);
    const Ranges first = Now();
    EXPECT_GT(first.bottomMin, top.bottomMin);
    EXPECT_LT(first.bottomMax, top.bottomMax);
    EXPECT_LT(first.leftMax, top.leftMax);
    EXPECT_TRUE(chart.ZoomOutToolButton->isEnabled());
    EXPECT_TRUE(chart.ZoomTopToolButton->isEnabled());
    EXPECT_TRUE(chart.Outonelevel1->isEnabled());
    // Zooming uses up the rectangle, so the same one cannot be applied twice.
    EXPECT_FALSE(chart.ZoomRectangleToolButton->isEnabled());
    EXPECT_EQ(chart.ZoomRectangle(), TChartRect{});
    // The zoomed range is what lies under the rectangle's edges.
    EXPECT_NEAR(first.bottomMax - first.bottomMin,
                (top.bottomMax - top.bottomMin) * 350.0 / (plot.Right - plot.Left), 120);

    Zoom(plot.Left + 100, plot.Top + 100, plot.Left + 300, plot.Top + 200);
    // Each zoom stores the ranges it leaves, so two zooms make two entries, and going out restores
    // them last in, first out. The button takes the first step back and the menu entry the second,
    // as both must behave alike.
    EXPECT_EQ(chart.ZoomHistory().size(), 2u);
    chart.ZoomOutToolButton->click();
    const Ranges back = Now();
    EXPECT_DOUBLE_EQ(back.leftMin, first.leftMin);
    EXPECT_DOUBLE_EQ(back.bottomMax, first.bottomMax);
    EXPECT_TRUE(chart.ZoomOutToolButton->isEnabled());
    chart.Outonelevel1->trigger();
    const Ranges home = Now();
    EXPECT_DOUBLE_EQ(home.leftMin, top.leftMin);
    EXPECT_DOUBLE_EQ(home.leftMax, top.leftMax);
    EXPECT_DOUBLE_EQ(home.bottomMin, top.bottomMin);
    EXPECT_DOUBLE_EQ(home.bottomMax, top.bottomMax);
    for (QToolButton* b : {chart.ZoomOutToolButton, chart.ZoomTopToolButton})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(chart.Outonelevel1->isEnabled());
    EXPECT_FALSE(chart.Toplevel1->isEnabled());
    // Nothing left to go back to.
    chart.ZoomOutOneLevel();
    // Called directly because the button and the menu entry are disabled by now. With an empty
    // history the call leaves the ranges alone.
    EXPECT_DOUBLE_EQ(Now().bottomMin, top.bottomMin);

    // Top level: automatic again, whatever the depth.
    Zoom(plot.Left + 50, plot.Top + 20, plot.Left + 400, plot.Bottom - 30);
    // The same pixels now cover a part of the zoomed range, so this goes a second level deep.
    Zoom(plot.Left + 50, plot.Top + 20, plot.Left + 400, plot.Bottom - 30);
    chart.ZoomTopToolButton->click();
    EXPECT_TRUE(chart.ZoomHistory().empty());
    // Going to the top turns automatic scaling back on and drops the history, instead of restoring
    // the oldest stored ranges.
    EXPECT_TRUE(chart.Chart1->BottomAxis.Automatic);
    EXPECT_DOUBLE_EQ(Now().bottomMax, top.bottomMax);
    EXPECT_FALSE(chart.ZoomTopToolButton->isEnabled());
}

TEST_F(DataChartTest, ADoubleClickInsideTheRectangleZooms) {
    Drag(plot.Left + 50, plot.Top + 20, plot.Left + 250, plot.Top + 120);
    // Lies inside the rectangle, which spans 50 to 250 across and 20 to 120 down from the plot's
    // corner. Otherwise the first press of the double click would forget it before the zoom.
    DoubleClick(plot.Left + 100, plot.Top + 60);
    EXPECT_EQ(chart.ZoomHistory().size(), 1u);
    EXPECT_EQ(chart.ZoomRectangle(), TChartRect{});
    EXPECT_FALSE(chart.Chart1->BottomAxis.Automatic);
}

TEST_F(DataChartTest, ARightClickOpensTheZoomMenuAndARightDragPans) {
    const int x = plot.Left + 200, y = plot.Top + 100;
    Press(x, y, Qt::RightButton);
    // The pointer has moved 3 and 4 pixels since the press; so small a shift still counts as a
    // click and not as a drag.
    Release(x + 3, y - 4, Qt::RightButton);
    EXPECT_TRUE(chart.ZoomPopup->isVisible());
    EXPECT_EQ(chart.ZoomPopup->actions().size(), 3);
    chart.ZoomPopup->hide();

    const Ranges before = Now();
    // Seconds of the bottom axis per pixel, the measure for how far a drag must move the range.
    const double perPixel = (before.bottomMax - before.bottomMin) / (plot.Right - plot.Left);
    Drag(x, y, x - 40, y + 20, Qt::RightButton);
    EXPECT_FALSE(chart.ZoomPopup->isVisible());
    const Ranges after = Now();
    // The picture follows the pointer: dragged left, later times come into view.
    EXPECT_NEAR(after.bottomMin - before.bottomMin, 40 * perPixel, perPixel);
    // Panning shifts both ends equally, so the span stays the same. Dragging 20 pixels down raises
    // the left axis as well, since higher values come into view.
    EXPECT_NEAR(after.bottomMax - after.bottomMin, before.bottomMax - before.bottomMin, 1e-6);
    EXPECT_GT(after.leftMin, before.leftMin);
    // Panning leaves no history.
    EXPECT_TRUE(chart.ZoomHistory().empty());
    // A right click outside the plot opens nothing.
    Press(plot.Left - 5, y, Qt::RightButton);
    Release(plot.Left - 5, y, Qt::RightButton);
    EXPECT_FALSE(chart.ZoomPopup->isVisible());
}

TEST_F(DataChartTest, ArrowsScrollWithinTheReadingsAndLeftRightNeverMoveTheLeftAxis) {
    // At the top level the readings fill the axes: there is nothing to scroll to.
    const Ranges top = Now();
    QTest::keyClick(&chart, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(Now().bottomMin, top.bottomMin);

    // Leaves room on all four sides, 200 pixels to the left and 40 above and below, so that each
    // arrow has readings to scroll to.
    Zoom(plot.Left + 200, plot.Top + 40, plot.Left + 400, plot.Bottom - 40);
    const Ranges zoomed = Now();
    QTest::keyClick(&chart, Qt::Key_Left);
    const Ranges left = Now();
    EXPECT_LT(left.bottomMin, zoomed.bottomMin);
    // Twice, because one step to the right merely makes up for the step to the left; the second
    // goes past the zoomed position. The two Down keys below follow the same pattern after Up.
    QTest::keyClick(&chart, Qt::Key_Right);
    QTest::keyClick(&chart, Qt::Key_Right);
    const Ranges right = Now();
    EXPECT_GT(right.bottomMin, zoomed.bottomMin);
    for (const Ranges& r : {left, right}) {
        EXPECT_DOUBLE_EQ(r.leftMin, zoomed.leftMin);
        EXPECT_DOUBLE_EQ(r.leftMax, zoomed.leftMax);
    }
    QTest::keyClick(&chart, Qt::Key_Up);
    EXPECT_GT(Now().leftMax, zoomed.leftMax);
    EXPECT_DOUBLE_EQ(Now().bottomMin, right.bottomMin);
    QTest::keyClick(&chart, Qt::Key_Down);
    QTest::keyClick(&chart, Qt::Key_Down);
    EXPECT_LT(Now().leftMax, zoomed.leftMax);
}

TEST_F(DataChartTest, TheCrosshairReadsOutThePointerAndGoesOutsideThePlot) {
    chart.CrosshairToolButton->click();
    const int x = plot.Left + 150, y = plot.Top + 10;
    // No button is held, so this is hovering and starts no rectangle.
    Move(x, y);
    EXPECT_TRUE(chart.CrosshairDrawn());
    EXPECT_EQ(chart.CrosshairPosition(), QPoint(x, y));
    const QString time = chart.PanelText(0);
    // The panels show the axis values under the pointer: the time in the first, the reading with
    // two decimals in the second.
    EXPECT_EQ(time, FormatChartDateTime(chart.Chart1->BottomAxis.CalcPosPoint(x)));
    EXPECT_TRUE(time.startsWith(QStringLiteral("7/11/2002 ")));
    EXPECT_EQ(chart.PanelText(1),
              QString::asprintf("%.2f", chart.Chart1->LeftAxis.CalcPosPoint(y)));
    // Drawn inverting on the white plot, a few pixels below its top.
    EXPECT_EQ(Pixel(x, plot.Top + 3), QColor(Qt::black));
    SaveScreenshot(chart, QStringLiteral("cressel-chart-crosshair"));

    Move(plot.Left - 3, y);
    EXPECT_FALSE(chart.CrosshairDrawn());
    EXPECT_EQ(chart.CrosshairPosition(), QPoint(-1, -1));
    // Leaving the plot erases the lines and resets the position to (-1, -1), but the last time
    // read stays in the panel.
    EXPECT_EQ(chart.PanelText(0), time);
    EXPECT_EQ(Pixel(x, plot.Top + 3), QColor(Qt::white));

    // Scrolling erases it and leaves it switched on.
    Move(x, y);
    QTest::keyClick(&chart, Qt::Key_Up);
    EXPECT_FALSE(chart.CrosshairDrawn());
    // The next movement inside the plot draws the crosshair again without another click on the
    // button.
    Move(x + 1, y);
    EXPECT_TRUE(chart.CrosshairDrawn());
    // Switching it off erases the lines at once, with no mouse movement needed.
    chart.CrosshairToolButton->click();
    EXPECT_FALSE(chart.CrosshairDrawn());
}

TEST_F(DataChartTest, ADoubleClickBesideTheLeftAxisEditsIt) {
    // The script must be queued before the double click, as it runs when the dialog is opened. Its
    // return value is the dialog's result: 1 accepts the entries and 2, used further down,
    // cancels.
    ui.dialogScripts.push_back([&](QDialog& shown) {
        auto& d = dynamic_cast<TYAxisSettingsDialog&>(shown);
        EXPECT_TRUE(d.AutomaticCheckBox->isChecked());
        // While the whole axis is automatic, the separate settings for its ends are locked.
        EXPECT_FALSE(d.AutomaticMaximumCheckBox->isEnabled());
        EXPECT_FALSE(d.MaximumEdit->isEnabled());
        EXPECT_TRUE(d.AutomaticIncrementCheckBox->isChecked());
        EXPECT_EQ(d.IncrementEdit->text(), QStringLiteral("0"));
        SaveScreenshot(d, QStringLiteral("cressel-chart-y-axis-settings"));
        d.AutomaticCheckBox->click();
        d.AutomaticMaximumCheckBox->setChecked(false);
        // setChecked does not emit clicked, unlike click() on the boxes around it, so the handler
        // that unlocks the edit field is called by hand.
        d.AutomaticMaximumCheckBoxClick();
        d.MaximumEdit->setText(QStringLiteral("80"));
        d.AutomaticMinimumCheckBox->setChecked(false);
        d.AutomaticMinimumCheckBoxClick();
        d.MinimumEdit->setText(QStringLiteral("60.5"));
        d.AutomaticIncrementCheckBox->click();
        d.IncrementEdit->setText(QStringLiteral("2.5"));
        return 1;
    });
    DoubleClick(plot.Left - 20, (plot.Top + plot.Bottom) / 2);
    ASSERT_EQ(ui.dialogsRun, 1);
    const TChartAxis& left = chart.Chart1->LeftAxis;
    EXPECT_DOUBLE_EQ(left.Minimum(), 60.5);
    EXPECT_DOUBLE_EQ(left.Maximum(), 80);
    EXPECT_DOUBLE_EQ(left.Increment, 2.5);
    // Accepting the dialog stores the former ranges just as a zoom does, so Zoom Out also undoes
    // an axis edit.
    EXPECT_EQ(chart.ZoomHistory().size(), 1u);
    EXPECT_TRUE(chart.ZoomOutToolButton->isEnabled());

    // Back again: filled from the axis as it now is; a text that is no number stops there.
    ui.dialogScripts.push_back([&](QDialog& shown) {
        auto& d = dynamic_cast<TYAxisSettingsDialog&>(shown);
        EXPECT_FALSE(d.AutomaticCheckBox->isChecked());
        EXPECT_EQ(d.MaximumEdit->text(), QStringLiteral("80"));
        EXPECT_EQ(d.MinimumEdit->text(), QStringLiteral("60.5"));
        EXPECT_TRUE(d.MinimumEdit->isEnabled());
        EXPECT_EQ(d.IncrementEdit->text(), QStringLiteral("2.5"));
        d.MaximumEdit->setText(QStringLiteral("90"));
        d.MinimumEdit->setText(QStringLiteral("sixty"));
        d.InvertedCheckBox->setChecked(true);
        return 1;
    });
    DoubleClick(plot.Left - 20, (plot.Top + plot.Bottom) / 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("'sixty' is not a valid floating point value"));
    // The entries are applied one after another: the maximum of 90 took effect before the minimum
    // failed to parse, and the inversion was not reached. Nothing is rolled back.
    EXPECT_DOUBLE_EQ(left.Maximum(), 90);
    EXPECT_DOUBLE_EQ(left.Minimum(), 60.5);
    EXPECT_FALSE(left.Inverted);

    // Cancelled: nothing changes, nothing is kept.
    ui.dialogScripts.push_back([](QDialog&) { return 2; });
    DoubleClick(plot.Left - 20, (plot.Top + plot.Bottom) / 2);
    // One entry from the first dialog and one from the second, which was stored although its
    // minimum was refused; the cancelled one added none.
    EXPECT_EQ(chart.ZoomHistory().size(), 2u);
}

TEST_F(DataChartTest, ADoubleClickBelowTheBottomAxisEditsItsDatesAndIncrement) {
    ui.dialogScripts.push_back([&](QDialog& shown) {
        auto& d = dynamic_cast<TXAxisSettingsDialog&>(shown);
        // The fields run from year to second and are filled from the axis, with two digits for
        // everything below the year.
        const char* max[] = {"2002", "07", "12", "00", "00", "00"};
        const char* min[] = {"2002", "07", "11", "00", "00", "00"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(d.MaxFields[i]->text(), QString::fromLatin1(max[i]));
            EXPECT_EQ(d.MinFields[i]->text(), QString::fromLatin1(min[i]));
            EXPECT_FALSE(d.MaxFields[i]->isEnabled());
        }
        EXPECT_FALSE(d.IncDayEdit->isEnabled());
        SaveScreenshot(d, QStringLiteral("cressel-chart-x-axis-settings"));
        d.AutomaticCheckBox->click();
        d.AutomaticMinimumCheckBox->setChecked(false);
        d.AutomaticMinimumCheckBoxClick();
        // Just the hour and minute are changed. The other fields keep what the dialog filled in,
        // which makes the new minimum 11 July 2002, 06:30:00.
        d.MinHourEdit->setText(QStringLiteral("06"));
        d.MinMinuteEdit->setText(QStringLiteral("30"));
        d.AutomaticIncrementCheckBox->click();
        d.IncDayEdit->setText(QStringLiteral("0"));
        d.IncHourEdit->setText(QStringLiteral("3"));
        return 1;
    });
    DoubleClick((plot.Left + plot.Right) / 2, plot.Bottom + 20);
    ASSERT_EQ(ui.dialogsRun, 1);
    const TChartAxis& bottom = chart.Chart1->BottomAxis;
    EXPECT_FALSE(bottom.Automatic);
    // Taking the axis off automatic leaves its ends with their own switches; the maximum still
    // follows the last reading.
    EXPECT_TRUE(bottom.AutomaticMaximum);
    EXPECT_DOUBLE_EQ(bottom.Minimum(), Local(2002, 7, 11, 6, 30));
    EXPECT_DOUBLE_EQ(bottom.Maximum(), Local(2002, 7, 12));
    // The increment fields are added up in seconds: 0 days and 3 hours give 10800.
    EXPECT_DOUBLE_EQ(bottom.Increment, 3 * 3600);
    chart.Chart1->ChartRect();
    EXPECT_EQ(chart.PanelText(3), QStringLiteral("7/12/2002 00:00:00"));
    // Labels run down from the latest in steps of three hours: midnight on the 12th comes first,
    // 21:00 on the 11th second.
    EXPECT_EQ(chart.PanelText(2), QStringLiteral("7/11/2002 21:00:00"));
    SaveScreenshot(chart, QStringLiteral("cressel-chart-three-hour-labels"));

    // Shown again, the increment comes back as days, hours, minutes and seconds; a day the
    // month lacks is refused with the platform's message.
    ui.dialogScripts.push_back([&](QDialog& shown) {
        auto& d = dynamic_cast<TXAxisSettingsDialog&>(shown);
        EXPECT_TRUE(d.IncHourEdit->isEnabled());
        EXPECT_EQ(d.IncDayEdit->text(), QStringLiteral("0"));
        EXPECT_EQ(d.IncHourEdit->text(), QStringLiteral("03"));
        EXPECT_EQ(d.MinHourEdit->text(), QStringLiteral("06"));
        EXPECT_TRUE(d.MinHourEdit->isEnabled());
        // June has 30 days, so the 31st cannot be encoded and the minimum keeps its earlier value.
        d.MinDayEdit->setText(QStringLiteral("31"));
        d.MinMonthEdit->setText(QStringLiteral("06"));
        return 1;
    });
    DoubleClick((plot.Left + plot.Right) / 2, plot.Bottom + 20);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Invalid argument to date encode"));
    EXPECT_DOUBLE_EQ(bottom.Minimum(), Local(2002, 7, 11, 6, 30));

    // Inside the plot a double click opens nothing.
    DoubleClick((plot.Left + plot.Right) / 2, plot.Top + 30);
    // Still the two dialogs from before.
    EXPECT_EQ(ui.dialogsRun, 2);
}

TEST_F(DataChartTest, ALegendClickThickensTheLineAndAgainThinsIt) {
    chart.LegendToolButton->click();
    // Has an area only while the legend is shown, which is why it is switched on first and checked
    // before a point in it is clicked.
    const TChartRect legend = chart.Chart1->LegendRect();
    ASSERT_GT(legend.Right, legend.Left);
    const int x = (legend.Left + legend.Right) / 2, y = legend.Top + 10;
    Press(x, y);
    Release(x, y);
    EXPECT_EQ(chart.Chart1->Series(0).LineWidth(), 2);
    Press(x, y);
    Release(x, y);
    // Thin means width 0 here, not 1.
    EXPECT_EQ(chart.Chart1->Series(0).LineWidth(), 0);
    // Clicking the legend starts no rectangle.
    EXPECT_EQ(chart.ZoomRectangle(), TChartRect{});
}

TEST_F(DataChartTest, AShiftClickOnTheBackgroundTellsTheGeometry) {
    Press(plot.Left + 30, plot.Top + 40, Qt::LeftButton, Qt::ShiftModifier);
    Release(plot.Left + 30, plot.Top + 40);
    // One Shift click sends ten separate messages. This is an ASSERT because the lines below index
    // up to messages[9].
    ASSERT_EQ(messages.size(), 10u);
    EXPECT_EQ(messages[0], QString::asprintf("X: %d   Y: %d", plot.Left + 30, plot.Top + 40));
    EXPECT_EQ(messages[1], QStringLiteral("Margins:   10, 8, 16, 8"));
    EXPECT_EQ(messages[2], QString::asprintf("Bounds:    0, 0, %d, %d", chart.Chart1->width(),
                                             chart.Chart1->height()));
    EXPECT_EQ(messages[3], QString::asprintf("Rect:    %d, %d, %d, %d", plot.Left, plot.Top,
                                             plot.Right, plot.Bottom));
    EXPECT_EQ(messages[4], QString::asprintf("Chart->Height=%d, ChartHeight=%d",
                                             chart.Chart1->height(), plot.Bottom - plot.Top));
    const TChartAxis& left = chart.Chart1->LeftAxis;
    EXPECT_EQ(messages[6], QString::asprintf("Left axis positions: axis=%d, labels=%d, title=%d",
                                             left.PosAxis, left.PosLabels, left.PosTitle));
    EXPECT_TRUE(messages[9].startsWith(QStringLiteral("Bottom axis positions: axis=")));
    // The lines through the plot at the left axis's title and labels.
    const QImage shown = chart.Chart1->grab().toImage();
    // The guide lines are still there after the button is released. They run the height of the
    // plot in the columns of the title and the labels, so a pixel just below the top is enough to
    // find them.
    EXPECT_EQ(shown.pixelColor(left.PosTitle, plot.Top + 5), QColor(Qt::cyan));
    EXPECT_EQ(shown.pixelColor(left.PosLabels, plot.Top + 5), QColor(Qt::green));
    // Without Shift nothing is said.
    Press(plot.Left + 30, plot.Top + 40);
    Release(plot.Left + 30, plot.Top + 40);
    // The list is not cleared in between, so an unchanged count shows that the plain click added
    // nothing.
    EXPECT_EQ(messages.size(), 10u);
}

TEST_F(DataChartTest, SavingAddsTheExtensionAndWritesAPicture) {
    QTemporaryDir folder;
    ui.dialogScripts.push_back([&](QDialog& shown) {
        auto& files = dynamic_cast<QFileDialog&>(shown);
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
        // The dialog opens in the program's folder; the script then moves it to the temporary one
        // so that the file is removed with it.
        EXPECT_EQ(files.directory().absolutePath(),
                  QDir(QCoreApplication::applicationDirPath()).absolutePath());
        EXPECT_EQ(files.nameFilters().size(), 2);
        files.setDirectory(folder.path());
        // Chosen without an extension, so the chart is expected as run.pdf.
        files.selectFile(folder.filePath(QStringLiteral("run")));
        return int(QDialog::Accepted);
    });
    chart.SaveToolButton->click();
    QFile saved(folder.filePath(QStringLiteral("run.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes, so this tells a written picture from an empty or
    // foreign file.
    EXPECT_TRUE(saved.read(5) == "%PDF-");
    EXPECT_TRUE(ui.messages.empty());

    // The picture a person looks at.
    EXPECT_TRUE(
        chart.WriteChartFile(QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("screenshots/cressel-chart.pdf"))));

    // A name with its own extension is kept; an unwritable one is reported.
    EXPECT_TRUE(chart.WriteChartFile(folder.filePath(QStringLiteral("run.chart"))));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("run.chart"))));
    ui.dialogScripts.push_back([&](QDialog& shown) {
        // The folder no does not exist in the fresh temporary folder, so the file cannot be
        // created. The failure is reported in one message, and the folder is not made on the way.
        dynamic_cast<QFileDialog&>(shown).selectFile(folder.filePath(QStringLiteral("no/run")));
        return int(QDialog::Accepted);
    });
    chart.SaveChartAsMetafile();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Cannot create file ")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("no/run.pdf"))));
}

TEST_F(DataChartTest, PrintingFillsALandscapePage) {
    QTemporaryDir folder;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("screenshots/cressel-chart-print.pdf"));
    printer.setOutputFileName(path);
    // The printer is handed over without an orientation; PrintChartOn turns the page to landscape
    // itself.
    ASSERT_TRUE(chart.PrintChartOn(printer));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QFile printed(path);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the binary parts of the file do not disturb the
    // search.
    const QString text = QString::fromLatin1(printed.readAll());
    // The page's size in the PDF, width before height. A landscape A4 page is about 842 by 595
    // points, so the first number must be the larger one.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto match = box.match(text);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_GT(match.captured(1).toDouble(), match.captured(2).toDouble());

    // The preview prints the same way.
    ui.dialogScripts.push_back([](QDialog& shown) {
        EXPECT_NE(dynamic_cast<QPrintPreviewDialog*>(&shown), nullptr);
        return 0;
    });
    chart.PreviewToolButton->click();
    EXPECT_EQ(ui.dialogsRun, 1);
}

}  // namespace
}  // namespace pallix::applets
