/*
 * Lets the user pick a range with two thumbs on one scale, A for the upper value and B for the
 * lower, kept a minimum separation apart. A value flows one way through SetValueA or SetValueB
 * into StoreA or StoreB, which update caption and pixel position and notify the owner; the
 * rectangles follow from the positions. Dragging goes the other way, from pixel to value, and then
 * through the same setters, so the same rules hold. Paint refreshes the ends and rectangles before
 * drawing, which is why many setters just store and ask for an update.
 */
#include "applets/common/ui/RangeTrack.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <limits>

namespace pallix::applets {

namespace {

using Wide = std::int64_t;

// Sums and products of values are worked out in 64 bits and brought back here, so extreme scales
// cannot overflow an int.
int Saturate(Wide value) {
    return static_cast<int>(
        std::clamp<Wide>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Rectangles are filled over their normalised span, whichever way round they were given.
QRect Span(const TRect& r) {
    // A vertical track has its Top below its Bottom on the screen, since the scale's minimum lies
    // at the lower end; QRect needs a positive size.
    const int left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
    const int top = std::min(r.Top, r.Bottom), bottom = std::max(r.Top, r.Bottom);
    return {left, top, right - left, bottom - top};
}

// The right and bottom edges are excluded, and a rectangle given the wrong way round contains no
// point.
bool Contains(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// A one-pixel frame: one colour along the left and top coordinates of the rectangle, the
// other along its right and bottom ones (last, so that it takes the far corners).
void Frame3D(QPainter& canvas, const TRect& r, const QColor& leftTop, const QColor& rightBottom) {
    const int right = r.Right - 1, bottom = r.Bottom - 1;
    const int x0 = std::min(r.Left, right), x1 = std::max(r.Left, right);
    const int y0 = std::min(r.Top, bottom), y1 = std::max(r.Top, bottom);
    // The first colour follows the coordinate named Left or Top, not the visual side: on a
    // vertical track, Top is the lower end.
    canvas.fillRect(QRect(r.Left, y0, 1, y1 - y0 + 1), leftTop);
    canvas.fillRect(QRect(x0, r.Top, x1 - x0 + 1, 1), leftTop);
    canvas.fillRect(QRect(right, y0, 1, y1 - y0 + 1), rightBottom);
    canvas.fillRect(QRect(x0, bottom, x1 - x0 + 1, 1), rightBottom);
}

}  // namespace

TRangeTrack::TRangeTrack(QWidget* parent) : QWidget(parent) {
    // Every paint covers the whole control: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(24, 150);
    SetValueA(75);
    SetValueB(25);
    // The setters above placed the thumbs by the ends as they stood before this call, so both
    // positions are worked out again, and the rectangles after them.
    SetThumbMinMax();
    UpdatePositionA();
    UpdatePositionB();
    SetThumbRectA();
    SetThumbRectB();
}

TRangeTrack::~TRangeTrack() = default;

// ---- value rules

void TRangeTrack::SetValueA(int value) {
    if (value < minimum_ || value > maximum_) return;
    // A must stay at least the separation above B. With B at 25, a separation of 5 and a scale
    // from 0, asking for 40 stores 40. Asking for 28 needs B at 23: with bumping, B moves there;
    // without it, A stops at 30.
    const Wide below = Wide{value} - minSeparation_;
    if (below >= valueB_) {
        valueA_ = value;
    } else if (allowBump_ && below >= minimum_) {
        valueA_ = value;
        // A is already stored, so SetValueB finds the separation exactly met and does not push
        // back. B's callback therefore runs before A's.
        SetValueB(static_cast<int>(below));
    } else {
        valueA_ = Saturate(Wide{valueB_} + minSeparation_);
    }
    StoreA(valueA_, value);
}

void TRangeTrack::SetValueB(int value) {
    if (value < minimum_ || value > maximum_) return;
    const Wide above = Wide{value} + minSeparation_;
    // The mirror of SetValueA: B may push A up as long as the maximum leaves room, and otherwise
    // stops the separation below A.
    if (valueA_ >= above) {
        valueB_ = value;
    } else if (allowBump_ && maximum_ >= above) {
        valueB_ = value;
        SetValueA(static_cast<int>(above));
    } else {
        valueB_ = Saturate(Wide{valueA_} - minSeparation_);
    }
    StoreB(valueB_, value);
}

void TRangeTrack::StoreA(int stored, int asked) {
    valueA_ = stored;
    if (showCaption_) captionTextA_ = QString::number(valueA_);
    UpdatePositionA();
    // The callback gets the value asked for, which differs from the stored one when the other
    // thumb held this one back. It also runs when the value has not changed.
    doChangedValueA(asked);
    update();
}

void TRangeTrack::StoreB(int stored, int asked) {
    valueB_ = stored;
    if (showCaption_) captionTextB_ = QString::number(valueB_);
    UpdatePositionB();
    doChangedValueB(asked);
    update();
}

void TRangeTrack::SetMinimum(int value) {
    // The scale must keep a length above zero, since ValToPos and DrawTrack divide by it.
    if (value >= maximum_) return;
    minimum_ = value;
    if (valueA_ < value) SetValueA(value);
    if (valueB_ < minimum_) SetValueB(minimum_);
    KeepInScaleFromBelow();
    // Unchanged values lie elsewhere on the new scale.
    UpdatePositionA();
    UpdatePositionB();
}

void TRangeTrack::SetMaximum(int value) {
    // When both ends move up past the old maximum, the maximum has to be set first, or SetMinimum
    // refuses the new minimum.
    if (value <= minimum_) return;
    maximum_ = value;
    if (value < valueA_) SetValueA(value);
    if (maximum_ < valueB_) SetValueB(maximum_);
    KeepInScaleFromAbove();
    // Unchanged values lie elsewhere on the new scale.
    UpdatePositionA();
    UpdatePositionB();
}

// A scale moved past both values can leave the rules' fallback outside it: both values
// come back into the scale, the one on the moved side first, the separation kept where the
// scale is long enough.
void TRangeTrack::KeepInScaleFromBelow() {
    if (valueB_ >= minimum_ && valueA_ >= minimum_) return;
    // With A at 75, B at 25, a separation of 5 and no bumping, a minimum of 80 first gives A 80
    // and B 75. This step lifts B to 80, and the next one lifts A to 85.
    if (valueB_ != minimum_) StoreB(minimum_, minimum_);
    const int least = Saturate(std::min<Wide>(Wide{valueB_} + minSeparation_, maximum_));
    if (valueA_ < least) StoreA(least, least);
}

void TRangeTrack::KeepInScaleFromAbove() {
    if (valueA_ <= maximum_ && valueB_ <= maximum_) return;
    // Stored directly, because SetValueA would apply the separation against B and could push A out
    // again. With A at 75, B at 25, a separation of 5 and no bumping, a new maximum of 20 leaves A
    // at 30 and B at 20; here they become 20 and 15.
    if (valueA_ != maximum_) StoreA(maximum_, maximum_);
    const int most = Saturate(std::max<Wide>(Wide{valueA_} - minSeparation_, minimum_));
    if (valueB_ > most) StoreB(most, most);
}

void TRangeTrack::SetMinSeparation(int value) {
    // The separation must be positive and shorter than the scale, or the two thumbs could not both
    // fit.
    if (value <= 0 || value >= Wide{maximum_} - minimum_) return;
    minSeparation_ = value;
    // Thumbs now too close are spread by moving B down if there is room, else by moving A up. With
    // A at 30 and B at 25 on 0 to 100, a separation of 20 moves B to 10.
    if (Wide{valueA_} - valueB_ < value) {
        if (minimum_ < Wide{valueA_} - value)
            SetValueB(valueA_ - minSeparation_);
        else if (Wide{valueB_} + minSeparation_ < maximum_)
            SetValueA(valueB_ + minSeparation_);
        else {
            // Thumb B would hold A back at B + separation, past the end of the scale: A
            // takes the middle at once and B follows below it.
            const int middle = static_cast<int>((Wide{maximum_} + minimum_ + minSeparation_) / 2);
            // With A at 60 and B at 50 on 0 to 100, a separation of 80 fits on neither side. The
            // middle is (100 + 0 + 80) / 2 = 90, and B goes to 10.
            StoreA(middle, middle);
            SetValueB(valueA_ - minSeparation_);
        }
    }
    update();
}

void TRangeTrack::SetShowCaption(bool value) {
    showCaption_ = value;
    if (value) {
        // Setting each value to itself writes the captions, and also runs both change callbacks.
        SetValueA(valueA_);
        SetValueB(valueB_);
    } else {
        captionTextA_.clear();
        captionTextB_.clear();
    }
    update();
}

void TRangeTrack::SetCaptionTextA(const QString& value) {
    // While the captions show the values, a text of the caller's own is ignored; it can be set
    // once they are switched off.
    if (showCaption_) return;
    captionTextA_ = value;
    update();
}

void TRangeTrack::SetCaptionTextB(const QString& value) {
    if (showCaption_) return;
    captionTextB_ = value;
    update();
}

void TRangeTrack::doChangedValueA(int value) {
    if (onChangedValueA) onChangedValueA(this, value);
}

void TRangeTrack::doChangedValueB(int value) {
    if (onChangedValueB) onChangedValueB(this, value);
}

// ---- geometry

void TRangeTrack::SetOrientation(TrtOrientation value) {
    orientation_ = value;
    // Width and height are exchanged when the control's shape does not suit the new direction; a
    // square control keeps its size.
    if ((value == rtoHorizontal && width() < height()) ||
        (value == rtoVertical && height() < width()))
        resize(height(), width());
    SetThumbMinMax();
    UpdatePositionA();
    UpdatePositionB();
    SetThumbRectA();
    SetThumbRectB();
    update();
}

void TRangeTrack::SetThumbWidth(int value) {
    if (value >= width()) return;
    thumbWidth_ = value;
    SetThumbMinMax();
    SetAllRects();
    update();
}

void TRangeTrack::SetThumbHeight(int value) {
    if (value >= height()) return;
    thumbHeight_ = value;
    SetThumbMinMax();
    SetAllRects();
    update();
}

void TRangeTrack::SetTrackHeight(int value) {
    // The track's height is its thickness, measured across the direction of travel, so a vertical
    // slider compares it with the width.
    if (value >= (orientation_ == rtoHorizontal ? height() : width())) return;
    trackHeight_ = value;
    SetTrackRect();
    SetHiliteRect();
    update();
}

void TRangeTrack::SetThumbMinMax() {
    if (orientation_ == rtoHorizontal) {
        // Each end leaves room for a whole thumb and 5 pixels. Vertically the minimum lies at the
        // bottom: a control 150 high with thumbs 10 high has minPos_ 135 and maxPos_ 15.
        minPos_ = thumbWidth_ + 5;
        maxPos_ = width() - thumbWidth_ - 5;
    } else {
        maxPos_ = thumbHeight_ + 5;
        minPos_ = height() - thumbHeight_ - 5;
    }
}

int TRangeTrack::TrackLength() const {
    // Negative when the control is too short for two thumbs and their margins; MouseMove then
    // refuses to drag.
    return orientation_ == rtoHorizontal ? maxPos_ - minPos_ : minPos_ - maxPos_;
}

// The sign of maxPos_ - minPos_ carries the direction, so one formula serves both orientations.
// With ends at 135 and 15 and a scale of 0 to 100, 75 lies at 135 - 90 = 45.
int TRangeTrack::ValToPos(int value) const {
    return Saturate(minPos_ + (Wide{value} - minimum_) * (Wide{maxPos_} - minPos_) /
                                  (Wide{maximum_} - minimum_));
}

int TRangeTrack::PosToVal(int position) const {
    // Both ends at one pixel: every position stands for the lower end of the scale.
    if (maxPos_ == minPos_) return minimum_;
    // The inverse of ValToPos, but both truncate, so a round trip can lose a step. With ends at
    // 135 and 15 on 0 to 100, 74 goes to pixel 47, which reads back as 73.
    return Saturate(minimum_ + (Wide{position} - minPos_) * (Wide{maximum_} - minimum_) /
                                   (Wide{maxPos_} - minPos_));
}

// Limited to the stretch between the ends, whichever way round a short control has them.
void TRangeTrack::UpdatePositionA() {
    positionA_ =
        std::clamp(ValToPos(valueA_), std::min(minPos_, maxPos_), std::max(minPos_, maxPos_));
    update();
}

void TRangeTrack::UpdatePositionB() {
    positionB_ =
        std::clamp(ValToPos(valueB_), std::min(minPos_, maxPos_), std::max(minPos_, maxPos_));
    update();
}

void TRangeTrack::UpdateValueA() {
    // A drag can leave the position beyond an end, and SetValueA would ignore the resulting value
    // altogether; limiting it lets the thumb reach the end.
    SetValueA(std::clamp(PosToVal(positionA_), minimum_, maximum_));
}

void TRangeTrack::UpdateValueB() {
    SetValueB(std::clamp(PosToVal(positionB_), minimum_, maximum_));
}

void TRangeTrack::SetThumbRectA() {
    const int w = width(), h = height();
    if (orientation_ == rtoHorizontal) {
        const int t = (h - thumbHeight_) / 2;
        // A's thumb lies on the higher side of its position and B's on the lower side, so the gap
        // between the thumbs is the gap between the two positions.
        thumbRectA_ = {positionA_, t, positionA_ + thumbWidth_, h - t};
    } else {
        const int l = (w - thumbWidth_) / 2;
        thumbRectA_ = {l, positionA_ - thumbHeight_, w - l, positionA_};
    }
}

void TRangeTrack::SetThumbRectB() {
    const int w = width(), h = height();
    if (orientation_ == rtoHorizontal) {
        const int t = (h - thumbHeight_) / 2;
        thumbRectB_ = {positionB_ - thumbWidth_, t, positionB_, h - t};
    } else {
        const int l = (w - thumbWidth_) / 2;
        thumbRectB_ = {l, positionB_, w - l, positionB_ + thumbHeight_};
    }
}

void TRangeTrack::SetTrackRect() {
    const int w = width(), h = height();
    if (orientation_ == rtoHorizontal) {
        const int k = (h - trackHeight_) / 2;
        trackRect_ = {minPos_, k, maxPos_, h - k};
    } else {
        const int k = (w - trackHeight_) / 2;
        // Top is the larger coordinate here, so this rectangle has to pass through Span before it
        // is filled.
        trackRect_ = {k, minPos_, w - k, maxPos_};
    }
}

void TRangeTrack::SetHiliteRect() {
    const int w = width(), h = height();
    const bool horizontal = orientation_ == rtoHorizontal;
    const int k = ((horizontal ? h : w) - trackHeight_) / 2;
    int from, to;
    if (hiliteBetweenThumbs_) {
        // One pixel is left free beside each thumb. On a vertical slider from is the larger
        // coordinate, as with the track.
        from = positionB_ + 1;
        to = positionA_ - 1;
    } else if (selEnd_ <= selStart_) {
        // An empty selection gives an all-zero rectangle, which DrawTrack takes as nothing to
        // highlight.
        hiliteRect_ = {};
        return;
    } else {
        from = ValToPos(selStart_);
        to = ValToPos(selEnd_);
    }
    hiliteRect_ = horizontal ? TRect{from, k, to, h - k} : TRect{k, from, w - k, to};
}

void TRangeTrack::SetAllRects() {
    // These rectangles are built from the ends and positions as they stand, so those have to be
    // brought up to date first.
    SetThumbRectA();
    SetThumbRectB();
    SetTrackRect();
    SetHiliteRect();
}

void TRangeTrack::resizeEvent(QResizeEvent* event) {
    // A laid-out slider shows its values where its new size puts them.
    SetThumbMinMax();
    UpdatePositionA();
    UpdatePositionB();
    SetAllRects();
    QWidget::resizeEvent(event);
}

// ---- plain properties

void TRangeTrack::SetBackBitmap(const QImage& value) {
    backBitmap_ = value;
    BackBitmapChanged();
}

void TRangeTrack::BackBitmapChanged() { update(); }

void TRangeTrack::SetBackColor(const QColor& value) {
    backColor_ = value;
    update();
}

void TRangeTrack::SetBackBorder(bool value) {
    backBorder_ = value;
    update();
}

void TRangeTrack::SetTrackColor(const QColor& value) {
    trackColor_ = value;
    update();
}

void TRangeTrack::SetHiliteColor(const QColor& value) {
    hiliteColor_ = value;
    update();
}

void TRangeTrack::SetTrackPositionColor(bool value) {
    trackPositionColor_ = value;
    update();
}

void TRangeTrack::SetTrackBorder(bool value) {
    trackBorder_ = value;
    update();
}

void TRangeTrack::SetBorderColor(const QColor& value) {
    borderColor_ = value;
    update();
}

void TRangeTrack::SetThumbBorder(bool value) {
    thumbBorder_ = value;
    update();
}

void TRangeTrack::SetCaptionColor(const QColor& value) {
    captionColor_ = value;
    update();
}

void TRangeTrack::SetCaptionBold(bool value) {
    captionBold_ = value;
    update();
}

void TRangeTrack::SetHiliteBetwenThumbs(bool value) {
    // hiliteRect_ is left alone here, as in SetSelStart and SetSelEnd; the next Paint works it out
    // anew.
    hiliteBetweenThumbs_ = value;
    update();
}

void TRangeTrack::SetSelStart(int value) {
    selStart_ = value;
    update();
}

void TRangeTrack::SetSelEnd(int value) {
    selEnd_ = value;
    update();
}

void TRangeTrack::SetThumbColorA(const QColor& value) {
    thumbColorA_ = value;
    update();
}

void TRangeTrack::SetThumbColorB(const QColor& value) {
    thumbColorB_ = value;
    update();
}

// ---- painting

void TRangeTrack::paintEvent(QPaintEvent*) { Paint(); }

void TRangeTrack::Paint() {
    if (width() <= 0 || height() <= 0) return;
    // A new QImage holds undefined pixels, so the background has to cover all of it.
    QImage bitmap(size(), QImage::Format_RGB32);
    SetThumbMinMax();
    SetAllRects();
    {
        QPainter canvas(&bitmap);
        DrawBackground(canvas);
        DrawTrack(canvas);
        // Later drawing covers earlier: the thumbs lie over track and highlight, B over A where
        // they meet, and the captions go on top.
        DrawThumbA(canvas);
        DrawThumbB(canvas);
        if (!captionTextA_.isEmpty()) WriteCaption(canvas, thumbRectA_, captionTextA_);
        if (!captionTextB_.isEmpty()) WriteCaption(canvas, thumbRectB_, captionTextB_);
    }
    QPainter(this).drawImage(0, 0, bitmap);
}

void TRangeTrack::DrawBackground(QPainter& canvas) {
    // A usable bitmap replaces both the background colour and its border. The size test also keeps
    // DrawBackBitmap from dividing by zero.
    if (backBitmap_.width() > 0 && backBitmap_.height() > 0) {
        DrawBackBitmap(canvas);
        return;
    }
    canvas.fillRect(rect(), backColor_);
    if (backBorder_) Frame3D(canvas, {0, 0, width(), height()}, borderColor_, borderColor_);
}

void TRangeTrack::DrawBackBitmap(QPainter& canvas) {
    const int bw = backBitmap_.width(), bh = backBitmap_.height();
    // The extra column and row cover the remainder at the right and bottom. A control 24 wide with
    // a bitmap 10 wide gets tiles at 0, 10 and 20, the last one cut off.
    for (int column = 0; column <= width() / bw; ++column)
        for (int row = 0; row <= height() / bh; ++row)
            canvas.drawImage(column * bw, row * bh, backBitmap_);
}

void TRangeTrack::DrawTrack(QPainter& canvas) {
    QColor fill = trackColor_;
    if (trackPositionColor_) {
        // The track's colour darkens with A's share of the scale: at 75 on 0 to 100, a channel of
        // 200 becomes 150, and at the minimum the track is black.
        const double f = static_cast<double>(Wide{valueA_} - minimum_) /
                         static_cast<double>(Wide{maximum_} - minimum_);
        const auto scaled = [f](int channel) {
            return std::clamp(static_cast<int>(channel * f), 0, 255);
        };
        fill = QColor(scaled(fill.red()), scaled(fill.green()), scaled(fill.blue()));
    }
    canvas.fillRect(Span(trackRect_), fill);
    if (trackBorder_) Frame3D(canvas, trackRect_, Qt::black, palette().color(QPalette::Light));
    const TRect& h = hiliteRect_;
    if (h.Left != 0 && h.Top != 0 && h.Right != 0 && h.Bottom != 0)
        canvas.fillRect(Span(h), hiliteColor_);
}

void TRangeTrack::DrawThumbA(QPainter& canvas) { DrawThumb(canvas, thumbRectA_, thumbColorA_); }

void TRangeTrack::DrawThumbB(QPainter& canvas) { DrawThumb(canvas, thumbRectB_, thumbColorB_); }

void TRangeTrack::DrawThumb(QPainter& canvas, const TRect& rect, const QColor& colour) {
    canvas.fillRect(Span(rect), colour);
    Frame3D(canvas, rect, palette().color(QPalette::Light), Qt::black);
}

void TRangeTrack::WriteCaption(QPainter& canvas, const TRect& rect, const QString& text) {
    // The off-screen image's own typeface and size, in the control's style.
    QFont captionFont;
    captionFont.setItalic(font().italic());
    captionFont.setUnderline(font().underline());
    captionFont.setStrikeOut(font().strikeOut());
    captionFont.setBold(captionBold_);
    canvas.setFont(captionFont);
    canvas.setPen(captionColor_);
    // One pixel on each side is kept for the thumb's frame; a caption too wide for the rest ends
    // in an ellipsis.
    const QRect inside = Span(rect).adjusted(1, 1, -1, -1);
    const QString shown =
        QFontMetrics(captionFont).elidedText(text, Qt::ElideRight, inside.width());
    canvas.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// ---- mouse

void TRangeTrack::MouseDown(Qt::MouseButton, Qt::MouseButtons shift, int x, int y) {
    // shift holds the buttons that are down, so this asks whether the left one is held, whichever
    // button caused the event.
    if (!(shift & Qt::LeftButton) || !rect().contains(x, y)) return;
    if (Contains(thumbRectA_, x, y))
        draggingA_ = true;
    else if (Contains(thumbRectB_, x, y))
        draggingB_ = true;
}

void TRangeTrack::MouseMove(Qt::MouseButtons shift, int x, int y) {
    // Moves outside the control are skipped without ending the drag, which goes on when the
    // pointer returns.
    if (!(shift & Qt::LeftButton) || !rect().contains(x, y)) return;
    // Without a track between the ends no pixel stands for a value: the values stay.
    if (TrackLength() <= 0) return;
    const bool horizontal = orientation_ == rtoHorizontal;
    if (draggingA_) {
        // The pointer holds the thumb's middle, while the position is its inner edge, half a thumb
        // away. With a vertical thumb 10 high, y = 40 gives position 45. The limit here guards the
        // maximum end; UpdateValueA takes care of the other.
        positionA_ = horizontal ? std::min(x - thumbWidth_ / 2, maxPos_)
                                : std::max(y + thumbHeight_ / 2, maxPos_);
        // This also moves the position to the exact pixel of the stored value, so the rectangle
        // has to be set after it.
        UpdateValueA();
        SetThumbRectA();
        // StoreA has already reported the value asked for; this second call reports the one that
        // was stored.
        doChangedValueA(valueA_);
        update();
    }
    if (draggingB_) {
        // B's inner edge is on the opposite side, so the half thumb is added where A's was
        // subtracted, and the limit guards the minimum end.
        positionB_ = horizontal ? std::max(x + thumbWidth_ / 2, minPos_)
                                : std::min(y - thumbHeight_ / 2, minPos_);
        UpdateValueB();
        SetThumbRectB();
        doChangedValueB(valueB_);
        update();
    }
}

void TRangeTrack::MouseUp(Qt::MouseButton, Qt::MouseButtons, int, int) {
    // The release of any button ends both drags, wherever the pointer is; a flag left set would
    // let the next left-button drag move a thumb that was not pressed.
    draggingA_ = false;
    draggingB_ = false;
}

void TRangeTrack::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->buttons(), p.x(), p.y());
}

void TRangeTrack::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseMove(event->buttons(), p.x(), p.y());
}

void TRangeTrack::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), event->buttons(), p.x(), p.y());
}

}  // namespace pallix::applets
