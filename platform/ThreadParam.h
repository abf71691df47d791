// The worker half of the progress-dialog pattern: the user-interface thread shows a modal
// dialog, the dialog starts one worker on a parameter object, the worker moves the
// progress bar, watches the cancel flag and leaves its result in the parameter object.
// The two threads share nothing else; each flag has one writer and no lock is taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace pallix {

// What a worker may tell the dialog that runs it. Every call is made from the worker
// thread, so an implementation only stores what it is told for its own thread to show.
class ThreadProgress {
  public:
    virtual ~ThreadProgress() = default;
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void SetProgressPos(int position) = 0;
    virtual void EnableCancel() = 0;
    virtual void DisableCancel() = 0;
    // The status line under the description; a dialog without one ignores it.
    virtual void SetStatusText(const std::string& text) {}
};

class CThreadParam {
  public:
    CThreadParam() = default;
    virtual ~CThreadParam() = default;
    CThreadParam(const CThreadParam&) = delete;
    CThreadParam& operator=(const CThreadParam&) = delete;

    // Result -1, both flags clear, no dialog.
    virtual int Reset();
    virtual bool IsCancelRequested() const {
        return cancelRequested_.load(std::memory_order_acquire) != 0;
    }
    // Written by the dialog only.
    virtual void SetCancelRequested(int flag) {
        cancelRequested_.store(flag, std::memory_order_release);
    }
    virtual bool IsDone() const { return done_.load(std::memory_order_acquire) != 0; }
    // The worker's last step: everything it wrote before is visible to whoever sees the
    // done flag.
    virtual void Finish(int result);
    // Set on the user-interface thread before the worker starts.
    virtual ThreadProgress* GetDialog() const { return dialog_; }
    virtual void SetDialog(ThreadProgress* dialog) { dialog_ = dialog; }
    // 1 success, 0 failure once finished; -1 before.
    virtual int GetResult() const { return result_.load(std::memory_order_acquire); }

  private:
    ThreadProgress* dialog_ = nullptr;
    std::atomic<std::int32_t> cancelRequested_{0};
    std::atomic<std::int32_t> done_{0};
    std::atomic<std::int32_t> result_{-1};
};

// A worker procedure: runs on its own thread with the parameter object, returns 1 or 0.
using ThreadProc = unsigned (*)(CThreadParam* param);

// The framework's dialog results, as the progress dialog ends.
enum ThreadDlgResult : int { kThreadDlgOk = 1, kThreadDlgCancel = 2 };

// The three texts of a progress dialog.
struct ThreadDlgTexts {
    std::string title;
    std::string description;
    std::string status;
};

// Runs a worker behind the progress dialog of whoever installed it: the windows of a
// program, or a test's script. Until someone installs one, workers run on the calling
// thread and nothing is shown.
class ThreadRunner {
  public:
    virtual ~ThreadRunner() = default;
    // Runs proc on param behind a modal progress dialog. kThreadDlgOk when the worker
    // finished without a cancel request, kThreadDlgCancel otherwise.
    virtual int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                             const ThreadDlgTexts& texts) = 0;
};

// Runs the worker on the calling thread, its progress going nowhere.
int RunThreadHeadless(ThreadProc proc, CThreadParam& param);

// The runner in force; installed before any worker starts and read from any thread.
ThreadRunner& CurrentThreadRunner();
// Installs a runner (not owned) or, with nullptr, goes back to running on the caller.
void SetCurrentThreadRunner(ThreadRunner* runner);

class ScopedThreadRunner {
  public:
    explicit ScopedThreadRunner(ThreadRunner& runner) : previous_(&CurrentThreadRunner()) {
        SetCurrentThreadRunner(&runner);
    }
    ~ScopedThreadRunner() { SetCurrentThreadRunner(previous_); }
    ScopedThreadRunner(const ScopedThreadRunner&) = delete;
    ScopedThreadRunner& operator=(const ScopedThreadRunner&) = delete;

  private:
    ThreadRunner* previous_;
};

// The share of a transfer done, 0 to 100. Widened so that large transfers do not
// overflow, and clamped so that a count left above the total reads as nothing done.
int TransferPercent(std::uint64_t total, std::uint64_t left);

}  // namespace pallix
