// The short-lived text setting through which every pane draws and measures text: it binds
// to a painter, picks the library's default font (Arial, 8 points, bold) and gives back
// the painter's font and pen when it goes.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QString>
#include <optional>

#include "graph/LGColor.h"

class QPainter;

namespace pallix {

class CTextStyle {
  public:
    // Does nothing without a painter; the style is bound only when it could take over.
    explicit CTextStyle(QPainter* dc);
    ~CTextStyle();
    CTextStyle(const CTextStyle&) = delete;
    CTextStyle& operator=(const CTextStyle&) = delete;

    bool IsBound() const { return bound_; }
    void SetFont(const QFont& font);
    void SetTextColor(LGColor color);
    // Text whose top left corner, as the reader sees it, is at (x, y), turned
    // counter-clockwise by angle degrees, upright also on a page whose y runs upward.
    bool DrawText(int x, int y, const QString& text, int angle);
    void RestoreTextColor();
    QFontMetrics Metrics() const;

  private:
    QPainter* dc_ = nullptr;
    QFont previousFont_;
    QPen previousPen_;
    QFont font_;
    bool bound_ = false;
};

// The screen colour: the high byte of each channel.
inline QColor ToQColor(LGColor c) { return QColor(c.red >> 8, c.green >> 8, c.blue >> 8); }

// Arial bold of a size in points, at the painter's resolution: the library's fonts.
QFont GraphFont(QPainter* dc, int points);

// Maps the painter's page to hundredths of an inch with y running upward, as a graph is
// printed, and gives the page's rectangle in those units: top 0, bottom below it.
LGRect MapPageToHundredthsOfInch(QPainter& dc);

// Units of a size in points at the painter's vertical resolution (device pixels, or
// hundredths of an inch on a mapped page), rounded as the screen's font heights are.
int PointsToPixels(QPainter* dc, int points);

}  // namespace pallix
