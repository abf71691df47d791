/*
 * Counts failed reads in a row and shows a warning window once there are two. The caller reports a
 * failure through CountFailure and a success through HideDisplay, which starts the count again.
 */
#include "applets/common/ui/LostCommunicationsForm.h"

namespace pallix::applets {

TLostCommunicationsDisplay::TLostCommunicationsDisplay(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Warning"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(267, 63);
    Label1 = new QLabel(QStringLiteral("Logger not responding"), this);
    QFont font = Label1->font();
    font.setPixelSize(16);
    font.setBold(true);
    Label1->setFont(font);
    Label1->setStyleSheet(QStringLiteral("color: red"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(8, 8, 251, 47);
}

void TLostCommunicationsDisplay::KeepInFront() {
    inFront_ = true;
    // Qt hides a visible window when its flags change; the next failure from the second on shows
    // it again.
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TLostCommunicationsDisplay::CountFailure() {
    ++failures_;
    if (failures_ < 2) return;
    show();
    if (!inFront_) return;
    raise();
    // Activating a window of the program asks the desktop to bring the program forward.
    activateWindow();
}

void TLostCommunicationsDisplay::HideDisplay() {
    failures_ = 0;
    hide();
}

}  // namespace pallix::applets
