#include "graph/LGPane.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QTransform>
#include <QVector>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// A marker reaching further than this from its point, or a batch needing more bits, is
// drawn one marker at a time.
constexpr int kMaxStampReach = 64;
constexpr qint64 kMaxBatchBits = qint64{1} << 28;

// What one marker paints, relative to its point: runs along its rows, each of one opaque
// colour that replaces whatever lay beneath.
struct Stamp {
    struct Run {
        int dy, x0, x1;       // x1 is one past the run
        std::uint8_t colour;  // index into colours, from 1
    };
    std::vector<Run> runs;
    std::vector<QRgb> colours;
    QRect bounds;
};

// Drawing on this painter moves pixel for pixel with whole-pixel positions and replaces
// what lies beneath: the raster engine, no smoothing, no scaling, solid paint.
bool PaintsWholePixels(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return false;
    if (painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // With the device's own scale (a screen of high density) and the painter's offset.
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()))
        return false;
    const auto solid = [](Qt::BrushStyle style) {
        return style == Qt::NoBrush || style == Qt::SolidPattern;
    };
    return (painter.pen().style() == Qt::NoPen || solid(painter.pen().brush().style())) &&
           solid(painter.brush().style());
}

// Reads the marker's runs off its picture; false when a pixel is part covered or the
// marker reaches the picture's edge.
bool ReadStamp(const QImage& image, int centre, Stamp& stamp) {
    const int side = image.width();
    for (int y = 0; y < side; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side;) {
            const QRgb c = row[x];
            if (qAlpha(c) == 0) {
                ++x;
                continue;
            }
            if (qAlpha(c) != 255 || x == 0 || y == 0 || y == side - 1) return false;
            int end = x + 1;
            while (end < side && row[end] == c) ++end;
            if (end == side) return false;
            auto known = std::find(stamp.colours.begin(), stamp.colours.end(), c);
            if (known == stamp.colours.end()) {
                if (stamp.colours.size() == 255) return false;
                known = stamp.colours.insert(known, c);
            }
            const auto colour = static_cast<std::uint8_t>(known - stamp.colours.begin() + 1);
            stamp.runs.push_back({y - centre, x - centre, end - centre, colour});
            stamp.bounds |= QRect(x - centre, y - centre, end - x, 1);
            x = end;
        }
    }
    return true;
}

// One bit a pixel for each colour of a batch of markers over an area, in rows of 64-bit
// words; a pixel is set in the plane of the colour last laid on it and in no other.
class ColourPlanes {
  public:
    ColourPlanes(int planes, const QRect& area)
        : area_(area),
          words_((area.width() + 63) / 64),
          planes_(planes),
          bits_(static_cast<std::size_t>(planes) * area.height() * words_) {}

    // Lays colour c (from 1) over the pixels x0 up to x1 of row y.
    void Lay(std::uint8_t c, int y, int x0, int x1) {
        y -= area_.top();
        if (y < 0 || y >= area_.height()) return;
        x0 = std::max(x0 - area_.left(), 0);
        x1 = std::min(x1 - area_.left(), area_.width());
        if (x0 >= x1) return;
        for (int plane = 0; plane < planes_; ++plane) {
            std::uint64_t* row = Row(plane, y);
            const bool set = plane == c - 1;
            const int w0 = x0 >> 6, w1 = (x1 - 1) >> 6;
            const std::uint64_t first = ~std::uint64_t{0} << (x0 & 63);
            const std::uint64_t last = ~std::uint64_t{0} >> (63 - ((x1 - 1) & 63));
            if (w0 == w1) {
                Apply(row[w0], first & last, set);
                continue;
            }
            Apply(row[w0], first, set);
            for (int w = w0 + 1; w < w1; ++w) Apply(row[w], ~std::uint64_t{0}, set);
            Apply(row[w1], last, set);
        }
    }

    // A marker of one colour: plane 0 becomes the union of its runs laid at every point,
    // worked out a row of points at a time, 64 pixels to a step.
    void Spread(std::span<const QPoint> points, const std::vector<Stamp::Run>& runs) {
        const int h = area_.height();
        std::vector<std::uint64_t> at(static_cast<std::size_t>(h) * words_);
        std::vector<std::uint8_t> rowUsed(h);
        for (const QPoint& p : points) {
            const int x = p.x() - area_.left(), y = p.y() - area_.top();
            at[static_cast<std::size_t>(y) * words_ + (x >> 6)] |= std::uint64_t{1} << (x & 63);
            rowUsed[y] = 1;
        }
        std::vector<std::uint64_t> span(words_), step(words_);
        for (int y = 0; y < h; ++y) {
            if (!rowUsed[y]) continue;
            const std::uint64_t* from = &at[static_cast<std::size_t>(y) * words_];
            int x0 = 0, x1 = 0;
            for (const Stamp::Run& run : runs) {
                if (run.x0 != x0 || run.x1 != x1 || &run == &runs.front()) {
                    x0 = run.x0;
                    x1 = run.x1;
                    // Moved to the run's start first, then stretched to its end: no pixel
                    // of a marker lies outside the area, so no bit is lost on the way.
                    std::fill(span.begin(), span.end(), 0);
                    OrShifted(from, span.data(), x0);
                    for (int covered = 1; covered < x1 - x0;) {
                        const int by = std::min(covered, x1 - x0 - covered);
                        step = span;
                        OrShifted(step.data(), span.data(), by);
                        covered += by;
                    }
                }
                std::uint64_t* to = Row(0, y + run.dy);
                for (int w = 0; w < words_; ++w) to[w] |= span[w];
            }
        }
    }

    // The set pixels of one plane as rectangles: the runs along each row, a run that
    // repeats the one below the row above stretching that one's rectangle.
    QVector<QRect> Runs(int plane) const {
        QVector<QRect> rects;
        std::vector<qsizetype> above, here;
        for (int y = 0; y < area_.height(); ++y) {
            const std::uint64_t* row = Row(plane, y);
            std::size_t k = 0;
            int start = -1;
            const auto finish = [&](int end) {
                const int left = area_.left() + start, width = end - start;
                start = -1;
                while (k < above.size() && rects[above[k]].left() < left) ++k;
                if (k < above.size() && rects[above[k]].left() == left &&
                    rects[above[k]].width() == width) {
                    rects[above[k]].setBottom(area_.top() + y);
                    here.push_back(above[k++]);
                    return;
                }
                here.push_back(rects.size());
                rects.append(QRect(left, area_.top() + y, width, 1));
            };
            for (int w = 0; w < words_; ++w) {
                const std::uint64_t bits = row[w];
                int pos = 0;
                while (pos < 64) {
                    if (start < 0) {
                        const std::uint64_t from = bits & (~std::uint64_t{0} << pos);
                        if (!from) break;
                        pos = std::countr_zero(from);
                        start = w * 64 + pos;
                    }
                    const std::uint64_t gaps = ~bits & (~std::uint64_t{0} << pos);
                    if (!gaps) break;
                    pos = std::countr_zero(gaps);
                    finish(w * 64 + pos);
                }
            }
            if (start >= 0) finish(area_.width());
            above.swap(here);
            here.clear();
        }
        return rects;
    }

  private:
    // to |= from moved k pixels to the right (left when k is negative).
    void OrShifted(const std::uint64_t* from, std::uint64_t* to, int k) const {
        const int q = k >> 6, r = k & 63;
        for (int w = 0; w < words_; ++w) {
            const int a = w - q;
            if (a >= 0 && a < words_) to[w] |= from[a] << r;
            if (r && a - 1 >= 0 && a - 1 < words_) to[w] |= from[a - 1] >> (64 - r);
        }
    }
    static void Apply(std::uint64_t& word, std::uint64_t mask, bool set) {
        word = set ? word | mask : word & ~mask;
    }
    std::uint64_t* Row(int plane, int y) {
        return &bits_[(static_cast<std::size_t>(plane) * area_.height() + y) * words_];
    }
    const std::uint64_t* Row(int plane, int y) const {
        return &bits_[(static_cast<std::size_t>(plane) * area_.height() + y) * words_];
    }

    QRect area_;
    int words_;
    int planes_;
    std::vector<std::uint64_t> bits_;
};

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

void LGPane::DrawPointShapes(std::span<const QPoint> points, int shape, int size) {
    if (!dc_ || points.empty()) return;
    if (DrawStamped(points, shape, size)) return;
    for (const QPoint& p : points) DrawPointShape(p.x(), p.y(), shape, size);
}

// Draws the marker once into a picture of its own, lays its pixels at every point, later
// markers over earlier ones as drawing them in turn would, and fills the runs of each
// colour with a single call.
bool LGPane::DrawStamped(std::span<const QPoint> points, int shape, int size) {
    if (!PaintsWholePixels(*dc_)) return false;
    // Arrow heads reach twice the size, the bar 5 pixels; a wide pen reaches further.
    const int reach = 2 * size + 6 + static_cast<int>(std::ceil(dc_->pen().widthF()));
    if (size < 0 || reach > kMaxStampReach) return false;
    const int side = 2 * reach + 1;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setPen(dc_->pen());
        painter.setBrush(dc_->brush());
        painter.setBackground(dc_->background());
        painter.setBackgroundMode(dc_->backgroundMode());
        QPainter* const own = dc_;
        dc_ = &painter;
        DrawPointShape(reach, reach, shape, size);
        dc_ = own;
    }
    Stamp stamp;
    if (!ReadStamp(picture, reach, stamp)) return false;
    if (stamp.runs.empty()) return true;

    int minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPoint& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The points and every pixel of their markers.
    const QRect spots(QPoint(minX, minY), QPoint(maxX, maxY));
    const QRect area = spots | spots.adjusted(stamp.bounds.left(), stamp.bounds.top(),
                                              stamp.bounds.right(), stamp.bounds.bottom());
    if (qint64{area.width()} * area.height() * static_cast<qint64>(stamp.colours.size() + 1) >
        kMaxBatchBits)
        return false;

    ColourPlanes planes(static_cast<int>(stamp.colours.size()), area);
    if (stamp.colours.size() == 1) {
        // One colour: the order of the markers does not matter.
        planes.Spread(points, stamp.runs);
    } else {
        for (const QPoint& p : points)
            for (const Stamp::Run& run : stamp.runs)
                planes.Lay(run.colour, p.y() + run.dy, p.x() + run.x0, p.x() + run.x1);
    }
    const QPen pen = dc_->pen();
    const QBrush brush = dc_->brush();
    dc_->setPen(Qt::NoPen);
    // No two colours share a pixel, so their order does not matter.
    for (std::size_t i = 0; i < stamp.colours.size(); ++i) {
        const QVector<QRect> runs = planes.Runs(static_cast<int>(i));
        if (runs.isEmpty()) continue;
        dc_->setBrush(QColor::fromRgba(stamp.colours[i]));
        dc_->drawRects(runs);
    }
    dc_->setBrush(brush);
    dc_->setPen(pen);
    return true;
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
