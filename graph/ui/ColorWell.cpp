/*
 * Converts colours between two channel depths and draws a button with a colour swatch on it. A
 * click runs Choose, and any new colour goes through SetColor, which stores it, repaints and
 * signals.
 */
#include "graph/ui/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace pallix {

QColor ToColorRef(LGColor color) {
    return QColor(color.red >> 8, color.green >> 8, color.blue >> 8);
}

// The low byte stays zero: 255 becomes 65280, not 65535, and ToColorRef turns it back into 255.
LGColor FromColorRef(const QColor& color) {
    const QColor rgb = color.toRgb();
    return {static_cast<std::uint16_t>(rgb.red() << 8),
            static_cast<std::uint16_t>(rgb.green() << 8),
            static_cast<std::uint16_t>(rgb.blue() << 8)};
}

CColorWell::CColorWell(QWidget* parent) : QPushButton(parent) {
    // Otherwise Enter in a dialog could press the well.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &CColorWell::Choose);
}

void CColorWell::SetColor(const QColor& color) {
    // Setting the same colour again sends no signal.
    if (color_ == color) return;
    color_ = color;
    update();
    emit ColorChanged(color_);
}

void CColorWell::Choose() {
    QColor chosen = color_;
    bool ok = false;
    if (chooser_) {
        ok = chooser_(chosen, this);
    } else {
        chosen = QColorDialog::getColor(color_, this);
        // Qt returns an invalid colour when the dialog is cancelled.
        ok = chosen.isValid();
    }
    if (ok) SetColor(chosen);
}

QSize CColorWell::sizeHint() const {
    const int h = QPushButton::sizeHint().height();
    return {h * 2, h};
}

void CColorWell::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QRect swatch = content.adjusted(2, 2, -2, -2);
    if (swatch.isEmpty()) return;
    QPainter painter(this);
    // Panes of differing colours leave the well disabled: no colour is shown then.
    const QColor fill =
        isEnabled() ? color_ : palette().color(QPalette::Disabled, QPalette::Button);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setBrush(fill);
    // The outline reaches one pixel beyond the rectangle's size, hence the smaller one.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

}  // namespace pallix
