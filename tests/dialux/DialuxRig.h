// Dialux's session with a simulated Dialux logger on a line behind COM1, timed on a virtual
// clock, and a scripted window layer that keeps what it was asked to show.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "applets/dialux/LoggerFunctions.h"
#include "platform/Clock.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxLogger.h"
#include "sim/DialuxMemory.h"
#include "tests/applets/ScriptedUi.h"
#include "tests/applets/TestPorts.h"
#include "tests/sim/SimPort.h"

namespace pallix::applets::dialux::test {

inline std::unique_ptr<sim::DialuxLogger> MakeLogger(const sim::DialuxImage& image = {},
                                                     sim::DialuxFaults faults = {}) {
    auto memory = sim::DialuxMemory::From(image.Build());
    if (!memory) {
        ADD_FAILURE() << "the image is no memory the logger serves";
        memory = sim::DialuxMemory::From(sim::DialuxImage().Build());
    }
    return std::make_unique<sim::DialuxLogger>(*memory, faults);
}

// Bytes of a text, for comparing with what the wire carried.
inline std::vector<std::uint8_t> Wire(const std::string& bytes) {
    return {bytes.begin(), bytes.end()};
}

class DialuxRig : public ::testing::Test {
  protected:
    DialuxRig() { session.SetUi(&ui); }
    // Frames the host wrote.
    std::size_t FramesSent() const {
        if (!line) return 0;
        const std::vector<std::uint8_t> wire = line->Written();
        return static_cast<std::size_t>(std::count(wire.begin(), wire.end(), 0xFD));
    }
    // The memory the logger keeps, as a string.
    std::string Memory() const {
        const auto& bytes = logger->Memory().Bytes();
        return {bytes.begin(), bytes.end()};
    }
    // The commands the logger heard, letters and arguments.
    std::vector<std::string> Heard() const {
        std::vector<std::string> heard;
        for (const auto& command : logger->Commands())
            heard.emplace_back(command.begin(), command.end());
        return heard;
    }

    platform::VirtualClock clock{1000};
    platform::ScopedClock scoped{clock};
    std::unique_ptr<sim::DialuxLogger> logger = MakeLogger();
    sim::SimPort* line = nullptr;
    applets::test::ScopedPortMaker maker{[this] {
        auto port = std::make_unique<sim::SimPort>(clock, *logger);
        line = port.get();
        return port;
    }};
    applets::test::ScriptedUi ui;
    DialuxSession session;
};

}  // namespace pallix::applets::dialux::test
