/*
 * Keeps the state of a worker's parameter object and decides who runs the worker.
 * CurrentThreadRunner gives the installed runner or else a static headless one, which calls the
 * worker directly and discards its progress.
 */
#include "platform/ThreadParam.h"

#include <algorithm>
#include <atomic>

namespace pallix {

namespace {

class SilentProgress final : public ThreadProgress {
  public:
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void EnableCancel() override {}
    void DisableCancel() override {}
};

class HeadlessThreadRunner final : public ThreadRunner {
  public:
    int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool, const ThreadDlgTexts&) override {
        return RunThreadHeadless(proc, param);
    }
};

std::atomic<ThreadRunner*> g_runner{nullptr};

}  // namespace

int CThreadParam::Reset() {
    result_.store(-1, std::memory_order_relaxed);
    cancelRequested_.store(0, std::memory_order_relaxed);
    done_.store(0, std::memory_order_release);
    dialog_ = nullptr;
    return 0;
}

void CThreadParam::Finish(int result) {
    // The result is stored before the release of done_, so a thread that sees IsDone() true also
    // reads this result.
    result_.store(result, std::memory_order_relaxed);
    done_.store(1, std::memory_order_release);
}

int TransferPercent(std::uint64_t total, std::uint64_t left) {
    if (total == 0 || left >= total) return 0;
    // With total 200 and left 50: 150 * 100 / 200 = 75.
    return static_cast<int>(std::min<std::uint64_t>((total - left) * 100 / total, 100));
}

}  // namespace pallix

namespace pallix {

int RunThreadHeadless(ThreadProc proc, CThreadParam& param) {
    SilentProgress progress;
    param.SetDialog(&progress);
    proc(&param);
    // The progress object lives on this stack frame, so the pointer must not outlast the call.
    param.SetDialog(nullptr);
    // The worker's return value is not used: a failure without a cancel request still gives
    // kThreadDlgOk.
    return param.IsCancelRequested() ? kThreadDlgCancel : kThreadDlgOk;
}

ThreadRunner& CurrentThreadRunner() {
    static HeadlessThreadRunner headless;
    ThreadRunner* runner = g_runner.load();
    return runner ? *runner : headless;
}

void SetCurrentThreadRunner(ThreadRunner* runner) { g_runner = runner; }

}  // namespace pallix
