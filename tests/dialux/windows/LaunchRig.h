// What the tests of Dialux's launch windows share: a simulated Dialux logger on an
// in-process line behind COM1, timed on a virtual clock that starts at 2024-01-15 12:00:00
// UTC, with Dialux's session on it and the header read from it; the desktop's message
// boxes and dialogs answered by a script; New York's time zone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "applets/common/LoggerTime.h"
#include "applets/common/ui/LostCommunicationsForm.h"
#include "applets/common/ui/QtAppletUi.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"
#include "platform/Clock.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxLogger.h"
#include "sim/DialuxMemory.h"
#include "tests/applets/HookedUi.h"
#include "tests/applets/TestPorts.h"
#include "tests/sim/SimPort.h"
#include "tests/support/Ends.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets::dialux::test {

// 2024-01-15 12:00:00 UTC in logger seconds (winter: New York is UTC-5).
inline constexpr std::uint32_t kWinterNoon = 758635200;

using pallix::applets::test::HookedUi;

class LaunchRig : public ::testing::Test {
  protected:
    LaunchRig() {
        clock.SetCalendar(LoggerTimeToCalTime(kWinterNoon));
        session.SetUi(&ui);
    }
    ~LaunchRig() override { session.AdvancedCom1.ComClose(); }

    // Puts a logger with this memory on the line, its clock 7 s behind the host's, and
    // reads its header.
    void Connect(const sim::DialuxImage& image = sim::DialuxImage()) {
        session.AdvancedCom1.ComClose();
        auto memory = sim::DialuxMemory::From(image.Build());
        ASSERT_TRUE(memory);
        logger = std::make_unique<sim::DialuxLogger>(*memory);
        logger->SetClock(kWinterNoon - 7);
        session.AdvancedCom1.SetPort(1);
        session.Link();
        session.AdvancedCom1.ComInit();
        ASSERT_TRUE(session.AdvancedCom1.Initialized());
        ASSERT_TRUE(ReadHeader(session, ui, header));
    }
    // The logger's memory from an address.
    std::string Memory(std::size_t at, std::size_t count) const {
        const auto& bytes = logger->Memory().Bytes();
        return std::string(bytes.begin(), bytes.end()).substr(at, count);
    }
    // The command letters the logger heard since the mark.
    std::string Letters(std::size_t from = 0) const {
        std::string letters;
        const auto& heard = logger->Commands();
        for (std::size_t i = from; i < heard.size(); ++i) letters += static_cast<char>(heard[i][0]);
        return letters;
    }
    // The texts of the desktop's message boxes so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& message : desktop.messages) texts.push_back(message.text.toStdString());
        return texts;
    }

    pallix::test::TzGuard zone{pallix::test::kEastern};
    platform::VirtualClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    std::unique_ptr<sim::DialuxLogger> logger;
    applets::test::ScopedPortMaker maker{[this] {
        auto port = std::make_unique<sim::SimPort>(clock, *logger);
        line = port.get();
        return port;
    }};
    sim::SimPort* line = nullptr;
    pallix::test::ScriptedUi desktop;
    platform::ScopedUi scopedDesktop{desktop};
    HookedUi ui;
    DialuxSession session;
    DialuxHeader header;
};

}  // namespace pallix::applets::dialux::test
