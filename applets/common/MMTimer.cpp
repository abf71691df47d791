/*
 * Calls OnTimer at a fixed interval from a thread of its own. Enabling starts the thread,
 * disabling or destroying the timer stops and joins it, and a changed interval or accuracy
 * restarts it while enabled. The mutex and condition variable guard stop_, which lets a waiting
 * thread be ended without sitting out its interval.
 */
#include "applets/common/MMTimer.h"

#include <chrono>

namespace pallix::applets {

TMMTimer::TMMTimer() { UpdateCaps(); }

TMMTimer::~TMMTimer() { UnprepareMMTimer(); }

bool TMMTimer::ReadCaps(unsigned& minPeriod, unsigned& maxPeriod) {
    minPeriod = kMinPeriod;
    maxPeriod = kMaxPeriod;
    return true;
}

void TMMTimer::UpdateCaps() { ReadCaps(FMinPeriod, FMaxPeriod); }

void TMMTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    if (value)
        PrepareMMTimer(FInterval);
    else
        UnprepareMMTimer();
}

void TMMTimer::SetInterval(int value) {
    if (value == FInterval) return;
    FInterval = value;
    if (FEnabled) {
        UnprepareMMTimer();
        PrepareMMTimer(FInterval);
    }
}

void TMMTimer::SetAccuracy(unsigned value) {
    if (value == FAccuracy) return;
    FAccuracy = value;
    if (FEnabled) {
        UnprepareMMTimer();
        PrepareMMTimer(FInterval);
    }
}

// Reading sets the flag again, so a failure is reported by one call only.
bool TMMTimer::GetIsReady() {
    const bool ready = FIsReady;
    FIsReady = true;
    return ready;
}

void TMMTimer::Fail() {
    FIsReady = false;
    if (OnError) OnError();
}

void TMMTimer::PrepareMMTimer(int period) {
    unsigned minPeriod = 0;
    unsigned maxPeriod = 0;
    // The signed comparison comes first, so a negative period never reaches the unsigned one.
    if (!ReadCaps(minPeriod, maxPeriod) || period < static_cast<int>(minPeriod) ||
        static_cast<unsigned>(period) > maxPeriod) {
        Fail();
        return;
    }
    // Without a handler the ticks would do nothing, so no thread runs them.
    if (!OnTimer) return;
    // The thread sleeps to each tick; the resolution asked for needs nothing more.
    stop_ = false;
    // The handler is copied, so a later change to OnTimer takes effect at the next start.
    FTimer = std::thread([this, period, tick = OnTimer] {
        using Clock = std::chrono::steady_clock;
        const auto step = std::chrono::milliseconds(period);
        auto next = Clock::now() + step;
        std::unique_lock lock(mutex_);
        while (!stopped_.wait_until(lock, next, [this] { return stop_; })) {
            // Unlocked during the handler, so that a stop can be requested while it runs.
            lock.unlock();
            if (tick) tick();
            lock.lock();
            // Counted from the last due time, not from now, so delays do not add up; overdue ticks
            // follow at once.
            next += step;
        }
    });
}

void TMMTimer::UnprepareMMTimer() {
    if (!FTimer.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    // Waits for a running handler to return, so the handler must not stop its own timer.
    FTimer.join();
}

}  // namespace pallix::applets
