#include "graph/TextStyle.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace pallix {

namespace {

constexpr int kStylePoints = 8;

}  // namespace

int PointsToPixels(QPainter* dc, int points) {
    const int dpi = dc && dc->device() ? dc->device()->logicalDpiY() : 96;
    return static_cast<int>(std::lround(points * static_cast<double>(dpi) / 72.0));
}

QFont GraphFont(QPainter* dc, int points) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(PointsToPixels(dc, points));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

CTextStyle::CTextStyle(QPainter* dc) : dc_(dc) {
    if (!dc_ || !dc_->isActive()) return;
    previousFont_ = dc_->font();
    previousPen_ = dc_->pen();
    font_ = GraphFont(dc_, kStylePoints);
    dc_->setFont(font_);
    bound_ = true;
}

CTextStyle::~CTextStyle() {
    if (!bound_) return;
    dc_->setFont(previousFont_);
    dc_->setPen(previousPen_);
}

void CTextStyle::SetFont(const QFont& font) {
    if (!bound_) return;
    font_ = font;
    dc_->setFont(font_);
}

void CTextStyle::SetTextColor(LGColor color) {
    if (!bound_) return;
    QPen pen = dc_->pen();
    pen.setColor(ToQColor(color));
    pen.setStyle(Qt::SolidLine);
    dc_->setPen(pen);
}

bool CTextStyle::DrawText(int x, int y, const QString& text, int angle) {
    if (!bound_) return false;
    if (y < 0) angle = 360 - angle;
    const QFontMetrics metrics(font_, dc_->device());
    dc_->save();
    dc_->translate(x, y);
    // Counter-clockwise on a screen whose y runs down.
    dc_->rotate(-angle);
    dc_->drawText(0, metrics.ascent(), text);
    dc_->restore();
    return true;
}

void CTextStyle::RestoreTextColor() {
    if (!bound_) return;
    QPen pen = dc_->pen();
    pen.setColor(previousPen_.color());
    dc_->setPen(pen);
}

QFontMetrics CTextStyle::Metrics() const {
    return bound_ ? QFontMetrics(font_, dc_->device()) : QFontMetrics(font_);
}

}  // namespace pallix
