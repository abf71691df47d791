/*
 * Runs a procedure on a worker thread while a modal dialog shows its progress. The worker does not
 * touch the widgets: its setters leave range, position and status in shared fields, and a timer on
 * the window's thread copies them into the controls. Once the done flag is seen, the dialog waits
 * briefly under a wait cursor and closes itself. The cancel flag in the parameter object, not the
 * value from exec, decides the result, so that object must outlive the dialog.
 */
#include "services/ThreadDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"

namespace pallix {

namespace {

constexpr int kWidth = 320;

}  // namespace

CThreadDlg::CThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable, QWidget* parent)
    : QDialog(parent), proc_(proc), param_(param), cancellable_(cancellable) {
    setWindowTitle(QStringLiteral("Caption"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    descriptionLabel_ = new QLabel(this);
    descriptionLabel_->setObjectName(QString::number(kIdDescription));
    descriptionLabel_->setAlignment(Qt::AlignCenter);
    descriptionLabel_->setWordWrap(true);
    descriptionLabel_->setFixedWidth(kWidth);
    descriptionLabel_->setMinimumHeight(3 * descriptionLabel_->fontMetrics().lineSpacing());
    layout->addWidget(descriptionLabel_);

    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QString::number(kIdStatus));
    statusLabel_->setFixedWidth(kWidth);
    layout->addWidget(statusLabel_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(kIdProgress));
    progress_->setTextVisible(false);
    progress_->setFixedWidth(kWidth);
    layout->addWidget(progress_);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QString::number(kIdCancel));
    // Enter must not cancel a transfer.
    cancel_->setAutoDefault(false);
    // Stays disabled until ShowWorkerState finds cancelEnabled_ set.
    cancel_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &CThreadDlg::OnCancel);
    // Without Cancel the dialog is shorter by the button's row.
    if (!cancellable_) cancel_->hide();

    param_.SetDialog(this);
}

CThreadDlg::~CThreadDlg() {
    // The worker has to end before the parameter object loses its pointer to the dialog and before
    // the members go.
    StopWorker();
    param_.SetDialog(nullptr);
}

// Blocks until the worker returns. A second call does nothing, as the thread is no longer joinable
// and the timer ids and cursor flag are reset; both DoModal and the destructor rely on this.
void CThreadDlg::StopWorker() {
    if (worker_.joinable()) {
        // The request comes before the join, so a worker that checks the flag can stop early. One
        // already done is left alone, or a finished run would count as cancelled.
        if (cancellable_ && !param_.IsDone()) param_.SetCancelRequested(1);
        worker_.join();
    }
    for (int* id : {&timerId_, &closeTimerId_}) {
        if (*id) killTimer(*id);
        *id = 0;
    }
    if (waitCursor_) QApplication::restoreOverrideCursor();
    waitCursor_ = false;
}

int CThreadDlg::DoModal() {
    setWindowTitle(title);
    descriptionLabel_->setText(description);
    statusLabel_->setText(status);
    // The worker sets the real range; until then the bar is empty.
    ShowWorkerState();

    // The timer comes before the thread: without it nobody would notice the worker's end, so on
    // failure the procedure is not started at all.
    timerId_ = startTimer(kPollPeriodMs);
    if (timerId_ == 0) {
        platform::CurrentUi().MessageBox(this, QStringLiteral("Cannot get system timer!"),
                                         QGuiApplication::applicationDisplayName(),
                                         platform::MessageButtons::Ok,
                                         platform::MessageIcon::Error);
        return kThreadDlgCancel;
    }
    // Local copies, because the dialog may be deleted inside exec; neither the thread nor the
    // return below then needs its members.
    ThreadProc proc = proc_;
    CThreadParam* param = &param_;
    worker_ = std::thread([proc, param] { proc(param); });

    const QPointer<CThreadDlg> alive(this);
    exec();
    // Deleted from within its own loop: the destructor has seen the worker end.
    if (!alive) return param->IsCancelRequested() ? kThreadDlgCancel : kThreadDlgOk;
    // Closed by itself, the dialog has seen the worker's done flag; ended early, it stops
    // the worker here.
    StopWorker();
    hide();
    return param->IsCancelRequested() ? kThreadDlgCancel : kThreadDlgOk;
}

void CThreadDlg::SetProgressRange(int low, int high) {
    // One word, so that the window never shows one call's low with another's high.
    const auto packed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(low)) |
                        static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32;
    range_.store(packed, std::memory_order_relaxed);
}

void CThreadDlg::SetProgressPos(int position) {
    // Relaxed order is enough, as no other data is read on the strength of this value.
    position_.store(position, std::memory_order_relaxed);
}

void CThreadDlg::SetStatusText(const std::string& text) {
    // A string cannot be swapped in one step like the numbers, so the lock keeps the window from
    // reading it half written.
    const std::lock_guard<std::mutex> lock(statusMutex_);
    workerStatus_ = text;
    statusChanged_ = true;
}

void CThreadDlg::ShowWorkerState() {
    {
        const std::lock_guard<std::mutex> lock(statusMutex_);
        // Only a changed text is copied, so the status set by DoModal stays until the worker sends
        // its first one.
        if (statusChanged_) statusLabel_->setText(platform::FromWindows1252(workerStatus_));
        statusChanged_ = false;
    }
    const std::uint64_t range = range_.load(std::memory_order_relaxed);
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(range));
    const auto high = static_cast<std::int32_t>(static_cast<std::uint32_t>(range >> 32));
    // An empty range shows an empty bar rather than a busy one.
    progress_->setRange(low, high > low ? high : low + 1);
    progress_->setValue(position_.load(std::memory_order_relaxed));
    // After a cancel request or during closing the button is left as it is; otherwise the next
    // tick could enable it again.
    if (cancellable_ && !closing_ && !param_.IsCancelRequested())
        cancel_->setEnabled(cancelEnabled_.load(std::memory_order_relaxed));
}

// Serves two timers: the poll timer runs until the worker is done, then the close timer fires once
// and ends the dialog.
void CThreadDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == closeTimerId_) {
        killTimer(closeTimerId_);
        closeTimerId_ = 0;
        Close();
        return;
    }
    if (event->timerId() != timerId_) {
        QDialog::timerEvent(event);
        return;
    }
    ShowWorkerState();
    if (!param_.IsDone()) return;
    // Stopping the poll timer makes the steps below run only once, so a single wait cursor is
    // pushed.
    killTimer(timerId_);
    timerId_ = 0;
    // From here OnCancel is ignored, so a click during the delay cannot turn a finished run into a
    // cancelled one.
    closing_ = true;
    cancel_->setEnabled(false);
    closeResult_ = param_.IsCancelRequested() ? kThreadDlgCancel : kThreadDlgOk;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    closeTimerId_ = startTimer(kCloseDelayMs);
    // Without a timer for the delay the dialog closes at once rather than never.
    if (closeTimerId_ == 0) Close();
}

void CThreadDlg::Close() {
    QApplication::restoreOverrideCursor();
    // Clearing the flag keeps StopWorker from popping a second cursor that belongs to someone
    // else.
    waitCursor_ = false;
    done(closeResult_);
}

void CThreadDlg::OnCancel() {
    if (!cancellable_ || closing_) return;
    // Only asks; the dialog stays open until the worker sets its done flag.
    param_.SetCancelRequested(1);
    cancel_->setEnabled(false);
}

int QtThreadRunner::RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                                 const ThreadDlgTexts& texts) {
    // The dialog lives on this stack frame, so its destructor has detached it from param before
    // the caller gets the result.
    CThreadDlg dialog(proc, param, cancellable);
    dialog.title = platform::FromWindows1252(texts.title);
    dialog.description = platform::FromWindows1252(texts.description);
    dialog.status = platform::FromWindows1252(texts.status);
    return dialog.DoModal();
}

}  // namespace pallix
