#include "services/BusyScope.h"

#include <QTimer>
#include <deque>

namespace pallix {

namespace {

int g_open = 0;
std::deque<std::function<void()>> g_waiting;

// An action may open a scope of its own; the rest then wait for that one to end.
void RunWaiting() {
    while (g_open == 0 && !g_waiting.empty()) {
        std::function<void()> action = std::move(g_waiting.front());
        g_waiting.pop_front();
        action();
    }
}

}  // namespace

BusyScope::BusyScope() { ++g_open; }

BusyScope::~BusyScope() {
    // Not from here: the command that ends is still unwinding.
    if (--g_open == 0 && !g_waiting.empty()) QTimer::singleShot(0, [] { RunWaiting(); });
}

bool BusyScope::IsBusy() { return g_open > 0; }

void BusyScope::WhenIdle(std::function<void()> action) {
    if (g_open == 0 && g_waiting.empty()) {
        action();
        return;
    }
    g_waiting.push_back(std::move(action));
}

}  // namespace pallix
