// Fills the details panel from a graph of two series whose merged rows number a million
// (one point a second, and one every two seconds), then walks the list from end to end:
// page downs over the whole range, the thumb dragged to the end and back, and the wheel.
// Prints the time to fill and paint the panel and the worst time of one scroll step with
// its repaint; the panel should show within 100 ms and no step should stall (a frame,
// 16 ms, at the very most). For scale it also times one walk of the rows from the first
// to the last, which is what a move would cost a list that kept a single cursor.
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/ui/DetailsPanelHost.h"
#include "graph/ui/ViewInfoDlg.h"
#include "platform/qt/SettingsStore.h"

using namespace pallix;

namespace {

constexpr int kRows = 1000000;
// 2021-07-01 00:00 UTC.
constexpr double kStart = 1625097600.0;

double Ms(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

LGSeries* Series(const char* name, int count, double step) {
    auto* series = new LGSeries(2, count);
    for (int i = 0; i < count; ++i) {
        series->GetChannel(0)->Set(i, kStart + step * i);
        series->GetChannel(1)->Set(i, 20.0 + (i % 1000) * 0.01);
    }
    series->ComputeDataRange();
    series->SetName(name);
    return series;
}

struct Steps {
    double worst = 0;
    double total = 0;
    int count = 0;
    void Add(double ms) {
        worst = std::max(worst, ms);
        total += ms;
        ++count;
    }
    void Print(const char* what) const {
        std::printf("%-34s %7d steps  worst %7.3f ms  mean %7.3f ms\n", what, count, worst,
                    count ? total / count : 0.0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The panel keeps its place in the settings: a profile of its own, not the user's.
    QTemporaryDir profile;
    platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
        profile.path(), platform::SettingsStore::kPallixKey));

    LGView graph;
    graph.AddPane(Series("Temperature", kRows, 1.0));
    graph.AddPane(Series("Humidity", kRows / 2, 2.0));

    auto ownedHost = std::make_unique<DetailsPanelHost>();
    DetailsPanelHost& host = *ownedHost;
    CViewInfoDlg& panel = *host.GetPanel();
    CSeriesHeritageDatalistCtrl& list = panel.GetList();
    QScrollBar& bar = panel.GetScrollBar();
    panel.SetListLines(21);
    panel.show();
    QApplication::processEvents();

    const double fill = Ms([&] { host.ShowViewDetails(&graph, true); });
    const double paint = Ms([&] { panel.repaint(); });
    std::printf("rows %d, lines %d\n", list.GetTotalRows(), list.GetVisibleRows());
    std::printf("fill %.1f ms + paint %.1f ms = shown in %.1f ms (goal < 100 ms)\n", fill, paint,
                fill + paint);

    const auto repaintList = [&] { list.viewport()->repaint(); };
    Steps pages;
    while (list.GetTopRow() < bar.maximum())
        pages.Add(Ms([&] {
            bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
            repaintList();
        }));
    pages.Print("page down, top to end");

    // The same without painting: what the list itself spends on a step.
    Steps refills;
    list.ScrollTo(0);
    while (list.GetTopRow() < bar.maximum())
        refills.Add(Ms([&] { bar.triggerAction(QAbstractSlider::SliderPageStepAdd); }));
    refills.Print("page down, lines refilled unpainted");

    Steps paints;
    for (int i = 0; i < 500; ++i) paints.Add(Ms(repaintList));
    paints.Print("repaint alone, nothing changed");

    Steps pagesUp;
    for (int i = 0; i < 2000; ++i)
        pagesUp.Add(Ms([&] {
            bar.triggerAction(QAbstractSlider::SliderPageStepSub);
            repaintList();
        }));
    pagesUp.Print("page up, from the end");

    const auto drag = [&](int from, int to, int moves, const char* what) {
        Steps steps;
        bar.setSliderDown(true);
        for (int k = 0; k <= moves; ++k) {
            const int position =
                from + static_cast<int>((static_cast<long long>(to) - from) * k / moves);
            steps.Add(Ms([&] {
                bar.setSliderPosition(position);
                repaintList();
            }));
        }
        bar.setSliderDown(false);
        steps.Print(what);
    };
    drag(0, bar.maximum(), 400, "thumb dragged to the end");
    drag(bar.maximum(), 0, 400, "thumb dragged back to the top");

    Steps wheel;
    list.ScrollTo(bar.maximum());
    for (int i = 0; i < 2000; ++i)
        wheel.Add(Ms([&] {
            list.Wheel(1, Qt::NoModifier);
            repaintList();
        }));
    wheel.Print("wheel up a line, from the end");

    Steps jumps;
    for (int row : {999990, 3, 512345, 512344, 7, 999999, 0})
        jumps.Add(Ms([&] {
            list.ScrollToRow(row);
            repaintList();
        }));
    jumps.Print("crosshair rows far apart");

    LSeriesGroup& group = *graph.GetSeriesGroup();
    const double walk = Ms([&] {
        LSeriesMap map = group.MakeMap();
        group.SeekRow(kRows - 20, map);
    });
    std::printf("one walk from row 0 to the last page: %.1f ms\n", walk);
    // The panel saves its place as it goes: while the profile of its own is in force.
    ownedHost.reset();
    platform::SettingsStore::SetProfile(nullptr);
    return 0;
}
