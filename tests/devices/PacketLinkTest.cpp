/*
 * Checks the framed packet link in two layers. Plain byte functions (check sequence, framing, body
 * building, length check) are tested without a port, against frames and codes written out by hand.
 * Whole transactions then run from a QSER or QIR link through a simulated port to a simulated
 * logger, and are judged by the code returned, the bytes on the wire, what the logger received and
 * the virtual time taken. Session and sequence number are static state shared by every link
 * object, so they must be reset before a test that relies on their first values.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "devices/DeviceErrors.h"
#include "devices/QPacket.h"
#include "platform/Clock.h"
#include "sim/PacketLogger.h"
#include "tests/devices/FaultCases.h"
#include "tests/sim/SimPort.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::PacketFaults;
using sim::PacketLogger;

// Takes a by value, so the caller's bytes stay as they were and the same vector may be passed for
// both arguments.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The FCS goes on before framing, because Frame has to escape reserved bytes in the FCS as well.
// Example: 00 01 41 becomes 00 01 41 99 8C, low byte first.
Bytes WithFcs(Bytes body) {
    QPacket::AppendFcs(body);
    return body;
}

// A QSER reply to command carrying data, framed.
Bytes CableReply(std::uint8_t command, const Bytes& data = {}) {
    // The length byte counts the command byte and the data, not the FCS. The cast drops bit 8, so
    // this helper suits at most 254 bytes of data. The reply names its command by the complement:
    // 0x41 is answered as 0xBE.
    Bytes body = {0x00, static_cast<std::uint8_t>(1 + data.size()),
                  static_cast<std::uint8_t>(~command)};
    return QPacket::Frame(WithFcs(Cat(body, data)));
}

// Fcs16 returns the running value without the final complement, which is why the check value is
// compared after ~. The second argument carries that running value into the next piece, and an
// empty input leaves the start value 0xFFFF.
TEST(PacketFcs, MatchesTheRfcCheckValueAndResidue) {
    const std::string_view check = "123456789";
    const Bytes digits(check.begin(), check.end());
    EXPECT_EQ(static_cast<std::uint16_t>(~QPacket::Fcs16(digits)), 0x906E);
    EXPECT_EQ(QPacket::Fcs16({}), 0xFFFF);
    // Continuing over a split gives the same as one pass.
    const std::uint16_t half = QPacket::Fcs16(std::span(digits).first(4));
    EXPECT_EQ(QPacket::Fcs16(std::span(digits).subspan(4), half), QPacket::Fcs16(digits));
    // Running the FCS over a body and its own two FCS bytes ends in one constant whatever the body
    // holds, so a receiver can check a frame without splitting the FCS off. The empty body covers
    // the shortest case.
    for (const Bytes& body : {Bytes{}, digits, Bytes(300, 0xC0)})
        EXPECT_EQ(QPacket::Fcs16(WithFcs(body)), QPacket::kFcsGood) << body.size();
}

// A reserved byte is sent as 0x7D followed by the byte XOR 0x20: 0x7D becomes 7D 5D, 0xC0 becomes
// 7D E0 and 0xFD becomes 7D DD. The FCS cases pick data whose check bytes happen to be reserved,
// since an unescaped 0xFD there would end the frame early.
TEST(PacketFrame, EscapesReservedBytesInDataAndFcsAndReadsThemBack) {
    struct Case {
        const char* what;
        std::uint8_t command;
        Bytes data;
        Bytes frame;
    };
    // Frames worked out apart from the code under test.
    const Case cases[] = {
        {"nothing to escape", 'A', {}, {0xC0, 0x00, 0x01, 0x41, 0x99, 0x8C, 0xFD}},
        {"data",
         'E',
         {0x7D, 0xC0, 0xFD},
         {0xC0, 0x00, 0x04, 0x45, 0x7D, 0x5D, 0x7D, 0xE0, 0x7D, 0xDD, 0x18, 0x3B, 0xFD}},
        {"FCS low 0x7D", 'E', {0x49}, {0xC0, 0x00, 0x02, 0x45, 0x49, 0x7D, 0x5D, 0xAE, 0xFD}},
        {"FCS low 0xC0", 'E', {0x6E}, {0xC0, 0x00, 0x02, 0x45, 0x6E, 0x7D, 0xE0, 0xFB, 0xFD}},
        {"FCS low 0xFD", 0x5C, {}, {0xC0, 0x00, 0x01, 0x5C, 0x7D, 0xDD, 0x47, 0xFD}},
        {"FCS high 0xC0", 'E', {0xF4}, {0xC0, 0x00, 0x02, 0x45, 0xF4, 0x13, 0x7D, 0xE0, 0xFD}},
        {"FCS high 0xFD", 'E', {0x08}, {0xC0, 0x00, 0x02, 0x45, 0x08, 0xF0, 0x7D, 0xDD, 0xFD}},
    };
    QSER link;
    for (const Case& c : cases) {
        Bytes body;
        // BuildBody already appends the FCS, so Frame only adds the start, the end and the
        // escapes.
        ASSERT_EQ(link.BuildBody(c.command, static_cast<std::uint16_t>(c.data.size()),
                                 c.data.data(), body),
                  kDeviceOk);
        EXPECT_EQ(QPacket::Frame(body), c.frame) << c.what;
        std::array<std::uint8_t, 64> parsed;
        std::size_t length = 0;
        ASSERT_EQ(QPacket::ParseFrame(c.frame, parsed, length), kDeviceOk) << c.what;
        // The parsed body still carries its FCS; ParseFrame checks it but does not strip it.
        EXPECT_EQ(Bytes(parsed.begin(), parsed.begin() + length), body) << c.what;
    }
}

// Noise before the start and bytes after the end are ignored, but a second start or a stray end
// spoils the packet. An end byte right behind an escape does not close the frame, so that case
// counts as incomplete.
TEST(PacketFrame, ReceivedBytesGiveTheirCodes) {
    const Bytes body = WithFcs({0x7D, 0x00, 0x02, 0xBE, 0xC0});
    const Bytes frame = QPacket::Frame(body);
    ASSERT_EQ(frame[1], 0x7D);  // the first byte after the start is escaped too
    Bytes noEnd(frame.begin(), frame.end() - 1);
    Bytes badFcs = frame;
    // Index 3 is the plain 0x00 after C0 7D 5D. Turning it into 0x01 creates no reserved byte, so
    // the framing stays whole and only the FCS can notice.
    badFcs[3] ^= 0x01;
    struct Case {
        const char* what;
        Bytes received;
        int code;
    };
    const Case cases[] = {
        {"a frame", frame, kDeviceOk},
        {"0xFF and noise before the start", Cat({0xFF, 0xFF, 0xFF, 0x13, 0x00}, frame), kDeviceOk},
        {"bytes after the end", Cat(frame, {0xC0, 0x7D}), kDeviceOk},
        {"a second start", Cat({0xC0, 0x01}, frame), kLinkBadPacket},
        {"an end before the start", Cat({0xFD}, frame), kLinkBadPacket},
        {"no end", noEnd, kLinkIncompletePacket},
        {"noise only", {0x01, 0x7D, 0xFF}, kLinkIncompletePacket},
        {"nothing", {}, kLinkIncompletePacket},
        {"an escape as the last byte", Cat(noEnd, {0x7D, 0xFD}), kLinkIncompletePacket},
        {"a wrong bit", badFcs, kLinkFcsFailed},
        {"an empty frame", {0xC0, 0xFD}, kLinkFcsFailed},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 32> parsed;
        // Starts at a value no case produces, so the check for 0 below proves that a failed parse
        // clears it.
        std::size_t length = 99;
        EXPECT_EQ(QPacket::ParseFrame(c.received, parsed, length), c.code) << c.what;
        if (c.code == kDeviceOk)
            EXPECT_EQ(Bytes(parsed.begin(), parsed.begin() + length), body) << c.what;
        else
            EXPECT_EQ(length, 0u) << c.what;
    }
    // A body one byte longer than the buffer is refused, never written past it.
    Bytes tight(body.size() - 1);
    std::size_t length = 0;
    // The buffer has to hold the FCS too: the body is 5 + 2 = 7 bytes and this buffer has 6.
    EXPECT_EQ(QPacket::ParseFrame(frame, tight, length), kLinkBadPacket);
}

// A QSER body is a zero byte, the length byte, the command, the data and two FCS bytes, so n bytes
// of data give 5 + n. The length byte is 1 + n up to 0xFF and plain 0 beyond that, not the low
// byte of the sum: 257 bytes of data would otherwise give 0x02.
TEST(PacketBody, QserLengthByteAndQirHeader) {
    const Bytes data(300, 0x11);
    struct Case {
        std::uint16_t dataLength;
        int code;
        Bytes start;  // the body up to the command byte
        std::size_t size;
    };
    const Case cases[] = {
        {0, kDeviceOk, {0x00, 0x01, 'E'}, 5},
        {3, kDeviceOk, {0x00, 0x04, 'E'}, 8},
        {254, kDeviceOk, {0x00, 0xFF, 'E'}, 259},
        {255, kDeviceOk, {0x00, 0x00, 'E'}, 260},
        {257, kDeviceOk, {0x00, 0x00, 'E'}, 262},
        {258, kLinkMiscError, {}, 0},
        // No length byte and no data, whatever the pointer.
        {QPacket::kNoLengthByte, kDeviceOk, {0x00, 'E'}, 4},
    };
    QSER cable;
    for (const Case& c : cases) {
        Bytes body;
        ASSERT_EQ(cable.BuildBody('E', c.dataLength, data.data(), body), c.code) << c.dataLength;
        ASSERT_EQ(body.size(), c.size) << c.dataLength;
        // A refused request leaves the body empty, so there is no start or FCS to look at.
        if (c.size == 0) continue;
        EXPECT_EQ(Bytes(body.begin(), body.begin() + c.start.size()), c.start) << c.dataLength;
        EXPECT_EQ(QPacket::Fcs16(body), QPacket::kFcsGood);
    }

    // The QIR body begins with the session and the sequence number, so the exact bytes expected
    // below hold only from the reset state: four 0xFF for no session, then sequence 7 in the high
    // half of 0x70.
    QPacket::ResetLinkState();
    QIR infrared;
    Bytes body;
    ASSERT_EQ(infrared.BuildBody('I', 0, nullptr, body), kDeviceOk);
    EXPECT_EQ(body, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x49, 0xDF, 0xD3}));
    ASSERT_EQ(infrared.BuildBody('B', 254, data.data(), body), kDeviceOk);
    // Session 4, sequence 1, command 1 and FCS 2 make 8 bytes, and 254 of data bring it to 262.
    // QSER reaches the same size with 257 bytes of data, having a shorter header.
    EXPECT_EQ(body.size(), QPacket::kMaxRequestBody);
    EXPECT_EQ(infrared.BuildBody('B', 255, data.data(), body), kLinkMiscError);
}

// The body must be exactly four bytes longer than its length says: first byte, length byte and two
// FCS bytes. Bit 0 of the first byte is bit 8 of the length, so 01 00 stands for 256 and needs 260
// bytes. Bits 5 and 6 mark a refusal, whose code is the third byte.
TEST(PacketBody, QserLengthAndRefusals) {
    struct Case {
        const char* what;
        Bytes body;  // the last two bytes stand for the FCS
        int code;
    };
    // The length is checked before the refusal is read. The refusal with a wrong length carries
    // code 1, so kLinkNackBadEnd can come only from the length check and not from the refusal
    // code.
    std::vector<Case> cases = {
        {"three bytes", {0x00, 0x00, 0x00}, kLinkNackBadEnd},
        {"length 0", {0x00, 0x00, 0x12, 0x34}, kDeviceOk},
        {"length 1", {0x00, 0x01, 0xBE, 0x12, 0x34}, kDeviceOk},
        {"length too long", {0x00, 0x02, 0xBE, 0x12, 0x34}, kLinkNackBadEnd},
        {"length too short", {0x00, 0x00, 0xBE, 0x12, 0x34}, kLinkNackBadEnd},
        {"bit 8 of the length", Cat({0x01, 0x00}, Bytes(258, 0)), kDeviceOk},
        {"bit 8 missing", Cat({0x00, 0x00}, Bytes(258, 0)), kLinkNackBadEnd},
        {"refusal with a wrong length", {0x20, 0x05, 0x01, 0x12, 0x34}, kLinkNackBadEnd},
        {"bit 6 refuses too", {0x40, 0x01, 0x06, 0x12, 0x34}, kLinkNackNoPacketStart + 6},
        {"code 8", {0x20, 0x01, 0x08, 0x12, 0x34}, kLinkNackUnknown},
        {"code 0xFF", {0x20, 0x01, 0xFF, 0x12, 0x34}, kLinkNackUnknown},
    };
    for (std::uint8_t k = 0; k < 8; ++k)
        cases.push_back({"codes 0 to 7", {0x20, 0x01, k, 0x12, 0x34}, kLinkNackNoPacketStart + k});
    for (const Case& c : cases) EXPECT_EQ(QSER::CheckLength(c.body), c.code) << c.what;
    // A length mismatch found by the host and a refusal with code 3 share one code, so a caller
    // cannot tell them apart by it.
    EXPECT_EQ(kLinkNackNoPacketStart + 3, kLinkNackBadEnd);
}

// A link talking to a simulated packet logger over a simulated line on a virtual clock.
class PacketLinkTest : public ::testing::Test {
  protected:
    // The fixture's members exist before SetUp runs, so the virtual clock is already in place
    // here. Without the second reset a sequence number or session left by an earlier test would
    // change the bytes sent.
    void SetUp() override {
        IOPort::ResetMilliseconds();
        QPacket::ResetLinkState();
    }
    // Tests outside this fixture share the static state too, so nothing is left behind for them.
    void TearDown() override { QPacket::ResetLinkState(); }

    // Each call replaces the port, and with it the record of bytes and line events, so a loop over
    // cases starts each with a fresh line. The checks are EXPECT because a fatal ASSERT cannot be
    // used in a function that returns a value.
    sim::SimPort& Line(sim::SimLogger& logger, std::uint32_t baud) {
        port = std::make_unique<sim::SimPort>(clock, logger);
        EXPECT_EQ(port->Open(1, 8192, 522), IOPort::kOk);
        EXPECT_EQ(port->SetParams(baud, 8, 0, 2), IOPort::kOk);
        return *port;
    }
    // A line to an infrared logger whose adapter has been set to 57600 baud.
    sim::SimPort& InfraredLine(PacketLogger& logger) {
        Line(logger, 9600);
        // A temporary link is enough, since the session and sequence are static. The selection
        // also forgets the session, so this has to come before the first "I" of a test.
        EXPECT_EQ(QIR().SelectAdapterSpeed(*port, 57600), kDeviceOk);
        return *port;
    }
    // Sends command without data; the reply's data land in reply, elapsed is the time.
    int Send(QPacket& link, std::uint8_t command, const Bytes& data = {}) {
        const std::uint64_t start = clock.Peek();
        const int code = link.Transact(*port, command, static_cast<std::uint16_t>(data.size()),
                                       data.data(), replyLength, reply);
        elapsed = clock.Peek() - start;
        return code;
    }
    // Only the first replyLength bytes belong to the last reply; the rest of the buffer may still
    // hold an earlier, longer one.
    Bytes Reply() const { return Bytes(reply.begin(), reply.begin() + replyLength); }

    // The order of these members matters: useClock and port both refer to clock, so it is declared
    // first and destroyed last.
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    std::unique_ptr<sim::SimPort> port;
    std::array<std::uint8_t, QPacket::kReceiveLimit> reply{};
    std::size_t replyLength = 0;
    std::uint64_t elapsed = 0;
};

TEST_F(PacketLinkTest, QserIdentifiesAndPutsTheFrameOnTheWire) {
    PacketLogger logger(PacketLogger::Link::kCable);
    Line(logger, 38400);
    QSER link;
    ASSERT_EQ(Send(link, 'A'), kDeviceOk);
    EXPECT_EQ(Reply(), PacketLogger::Identity());
    EXPECT_EQ(port->Written(), (Bytes{0xC0, 0x00, 0x01, 0x41, 0x99, 0x8C, 0xFD}));
    // At 11 bits a byte the request and reply take only a few milliseconds. A first attempt that
    // timed out would already cost 30 ms, so this also shows that no retry was needed.
    EXPECT_LT(elapsed, 10u);
    EXPECT_EQ(port->GetTimeout(), 0u);

    // Reserved bytes in the data reach the logger as they were.
    ASSERT_EQ(Send(link, '@', {0x7D, 0xC0, 0xFD, 0x20}), kDeviceOk);
    ASSERT_EQ(logger.Requests().size(), 2u);
    // The logger records the body after unescaping. The length 0x05 is the command and four data
    // bytes, although three of those travelled as two bytes each.
    EXPECT_EQ(logger.Requests()[1], WithFcs({0x00, 0x05, '@', 0x7D, 0xC0, 0xFD, 0x20}));

    // Without a length byte the logger sees the command alone.
    const Bytes ignored = {1, 2, 3};
    ASSERT_EQ(link.Transact(*port, 'A', QPacket::kNoLengthByte, ignored.data(), replyLength, reply),
              kDeviceOk);
    EXPECT_EQ(logger.Requests().back(), WithFcs({0x00, 'A'}));
    // The cable link leaves the modem lines alone; only the infrared adapter is set through them.
    EXPECT_TRUE(port->LineEvents().empty());
}

// The identity is 5 bytes, so a buffer of 4 is one too small and a buffer of 5 just fits. The span
// ends before small[4], whose 0xAA would show a write past the end, and the starting length of 7
// shows that a refusal sets it to 0.
TEST_F(PacketLinkTest, ReplyLongerThanTheCallersBufferIsRefused) {
    PacketLogger logger(PacketLogger::Link::kCable);
    Line(logger, 38400);
    QSER link;
    std::array<std::uint8_t, 6> small;
    small.fill(0xAA);
    std::size_t length = 7;
    EXPECT_EQ(link.Transact(*port, 'A', 0, nullptr, length, std::span(small).first(4)),
              kLinkResponseInvalid);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(small[4], 0xAA);
    EXPECT_EQ(link.Transact(*port, 'A', 0, nullptr, length, std::span(small).first(5)), kDeviceOk);
    EXPECT_EQ(length, 5u);
}

// A line that always has a byte of noise waiting, and counts the writes to it.
class ChatterPort : public IOPort {
  public:
    int Configure(const char*, int) override { return kOk; }
    int Purge() override { return kOk; }
    int Read(std::uint32_t& count, std::uint8_t* buffer) override {
        // Zeros never form a start byte, and count stays as asked, so every read looks full. The
        // clock is not moved here, which lets the attempts run out before the time does.
        std::fill_n(buffer, count, 0x00);
        return kOk;
    }
    std::uint32_t GetBytesAvailable() override { return 1; }
    int Write(std::uint32_t&, const std::uint8_t*) override {
        ++writes;
        return kOk;
    }
    int SendBreak(std::uint32_t) override { return kOk; }
    int ClearBreak() override { return kOk; }

    int writes = 0;
};

struct FaultCase {
    const char* name;
    PacketFaults faults;
    int code;
    // Virtual milliseconds the transaction may take.
    std::uint64_t limit;
};

// Longest a whole retry budget may run: the budget and one more silent attempt.
constexpr std::uint64_t kBudget = QPacket::kRetryBudgetMs + 40;

// Each case comes to its code within its time; one that runs the retry budget out runs
// it out whole.
template <std::size_t N, class Run>
void ExpectEachFaultGivesItsCode(const FaultCase (&cases)[N], Run run) {
    test::ExpectEachFaultGivesItsCode(
        cases,
        [&](const FaultCase& c) {
            const test::FaultOutcome outcome = run(c);
            // The limit does double duty: the value kBudget also marks a case that must be retried
            // until the budget is spent, so giving up early fails it as well.
            if (c.limit == kBudget) {
                EXPECT_GE(outcome.elapsedMs, QPacket::kRetryBudgetMs);
            }
            return outcome;
        },
        [](const FaultCase& c) { return c.limit; });
}

TEST_F(PacketLinkTest, QserFaultsGiveTheirCodes) {
    // A QSER body with length 0 passes the length check but has no command byte to match, so the
    // answer is invalid and is not retried.
    const Bytes shortBody = QPacket::Frame(WithFcs({0x00, 0x00}));
    // 0x12 is not the complement of 'A', which would be 0xBE.
    const Bytes otherCommand = QPacket::Frame(WithFcs({0x00, 0x01, 0x12}));
    // The limits show which failures are retried. Bad FCS, refusals, silence and broken frames use
    // up the budget, while a failed command or a body too short for a command ends at once. A
    // count of 2 spoils only the first two replies, so the third attempt succeeds.
    const FaultCase cases[] = {
        {"noise before the frame", {.noise = {0xFF, 0xFF, 0x13, 0x7D}}, kDeviceOk, 10},
        {"bad FCS", {.badFcs = true}, kLinkFcsFailed, kBudget},
        {"bad FCS twice, then good", {.count = 2, .badFcs = true}, kDeviceOk, 40},
        {"NACK 3", {.nack = 3}, kLinkNackBadEnd, kBudget},
        {"NACK 7", {.nack = 7}, kLinkNackNoPacketStart + 7, kBudget},
        {"NACK 0x42", {.nack = 0x42}, kLinkNackUnknown, kBudget},
        {"command failed", {.commandFailed = true}, kLinkCommandFailed, 10},
        {"silence", {.silent = true}, kLinkTimeout, kBudget},
        {"escape as the last byte", {.escapeLast = true}, kLinkIncompletePacket, kBudget},
        {"body of four bytes", {.raw = shortBody}, kLinkResponseInvalid, 10},
        // Taken for another request's late answer, and waited past, all the budget long.
        {"answer to another command", {.raw = otherCommand}, kLinkResponseInvalid, kBudget},
        {"a second start", {.raw = Cat({0xC0, 0x00}, CableReply('A'))}, kLinkBadPacket, kBudget},
    };
    ExpectEachFaultGivesItsCode(cases, [&](const FaultCase& c) {
        QPacket::ResetLinkState();
        PacketLogger logger(PacketLogger::Link::kCable, c.faults);
        Line(logger, 38400);
        QSER link;
        const int code = Send(link, 'A');
        if (code == kDeviceOk) {
            EXPECT_EQ(Reply(), PacketLogger::Identity());
        }
        return test::FaultOutcome{code, elapsed};
    });
}

TEST_F(PacketLinkTest, RetriesStayWithinTheBudgetAndTheAttemptLimit) {
    PacketLogger silent(PacketLogger::Link::kCable, {.silent = true});
    Line(silent, 38400);
    QSER link;
    EXPECT_EQ(Send(link, 'A'), kLinkTimeout);
    // Each attempt waits 30 ms for a first byte after its 7 bytes have gone out.
    EXPECT_GE(silent.Commands().size(), 25u);
    // Seven bytes of 11 bits at 38400 baud take about 2 ms, so a silent attempt lasts about 32 ms.
    // The bounds leave some room on both sides of the resulting number of attempts.
    EXPECT_LE(silent.Commands().size(), 34u);
    EXPECT_LE(elapsed, kBudget);

    // A line that never stops chattering fails each attempt at once: the attempts run
    // out before the time does.
    ChatterPort chatter;
    chatter.Open(1, 8192, 522);
    std::size_t length = 0;
    const std::uint64_t start = clock.Peek();
    EXPECT_EQ(link.Transact(chatter, 'A', 0, nullptr, length, reply), kLinkIncompletePacket);
    // An attempt makes one write, so the count of writes is the count of attempts.
    EXPECT_EQ(chatter.writes, QPacket::kMaxAttempts);
    EXPECT_LT(clock.Peek() - start, QPacket::kRetryBudgetMs);
}

TEST_F(PacketLinkTest, ReceptionStopsAfter522Bytes) {
    // A frame that ends on byte 522 is read; one byte more of noise before it and the
    // end never arrives within the limit.
    const Bytes frame = CableReply('A', PacketLogger::Identity());
    // Skipped noise counts towards the limit. The first length puts the end byte at 522 exactly
    // and the second at 523, where each retry fails in the same way.
    for (const std::size_t noise :
         {QPacket::kReceiveLimit - frame.size(), QPacket::kReceiveLimit - frame.size() + 1}) {
        PacketFaults faults;
        faults.raw = Cat(Bytes(noise, 0x00), frame);
        PacketLogger logger(PacketLogger::Link::kCable, faults);
        Line(logger, 38400);
        QSER link;
        EXPECT_EQ(Send(link, 'A'), noise + frame.size() == QPacket::kReceiveLimit
                                       ? kDeviceOk
                                       : kLinkIncompletePacket)
            << noise;
    }
}

// The sequence number sits in the high half of the fifth body byte, behind the four session bytes.
// Ten requests use 7 to 15 and then 0, which leaves 1 for the next: (7 + 10) % 16.
TEST_F(PacketLinkTest, QirSequenceRunsFromSevenAndWrapsAfterFifteen) {
    PacketLogger logger(PacketLogger::Link::kInfrared);
    InfraredLine(logger);
    QIR link;
    ASSERT_EQ(Send(link, 'I'), kDeviceOk);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(Send(link, '@'), kDeviceOk) << i;
    ASSERT_EQ(logger.Requests().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(logger.Requests()[i][4], ((7 + i) % 16) << 4) << i;
    EXPECT_EQ(QIR::GetSequence(), 1);
    // Each request goes out behind four 0xFF bytes.
    const Bytes wire = port->Written();
    ASSERT_GE(wire.size(), 5u);
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 5), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xC0}));
}

// While no session is held, the reply to "I" supplies it; from then on each request carries it and
// a reply with another one is invalid, even a reply to "I".
TEST_F(PacketLinkTest, QirSessionComesFromTheFirstStartAndMustStay) {
    PacketLogger logger(PacketLogger::Link::kInfrared);
    InfraredLine(logger);
    QIR link;
    ASSERT_EQ(QIR::GetSession(), QIR::kNoSession);
    ASSERT_EQ(Send(link, 'I'), kDeviceOk);
    EXPECT_EQ(QIR::GetSession(), PacketLogger::kFirstSession);
    ASSERT_EQ(Send(link, 'A'), kDeviceOk);
    EXPECT_EQ(Reply(), PacketLogger::Identity());
    const Bytes& asked = logger.Requests().back();
    EXPECT_EQ(Bytes(asked.begin(), asked.begin() + 4), (Bytes{0x1A, 0x2B, 0x3C, 0x4D}));
    // A later "I" keeps the session.
    ASSERT_EQ(Send(link, 'I'), kDeviceOk);
    EXPECT_EQ(QIR::GetSession(), PacketLogger::kFirstSession);

    logger.Faults() = {.wrongSession = true};
    // Two requests follow and the counter moves by two, so a wrong session is given up after one
    // reply each and not retried.
    const std::uint8_t sequence = QIR::GetSequence();
    EXPECT_EQ(Send(link, '@'), kLinkResponseInvalid);
    EXPECT_EQ(Send(link, 'I'), kLinkResponseInvalid);
    // The reply's sequence number was right, so the counter moved on.
    EXPECT_EQ(QIR::GetSequence(), (sequence + 2) % 16);

    // A new speed selection forgets the session.
    EXPECT_EQ(link.SelectAdapterSpeed(*port, 57600), kDeviceOk);
    EXPECT_EQ(QIR::GetSession(), QIR::kNoSession);
}

TEST_F(PacketLinkTest, QirFaultsGiveTheirCodes) {
    // Five bytes and the FCS make seven, one short of the smallest QIR body because the command is
    // missing.
    const Bytes shortBody = QPacket::Frame(WithFcs({0xFF, 0xFF, 0xFF, 0xFF, 0x70}));
    // Unlike the cable link, a failed command is reported here as an invalid response, and a reply
    // with the wrong sequence number ends the request at once and is not waited past.
    const FaultCase cases[] = {
        {"noise before the frame", {.noise = {0xFF, 0x00, 0xFF}}, kDeviceOk, 10},
        {"wrong sequence", {.wrongSequence = true}, kLinkResponseInvalid, 10},
        {"command failed", {.commandFailed = true}, kLinkResponseInvalid, 10},
        {"body of seven bytes", {.raw = shortBody}, kLinkResponseInvalid, 10},
        {"bad FCS", {.badFcs = true}, kLinkFcsFailed, kBudget},
        {"silence", {.silent = true}, kLinkTimeout, kBudget},
        {"escape as the last byte", {.escapeLast = true}, kLinkIncompletePacket, kBudget},
    };
    ExpectEachFaultGivesItsCode(cases, [&](const FaultCase& c) {
        QPacket::ResetLinkState();
        PacketLogger logger(PacketLogger::Link::kInfrared, c.faults);
        InfraredLine(logger);
        QIR link;
        const int code = Send(link, 'I');
        // The counter moves only past a reply whose sequence number was right.
        EXPECT_EQ(QIR::GetSequence(), code == kDeviceOk || c.faults.commandFailed ? 8 : 7);
        return test::FaultOutcome{code, elapsed};
    });
}

TEST_F(PacketLinkTest, AdapterSpeedIsCountedOutOnTheModemLines) {
    struct Case {
        std::uint32_t baud;
        int pulses;
    };
    // The pulse count does not rise with the speed: 38400 takes four pulses, more than 115200.
    for (const Case c :
         {Case{9600, 0}, Case{19200, 1}, Case{57600, 2}, Case{115200, 3}, Case{38400, 4}}) {
        SCOPED_TRACE(c.baud);
        PacketLogger logger(PacketLogger::Link::kInfrared);
        // 1200 is none of the speeds tried, so the settings checked below can only come from
        // SelectAdapterSpeed.
        Line(logger, 1200);
        const std::uint64_t t = clock.Peek();
        ASSERT_EQ(QIR().SelectAdapterSpeed(*port, c.baud), kDeviceOk);
        EXPECT_EQ(port->Settings(), (LineSettings{c.baud, 8, 'N', 2}));
        EXPECT_EQ(logger.Selections(), 1);
        EXPECT_EQ(logger.AdapterPulses(), c.pulses);
        EXPECT_EQ(logger.Baud(), c.baud);
        // DTR and RTS up, DTR down for 20 ms after 100 ms, then RTS down and up.
        using E = sim::SimPort::LineEvent;
        std::vector<E> expected = {
            {t, true, false}, {t, true, true}, {t + 100, false, true}, {t + 120, true, true}};
        // Each pulse drops RTS for 20 ms and raises it for 20 ms. For 57600 the drops come at 140
        // and 180 ms and the rises at 160 and 200 ms, and the call returns at 220 ms, 20 ms after
        // the last rise.
        for (int i = 0; i < c.pulses; ++i) {
            expected.push_back({t + 140 + 40u * i, true, false});
            expected.push_back({t + 160 + 40u * i, true, true});
        }
        const auto& events = port->LineEvents();
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(events.size(), expected.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].ms, expected[i].ms) << i;
            EXPECT_EQ(events[i].dtr, expected[i].dtr) << i;
            EXPECT_EQ(events[i].rts, expected[i].rts) << i;
        }
        EXPECT_EQ(clock.Peek() - t, 140u + 40u * c.pulses);
    }
}

TEST_F(PacketLinkTest, SpeedWithoutAPulseCountOrASettingIsRefusedBeforeTheLines) {
    PacketLogger logger(PacketLogger::Link::kInfrared);
    Line(logger, 9600);
    QIR link;
    EXPECT_EQ(link.SelectAdapterSpeed(*port, 4800), kLinkInvalidBaudRate);
    EXPECT_TRUE(port->LineEvents().empty());
    EXPECT_EQ(logger.Selections(), 0);

    // The port is configured before any line moves, so a port that refuses the speed leaves the
    // adapter without a selection.
    port->FailConfigure(true);
    EXPECT_EQ(link.SelectAdapterSpeed(*port, 57600), kLinkCannotConfigurePort);
    EXPECT_TRUE(port->LineEvents().empty());
}

TEST(LinkErrorTexts, CodesFromOneThousandHaveTheLinksTexts) {
    EXPECT_EQ(GetLinkErrorText(1104),
              "Communications Packet Error: Timeout. Logger Not Found. Check Connections.");
    EXPECT_EQ(GetLinkErrorText(1005), "Unknown / Unsupported Data Format or Data is corrupt.");
    EXPECT_EQ(GetLinkErrorText(1110), "Host / Logger Communication Error.  Check Connections.");
    EXPECT_NE(GetLinkErrorText(1209).find(".\rThe Taglist.xml"), std::string::npos);
    // Finding the text at position 0 makes this a test of the prefix. The loop stops before
    // kLinkNackUnknown, which is not held to that prefix.
    for (int code = kLinkNackNoPacketStart; code < kLinkNackUnknown; ++code)
        EXPECT_EQ(GetLinkErrorText(code).rfind("NACK from Logger: ", 0), 0u) << code;
    // Gaps between the known codes, and codes below the link's range, still give a text.
    for (const int code : {-1, 0, 4, 1000, 1004, 1101, 1111, 1119, 1131, 1204, 1304})
        EXPECT_EQ(GetLinkErrorText(code), "Undocumented Error") << code;
    // Device code lookups hand the link's codes on, so callers can use the one function for both
    // kinds.
    EXPECT_EQ(GetDeviceErrorText(1129), GetLinkErrorText(1129));
    EXPECT_EQ(GetDeviceErrorText(1129), "Communications Packet Error: Command Response Invalid");
}

}  // namespace
}  // namespace pallix
