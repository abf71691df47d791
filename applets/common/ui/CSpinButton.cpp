/*
 * Stacks two arrow buttons and forwards their clicks to whichever handlers the owner has set; an
 * arrow without a handler does nothing.
 */
#include "applets/common/ui/CSpinButton.h"

namespace pallix::applets {

namespace {

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    // The field the user was editing keeps the focus, as the buttons act on it.
    button->setFocusPolicy(Qt::NoFocus);
    // A held arrow keeps sending clicks, so the handler runs once per repeat.
    button->setAutoRepeat(true);
    return button;
}

}  // namespace

TCSpinButton::TCSpinButton(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    UpButton = ArrowButton(this, Qt::UpArrow);
    DownButton = ArrowButton(this, Qt::DownArrow);
    connect(UpButton, &QToolButton::clicked, this, [this] {
        if (OnUpClick) OnUpClick();
    });
    connect(DownButton, &QToolButton::clicked, this, [this] {
        if (OnDownClick) OnDownClick();
    });
}

void TCSpinButton::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    UpButton->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 23 gives 11 above and 12 below.
    DownButton->setGeometry(0, half, width(), height() - half);
}

}  // namespace pallix::applets
