#include "graph/LGPane.h"

#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <cmath>
#include <cstdlib>

#include "graph/TextStyle.h"
#include "platform/qt/Windows1252.h"

namespace pallix {

namespace {

constexpr int kDefaultPoints = 9;

// The box from (l, t) up to but not including (r, b). An outline drawn round a QRect
// reaches one pixel past its size, hence one less.
QRect Box(int l, int t, int r, int b) {
    return QRect(QPoint(std::min(l, r), std::min(t, b)),
                 QSize(std::abs(r - l) - 1, std::abs(b - t) - 1));
}

}  // namespace

LGPane::LGPane() = default;
LGPane::~LGPane() = default;

QString LGPane::NameText() const { return platform::FromWindows1252(name_.Text()); }

void LGPane::SetDC(QPainter* dc) {
    dc_ = dc;
    if (!fontSet_ && !printing_) {
        fontSet_ = true;
        SetDefaultFont();
    }
}

void LGPane::SetDefaultFont() { SetFont(GraphFont(dc_, kDefaultPoints)); }

bool LGPane::HitTest(int x, int y) const {
    return rect_.left <= x && x <= rect_.right && rect_.top <= y && y <= rect_.bottom;
}

LGColor LGPane::GetPenColor() const {
    if (!dc_) return {};
    const QColor c = dc_->pen().color();
    return {static_cast<std::uint16_t>(c.red() * 256), static_cast<std::uint16_t>(c.green() * 256),
            static_cast<std::uint16_t>(c.blue() * 256)};
}

void LGPane::SelectPenAndBrush(LGColor color) {
    if (!dc_) return;
    savedPen_ = dc_->pen();
    savedBrush_ = dc_->brush();
    dc_->setPen(QPen(ToQColor(color), 1, Qt::SolidLine));
    dc_->setBrush(QBrush(ToQColor(color)));
}

void LGPane::RestorePenAndBrush() {
    RestorePen();
    RestoreBrush();
}

void LGPane::SelectBrush(LGColor color) {
    if (!dc_) return;
    savedBrush_ = dc_->brush();
    dc_->setBrush(QBrush(ToQColor(color)));
}

void LGPane::RestoreBrush() {
    if (dc_ && savedBrush_) dc_->setBrush(*savedBrush_);
    savedBrush_.reset();
}

void LGPane::SelectWidePen(int width) {
    if (!dc_) return;
    savedPen_ = dc_->pen();
    dc_->setPen(QPen(ToQColor(color_), width, Qt::SolidLine));
}

void LGPane::RestorePen() {
    if (dc_ && savedPen_) dc_->setPen(*savedPen_);
    savedPen_.reset();
}

void LGPane::FillPolygon(const QPoint* points, int count) {
    if (!dc_ || count <= 0) return;
    const QBrush brush = dc_->brush();
    dc_->setBrush(Qt::white);
    dc_->drawPolygon(points, count);
    dc_->setBrush(brush);
}

void LGPane::DrawPolygon(const QPoint* points, int count) {
    if (!dc_ || count <= 0) return;
    dc_->drawPolygon(points, count);
}

void LGPane::DrawPointShape(int x, int y, int shape, int size) {
    if (!dc_) return;
    const int dx = rect_.DirectionX();
    const int dy = rect_.DirectionY();
    const int s = size;
    const auto at = [&](int ox, int oy) { return QPoint(x + ox * dx, y + oy * dy); };
    const QRect box = Box(x - s * dx, y - s * dy, x + (s + 1) * dx, y + (s + 1) * dy);
    const QBrush brush = dc_->brush();
    const bool hollow = shape >= kShapeHollowCircle && shape <= kShapeHollowTriangleDown;
    if (hollow || shape == kShapeBar) dc_->setBrush(Qt::white);
    const auto polygon = [&](std::initializer_list<QPoint> points) {
        dc_->drawPolygon(points.begin(), static_cast<int>(points.size()));
    };
    switch (shape) {
        case kShapeCircle:
        case kShapeHollowCircle:
            dc_->drawEllipse(box);
            break;
        case kShapeSquare:
        case kShapeHollowSquare:
            dc_->drawRect(box);
            break;
        case kShapeDiamond:
        case kShapeHollowDiamond:
            polygon({at(0, -s), at(s, 0), at(0, s), at(-s, 0)});
            break;
        case kShapeTriangleUp:
        case kShapeHollowTriangleUp:
            polygon({at(-s, s), at(s, s), at(0, -s)});
            break;
        case kShapeTriangleDown:
        case kShapeHollowTriangleDown:
            polygon({at(0, s), at(s, -s), at(-s, -s)});
            break;
        case kShapeDiagonalCross:
            for (const QPoint corner : {at(-s, -s), at(s, -s), at(s, s), at(-s, s)})
                dc_->drawLine(at(0, 0), corner);
            break;
        case kShapeUprightCross:
            for (const QPoint end : {at(0, -s), at(s, 0), at(0, s), at(-s, 0)})
                dc_->drawLine(at(0, 0), end);
            break;
        case kShapeArrowRight:
            polygon({at(2 * s, 0), at(0, -s), at(0, s)});
            break;
        case kShapeArrowUp:
            polygon({at(0, -2 * s), at(-s, 0), at(s, 0)});
            break;
        case kShapeArrowDown:
            polygon({at(0, 2 * s), at(s, 0), at(-s, 0)});
            break;
        case kShapeArrowLeft:
            polygon({at(-2 * s, 0), at(0, -s), at(0, s)});
            break;
        case kShapeCrosshair: {
            // Four corner brackets, each arm half the half-size long.
            const int arm = s / 2;
            for (const int cx : {-1, 1}) {
                for (const int cy : {-1, 1}) {
                    const QPoint corner = at(cx * s, cy * s);
                    dc_->drawLine(corner, at(cx * s - cx * arm, cy * s));
                    dc_->drawLine(corner, at(cx * s, cy * s - cy * arm));
                }
            }
            break;
        }
        case kShapeBar:
            dc_->drawRect(Box(x - 1 * dx, y - 4 * dy, x + 2 * dx, y + 5 * dy));
            break;
        case kShapeDot:
            dc_->drawRect(Box(x - 1 * dx, y - 1 * dy, x + 2 * dx, y + 2 * dy));
            break;
        default:
            break;
    }
    dc_->setBrush(brush);
}

void LGPane::DrawSelectionHandles() {
    const int l = rect_.left, r = rect_.right, t = rect_.top, b = rect_.bottom;
    const int cx = (l + r) / 2, cy = (t + b) / 2;
    for (const auto& [x, y] :
         {std::pair{l, t}, {cx, t}, {r, t}, {r, cy}, {r, b}, {cx, b}, {l, b}, {l, cy}})
        DrawPointShape(x, y, kShapeHollowCircle, 2);
}

void LGPane::DrawStyledText(int x, int y, const QString& text, int angle) {
    CTextStyle style(dc_);
    if (!style.IsBound()) return;
    if (fontSet_) style.SetFont(font_);
    style.SetTextColor(GetPenColor());
    style.DrawText(x, y, text, angle);
    style.RestoreTextColor();
}

int LGPane::GetTextWidth(const QString& text) const {
    CTextStyle style(dc_);
    if (!style.IsBound()) return 0;
    if (fontSet_) style.SetFont(font_);
    return style.Metrics().horizontalAdvance(text.isEmpty() ? QStringLiteral("A") : text);
}

int LGPane::GetTextHeight(const QString& text) const {
    CTextStyle style(dc_);
    if (!style.IsBound()) return 0;
    if (fontSet_) style.SetFont(font_);
    return style.Metrics().height();
}

void LGPane::DrawTextCentered(const QString& text, const LGRect& rect) {
    const int w = GetTextWidth(text), h = GetTextHeight(text);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    DrawStyledText(cx - w / 2 * rect.DirectionX(), cy - h / 2 * rect.DirectionY(), text, 0);
}

void LGPane::DrawTextVertical(const QString& text, const LGRect& rect) {
    const int w = GetTextWidth(text), h = GetTextHeight(text);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    DrawStyledText(cx - h / 2 * rect.DirectionX(), cy + w / 2 * rect.DirectionY(), text, 90);
}

void LGPane::DrawTextVerticalOutside(const QString& text, const LGRect& rect) {
    const int w = GetTextWidth(text), h = GetTextHeight(text);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    DrawStyledText(cx + h / 2 * rect.DirectionX(), cy - w / 2 * rect.DirectionY(), text, 270);
}

double PointDistance(int x1, int y1, int x2, int y2) {
    const double dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace pallix
