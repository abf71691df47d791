/*
 * Gives fixed-size forms their frame, their placement and helpers for labels and buttons. A result
 * button ends the form through done, while Esc and close requests come through reject, so a form
 * that ignores Esc can still be left by its buttons. The helpers measure against the form's width,
 * which the constructor fixes before a derived class adds its controls.
 */
#include "applets/common/ui/MessageForm.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {

constexpr int kMargin = 12;
constexpr int kLineHeight = 16;
constexpr int kButtonWidth = 240;
constexpr int kButtonHeight = 25;
constexpr int kButtonPitch = 31;

}  // namespace

TMessageForm::TMessageForm(const QString& caption, QSize client, Esc esc, QWidget* parent)
    : QDialog(parent), esc_(esc) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(client);
}

// QDialog sends both Esc and a close request here; without the call to done the form stays open.
void TMessageForm::reject() {
    if (esc_ == Esc::Cancels) done(platform::kIdCancel);
}

void TMessageForm::showEvent(QShowEvent* event) {
    // Placed again on each show, within the screen area that desktop panels leave free.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

QLabel* TMessageForm::AddLabel(const QString& text, int top, int lines) {
    auto* label = new QLabel(text, this);
    label->setGeometry(kMargin, top, width() - 2 * kMargin, lines * kLineHeight);
    return label;
}

QPushButton* TMessageForm::AddResultButton(const QString& caption, int result,
                                           const QRect& geometry) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(geometry);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

// In a form 320 wide, index 2 from top 100 gives x = (320 - 240) / 2 = 40 and y = 100 + 2 * 31 =
// 162.
QRect TMessageForm::StackedButton(int index, int top) const {
    return {(width() - kButtonWidth) / 2, top + index * kButtonPitch, kButtonWidth, kButtonHeight};
}

QLabel* TMessageForm::AddMainLabel(const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, this);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setGeometry(geometry);
    return label;
}

}  // namespace pallix::applets
