// The applets' window layer as their logger code sees it: the suite's message boxes with
// the applets' captions, a turn of the window thread's message loop and a sleep in it, and
// the hand-over of the serial component's received chunks to the window thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/ComThread.h"

namespace pallix::applets {

class QtAppletUi : public AppletUi {
  public:
    static constexpr const char* kErrorCaption = "Error";
    static constexpr const char* kWarningCaption = "Warning";

    // Message boxes open over parent (not owned; may be null).
    explicit QtAppletUi(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    bool AskWarning(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void ProcessMessages() override;
    bool WaitForEvents(std::uint64_t ms) override;

  private:
    QPointer<QWidget> parent_;
};

// Makes each chunk the reader thread hands over reach the window thread while no wait of
// the link takes it: a queued call to DeliverPending on context's thread. Set before the
// port opens; the port closes before context goes.
void DeliverChunksOnWindowThread(TComThread& com, QObject* context);

// Keeps the window thread's messages flowing for ms milliseconds of the process clock.
void ProcessMessagesFor(std::uint64_t ms);
// One turn of a wait for the user: sleeps until an event comes and handles it.
void WaitForUser();

}  // namespace pallix::applets
