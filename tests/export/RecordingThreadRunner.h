// A progress dialog for the export tests that records what the exports tell it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ThreadParam.h"
#include "services/BusyScope.h"

namespace pallix::test {

// Runs the worker on the calling thread and records what it tells the dialog; asks for a
// cancel, while Cancel is enabled, once the progress reaches a position or the status a
// text.
class RecordingThreadRunner final : public ThreadRunner {
  public:
    int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                     const ThreadDlgTexts& dialogTexts) override {
        texts.push_back(dialogTexts);
        busy.push_back(BusyScope::IsBusy());
        cancellables.push_back(cancellable);
        Progress progress(*this, param);
        param.SetDialog(&progress);
        proc(&param);
        param.SetDialog(nullptr);
        return param.IsCancelRequested() ? kThreadDlgCancel : kThreadDlgOk;
    }

    std::vector<ThreadDlgTexts> texts;
    std::vector<bool> cancellables;
    // Whether a command held the window's busy scope around each run.
    std::vector<bool> busy;
    std::vector<std::string> statuses;
    std::vector<std::pair<int, int>> ranges;
    int cancelAtPosition = -1;
    std::string cancelAtStatus;
    int lastPosition = -1;
    bool cancelEnabled = false;

  private:
    struct Progress final : ThreadProgress {
        Progress(RecordingThreadRunner& ui, CThreadParam& param) : ui(ui), param(param) {}
        void SetProgressRange(int low, int high) override { ui.ranges.emplace_back(low, high); }
        void SetProgressPos(int position) override {
            ui.lastPosition = position;
            if (ui.cancelAtPosition >= 0 && position >= ui.cancelAtPosition && ui.cancelEnabled)
                param.SetCancelRequested(1);
        }
        void EnableCancel() override { ui.cancelEnabled = true; }
        void DisableCancel() override { ui.cancelEnabled = false; }
        void SetStatusText(const std::string& text) override {
            ui.statuses.push_back(text);
            if (!ui.cancelAtStatus.empty() && text == ui.cancelAtStatus && ui.cancelEnabled)
                param.SetCancelRequested(1);
        }
        RecordingThreadRunner& ui;
        CThreadParam& param;
    };
};

}  // namespace pallix::test
