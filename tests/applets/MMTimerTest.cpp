#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "applets/common/MMTimer.h"

namespace pallix::applets {
namespace {

using namespace std::chrono_literals;

TEST(MMTimerTest, TicksOnlyWhileEnabledAndReportsAFailedStartOnce) {
    TMMTimer timer;
    EXPECT_EQ(timer.Interval(), 10);
    EXPECT_EQ(timer.Accuracy(), 5u);
    EXPECT_EQ(timer.MinPeriod(), 1u);
    std::atomic<int> ticks{0};
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(2);
    timer.SetEnabled(true);
    // A busy machine may hold the timer's thread back for a while: wait for the ticks, not
    // for a fixed time.
    const auto bound = std::chrono::steady_clock::now() + 60s;
    while (ticks < 3 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(1ms);
    timer.SetEnabled(false);
    const int seen = ticks;
    EXPECT_GE(seen, 3);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, seen);

    int errors = 0;
    timer.OnError = [&] { ++errors; };
    timer.SetInterval(0);
    timer.SetEnabled(true);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(timer.GetIsReady());
    EXPECT_TRUE(timer.GetIsReady());
}

}  // namespace
}  // namespace pallix::applets
