// The application-events component, as far as the applets use it: the application's idle
// event, raised each time the message loop has run out of messages to handle.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace pallix::applets {

class TAppControl : public QObject {
    Q_OBJECT

  public:
    // done left true: wait for the next message before the next idle event; false: raise
    // it again as soon as the loop is idle.
    using IdleEvent = std::function<void(QObject* sender, bool& done)>;

    explicit TAppControl(QObject* parent = nullptr);
    ~TAppControl() override;

    // Replaces the application's idle handler at once; an empty one removes it.
    void SetOnIdle(IdleEvent handler);
    const IdleEvent& OnIdle() const { return onIdle_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Idle();

    IdleEvent onIdle_;
    // A zero-time timer fires once the loop has handled what was waiting.
    QTimer idle_;
};

}  // namespace pallix::applets
