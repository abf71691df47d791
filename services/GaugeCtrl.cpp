/*
 * Draws a percentage as a coloured bar with three tick lines. SetPos stores the clamped position
 * and asks for a repaint; paintEvent then derives the bar's length and colour from it. Mouse and
 * key events are accepted and dropped.
 */
#include "services/GaugeCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace pallix {

CGaugeCtrl::CGaugeCtrl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void CGaugeCtrl::SetPos(int percent) {
    // The clamp applies only here: until the first call the position is 0, and paintEvent draws no
    // bar.
    m_nPos = std::clamp(percent, kMinPos, kMaxPos);
    update();
}

QColor CGaugeCtrl::BarColour(int position) {
    if (position <= 25) return {255, 0, 0};
    if (position <= 50) return {255, 255, 0};
    return {0, 255, 0};
}

QSize CGaugeCtrl::sizeHint() const { return {200, 16}; }

void CGaugeCtrl::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0));
    // The outlines lie on the rectangles' outermost pixels.
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, w - 1, h - 1);
    // At a width of 200 and position 25, end is 50. The outline adds a pixel to the rectangle's
    // size, so a width of end - 1 fills columns 0 to 49.
    const int end = static_cast<int>(w * m_nPos * 0.01);
    if (end > 0) {
        painter.setBrush(BarColour(m_nPos));
        painter.drawRect(0, 0, end - 1, h - 1);
    }
    // Ticks rise from the bottom edge; the middle one is the tallest.
    const auto tick = [&painter, h](int x, int rise) {
        // A rise of 1 or less would put the line's end below the widget. At a height of 16 the
        // outer ticks have a rise of 9 and run from y 15 up to 8.
        if (rise > 1) painter.drawLine(x, h - 1, x, h - rise + 1);
    };
    tick(static_cast<int>(0.25 * w), static_cast<int>(0.6 * h));
    tick(static_cast<int>(0.75 * w), static_cast<int>(0.6 * h));
    tick(static_cast<int>(0.5 * w), static_cast<int>(0.7 * h));
}

// Input stops here: nothing reaches the parent either.
void CGaugeCtrl::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CGaugeCtrl::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void CGaugeCtrl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void CGaugeCtrl::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void CGaugeCtrl::keyPressEvent(QKeyEvent* event) { event->accept(); }
void CGaugeCtrl::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

}  // namespace pallix
