/*
 * Sizes and draws the graph's text alike on a page measured in dots and on one mapped to
 * hundredths of an inch. CTextStyle borrows a painter: it saves the font and pen, sets the graph
 * font and puts both back when destroyed, so the painter must outlive it. Given a null or inactive
 * painter it stays unbound, and its drawing and setting calls do nothing.
 */
#include "graph/TextStyle.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace pallix {

namespace {

constexpr int kStylePoints = 8;

}  // namespace

int PointsToPixels(QPainter* dc, int points) {
    double dpi = dc && dc->device() ? dc->device()->logicalDpiY() : 96;
    // A page mapped to hundredths of an inch has 100 units to the inch, whatever its dots.
    if (dc && dc->isActive()) {
        // The vertical scale is negative on a page whose y runs upward, and only its size matters
        // here.
        const double scale = std::abs(dc->worldTransform().m22());
        if (scale > 0) dpi /= scale;
    }
    // At 600 dots per inch 8 points give 67 pixels; with a page scale of 6 the inch has 100 units
    // and they give 11.
    return static_cast<int>(std::lround(points * dpi / 72.0));
}

QFont GraphFont(QPainter* dc, int points) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(PointsToPixels(dc, points));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

LGRect MapPageToHundredthsOfInch(QPainter& dc) {
    QPaintDevice* device = dc.device();
    if (!device) return {};
    const double sx = device->logicalDpiX() / 100.0, sy = device->logicalDpiY() / 100.0;
    dc.setWorldTransform(QTransform::fromScale(sx, -sy));
    const int width = static_cast<int>(device->width() / sx);
    const int height = static_cast<int>(device->height() / sy);
    // The bottom is negative because y runs upward from the top edge, and both extents are capped
    // to fit 16 bits.
    return {0, 0, static_cast<std::int16_t>(-std::min(height, 32767)),
            static_cast<std::int16_t>(std::min(width, 32767))};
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
    // Qt draws text with the pen, so a pen of style NoPen would leave it invisible.
    pen.setStyle(Qt::SolidLine);
    dc_->setPen(pen);
}

bool CTextStyle::DrawText(int x, int y, const QString& text, int angle) {
    if (!bound_) return false;
    const QFontMetrics metrics(font_, dc_->device());
    dc_->save();
    dc_->translate(x, y);
    // On a page whose y runs upward the glyphs are turned back upright, as the page
    // reads them.
    if (dc_->worldTransform().m22() < 0) dc_->scale(1, -1);
    // Counter-clockwise as the reader sees it.
    dc_->rotate(-angle);
    // drawText takes the baseline, so moving down by the ascent makes x, y the top left corner of
    // unrotated text.
    dc_->drawText(0, metrics.ascent(), text);
    dc_->restore();
    return true;
}

void CTextStyle::RestoreTextColor() {
    if (!bound_) return;
    QPen pen = dc_->pen();
    // Only the colour goes back; the solid style stays until the destructor restores the whole
    // pen.
    pen.setColor(previousPen_.color());
    dc_->setPen(pen);
}

QFontMetrics CTextStyle::Metrics() const {
    return bound_ ? QFontMetrics(font_, dc_->device()) : QFontMetrics(font_);
}

}  // namespace pallix
