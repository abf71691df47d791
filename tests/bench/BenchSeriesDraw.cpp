// Redraws one series of a million points (a noisy sine over a million seconds) on a
// full-HD image through the series' screen drawing, without and with point markers, and
// compares it with one plain polyline through every point mapped to pixels; then the
// whole graph around it (axes with their grid, legend and title). Each redraw should stay
// well inside one frame (16 ms).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"

using namespace pallix;

namespace {

constexpr int kPoints = 1000000;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRuns = 11;

struct Timing {
    double wallMs;
    double cpuMs;
};

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Medians of the runs in milliseconds, each on a freshly cleared image; the processor time
// of this thread as well, which a busy machine disturbs less than the wall clock.
Timing Median(QImage& image, const std::function<void(QPainter&)>& draw) {
    std::vector<double> wall, cpu;
    for (int run = 0; run < kRuns; ++run) {
        image.fill(Qt::white);
        QPainter painter(&image);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        draw(painter);
        painter.end();
        cpu.push_back(ThreadCpuMs() - cpuStart);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + kRuns / 2, v.end());
        return v[kRuns / 2];
    };
    return {median(wall), median(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    LGView view;
    auto* owned = new LGSeries(2, kPoints);
    LGSeries& series = *owned;
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 0.1);
    double* times = series.GetChannel(0)->Data();
    double* values = series.GetChannel(1)->Data();
    for (int i = 0; i < kPoints; ++i) {
        // Seconds from 1 January 2020, within the years a time axis takes.
        times[i] = 1577836800.0 + i;
        values[i] = std::sin(i * 2e-5) + noise(random);
    }
    series.ComputeDataRange();
    series.SetName("Temperature (C)");
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    series.GetSavedRange(xMin, xMax, yMin, yMax);
    auto* timeAxis = new LGAbsTimeAxis(kSideBottom, "", xMin, xMax);
    auto* valueAxis = new LGValueAxis(kSideLeft, "C", yMin, yMax);
    timeAxis->SetShowGridlines(true);
    valueAxis->SetShowGridlines(true);
    series.SetAxis(0, timeAxis);
    series.SetAxis(1, valueAxis);
    view.AddPane(timeAxis);
    view.AddPane(valueAxis);
    view.AddPane(owned);
    view.AddPane(new LGLegend());
    view.AddPane(new LGTitle(kSideTop, "A million samples"));
    view.AutoScale();
    series.SetRect({10, 10, kHeight - 10, kWidth - 10});

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const Timing screen = Median(image, [&](QPainter& painter) {
        series.SetDC(&painter);
        series.Draw();
    });

    // Every point, mapped as the series maps it, in one call; "screen" leaves it and the
    // whole graph out, for a profile of the series alone.
    const bool screenOnly = argc > 1 && std::strcmp(argv[1], "screen") == 0;
    const Timing everyPoint = screenOnly ? Timing{} : Median(image, [&](QPainter& painter) {
        QPolygon polygon(kPoints);
        for (int i = 0; i < kPoints; ++i)
            polygon[i] = QPoint(series.TimeToPixel(times[i]), series.ValueToPixel(values[i]));
        painter.setPen(Qt::black);
        painter.drawPolyline(polygon);
    });

    // Markers as well, one per pixel row of each column the noise covers: some 270,000 of
    // them, bounded by the pixels and not by the points.
    series.SetShowMarkers(true);
    const Timing withMarkers = Median(image, [&](QPainter& painter) {
        series.SetDC(&painter);
        series.Draw();
    });
    series.SetShowMarkers(false);

    const Timing graph = screenOnly ? Timing{} : Median(image, [&](QPainter& painter) {
        view.SetDC(&painter);
        view.SetRect({0, 0, kHeight, kWidth});
        view.Draw();
    });

    std::printf("series of %d points on %dx%d, median of %d redraws\n", kPoints, kWidth, kHeight,
                kRuns);
    std::printf("                                    wall ms   thread cpu ms\n");
    std::printf("  screen drawing (column-merged):  %8.2f  %8.2f\n", screen.wallMs, screen.cpuMs);
    std::printf("  screen drawing with markers:     %8.2f  %8.2f\n", withMarkers.wallMs,
                withMarkers.cpuMs);
    if (!screenOnly) {
        std::printf("  plain polyline of every point:   %8.2f  %8.2f\n", everyPoint.wallMs,
                    everyPoint.cpuMs);
        std::printf("  ratio polyline / screen drawing: %8.1f  %8.1f\n",
                    everyPoint.wallMs / screen.wallMs, everyPoint.cpuMs / screen.cpuMs);
        std::printf("  whole graph (axes, grid, legend, title): %8.2f  %8.2f\n", graph.wallMs,
                    graph.cpuMs);
        std::printf("  ratio polyline / whole graph:    %8.1f  %8.1f\n",
                    everyPoint.wallMs / graph.wallMs, everyPoint.cpuMs / graph.cpuMs);
    }
    const double frame = std::max({screen.wallMs, withMarkers.wallMs, graph.wallMs});
    std::printf("  one frame (16 ms): %s\n", frame < 16 ? "met" : "MISSED");
    return frame < 16 ? 0 : 1;
}
