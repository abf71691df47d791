/*
 * Tests CresselSession from the bytes it puts on the wire up to the logger search. Most tests
 * share a fixture in which the session opens a simulated port, CresselPeer answers at the far end,
 * and a virtual clock drives the waits. A test sets the peer's loggers or script, runs a session
 * command, then checks both the session's fields and the requests the peer recorded. Scripts and
 * recorded requests last through a test, so tests with several parts clear or replace them between
 * parts. The last test runs the same session over a pseudo-terminal instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "applets/cressel/LoggerFunctions.h"
#include "datamodel/ByteOrder.h"
#include "devices/QPacket.h"
#include "platform/Clock.h"
#include "platform/DevicePaths.h"
#include "sim/PtyLine.h"
#include "tests/applets/CresselPeer.h"
#include "tests/applets/ScriptedUi.h"
#include "tests/applets/TestPorts.h"
#include "tests/sim/SimPort.h"
#include "tests/support/Ends.h"

namespace pallix::applets {
namespace {

using pallix::test::First;
using pallix::test::Last;
using Request = test::CresselPeer::Request;
using Peer = test::CresselPeer;

// Must equal the peer's default logger. In decimal it is 16909060, which is how the search list
// and the report number show it.
constexpr std::uint32_t kSerial = 0x01020304;

// Takes integers so that zero bytes and values above 0x7F can be listed without casts; a string
// literal would end at the first zero.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Cressel's session with loggers on a simulated line behind COM1, on a virtual clock.
class SessionTest : public ::testing::Test {
  protected:
    SessionTest() { session.SetUi(&ui); }
    // Answers requests with letter by payload; everything else as the loggers do.
    void AnswerWith(char letter, std::function<std::string(const Request&)> payload) {
        // The script replaces any earlier one, and its reply comes from kSerial whatever serial
        // the request carried. Other letters fall through to Answer, so silencing and memory reads
        // still work.
        peer.script = [this, letter, payload](const Request& r) -> std::optional<std::string> {
            if (r.command[0] != letter) return peer.Answer(r);
            return Peer::Reply(kSerial, r, payload(r));
        };
    }
    // Counts end bytes. A 0xFD inside a frame travels as 0x7D 0xDD, so one end byte means one
    // frame. The port must have been opened first, since line is null until then.
    std::size_t FramesSent() const {
        const std::vector<std::uint8_t> wire = line->Written();
        return static_cast<std::size_t>(std::count(wire.begin(), wire.end(), 0xFD));
    }

    // The order of these members matters: they are destroyed from the last up, so the session goes
    // first, while the ui, the peer and the clock it works with still exist.
    platform::VirtualClock clock{1000};
    platform::ScopedClock scoped{clock};
    Peer peer;
    sim::SimPort* line = nullptr;
    // The session owns the port it is given; line only points at it for the test to inspect, and
    // is set when the session asks for a port.
    test::ScopedPortMaker maker{[this] {
        auto port = std::make_unique<sim::SimPort>(clock, peer);
        line = port.get();
        return port;
    }};
    test::ScriptedUi ui;
    CresselSession session;
};

TEST_F(SessionTest, FramesCarryTheSerialSequenceAndEscapedCheck) {
    // Chosen so that three of its four bytes, 0xC0, 0x7D and 0xFD, need an escape, while 0x00 goes
    // through as it is.
    session.FSerialNumber = 0xC0007DFD;
    const std::string frame = session.BuildPacket("@", 0x10);
    const std::string head =
        Bytes({0xFF, 0xFF, 0xC0, 0x7D, 0xE0, 0x00, 0x7D, 0x5D, 0x7D, 0xDD, 0x10, '@'});
    // At least two check bytes and the end byte follow the head; escapes in the check can make it
    // longer.
    ASSERT_GE(frame.size(), head.size() + 3);
    EXPECT_EQ(frame.substr(0, head.size()), head);
    EXPECT_EQ(frame.back(), '\xFD');
    // Unescaped, the body and its check leave the good residue.
    std::vector<std::uint8_t> body;
    // Starts after the two 0xFF and the start byte, and stops before the end byte. An escape takes
    // the next byte too, as 0x7D 0xE0 gives 0xC0.
    for (std::size_t i = 3; i + 1 < frame.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(frame[i]);
        body.push_back(b == 0x7D ? static_cast<std::uint8_t>(frame[++i]) ^ 0x20 : b);
    }
    EXPECT_EQ(QPacket::Fcs16(body), QPacket::kFcsGood);

    std::string out;
    // Only the escape, start and end bytes are changed; 0xFF is left alone although frames are led
    // by it.
    for (const int b : {0x00, 0x7D, 0xC0, 0xFD, 0xFF}) CresselSession::AppendEscaped(out, b);
    EXPECT_EQ(out, Bytes({0x00, 0x7D, 0x5D, 0x7D, 0xE0, 0x7D, 0xDD, 0xFF}));
    EXPECT_EQ(CresselSession::HexDump(Bytes({0x00, 0xAB})), "00 AB ");
    EXPECT_EQ(CresselSession::HexDump(""), "<empty>");
}

TEST_F(SessionTest, TheFirstCommandCarriesSequence16AndTheSequenceWrapsAfter240) {
    ASSERT_TRUE(session.StopLogging());
    // FSequence holds the sequence last used, and a command adds 16 before sending: 224 gives 240,
    // and 240 + 16 = 256 wraps to 0 in one byte.
    session.FSequence = 224;
    ASSERT_TRUE(session.StopLogging());
    ASSERT_TRUE(session.StopLogging());
    ASSERT_EQ(peer.requests.size(), 3u);
    EXPECT_EQ(peer.requests[0].sequence, 16);
    EXPECT_EQ(peer.requests[1].sequence, 240);
    EXPECT_EQ(peer.requests[2].sequence, 0);
}

TEST_F(SessionTest, OpeningThePortSignalsItsSpeedOnTheLinesByTheClock) {
    ASSERT_TRUE(session.StopLogging());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Settings(), (LineSettings{57600, 8, 'N', 2}));
    // After the two lines the opening raises: 57600 baud is two RTS pulses.
    const std::vector<sim::SimPort::LineEvent> events = line->LineEvents();
    // Each entry is milliseconds, DTR, RTS. DTR drops for 20 ms at 100, then RTS drops for 20 ms
    // at 140 and again at 180.
    const std::vector<std::tuple<std::uint64_t, bool, bool>> expected = {
        {0, true, true},    {0, true, true},   {100, false, true}, {120, true, true},
        {140, true, false}, {160, true, true}, {180, true, false}, {200, true, true}};
    ASSERT_EQ(events.size(), 2 + expected.size());
    EXPECT_TRUE(events[1].dtr && events[1].rts);
    // Times count from the first event after the opening, so what the opening itself takes does
    // not matter.
    const std::uint64_t t = events[2].ms;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[2 + i].ms - t, std::get<0>(expected[i]));
        EXPECT_EQ(events[2 + i].dtr, std::get<1>(expected[i]));
        EXPECT_EQ(events[2 + i].rts, std::get<2>(expected[i]));
    }

    // A speed with no signal is reported to the user and leaves both lines untouched, so the event
    // count stays.
    session.SignalBaudRate(12345);
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Invalid Baud Rate"});
    EXPECT_EQ(line->LineEvents().size(), events.size());
}

TEST_F(SessionTest, ABroadcastNobodyAnswersSends300FramesAndTimesOut) {
    peer.loggers.clear();
    // This is real time, not the virtual clock: the waits of 300 tries pass on the virtual one.
    // The result is only recorded, since a limit would depend on the machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.Identify(CresselSession::kBroadcast));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(FramesSent(), 300u);
    EXPECT_EQ(session.FLink->GetError(), TQserPort::kTimeout);
    EXPECT_EQ(session.LinkErrorText(), "Timeout error");
    EXPECT_TRUE(session.FLastReply.empty());
    RecordProperty(
        "real_ms",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

TEST_F(SessionTest, IdentifyTakesTheSerialOfTheLoggerThatAnswered) {
    ASSERT_TRUE(session.Identify(CresselSession::kBroadcast));
    EXPECT_EQ(session.FSerialNumber, kSerial);
    ASSERT_TRUE(session.StopLogging());
    EXPECT_EQ(Last(peer.requests).serial, kSerial);
    // Rebuilding the frame with the current FSequence gives the one last sent, so the sequence
    // moves on when a command starts and not after its reply.
    EXPECT_EQ(session.FLastFrame, session.BuildPacket("D", session.FSequence));
}

// Replies that do not answer the command, or are too short for what it reads, are tried
// again; when every try brings one, the failure says so.
TEST_F(SessionTest, RepliesThatDoNotAnswerTheCommandAreTriedAgain) {
    struct Case {
        const char* what;
        std::function<std::string(const Request&)> first;
    };
    const Case cases[] = {
        {"wrong echo",
         [](const Request& r) {
             // The reply is well formed but echoes 'F', 0xB9, where the command 'G' expects 0xB8.
             return Peer::Reply(kSerial, Request{0, r.sequence, "F"}, Bytes({0x50}));
         }},
        {"wrong sequence",
         [](const Request& r) {
             // The cast wraps the sum to a byte, as the sequence itself does.
             return Peer::Reply(kSerial,
                                Request{0, static_cast<std::uint8_t>(r.sequence + 16), "G"},
                                Bytes({0x50}));
         }},
        {"no battery byte", [](const Request& r) { return Peer::Reply(kSerial, r, ""); }},
        {"a bare frame with a good check",
         [](const Request&) {
             // Two check bytes around no body: the check passes, yet there is no serial, sequence
             // or echo to compare, so the length has to be tested as well.
             return Bytes({0xC0, 0x00, 0x00, 0xFD});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer.requests.clear();
        peer.script = [&](const Request& r) -> std::optional<std::string> {
            // The peer records a request before calling the script, so the size is 1 on the first
            // try. This is why requests is cleared for each case.
            if (peer.requests.size() == 1) return c.first(r);
            return Peer::Reply(kSerial, r, Bytes({0x50}));
        };
        ASSERT_TRUE(session.ReadBattery());
        EXPECT_EQ(peer.requests.size(), 2u);
        EXPECT_EQ(session.FBatteryPercent, 0x50);
    }

    peer.requests.clear();
    // Now every try gets the wrong echo. The 50 tries run out, and the last unfit reply is kept in
    // FLastBadReply while FLastReply stays empty, so that no caller takes it for an answer.
    peer.script = [](const Request& r) -> std::optional<std::string> {
        return Peer::Reply(kSerial, Request{0, r.sequence, "F"}, Bytes({0x50}));
    };
    EXPECT_FALSE(session.ReadBattery());
    EXPECT_EQ(peer.requests.size(), 50u);
    EXPECT_EQ(session.LinkErrorText(), "Reply mismatch error");
    EXPECT_TRUE(session.FLastReply.empty());
    EXPECT_FALSE(session.FLastBadReply.empty());
}

TEST_F(SessionTest, ARefusalEndsTheTriesAtOnce) {
    // A refusal is a valid answer to this command, unlike a mismatch, so asking again would gain
    // nothing; code 9 selects the text.
    peer.script = [](const Request& r) -> std::optional<std::string> {
        return Peer::Refusal(kSerial, r, 9);
    };
    EXPECT_FALSE(session.StartLogging());
    EXPECT_EQ(peer.requests.size(), 1u);
    EXPECT_EQ(session.LinkErrorText(), "NAK error - invalid command while logging");
}

TEST_F(SessionTest, AnAbortEndsTheTransactionAndTheNextOneClearsIt) {
    peer.loggers.clear();
    // No logger answers, so the session is still waiting for its first reply on turn 5. The abort
    // must end that wait and also prevent the remaining tries.
    ui.onTurn = [&](int turn) {
        if (turn == 5) session.FLink->Abort();
    };
    EXPECT_FALSE(session.StopLogging());
    EXPECT_EQ(peer.requests.size(), 1u);
    EXPECT_EQ(session.LinkErrorText(), "User abort");
    ui.onTurn = nullptr;
    peer.loggers = {kSerial};
    // Nothing is reset by hand: the new command itself has to drop the old abort.
    EXPECT_TRUE(session.StopLogging());
}

TEST_F(SessionTest, MemoryReadsTakeExactlyTheCountAsked) {
    std::string memory(256, '\0');
    // The XOR puts each of the 256 byte values in once, start, end and escape bytes included, so
    // the reply also exercises the unescaping of long payloads.
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<char>(i ^ 0xC0);
    int calls = 0;
    AnswerWith('E', [&](const Request& r) {
        const std::size_t count = r.command[4] ? static_cast<std::uint8_t>(r.command[4]) : 256;
        // The first answer to each read is a byte short, the second a byte long.
        ++calls;
        // For the read of 256 the replies are 255, 257 and then 256 bytes long. Neither wrong
        // length may be cut or padded to fit, so three requests are needed.
        if (calls % 3 == 1) return memory.substr(0, count - 1);
        if (calls % 3 == 2) return memory.substr(0, std::min<std::size_t>(count + 1, 256)) + "x";
        return memory.substr(0, count);
    });
    ASSERT_TRUE(session.ReadMemory(0x1234, 256));
    // The address goes out as three bytes, high byte first, and a count of 256 as 0x00.
    EXPECT_EQ(Last(peer.requests).command, Bytes({'E', 0x00, 0x12, 0x34, 0x00}));
    EXPECT_EQ(session.FMemoryPayload, memory);
    EXPECT_EQ(peer.requests.size(), 3u);

    ASSERT_TRUE(session.ReadMemory(64, 40));
    EXPECT_EQ(session.FMemoryPayload, memory.substr(0, 40));
}

TEST_F(SessionTest, RequestsTheWireCannotCarryAreRefusedUnsent) {
    EXPECT_FALSE(session.ReadMemory(0, 257));
    EXPECT_FALSE(session.ReadMemory(0, 0));
    EXPECT_FALSE(session.ReadMemory(0x10000, 1));
    // The start is in range but the end is not: 0xFFF0 + 32 = 0x10010, past the limit of 0x10000.
    EXPECT_FALSE(session.ReadMemory(0xFFF0, 32));
    EXPECT_FALSE(session.WriteMemory(0x10000, "x"));
    // The count of a write is a single byte, and unlike a read, 256 is refused.
    EXPECT_FALSE(session.WriteMemory(0, std::string(256, 'x')));
    EXPECT_TRUE(peer.requests.empty());
    EXPECT_TRUE(session.FMemoryPayload.empty());
    EXPECT_EQ(session.LinkErrorText(), "Request out of range");

    // The largest start for 40 bytes: 0xFFD8 + 40 = 0x10000, so the read ends exactly at the limit
    // and is allowed.
    ASSERT_TRUE(session.ReadMemory(0xFFD8, 40));
    ASSERT_TRUE(session.WriteMemory(0x0102, Bytes({0xC0, 0x00})));
    // After the letter come three address bytes, the count 2 and the data. The 0xC0 was escaped on
    // the wire and arrives whole.
    EXPECT_EQ(Last(peer.requests).command, Bytes({'B', 0x00, 0x01, 0x02, 0x02, 0xC0, 0x00}));
    EXPECT_EQ(session.LinkErrorText(), "No error");
}

TEST_F(SessionTest, BatteryCodes) {
    // Up to 0x7F the code is the percentage itself, and 127 is not capped at 100. From 0x80 to
    // 0x84 it goes in steps of 25, 0x86 to 0x88 count as full, and 0x85, 0x89 and 0xFF are faults
    // that read as 0.
    const struct {
        int code;
        int percent;
        bool fault;
    } cases[] = {{0x00, 0, false},  {0x37, 0x37, false}, {0x7F, 127, false}, {0x80, 0, false},
                 {0x81, 25, false}, {0x82, 50, false},   {0x83, 75, false},  {0x84, 100, false},
                 {0x85, 0, true},   {0x86, 100, false},  {0x87, 100, false}, {0x88, 100, false},
                 {0x89, 0, true},   {0xFF, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        AnswerWith('G', [&](const Request&) { return Bytes({c.code}); });
        // No case expects 42, so a value left from before the read would show.
        session.FBatteryPercent = 42;
        ASSERT_TRUE(session.ReadBattery());
        EXPECT_EQ(session.BatteryPercent(), c.percent);
        EXPECT_EQ(session.BatteryFault(), c.fault);
    }
}

TEST_F(SessionTest, ReadingsClockPointerModelAndState) {
    peer.script = [](const Request& r) -> std::optional<std::string> {
        switch (r.command[0]) {
            case 'C':
                // The leading 1 comes with a reading, here raw 0x8000. The lone 0 used at the end
                // of this test makes the read fail.
                return Peer::Reply(kSerial, r, Bytes({0x01, 0x80, 0x00}));
            case 'K':
                return Peer::Reply(kSerial, r, Bytes({0x12, 0x34, 0x56, 0x78}));
            case 'M':
                // The first three bytes are the pointer, 0x001F40, and the fourth is the bit
                // count, 5.
                return Peer::Reply(kSerial, r, Bytes({0x00, 0x1F, 0x40, 0x05}));
            case 'A':
                // The model is the last four of these five bytes; the first is passed over.
                return Peer::Reply(kSerial, r, Bytes({0x00, 0x02, 0x01, 0x03, 0x04}));
            case 'X':
                return Peer::Reply(kSerial, r, Bytes({0x82}));
            default:
                return Peer::Reply(kSerial, r, "");
        }
    };
    ASSERT_TRUE(session.ReadTemperature(true));
    EXPECT_EQ(session.FReadingText, "76.94");
    EXPECT_EQ(Last(peer.requests).command, Bytes({'C', 0x01}));
    ASSERT_TRUE(session.ReadClock());
    EXPECT_EQ(session.LoggerClock(), 0x12345678u);
    ASSERT_TRUE(session.ReadDataPointer());
    EXPECT_EQ(session.FDataPointer, 0x001F40u);
    EXPECT_EQ(session.FDataPointerBits, 5u);
    ASSERT_TRUE(session.ReadModel());
    EXPECT_EQ(session.FModel, (std::array<std::uint8_t, 4>{0x02, 0x01, 0x03, 0x04}));
    // IsOnHold sends its own state query instead of relying on an earlier one, which the request
    // checked next shows.
    ASSERT_TRUE(session.IsOnHold());
    EXPECT_EQ(Last(peer.requests).command, Bytes({'X', 0x80}));
    EXPECT_FALSE(session.IsLogging());

    // The time is taken before and after, because the clock may advance while the command is under
    // way. The value sent must lie between the two, both moved by the same offset.
    const platform::CalTime before = platform::TimeNow();
    ASSERT_TRUE(session.SetClock());
    const std::string set = Last(peer.requests).command;
    ASSERT_EQ(set.size(), 5u);
    const std::uint32_t sent = GetU32BE(reinterpret_cast<const std::uint8_t*>(set.data() + 1));
    EXPECT_GE(sent, before - 946684800);
    EXPECT_LE(sent, platform::TimeNow() - 946684800);

    // No reading to give.
    peer.script = [](const Request& r) -> std::optional<std::string> {
        return Peer::Reply(kSerial, r, Bytes({0x00}));
    };
    EXPECT_FALSE(session.ReadTemperature(false));
    EXPECT_EQ(Last(peer.requests).command[0], 'C');
}

// The state byte's bits 0, 1 and 2: launched, setup loaded, awaiting the start. On hold is
// a setup that is neither awaiting its start nor logging.
TEST_F(SessionTest, TheStateByteGivesTheFlagsAndOnHold) {
    struct Case {
        int byte;
        bool launched, setupLoaded, awaitingStart, onHold;
    };
    // 0x82 is 0x02 with bit 7 set and gives the same flags. 0x06 has a setup but awaits its start,
    // and 0x03 has one but is logging, so neither is on hold.
    const Case cases[] = {
        {0x00, false, false, false, false}, {0x02, false, true, false, true},
        {0x82, false, true, false, true},   {0x06, false, true, true, false},
        {0x05, true, false, true, false},   {0x01, true, false, false, false},
        {0x03, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        peer.script = [&](const Request& r) -> std::optional<std::string> {
            return Peer::Reply(kSerial, r, Bytes({c.byte}));
        };
        ASSERT_TRUE(session.ReadStateFlags());
        EXPECT_EQ(session.FLaunched, c.launched);
        EXPECT_EQ(session.FSetupLoaded, c.setupLoaded);
        EXPECT_EQ(session.FAwaitingStart, c.awaitingStart);
        EXPECT_EQ(session.IsOnHold(), c.onHold);
        EXPECT_EQ(session.IsLogging(), c.launched);
    }
}

TEST(RawToTemperatureTest, TheThermistorCurve) {
    EXPECT_NEAR(CresselSession::RawToTemperature(0x8000, false), 24.9677, 1e-4);
    // The same raw value in Fahrenheit: 24.9677 * 1.8 + 32 = 76.9419.
    EXPECT_NEAR(CresselSession::RawToTemperature(0x8000, true), 76.9419, 1e-4);
    EXPECT_EQ(CresselSession::RawToTemperatureText(0x8000, false), "24.97");
    EXPECT_EQ(CresselSession::RawToTemperatureText(0x8000, true), "76.94");
    // The low four bits are not part of the reading.
    EXPECT_EQ(CresselSession::RawToTemperature(0x800F, false),
              CresselSession::RawToTemperature(0x8000, false));
    // The end-of-data value still converts.
    EXPECT_FALSE(CresselSession::RawToTemperatureText(0xFFF0, false).empty());
}

TEST_F(SessionTest, NistInformationAllZeroStaysNotAvailable) {
    AnswerWith('Q', [](const Request&) { return std::string(15, '\0'); });
    // An old text shows that the query overwrites the fields; zeros must give "NA" and not a
    // reading of 0.00.
    session.FNistTestDate = "old";
    ASSERT_TRUE(session.ReadNistInformation());
    for (const std::string* text :
         {&session.FNistTestDate, &session.FNistReferenceC, &session.FNistReferenceF,
          &session.FNistLoggerC, &session.FNistLoggerF, &session.FNistReportNumber})
        EXPECT_EQ(*text, "NA");
}

TEST_F(SessionTest, NistInformationIsDecoded) {
    // 25.0 degrees as a single, four unused bytes, the logger's raw reading, 15 March 2011
    // (4091 days after 2000-01-01) and report number 1111.
    AnswerWith('Q', [](const Request&) {
        // In order: 0x41C80000 is 25.0 as a big-endian single, then the four unused bytes, raw
        // 0x8000 for 24.97, 0x0FFB = 4091 days, and 0x000457 = 1111. That makes the 15 bytes.
        return Bytes({0x41, 0xC8, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x0F, 0xFB, 0x00,
                      0x04, 0x57});
    });
    ASSERT_TRUE(session.ReadNistInformation());
    EXPECT_EQ(session.FNistReferenceC, "25.00\u00B0 C");
    EXPECT_EQ(session.FNistReferenceF, "77.00\u00B0 F");
    EXPECT_EQ(session.FNistLoggerC, "24.97\u00B0 C");
    EXPECT_EQ(session.FNistLoggerF, "76.94\u00B0 F");
    EXPECT_EQ(session.FNistTestDate, "3/15/2011");
    // Joins the serial in decimal, the date as month, day and two-digit year, and the number from
    // the reply.
    EXPECT_EQ(session.FNistReportNumber, "16909060_03_15_11_1111");

    // The format changes the test date only from the next query on, as the text is made when the
    // reply is decoded.
    session.ShortDateFormat = "%d.%m.%Y";
    ASSERT_TRUE(session.ReadNistInformation());
    EXPECT_EQ(session.FNistTestDate, "15.03.2011");

    // A failed query leaves every text "NA".
    peer.loggers.clear();
    // With the script still set the peer would answer although it has no loggers.
    peer.script = nullptr;
    EXPECT_FALSE(session.ReadNistInformation());
    EXPECT_EQ(session.FNistReferenceC, "NA");
}

TEST_F(SessionTest, TheSearchListsEachLoggerOnceWithItsDescription) {
    // 3000000000 does not fit a signed 32-bit integer, so the serial has to stay unsigned all the
    // way to the text.
    peer.loggers = {7, 3000000000u, 12};
    std::vector<std::string> list = {"stale"};
    EXPECT_EQ(session.SearchLoggers(list), 3);
    // Sorted as text, not by number or by order of answering: "12" comes before "3000000000", and
    // that before "7". The stale entry is gone.
    EXPECT_EQ(list, (std::vector<std::string>{"12: Pond sensor", "3000000000: Pond sensor",
                                              "7: Pond sensor"}));
    // The search began by releasing every logger.
    EXPECT_EQ(First(peer.requests).command, "I");
    EXPECT_EQ(First(peer.requests).serial, CresselSession::kBroadcast);
}

TEST_F(SessionTest, SelectLoggerAddressesTheOneFoundOrTheOneChosen) {
    // With one logger found no choice is needed, so this works before ChooseAmongLoggers is set.
    ASSERT_TRUE(session.SelectLogger());
    EXPECT_EQ(session.FSerialNumber, kSerial);

    peer.loggers = {21, 22, 23};
    std::vector<std::string> offered;
    session.ChooseAmongLoggers = [&](const std::vector<std::string>& entries) {
        offered = entries;
        // An index into the sorted entries, counted from 0, so 1 picks logger 22.
        return std::size_t{1};
    };
    ASSERT_TRUE(session.SelectLogger());
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_EQ(session.FSerialNumber, 22u);
    // The search left the loggers silenced; this last broadcast releases them so that they answer
    // "@" again.
    EXPECT_EQ(Last(peer.requests).command, "I");

    peer.loggers.clear();
    EXPECT_FALSE(session.SelectLogger());
}

// A logger that keeps answering broadcasts would hold the search forever.
TEST_F(SessionTest, TheSearchEndsWhenALoggerAnswersAgain) {
    // The logger answers the second broadcast with a number already listed. The search takes that
    // as its end and does not list it twice.
    peer.honourSilence = false;
    std::vector<std::string> list;
    EXPECT_EQ(session.SearchLoggers(list), 1);
    EXPECT_EQ(list, std::vector<std::string>{"16909060: Pond sensor"});
}

// A line that answers every broadcast with a new serial number ends after a bounded number
// of rounds.
TEST_F(SessionTest, TheSearchEndsAfterItsRounds) {
    std::uint32_t next = 100;
    peer.script = [&](const Request& r) -> std::optional<std::string> {
        // Only the broadcast "@" gets a fresh number. Every other request succeeds under the
        // serial it was sent to, so no failure ends the search early and the round limit alone
        // must do it.
        if (r.command == "@" && r.serial == CresselSession::kBroadcast)
            return Peer::Reply(next++, r, "");
        return Peer::Reply(r.serial, r, r.command[0] == 'E' ? std::string(40, 'n') : "");
    };
    std::vector<std::string> list;
    EXPECT_EQ(session.SearchLoggers(list), CresselSession::kMaxSearchRounds);
}

// Whenever the user aborts, the search sends nothing more.
TEST_F(SessionTest, AnAbortAlwaysEndsTheSearch) {
    peer.loggers = {1, 2, 3, 4, 5, 6, 7, 8};
    // The turns are spread out so that the abort lands in different steps of the search, and not
    // just in the wait for a broadcast.
    for (const int abortTurn : {1, 7, 40, 95, 160, 333}) {
        SCOPED_TRACE(abortTurn);
        peer.requests.clear();
        std::size_t sentBeforeAbort = 0;
        // Turns are counted per search, so abortTurn means the same in each case. Loggers silenced
        // in the case before are released by the search's opening "I".
        ui.turns = 0;
        ui.onTurn = [&](int turn) {
            if (turn != abortTurn) return;
            session.FLink->Abort();
            sentBeforeAbort = peer.requests.size();
        };
        std::vector<std::string> list;
        // The count is ignored, since it depends on how far the search came before the abort.
        session.SearchLoggers(list);
        ASSERT_GE(ui.turns, abortTurn) << "the search ended before the abort";
        // A request on the line when the abort came may still reach the logger.
        EXPECT_LE(peer.requests.size(), sentBeforeAbort + 1);
    }
}

// The component over a real terminal device: a logger served on a pseudo-terminal answers.
TEST(SessionPtyTest, ALoggerOnAPseudoTerminalAnswers) {
    // Declared before the line that serves it, so that it outlives it. No virtual clock is set
    // here.
    Peer peer;
    sim::PtyLine pty(peer, 57600);
    ASSERT_TRUE(pty.Start());
    // Maps port 1 to the pseudo-terminal, whose path is asked for after Start; the mapping must be
    // in place before the session opens its port.
    const test::ScopedDevicePaths paths({{1, pty.DevicePath()}});
    CresselSession session;
    ASSERT_TRUE(session.Identify(CresselSession::kBroadcast)) << session.LinkErrorText();
    EXPECT_EQ(session.FSerialNumber, kSerial);
    ASSERT_TRUE(session.ReadMemory(64, 40));
    // The description has 11 characters; the other 29 of the 40 bytes are zero fill.
    EXPECT_EQ(session.FMemoryPayload.substr(0, 11), "Pond sensor");
}

}  // namespace
}  // namespace pallix::applets
