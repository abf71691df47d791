// Millisecond clock that every link times its waits against. Tests install a
// virtual clock so that a slow serial protocol runs at memory speed.
#pragma once

#include <atomic>
#include <cstdint>

namespace pallix::platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale; only differences mean anything.
    virtual std::uint64_t NowMs() = 0;
    // Waits at least ms milliseconds.
    virtual void SleepMs(std::uint64_t ms) = 0;
    // Milliseconds since 1970-01-01 00:00 UTC: the date and time a user sees on what is
    // made now.
    virtual std::int64_t CalendarNowMs();
    // The same in whole seconds.
    std::int64_t CalendarNow();
    // Whether the clock moves with real time by itself, so that a wait may sleep on the
    // system until its deadline; time that moves only when told has to be let pass.
    virtual bool MovesByItself() const { return false; }
};

// Real time from the monotonic system clock. A sleep never ends before its time; it may
// end a scheduler tick later, which the links' pauses allow for.
class SystemClock final : public Clock {
  public:
    std::uint64_t NowMs() override;
    void SleepMs(std::uint64_t ms) override;
    bool MovesByItself() const override { return true; }
};

// Time that only moves when told to: by Advance, by a sleep, or by a fixed
// step on every reading so that busy waits always make progress. A reader thread may
// read it while the window thread sleeps on it. Its calendar is the system's until a
// date is set; from then on it moves with the clock.
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(std::uint64_t start = 0, std::uint64_t stepPerReading = 0)
        : now_(start), step_(stepPerReading) {}
    std::uint64_t NowMs() override;
    void SleepMs(std::uint64_t ms) override { now_ += ms; }
    std::int64_t CalendarNowMs() override;
    void Advance(std::uint64_t ms) { now_ += ms; }
    void SetStepPerReading(std::uint64_t step) { step_ = step; }
    std::uint64_t Peek() const { return now_; }
    // The calendar reads seconds (since 1970 UTC) now.
    void SetCalendar(std::int64_t seconds);

  private:
    std::atomic<std::uint64_t> now_;
    std::atomic<std::uint64_t> step_;
    std::atomic<bool> hasCalendar_{false};
    // The calendar in milliseconds less the clock's reading.
    std::atomic<std::int64_t> calendarOffsetMs_{0};
};

// The clock in force for the process; the system clock unless a test set another.
// Like every process-wide hook of the suite (the desktop services, the device dialogs),
// it is installed before any worker starts and read from any thread, so it is held
// atomically.
Clock& CurrentClock();
// Installs a clock (not owned) or, with nullptr, goes back to the system clock.
void SetCurrentClock(Clock* clock);

// Installs a clock for the lifetime of a scope.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& clock) : previous_(&CurrentClock()) { SetCurrentClock(&clock); }
    ~ScopedClock() { SetCurrentClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    Clock* previous_;
};

}  // namespace pallix::platform
