// The application-events component: handlers for the application's events, and the
// application's windows hidden or shown at once. Each handler takes effect as soon as it is
// assigned; an empty one removes it.
//
// The application's events as Qt gives them: activation and deactivation are the
// application's state changes; a hint is the status tip of the control under the mouse; a
// message is every event the application delivers to any of its objects; minimizing and
// restoring are a window's state changes; showing a hint is a control's tool tip about to
// show; idle is the message loop having run out of messages. Qt offers nothing for the
// other two: an exception leaves the event loop instead of reaching an application handler,
// and the application has no help call of its own.
#pragma once

#include <QEvent>
#include <QHelpEvent>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace pallix::applets {

class TAppControl : public QObject {
    Q_OBJECT

  public:
    using NotifyEvent = std::function<void(QObject* sender)>;
    // done left true: wait for the next message before the next idle event; false: raise
    // it again as soon as the loop is idle.
    using IdleEvent = std::function<void(QObject* sender, bool& done)>;
    // hint: the text now shown for the control under the mouse (empty when none).
    using HintEvent = std::function<void(QObject* sender, const QString& hint)>;
    // handled set to true: the event goes no further.
    using MessageEvent = std::function<void(QObject* receiver, QEvent* event, bool& handled)>;
    // The handler may change the text or forbid the hint; info tells where it shows.
    using ShowHintEvent = std::function<void(QString& hint, bool& canShow, QHelpEvent& info)>;

    // parent: the owner, whose window is the main window that Visible hides and shows.
    explicit TAppControl(QObject* parent = nullptr);
    ~TAppControl() override;

    void SetOnActivate(NotifyEvent handler);
    void SetOnDeactivate(NotifyEvent handler);
    void SetOnHint(HintEvent handler);
    // Replaces the application's idle handler at once.
    void SetOnIdle(IdleEvent handler);
    const IdleEvent& OnIdle() const { return onIdle_; }
    void SetOnMessage(MessageEvent handler);
    void SetOnMinimize(NotifyEvent handler);
    void SetOnRestore(NotifyEvent handler);
    void SetOnShowHint(ShowHintEvent handler);

    bool Visible() const { return visible_; }
    // Shows or hides the main window, and with it the application's entry in the taskbar.
    void SetVisible(bool visible);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Idle();
    void StateChanged(Qt::ApplicationState state);
    // The application's events reach the filter while any handler wants them.
    void UpdateFilter();
    bool ShowHint(QWidget& widget, QHelpEvent& help);
    QWidget* MainWindow() const;

    NotifyEvent onActivate_;
    NotifyEvent onDeactivate_;
    HintEvent onHint_;
    IdleEvent onIdle_;
    MessageEvent onMessage_;
    NotifyEvent onMinimize_;
    NotifyEvent onRestore_;
    ShowHintEvent onShowHint_;
    bool visible_ = true;
    bool filtering_ = false;
    bool active_ = false;
    QString hint_;
    // A zero-time timer fires once the loop has handled what was waiting.
    QTimer idle_;
};

}  // namespace pallix::applets
