/*
 * Draws a progress bar pixel by pixel into an image and copies that to the widget. The position
 * and the whole percentage are kept side by side: SetProgress derives the percentage,
 * SetPercentDone the position, and the bar's length comes from the percentage alone. Compose lays
 * down background, border, bar and text in that order, and picks the text's colour by the column
 * where the bar ends. Setters that call repaint draw at once, so the bar moves even while the
 * caller keeps the event loop waiting; those that call update wait for the loop.
 */
#include "applets/common/ui/Progress.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pallix::applets {

namespace {

struct Bounds {
    int left, top, right, bottom;  // right and bottom exclusive
};

// Clips to the image first, so callers may pass bounds that reach past its edges, as Compose does
// without a border.
void Fill(QImage& image, Bounds r, const QColor& colour) {
    const QRgb rgb = colour.rgb();
    const int right = std::min(r.right, image.width());
    const int bottom = std::min(r.bottom, image.height());
    for (int y = std::max(r.top, 0); y < bottom; ++y)
        for (int x = std::max(r.left, 0); x < right; ++x) image.setPixel(x, y, rgb);
}

void Dot(QImage& image, int x, int y, QRgb rgb) {
    if (image.valid(x, y)) image.setPixel(x, y, rgb);
}

// A frame of the given width, one colour on its left and top edges, another on its right
// and bottom ones, the second drawn last so that it takes the two far corners.
void Frame3D(QImage& image, Bounds outer, const QColor& topLeft, const QColor& bottomRight,
             int width) {
    const QRgb light = topLeft.rgb();
    const QRgb dark = bottomRight.rgb();
    // Each pass draws a ring one pixel further in; a width of 0 draws nothing.
    for (int k = 0; k < width; ++k) {
        const int l = outer.left + k, t = outer.top + k;
        const int r = outer.right - 1 - k, b = outer.bottom - 1 - k;
        for (int y = t + 1; y <= b; ++y) Dot(image, l, y, light);
        for (int x = l; x < r; ++x) Dot(image, x, t, light);
        for (int y = t; y < b; ++y) Dot(image, r, y, dark);
        for (int x = l; x <= r; ++x) Dot(image, x, b, dark);
    }
}

// Rounds halves to even, as the bar's columns and colours are rounded.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// f = 1 gives to and f = 0 gives from; halfway between 0 and 255 is 127.5, which rounds to 128.
int Blend(int to, int from, double f) {
    return std::clamp(RoundEven(to * f + from * (1 - f)), 0, 255);
}

}  // namespace

TProgress::TProgress(QWidget* parent) : QWidget(parent) {
    // The whole control is drawn from the off-screen image: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(217, 40);
}

void TProgress::SetBackColor(const QColor& value) {
    backColor_ = value;
    update();
}

void TProgress::SetBorderColor(const QColor& value) {
    borderColor_ = value;
    update();
}

void TProgress::SetColorFrom(const QColor& value) {
    colorFrom_ = value;
    update();
}

void TProgress::SetColorTo(const QColor& value) {
    colorTo_ = value;
    update();
}

void TProgress::SetProgress(int value) {
    // A value outside the scale is ignored, not limited to its nearest end.
    if (value > maximum_ || value < minimum_ || value == progress_) return;
    // The exact position is kept even when the percentage below does not change. On a scale of 0
    // to 300, 100 and 101 both give 33 and 102 gives 34, so the step from 100 to 101 paints
    // nothing.
    progress_ = value;
    const std::int64_t percent =
        (std::int64_t{value} - minimum_) * 100 / (std::int64_t{maximum_} - minimum_);
    // Positions within the same whole percentage look the same.
    if (percent == percentDone_) return;
    percentDone_ = static_cast<int>(percent);
    repaint();
}

void TProgress::SetPercentDone(int value) {
    if (value > 100 || value < 0 || value == percentDone_) return;
    percentDone_ = value;
    const double span = static_cast<double>(std::int64_t{maximum_} - minimum_);
    // Set directly instead of through SetProgress, whose truncating division could give back a
    // lower percentage than the one asked for. On a scale of 0 to 7, 50 % stores position 3, which
    // SetProgress would count as 42 %.
    progress_ = static_cast<int>(minimum_ + static_cast<std::int64_t>(span * (value * 0.01)));
    repaint();
}

void TProgress::SetMinimum(int value) {
    // The minimum stays strictly below the maximum, because SetProgress divides by their
    // difference. To move a scale from 0..1 to 10..20, the maximum must therefore be set first.
    if (value >= maximum_) return;
    minimum_ = value;
    repaint();
}

void TProgress::SetMaximum(int value) {
    if (value <= minimum_) return;
    maximum_ = value;
    repaint();
}

void TProgress::SetText(const QString& value) {
    if (value == text_) return;
    text_ = value;
    repaint();
}

void TProgress::SetTextFont(const QFont& value) {
    setFont(value);
    update();
}

void TProgress::SetTextStyle(TTextStyle value) {
    if (value == textStyle_) return;
    textStyle_ = value;
    update();
}

void TProgress::SetBorderStyle(TBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    repaint();
}

void TProgress::SetBorderWidth(int value) {
    if (value == borderWidth_) return;
    borderWidth_ = value;
    repaint();
}

QColor TProgress::BestContrastColor(const QColor& colour) {
    // Weighted by how bright each channel looks: pure green gives about 150 and takes black text,
    // pure red about 77 and takes white.
    const double luminance = 0.30 * colour.red() + 0.59 * colour.green() + 0.11 * colour.blue();
    return luminance > 127.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QImage TProgress::Compose() {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) return {};
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(backColor_);

    // The set width counts for the raised and lowered styles alone; the other two fix it at 0 and
    // 1.
    int b = borderWidth_;
    if (borderStyle_ == bsNone) b = 0;
    if (borderStyle_ == bsSingle) b = 1;
    Bounds inner{b, b, w - 2 * b + 1, h - 2 * b + 1};
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    switch (borderStyle_) {
        case bsSingle:
            Frame3D(image, {0, 0, w, h}, borderColor_, borderColor_, 1);
            break;
        case bsRaised:
        case bsLowered: {
            const bool raised = borderStyle_ == bsRaised;
            Frame3D(image, {0, 0, w, h}, raised ? highlight : shadow, raised ? shadow : highlight,
                    b);
            // This makes right w - 3 whatever the border width, and bottom h - b. A control of 217
            // by 40 with a border of 1 gets an inner area from (1, 1) to (214, 39), ends excluded,
            // so a full bar ends at column 213.
            inner.right += 2 * b - 4;
            inner.bottom += b - 1;
            Fill(image, inner, backColor_);
            break;
        }
        case bsNone:
            Fill(image, inner, backColor_);
            break;
    }

    // e is the bar's last column on the control.
    const int e = RoundEven(percentDone_ / 100.0 * (inner.right - inner.left));
    QColor overBar;
    if (colorTo_ == colorFrom_) {
        // At 0 % no bar at all, even without a border to hide its first column.
        if (e > 0) Fill(image, {inner.left, inner.top, e + 1, inner.bottom}, colorFrom_);
        overBar = BestContrastColor(colorFrom_);
    } else {
        // The gradient spans the whole control; the bar uncovers it from the left.
        for (int x = inner.left; e > 0 && x <= e; ++x) {
            // The fraction depends on the column and not on the progress, so a column keeps its
            // colour as the bar grows. From green to red with right at 214, column 107 has f = 0.5
            // and becomes (128, 128, 0).
            const double f = inner.right > 0 ? static_cast<double>(x) / inner.right : 1.0;
            const QColor column(Blend(colorTo_.red(), colorFrom_.red(), f),
                                Blend(colorTo_.green(), colorFrom_.green(), f),
                                Blend(colorTo_.blue(), colorFrom_.blue(), f));
            Fill(image, {x, inner.top, x + 1, inner.bottom}, column);
        }
        // One text colour serves the whole bar, chosen from the gradient's midpoint.
        overBar = BestContrastColor(QColor(Blend(colorTo_.red(), colorFrom_.red(), 0.5),
                                           Blend(colorTo_.green(), colorFrom_.green(), 0.5),
                                           Blend(colorTo_.blue(), colorFrom_.blue(), 0.5)));
    }
    const QColor overBack = BestContrastColor(backColor_);

    if (textStyle_ == tsNone) return image;
    // The number replaces whatever SetText stored, so a text of the caller's own lasts only in the
    // tsUser style, or undrawn in tsNone.
    if (textStyle_ == tsProgress) text_ = QString::number(progress_);
    if (textStyle_ == tsPercent) text_ = QString::number(percentDone_) + QLatin1Char('%');
    const QFontMetrics metrics(font());
    const int tw = metrics.horizontalAdvance(text_);
    const int th = metrics.height();
    if (tw <= 0 || th <= 0) return image;

    // The text's pixels are those a plain, unsmoothed rendering makes black.
    QImage mask(tw, th, QImage::Format_RGB32);
    mask.fill(Qt::white);
    {
        // Smoothing would leave grey edge pixels that fail the test for pure black below. The
        // scope ends the painter before the mask is read.
        QFont crisp = font();
        crisp.setStyleStrategy(QFont::NoAntialias);
        QPainter painter(&mask);
        painter.setFont(crisp);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), text_);
    }
    // The start goes negative when the text is wider than the control; Dot then drops the pixels
    // outside. A character that straddles column e is drawn in two colours.
    const int x0 = w / 2 - tw / 2;
    const int y0 = h / 2 - th / 2;
    const QRgb black = qRgb(0, 0, 0);
    for (int j = 0; j < th; ++j)
        for (int i = 0; i < tw; ++i)
            if (mask.pixel(i, j) == black)
                Dot(image, x0 + i, y0 + j, (x0 + i <= e ? overBar : overBack).rgb());
    return image;
}

void TProgress::Click() {
    if (OnClick) OnClick(this);
}

void TProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Compose());
}

void TProgress::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the control before release does not count as a click. The
    // callback must not delete the control, since the base class still handles the event
    // afterwards.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace pallix::applets
