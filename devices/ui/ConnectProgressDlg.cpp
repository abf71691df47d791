/*
 * Shows a captionless, modeless box with one status line. Create resets the line and brings the
 * window up without blocking, and SetStatus then changes the text while the caller goes on
 * working, painting it at once instead of waiting for the event loop.
 */
#include "devices/ui/ConnectProgressDlg.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "devices/DeviceFactory.h"

namespace pallix {

namespace {

// Fixed, so the box keeps its width as the status changes; the label does not wrap.
constexpr int kStatusWidth = 220;

}  // namespace

CConnectProgressDlg::CConnectProgressDlg(QWidget* parent) : QDialog(parent) {
    // No caption: a plain bordered box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setModal(false);

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    status_ = new QLabel(frame);
    status_->setObjectName(QString::number(kIdStatus));
    status_->setAlignment(Qt::AlignCenter);
    status_->setFixedWidth(kStatusWidth);
    layout->addWidget(status_);

    status_->setText(QString::fromLatin1(kConnectingText));
}

// The text is reset first, because a window shown before would still carry its last status.
void CConnectProgressDlg::Create() {
    SetStatus(QString::fromLatin1(kConnectingText));
    show();
    raise();
}

void CConnectProgressDlg::SetStatus(const QString& text) {
    status_->setText(text);
    // The factory's probes follow at once; the new text is to be seen before them.
    status_->repaint();
}

QString CConnectProgressDlg::GetStatus() const { return status_->text(); }

}  // namespace pallix
