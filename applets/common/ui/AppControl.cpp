/*
 * Turns events that pass through the whole application into calls to assignable handlers. An event
 * filter on the application object feeds the idle, hint, message, minimize, restore and tool tip
 * handlers, and it stays installed while at least one of those is set; activation comes from a
 * signal instead. Filtered events restart a zero-interval timer, whose timeout raises the idle
 * event. Handlers are copied before they are called, so one may reassign itself while it runs.
 */
#include "applets/common/ui/AppControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QWindowStateChangeEvent>

namespace pallix::applets {

TAppControl::TAppControl(QObject* parent) : QObject(parent) {
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &TAppControl::Idle);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Starting from the present state makes the first StateChanged report a real change; under
        // a plain QCoreApplication the cast gives null and active_ stays false.
        active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, &TAppControl::StateChanged);
    }
}

TAppControl::~TAppControl() {
    if (filtering_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void TAppControl::UpdateFilter() {
    // Activate and deactivate are left out because their signal arrives without the filter.
    const bool wanted =
        onIdle_ || onHint_ || onMessage_ || onMinimize_ || onRestore_ || onShowHint_;
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object filtering_ keeps its old value, so the next assignment tries
    // again.
    if (wanted == filtering_ || !app) return;
    if (wanted)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
    filtering_ = wanted;
}

void TAppControl::SetOnActivate(NotifyEvent handler) { onActivate_ = std::move(handler); }

void TAppControl::SetOnDeactivate(NotifyEvent handler) { onDeactivate_ = std::move(handler); }

void TAppControl::SetOnHint(HintEvent handler) {
    onHint_ = std::move(handler);
    UpdateFilter();
}

void TAppControl::SetOnIdle(IdleEvent handler) {
    onIdle_ = std::move(handler);
    UpdateFilter();
    if (!onIdle_) {
        idle_.stop();
        return;
    }
    // The first idle event follows from the assignment itself and does not wait for some other
    // event to start the timer.
    idle_.start();
}

void TAppControl::SetOnMessage(MessageEvent handler) {
    onMessage_ = std::move(handler);
    UpdateFilter();
}

void TAppControl::SetOnMinimize(NotifyEvent handler) {
    onMinimize_ = std::move(handler);
    UpdateFilter();
}

void TAppControl::SetOnRestore(NotifyEvent handler) {
    onRestore_ = std::move(handler);
    UpdateFilter();
}

void TAppControl::SetOnShowHint(ShowHintEvent handler) {
    onShowHint_ = std::move(handler);
    UpdateFilter();
}

void TAppControl::StateChanged(Qt::ApplicationState state) {
    const bool active = state == Qt::ApplicationActive;
    // Inactive, hidden and suspended all count as not active, so a move between them calls no
    // handler.
    if (active == active_) return;
    active_ = active;
    // The copy keeps the handler alive while it runs, should it replace itself.
    const NotifyEvent handler = active ? onActivate_ : onDeactivate_;
    if (handler) handler(this);
}

QWidget* TAppControl::MainWindow() const {
    if (auto* owner = qobject_cast<QWidget*>(parent())) return owner->window();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window)) return window;
    return nullptr;
}

void TAppControl::SetVisible(bool visible) {
    visible_ = visible;
    if (QWidget* window = MainWindow()) window->setVisible(visible);
}

bool TAppControl::ShowHint(QWidget& widget, QHelpEvent& help) {
    const QString shown = widget.toolTip();
    QString hint = shown;
    bool canShow = true;
    const ShowHintEvent handler = onShowHint_;
    handler(hint, canShow, help);
    if (!canShow) {
        QToolTip::hideText();
        return true;
    }
    // False lets the widget show its own unchanged text; true makes the filter swallow the event,
    // since the hint was hidden or replaced here.
    if (hint == shown) return false;
    QToolTip::showText(help.globalPos(), hint, &widget);
    return true;
}

bool TAppControl::eventFilter(QObject* watched, QEvent* event) {
    // Any message but the idle timer's own brings another idle event after it.
    if (onIdle_ && !idle_.isActive() && watched != &idle_) idle_.start();
    // The message handler goes first: an event it marks as handled reaches neither the handlers
    // below nor its receiver.
    if (onMessage_) {
        bool handled = false;
        const MessageEvent handler = onMessage_;
        handler(watched, event, handled);
        if (handled) return true;
    }
    switch (event->type()) {
        case QEvent::StatusTip:
            if (onHint_) {
                // The tip travels up to the parents that do not take it; each hint is told
                // once.
                const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
                if (tip != hint_) {
                    hint_ = tip;
                    const HintEvent handler = onHint_;
                    handler(this, tip);
                }
            }
            break;
        case QEvent::WindowStateChange:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
                const bool was =
                    static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
                // By now the widget holds its new state while the event carries the old one. Going
                // from maximized to minimized gives was false and is true, hence onMinimize_; a
                // plain maximize leaves both false and calls nothing.
                const bool is = widget->windowState() & Qt::WindowMinimized;
                const NotifyEvent handler = is && !was   ? onMinimize_
                                            : was && !is ? onRestore_
                                                         : NotifyEvent();
                if (handler) handler(this);
            }
            break;
        case QEvent::ToolTip:
            if (auto* widget = qobject_cast<QWidget*>(watched);
                onShowHint_ && widget && !widget->toolTip().isEmpty())
                return ShowHint(*widget, *static_cast<QHelpEvent*>(event));
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void TAppControl::Idle() {
    if (!onIdle_) return;
    bool done = true;
    // The handler may replace itself; the copy keeps it alive while it runs.
    const IdleEvent handler = onIdle_;
    handler(this, done);
    // A handler that sets done to false gets another turn, unless it removed itself by assigning
    // an empty one.
    if (!done && onIdle_) idle_.start();
}

}  // namespace pallix::applets
