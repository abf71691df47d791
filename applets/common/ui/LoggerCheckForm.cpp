/*
 * Shows the progress of a logger check and lets the user break it off. Cancel and Esc both just
 * call the supplied abort function; the window stays up until it is hidden. Showing it resets the
 * texts and the button, so the found state has to be set after the window is shown. The two
 * variants differ in layout and in whether the second label is visible.
 */
#include "applets/common/ui/LoggerCheckForm.h"

#include <QKeyEvent>

#include "applets/common/ui/QtAppletUi.h"

namespace pallix::applets {

TLoggerCheckMessage::TLoggerCheckMessage(std::function<void()> abortLink, QWidget* parent,
                                         Variant variant)
    : QDialog(parent), abortLink_(std::move(abortLink)) {
    const bool dialux = variant == Variant::Dialux;
    setWindowTitle(QStringLiteral("Logger Check"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(207, dialux ? 89 : 93);
    Label1 = new QLabel(QStringLiteral("Checking for logger"), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(8, dialux ? 12 : 8, 191, dialux ? 24 : 18);
    if (dialux) {
        QFont font = Label1->font();
        font.setPixelSize(13);
        Label1->setFont(font);
    }
    Label2 = new QLabel(this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("color: red"));
    Label2->setGeometry(8, 28, 191, 18);
    // Still created, so FormShow can clear it in either variant.
    if (dialux) Label2->hide();
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(66, dialux ? 52 : 56, 75, 25);
    connect(CancelButton, &QPushButton::clicked, this, &TLoggerCheckMessage::CancelButtonClick);
    Timer1.setInterval(3000);
    connect(&Timer1, &QTimer::timeout, this, &TLoggerCheckMessage::Timer1Timer);
}

void TLoggerCheckMessage::FormShow() {
    CancelButton->show();
    CancelButton->setEnabled(true);
    Label1->setText(QStringLiteral("Checking for logger"));
    Label2->clear();
}

// Stops the timer on its first tick, so it acts as a one-shot; the flag stays set.
void TLoggerCheckMessage::Timer1Timer() {
    timerFired_ = true;
    Timer1.stop();
}

void TLoggerCheckMessage::SetFound(bool found) {
    Label1->setText(found ? QStringLiteral("Found logger") : QStringLiteral("Checking for logger"));
    // Nothing is left to cancel.
    CancelButton->setEnabled(!found);
}

void TLoggerCheckMessage::HideAfter(int ms) {
    // Messages are handled during the wait, so other handlers can run before the window hides.
    if (ms > 0) ProcessMessagesFor(static_cast<std::uint64_t>(ms));
    hide();
}

void TLoggerCheckMessage::CancelButtonClick() {
    if (abortLink_) abortLink_();
}

void TLoggerCheckMessage::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TLoggerCheckMessage::keyPressEvent(QKeyEvent* event) {
    // QDialog would hide the window on Esc, so the key is taken here and works as Cancel.
    if (event->key() == Qt::Key_Escape) {
        CancelButtonClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace pallix::applets
