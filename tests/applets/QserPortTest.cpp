#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "applets/common/QserPort.h"
#include "platform/Clock.h"
#include "tests/applets/CresselPeer.h"
#include "tests/applets/ScriptedUi.h"
#include "tests/applets/TestPorts.h"
#include "tests/sim/SimPort.h"
#include "tests/support/Pseudoterminal.h"

namespace pallix::applets {
namespace {

std::string Hex(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// A reply body of n bytes in all (start to end byte) with a good check.
std::string GoodFrame(std::size_t n, std::uint8_t echo = 0xBF) {
    std::string body = Hex({0x01, 0x02, 0x03, 0x04, 0x10, echo});
    body.resize(n - 4, 'd');
    return test::CresselPeer::HeldFrame(body);
}

// A refusal with no room for its code whose check byte, at the code's position, reads 9.
std::string ShortRefusalWhoseCheckReadsAsCode9() {
    for (int n = 0; n < 0x10000; ++n) {
        const std::string frame =
            test::CresselPeer::HeldFrame(Hex({1, 2, 3, 4, n >> 8, 0xFF, n & 0xFF}));
        if (frame[8] == 9) return frame;
    }
    return "";
}

// The link on a silent line behind COM1, timed on a virtual clock.
class QserPortTest : public ::testing::Test {
  protected:
    QserPortTest() {
        peer.script = [](const test::CresselPeer::Request&) { return std::nullopt; };
        com.SetBaud(57600);
        com.SetStopBits(TStopBits::s2);
        link.SetUi(&ui);
    }
    void Feed(const std::string& chunk) { link.PacketReceived(chunk); }
    std::uint64_t Timed(const std::function<void()>& f) {
        const std::uint64_t start = clock.Peek();
        f();
        return clock.Peek() - start;
    }

    platform::VirtualClock clock{1000};
    platform::ScopedClock scoped{clock};
    test::CresselPeer peer;
    std::atomic<bool> readsFail{false};
    bool portMissing = false;
    bool portBroken = false;
    int portsMade = 0;
    test::ScopedPortMaker maker{[this]() -> std::unique_ptr<IOPort> {
        ++portsMade;
        if (portMissing || portBroken)
            return std::make_unique<test::BrokenPort>(portMissing, readsFail);
        return std::make_unique<sim::SimPort>(clock, peer);
    }};
    TAdvancedCom com;
    TMMTimer timer;
    test::ScriptedUi ui;
    TQserPort link{com, timer};
};

struct DecoderCase {
    const char* what;
    std::vector<std::string> chunks;
    std::string frame;
    bool startSeen;
    bool endSeen;
};

TEST_F(QserPortTest, TheDecoderAssemblesFramesFromChunks) {
    const DecoderCase cases[] = {
        {"bytes before the start go, bytes after the end go",
         {Hex({0xFF, 0xFF, 0xC0, 0x01}), Hex({0xFD, 0x22})},
         Hex({0xC0, 0x01, 0xFD}),
         true,
         true},
        {"a second end byte is kept",
         {Hex({0xC0, 0x01, 0xFD, 0xFD})},
         Hex({0xC0, 0x01, 0xFD, 0xFD}),
         true,
         true},
        {"a later start begins anew",
         {Hex({0xC0, 0x01, 0xFD, 0x22, 0xC0, 0x02})},
         Hex({0xC0, 0x02}),
         true,
         false},
        {"7D 5D is 7D", {Hex({0xC0, 0x7D, 0x5D})}, Hex({0xC0, 0x7D}), true, false},
        {"7D E0 is C0", {Hex({0xC0, 0x7D, 0xE0})}, Hex({0xC0, 0xC0}), true, false},
        {"7D DD is FD", {Hex({0xC0, 0x7D, 0xDD})}, Hex({0xC0, 0xFD}), true, false},
        {"an escape across chunks",
         {Hex({0xC0, 0x01, 0x7D}), Hex({0x5D, 0xFD})},
         Hex({0xC0, 0x01, 0x7D, 0xFD}),
         true,
         true},
        {"an end before any start is a plain byte",
         {Hex({0xFD, 0x01, 0xC0, 0x02, 0xFD})},
         Hex({0xC0, 0x02, 0xFD}),
         true,
         true},
        {"an escaped byte after the end is kept",
         {Hex({0xC0, 0x01, 0xFD, 0x7D, 0x5D})},
         Hex({0xC0, 0x01, 0xFD, 0x7D}),
         true,
         true},
        {"no start yet", {Hex({0x01, 0x02})}, Hex({0x01, 0x02}), false, false},
    };
    for (const DecoderCase& c : cases) {
        SCOPED_TRACE(c.what);
        link.ResetReply();
        for (const std::string& chunk : c.chunks) Feed(chunk);
        EXPECT_EQ(link.Received(), c.frame);
        EXPECT_EQ(link.EndSeen(), c.endSeen);
    }
}

// An endless frame stops growing one byte past the longest, and is reported as overlong.
TEST_F(QserPortTest, AnOverlongFrameStopsGrowingAndIsAnOverflow) {
    com.ComInit();
    Feed(Hex({0xC0}) + std::string(5000, 'x'));
    EXPECT_EQ(link.Received().size(), TQserPort::kMaxReply + 1);
    Feed(Hex({0xFD}));
    link.GetReply();
    EXPECT_EQ(link.GetError(), TQserPort::kOverflow);
    EXPECT_EQ(link.GetErrorText(), "Overflow error");
}

struct ReplyCase {
    const char* what;
    std::string frame;
    int status;
    std::uint32_t nakCode;
    const char* text;
};

TEST_F(QserPortTest, RepliesAreClassifiedWithTheirTexts) {
    const auto refusal = [](std::uint8_t code) {
        return test::CresselPeer::HeldFrame(Hex({1, 2, 3, 4, 0x10, 0xFF, 0, code}));
    };
    std::string damaged = GoodFrame(20);
    damaged[9] ^= 1;
    const ReplyCase cases[] = {
        {"good", GoodFrame(20), 0, 99, "No error"},
        {"300 bytes", GoodFrame(300), 0, 99, "No error"},
        {"301 bytes with a good check", GoodFrame(301), 3, 99, "Overflow error"},
        {"damaged", damaged, 1, 99, "CRC error"},
        {"refused: unknown command", refusal(7), 4, 7, "NAK error - unknown command"},
        {"refused while logging", refusal(9), 4, 9, "NAK error - invalid command while logging"},
        {"refused: write protected", refusal(10), 4, 10, "NAK error - write protect violation"},
        {"refused with another code", refusal(5), 1, 0, "CRC error"},
        // The code's position lies past the frame: no refusal code can be read.
        {"refusal too short for its code", ShortRefusalWhoseCheckReadsAsCode9(), 1, 0, "CRC error"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.frame.empty());
        std::uint32_t nak = 99;
        EXPECT_EQ(TQserPort::CheckReply(c.frame, nak), c.status);
        EXPECT_EQ(nak, c.nakCode);
        EXPECT_EQ(TQserPort::ErrorText(c.status, nak), c.text);
    }
    EXPECT_EQ(TQserPort::ErrorText(5, 0), "No packet received");
    EXPECT_EQ(TQserPort::ErrorText(6, 0), "User abort");
    EXPECT_EQ(TQserPort::ErrorText(2, 0), "Timeout error");
    EXPECT_EQ(TQserPort::ErrorText(8, 0), "Reply mismatch error");
    EXPECT_EQ(TQserPort::ErrorText(42, 0), "Unknown error");
}

TEST_F(QserPortTest, WaitsEndAtTwiceTheirTime) {
    com.ComInit();
    ASSERT_TRUE(com.Initialized());
    std::uint64_t took = Timed([&] { EXPECT_EQ(link.WaitForStart(40), TQserPort::kTimeout); });
    EXPECT_GE(took, 80u);
    EXPECT_LE(took, 82u);
    EXPECT_EQ(link.GetError(), TQserPort::kTimeout);
    took = Timed([&] { EXPECT_EQ(link.WaitForEnd(60), TQserPort::kTimeout); });
    EXPECT_GE(took, 120u);
    EXPECT_LE(took, 122u);
    took = Timed([&] { link.Delay(20); });
    EXPECT_GE(took, 40u);
    EXPECT_LE(took, 42u);
    EXPECT_GT(ui.turns, 0);
}

TEST_F(QserPortTest, AnAbortEndsEveryWaitAtOnceAndOverridesAGoodReply) {
    com.ComInit();
    Feed(GoodFrame(12));
    link.Abort();
    EXPECT_EQ(Timed([&] { EXPECT_EQ(link.WaitForStart(40), TQserPort::kUserAbort); }), 0u);
    EXPECT_EQ(Timed([&] { EXPECT_EQ(link.WaitForEnd(40), TQserPort::kUserAbort); }), 0u);
    EXPECT_EQ(Timed([&] { link.Delay(40); }), 0u);
    EXPECT_EQ(link.GetReply(), GoodFrame(12));
    EXPECT_EQ(link.GetError(), TQserPort::kUserAbort);
    EXPECT_EQ(link.GetErrorText(), "User abort");
    link.ClearAbort();
    link.GetReply();
    EXPECT_EQ(link.GetError(), TQserPort::kNoError);
}

TEST_F(QserPortTest, AnAbortFromTheMessageLoopEndsTheWait) {
    com.ComInit();
    ui.onTurn = [&](int turn) {
        if (turn == 5) link.Abort();
    };
    const std::uint64_t took =
        Timed([&] { EXPECT_EQ(link.WaitForEnd(1000), TQserPort::kUserAbort); });
    EXPECT_LT(took, 100u);
}

TEST_F(QserPortTest, AWaitOnAPortThatCannotOpenReportsItAtOnce) {
    portMissing = true;
    link.Send("frame");
    EXPECT_EQ(Timed([&] { EXPECT_EQ(link.WaitForStart(40), TQserPort::kPortError); }), 0u);
    EXPECT_EQ(link.GetErrorText(), "Comport Unavailable.");
}

// A read error is reported as such instead of as a time-out, and the next send opens the
// port again.
TEST_F(QserPortTest, AReadErrorEndsTheWaitWithTheErrorAndTheNextSendReopens) {
    portBroken = true;
    link.Send("frame");
    ASSERT_TRUE(com.Initialized());
    readsFail = true;
    const std::uint64_t took =
        Timed([&] { EXPECT_EQ(link.WaitForStart(1000), TQserPort::kPortError); });
    EXPECT_LT(took, 100u);
    EXPECT_EQ(link.GetErrorText(), "Read Error (AdvancedCom2): 5");
    EXPECT_FALSE(com.Initialized());

    portBroken = false;
    link.Send("frame");
    EXPECT_TRUE(com.Initialized());
    EXPECT_EQ(link.WaitForStart(40), TQserPort::kTimeout);
}

// A transaction on a port that fails goes no further: no more tries are sent and the port
// is not opened again for them, whether it would not open or failed on the first read.
TEST_F(QserPortTest, ATransactionEndsAtThePortsFailureWithoutTryingAgain) {
    struct Case {
        const char* name;
        bool missing;
    };
    for (const Case c : {Case{"will not open", true}, Case{"fails on reading", false}}) {
        SCOPED_TRACE(c.name);
        portMissing = c.missing;
        portBroken = !c.missing;
        readsFail = !c.missing;
        com.ComClose();
        portsMade = 0;
        int judged = 0;
        std::string reply;
        std::string bad;
        const bool accepted = link.Transact(
            "frame", 40, 5, 40,
            [&](const std::string&, int) {
                ++judged;
                return ReplyVerdict::Retry;
            },
            0, reply, bad);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(portsMade, 1);
        EXPECT_EQ(judged, 0);
        EXPECT_EQ(link.GetError(), TQserPort::kPortError);
    }
}

TEST_F(QserPortTest, TheCheckIsTheFrameCheckSequenceOverTheBody) {
    EXPECT_EQ(TQserPort::ComputeFcs(GoodFrame(20)), 0xF0B8);
    // The check of "123456789" is the RFC's test value.
    EXPECT_EQ(static_cast<std::uint16_t>(~TQserPort::ComputeFcs("\xC0"
                                                                "123456789\xFD")),
              0x906E);
}

// The link behind COM1 on a pseudo-terminal whose far side the test holds: a port whose
// bytes come from the system, which the reader sleeps in.
class QserPortOnATerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.IsOpen());
        master = pty.Master();
        link.SetUi(&ui);
        link.Send("ping");
        ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    }
    void TearDown() override { com.ComClose(); }

    pallix::test::Pseudoterminal pty;
    int master = -1;
    TAdvancedCom com;
    TMMTimer timer;
    test::ScriptedUi ui;
    TQserPort link{com, timer};
};

// On a clock that nobody moves, the wait ends with the reply's first byte and lets no time
// pass: it sleeps until the byte is handed over instead of stepping through the time.
TEST_F(QserPortOnATerminalTest, AWaitEndsWhenTheReplyStartsLettingNoClockPass) {
    platform::VirtualClock clock(1000);
    platform::ScopedClock scoped(clock);
    ui.onTurn = [&](int turn) {
        if (turn == 1) {
            EXPECT_EQ(::write(master, "\xC0", 1), 1);
        }
    };
    EXPECT_EQ(link.WaitForStart(40), TQserPort::kNoError);
    EXPECT_EQ(clock.Peek(), 1000u);
}

// A pause sleeps to its end in one go, instead of turning the message loop every few
// milliseconds while nothing happens.
TEST_F(QserPortOnATerminalTest, ADelaySleepsToItsEnd) {
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t start = clock.NowMs();
    link.Delay(50);
    EXPECT_GE(clock.NowMs() - start, 100u);
    EXPECT_LE(ui.turns, 3);
}

}  // namespace
}  // namespace pallix::applets
