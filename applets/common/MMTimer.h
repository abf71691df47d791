// A periodic timer component: while enabled it calls OnTimer every Interval ms on a
// thread of its own, as the system's multimedia timer calls back on its timer thread.
// Assign the handlers before enabling it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pallix::applets {

class TMMTimer {
  public:
    using Event = std::function<void()>;

    // The periods the timer offers, in ms.
    static constexpr unsigned kMinPeriod = 1;
    static constexpr unsigned kMaxPeriod = 1000000;

    TMMTimer();
    ~TMMTimer();
    TMMTimer(const TMMTimer&) = delete;
    TMMTimer& operator=(const TMMTimer&) = delete;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Interval() const { return FInterval; }
    void SetInterval(int value);
    unsigned Accuracy() const { return FAccuracy; }
    void SetAccuracy(unsigned value);
    // False once after a start failed.
    bool GetIsReady();
    Event OnTimer;
    Event OnError;

    void UpdateCaps();
    unsigned MinPeriod() const { return FMinPeriod; }
    unsigned MaxPeriod() const { return FMaxPeriod; }
    // The system's timer periods; false when it has no timer to offer.
    static bool ReadCaps(unsigned& minPeriod, unsigned& maxPeriod);

  private:
    void PrepareMMTimer(int period);
    void UnprepareMMTimer();
    void Fail();

    bool FEnabled = false;
    int FInterval = 10;
    unsigned FAccuracy = 5;
    bool FIsReady = true;
    unsigned FMinPeriod = 0;
    unsigned FMaxPeriod = 0;
    std::thread FTimer;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
};

}  // namespace pallix::applets
