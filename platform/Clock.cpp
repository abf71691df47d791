#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace pallix::platform {

std::int64_t Clock::CalendarNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Clock::CalendarNow() {
    const std::int64_t ms = CalendarNowMs();
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

std::uint64_t SystemClock::NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepMs(std::uint64_t ms) {
    // Timed at the clock's full resolution: whole milliseconds would end the wait up to
    // one millisecond early. The thread sleeps, so a long transfer costs no processor.
    using namespace std::chrono;
    std::this_thread::sleep_until(steady_clock::now() + milliseconds(ms));
}

std::uint64_t VirtualClock::NowMs() { return now_.fetch_add(step_); }

std::int64_t VirtualClock::CalendarNowMs() {
    if (!hasCalendar_) return Clock::CalendarNowMs();
    return calendarOffsetMs_ + static_cast<std::int64_t>(now_.load());
}

void VirtualClock::SetCalendar(std::int64_t seconds) {
    calendarOffsetMs_ = seconds * 1000 - static_cast<std::int64_t>(now_.load());
    hasCalendar_ = true;
}

namespace {
SystemClock systemClock;
std::atomic<Clock*> current{&systemClock};
}  // namespace

Clock& CurrentClock() { return *current.load(); }

void SetCurrentClock(Clock* clock) { current.store(clock ? clock : &systemClock); }

}  // namespace pallix::platform
