/*
 * Runs a two-button spin control that repeats while held and draws itself into an off-screen
 * image. Mouse and arrow or page keys meet in Press, which takes the first step at once and starts
 * the timer; TimerExpired takes the further steps until Release removes the timer or a limit stops
 * it. upPressed_ and downPressed_, of which at most one is set, steer both the stepping and the
 * drawing. Paint rebuilds the whole image from this state, outlines before the arrow fills.
 */
#include "applets/common/ui/GSpin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "applets/common/ui/PixelDrawing.h"

namespace pallix::applets {

TGSpin::TGSpin(QWidget* parent) : QWidget(parent), bitmap_(kWidth, kHeight, QImage::Format_RGB32) {
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    // Each paint event copies the complete bitmap, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TGSpin::~TGSpin() = default;

void TGSpin::SetValue(int value) {
    const int before = value_;
    // Min is applied last and wins if it exceeds Max. OnChange below is called even when the value
    // stays the same.
    value_ = std::max(std::min(value, Max), Min);
    if (AutoDisable && value_ != before) repaint();
    if (OnChange) OnChange(this);
}

void TGSpin::SetEnabled(bool on) {
    setEnabled(on);
    repaint();
}

void TGSpin::SetColorOff(const QColor& colour) {
    colorOff_ = colour;
    update();
}

void TGSpin::SetColorOn(const QColor& colour) {
    colorOn_ = colour;
    update();
}

void TGSpin::PrepareTimer() {
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        // A coarse timer may fire a twentieth early; a repeat must not come before its time.
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_.get(), &QTimer::timeout, this, [this] { TimerExpired(); });
    }
    // The first repeat waits for Delay; TimerExpired then switches the interval to Speed. A timer
    // that still exists is reused.
    timer_->setInterval(Delay);
    timer_->start();
}

void TGSpin::UnPrepareTimer() { timer_.reset(); }

void TGSpin::Press(Qt::MouseButton button, QPoint at) {
    // Buttons other than the left one count only with LargeChanges on, and then step by
    // LargeChange.
    if (button != Qt::LeftButton && !LargeChanges) return;
    setFocus(Qt::MouseFocusReason);
    const bool lower = at.y() > height() / 2;
    // With AutoDisable a press towards a limit already reached does nothing; without it the press
    // goes on, the value is clamped back and the handlers still run.
    if (AutoDisable && ((lower && value_ <= Min) || (at.y() < height() / 2 && value_ >= Max)))
        return;
    // One press at a time: a mouse click while a key is held, or the opposite key, is ignored.
    if (upPressed_ || downPressed_) return;
    (lower ? downPressed_ : upPressed_) = true;
    singleStep_ = button == Qt::LeftButton;
    const int step = singleStep_ ? 1 : LargeChange;
    value_ += lower ? -step : step;
    // The click handler runs between the step and the clamp. With Max 10, value 9 and a step of 5,
    // value_ is 14 during OnUpClick and 10 by OnChange.
    const Event& clicked = lower ? OnDownClick : OnUpClick;
    if (clicked) clicked(this);
    if (lower ? value_ <= Min : value_ >= Max) {
        value_ = lower ? Min : Max;
        if (AutoDisable) update();
        if (Limited) UnPrepareTimer();
    }
    if (OnChange) OnChange(this);
    PrepareTimer();
    repaint();
}

void TGSpin::TimerExpired() {
    if (timer_) timer_->setInterval(Speed);
    // focusOutEvent clears the flags but leaves the timer running, so ticks can arrive with
    // nothing pressed.
    if (!upPressed_ && !downPressed_) return;
    const bool up = upPressed_;
    const int before = value_;
    const int step = singleStep_ ? 1 : LargeChange;
    value_ += up ? step : -step;
    const Event& clicked = up ? OnUpClick : OnDownClick;
    if (clicked) clicked(this);
    if (up ? value_ >= Max : value_ <= Min) {
        value_ = up ? Max : Min;
        // Stopped rather than destroyed, because this code runs inside the timer's own timeout
        // signal.
        if (Limited && timer_) timer_->stop();
    }
    // The value affects the picture only through AutoDisable, which blanks an arrow at its limit.
    if (AutoDisable && value_ != before) update();
    if (OnChange) OnChange(this);
}

void TGSpin::Release(Qt::MouseButton button) {
    // The same test as in Press, so releasing a button that could not start a press does not end
    // one in progress.
    if (button != Qt::LeftButton && !LargeChanges) return;
    UnPrepareTimer();
    if (upPressed_ || downPressed_) {
        upPressed_ = downPressed_ = false;
        repaint();
    }
}

void TGSpin::mousePressEvent(QMouseEvent* event) {
    Press(event->button(), event->position().toPoint());
}

// Qt delivers the second press of a quick pair as a double click; without this, fast clicking
// would lose steps.
void TGSpin::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TGSpin::mouseReleaseEvent(QMouseEvent* event) { Release(event->button()); }

void TGSpin::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            // The point stands for the upper half, as {2, 20} does for the lower one. The flag
            // test keeps the keyboard's auto-repeat out, since the timer does the repeating. The
            // page keys act as the right button and so need LargeChanges.
            if (!upPressed_) Press(Qt::LeftButton, {2, 2});
            break;
        case Qt::Key_Down:
            if (!downPressed_) Press(Qt::LeftButton, {2, 20});
            break;
        case Qt::Key_PageUp:
            if (!upPressed_) Press(Qt::RightButton, {2, 2});
            break;
        case Qt::Key_PageDown:
            if (!downPressed_) Press(Qt::RightButton, {2, 20});
            break;
        case Qt::Key_End:
            SetValue(Min);
            break;
        case Qt::Key_Home:
            SetValue(Max);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

void TGSpin::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat sends releases for a key that is still down; acting on them would break off the
    // timer's repeat.
    if (event->isAutoRepeat()) return;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            Release(Qt::LeftButton);
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            Release(Qt::RightButton);
            break;
        default:
            QWidget::keyReleaseEvent(event);
    }
}

void TGSpin::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    focused_ = true;
    repaint();
}

void TGSpin::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The release of a held key goes to the widget that has the focus by then, so the press has to
    // end here.
    focused_ = upPressed_ = downPressed_ = false;
    repaint();
}

void TGSpin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Setting the size brings another resize event, which finds the right size and ends the
    // recursion.
    if (width() != kWidth || height() != kHeight) resize(kWidth, kHeight);
}

void TGSpin::PaintNormal() {
    const SystemColours colours(*this);
    bitmap_.fill(colours.btnFace);
    PixelPolyline(bitmap_,
                  {{3, 0},
                   {15, 0},
                   {18, 3},
                   {18, 11},
                   {17, 12},
                   {18, 13},
                   {18, 21},
                   {15, 24},
                   {3, 24},
                   {0, 21},
                   {0, 13},
                   {1, 12},
                   {0, 11},
                   {0, 3},
                   {3, 0}},
                  Qt::black);
    // Splits the outline into the upper and the lower button.
    PixelLine(bitmap_, {1, 12}, {17, 12}, Qt::black);
    // The up button's edges, then the down button's.
    PixelPolyline(bitmap_, {{1, 11}, {1, 3}, {3, 1}, {16, 1}}, colours.scrollBar);
    PixelPolyline(bitmap_, {{17, 3}, {17, 11}, {1, 11}}, colours.gray);
    PixelPolyline(bitmap_, {{1, 21}, {1, 13}, {17, 13}}, colours.scrollBar);
    PixelPolyline(bitmap_, {{17, 14}, {17, 21}, {15, 23}, {2, 23}}, colours.gray);
    // The arrows: light on the left, dark on the right and along their flat sides.
    PixelLine(bitmap_, {4, 9}, {9, 3}, colours.scrollBar);
    // Closes the triangle begun by the line before; FillBtn's flood fill relies on closed arrow
    // outlines to stay inside them.
    PixelPolyline(bitmap_, {{9, 3}, {15, 9}, {4, 9}}, colours.gray);
    PixelPolyline(bitmap_, {{4, 15}, {15, 15}, {9, 21}}, colours.gray);
    PixelLine(bitmap_, {9, 21}, {4, 15}, colours.scrollBar);
}

void TGSpin::PaintFocus() {
    PixelPolyline(bitmap_, {{1, 11}, {1, 3}, {3, 1}, {15, 1}, {17, 3}, {17, 12}}, Qt::black);
    PixelPolyline(bitmap_, {{1, 13}, {1, 21}, {3, 23}, {15, 23}, {17, 21}, {17, 12}}, Qt::black);
}

// Gives the pressed button a sunken look: black and gray along the top and left, the face colour
// along the bottom and right.
void TGSpin::PaintPush(bool down) {
    const SystemColours colours(*this);
    if (down) {
        PixelPolyline(bitmap_, {{1, 22}, {1, 13}, {18, 13}}, Qt::black);
        PixelPolyline(bitmap_, {{2, 22}, {2, 14}, {18, 14}}, colours.gray);
        PixelPolyline(bitmap_, {{17, 15}, {17, 21}, {15, 23}, {3, 23}}, colours.btnFace);
    } else {
        PixelPolyline(bitmap_, {{1, 11}, {1, 3}, {3, 1}, {16, 1}}, Qt::black);
        PixelPolyline(bitmap_, {{2, 11}, {2, 3}, {3, 2}, {17, 2}}, colours.gray);
        PixelPolyline(bitmap_, {{17, 3}, {17, 11}, {2, 11}}, colours.btnFace);
    }
}

void TGSpin::FillBtn(bool down, const QColor& colour) {
    FloodFill(bitmap_, down ? kDownArrow : kUpArrow, colour);
}

void TGSpin::Paint() {
    PaintNormal();
    // Drawn before the push edges, which replace part of the focus frame on the pressed button.
    if (focused_) PaintFocus();
    if (downPressed_) {
        PaintPush(true);
        FillBtn(true, colorOn_);
        FillBtn(false, colorOff_);
    } else if (upPressed_) {
        PaintPush(false);
        FillBtn(false, colorOn_);
        FillBtn(true, colorOff_);
    } else {
        FillBtn(false, colorOff_);
        FillBtn(true, colorOff_);
    }
    const QColor face = SystemColours(*this).btnFace;
    // These fills come last so that they override the on and off colours: an arrow in the face
    // colour shows as outline only. At Max the up arrow is blanked, at Min the down arrow, and
    // both when Min equals Max.
    if (AutoDisable) {
        if (value_ >= Max) FillBtn(false, face);
        if (Min >= value_) FillBtn(true, face);
    }
    if (!isEnabled()) {
        FillBtn(false, face);
        FillBtn(true, face);
    }
}

void TGSpin::paintEvent(QPaintEvent*) {
    Paint();
    QPainter(this).drawImage(0, 0, bitmap_);
}

}  // namespace pallix::applets
