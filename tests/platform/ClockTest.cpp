/*
 * Checks a clock that tests can steer, the process-wide current clock behind CurrentClock(), and
 * the real clock's sleep. The installed clock is shared by the whole process, so each test must
 * leave the system clock in place when it ends. Nested ScopedClock objects do this by unwinding in
 * reverse order, each putting back the clock it found.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Clock.h"

namespace pallix::platform {
namespace {

TEST(ClockTest, VirtualClockMovesOnlyWhenTold) {
    VirtualClock clock(1000);
    EXPECT_EQ(clock.NowMs(), 1000u);
    EXPECT_EQ(clock.NowMs(), 1000u);
    clock.Advance(250);
    EXPECT_EQ(clock.NowMs(), 1250u);
    clock.SleepMs(300000);  // a five-minute wait takes no real time
    EXPECT_EQ(clock.NowMs(), 301250u);
}

TEST(ClockTest, VirtualClockStepsOnEveryReadingButNotOnPeek) {
    VirtualClock clock(0, 5);
    EXPECT_EQ(clock.NowMs(), 0u);
    EXPECT_EQ(clock.NowMs(), 5u);
    EXPECT_EQ(clock.Peek(), 10u);
    EXPECT_EQ(clock.Peek(), 10u);

    // A busy wait against the stepping clock ends by itself.
    const std::uint64_t end = clock.NowMs() + 100;
    int readings = 0;
    while (clock.NowMs() < end) ++readings;
    // The readings so far were 0 and 5, and end took 10, which makes it 110. The loop then counts
    // 15, 20 and so on up to 105, which is 19 readings, and 110 ends it.
    EXPECT_EQ(readings, 19);

    clock.SetStepPerReading(0);
    EXPECT_EQ(clock.NowMs(), clock.NowMs());
}

TEST(ClockTest, ScopedClockInstallsAndRestores) {
    Clock* const system = &CurrentClock();
    ASSERT_NE(dynamic_cast<SystemClock*>(system), nullptr);
    VirtualClock outer(10), inner(20);
    {
        ScopedClock useOuter(outer);
        EXPECT_EQ(&CurrentClock(), &outer);
        {
            ScopedClock useInner(inner);
            EXPECT_EQ(CurrentClock().NowMs(), 20u);
        }
        EXPECT_EQ(&CurrentClock(), &outer);
    }
    EXPECT_EQ(&CurrentClock(), system);

    // Installing null brings back the system clock, so there is a current clock even after a
    // reset.
    SetCurrentClock(&outer);
    SetCurrentClock(nullptr);
    EXPECT_EQ(&CurrentClock(), system);
}

TEST(ClockTest, SystemSleepWaitsAtLeastTheTimeAsked) {
    SystemClock clock;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        clock.SleepMs(3);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3));
    }
}

}  // namespace
}  // namespace pallix::platform
