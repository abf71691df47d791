/*
 * Starts the tool button flat and the memo with tabs kept as text, and reports both Return and the
 * keypad's Enter after the memo's own handling.
 */
#include "applets/common/ui/HoverControls.h"

#include <QKeyEvent>

namespace pallix::applets {

TQSpeedButton::TQSpeedButton(QWidget* parent) : HoverButton(parent) { setAutoRaise(true); }

TQEdit::TQEdit(QWidget* parent) : QPlainTextEdit(parent) { SetWantTabs(true); }

void TQEdit::keyPressEvent(QKeyEvent* event) {
    QPlainTextEdit::keyPressEvent(event);
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && OnReturnKey) OnReturnKey(this);
}

}  // namespace pallix::applets
