/*
 * Opens small synthetic logger files in real graph windows and drives them with simulated mouse,
 * keyboard, menu and command input. Program and Wave feed the image builders, the fixture's Open
 * writes the bytes to a temporary file and loads a document, and Window shows a view and paints it
 * once, so that pixel positions can be read before anything is clicked. Modal parts are replaced:
 * dialogs run queued scripts, context menus are recorded instead of shown, and a recording host
 * keeps what the views report. The host, the dialogs, the settings profile and the label formats
 * are process-wide, so what a test installs has to be taken back before the next one.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/LiteLanguage.h"
#include "datamodel/MeasRegistry.h"
#include "graph/AxisScaling.h"
#include "graph/LGAxis.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/TextStyle.h"
#include "graph/ui/GraphDoc.h"
#include "graph/ui/GraphHost.h"
#include "graph/ui/GraphView.h"
#include "graph/ui/SelectSeriesDlg.h"
#include "graph/ui/StandardGraphDialogs.h"
#include "platform/qt/SettingsStore.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::ClassicImage;
using test::ConversionProgram;
using test::ScriptedUi;
using Bytes = std::vector<std::uint8_t>;

// 2021-07-01 by the logger's clock.
constexpr std::uint32_t kLaunch = 1309590000;

// Builds the conversion program placed in a test image. Temp and Batt are in both variants;
// weather adds Dew and RH between them, giving four channels instead of two. With every line of
// the selection ticked, the tests expect three series from the longer one, in the order Temp, Dew,
// RH, and they rely on that order when they index the series.
Bytes Program(bool weather) {
    ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    if (weather) {
        p.Channel("Dew").Op(0x9A, 1).Imm(0x90, 3).Imm(0x8E, 50).Unit("*F");
        p.Channel("RH").Op(0x9A, 1).Imm(0x90, 4).Unit("%");
    }
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    return p.Data();
}

// Makes n raw one-byte samples on a sine around 100. The amplitude of 50 keeps them within 50 to
// 150, so the cast to a byte cannot overflow. One period takes about 94 samples (2 pi times 15);
// phase shifts the start: phase 0 begins at 100, phase 2 at 145.
Bytes Wave(int n, double phase) {
    Bytes raw;
    for (int i = 0; i < n; ++i)
        raw.push_back(static_cast<std::uint8_t>(100 + 50 * std::sin(phase + i / 15.0)));
    return raw;
}

// Temperature, dew point and humidity of a greenhouse.
Bytes Greenhouse() {
    ClassicImage b(2, 1);
    b.Description("Greenhouse").Program(Program(true)).StoredInterval(120);
    return b.LaunchSeconds(kLaunch).Samples(Wave(120, 0)).Build();
}

// A cooler's temperature alone, a day later.
Bytes Cooler() {
    ClassicImage b(1, 1);
    b.Description("Cooler 3").Program(Program(false)).StoredInterval(120);
    // The 86400 seconds put this launch a full day after the greenhouse's, so a series dragged
    // from one to the other has to widen the time axis, which the drag test checks.
    return b.LaunchSeconds(kLaunch + 86400).Samples(Wave(90, 2)).Build();
}

// The series selection answered by ticking every line.
ScriptedUi::DialogScript TickAll() {
    // The cast is to a reference, so a dialog of another type throws std::bad_cast instead of
    // being answered wrongly. The script goes through the dialog's own OnOK, then hands back the
    // result the dialog ended with.
    return [](QDialog& d) {
        auto& dialog = dynamic_cast<CSelectSeriesDlg&>(d);
        QListWidget* list = dialog.GetList();
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
        dialog.OnOK();
        return dialog.result();
    };
}

// Stands in for the application around the graph windows and notes each call in order. The lists
// grow through a whole test, so a test interested in one step clears them just before it. The
// graph pointers are kept for comparison and are not owned.
class RecordingHost : public GraphHost {
  public:
    void ShowViewDetails(LGView* graph, bool always) override { details.push_back(graph); }
    void ShowDetailsRow(LGView* graph, int row) override { rows.push_back(row); }
    void RunApplet(int k) override { applets.push_back(k); }

    std::vector<LGView*> details;
    std::vector<int> rows;
    std::vector<int> applets;
};

// What a context menu held when it opened.
struct OpenedMenu {
    // Item texts and enabled states share one index, separators included; a separator has an empty
    // text.
    std::vector<QString> texts;
    std::vector<bool> enabled;
    std::vector<QString> submenus;
    // Each popup's item texts by its title; a nested popup's items follow its own title.
    std::map<QString, std::vector<QString>> popups;
    // Where the view asked for the menu, in global coordinates.
    QPoint at;
    int count = 0;
    // The menu and its first popup as they would show.
    QPixmap picture;
    // Stays null when the menu's first item has no popup.
    QPixmap firstPopup;
};

// Width of the axis's current range. The zoom tests compare ratios of it, so they don't depend on
// the actual times and values: a span that falls from 100 to 50 gives 0.5.
double Span(const LGAxis* axis) {
    double a = 0, b = 0;
    axis->GetRange(a, b);
    return b - a;
}

// Window position of point i of the series, valid for the latest layout; after a zoom or a resize
// the window must be painted before this is asked again. A failed conversion is reported as a test
// failure but does not stop the caller, which then goes on with whatever position was left.
QPoint PixelOf(const LGSeries& s, int i) {
    int x = 0, y = 0;
    EXPECT_TRUE(s.PointToPixel(i, x, y));
    return {x, y};
}

// QRect's two-corner constructor counts both corners as inside, so the result is right - left + 1
// wide: edges 10 and 20 give 11 columns.
QRect ToQRect(const LGRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)); }

// The folder sits beside the test executable. mkpath also succeeds when the folder exists, so each
// test that saves a picture can call this without checking first.
QString SaveFolder() {
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

// Holds the whole environment of a test. Members are destroyed in reverse order, so the
// declaration order matters: the time zone guard is set up first and undone last, and the views go
// before the documents they point to.
class GraphViewTest : public ::testing::Test {
  protected:
    // Resets language state and units first, then puts the settings under the test's temporary
    // folder, so that no test sees the user's settings or those left by another test. This has to
    // be done before a document is opened.
    void SetUp() override {
        LiteLanguage::ResetState();
        MeasRegistry::Init();
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            QString::fromStdString(dir_.File("settings")), platform::SettingsStore::kPallixKey));
        SetCurrentGraphHost(&host_);
    }
    // Closes the windows while the host is still installed, then drops the process-wide pointers.
    // The host dies with the fixture and the dialogs may be objects on a test's stack, so neither
    // pointer may carry over into the next test.
    void TearDown() override {
        views_.clear();
        SetCurrentGraphHost(nullptr);
        SetCurrentGraphDialogs(nullptr);
        platform::SettingsStore::SetProfile(nullptr);
    }

    // Writes the bytes to a file in the temporary folder and opens it as a document. The fixture
    // owns the document, and since it is held through a pointer, the returned reference survives
    // later calls that grow docs_. Pass choose for a file whose opening asks which series to show.
    CGraphDoc& Open(const std::string& name, const Bytes& bytes, bool choose = false) {
        const std::string path = dir_.File(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the document reads the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Queued before the opening, because the selection dialog runs inside OnOpenDocument.
        if (choose) ui_.dialogScripts.push_back(TickAll());
        docs_.push_back(std::make_unique<CGraphDoc>());
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(docs_.back()->OnOpenDocument(QString::fromStdString(path)));
        return *docs_.back();
    }
    // Shows a 900 by 600 view of the document at the given position; tests with two windows pass
    // an offset of 1000 so that they don't overlap. The fixture owns the view.
    CGraphView& Window(CGraphDoc& doc, QPoint at = {0, 0}) {
        views_.push_back(std::make_unique<CGraphView>(&doc));
        CGraphView& view = *views_.back();
        view.setGeometry(QRect(at, QSize(900, 600)));
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Painting once lays the graph out, which PixelOf and PlotPoint depend on for their
        // coordinates.
        view.grab();
        // Takes the place of running the menu modally, which would block the test. It copies what
        // the menu holds and returns without choosing an item; the copy is needed because the menu
        // may not outlive the call.
        view.SetMenuRunner([this](QMenu& menu, const QPoint& at) {
            OpenedMenu m;
            m.at = at;
            for (QAction* a : menu.actions()) {
                m.texts.push_back(a->text());
                m.enabled.push_back(a->isEnabled());
                if (!a->menu()) continue;
                m.submenus.push_back(a->text());
                for (QAction* b : a->menu()->actions()) {
                    // Flattens two levels into one list: a popup with items A and B, where A opens
                    // X and Y, is recorded as A, X, Y, B.
                    m.popups[a->text()].push_back(b->text());
                    if (b->menu())
                        for (QAction* c : b->menu()->actions())
                            m.popups[a->text()].push_back(c->text());
                }
            }
            m.count = static_cast<int>(menu.actions().size());
            // The menu is not shown here, so it is given its size by hand before it is rendered
            // into a picture.
            menu.adjustSize();
            m.picture = menu.grab();
            if (!menu.actions().isEmpty() && menu.actions().front()->menu()) {
                QMenu* first = menu.actions().front()->menu();
                first->adjustSize();
                m.firstPopup = first->grab();
            }
            menus_.push_back(m);
        });
        return view;
    }
    // The series and axes as the window last laid them out.
    static std::vector<LGSeries*> SeriesOf(CGraphView& view) { return view.GetGraph()->Series(); }
    // Axis 0 of a series carries its times and axis 1 its values. Both helpers read the first
    // series, so the view must have at least one.
    static LGAxis* TimeAxis(CGraphView& view) { return SeriesOf(view)[0]->GetAxis(0); }
    static LGAxis* ValueAxis(CGraphView& view) { return SeriesOf(view)[0]->GetAxis(1); }
    // Turns fractions of the plot area into a window position, with fy counted down from the top.
    // For a plot from 100 to 500, fx 0.3 gives 100 + 120 = 220. The layout is read on each call,
    // so the result follows a changed plot rectangle.
    static QPoint PlotPoint(CGraphView& view, double fx, double fy) {
        const LGRect p = view.GetGraph()->GetPlotRect();
        return {p.left + static_cast<int>((p.right - p.left) * fx),
                p.top + static_cast<int>((p.bottom - p.top) * fy)};
    }
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const auto& m : ui_.messages) texts.push_back(m.text);
        return texts;
    }

    test::TzGuard tz_{test::kEastern};
    test::TempDir dir_;
    ScriptedUi ui_;
    // Declared after ui_, which it refers to: it is set up once ui_ exists and gone before ui_ is
    // destroyed.
    platform::ScopedUi scopedUi_{ui_};
    RecordingHost host_;
    std::vector<std::unique_ptr<CGraphDoc>> docs_;
    std::vector<std::unique_ptr<CGraphView>> views_;
    std::vector<OpenedMenu> menus_;
};

// Runs one click per way of steering the zoom and compares the spans before and after. A plain
// click halves both axes, Ctrl or a held right button doubles both, X limits the zoom to the time
// axis, and Y or Z limits it to the value axis.
TEST_F(GraphViewTest, ClicksOfTheZoomToolHalveAndDoubleTheRanges) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    ASSERT_EQ(SeriesOf(view).size(), 3u);
    test::SaveImage(view.grab().toImage(), "graph_view_before_zoom");
    view.OnToolZoom();
    EXPECT_EQ(host_.GetCurrentTool(), ToolState::kToolZoom);
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key held;
        bool rightHeld;
        // Expected ratio of the new span to the old one for the time and the value axis; 1 means
        // the axis must stay as it was.
        double fx, fy;
    };
    const Case cases[] = {
        {"plain", Qt::NoModifier, Qt::Key_unknown, false, 0.5, 0.5},
        {"ctrl", Qt::ControlModifier, Qt::Key_unknown, false, 2, 2},
        {"right button held", Qt::NoModifier, Qt::Key_unknown, true, 2, 2},
        {"x held", Qt::NoModifier, Qt::Key_X, false, 0.5, 1},
        {"y held", Qt::NoModifier, Qt::Key_Y, false, 1, 0.5},
        {"z held", Qt::NoModifier, Qt::Key_Z, false, 1, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the full range, and the repaint brings the layout up to date
        // before the click position is worked out from it.
        view.OnOriginalPlot();
        view.grab();
        const QPoint p = PlotPoint(view, 0.4, 0.4);
        const double t0 = Span(TimeAxis(view)), v0 = Span(ValueAxis(view));
        // The key or the right button goes down before the left click and comes up after it, so
        // the view sees it as held at the moment of the click. Key_unknown means that no key is
        // used.
        if (c.held != Qt::Key_unknown) QTest::keyPress(&view, c.held);
        if (c.rightHeld) QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, p);
        QTest::mouseClick(&view, Qt::LeftButton, c.modifiers, p);
        if (c.rightHeld) QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, p);
        if (c.held != Qt::Key_unknown) QTest::keyRelease(&view, c.held);
        EXPECT_NEAR(Span(TimeAxis(view)) / t0, c.fx, 1e-6);
        EXPECT_NEAR(Span(ValueAxis(view)) / v0, c.fy, 1e-6);
        // The zoom changes the ranges and marks the stored picture as out of date; the drawing is
        // left to the next paint.
        EXPECT_TRUE(view.GetToolState().IsImageStale());
        // No menu in the zoom tool.
        EXPECT_TRUE(menus_.empty());
    }
    view.OnOriginalPlot();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, PlotPoint(view, 0.3, 0.6));
    test::SaveImage(view.grab().toImage(), "graph_view_after_zoom");
}

// Held still, the zoom button zooms in 5 % steps until it is let go.
TEST_F(GraphViewTest, HoldingTheZoomButtonZoomsInSteps) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    view.OnToolZoom();
    const double t0 = Span(TimeAxis(view));
    const QPoint p = PlotPoint(view, 0.5, 0.5);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, p);
    // A timer field holds the timer's id while it runs and 0 otherwise. The press starts the hold
    // timer; when that runs out, the repeating zoom timer takes over.
    EXPECT_EQ(view.GetToolState().GetTimers().hold, ToolState::kTimerHold);
    // Long enough for the hold period and about six repeats. The number of steps really taken
    // depends on how busy the machine is, so the checks below accept a wide range.
    QTest::qWait(ToolState::kHoldPeriod + 6 * ToolState::kZoomRepeatPeriod);
    EXPECT_EQ(view.GetToolState().GetTimers().hold, 0);
    EXPECT_EQ(view.GetToolState().GetTimers().zoomRepeat, ToolState::kTimerZoomRepeat);
    const double held = Span(TimeAxis(view));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(view.GetToolState().GetTimers().zoomRepeat, 0);
    // At least two steps, and no click zoom on release.
    EXPECT_LT(held, t0 * 0.95 * 0.95 + 1e-6);
    // The lower bound is what 30 steps would leave, about 21 % of the original span; two steps
    // leave 90.25 %. The result must lie between these.
    EXPECT_GT(held, t0 * std::pow(0.95, 30));
    // Compared exactly: letting go after a long hold must not change the range at all.
    EXPECT_EQ(Span(TimeAxis(view)), held);
}

TEST_F(GraphViewTest, ARubberBandZoomsOnTheClickInsideIt) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    view.OnToolZoom();
    const LGRect plot = view.GetGraph()->GetPlotRect();
    // Drags a band from 30 % across and 20 % down the plot to 70 % down and 60 pixels beyond its
    // right edge. The band must be cut off at the plot's edge, so it covers about 0.7 of the width
    // and 0.5 of the height, and zooming to it scales the spans by about those factors.
    const auto band = [&] {
        const QPoint start = PlotPoint(view, 0.3, 0.2);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(&view, start + QPoint(5, 5));
        QTest::mouseMove(&view, start + QPoint(200, 150));
        QTest::mouseMove(&view, QPoint(plot.right + 60, PlotPoint(view, 0, 0.7).y()));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier,
                            QPoint(plot.right + 60, PlotPoint(view, 0, 0.7).y()));
    };
    const double t0 = Span(TimeAxis(view)), v0 = Span(ValueAxis(view));
    band();
    ToolState& state = view.GetToolState();
    // Releasing the button does not zoom. The band waits, with its own timer running, for a click
    // that either confirms or dismisses it.
    EXPECT_EQ(state.GetTimers().pendingRect, ToolState::kTimerPendingRect);
    EXPECT_FALSE(state.IsRubberBandShown());
    // The two flags differ at this stage: the drag is over, so the band no longer counts as shown,
    // but it is still painted over the graph.
    EXPECT_TRUE(state.IsRubberBandOnScreen());
    EXPECT_EQ(state.GetRubberBand().right, plot.right);
    const QImage banded = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    test::SaveImage(banded, "graph_view_rubber_band");
    {
        // The band's edges turn what lies under them over; its inside is left as drawn.
        const LGRect r = state.GetRubberBand();
        // The view's stored picture has the graph without the band, so comparing it with the
        // grabbed window isolates the band's pixels.
        const QImage& graph = state.GetImage();
        int turned = 0;
        for (int x = r.left; x < r.right; ++x)
            for (int y : {int(r.top), r.bottom - 1})
                turned += banded.pixel(x, y) != graph.pixel(x, y);
        // Nine in ten of the pixels along the top and bottom edges must differ: for a band 400
        // wide, 800 are compared and at least 720 must have changed. The bottom edge is read at
        // bottom - 1 because bottom itself lies just outside the band.
        EXPECT_GE(turned, 2 * (r.right - r.left) * 9 / 10);
        const QPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_EQ(banded.pixel(middle), graph.pixel(middle));
    }
    // Nothing zoomed yet; a click outside takes the band away and leaves the ranges.
    EXPECT_EQ(Span(TimeAxis(view)), t0);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, PlotPoint(view, 0.1, 0.9));
    EXPECT_EQ(state.GetTimers().pendingRect, 0);
    EXPECT_EQ(Span(TimeAxis(view)), t0);
    EXPECT_EQ(Span(ValueAxis(view)), v0);
    // The band leaves the screen with a repaint, so the flag is read after one.
    view.grab();
    EXPECT_FALSE(state.IsRubberBandOnScreen());

    // The same band again, this time confirmed by a click in its middle. Each span must shrink by
    // the band's share of the plot; the plot rectangle read at the start still applies, since the
    // window kept its size.
    band();
    const LGRect r = state.GetRubberBand();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_NEAR(Span(TimeAxis(view)) / t0, double(r.right - r.left) / (plot.right - plot.left),
                1e-9);
    EXPECT_NEAR(Span(ValueAxis(view)) / v0, double(r.bottom - r.top) / (plot.bottom - plot.top),
                1e-9);
}

TEST_F(GraphViewTest, TheCrosshairFollowsTheMouseAndIsRemovedByChoosingItAgain) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    view.OnToolCrosshair();
    const LGSeries& temp = *SeriesOf(view)[0];
    // The drag goes over points 30, 50 and 60, taken from their drawn positions, so the crosshair
    // must end on index 60 exactly.
    const QPoint start = PixelOf(temp, 30);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&view, PixelOf(temp, 50));
    EXPECT_TRUE(view.GetToolState().IsCrosshairOnScreen());
    QTest::mouseMove(&view, PixelOf(temp, 60));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, PixelOf(temp, 60));
    ASSERT_TRUE(view.GetGraph()->HasCrosshair());
    EXPECT_EQ(temp.GetCrosshairIndex(), 60);
    // The details panel is shown the crosshair's row.
    ASSERT_EQ(host_.rows.size(), 1u);
    // A row belongs to the series group and is not the index of a point in one series, so the two
    // are matched by their time.
    EXPECT_EQ(view.GetGraph()->GetSeriesGroup()->GetRowTime(host_.rows[0]), temp.GetTime(60));
    // Command states are refreshed on request, so this call has to come before an action's enabled
    // state is read.
    view.UpdateCommandStates();
    EXPECT_TRUE(view.GetAction(CGraphView::kRemoveCrosshair)->isEnabled());
    const QImage crossed = view.grab().toImage();
    test::SaveImage(crossed, "graph_view_crosshair");
    {
        // The crosshair's line runs down the plot through point 60, nowhere else.
        const LGRect plot = view.GetGraph()->GetPlotRect();
        const QColor red = ToQColor(LGSeries::kCrosshairColor);
        // Counts crosshair-coloured pixels in a strip three columns wide, which allows for the
        // line being a pixel off the computed position. At point 60 more than half the plot's
        // height must be red; at point 30, where the drag began, less than a tenth.
        const auto redDown = [&](int x) {
            return test::CountPixels(crossed, QRect(x - 1, plot.top, 3, plot.bottom - plot.top),
                                     red);
        };
        const int x = PixelOf(temp, 60).x();
        EXPECT_GT(redDown(x), (plot.bottom - plot.top) / 2);
        EXPECT_LT(redDown(PixelOf(temp, 30).x()), (plot.bottom - plot.top) / 10);
    }

    // The details panel moves the crosshair to a row.
    std::int32_t row = 0;
    // The reverse way: the time of point 10 is turned into a group row, and the move to that row
    // must bring the crosshair back to point 10.
    ASSERT_TRUE(view.GetGraph()->GetSeriesGroup()->FindRowAtTime(temp.GetTime(10), row));
    view.OnCrosshairMove(row);
    EXPECT_EQ(temp.GetCrosshairIndex(), 10);

    view.OnToolCrosshair();
    EXPECT_FALSE(view.GetGraph()->HasCrosshair());
    view.UpdateCommandStates();
    EXPECT_FALSE(view.GetAction(CGraphView::kRemoveCrosshair)->isEnabled());
}

TEST_F(GraphViewTest, TheContextMenuOpensOnlyInTheArrowTool) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    const LGSeries& temp = *SeriesOf(view)[0];
    const QPoint onTemp = PixelOf(temp, 20);
    // In each of the other three tools both ways of asking for the menu are tried, a right click
    // on a series and the keyboard's menu key.
    for (auto tool :
         {&CGraphView::OnToolZoom, &CGraphView::OnToolHand, &CGraphView::OnToolCrosshair}) {
        (view.*tool)();
        QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, onTemp);
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                              view.mapToGlobal(QPoint()));
        QApplication::sendEvent(&view, &key);
    }
    EXPECT_TRUE(menus_.empty());

    view.OnToolArrow();
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, onTemp);
    ASSERT_EQ(menus_.size(), 1u);
    // Refers into menus_, which may move its elements when the next menu is recorded, so m must
    // not be used after that.
    const OpenedMenu& m = menus_[0];
    EXPECT_EQ(m.at, view.mapToGlobal(onTemp));
    // The menu bar's five popups, the five per-pane submenus, then the selected series' items.
    const std::vector<QString> submenus = {"&File", "&Edit", "&Plot",  "&Tools", "&Window",
                                           "View",  "Title", "Legend", "Series", "Axis"};
    EXPECT_EQ(m.submenus, submenus);
    // The Export item is followed by the items of its own popup, as the recorder flattens them,
    // and the empty text is the separator.
    const std::vector<QString> file = {"&Export",
                                       "Microsoft &Excel Text...",
                                       "&Microsoft Excel Spreadsheet...",
                                       "&Lotus 123...",
                                       "&Custom...",
                                       "&Series From Datafile",
                                       "",
                                       "&Print Graph...\tCtrl+P",
                                       "Print Pre&view",
                                       "Print &Info...",
                                       "Print &Data..."};
    EXPECT_EQ(m.popups.at("&File"), file);
    EXPECT_EQ(m.popups.at("&Edit"), std::vector<QString>{"&Copy\tCtrl+C"});
    // The Plot popup of the context menu holds its fixed items alone; the pane submenus stand
    // beside it at the top level.
    EXPECT_EQ(m.popups.at("&Plot").size(), std::size_t(CGraphView::kPlotMenuFixedItems));
    EXPECT_EQ(m.popups.at("&Tools"),
              (std::vector<QString>{"&Arrow", "&Zoom", "&Hand\tSPACE", "&Crosshair"}));
    EXPECT_EQ(m.popups.at("&Window"), (std::vector<QString>{"&New Window", "&Cascade", "&Tile"}));
    // Checked first because n is unsigned: with fewer than three items, n - 3 would wrap round to
    // a huge index.
    ASSERT_GE(m.texts.size(), 3u);
    const std::size_t n = m.texts.size();
    EXPECT_EQ(m.texts[n - 3], QString("Series \"%1\" Properties...").arg(temp.NameText()));
    EXPECT_EQ(m.texts[n - 2], "Filter Series ...");
    EXPECT_EQ(m.texts[n - 1], "Remove Series From View");
    // Without the option and filter dialogs their items are off.
    EXPECT_FALSE(m.enabled[n - 3]);
    EXPECT_FALSE(m.enabled[n - 2]);
    EXPECT_TRUE(m.enabled[n - 1]);
    m.picture.save(QDir(SaveFolder()).filePath(QStringLiteral("graph_context_menu.png")));
    m.firstPopup.save(QDir(SaveFolder()).filePath(QStringLiteral("graph_context_menu_file.png")));

    // The keyboard's menu key: just inside the top-left corner.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), view.mapToGlobal(QPoint()));
    QApplication::sendEvent(&view, &key);
    ASSERT_EQ(menus_.size(), 2u);
    EXPECT_EQ(menus_[1].at, view.mapToGlobal(QPoint(5, 5)));

    // Nothing selected.
    view.OnSelectNone();
    view.ShowContextMenu(QPoint(10, 10));
    ASSERT_EQ(menus_.size(), 3u);
    EXPECT_EQ(menus_[2].texts.back(), CGraphView::kNoPlotItemSelected);
    EXPECT_FALSE(menus_[2].enabled.back());
}

// The context menu's File and Window items reach the document and the application.
TEST_F(GraphViewTest, TheContextMenusFileAndWindowItemsRunTheirCommands) {
    CGraphDoc& doc = Open("greenhouse.dtf", Greenhouse(), true);
    CGraphView& view = Window(doc);
    std::vector<QString> printed;
    // Replaces the document's text printing, so the Print Info command leaves a path in the list
    // and nothing reaches a printer.
    doc.SetTextPrinter([&printed](const QString& path) {
        printed.push_back(path);
        return TextPrintResult::kPrinted;
    });
    std::vector<CGraphDoc*> newWindows;
    host_.SetNewWindowHandler([&newWindows](CGraphDoc& d) { newWindows.push_back(&d); });
    QMenu menu;
    view.AddMenuBarItems(menu);
    // Finds an action by the command id stored in its data, looking in each popup and one level
    // below. An action without data reads as 0, so 0 cannot be searched for. Each top-level item
    // is taken to have a popup, which holds for what AddMenuBarItems puts in.
    const auto find = [&menu](int id) -> QAction* {
        for (QAction* popup : menu.actions())
            for (QAction* a : popup->menu()->actions()) {
                if (a->data().toInt() == id) return a;
                if (a->menu())
                    for (QAction* b : a->menu()->actions())
                        if (b->data().toInt() == id) return b;
            }
        return nullptr;
    };
    // The ids come from two classes' enumerations; the casts give the list the one type it needs.
    for (int id : {int(CGraphDoc::kExportExcelText), int(CGraphDoc::kExportExcelFile),
                   int(CGraphDoc::kExportLotus), int(CGraphDoc::kExportCustom),
                   int(CGraphDoc::kInsertSeries), int(CGraphDoc::kPrintInfo),
                   int(CGraphDoc::kPrintData), int(CGraphView::kWindowNew)}) {
        SCOPED_TRACE(id);
        ASSERT_NE(find(id), nullptr);
        EXPECT_TRUE(find(id)->isEnabled());
    }
    find(CGraphDoc::kPrintInfo)->trigger();
    EXPECT_EQ(printed.size(), 1u);
    find(CGraphView::kWindowNew)->trigger();
    EXPECT_EQ(newWindows, std::vector<CGraphDoc*>{&doc});
    // Outside a work area there is nothing to cascade or tile.
    EXPECT_FALSE(find(CGraphView::kWindowCascade)->isEnabled());
    // The handler refers to a vector on this test's stack while the host lives on into the
    // teardown, so it is taken out here.
    host_.SetNewWindowHandler(nullptr);
}

// Two windows on one document show one graph; closing one leaves the other, and the data
// go with the last.
TEST_F(GraphViewTest, ANewWindowShowsTheSameDocumentUntilTheLastCloses) {
    CGraphDoc& doc = Open("greenhouse.dtf", Greenhouse(), true);
    std::unique_ptr<CGraphDoc> second = doc.NewWindowDocument();
    EXPECT_TRUE(second->SharesDataWith(doc));
    // The counter-check: a document opened on nothing must not count as sharing.
    EXPECT_FALSE(CGraphDoc().SharesDataWith(doc));
    EXPECT_EQ(second->GetGraph(), doc.GetGraph());
    EXPECT_EQ(second->GetPathName(), doc.GetPathName());

    // Declared after second, so that if a check ends the test early, the area and its views are
    // destroyed before that document.
    QMdiArea area;
    area.resize(1100, 480);
    // These views are not put in views_: the area's frames take ownership, and a second owner
    // would delete them twice.
    auto* firstView = new CGraphView(&doc);
    auto* secondView = new CGraphView(second.get());
    QMdiSubWindow* firstFrame = area.addSubWindow(firstView);
    area.addSubWindow(secondView);
    for (QMdiSubWindow* frame : area.subWindowList())
        frame->setWindowTitle(QStringLiteral("greenhouse.dtf:%1").arg(frame == firstFrame ? 1 : 2));
    area.show();
    area.tileSubWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Both documents list both views, whichever one a view was created on.
    EXPECT_EQ(doc.GetViews().size(), 2u);
    EXPECT_EQ(second->GetViews(), doc.GetViews());
    EXPECT_EQ(firstView->GetGraph(), secondView->GetGraph());
    test::SaveScreenshot(area, QStringLiteral("graph_two_windows_one_document"));
    // Both plots hold the line of the series that stays; the first one's colour, black, is
    // the axes' too.
    const QColor colour = ToQColor(SeriesOf(*firstView)[1]->GetColor());
    EXPECT_NE(colour, QColor(Qt::black));
    // The window is grabbed before the plot rectangle is read. Both windows draw one graph object,
    // whose rectangle is that of the latest layout, so the other order could measure one window
    // with the other's rectangle.
    const auto pixels = [&colour](CGraphView& w) {
        const QImage image = w.grab().toImage();
        return test::CountPixels(image, ToQRect(w.GetGraph()->GetPlotRect()), colour);
    };
    EXPECT_GT(pixels(*firstView), 50);
    EXPECT_GT(pixels(*secondView), 50);

    // A change made in one window is the other's too.
    const std::size_t before = SeriesOf(*firstView).size();
    // The remove command works on the selection, so the series is selected first. Series 0 goes;
    // the one whose colour is counted stays.
    SeriesOf(*secondView)[0]->SetSelected(true);
    EXPECT_TRUE(secondView->RunCommand(CGraphView::kRemoveSeries));
    EXPECT_EQ(SeriesOf(*firstView).size(), before - 1);

    bool dataGone = false;
    // The object returned lives as long as the shared data, so its destroyed signal tells when the
    // data are really released.
    QObject::connect(doc.GetDataLifetime(), &QObject::destroyed, [&dataGone] { dataGone = true; });
    // Closing the first window and its document leaves the second drawing the data.
    delete firstFrame;
    // Destroys the first document, so doc is a dangling reference from here on and the checks
    // below go through second.
    docs_.clear();
    EXPECT_FALSE(dataGone);
    EXPECT_EQ(second->GetViews(), std::vector<GraphDocView*>{secondView});
    ASSERT_NE(secondView->GetGraph(), nullptr);
    EXPECT_EQ(SeriesOf(*secondView).size(), before - 1);
    EXPECT_GT(pixels(*secondView), 50);
    // The last one takes the data with it.
    delete area.subWindowList().front();
    // The document goes after its view, which holds a pointer to it.
    second.reset();
    EXPECT_TRUE(dataGone);
}

TEST_F(GraphViewTest, ThePlotMenuGetsFivePaneSubmenusOnce) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    QMenu plot;
    view.AddPlotMenuItems(plot);
    ASSERT_EQ(plot.actions().size(), CGraphView::kPlotMenuFixedItems);
    view.OnInitMenu(&plot);
    // Called a second time on purpose: a menu is initialised each time it opens, and the submenus
    // must not pile up.
    view.OnInitMenu(&plot);
    const QList<QAction*> items = plot.actions();
    ASSERT_EQ(items.size(), CGraphView::kPlotMenuFixedItems + CGraphView::kPaneMenuCount);
    const char* titles[] = {"View", "Title", "Legend", "Series", "Axis"};
    for (int k = 0; k < CGraphView::kPaneMenuCount; ++k) {
        QAction* item = items[CGraphView::kPlotMenuFixedItems + k];
        ASSERT_NE(item->menu(), nullptr);
        EXPECT_EQ(item->text(), titles[k]);
    }
    EXPECT_EQ(items[0]->text(), "&Connect All Points\tF4");
    // The submenus follow the order of titles, so offset 3 is Series and offset 2 is Legend.
    QMenu* series = items[CGraphView::kPlotMenuFixedItems + 3]->menu();
    ASSERT_EQ(series->actions().size(), 3);
    QMenu* first = series->actions()[0]->menu();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), QString("\"%1\"").arg(SeriesOf(view)[0]->NameText()));
    ASSERT_EQ(first->actions().size(), 3);
    EXPECT_EQ(first->actions()[0]->text(), "Properties...");
    EXPECT_EQ(first->actions()[1]->text(), "Filter...");
    EXPECT_EQ(first->actions()[2]->text(), "Remove From View");
    const int removeId = first->actions()[2]->data().toInt();
    EXPECT_GE(removeId, CGraphView::kPaneRemove);
    // The id leads back to its pane through the view's table, so a chosen item knows which series
    // it is for.
    EXPECT_EQ(view.GetPaneCommands().at(removeId), SeriesOf(view)[0]);
    // The view's own item comes after every pane's.
    QMenu* viewMenu = items[CGraphView::kPlotMenuFixedItems]->menu();
    // Property ids run from kPaneProperties, one per pane, and the view takes the next one. With 8
    // panes they use offsets 0 to 7 and the view has offset 8.
    EXPECT_EQ(viewMenu->actions()[0]->data().toInt(),
              CGraphView::kPaneProperties + view.GetGraph()->GetPaneCount());
    QMenu* legend = items[CGraphView::kPlotMenuFixedItems + 2]->menu();
    ASSERT_EQ(legend->actions().size(), 2);
    EXPECT_EQ(legend->actions()[1]->text(), "Hide");
    legend->actions()[1]->trigger();
    EXPECT_FALSE(view.GetGraph()->GetShowLegend());
    // The item's text depends on the graph's state when the menu is initialised, so Hide turns
    // into Show here. The submenu is then looked up again instead of trusting the earlier pointer.
    view.OnInitMenu(&plot);
    legend = plot.actions()[CGraphView::kPlotMenuFixedItems + 2]->menu();
    EXPECT_EQ(legend->actions()[1]->text(), "Show");
}

// Removal through the Series submenu removes and says nothing more; an id in no range
// says so; the last series stays.
TEST_F(GraphViewTest, PaneCommandsAndTheLastSeries) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    QMenu plot;
    view.AddPlotMenuItems(plot);
    view.OnInitMenu(&plot);
    // Finds the Remove item of series k in the menu as it stands. The submenus show the series
    // that existed at the last OnInitMenu, so that has to run again after each removal before this
    // is used.
    const auto removeItem = [&](int k) {
        QMenu* series = plot.actions()[CGraphView::kPlotMenuFixedItems + 3]->menu();
        return series->actions()[k]->menu()->actions()[2];
    };
    removeItem(2)->trigger();
    EXPECT_EQ(SeriesOf(view).size(), 2u);
    EXPECT_TRUE(Messages().empty());
    // The document told the details panel.
    EXPECT_FALSE(host_.details.empty());

    view.OnInitMenu(&plot);
    removeItem(1)->trigger();
    ASSERT_EQ(SeriesOf(view).size(), 1u);
    view.OnInitMenu(&plot);
    QAction* last = removeItem(0);
    EXPECT_EQ(last->text(), CGraphView::kCantRemoveLastSeries);
    EXPECT_FALSE(last->isEnabled());

    // The Remove command on the last series.
    view.OnToolArrow();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, PixelOf(*SeriesOf(view)[0], 40));
    ASSERT_TRUE(SeriesOf(view)[0]->IsSelected());
    // The command returns true although nothing was removed: the return value says that it was
    // handled, and the failure is reported in a message.
    EXPECT_TRUE(view.RunCommand(CGraphView::kRemoveSeries));
    EXPECT_EQ(Messages(), std::vector<QString>{CGraphView::kFailureRemovingSeries});
    EXPECT_EQ(SeriesOf(view).size(), 1u);
    view.ShowContextMenu(QPoint(20, 20));
    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(menus_[0].texts.back(), CGraphView::kCantRemoveLastSeries);
    EXPECT_FALSE(menus_[0].enabled.back());

    ui_.messages.clear();
    const int n = view.GetGraph()->GetPaneCount();
    // Offsets 0 to n - 1 belong to panes and n to the view, so n + 1 is the first that stands for
    // nothing. The view must still take each of these ids as its own and answer with one
    // information message.
    for (int id : {CGraphView::kPaneProperties + n + 1, CGraphView::kPaneRemove + n + 1,
                   CGraphView::kPaneFilter + n + 1, 0xA800}) {
        SCOPED_TRACE(id);
        ui_.messages.clear();
        EXPECT_TRUE(view.OnCmdMsg(id));
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].text, CGraphView::kGenericRangeMessage);
        EXPECT_EQ(ui_.messages[0].icon, platform::MessageIcon::Information);
    }
    ui_.messages.clear();
    // Applet ids are passed to the host as their distance from kFirstApplet, here 2.
    EXPECT_TRUE(view.OnCmdMsg(CGraphView::kFirstApplet + 2));
    EXPECT_EQ(host_.applets, std::vector<int>{2});
    // The end of the range is excluded: this id is not handled and brings no message, so it is
    // left for others to deal with.
    EXPECT_FALSE(view.OnCmdMsg(CGraphView::kPaneCommandEnd));
    EXPECT_TRUE(ui_.messages.empty());
}

// The options dialogs are someone else's: installed, their commands open them and leave
// nothing selected.
TEST_F(GraphViewTest, PropertiesAndFilterGoThroughTheInstalledDialogs) {
    // Stands in for the options and filter dialogs. It notes the command and the pane that was
    // selected at the time of the call, because the selection is cleared once the dialog returns.
    struct Dialogs : GraphDialogs {
        void RunProperties(QWidget*, LGView& graph, int command) override {
            commands.push_back(command);
            selected.push_back(graph.GetSelectedPane(0));
        }
        // Returns a copy of the selected series as the filter's result. With a selected pane that
        // is not a series, or none at all, the cast gives null and derived stays empty, yet the
        // dialog still counts as accepted.
        bool RunFilter(QWidget*, LGView& graph,
                       std::vector<std::unique_ptr<LGSeries>>& derived) override {
            auto* source = dynamic_cast<LGSeries*>(graph.GetSelectedPane(0));
            if (source) derived.push_back(std::make_unique<LGSeries>(*source));
            return true;
        }
        std::vector<int> commands;
        std::vector<LGPane*> selected;
    } dialogs;
    CGraphView& view = Window(Open("cooler.dtf", Cooler()));
    view.UpdateCommandStates();
    EXPECT_FALSE(view.GetAction(CGraphView::kViewProperties)->isEnabled());
    EXPECT_FALSE(view.GetAction(CGraphView::kFilterSeries)->isEnabled());
    // Installing the dialogs does not change the actions by itself; their state follows at the
    // next UpdateCommandStates. The teardown takes the pointer out again.
    SetCurrentGraphDialogs(&dialogs);
    view.UpdateCommandStates();
    EXPECT_TRUE(view.GetAction(CGraphView::kViewProperties)->isEnabled());

    LGSeries* series = SeriesOf(view)[0];
    // A double click on the series opens its properties.
    view.OnToolArrow();
    // As the system sends a double click: press, release, double click, release.
    const QPoint onSeries = PixelOf(*series, 30);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, onSeries);
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, onSeries);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, onSeries);
    ASSERT_EQ(dialogs.commands, std::vector<int>{CGraphView::kSeriesProperties});
    EXPECT_EQ(dialogs.selected[0], series);
    EXPECT_EQ(view.GetGraph()->GetSelectedCount(), 0);
    // The value axis's item of the Plot menu.
    QMenu plot;
    // The menu starts empty here, without the fixed items, so the five pane submenus are at 0 to 4
    // and Axis is the last of them.
    view.OnInitMenu(&plot);
    QAction* axisItem = plot.actions()[4]->menu()->actions()[0];
    axisItem->trigger();
    EXPECT_EQ(dialogs.commands.back(), CGraphView::kAxisProperties);
    EXPECT_NE(dynamic_cast<LGAxis*>(dialogs.selected.back()), nullptr);

    // Filtering adds the derived series as steps.
    series->SetSelected(true);
    view.RunCommand(CGraphView::kFilterSeries);
    ASSERT_EQ(SeriesOf(view).size(), 2u);
    EXPECT_TRUE(SeriesOf(view)[1]->GetShowSteps());
    EXPECT_EQ(view.GetGraph()->GetSelectedCount(), 0);
}

TEST_F(GraphViewTest, ConnectAndMarkAllPointsReachEverySeries) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    EXPECT_TRUE(view.GetConnectAllPoints());
    // Opening set the mark state: too many points for markers.
    EXPECT_FALSE(view.GetMarkAllPoints());
    // Keyboard shortcuts reach the active window, so the test waits until the view is active
    // before it sends any keys.
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_F4);
    EXPECT_FALSE(view.GetConnectAllPoints());
    for (LGSeries* s : SeriesOf(view)) EXPECT_FALSE(s->GetShowLines());
    EXPECT_FALSE(view.GetAction(CGraphView::kConnectAllPoints)->isChecked());
    QTest::keyClick(&view, Qt::Key_F6);
    for (LGSeries* s : SeriesOf(view)) EXPECT_TRUE(s->GetShowMarkers());
    EXPECT_TRUE(view.GetAction(CGraphView::kMarkAllPoints)->isChecked());
    // Space chooses the hand.
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(view.GetToolState().GetTool(), ToolState::kToolHand);
    EXPECT_TRUE(view.GetAction(CGraphView::kToolHandCmd)->isChecked());
}

TEST_F(GraphViewTest, CopyPutsThePictureOnTheClipboard) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    // Emptied first, so that a picture left by something else cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(view.RunCommand(CGraphView::kEditCopy));
    EXPECT_TRUE(Messages().empty());
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), view.size());
    // Both pictures are brought to one pixel format, so the comparison is about their colours and
    // not about how they are stored.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
              view.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// One page with 30-unit margins; the screen's layout comes back afterwards.
TEST_F(GraphViewTest, PrintingDrawsOnePdfPage) {
    CGraphView& view = Window(Open("greenhouse.dtf", Greenhouse(), true));
    const LGRect screenPlot = view.GetGraph()->GetPlotRect();
    // Selected beforehand, so that the check after printing can show that the selection was
    // dropped.
    SeriesOf(view)[0]->SetSelected(true);
    const QString pdf = QDir(SaveFolder()).filePath(QStringLiteral("graph_view_print.pdf"));
    // A file left by an earlier run would otherwise satisfy the checks even if nothing was
    // printed.
    QFile::remove(pdf);
    // Answers the print dialog by turning the output into a landscape PDF file, so the test needs
    // no printer. The dialog must offer a single page.
    ui_.dialogScripts.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<QPrintDialog&>(d);
        EXPECT_EQ(dialog.maxPage(), 1);
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    const int dialogs = ui_.dialogsRun;
    EXPECT_TRUE(view.RunCommand(CGraphView::kFilePrint));
    EXPECT_EQ(ui_.dialogsRun, dialogs + 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    EXPECT_GT(file.size(), 2000);
    // The page ran upward in hundredths of an inch.
    const LGRect printed = view.GetGraph()->GetPlotRect();
    // While printing, y grows upward, so the plot's top has the larger value; on the screen it is
    // the other way round. The width check asks for more than 700 hundredths, that is over 7
    // inches.
    EXPECT_GT(printed.top, printed.bottom);
    EXPECT_GT(printed.right - printed.left, 700);
    // Printed without selection handles, which stay off.
    EXPECT_EQ(view.GetGraph()->GetSelectedCount(), 0);
    EXPECT_TRUE(view.GetToolState().IsImageStale());
    // The graph keeps the page's layout until the window is next painted; this paint has to bring
    // back exactly the rectangle saved at the start.
    view.grab();
    EXPECT_EQ(view.GetGraph()->GetPlotRect(), screenPlot);

    // Turns the page into a picture for viewing when the tool is installed. An empty path means it
    // isn't, and the test passes either way.
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!renderer.isEmpty())
        QProcess::execute(renderer, {QStringLiteral("-png"), QStringLiteral("-r"),
                                     QStringLiteral("60"), QStringLiteral("-singlefile"), pdf,
                                     QDir(SaveFolder()).filePath("graph_view_print_page")});
}

// A series dragged out of one window and let go over another is copied there; let go
// over its own window nothing happens.
TEST_F(GraphViewTest, ASeriesDraggedToAnotherWindowIsCopiedThere) {
    CGraphView& source = Window(Open("greenhouse.dtf", Greenhouse(), true), {0, 0});
    CGraphView& target = Window(Open("cooler.dtf", Cooler()), {1000, 0});
    // The target starts in another tool, so that its change to the arrow during the drag can be
    // seen.
    target.OnToolZoom();
    source.OnToolArrow();
    LGSeries* rh = SeriesOf(source)[2];
    const QPoint grip = PixelOf(*rh, 25);

    // Over its own window.
    QTest::mousePress(&source, Qt::LeftButton, Qt::NoModifier, grip);
    // The host carries the dragged series between the windows, from the press until the release.
    EXPECT_EQ(host_.GetDraggedSeries(), rh);
    QTest::mouseMove(&source, grip + QPoint(40, 10));
    QTest::mouseRelease(&source, Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 10));
    EXPECT_EQ(host_.GetDraggedSeries(), nullptr);
    EXPECT_EQ(SeriesOf(source).size(), 3u);

    // Over the other one: the release comes to the window that took the press.
    const QPoint drop = source.mapFromGlobal(target.mapToGlobal(PlotPoint(target, 0.5, 0.5)));
    QTest::mousePress(&source, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(&source, grip + QPoint(10, 0));
    QTest::mouseMove(&source, drop);
    // The other window takes the arrow while a series is dragged over it.
    EXPECT_EQ(target.GetToolState().GetTool(), ToolState::kToolArrow);
    EXPECT_EQ(target.GetToolState().GetCursorId(), ToolState::kCursorDraggedSeries);
    // Cleared so that the entries checked below come from the drop and not from the opening of the
    // windows.
    host_.details.clear();
    QTest::mouseRelease(&source, Qt::LeftButton, Qt::NoModifier, drop);
    EXPECT_EQ(host_.GetDraggedSeries(), nullptr);
    EXPECT_EQ(SeriesOf(source).size(), 3u);
    const std::vector<LGSeries*> series = SeriesOf(target);
    ASSERT_EQ(series.size(), 2u);
    LGSeries* copy = series[1];
    EXPECT_EQ(copy->NameText(), QStringLiteral("Copy of ") + rh->NameText());
    EXPECT_EQ(copy->GetPointCount(), rh->GetPointCount());
    // Rescaled: the time axis spans the cooler's day and the greenhouse's.
    double a = 0, b = 0;
    copy->GetAxis(0)->GetRange(a, b);
    // The range must reach from the greenhouse's first sample to the cooler's last one; a target
    // that kept its own range would start a day too late.
    EXPECT_LE(a, rh->GetTime(0));
    EXPECT_GE(b, series[0]->GetTime(series[0]->GetPointCount() - 1));
    // The details panel was refilled with the target's graph.
    ASSERT_FALSE(host_.details.empty());
    EXPECT_EQ(host_.details.back(), target.GetGraph());
    const QImage dropped = target.grab().toImage();
    test::SaveImage(dropped, "graph_view_dropped_series");
    // The copy is drawn in a colour of its own in the target's plot.
    const QColor copyColour = ToQColor(copy->GetColor());
    EXPECT_NE(copyColour, ToQColor(series[0]->GetColor()));
    EXPECT_GT(test::CountPixels(dropped, ToQRect(target.GetGraph()->GetPlotRect()), copyColour),
              50);

    // Let go outside every window: the drag ends there.
    QTest::mousePress(&source, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(&source, grip + QPoint(10, 0));
    // The source ends at 900 by 600 and the target begins at 1000, so this point lies in neither
    // of them.
    QTest::mouseRelease(&source, Qt::LeftButton, Qt::NoModifier, QPoint(950, 700));
    EXPECT_EQ(host_.GetDraggedSeries(), nullptr);
    EXPECT_EQ(SeriesOf(target).size(), 2u);
}

// Every graph window takes the shared tool when it gets the focus; the click that moved
// the focus from another graph window only activates.
TEST_F(GraphViewTest, FocusBringsTheSharedToolAndSwallowsTheActivatingClick) {
    CGraphView& first = Window(Open("greenhouse.dtf", Greenhouse(), true), {0, 0});
    CGraphView& second = Window(Open("cooler.dtf", Cooler()), {1000, 0});
    // The focus handler is called directly, so the test does not depend on how the window system
    // hands out the focus.
    first.OnGetFocus();
    first.OnToolZoom();
    second.OnGetFocus();
    EXPECT_EQ(second.GetToolState().GetTool(), ToolState::kToolZoom);
    EXPECT_TRUE(second.GetIgnoreNextClick());
    const double t0 = Span(TimeAxis(second));
    const QPoint p = PlotPoint(second, 0.5, 0.5);
    // The first click is used up by the activation and leaves the range exactly as it was; the
    // second one, at the same place, zooms and halves it.
    QTest::mouseClick(&second, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(Span(TimeAxis(second)), t0);
    QTest::mouseClick(&second, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_NEAR(Span(TimeAxis(second)), t0 / 2, 1e-6);
    // Focus again in the same window swallows nothing.
    second.OnGetFocus();
    EXPECT_FALSE(second.GetIgnoreNextClick());
}

TEST_F(GraphViewTest, TheUsersDateOrderAndDecimalSeparatorReachTheAxes) {
    // The graphs' formats are process-wide: back to the defaults however the test ends.
    struct Restore {
        ~Restore() {
            SetApplicationPreferences(nullptr);
            ResetTimeLabelFormats();
            SetAxisDecimalSeparator('.');
        }
    } restore;
    CApplicationPreferences preferences;
    CDateTimePreferences& dt = *preferences.GetDateTimePreferences();
    dt.SetDateOrder(1);
    dt.SetDateSeparator('.');
    dt.SetTimeFormat(1);
    dt.GetIntlPreferences().m_UseControlPanel = 0;
    dt.GetIntlPreferences().m_DecSepChar = ',';
    // Set before the window is opened, so the checks that follow show that a new graph picks up
    // the user's formats without a change being announced.
    SetApplicationPreferences(&preferences);
    CGraphView& view = Window(Open("cooler.dtf", Cooler()));
    EXPECT_EQ(std::string(GetTimeLabelFormat(kLabelDate)), dt.GetDateFormat(false, 7));
    const std::string date = GetTimeLabelFormat(kLabelDate);
    // Date order 1 puts the day before the month, which shows in the order of the two letters in
    // the format.
    EXPECT_LT(date.find('d'), date.find('m'));
    EXPECT_EQ(std::string(GetTimeLabelFormat(kLabelTime)), dt.GetTimeFormat(false, 7, false, '0'));
    EXPECT_NE(std::string(GetTimeLabelFormat(kLabelTime)).find("%p"), std::string::npos);
    EXPECT_EQ(std::string(GetTimeLabelFormat(kLabelFullDateTime)),
              dt.GetDateTimeFormat(false, false, 7, 7, false, '0'));
    EXPECT_EQ(GetAxisDecimalSeparator(), ',');
    test::SaveImage(view.grab().toImage(), "graph_view_day_month_comma");

    // A change of the settings is applied and drawn at once.
    dt.GetIntlPreferences().m_DecSepChar = '.';
    // Brings the stored picture up to date first, so that its being stale after the change can
    // only come from the change.
    view.grab();
    EXPECT_FALSE(view.GetToolState().IsImageStale());
    // Changing the field alone is not enough: the posted event makes the axes take the new
    // separator and the open window redraw.
    PreferencesEvents::Instance().PostChange(kChangeIntl, &dt.GetIntlPreferences());
    EXPECT_EQ(GetAxisDecimalSeparator(), '.');
    EXPECT_TRUE(view.GetToolState().IsImageStale());
}

// The dialogs the application installs: the window's commands reach the real option and
// filter dialogs.
TEST_F(GraphViewTest, TheStandardDialogsOpenFromTheWindowsCommands) {
    StandardGraphDialogs dialogs;
    SetCurrentGraphDialogs(&dialogs);
    CGraphView& view = Window(Open("cooler.dtf", Cooler()));
    QString title;
    // Notes the title, which shows which dialog was opened, and turns the dialog down so that the
    // view stays as it was.
    ui_.dialogScripts.push_back([&](QDialog& dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    view.RunCommand(CGraphView::kViewProperties);
    EXPECT_EQ(title, QStringLiteral("View Properties"));

    // Filtering the series hourly: its defaults accepted as they open.
    SeriesOf(view)[0]->SetSelected(true);
    // Accepts the filter dialog untouched; the result is returned after accept, when it already
    // stands at accepted.
    ui_.dialogScripts.push_back([&](QDialog& dialog) {
        title = dialog.windowTitle();
        dialog.accept();
        return dialog.result();
    });
    view.RunCommand(CGraphView::kFilterSeries);
    EXPECT_EQ(title, QStringLiteral("Filter Series"));
    ASSERT_EQ(SeriesOf(view).size(), 2u);
    // With a start position of 0, rfind looks for the prefix at the beginning of the name alone,
    // so 0 means that the name starts with it.
    EXPECT_EQ(std::string(SeriesOf(view)[1]->GetName()).rfind("Ave: ", 0), 0u);
}

}  // namespace
}  // namespace pallix
