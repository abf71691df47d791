// Every visible element of a graph (the view, its title and legend, each axis and each
// series) is a pane: a rectangle with a colour, a name, an optional font and drawing
// primitives that work on any painter (a window, an image, a printer page). A border
// pane sits on one side of the plot area.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "datamodel/LString.h"
#include "graph/LGColor.h"
#include "graph/TextStyle.h"

class QPainter;

namespace pallix {

class LSeriesGroup;

// Point markers of the series and the view's handles.
enum LGShape : int {
    kShapeCircle = 0,
    kShapeSquare = 1,
    kShapeDiamond = 2,
    kShapeTriangleUp = 3,
    kShapeTriangleDown = 4,
    kShapeDiagonalCross = 5,
    kShapeUprightCross = 6,
    kShapeHollowCircle = 7,
    kShapeHollowSquare = 8,
    kShapeHollowDiamond = 9,
    kShapeHollowTriangleUp = 10,
    kShapeHollowTriangleDown = 11,
    kShapeArrowRight = 12,
    kShapeArrowUp = 13,
    kShapeArrowDown = 14,
    kShapeArrowLeft = 15,
    kShapeCrosshair = 16,
    kShapeBar = 17,
    kShapeDot = 18,
};

class LGPane {
  public:
    LGPane();
    virtual ~LGPane();
    LGPane(const LGPane&) = delete;
    LGPane& operator=(const LGPane&) = delete;

    virtual void Draw() {}
    virtual void DrawPointShape(int x, int y, int shape, int size);
    // The same marker at each point in turn, pixel for pixel as one by one, but as one
    // batch of rectangles where the painter allows.
    virtual void DrawPointShapes(std::span<const QPoint> points, int shape, int size);
    virtual void DrawSelectionHandles();
    virtual void OnSeriesGroupChanged(LSeriesGroup* group) {}
    // Outlined with the current pen; FillPolygon fills white, DrawPolygon with the brush.
    virtual void FillPolygon(const QPoint* points, int count);
    virtual void DrawPolygon(const QPoint* points, int count);
    // Reading upward, reading downward, and level, each centred in the rectangle.
    virtual void DrawTextVertical(const QString& text, const LGRect& rect);
    virtual void DrawTextVerticalOutside(const QString& text, const LGRect& rect);
    virtual void DrawTextCentered(const QString& text, const LGRect& rect);
    // In the pane font; an empty text measures as "A", so an untitled pane keeps its line.
    virtual int GetTextWidth(const QString& text) const;
    virtual int GetTextHeight(const QString& text) const;
    virtual void SetRect(const LGRect& rect) { rect_ = rect; }
    virtual LGRect GetRect() const { return rect_; }
    // Inclusive of the edges; a reversed rectangle never hits.
    virtual bool HitTest(int x, int y) const;
    virtual void OnChanged(int argument) {}
    virtual int GetKind() const { return 0; }
    virtual void SetColor(LGColor color) { color_ = color; }
    virtual LGColor GetColor() const { return color_; }
    virtual void GetDataBounds(double& xMin, double& xMax, double& yMin, double& yMax) const {}
    virtual double PixelToX(int pixel) const { return 0; }
    virtual double PixelToY(int pixel) const { return 0; }
    // The colour of the pen in use, each byte read back as the high byte of its channel.
    virtual LGColor GetPenColor() const;
    virtual void SetPrinting(bool printing) { printing_ = printing; }
    virtual bool IsPrinting() const { return printing_; }
    virtual void SetSelected(bool selected) { selected_ = selected; }
    virtual bool IsSelected() const { return selected_; }
    virtual void SetName(const char* name) { name_ = LString(name ? name : ""); }
    virtual const char* GetName() const { return name_; }
    // Binds the painter of the paint to come. The first time, unless printing, the pane
    // takes the default font (Arial, 9 points, bold).
    virtual void SetDC(QPainter* dc);
    virtual void SetDefaultFont();
    virtual QPainter* GetDC() const { return dc_; }
    // Stores the font; whether it is used is the font-set flag's business.
    virtual void SetFont(const QFont& font) { font_ = font; }
    virtual QFont GetFont() const { return font_; }

    bool IsFontSet() const { return fontSet_; }
    void SetFontSet(bool set) { fontSet_ = set; }
    std::uint16_t GetMarkerSize() const { return markerSize_; }
    void SetMarkerSize(std::uint16_t size) { markerSize_ = size; }
    // The name as the windows show it.
    QString NameText() const;

    // Pens and brushes of the drawing routines; each selection is undone by its restore.
    void SelectPenAndBrush(LGColor color);
    void RestorePenAndBrush();
    void SelectBrush(LGColor color);
    void RestoreBrush();
    // A solid pen of the pane colour.
    void SelectWidePen(int width);
    void RestorePen();

  protected:
    // False when the painter or the marker rules the batch out.
    bool DrawStamped(std::span<const QPoint> points, int shape, int size);
    // Draws text through a text style in the pane font and the current pen's colour.
    void DrawStyledText(int x, int y, const QString& text, int angle);

    LString name_;
    LGColor color_;
    LGRect rect_;
    bool selected_ = false;
    bool printing_ = false;
    QPainter* dc_ = nullptr;
    std::optional<QPen> savedPen_;
    std::optional<QBrush> savedBrush_;
    QFont font_;
    bool fontSet_ = false;
    std::uint16_t markerSize_ = 3;
};

// Distance in pixels between two positions.
double PointDistance(int x1, int y1, int x2, int y2);

enum LGSide : std::uint16_t { kSideTop = 0, kSideLeft = 1, kSideBottom = 2, kSideRight = 3 };

class LGBorderPane : public LGPane {
  public:
    virtual void SetSide(std::uint16_t side) { side_ = side; }
    virtual std::uint16_t GetSide() const { return side_; }
    // The extent across the side; 0 while the pane is hidden or suspended.
    virtual int GetWidth() const { return hidden_ || suspended_ ? 0 : width_; }
    virtual int GetHeight() const { return hidden_ || suspended_ ? 0 : height_; }

    void SetHidden(bool hidden) { hidden_ = hidden; }
    bool IsHidden() const { return hidden_; }
    void SetSuspended(bool suspended) { suspended_ = suspended; }
    bool IsSuspended() const { return suspended_; }
    bool IsVertical() const { return side_ == kSideLeft || side_ == kSideRight; }

  protected:
    std::uint16_t side_ = kSideTop;
    std::int16_t height_ = 0;
    std::int16_t width_ = 0;
    bool hidden_ = false;
    bool suspended_ = false;
};

}  // namespace pallix
