/*
 * Draws one-pixel lines and frames and fills areas straight in a QImage, without smoothing. Frames
 * are drawn as polylines and polylines as lines, whose pixels go through Plot, which drops points
 * outside the image. FloodFill works on what is already drawn, so an outline has to be there
 * before the area inside it is filled.
 */
#include "applets/common/ui/PixelDrawing.h"

#include <cstdlib>
#include <vector>

namespace pallix::applets {

namespace {

void Plot(QImage& image, int x, int y, QRgb rgb) {
    if (image.rect().contains(x, y)) image.setPixel(x, y, rgb);
}

}  // namespace

// Steps in whole numbers and leaves out the end point, so joined segments do not draw their shared
// point twice. From (0,0) to (3,1) the error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0)
// and (2,1).
void PixelLine(QImage& image, QPoint from, QPoint to, const QColor& colour) {
    const QRgb rgb = colour.rgb();
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    while (x != to.x() || y != to.y()) {
        Plot(image, x, y, rgb);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void PixelPolyline(QImage& image, std::initializer_list<QPoint> points, const QColor& colour) {
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        if (previous) PixelLine(image, *previous, point, colour);
        previous = &point;
    }
}

void PixelFrame(QImage& image, int left, int top, int right, int bottom, const QColor& colour) {
    if (right <= left || bottom <= top) return;
    // The right and bottom values lie just outside the frame; returning to the first corner closes
    // it.
    PixelPolyline(
        image,
        {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}},
        colour);
}

void FloodFill(QImage& image, QPoint seed, const QColor& colour) {
    if (!image.rect().contains(seed)) return;
    const QRgb from = image.pixel(seed);
    const QRgb to = colour.rgb();
    // Filled pixels would still match the old colour, and the loop would never end.
    if (from == to) return;
    std::vector<QPoint> pending{seed};
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        // A point can be queued more than once or lie outside the image, so it is checked when
        // taken.
        if (!image.rect().contains(p) || image.pixel(p) != from) continue;
        image.setPixel(p, to);
        pending.insert(
            pending.end(),
            {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}});
    }
}

SystemColours::SystemColours(const QWidget& widget)
    : btnFace(widget.palette().color(QPalette::Button)),
      scrollBar(widget.palette().color(QPalette::Light)),
      btnHighlight(widget.palette().color(QPalette::Light)),
      btnShadow(widget.palette().color(QPalette::Dark)) {}

}  // namespace pallix::applets
