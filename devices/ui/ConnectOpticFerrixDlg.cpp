/*
 * Runs FerrixLocatorProc on its own thread behind a modal dialog and closes only when two things
 * are known: the answer, in closeResult_, and that the thread has ended, in locatorEnded_. Cancel
 * or the locator's request gives the answer, a queued event reports the end, and each handler
 * finishes in CloseWhenLocatorEnded, which acts once both are there. The thread touches the dialog
 * only through exitCode_ and queued calls, so the other state belongs to the window thread.
 */
#include "devices/ui/ConnectOpticFerrixDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pallix {

namespace {

constexpr int kTextWidth = 240;

}  // namespace

CConnectOpticFerrixDlg::CConnectOpticFerrixDlg(FerrixLocatorThreadParam& param, QWidget* parent)
    : QDialog(parent), param_(param) {
    // No caption: a plain bordered box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 12);
    text_ = new QLabel(frame);
    text_->setObjectName(QString::number(kIdText));
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    text_->setFixedWidth(kTextWidth);
    // Keeps room for two lines even when the text fills only one.
    text_->setMinimumHeight(2 * text_->fontMetrics().lineSpacing());
    layout->addWidget(text_);

    auto* press = new QLabel(QString::fromLatin1(kPressFerrixButtonText), frame);
    press->setAlignment(Qt::AlignCenter);
    press->setFixedWidth(kTextWidth);
    layout->addWidget(press);
    layout->addSpacing(6);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), frame);
    cancel_->setObjectName(QString::number(kIdCancel));
    // Enter must not stand for Cancel.
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &CConnectOpticFerrixDlg::OnCancel);
}

// The locator may call endDialog, which captures this dialog, until it is joined, so the hook is
// cleared only after StopLocator.
CConnectOpticFerrixDlg::~CConnectOpticFerrixDlg() {
    StopLocator();
    param_.endDialog = nullptr;
}

// Resets the state of an earlier run before the thread starts. The earlier thread must be joined
// by then, because assigning to a joinable std::thread terminates the program.
int CConnectOpticFerrixDlg::DoModal() {
    text_->setText(text);
    cancel_->setEnabled(true);
    locatorEnded_ = false;
    closeResult_ = kStillOpen;
    exitCode_ = 0;
    param_.cancel = false;
    // Both reach the window thread as events, so a wait there never holds them up.
    param_.endDialog = [this] {
        QMetaObject::invokeMethod(
            this, [this] { OnLocatorEndsDialog(); }, Qt::QueuedConnection);
    };
    locator_ = std::thread([this] {
        exitCode_ = FerrixLocatorProc(param_);
        QMetaObject::invokeMethod(
            this, [this] { OnLocatorEnded(); }, Qt::QueuedConnection);
    });

    const QPointer<CConnectOpticFerrixDlg> alive(this);
    const int result = exec();
    // Deleted from within its own loop: the destructor has seen the locator end.
    if (!alive) return QDialog::Rejected;
    // Ended early (the application is quitting): the locator is stopped here.
    StopLocator();
    param_.endDialog = nullptr;
    hide();
    // Both must agree: if the loop is ended from outside after the locator asked to close,
    // closeResult_ is already Accepted but exec still returns Rejected.
    return result == QDialog::Accepted && closeResult_ == QDialog::Accepted ? QDialog::Accepted
                                                                            : QDialog::Rejected;
}

// Does nothing when no thread was started or it is already joined, so it can be called repeatedly.
// The cancel flag is set before the join, which would otherwise last until the locator ended by
// itself.
void CConnectOpticFerrixDlg::StopLocator() {
    if (!locator_.joinable()) return;
    param_.cancel = true;
    locator_.join();
    locatorEnded_ = true;
    if (closeResult_ == kStillOpen) closeResult_ = QDialog::Rejected;
}

void CConnectOpticFerrixDlg::OnCancel() {
    // The first answer stands: a close the locator has already asked for is not turned into a
    // cancel.
    if (closeResult_ != kStillOpen) return;
    param_.cancel = true;
    closeResult_ = QDialog::Rejected;
    cancel_->setEnabled(false);
    CloseWhenLocatorEnded();
}

void CConnectOpticFerrixDlg::OnOK() {
    if (locatorEnded_ && closeResult_ == kStillOpen) closeResult_ = QDialog::Accepted;
    CloseWhenLocatorEnded();
}

void CConnectOpticFerrixDlg::OnLocatorEndsDialog() {
    // A Cancel pressed before keeps its answer.
    if (closeResult_ == kStillOpen) closeResult_ = QDialog::Accepted;
    cancel_->setEnabled(false);
    CloseWhenLocatorEnded();
}

void CConnectOpticFerrixDlg::OnLocatorEnded() {
    // The event is posted as the thread's last step, so this join hardly waits.
    if (locator_.joinable()) locator_.join();
    locatorEnded_ = true;
    CloseWhenLocatorEnded();
}

void CConnectOpticFerrixDlg::CloseWhenLocatorEnded() {
    // The visibility test matters for an event still queued when StopLocator did the join: it
    // arrives after DoModal has hidden the dialog and must not call done again.
    if (locatorEnded_ && closeResult_ != kStillOpen && isVisible()) done(closeResult_);
}

}  // namespace pallix
