/*
 * Runs LoggerIDer against simulated loggers on a virtual clock to check how it finds out what is
 * attached to a serial line. A test usually builds a simulated logger, passes it to the fixture's
 * Identify, then looks at the return code, the identity, the port and what the logger heard. The
 * remembered dialect is static state that outlives a LoggerIDer and decides which of the two
 * probes goes first next time. It therefore has to be reset wherever a test expects the default
 * order.
 */
#include <gtest/gtest.h>

#include "devices/LoggerIDer.h"
#include "devices/LoggerIO.h"
#include "platform/Clock.h"
#include "sim/AckLogger.h"
#include "sim/ClassicLogger.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"

namespace pallix {
namespace {

using sim::AckLogger;
using sim::ClassicLogger;
using test::ClassicImage;

class LoggerIDerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        IOPort::ResetMilliseconds();
        LoggerIDer::ResetRememberedDialect();
    }
    void TearDown() override { LoggerIDer::ResetRememberedDialect(); }

    // Identifies whatever logger is given; the port is kept for a look afterwards.
    int Identify(sim::SimLogger& logger, LoggerIDer::Identity& identity) {
        // The LoggerIDer owns the port, so the raw pointer in port lasts only until the next call
        // replaces ider. Read the port's state before identifying another logger.
        auto simPort = std::make_unique<sim::SimPort>(clock, logger);
        port = simPort.get();
        ider = std::make_unique<LoggerIDer>(std::move(simPort));
        return ider->Identify(1, identity);
    }

    // The clock is declared before ider so that it is destroyed after it: the port inside ider was
    // built on this clock.
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    sim::SimPort* port = nullptr;
    std::unique_ptr<LoggerIDer> ider;
};

TEST_F(LoggerIDerTest, ClassicLoggerAnswersWithTypeAndModel) {
    ClassicLogger logger(ClassicImage(1, 0).Version(0x0107).Build());
    LoggerIDer::Identity identity;
    ASSERT_EQ(Identify(logger, identity), kDeviceOk);
    EXPECT_EQ(identity.type, 1);
    EXPECT_EQ(identity.model, 7);
    EXPECT_EQ(identity.channels, 1);
    EXPECT_EQ(LoggerIDer::GetRememberedDialect(), LoggerIDer::kClassic);
    // The port must be closed on success too, or nothing else could open it to talk to the logger
    // just found.
    EXPECT_FALSE(port->IsOpen());
    EXPECT_TRUE(logger.Breaks().empty());
    EXPECT_EQ(port->Settings(), (LineSettings{1200, 8, 'N', 2}));
}

TEST_F(LoggerIDerTest, AcknowledgedDeviceReportsChannelsAndFlags) {
    struct Case {
        std::uint8_t type;
        std::uint8_t flagByte;
        std::uint16_t channels;
        std::uint8_t flags;
    };
    // The flags are the top two bits of the flag byte: 0x80 gives 2, 0x40 gives 1 and 0xC0 gives
    // 3. In 0xCB (1100 1011) the low two bits give 3 channels, and bit 3, though set, does not add
    // to them. Low bits of zero still count as one channel. Type 11 reports flags 0 for the same
    // 0xC0 that gives type 9 flags 3.
    for (const Case c : {Case{6, 0x80, 1, 2}, Case{7, 0x40, 1, 1}, Case{8, 0xCB, 3, 3},
                         Case{9, 0xC0, 1, 3}, Case{11, 0xC0, 1, 0}}) {
        // SetUp runs once per test, not per case, so without this the second case would start with
        // the acknowledged dialect remembered.
        LoggerIDer::ResetRememberedDialect();
        AckLogger logger(AckLogger::Mode::kAnswering, AckLogger::Identity(4, c.type, c.flagByte));
        LoggerIDer::Identity identity;
        ASSERT_EQ(Identify(logger, identity), kDeviceOk) << int{c.type};
        EXPECT_EQ(identity.type, c.type);
        EXPECT_EQ(identity.model, 4);
        EXPECT_EQ(identity.channels, c.channels) << int{c.type};
        EXPECT_EQ(identity.flags, c.flags) << int{c.type};
        EXPECT_EQ(LoggerIDer::GetRememberedDialect(), LoggerIDer::kAcknowledged);
        EXPECT_FALSE(port->IsOpen());
    }
}

TEST_F(LoggerIDerTest, RepliesThatAreWrongGiveTheirCodes) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> reply;
        AckLogger::Mode mode;
        int code;
    };
    // A reply is a count, that many bytes, then 0xFF. {2, 1, 6, 0xFF} is well formed but has no
    // room for the flags, while {5, 1, 6, 0} promises five bytes and delivers three, so it ends
    // like silence rather than as an invalid byte.
    const Case cases[] = {
        {"busy", {}, AckLogger::Mode::kBusy, kLockedInLaunchMode},
        {"too short for model, type and flags",
         {2, 1, 6, 0xFF},
         AckLogger::Mode::kAnswering,
         kInvalidByte},
        {"empty", {0, 0xFF}, AckLogger::Mode::kAnswering, kInvalidByte},
        {"no closing 0xFF", {3, 1, 6, 0, 0x00}, AckLogger::Mode::kAnswering, kInvalidByte},
        {"cut short", {5, 1, 6, 0}, AckLogger::Mode::kAnswering, kLoggerNotFound},
        {"silent", {}, AckLogger::Mode::kSilent, kLoggerNotFound},
    };
    for (const Case& c : cases) {
        LoggerIDer::ResetRememberedDialect();
        AckLogger logger(c.mode, c.reply);
        LoggerIDer::Identity identity;
        EXPECT_EQ(Identify(logger, identity), c.code) << c.what;
        EXPECT_FALSE(port->IsOpen()) << c.what;
    }
}

TEST_F(LoggerIDerTest, ClassicIdentityCountOutsideFourToFiftyIsInvalid) {
    // These are the nearest values on either side of the accepted range, so an off-by-one in
    // either limit shows up here.
    for (const std::uint8_t count : {3, 51}) {
        sim::ClassicFaults faults;
        faults.identityCount = count;
        ClassicLogger logger(ClassicImage(1, 0).Build(), faults);
        LoggerIDer::Identity identity;
        EXPECT_EQ(Identify(logger, identity), kInvalidByte) << int{count};
    }
}

TEST_F(LoggerIDerTest, NothingAttachedTriesBothDialectsAndSendsALongBreak) {
    AckLogger nothing(AckLogger::Mode::kSilent);
    LoggerIDer::Identity identity;
    EXPECT_EQ(Identify(nothing, identity), kLoggerNotFound);
    // The single break belongs to the acknowledged probe: a classic logger found at the first try
    // sees none.
    ASSERT_EQ(nothing.Breaks().size(), 1u);
    EXPECT_EQ(nothing.Breaks()[0], 3000u);
    EXPECT_EQ(LoggerIDer::GetRememberedDialect(), LoggerIDer::kClassic);
}

TEST_F(LoggerIDerTest, LoopBackLineEndsTheClassicProbeAfter256Echoes) {
    AckLogger loopBack(AckLogger::Mode::kLoopBack);
    auto line = std::make_unique<sim::SimPort>(clock, loopBack);
    sim::SimPort* p = line.get();
    LoggerIDer probe(std::move(line));
    // ProbeClassic is called directly here, so the test does the opening, line settings and
    // timeout itself.
    ASSERT_EQ(p->Open(1, 8192, 512), IOPort::kOk);
    ASSERT_EQ(p->SetParams(1200, 8, 0, 2), IOPort::kOk);
    p->SetTimeout(300);
    EXPECT_EQ(probe.ProbeClassic(), kExtraBytes);
    // The 256 echoes plus one more byte make the lower limit of 257; the upper one leaves room for
    // five others but still proves that the probe stops.
    EXPECT_GE(loopBack.Heard().size(), 257u);
    EXPECT_LE(loopBack.Heard().size(), 262u);
}

TEST_F(LoggerIDerTest, RememberedDialectDecidesWhichProbeGoesFirst) {
    AckLogger ack(AckLogger::Mode::kAnswering, AckLogger::Identity(2, 7, 0));
    LoggerIDer::Identity identity;
    ASSERT_EQ(Identify(ack, identity), kDeviceOk);
    // The rest of the test depends on this state, which survives although each Identify call
    // builds a new LoggerIDer.
    ASSERT_EQ(LoggerIDer::GetRememberedDialect(), LoggerIDer::kAcknowledged);

    // The acknowledged probe fails on a classic logger, with its long break, before the
    // classic probe finds it.
    ClassicLogger classic(ClassicImage(2, 0).Build());
    ASSERT_EQ(Identify(classic, identity), kDeviceOk);
    EXPECT_EQ(identity.type, 2);
    EXPECT_EQ(classic.Breaks().size(), 1u);
    EXPECT_EQ(LoggerIDer::GetRememberedDialect(), LoggerIDer::kClassic);

    // Classic first again: no break this time.
    ClassicLogger again(ClassicImage(1, 0).Build());
    ASSERT_EQ(Identify(again, identity), kDeviceOk);
    EXPECT_TRUE(again.Breaks().empty());
}

TEST_F(LoggerIDerTest, PortTroubleAndRestlessLinesAreReported) {
    AckLogger nothing(AckLogger::Mode::kSilent);
    LoggerIDer::Identity identity;
    auto failing = std::make_unique<sim::SimPort>(clock, nothing);
    failing->FailOpen(true);
    EXPECT_EQ(LoggerIDer(std::move(failing)).Identify(1, identity), kPortError);

    auto refusing = std::make_unique<sim::SimPort>(clock, nothing);
    sim::SimPort* refusingPort = refusing.get();
    // Opening succeeds and only the configuration fails, so this path has an open port to close
    // before it returns.
    refusing->FailConfigure(true);
    LoggerIDer refused(std::move(refusing));
    EXPECT_EQ(refused.Identify(1, identity), kPortError);
    EXPECT_FALSE(refusingPort->IsOpen());

    sim::ClassicFaults faults;
    faults.chatter = 100;
    ClassicLogger chatty(ClassicImage(1, 0).Build(), faults);
    EXPECT_EQ(Identify(chatty, identity), kExtraBytes);
    EXPECT_FALSE(port->IsOpen());
}

}  // namespace
}  // namespace pallix
