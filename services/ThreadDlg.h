// The modal progress dialog behind which every long transfer runs: it starts one worker
// thread on a parameter object, shows what the worker reports, passes Cancel on as a
// request, and closes itself shortly after the worker is done.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ThreadParam.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pallix {

class CThreadDlg : public QDialog, public ThreadProgress {
    Q_OBJECT
  public:
    static constexpr int kPollPeriodMs = 250;
    static constexpr int kCloseDelayMs = 500;
    static constexpr int kIdDescription = 10201;
    static constexpr int kIdStatus = 10202;
    static constexpr int kIdProgress = 10203;
    static constexpr int kIdCancel = 2;

    // param is not owned and must outlive the dialog; the dialog makes itself its
    // progress sink.
    CThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable, QWidget* parent = nullptr);
    // Stops and waits for a worker that is still running, as when the dialog's owner
    // deletes it while its loop runs.
    ~CThreadDlg() override;

    // Runs the worker behind the dialog. 1 (OK) when the worker finished without a cancel
    // request, 2 (Cancel) when the user asked to cancel or no timer could be had. The
    // worker has always ended when it returns: should the loop end early (the application
    // exits, another hand ends, hides or deletes the dialog), a cancellable worker is asked
    // to stop, and the answer is the same as had the dialog closed itself.
    int DoModal();

    // Set by the caller before DoModal.
    QString title;
    QString description;
    QString status;

    // Called by the worker thread; shown at the next poll.
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int position) override;
    void EnableCancel() override { cancelEnabled_.store(true, std::memory_order_relaxed); }
    void DisableCancel() override { cancelEnabled_.store(false, std::memory_order_relaxed); }
    // Windows-1252 text, as the workers' texts are.
    void SetStatusText(const std::string& text) override;

  protected:
    void timerEvent(QTimerEvent* event) override;
    // Escape and the window's close box come here; the dialog never ends on them.
    void reject() override { OnCancel(); }

  private:
    void OnCancel();
    // Asks a cancellable worker to stop when it is not done, waits for it, and drops the
    // timers and the wait cursor.
    void StopWorker();
    // Ends the wait cursor and the dialog once the worker is done.
    void Close();
    // Shows what the worker has reported so far.
    void ShowWorkerState();

    ThreadProc proc_;
    CThreadParam& param_;
    bool cancellable_;
    QLabel* descriptionLabel_;
    QLabel* statusLabel_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    int timerId_ = 0;
    int closeTimerId_ = 0;
    int closeResult_ = 0;
    bool closing_ = false;
    bool waitCursor_ = false;
    std::thread worker_;

    // Written by the worker only.
    std::atomic<std::uint64_t> range_{0};  // low in the low half, high in the high half
    std::atomic<int> position_{0};
    std::atomic<bool> cancelEnabled_{false};
    std::mutex statusMutex_;
    std::string workerStatus_;
    bool statusChanged_ = false;  // under statusMutex_
};

// Runs every worker behind a progress dialog of its own, with the texts given.
class QtThreadRunner : public ThreadRunner {
  public:
    int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                     const ThreadDlgTexts& texts) override;
};

}  // namespace pallix
