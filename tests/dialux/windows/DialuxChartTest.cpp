// Dialux's chart window: temperatures against the left axis and relative humidities against
// a right axis, its six status panels, the grid button's cycle, the point marks of both
// series, the crosshair's humidity read-out, and zooming and panning that move the right
// axis with the others.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <array>
#include <cmath>

#include "applets/common/ui/ChartForm.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::SaveScreenshot;

double DateTime(int y, int mo, int d) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, mo, d)));
}

TEST(DialuxChartStartTest, TheHumidityChartHasSixPanelsAndNoAxisDialogs) {
    TDataChart chart(nullptr, TDataChart::Variant::TemperatureHumidity);
    std::vector<int> widths;
    for (QLabel* panel : chart.StatusPanels) widths.push_back(panel->width());
    EXPECT_EQ(widths, (std::vector<int>{150, 75, 75, 150, 150, 50}));
    EXPECT_FALSE(chart.GridToolButton->isCheckable());
    EXPECT_FALSE(chart.YAxisSettingsDialog);
    EXPECT_FALSE(chart.XAxisSettingsDialog);
    EXPECT_FALSE(chart.CalendarDialog);
    EXPECT_FALSE(chart.AddHumidityPoint(DateTime(2024, 1, 15), 45));
    // A chart of temperatures alone takes no humidity.
    chart.ResetChart("office.dtf", "Degrees, F");
    EXPECT_TRUE(chart.AddPoint(DateTime(2024, 1, 15), 70));
    EXPECT_FALSE(chart.AddHumidityPoint(DateTime(2024, 1, 15), 45));

    // Cressel's chart keeps its five panels and its check button.
    TDataChart cressel;
    EXPECT_EQ(cressel.StatusPanels.size(), 5u);
    EXPECT_TRUE(cressel.GridToolButton->isCheckable());
    EXPECT_TRUE(cressel.YAxisSettingsDialog);
}

class DialuxChartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chart.ShowMessage = [this](const QString& text) { messages.push_back(text); };
        chart.ResetChart("office.dtf", "Degrees, F", "Relative Humidity, %");
        // A day of readings ten minutes apart.
        for (int i = 0; i <= 144; ++i) {
            const double at = DateTime(2024, 1, 15) + i / 144.0;
            chart.AddPoint(at, 70 + 5 * std::sin(i * 3.14159 / 72));
            chart.AddHumidityPoint(at, 45 + 10 * std::cos(i * 3.14159 / 72));
        }
        chart.show();
        chart.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
        plot = chart.Chart1->ChartRect();
    }
    void TearDown() override { chart.ZoomPopup->hide(); }

    void Send(QEvent::Type type, int x, int y, Qt::MouseButton button) {
        const QPoint at(x, y);
        QMouseEvent event(
            type, at, chart.Chart1->mapToGlobal(at), button,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(held), {});
        QApplication::sendEvent(chart.Chart1, &event);
    }
    void Drag(int x0, int y0, int x1, int y1, Qt::MouseButton button = Qt::LeftButton) {
        held = button;
        Send(QEvent::MouseButtonPress, x0, y0, button);
        Send(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2, Qt::NoButton);
        Send(QEvent::MouseMove, x1, y1, Qt::NoButton);
        Send(QEvent::MouseButtonRelease, x1, y1, button);
        held = Qt::NoButton;
    }
    void DoubleClick(int x, int y) {
        held = Qt::LeftButton;
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
        held = Qt::LeftButton;
        Send(QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
        held = Qt::NoButton;
    }
    struct Range {
        double min, max;
        bool operator==(const Range&) const = default;
    };
    static Range Of(const TChartAxis& axis) { return {axis.Minimum(), axis.Maximum()}; }
    std::array<bool, 3> Grids() const {
        return {chart.Chart1->LeftAxis.GridVisible, chart.Chart1->RightAxis.GridVisible,
                chart.Chart1->BottomAxis.GridVisible};
    }

    pallix::test::TzGuard zone{pallix::test::kEastern};
    pallix::test::ScriptedUi ui;
    platform::ScopedUi scoped{ui};
    TDataChart chart{nullptr, TDataChart::Variant::TemperatureHumidity};
    std::vector<QString> messages;
    Qt::MouseButton held = Qt::NoButton;
    TChartRect plot;
};

TEST_F(DialuxChartTest, HumiditiesAreDrawnAgainstTheRightAxis) {
    TChart& c = *chart.Chart1;
    ASSERT_EQ(c.SeriesCount(), 2);
    EXPECT_EQ(c.Series(0).Title(), QStringLiteral("Degrees, F"));
    EXPECT_EQ(c.Series(1).Title(), QStringLiteral("Relative Humidity, %"));
    EXPECT_TRUE(c.RightAxis.Visible());
    EXPECT_NEAR(c.LeftAxis.Maximum(), 75, 0.01);
    EXPECT_NEAR(c.RightAxis.Minimum(), 35, 0.01);
    EXPECT_NEAR(c.RightAxis.Maximum(), 55, 0.01);
    // The right axis lies at the plot's right edge, its labels and title beyond it.
    EXPECT_EQ(c.RightAxis.PosAxis, plot.Right);
    EXPECT_GT(c.RightAxis.PosTitle, c.RightAxis.PosLabels);
    EXPECT_LT(c.RightAxis.PosTitle, c.width());
    // Both series are marked with small dots in their line's colour.
    for (int i = 0; i < 2; ++i) {
        const TChartSeries& s = c.Series(i);
        EXPECT_TRUE(s.PointerVisible()) << i;
        EXPECT_EQ(s.PointerStyle(), TChartSeries::Style::SmallDot) << i;
        EXPECT_EQ(s.PointerColor(), s.Color()) << i;
    }
    EXPECT_NE(c.Series(0).Color(), c.Series(1).Color());
    // The pack draws the bottom labels from the latest down: the first two keep their
    // dates and go to panels 4 and 3.
    EXPECT_EQ(chart.PanelText(4), QStringLiteral("1/16/2024 00:00:00"));
    EXPECT_TRUE(chart.PanelText(3).startsWith(QStringLiteral("1/15/2024 ")))
        << chart.PanelText(3).toStdString();
    EXPECT_TRUE(chart.PanelText(2).isEmpty());
    // A humidity's point lies at its value on the right axis: the first reading, 55 %.
    const QImage shown = chart.Chart1->grab().toImage();
    const int y = c.RightAxis.CalcPosValue(55);
    EXPECT_GT(pallix::test::CountPixels(shown, QRect(plot.Left, y - 2, 4, 5), c.Series(1).Color()),
              0);
    SaveScreenshot(chart, QStringLiteral("dialux-chart"));
}

TEST_F(DialuxChartTest, TheGridButtonStepsThroughLeftRightAndNone) {
    using Grid = std::array<bool, 3>;  // left, right, bottom
    EXPECT_EQ(Grids(), (Grid{false, false, false}));
    chart.GridToolButton->click();
    EXPECT_EQ(Grids(), (Grid{true, false, true}));
    SaveScreenshot(chart, QStringLiteral("dialux-chart-left-grid"));
    chart.GridToolButton->click();
    EXPECT_EQ(Grids(), (Grid{false, true, true}));
    SaveScreenshot(chart, QStringLiteral("dialux-chart-right-grid"));
    chart.GridToolButton->click();
    EXPECT_EQ(Grids(), (Grid{false, false, false}));
    // Showing the window again starts the cycle afresh.
    chart.GridToolButton->click();
    chart.GridToolButton->click();
    chart.hide();
    chart.show();
    chart.GridToolButton->click();
    EXPECT_EQ(Grids(), (Grid{true, false, true}));
}

TEST_F(DialuxChartTest, MarksStayShownAsRedCirclesOrRedDots) {
    TChart& c = *chart.Chart1;
    chart.MarkPointsToolButton->click();
    for (int i = 0; i < 2; ++i) {
        const TChartSeries& s = c.Series(i);
        EXPECT_TRUE(s.PointerVisible());
        EXPECT_EQ(s.PointerStyle(), TChartSeries::Style::Circle);
        EXPECT_EQ(s.PointerSize(), 2);
        EXPECT_FALSE(s.PointerFilled());
        EXPECT_EQ(s.PointerColor(), QColor(Qt::red));
    }
    SaveScreenshot(chart, QStringLiteral("dialux-chart-marks"));
    chart.MarkPointsToolButton->click();
    for (int i = 0; i < 2; ++i) {
        const TChartSeries& s = c.Series(i);
        EXPECT_TRUE(s.PointerVisible());
        EXPECT_EQ(s.PointerStyle(), TChartSeries::Style::SmallDot);
        EXPECT_EQ(s.PointerSize(), 3);
        // The pressed state's colour and brush stay.
        EXPECT_EQ(s.PointerColor(), QColor(Qt::red));
        EXPECT_FALSE(s.PointerFilled());
    }
    chart.ConnectPointsToolButton->click();
    EXPECT_FALSE(c.Series(0).LineVisible());
    EXPECT_FALSE(c.Series(1).LineVisible());
}

TEST_F(DialuxChartTest, TheCrosshairReadsTheHumidityInWholePercent) {
    chart.CrosshairToolButton->click();
    TChartAxis& right = chart.Chart1->RightAxis;
    const int y = right.CalcPosValue(47.6);
    ASSERT_NEAR(right.CalcPosPoint(y), 47.6, 0.3);
    chart.Chart1MouseMove({}, (plot.Left + plot.Right) / 2, y);
    EXPECT_EQ(chart.PanelText(2), QStringLiteral("48"));
    EXPECT_EQ(chart.PanelText(1),
              QString::asprintf("%.2lf", chart.Chart1->LeftAxis.CalcPosPoint(y)));
    EXPECT_TRUE(chart.PanelText(0).startsWith(QStringLiteral("1/15/2024 ")));
}

TEST_F(DialuxChartTest, ZoomingKeepsTheRightAxisInTheHistory) {
    TChart& c = *chart.Chart1;
    const Range left = Of(c.LeftAxis), right = Of(c.RightAxis), bottom = Of(c.BottomAxis);
    const int w = plot.Right - plot.Left, h = plot.Bottom - plot.Top;
    Drag(plot.Left + w / 4, plot.Top + h / 4, plot.Left + w / 2, plot.Top + h / 2);
    // A double click inside the rectangle zooms to it.
    DoubleClick(plot.Left + w / 3, plot.Top + h / 3);
    ASSERT_EQ(chart.ZoomHistory().size(), 1u);
    const Range zoomedRight = Of(c.RightAxis);
    EXPECT_GT(zoomedRight.min, right.min);
    EXPECT_LT(zoomedRight.max, right.max);

    // Panning with the right button moves every axis within the readings.
    Drag(plot.Left + w / 2, plot.Top + h / 2, plot.Left + w / 2 - 20, plot.Top + h / 2 + 20,
         Qt::RightButton);
    EXPECT_GT(Of(c.RightAxis).max, zoomedRight.max);
    EXPECT_GT(Of(c.BottomAxis).min, bottom.min);
    EXPECT_LE(Of(c.RightAxis).max, right.max);

    chart.ZoomOutToolButton->click();
    EXPECT_EQ(Of(c.LeftAxis), left);
    EXPECT_EQ(Of(c.RightAxis), right);
    EXPECT_EQ(Of(c.BottomAxis), bottom);
    EXPECT_FALSE(chart.ZoomOutToolButton->isEnabled());

    // Beside an axis a double click does nothing: no settings dialogs.
    DoubleClick(plot.Left - 5, plot.Top + h / 2);
    DoubleClick(c.RightAxis.PosAxis + 5, plot.Top + h / 2);
    EXPECT_EQ(ui.dialogsRun, 0);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace pallix::applets
