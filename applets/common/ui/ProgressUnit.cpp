/*
 * Runs one progress bar through a readout: Begin sets its scale and shows the window, SetPosition
 * advances it, and CloseAfter lets the last state be seen before hiding.
 */
#include "applets/common/ui/ProgressUnit.h"

#include "applets/common/ui/QtAppletUi.h"

namespace pallix::applets {

TProgressDialog::TProgressDialog(QWidget* parent)
    : TMessageForm(QStringLiteral("Off-load Progress"), {242, 68}, Esc::Ignored, parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ProgressBar1 = new TProgress(this);
    ProgressBar1->setGeometry(12, 14, 217, 40);
    ProgressBar1->SetBorderColor(Qt::black);
    ProgressBar1->SetColorFrom(QColor(128, 128, 128));
    ProgressBar1->SetColorTo(QColor(0, 0, 255));
    ProgressBar1->SetText(QStringLiteral("0%"));
}

void TProgressDialog::Begin(int maximum) {
    // The scale comes first, since later positions are checked against it. The bar's minimum stays
    // 0, so a maximum of 0 or less is ignored and the previous scale remains.
    ProgressBar1->SetMaximum(maximum);
    ProgressBar1->SetText(QString());
    ProgressBar1->SetPercentDone(0);
    ProgressBar1->SetProgress(0);
    show();
}

void TProgressDialog::SetPosition(int count) {
    ProgressBar1->SetProgress(count);
    activateWindow();
    raise();
}

void TProgressDialog::CloseAfter(int ms) {
    if (ms > 0) ProcessMessagesFor(static_cast<std::uint64_t>(ms));
    hide();
}

}  // namespace pallix::applets
