// A stand-in for the device layer's dialogs: runs each worker inline on the calling
// thread, can ask for a cancel at a chosen step, and records what would have been shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceUi.h"
#include "devices/FerrixLocator.h"

namespace pallix::test {

class ScriptedDeviceUi : public DeviceUi, public ThreadProgress {
  public:
    struct Run {
        ThreadDlgTexts texts;
        bool cancellable = false;
        int low = 0;
        int high = 0;
        std::vector<int> positions;
        int cancelEnabled = 0;
        int cancelDisabled = 0;
        int result = 0;
    };

    int RunThreadDlg(ThreadProc proc, CThreadParam& param, bool cancellable,
                     const ThreadDlgTexts& texts) override {
        events.push_back("progress dialog");
        runs.push_back({});
        runs.back().texts = texts;
        runs.back().cancellable = cancellable;
        param_ = &param;
        param.SetDialog(this);
        proc(&param);
        param_ = nullptr;
        const int result = param.IsCancelRequested() ? kThreadDlgCancel : kThreadDlgOk;
        runs.back().result = result;
        return result;
    }
    void ShowLoggerError(int code) override {
        events.push_back("error " + std::to_string(code));
        errorsShown.push_back(code);
    }
    void ShowMessage(const std::string& text) override {
        events.push_back("message");
        messages.push_back(text);
    }
    void CloseConnectProgressDlg() override { events.push_back("close connect progress"); }
    void RunDisconnectReminder() override {
        events.push_back("reminder");
        ++reminders;
    }
    // Answers from launchScript, which may change the choices; Cancel without one.
    int RunLaunchDialog(CDevice& device, LoggerFile& image, LaunchChoices& choices) override {
        events.push_back("launch dialog");
        return launchScript ? launchScript(device, image, choices) : kLaunchDlgCancel;
    }

    // Answers from questionAnswers in turn; the careful default once they are used up.
    Answer AskQuestion(const std::string& text, bool withCancel) override {
        events.push_back("question");
        questions.push_back(text);
        if (questionAnswers.empty()) return DeviceUi::AskQuestion(text, withCancel);
        const Answer answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    void ShowStatusReport(const std::string& text) override {
        events.push_back("status report");
        reports.push_back(text);
    }
    void ShowMessageBox(const std::string& text, const std::string& caption,
                        MessageKind kind) override {
        events.push_back("message");
        messages.push_back(text);
    }

    void ShowConnectProgressDlg() override { events.push_back("connect progress"); }
    void SetConnectStatus(const std::string& text) override { events.push_back("status " + text); }
    // Answers from retryAnswers in turn: a port to retry on, or nothing for Cancel; Cancel
    // once they are used up.
    bool RunConnectRetry(int& port) override {
        events.push_back("retry " + std::to_string(port));
        if (retryAnswers.empty()) return false;
        const std::optional<int> answer = retryAnswers.front();
        retryAnswers.pop_front();
        if (answer) port = *answer;
        return answer.has_value();
    }
    // The locator runs inline; ferrixCancelled makes the dialog end as by Cancel.
    bool RunConnectOpticFerrix(FerrixLocatorThreadParam& param, const std::string& text) override {
        events.push_back("ferrix " + text);
        FerrixLocatorProc(param);
        return !ferrixCancelled;
    }

    // Progress as the worker reports it; the cancel script sees every position.
    void SetProgressRange(int low, int high) override {
        runs.back().low = low;
        runs.back().high = high;
    }
    void SetProgressPos(int position) override {
        runs.back().positions.push_back(position);
        if (cancelWhen && cancelWhen()) param_->SetCancelRequested(1);
    }
    void EnableCancel() override { ++runs.back().cancelEnabled; }
    void DisableCancel() override { ++runs.back().cancelDisabled; }

    std::size_t Count(const std::string& event) const {
        std::size_t n = 0;
        for (const auto& e : events) n += e == event;
        return n;
    }

    // Asked after every step the worker reports; true presses Cancel.
    std::function<bool()> cancelWhen;
    std::function<int(CDevice&, LoggerFile&, LaunchChoices&)> launchScript;

    std::vector<std::string> events;
    std::vector<Run> runs;
    std::vector<int> errorsShown;
    std::vector<std::string> messages;
    int reminders = 0;
    std::deque<std::optional<int>> retryAnswers;
    std::deque<Answer> questionAnswers;
    std::vector<std::string> questions;
    std::vector<std::string> reports;
    bool ferrixCancelled = false;

  private:
    CThreadParam* param_ = nullptr;
};

}  // namespace pallix::test
