// Dialux's command set against the simulated Dialux logger: every command's request and
// its decoded answer, each command's tries and time limits, and what the command layer
// makes of each fault the logger can be told to make.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "applets/common/LoggerTime.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"
#include "datamodel/ByteOrder.h"
#include "tests/dialux/DialuxRig.h"

namespace pallix::applets::dialux {
namespace {

using sim::DialuxFaults;
using sim::DialuxImage;
using sim::DialuxLogger;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

class DialuxCommandsTest : public test::DialuxRig {
  protected:
    // The offset of the launch block in the logger's memory.
    std::uint32_t LaunchBlockAt() const {
        DialuxHeader header;
        header.FHeader = Memory().substr(0, 400);
        return static_cast<std::uint32_t>(header.LaunchBlockPos(0));
    }
};

TEST_F(DialuxCommandsTest, EveryCommandAsksAndDecodesWhatTheWireCarries) {
    logger->SetClock(0x12345678);
    logger->SetBattery(0xC8);
    logger->SetVersion(0x45);
    logger->SetModel({0x00, 0x02, 0x03, 0x09});
    logger->SetSensors([](std::uint32_t) { return sim::DialuxRecord{128, 47}; });
    const std::uint32_t block = LaunchBlockAt();

    ASSERT_TRUE(session.Identify());
    ASSERT_TRUE(session.ReadModel());
    EXPECT_EQ(session.FModel, (std::array<std::uint8_t, 4>{0x00, 0x02, 0x03, 0x09}));
    ASSERT_TRUE(session.ReadTemperature(false));
    EXPECT_EQ(session.FReadingText, "24.8");
    ASSERT_TRUE(session.ReadTemperature(true));
    EXPECT_EQ(session.FReadingText, "76.6");
    ASSERT_TRUE(session.ReadHumidity());
    EXPECT_EQ(session.FHumidityText, "47");
    ASSERT_TRUE(session.ReadBattery());
    EXPECT_EQ(session.FBatteryByte, 0xC8);
    ASSERT_TRUE(session.ReadVersionByte());
    EXPECT_EQ(session.FVersionByte, 0x45);
    // Version 69 and third model byte 3: the gauge shows the byte itself.
    EXPECT_EQ(session.BatteryPercent(), 0xC8);
    ASSERT_TRUE(session.ReadClock());
    EXPECT_EQ(session.LoggerClock(), 0x12345678u);
    ASSERT_TRUE(session.ReadDataPointer());
    EXPECT_EQ(session.FDataPointer, 400u);
    EXPECT_EQ(session.FDataPointerBits, 0u);
    ASSERT_TRUE(session.ReadMemory(0, 4));
    EXPECT_EQ(session.FMemoryPayload, "VEXO");
    ASSERT_TRUE(session.ReadMemory(0x1234, 256));
    EXPECT_EQ(session.FMemoryPayload, Memory().substr(0x1234, 256));
    ASSERT_TRUE(session.WriteMemory(block + 37, "Shed"));
    EXPECT_EQ(Memory().substr(block + 37, 4), "Shed");
    ASSERT_TRUE(session.ReadStateFlags());
    EXPECT_EQ(session.State(), LoggerState::ParametersLoaded);
    ASSERT_TRUE(session.SetClock());
    const auto now = DateTimeToLoggerTime(platform::TimeNow());
    ASSERT_TRUE(now);
    EXPECT_LE(*now - logger->ClockNow(), 1u);
    ASSERT_TRUE(session.StartLogging());
    ASSERT_TRUE(session.DriveAlertOutputHigh());
    EXPECT_EQ(logger->AlertOutput(), true);
    ASSERT_TRUE(session.DriveAlertOutputLow());
    EXPECT_EQ(logger->AlertOutput(), false);
    ASSERT_TRUE(session.SendRelease());
    ASSERT_TRUE(session.StopLogging());
    EXPECT_EQ(session.FLastReply.substr(3, 1), Bytes({0xBB}));

    const std::vector<std::string> expected = {
        "@", "A", Bytes({'C', 1}), Bytes({'C', 1}), Bytes({'C', 2}), "G", "T", "K", "M",
        Bytes({'E', 0, 0, 0, 4}),
        // A count of 256 goes as 0.
        Bytes({'E', 0, 0x12, 0x34, 0}),
        Bytes({'B', 0, static_cast<int>((block + 37) >> 8), static_cast<int>((block + 37) & 0xFF),
               4}) +
            "Shed",
        "O", "L" + Memory().substr(0, 0), "F", Bytes({'P', 1}), Bytes({'P', 0}), "I", "D"};
    std::vector<std::string> heard = Heard();
    ASSERT_EQ(heard.size(), expected.size());
    // The clock setting carries the host's now, checked above.
    ASSERT_EQ(heard[13].size(), 5u);
    heard[13] = "L";
    EXPECT_EQ(heard, expected);
}

TEST_F(DialuxCommandsTest, EachCommandHasItsTriesAndTimeLimits) {
    struct Case {
        const char* what;
        std::function<bool(DialuxSession&)> run;
        std::size_t tries;
        std::uint64_t startWait;  // nominal
    };
    const Case cases[] = {
        {"wake", [](DialuxSession& s) { return s.Identify(); }, 50, 100},
        {"write", [](DialuxSession& s) { return s.WriteMemory(500, "x"); }, 100, 60},
        {"reading", [](DialuxSession& s) { return s.ReadHumidity(); }, 50, 60},
        {"memory", [](DialuxSession& s) { return s.ReadMemory(0, 200); }, 100, 200},
        {"state", [](DialuxSession& s) { return s.ReadStateFlags(); }, 50, 60},
        {"version", [](DialuxSession& s) { return s.ReadVersionByte(); }, 50, 60},
    };
    logger->Faults().silent = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = FramesSent();
        const std::uint64_t start = clock.Peek();
        EXPECT_FALSE(c.run(session));
        const std::uint64_t took = clock.Peek() - start;
        EXPECT_EQ(FramesSent() - before, c.tries);
        EXPECT_EQ(session.LinkErrorText(), "Timeout error");
        // Each try waits twice its start time; the first may also drain what the last
        // transaction left, and the closing pause is twice 30 ms.
        EXPECT_GE(took, c.tries * 2 * c.startWait);
        EXPECT_LE(took, c.tries * (2 * c.startWait + 12) + 2 * 2 * c.startWait + 2000);
    }
    EXPECT_EQ(TimingOf('E').t2, 600u);
    EXPECT_EQ(TimingOf('B').t2, 200u);
    EXPECT_EQ(TimingOf('C').t2, 100u);
    EXPECT_EQ(TimingOf('@').t2, 100u);
    EXPECT_EQ(TimingOf('K').t2, 60u);
}

struct FaultCase {
    const char* what;
    DialuxFaults faults;
    std::function<bool(DialuxSession&)> run;
    bool ok;
    std::size_t frames;
    const char* text;  // the link's status text after it
};

TEST_F(DialuxCommandsTest, WhatEachFaultOfTheLoggerComesTo) {
    const auto battery = [](DialuxSession& s) { return s.ReadBattery(); };
    const auto read40 = [](DialuxSession& s) { return s.ReadMemory(0, 40); };
    const FaultCase cases[] = {
        {"a wrong echo is tried again",
         {.count = 1, .wrongEcho = true},
         battery,
         true,
         2,
         "No error"},
        {"wrong echoes to the last try",
         {.wrongEcho = true},
         battery,
         false,
         50,
         "Reply mismatch error"},
        {"a bad check is tried again", {.count = 1, .badFcs = true}, battery, true, 2, "No error"},
        {"a minor refusal is tried again",
         {.count = 1, .minorRefusal = 3},
         battery,
         true,
         2,
         "No error"},
        {"minor refusals to the last try",
         {.minorRefusal = 1},
         battery,
         false,
         50,
         "NAK error - CRC error"},
        {"a major refusal ends at once",
         {.majorRefusal = 9},
         battery,
         false,
         1,
         "NAK error - invalid command while logging"},
        {"a major refusal of another code is tried again",
         {.count = 1, .majorRefusal = 5},
         battery,
         true,
         2,
         "No error"},
        // A four-byte frame with a good check, and a reply without its data byte.
        {"a four-byte frame is tried again",
         {.count = 1, .shortBy = 4},
         battery,
         true,
         2,
         "No error"},
        {"a reply without its data is tried again",
         {.count = 1, .shortBy = 1},
         battery,
         true,
         2,
         "No error"},
        {"a memory read a byte short is tried again",
         {.count = 1, .shortBy = 1},
         read40,
         true,
         2,
         "No error"},
        {"a memory read a byte long is tried again",
         {.count = 1, .longBy = 1},
         read40,
         true,
         2,
         "No error"},
        {"memory reads never the count asked",
         {.longBy = 2},
         read40,
         false,
         100,
         "Reply mismatch error"},
        {"no reading",
         {.noReading = true},
         [](DialuxSession& s) { return s.ReadHumidity(); },
         false,
         1,
         "No error"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        logger->SetFaults(c.faults);
        const std::size_t before = FramesSent();
        session.FHumidityText = "old";
        EXPECT_EQ(c.run(session), c.ok);
        EXPECT_EQ(FramesSent() - before, c.frames);
        EXPECT_EQ(session.LinkErrorText(), c.text);
        if (c.ok) {
            EXPECT_FALSE(session.FLastReply.empty());
        }
        if (!c.ok && c.frames > 1) {
            EXPECT_TRUE(session.FLastReply.empty());
            EXPECT_FALSE(session.FLastBadReply.empty());
        }
        // A memory read takes exactly the count asked.
        if (!session.FMemoryPayload.empty()) {
            EXPECT_EQ(session.FMemoryPayload, Memory().substr(0, 40));
        }
        EXPECT_EQ(session.FHumidityText, "old");
        // What the fault leaves must not reach the next command.
        logger->SetFaults({});
        ASSERT_TRUE(session.ReadBattery());
    }
}

// A reply that comes after its time limit, once the request has been sent again, must not
// be taken for the answer to the next request. A slow logger answers each read after its
// start wait: the first try's answer serves the second try, whose own answer is still on
// its way when the next read begins.
TEST_F(DialuxCommandsTest, ALateReplyIsNotTakenForTheNextRequest) {
    logger->SetFaults({.command = 'E', .lateMs = 450});
    ASSERT_TRUE(session.ReadMemory(0, 200));
    EXPECT_EQ(session.FMemoryPayload, Memory().substr(0, 200));
    ASSERT_TRUE(session.ReadMemory(200, 200));
    EXPECT_EQ(session.FMemoryPayload, Memory().substr(200, 200));
}

TEST_F(DialuxCommandsTest, AnAbortEndsTheTransactionAndTheNextOneClearsIt) {
    logger->Faults().silent = true;
    ui.onTurn = [&](int turn) {
        if (turn == 5) session.FLink->Abort();
    };
    EXPECT_FALSE(session.ReadMemory(0, 16));
    EXPECT_EQ(FramesSent(), 1u);
    EXPECT_EQ(session.FLink->GetError(), TQserPort::kUserAbort);
    EXPECT_EQ(session.LinkErrorText(), "User abort");
    ui.onTurn = nullptr;
    logger->SetFaults({});
    EXPECT_TRUE(session.ReadMemory(0, 16));
}

TEST_F(DialuxCommandsTest, RequestsTheWireCannotCarryAreRefusedUnsent) {
    EXPECT_FALSE(session.ReadMemory(0, 257));
    EXPECT_FALSE(session.ReadMemory(0, 0));
    EXPECT_FALSE(session.ReadMemory(0x10000, 1));
    EXPECT_FALSE(session.ReadMemory(0xFFF0, 32));
    EXPECT_FALSE(session.WriteMemory(0x10000, "x"));
    EXPECT_FALSE(session.WriteMemory(500, ""));
    // Letter, address and count and the bytes are counted in one byte.
    EXPECT_FALSE(session.WriteMemory(500, std::string(251, 'x')));
    EXPECT_EQ(FramesSent(), 0u);
    EXPECT_EQ(session.LinkErrorText(), "Request out of range");
    ASSERT_TRUE(session.WriteMemory(500, std::string(250, 'x')));
    EXPECT_EQ(Memory().substr(500, 250), std::string(250, 'x'));
    EXPECT_EQ(session.LinkErrorText(), "No error");
}

// The state byte's bits 0 and 2 name four states, whose texts the status window shows;
// bits 1 and 7 are kept but change nothing.
TEST(DialuxStateTest, TheStateBitsAndTheirTexts) {
    const struct {
        bool bit0, bit2;
        LoggerState state;
        const char* text;
    } cases[] = {
        {false, false, LoggerState::NotLaunched, "Logger is not launched"},
        {false, true, LoggerState::ParametersLoaded, "Logger parameters loaded, awaiting launch"},
        {true, true, LoggerState::AwaitingStart, "Logger is launched and awaiting start time"},
        {true, false, LoggerState::Logging, "Logger is launched and logging data"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StateOf(c.bit0, c.bit2), c.state);
        EXPECT_STREQ(LaunchStatusText(c.state), c.text);
    }
}

// The logger goes through each state; the queries follow its state byte.
TEST_F(DialuxCommandsTest, TheQueriesFollowTheLoggersState) {
    logger->SetClock(1000);
    const std::uint32_t block = LaunchBlockAt();
    const auto queries = [&] {
        return std::vector<bool>{session.IsNotLaunched(), session.IsOnHold(),
                                 session.IsAwaitingStart(), session.IsLogging()};
    };
    EXPECT_EQ(queries(), (std::vector<bool>{true, false, false, false}));
    // A start time an hour on: loaded, then started and waiting for it.
    std::string start(4, '\0');
    PutU32BE(1000 + 3600, reinterpret_cast<std::uint8_t*>(start.data()));
    ASSERT_TRUE(session.WriteMemory(block + 8, start));
    EXPECT_EQ(queries(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(logger->StateFlags(), DialuxLogger::kLoaded);
    ASSERT_TRUE(session.StartLogging());
    EXPECT_EQ(queries(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(logger->StateFlags(), DialuxLogger::kLoaded | DialuxLogger::kLogging);
    clock.Advance(3601 * 1000);
    EXPECT_EQ(queries(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(session.State(), LoggerState::Logging);
    // Starting again while it logs is refused.
    EXPECT_FALSE(session.StartLogging());
    EXPECT_EQ(session.LinkErrorText(), "NAK error - invalid command while logging");

    logger->Faults().silent = true;
    EXPECT_FALSE(session.IsLogging());
    EXPECT_FALSE(session.IsNotLaunched());
}

TEST_F(DialuxCommandsTest, ContactWakesTheLoggerAndReadsItsModel) {
    ASSERT_TRUE(session.ContactLogger());
    EXPECT_EQ(session.FModel[1], kDialuxModel);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"@", "A"}));
    // A logger that answers the wake but not the model query is still found.
    logger->SetFaults({.command = 'A', .silent = true});
    session.FModel = {};
    EXPECT_TRUE(session.ContactLogger());
    EXPECT_EQ(session.FModel[1], 0);
    logger->SetFaults({.silent = true});
    EXPECT_FALSE(session.ContactLogger());
}

// The port opens at 38400 baud with two stop bits and never raises DTR or RTS.
TEST_F(DialuxCommandsTest, OpeningThePortSetsTheLineAndLeavesTheModemLinesLow) {
    ASSERT_TRUE(session.Identify());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Settings(), (LineSettings{38400, 8, 'N', 2}));
    for (const sim::SimPort::LineEvent& event : line->LineEvents()) {
        EXPECT_FALSE(event.dtr);
        EXPECT_FALSE(event.rts);
    }
}

TEST(DialuxConversionTest, ReadingsLimitsAndBattery) {
    EXPECT_EQ(RawToTemperature(128, false), "24.8");
    EXPECT_EQ(RawToTemperature(128, true), "76.6");
    EXPECT_EQ(RawToTemperature(100, false), "36.1");
    EXPECT_EQ(RawToTemperature(100, true), "97.0");
    EXPECT_NEAR(RawToDegrees(128, false), 24.786, 1e-3);
    EXPECT_EQ(LimitToCelsiusText(128), "25.2");
    EXPECT_EQ(LimitToFahrenheitText(128), "77.4");
    EXPECT_NEAR(LimitToDegrees(128, false), 25.174, 1e-3);
    EXPECT_EQ(LimitToCelsiusText(0), LimitToCelsiusText(1));
    EXPECT_EQ(LimitToFahrenheitText(0), LimitToFahrenheitText(1));

    const std::array<std::uint8_t, 4> model{0, 2, 3, 0};
    const std::array<std::uint8_t, 4> newModel{0, 2, 4, 0};
    const std::pair<int, int> scale[] = {{0, 0},    {144, 0},  {145, 0},   {146, 1},
                                         {200, 68}, {224, 98}, {225, 100}, {255, 100}};
    for (const auto& [byte, percent] : scale) {
        EXPECT_EQ(BatteryLevel(static_cast<std::uint8_t>(byte), 70, model), percent) << byte;
        EXPECT_EQ(BatteryLevel(static_cast<std::uint8_t>(byte), 0, newModel), percent) << byte;
        EXPECT_EQ(BatteryLevel(static_cast<std::uint8_t>(byte), 69, model), byte) << byte;
    }
}

}  // namespace
}  // namespace pallix::applets::dialux
