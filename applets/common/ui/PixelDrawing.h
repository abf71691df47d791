// Pixel-exact drawing for the components that paint themselves through an off-screen
// image: lines that leave out their end pixel as the platform's line drawing does, a flood
// fill, and the system colours they are drawn in, taken from the control's palette.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <initializer_list>

namespace pallix::applets {

// A line from one point towards another, without the end point.
void PixelLine(QImage& image, QPoint from, QPoint to, const QColor& colour);
// Lines through the points in turn.
void PixelPolyline(QImage& image, std::initializer_list<QPoint> points, const QColor& colour);
// An outline of one pixel on the edges of the rectangle (left, top) to (right, bottom),
// right and bottom excluded.
void PixelFrame(QImage& image, int left, int top, int right, int bottom, const QColor& colour);
// The region of the seed's colour connected to it (across edges) takes the colour.
void FloodFill(QImage& image, QPoint seed, const QColor& colour);

// The system colours of the classic look.
struct SystemColours {
    explicit SystemColours(const QWidget& widget);
    QColor btnFace;
    // The light edge of a bevel.
    QColor scrollBar;
    QColor btnHighlight;
    QColor btnShadow;
    QColor gray{0x80, 0x80, 0x80};
};

}  // namespace pallix::applets
