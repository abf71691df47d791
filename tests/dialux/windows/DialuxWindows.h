// What the tests of Dialux's windows share: the applets' window fixture with Dialux's
// settings key, a simulated Dialux logger behind COM1, 2, 3 and 6 on a virtual clock whose
// calendar reads a winter noon, and Dialux's main window on COM1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "applets/dialux/ui/MainForm.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxLogger.h"
#include "tests/applets/AppletWindows.h"

namespace pallix::applets::dialux::test {

// 2024-01-15 12:00:00 UTC in logger seconds (winter: New York is UTC-5).
inline constexpr std::uint32_t kWinterNoon = 758635200;

// A logger logging both sensors every ten minutes since 10:05 UTC on the winter noon's
// day, wrapping, its launch made in New York: twelve records taken by noon, the next due
// at 12:05.
sim::DialuxImage LoggingImage();

class DialuxWindowTest : public applets::test::AppletWindowTest {
  protected:
    DialuxWindowTest();
    void SetUp() override;
    void TearDown() override;

    // A new logger with the image's memory, its clock at the winter noon; the main window's
    // port closes.
    void UseLogger(const sim::DialuxImage& image);
    // The main window with COM1 open, its message loop hooked.
    TMain& Main();
    // The commands the logger heard from the n-th on, by their letters ("C1" for a reading
    // of sensor 1).
    std::vector<std::string> HeardFrom(std::size_t n) const;
    std::size_t HeardCount() const { return dialux->Commands().size(); }

    std::unique_ptr<sim::DialuxLogger> dialux;
    // The main window's message loop.
    applets::test::HookedUi* hooks = nullptr;

  private:
    std::unique_ptr<TMain> main_;
};

}  // namespace pallix::applets::dialux::test
