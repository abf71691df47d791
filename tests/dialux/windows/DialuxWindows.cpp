/*
 * Prepares a simulated logger in the middle of a logging run and the main window that talks to it.
 * SetUp sets the calendar and hands the default image to UseLogger, which replaces the logger;
 * Main builds the window on the first call and returns the same one afterwards. The order matters:
 * the window's port is closed before its logger is replaced, and the window is destroyed before
 * the logger, so that it never talks to one that is gone.
 */
#include "tests/dialux/windows/DialuxWindows.h"

#include "applets/common/LoggerTime.h"
#include "sim/DialuxMemory.h"

namespace pallix::applets::dialux::test {

sim::DialuxImage LoggingImage() {
    constexpr std::uint32_t kStart = kWinterNoon - 2 * 3600 + 300;
    std::vector<sim::DialuxRecord> records;
    for (std::uint32_t i = 0; i < 12; ++i)
        records.push_back(sim::DialuxLogger::OfficeReading(kStart + i * 600));
    sim::DialuxImage image;
    image.Serial(630042)
        .Description("Archive room")
        .UtcOffsetMinutes(-300)
        .LoadTime(kStart - 60)
        .LaunchTime(kStart)
        .StartTime(kStart)
        .Interval(600)
        .Wrap(true);
    return image.Records(std::move(records));
}

DialuxWindowTest::DialuxWindowTest() : AppletWindowTest("Dialux") { openPorts = {1, 2, 3, 6}; }

void DialuxWindowTest::SetUp() {
    AppletWindowTest::SetUp();
    clock.SetCalendar(LoggerTimeToCalTime(kWinterNoon));
    UseLogger(LoggingImage());
}

void DialuxWindowTest::TearDown() {
    main_.reset();
    AppletWindowTest::TearDown();
}

void DialuxWindowTest::UseLogger(const sim::DialuxImage& image) {
    auto memory = sim::DialuxMemory::From(image.Build());
    ASSERT_TRUE(memory) << "the image is no memory the logger serves";
    // The line to the old logger goes with it.
    if (main_) main_->AdvancedCom1.ComClose();
    dialux = std::make_unique<sim::DialuxLogger>(*memory);
    dialux->SetClock(kWinterNoon);
    dialux->Resume();
    logger = dialux.get();
}

TMain& DialuxWindowTest::Main() {
    if (!main_) {
        auto ui = std::make_unique<applets::test::HookedUi>();
        // Taken before the move gives the object to the window; from then on the pointer is good
        // only as long as the window lives.
        hooks = ui.get();
        main_ = std::make_unique<TMain>(QStringList{}, nullptr, std::move(ui));
        EXPECT_TRUE(main_->OpenPort("COM1"));
    }
    return *main_;
}

std::vector<std::string> DialuxWindowTest::HeardFrom(std::size_t n) const {
    std::vector<std::string> letters;
    const auto& commands = dialux->Commands();
    for (std::size_t i = n; i < commands.size(); ++i) {
        std::string letter(1, static_cast<char>(commands[i].at(0)));
        if (letter == "C" && commands[i].size() > 1) letter += std::to_string(commands[i][1]);
        letters.push_back(letter);
    }
    return letters;
}

}  // namespace pallix::applets::dialux::test
