#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graph/LGSeries.h"
#include "tests/graphlib/GraphTestSupport.h"

namespace pallix {
namespace {

struct Scene {
    std::string name;
    int shape;
    int size;
    bool lines = true;
    int spacing = 0;
    // Printed upward, every marker drawn: overlaps pile up and their order shows.
    bool printedUpward = false;
    // The painter shifted and clipped, as a window's paint may leave it; or shifted so
    // that markers hang over the image's edge.
    bool clippedAndShifted = false;
    bool overTheEdge = false;
    // Smoothing leaves pixels part covered, so the markers go one by one, as do markers
    // too large for a batch.
    bool smooth = false;
    bool batched = true;
    // A screen of double density.
    bool dense = false;
    // Enough points for markers by the ten thousand.
    int points = 1500;
};

// A noisy wave dense enough that markers overlap in every column, with points on the
// edges of the range and beyond it.
template <typename S>
std::unique_ptr<S> DenseSeries(const Scene& scene) {
    auto s = std::make_unique<S>(2, scene.points);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 6);
    for (int i = 0; i < scene.points; ++i) {
        const double t = i * 1500.0 / scene.points;
        s->GetChannel(0)->Set(i, t);
        double v = 50 + 30 * std::sin(t / 200.0) + noise(random);
        if (i % 97 == 0) v = i % 2 ? 10 : 90;
        s->GetChannel(1)->Set(i, v);
    }
    s->ComputeDataRange();
    double xMin = 100, xMax = 1400, yMin = 10, yMax = 90;
    s->NormalizeRange(xMin, xMax, yMin, yMax);
    s->SetColor({0, 0x7F00, 0x3300});
    s->SetShowMarkers(true);
    s->SetMarkerShape(static_cast<std::int16_t>(scene.shape));
    s->SetMarkerSize(static_cast<std::uint16_t>(scene.size));
    s->SetShowLines(scene.lines);
    s->SetMarkerSpacing(static_cast<std::uint16_t>(scene.spacing));
    if (scene.printedUpward) {
        s->SetPrinting(true);
        s->SetRect({230, 30, 20, 330});
    } else {
        s->SetRect({20, 30, 230, 330});
    }
    return s;
}

template <typename S>
QImage Render(const Scene& scene) {
    QImage image(scene.dense ? 720 : 360, scene.dense ? 520 : 260, QImage::Format_RGB32);
    if (scene.dense) image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (scene.clippedAndShifted) {
        painter.translate(7, -5);
        painter.setClipRect(QRect(60, 50, 200, 120));
    }
    if (scene.overTheEdge) painter.translate(-40, 35);
    painter.setRenderHint(QPainter::Antialiasing, scene.smooth);
    auto s = DenseSeries<S>(scene);
    s->SetDC(&painter);
    s->Draw();
    painter.end();
    return image;
}

std::vector<Scene> Scenes() {
    std::vector<Scene> scenes;
    for (int shape = 0; shape <= 19; ++shape)
        for (const int size : {1, 3, 6})
            scenes.push_back(
                {"shape" + std::to_string(shape) + "_size" + std::to_string(size), shape, size});
    scenes.push_back({"no_lines_hollow_circle", kShapeHollowCircle, 3, false});
    scenes.push_back({"spacing_hollow_diamond", kShapeHollowDiamond, 4, true, 6});
    for (const int shape : {kShapeCircle, kShapeHollowCircle, kShapeHollowTriangleDown,
                            kShapeCrosshair, kShapeBar, kShapeDot})
        scenes.push_back({"printed_upward_shape" + std::to_string(shape), shape, 3, true, 0, true});
    for (const int shape :
         {kShapeCircle, kShapeHollowSquare, kShapeDiagonalCross, kShapeHollowTriangleUp, kShapeDot})
        scenes.push_back({"clipped_shape" + std::to_string(shape), shape, 4, true, 0, false, true});
    for (const int shape : {kShapeCircle, kShapeHollowTriangleDown, kShapeUprightCross})
        scenes.push_back(
            {"over_the_edge_shape" + std::to_string(shape), shape, 5, true, 0, false, false, true});
    scenes.push_back({"smooth", kShapeHollowCircle, 3, true, 0, false, false, false, true, false});
    scenes.push_back(
        {"large", kShapeHollowDiamond, 40, false, 0, false, false, false, false, false});
    for (const bool printed : {false, true}) {
        Scene many{printed ? "many_printed" : "many", kShapeSquare, 1, true, 0, printed};
        many.points = 40000;
        scenes.push_back(many);
    }
    return scenes;
}

// Counts the markers drawn one by one.
struct Counting : LGSeries {
    using LGSeries::LGSeries;
    void DrawPointShape(int x, int y, int shape, int size) override {
        ++drawn;
        LGSeries::DrawPointShape(x, y, shape, size);
    }
    int drawn = 0;
};

// "" when equal, else how many pixels differ and where the first one is.
std::string Difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y);
    return count ? std::to_string(count) + " pixels differ," + first : "";
}

TEST(MarkerBatch, MarkersDrawnAsOneBatchCoverThePixelsOfMarkersDrawnOneByOne) {
    for (const Scene& scene : Scenes()) {
        const QImage batched = Render<LGSeries>(scene),
                     oneByOne = Render<test::OneByOne<LGSeries>>(scene);
        EXPECT_EQ(Difference(batched, oneByOne), "") << scene.name;
        // The batch draws the marker once, into a picture of its own.
        QImage image(360, 260, QImage::Format_RGB32);
        if (scene.dense) image.setDevicePixelRatio(2);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, scene.smooth);
        auto counting = DenseSeries<Counting>(scene);
        counting->SetDC(&painter);
        counting->Draw();
        if (scene.batched)
            EXPECT_EQ(counting->drawn, 1) << scene.name;
        else
            EXPECT_GT(counting->drawn, 100) << scene.name;
    }
}

}  // namespace
}  // namespace pallix
