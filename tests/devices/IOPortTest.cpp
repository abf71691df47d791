/*
 * Tests a serial port's waiting, reading, writing, line settings and break on a virtual clock, so
 * that waits are measured in simulated milliseconds. The fixture opens a simulated port at 1200
 * baud against a silent logger; a test queues bytes with Inject or Every, calls the port and
 * compares the clock before and after. A reading the port takes moves the clock on by 1 ms, so
 * many expected times carry a little extra. ParseLineDefinition needs no port and is tested from a
 * table.
 */
#include <gtest/gtest.h>

#include "devices/IOPort.h"
#include "platform/Clock.h"
#include "sim/AckLogger.h"
#include "tests/sim/SimPort.h"

namespace pallix {
namespace {

using sim::AckLogger;
using sim::SimPort;

// A port on a line where nothing answers; bytes arrive only when a test injects them.
class IOPortTest : public ::testing::Test {
  protected:
    // The millisecond count is reset through the class, not through a port, so one test's count
    // could otherwise reach the next. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        IOPort::ResetMilliseconds();
        ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
        ASSERT_EQ(port.SetParams(1200, 8, 0, 2), IOPort::kOk);
    }
    // Peek leaves the clock where it is, so measuring a wait adds nothing to it.
    std::uint64_t Now() const { return clock.Peek(); }
    // One byte every period ms from atMs, count times.
    void Every(std::uint64_t atMs, std::uint64_t period, int count) {
        for (int i = 0; i < count; ++i) port.Inject(atMs + i * period, {0x41});
    }

    // The order matters: the port is built from the clock and the logger above it, and is
    // destroyed before them.
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    AckLogger silent{AckLogger::Mode::kSilent};
    SimPort port{clock, silent};
};

TEST_F(IOPortTest, SleepLastsAtLeastSeventeenMilliseconds) {
    for (const auto& [asked, lasts] : {std::pair{0u, 17u}, {5u, 17u}, {17u, 17u}, {30u, 30u}}) {
        const std::uint64_t start = Now();
        port.Sleep(asked);
        EXPECT_EQ(Now() - start, lasts) << asked;
    }
}

TEST_F(IOPortTest, MillisecondsStartAtOneAndFollowEachClock) {
    EXPECT_EQ(port.GetMilliseconds(), 1u);
    // The first reading gave 1; these 99 ms and the 1 ms of the second reading make 101.
    clock.Advance(99);
    EXPECT_EQ(port.GetMilliseconds(), 101u);

    platform::VirtualClock other(5);
    platform::ScopedClock useOther(other);
    EXPECT_EQ(port.GetMilliseconds(), 1u);
}

TEST_F(IOPortTest, TimeoutsHoldAcrossThe32BitMillisecondBoundary) {
    // A 32-bit count would wrap here and end the wait at once or never.
    clock.Advance((std::uint64_t{1} << 32) - clock.Peek() - 100);
    port.GetMilliseconds();
    port.SetTimeout(300);
    const std::uint64_t start = Now();
    EXPECT_EQ(port.ReadByte(), -1);
    EXPECT_GE(Now() - start, 300u);
    EXPECT_LE(Now() - start, 305u);
}

TEST_F(IOPortTest, ReadThatTimesOutLeavesTheBytesQueued) {
    port.Inject(Now(), {1, 2, 3});
    port.SetTimeout(100);
    std::uint8_t buffer[4] = {};
    // The count goes in as the bytes wanted and comes out as the bytes read. Four are wanted and
    // three queued, so the read waits out its 100 ms.
    std::uint32_t count = 4;
    const std::uint64_t start = Now();
    EXPECT_EQ(port.Read(count, buffer), IOPort::kFailed);
    EXPECT_EQ(count, 0u);
    EXPECT_GE(Now() - start, 100u);
    EXPECT_EQ(port.GetBytesAvailable(), 3u);
    count = 3;
    EXPECT_EQ(port.Read(count, buffer), IOPort::kOk);
    EXPECT_EQ(buffer[2], 3);
}

TEST_F(IOPortTest, ReadByteWithNoTimeoutTakesOnlyWhatWaits) {
    port.SetTimeout(0);
    const std::uint64_t start = Now();
    EXPECT_EQ(port.ReadByte(), -1);
    EXPECT_LE(Now() - start, 2u);
    // 0xC3 has its top bit set and must come back as 195, not as a negative number like the -1 for
    // no byte.
    port.Inject(Now(), {0xC3});
    clock.Advance(10);
    EXPECT_EQ(port.ReadByte(), 0xC3);
}

TEST_F(IOPortTest, DrainReturnsTheLastByteOnceTheLineRests) {
    // One pause, and the reading that set the limit.
    const std::uint64_t start = Now();
    EXPECT_EQ(port.Drain(50, 1000), -1);
    EXPECT_EQ(Now() - start, 51u);

    port.Inject(Now(), {7, 8, 9});
    clock.Advance(30);
    EXPECT_EQ(port.Drain(50, 1000), 9);
    EXPECT_EQ(port.GetBytesAvailable(), 0u);
}

TEST_F(IOPortTest, DrainGivesUpOnALineThatNeverRests) {
    // Bytes 20 ms apart leave no 50 ms gap, and 1000 of them last 20 s, far past the 300 ms limit.
    Every(Now(), 20, 1000);
    const std::uint64_t start = Now();
    EXPECT_EQ(port.Drain(50, 300), IOPort::kNotQuiet);
    EXPECT_GE(Now() - start, 300u);
    EXPECT_LE(Now() - start, 380u);
}

TEST_F(IOPortTest, WaitQuietOnAQuietLineCostsOnePause) {
    const std::uint64_t start = Now();
    EXPECT_TRUE(port.WaitQuiet(50, 300));
    EXPECT_EQ(Now() - start, 51u);
}

TEST_F(IOPortTest, WaitQuietGivesUpOnALineThatKeepsTalking) {
    Every(Now(), 20, 1000);
    const std::uint64_t start = Now();
    EXPECT_FALSE(port.WaitQuiet(50, 300));
    EXPECT_GE(Now() - start, 300u);
    EXPECT_LE(Now() - start, 380u);
}

TEST_F(IOPortTest, WaitQuietEndsAPauseAfterTheLastByte) {
    const std::uint64_t first = Now() + 5;
    Every(first, 20, 5);
    const std::uint64_t lastByte = first + 4 * 20;
    EXPECT_TRUE(port.WaitQuiet(50, 300));
    EXPECT_GE(Now(), lastByte + 50);
    // The 105 ms allow for two pauses of 50, the one the last byte falls in and the quiet one
    // after it, and a few clock readings.
    EXPECT_LE(Now(), lastByte + 105);
    EXPECT_EQ(port.GetBytesAvailable(), 0u);
}

TEST_F(IOPortTest, WriteCountedSendsCountsAbove127) {
    std::vector<std::uint8_t> buffer(201, 0x33);
    // The first byte is the count and is not sent itself. Read as a signed byte, 200 would be -56.
    buffer[0] = 200;
    EXPECT_EQ(port.WriteCounted(buffer.data()), IOPort::kOk);
    EXPECT_EQ(port.Written().size(), 200u);
}

TEST_F(IOPortTest, SetParamsRefusesWhatItCannotStateAndKeepsTheLine) {
    const LineSettings before = port.Settings();
    // Each row has one refused value. The 9600 baud differs from the 1200 in force, so a setting
    // applied in part would show.
    for (const auto& [data, parity, stop] :
         {std::tuple{9, 0, 1}, {6, 0, 1}, {8, 2, 1}, {8, 0, 3}, {8, -1, 2}}) {
        EXPECT_EQ(port.SetParams(9600, data, parity, stop), IOPort::kFailed)
            << data << " " << parity << " " << stop;
        EXPECT_EQ(port.Settings(), before);
    }
    // Parity code 1 states odd parity, a definition the line accepts.
    ASSERT_EQ(port.SetParams(9600, 7, 1, 1), IOPort::kOk);
    EXPECT_EQ(port.Settings(), (LineSettings{9600, 7, 'O', 1}));
    EXPECT_EQ(port.Settings().BitsPerByte(), 10);
}

TEST(LineDefinition, ReadsWhatADefinitionStates) {
    struct Case {
        const char* text;
        std::optional<LineSettings> settings;
    };
    // A key left out takes its default: parity=S data=7 gives 1200 baud and 2 stop bits. One bad
    // part refuses the whole definition.
    const Case cases[] = {
        {"COM1: baud=1200 parity=N data=8 stop=2", LineSettings{1200, 8, 'N', 2}},
        {"COM9: baud=38400 parity=n data=8 stop=1", LineSettings{38400, 8, 'N', 1}},
        {"stop=1 BAUD=9600 parity=e data=7", LineSettings{9600, 7, 'E', 1}},
        {"baud=1200 parity=m", LineSettings{1200, 8, 'M', 2}},
        {"parity=S data=7", LineSettings{1200, 7, 'S', 2}},
        {"", LineSettings{}},
        {"COM1: baud=1200 parity=Y data=8 stop=2", std::nullopt},
        {"COM1: baud=12x0", std::nullopt},
        {"COM1: baud=0", std::nullopt},
        {"COM1: stop=1.5", std::nullopt},
        {"COM1: data=9", std::nullopt},
        {"COM1: baud=1200 xon=on", std::nullopt},
        {"COM1: baud=1200 COM2:", std::nullopt},
        {"1200,n,8,2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLineDefinition(c.text), c.settings) << c.text;
}

TEST_F(IOPortTest, BreakOfZeroStaysOnUntilCleared) {
    ASSERT_EQ(port.SendBreak(0), IOPort::kOk);
    EXPECT_TRUE(port.IsBreakOn());
    clock.Advance(40);
    EXPECT_TRUE(port.IsBreakOn());
    ASSERT_EQ(port.ClearBreak(), IOPort::kOk);
    EXPECT_FALSE(port.IsBreakOn());
    ASSERT_EQ(silent.Breaks().size(), 1u);
    EXPECT_GE(silent.Breaks()[0], 40u);

    // A break with a length is over when the call returns, so no ClearBreak follows.
    ASSERT_EQ(port.SendBreak(250), IOPort::kOk);
    EXPECT_FALSE(port.IsBreakOn());
    EXPECT_EQ(silent.Breaks().back(), 250u);
}

}  // namespace
}  // namespace pallix
