#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "devices/ui/QtDeviceUi.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

// While a logger is being found the window must keep painting: the step runs on a worker
// and the window thread goes on serving its events until the step is done.
TEST(QtDeviceUi, AStepThatTalksToALoggerLeavesTheWindowThreadServingEvents) {
    QtDeviceUi ui;
    std::atomic<bool> served{false};
    QTimer::singleShot(20, [&] { served = true; });
    std::thread::id stepThread;
    bool servedDuringStep = false;
    ui.RunWhileWaiting([&] {
        stepThread = std::this_thread::get_id();
        for (int i = 0; i < 6000 && !served; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        servedDuringStep = served;
    });
    EXPECT_NE(stepThread, std::this_thread::get_id());
    EXPECT_TRUE(servedDuringStep);
}

TEST(QtDeviceUi, AStepIsWaitedForEvenWhenItEndsAtOnce) {
    QtDeviceUi ui;
    int runs = 0;
    for (int i = 0; i < 50; ++i) ui.RunWhileWaiting([&] { ++runs; });
    EXPECT_EQ(runs, 50);
}

}  // namespace
}  // namespace pallix
