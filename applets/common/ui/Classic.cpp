/*
 * Composes a push button into an image and turns mouse, space bar and shortcut input into clicks.
 * The event handlers change pressed_, tracking_, focused_ and border_ and ask for a paint;
 * paintEvent then composes afresh while the button is focused or pressed, and otherwise shows the
 * kept normal picture. That picture stays good only while cacheValid_ is set, so whatever alters
 * the resting look must clear the flag before painting.
 */
#include "applets/common/ui/Classic.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>

#include "applets/common/ui/PixelDrawing.h"

namespace pallix::applets {

TClassic::TClassic(QWidget* parent) : QWidget(parent) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setFocusPolicy(Qt::StrongFocus);
    // UpdateImage fills the whole area, so Qt need not erase the background first, which would
    // flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(75, 25);
}

void TClassic::Invalidate() {
    cacheValid_ = false;
    repaint();
}

void TClassic::SetBevel(int value) {
    if (value >= 0 && value <= 2) bevel_ = value;
    Invalidate();
}

void TClassic::SetBorder(int value) {
    if (value >= 0 && value <= 2) border_ = value;
    Invalidate();
}

void TClassic::SetCorners(bool on) {
    corners_ = on;
    Invalidate();
}

void TClassic::SetStyle(TClassicStyle style) {
    style_ = style;
    UpdateAccelerator();
    Invalidate();
}

void TClassic::SetLed(bool on) {
    led_ = on;
    Invalidate();
}

void TClassic::SetLedStatus(bool on) {
    ledStatus_ = on;
    Invalidate();
}

void TClassic::SetOffLed(int value) {
    offLed_ = value;
    Invalidate();
}

void TClassic::SetOffText(int value) {
    offText_ = value;
    Invalidate();
}

void TClassic::SetLedWidth(int value) {
    ledWidth_ = value;
    Invalidate();
}

void TClassic::SetCtlFrame(bool on) {
    ctlFrame_ = on;
    repaint();
}

void TClassic::SetCaption(const QString& caption) {
    caption_ = caption;
    UpdateAccelerator();
    cacheValid_ = false;
    update();
}

void TClassic::SetEnabled(bool on) {
    if (on == isEnabled()) return;
    cacheValid_ = false;
    setEnabled(on);
    repaint();
}

// Drops the old grab before taking a new one; otherwise a former caption's key would still click
// the button. An id of 0 means that nothing is grabbed: "&Start" grabs Alt+S, while a caption
// without a mnemonic leaves 0.
void TClassic::UpdateAccelerator() {
    if (shortcutId_) releaseShortcut(shortcutId_);
    shortcutId_ = 0;
    const QKeySequence key = QKeySequence::mnemonic(caption_);
    if (style_ == TClassicStyle::stStandard && !key.isEmpty()) shortcutId_ = grabShortcut(key);
}

// Paints in layers, each over the one before: face, caption, lamp, frames, bevel, corners, focus
// dots. Moving a step changes which pixels win.
void TClassic::UpdateImage() {
    const int W = width();
    const int H = height();
    // 0 or 1: caption, lamp and focus box move right and down by this one pixel while pressed.
    const int p = pressed_;
    const SystemColours colours(*this);
    image_ = QImage(W, H, QImage::Format_RGB32);
    image_.fill(colours.btnFace);

    QString measured = caption_;
    // The standard style draws "&" as an underline, so it must not count in the width; the other
    // style draws it as a plain character.
    if (style_ == TClassicStyle::stStandard) measured.remove(u'&');
    const QFontMetrics metrics(font());
    const int w = metrics.horizontalAdvance(measured);
    const int h = metrics.height();
    const int textX = led_ ? offText_ : W / 2 - w / 2;
    const QColor textColour = palette().color(QPalette::Active, QPalette::ButtonText);
    {
        // The block ends this painter before the lamp opens another; an image takes only one
        // active painter at a time.
        QPainter painter(&image_);
        painter.setFont(font());
        if (style_ == TClassicStyle::stStandard && isEnabled()) {
            const QRect box = led_ ? QRect(QPoint(textX + p, p), QPoint(W + p - 1, H + p - 1))
                                   : QRect(QPoint(p, p), QPoint(W + p - 1, H + p - 1));
            painter.setPen(textColour);
            painter.drawText(box,
                             Qt::AlignVCenter | (led_ ? Qt::AlignLeft : Qt::AlignHCenter) |
                                 Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextExpandTabs,
                             caption_);
        } else {
            // The light copy goes down first, one pixel right and below, so the caption drawn over
            // it looks embossed. A disabled standard button comes here too, in gray and without
            // its mnemonic underline.
            const int y = (H - 1) / 2 - h / 2 + p;
            const auto at = [&](int x, int top) { return QRect(x, top, w + 2, h); };
            painter.setPen(colours.scrollBar);
            painter.drawText(at(textX + p + 1, y + 1), Qt::AlignLeft | Qt::AlignTop, measured);
            painter.setPen(isEnabled() ? textColour : colours.gray);
            painter.drawText(at(textX + p, y), Qt::AlignLeft | Qt::AlignTop, measured);
        }
    }

    if (led_) {
        // Focus has already raised border_ by one under autoBorder_, and the 1 taken off here
        // keeps the lamp still: by default 1 + 2 + 3 = 6 unfocused and 2 + 2 + 3 - 1 = 6 focused.
        const int a = border_ + bevel_ + offLed_ - (autoBorder_ && focused_ ? 1 : 0);
        const QPoint bottomLeft(a + p, H - a + p - 1);
        const QPoint topRight(ledWidth_ + p, a + p);
        PixelPolyline(image_, {bottomLeft, {a + p, a + p}, topRight}, colours.gray);
        PixelPolyline(image_, {topRight, {ledWidth_ + p, H - a + p - 1}, bottomLeft},
                      colours.scrollBar);
        PixelFrame(image_, a + p + 1, a + p + 1, ledWidth_ + p, H - a - 1 + p, Qt::black);
        QPainter painter(&image_);
        painter.fillRect(
            QRect(QPoint(a + p + 2, a + p + 2), QPoint(ledWidth_ + p - 2, H - a - 3 + p)),
            ledStatus_ ? QColor(Qt::red) : QColor(0x80, 0, 0));
    }

    if (border_ >= 1) {
        PixelFrame(image_, 0, 0, W, H, Qt::black);
        PixelFrame(image_, 1, 1, W - 1, H - 1, Qt::black);
    }

    if (bevel_ >= 1 && bevel_ <= 9) {
        for (int i = border_; i < border_ + bevel_; ++i) {
            if (!pressed_) {
                PixelLine(image_, {i, i}, {W - 1 - i, i}, colours.scrollBar);
                PixelPolyline(image_, {{W - 1 - i, i}, {W - 1 - i, H - 1 - i}, {i, H - 1 - i}},
                              colours.gray);
                PixelLine(image_, {i, H - 1 - i}, {i, i}, colours.scrollBar);
            } else {
                // Makes a border of 1 end its sunken edges where a border of 2 does: at 75 by 25
                // both run from y = 22 on the left to x = 73 along the top.
                const int k = border_ == 1 ? 1 : 0;
                PixelPolyline(image_, {{i, H - border_ - 1 - k}, {i, i}, {W - border_ - k, i}},
                              colours.gray);
            }
        }
    }

    if (corners_) {
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(W - 1, 0), QPoint(W - 1, H - 1), QPoint(0, H - 1)})
            if (image_.rect().contains(corner)) image_.setPixel(corner, colours.btnFace.rgb());
    }

    // Dots only pixels whose x + y is even, so the pattern alternates evenly round the corners.
    // The bounds check matters when the caption is wider than the button.
    if (focusRect_ && focused_) {
        const QRect box(QPoint(textX + p - 3, H / 2 - h / 2 + p - 2),
                        QPoint(textX + w + p + 3 - 1, h / 2 + H / 2 + p + 2 - 1));
        const QRgb black = QColor(Qt::black).rgb();
        const auto dot = [&](int x, int y) {
            if (image_.rect().contains(x, y) && (x + y) % 2 == 0) image_.setPixel(x, y, black);
        };
        for (int x = box.left(); x <= box.right(); ++x) {
            dot(x, box.top());
            dot(x, box.bottom());
        }
        for (int y = box.top(); y <= box.bottom(); ++y) {
            dot(box.left(), y);
            dot(box.right(), y);
        }
    }

    // A focused or pressed picture is never kept, as it would show the wrong border or offset once
    // the button is at rest.
    if (!focused_ && !pressed_) {
        normalImage_ = image_.copy();
        cacheValid_ = true;
    }
}

void TClassic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (focused_ || pressed_) {
        UpdateImage();
        painter.drawImage(0, 0, image_);
        return;
    }
    // Comparing sizes as well keeps a picture of another size from being shown.
    if (!cacheValid_ || normalImage_.size() != size()) UpdateImage();
    painter.drawImage(0, 0, normalImage_);
}

void TClassic::Click() {
    if (OnClick) OnClick(this);
}

void TClassic::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = 1;
        tracking_ = true;
        setFocus(Qt::MouseFocusReason);
        repaint();
    }
    if (OnMouseDown) OnMouseDown(this, event->button(), event->position().toPoint());
}

// Qt sends the second press of a quick pair as a double click; passed on here, it sinks the button
// like any other press.
void TClassic::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TClassic::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool outside = at.x() > width() || at.x() < 0 || at.y() > height() || at.y() < 0;
    // Dragging off the button lets it rise, but tracking_ stays set, so coming back with the
    // button still held sinks it again.
    if (outside) {
        if (pressed_) {
            pressed_ = 0;
            repaint();
        }
    } else if (!pressed_ && tracking_) {
        pressed_ = 1;
        repaint();
    }
    // Qt reports NoButton for a move, whatever is held down.
    if (OnMouseMove) OnMouseMove(this, event->button(), at);
}

void TClassic::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // State is cleared before Click, so a handler finds the button up. Members are still read
    // after OnClick returns, so the handler must not delete the button.
    pressed_ = 0;
    tracking_ = false;
    update();
    const QPoint at = event->position().toPoint();
    if (at.x() > 0 && at.x() < width() && at.y() > 0 && at.y() < height()) Click();
    if (OnMouseUp) OnMouseUp(this, event->button(), at);
}

void TClassic::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Auto-repeats of a held space bar are swallowed; only the first press sinks the button.
    if (!event->isAutoRepeat() && !pressed_) {
        tracking_ = true;
        pressed_ = 1;
        repaint();
    }
}

void TClassic::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A held key can deliver repeated releases; without this return each would click.
    if (event->isAutoRepeat()) return;
    tracking_ = false;
    pressed_ = 0;
    update();
    Click();
}

void TClassic::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    focused_ = true;
    // Paired with the decrement in focusOutEvent: Border() reads 2 instead of the default 1 while
    // focused, which leaves the second black frame visible outside the bevel.
    if (autoBorder_) ++border_;
    repaint();
}

void TClassic::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    focused_ = false;
    // Losing focus cancels a press, since the release may go to another widget and leave the
    // button sunk.
    pressed_ = 0;
    tracking_ = false;
    if (autoBorder_) --border_;
    repaint();
}

void TClassic::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    cacheValid_ = false;
    update();
}

void TClassic::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Font, enabled state and palette are all baked into the kept picture, so a change in them
    // outdates it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange ||
        event->type() == QEvent::PaletteChange) {
        cacheValid_ = false;
        update();
    }
}

bool TClassic::event(QEvent* event) {
    // Arrives for the key grabbed in UpdateAccelerator and clicks at once, without showing the
    // button pressed.
    if (event->type() == QEvent::Shortcut && isEnabled() && style_ == TClassicStyle::stStandard) {
        if (focusPolicy() != Qt::NoFocus) setFocus(Qt::ShortcutFocusReason);
        Click();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace pallix::applets
