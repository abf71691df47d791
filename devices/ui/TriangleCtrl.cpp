/*
 * Draws a triangle button whose m_State turns over on each click; paintEvent asks TrianglePoints
 * for the corners that fit the state and the current size.
 */
#include "devices/ui/TriangleCtrl.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace pallix {

CTriangleCtrl::CTriangleCtrl(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Connected first, so it runs before any handler of the parent.
    connect(this, &QAbstractButton::clicked, this, [this] {
        m_State = m_State ? 0 : 1;
        update();
    });
}

QSize CTriangleCtrl::sizeHint() const { return {16, 16}; }

// The long side comes out even for both even and odd sizes, so its midpoint is a whole pixel. In a
// 16 by 16 button it is 12: closed gives (5,2), (5,14), (11,8), and open gives (2,5), (14,5),
// (8,11).
QPolygon CTriangleCtrl::TrianglePoints(const QRect& item, int state) {
    const int w = item.width();
    const int h = item.height();
    int b = w - 5 + (w % 2 == 0 ? 1 : 0);
    int c = h - 5 + (h % 2 == 0 ? 1 : 0);
    int x = item.left() + 2;
    int y = item.top() + 2;
    if (state) {
        c = std::min(c, b / 2);
        y += (h - c - 4) / 2;
        return QPolygon({QPoint(x, y), QPoint(x + b, y), QPoint(x + b / 2, y + c)});
    }
    b = std::min(b, c / 2);
    x += (w - b - 4) / 2;
    return QPolygon({QPoint(x, y), QPoint(x, y + c), QPoint(x + b, y + c / 2)});
}

void CTriangleCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(0, 255, 255));
    painter.drawPolygon(TrianglePoints(rect(), m_State));
}

}  // namespace pallix
