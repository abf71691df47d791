// What the graph tests share: a white image with a painter on it, the way a view paints
// off-screen, the box of what was drawn, markers drawn one by one, and graph times of
// local dates.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/ByteOrder.h"

namespace pallix::test {

// The box holding every pixel that is not white.
inline QRect InkedBox(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) r |= QRect(x, y, 1, 1);
    return r;
}

struct Canvas {
    explicit Canvas(int w = 400, int h = 300) : image(w, h, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    ~Canvas() { End(); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void End() {
        if (painter.isActive()) painter.end();
    }
    // Ends the painting first.
    QRect Inked() {
        End();
        return InkedBox(image);
    }
    QImage image;
    QPainter painter;
};

// A pane whose markers go one at a time through DrawPointShape instead of as one batch.
template <typename Pane>
struct OneByOne : Pane {
    using Pane::Pane;
    void DrawPointShapes(std::span<const QPoint> points, int shape, int size) override {
        for (const QPoint& p : points) this->DrawPointShape(p.x(), p.y(), shape, size);
    }
};

inline double Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return static_cast<double>(MakeTimeYMDHMSAutoDst(y, mo, d, h, mi, s));
}

}  // namespace pallix::test
