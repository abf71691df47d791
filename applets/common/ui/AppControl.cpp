#include "applets/common/ui/AppControl.h"

#include <QCoreApplication>

namespace pallix::applets {

TAppControl::TAppControl(QObject* parent) : QObject(parent) {
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &TAppControl::Idle);
}

TAppControl::~TAppControl() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void TAppControl::SetOnIdle(IdleEvent handler) {
    const bool had = static_cast<bool>(onIdle_);
    onIdle_ = std::move(handler);
    QCoreApplication* app = QCoreApplication::instance();
    if (onIdle_ && !had && app) app->installEventFilter(this);
    if (!onIdle_) {
        if (app) app->removeEventFilter(this);
        idle_.stop();
        return;
    }
    idle_.start();
}

bool TAppControl::eventFilter(QObject* watched, QEvent* event) {
    // Any message but the idle timer's own brings another idle event after it.
    if (onIdle_ && !idle_.isActive() && watched != &idle_) idle_.start();
    return QObject::eventFilter(watched, event);
}

void TAppControl::Idle() {
    if (!onIdle_) return;
    bool done = true;
    // The handler may replace itself; the copy keeps it alive while it runs.
    const IdleEvent handler = onIdle_;
    handler(this, done);
    if (!done && onIdle_) idle_.start();
}

}  // namespace pallix::applets
