// The simulated Dialux logger against requests built here from the wire's description: each
// command's answer, the refusals of frames and commands it cannot take, logging by its clock
// with and without wrapping, the power-failure image, the looped-back cable and each fault
// it can be told to make.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "devices/QPacket.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxLogger.h"
#include "sim/DialuxMemory.h"
#include "tests/dialux/DialuxRig.h"

namespace pallix {
namespace {

using sim::DialuxFaults;
using sim::DialuxImage;
using sim::DialuxLogger;
using sim::DialuxMemory;
using sim::DialuxRecord;
using Bytes = std::vector<std::uint8_t>;

// C0, the escaped inside with its check, FD.
Bytes Framed(Bytes inside) {
    // The check is added before framing, so a check byte equal to a mark is escaped too.
    QPacket::AppendFcs(inside);
    return QPacket::Frame(inside);
}

// A request: address 0, the number of command bytes, the letter and its arguments.
Bytes Request(char letter, const Bytes& args = {}) {
    // The length counts the letter and its arguments, not the address: 'T' alone gives 00 01 54.
    // It is one byte, so at most 254 arguments fit.
    Bytes inside = {0x00, static_cast<std::uint8_t>(1 + args.size()),
                    static_cast<std::uint8_t>(letter)};
    inside.insert(inside.end(), args.begin(), args.end());
    return Framed(inside);
}

// The logger returns the letter with its bits inverted: 'G' is 47 hex and comes back as B8, so an
// answer of 210 has the inside 00 02 B8 D2.
Bytes Answer(char letter, const Bytes& data) {
    Bytes inside = {0x00, static_cast<std::uint8_t>(1 + data.size()),
                    static_cast<std::uint8_t>(~static_cast<std::uint8_t>(letter))};
    inside.insert(inside.end(), data.begin(), data.end());
    return Framed(inside);
}

// Here the letter comes back as it was sent, not inverted; the length 3 counts FF, the letter and
// the code.
Bytes MajorRefusal(char letter, std::uint8_t code) {
    return Framed({0x40, 0x03, 0xFF, static_cast<std::uint8_t>(letter), code});
}

Bytes MinorRefusal(std::uint8_t code) { return Framed({0x40, 0x01, code}); }

// Sends the bytes with the line's clock at ms; everything that comes back by then.
Bytes Exchange(DialuxLogger& logger, const Bytes& request, std::uint64_t ms = 0) {
    // The time is a point on the clock, not a duration. The first Idle brings the logger to it
    // before the bytes arrive, the second collects what is due by then. A test that has moved the
    // clock on passes a later time, not the default 0.
    Bytes answer;
    logger.Idle(ms, answer);
    for (const std::uint8_t byte : request) logger.Receive(byte, answer);
    logger.Idle(ms, answer);
    return answer;
}

// The memory must hold tag 30, since the result is used without a check.
std::uint16_t LaunchBlock(const DialuxLogger& logger) {
    return static_cast<std::uint16_t>(DialuxMemory::FindTag(logger.Memory().Bytes(), 30)->offset);
}

TEST(DialuxLogger, AnswersEachCommandAsTheWireDescribes) {
    auto logger = applets::dialux::test::MakeLogger();
    logger->SetClock(0x12345678);
    logger->SetSensors([](std::uint32_t) { return DialuxRecord{0x80, 47}; });
    // A reference, so the check after the steps sees what they left; header256 is a copy taken
    // before the first write.
    const Bytes& memory = logger->Memory().Bytes();
    const std::uint16_t block = LaunchBlock(*logger);
    const auto hi = [](std::size_t a) { return static_cast<std::uint8_t>(a >> 8); };
    const auto lo = [](std::size_t a) { return static_cast<std::uint8_t>(a); };
    const Bytes header256(memory.begin(), memory.begin() + 256);

    struct Step {
        char letter;
        Bytes args;
        Bytes data;
        std::uint8_t refusal = 0;  // a major refusal's code in place of data
    };
    // The steps share one logger, so their order matters. A write to the launch block makes O
    // answer 4, and F makes it 1; B, L and F are then refused with 9 until D returns it to 0.
    // Addresses are three bytes, high byte first: 00 01 90 is 400.
    const std::vector<Step> steps = {
        {'@', {}, {}},
        {'A', {}, {4, 0x00, 0x02, 0x04, 0x00}},
        {'C', {1}, {1, 0x80}},
        {'C', {2}, {1, 47}},
        {'C', {3}, {}, 7},
        {'G', {}, {210}},
        {'T', {}, {72}},
        {'K', {}, {0x12, 0x34, 0x56, 0x78}},
        {'L', {0, 0, 0x10, 0}, {}},
        {'K', {}, {0, 0, 0x10, 0}},
        // The data start, 400: no records yet.
        {'M', {}, {0x00, 0x01, 0x90, 0}},
        {'O', {}, {0}},
        {'E', {0, 0, 0, 4}, {'V', 'E', 'X', 'O'}},
        // Count 0 reads 256 bytes.
        {'E', {0, 0, 0, 0}, header256},
        {'E', {0, 0, 0}, {}, 7},
        // A write into the launch block loads the parameters: bit 2.
        {'B', {0, hi(block + 37), lo(block + 37), 2, 'A', 'B'}, {}},
        {'O', {}, {4}},
        {'E', {0, hi(block + 37), lo(block + 37), 2}, {'A', 'B'}},
        {'B', {0, 0, 4, 1, 0x55}, {}, 10},
        {'H', {}, {}, 7},
        {'F', {}, {}},
        {'O', {}, {1}},
        {'B', {0, hi(block + 37), lo(block + 37), 1, 'C'}, {}, 9},
        {'L', {0, 0, 0, 0}, {}, 9},
        {'F', {}, {}, 9},
        {'P', {1}, {}},
        {'P', {2}, {}, 7},
        {'D', {}, {}},
        {'O', {}, {0}},
        {'I', {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(1, step.letter) + " " + std::to_string(step.args.size()));
        // All steps run at time 0, so K reads back exactly the clock that L set.
        EXPECT_EQ(Exchange(*logger, Request(step.letter, step.args)),
                  step.refusal ? MajorRefusal(step.letter, step.refusal)
                               : Answer(step.letter, step.data));
    }
    EXPECT_EQ(logger->AlertOutput(), true);
    // The refused write left the header alone.
    EXPECT_EQ(memory[4], 1);
}

TEST(DialuxLogger, RefusesFramesItCannotTake) {
    auto logger = applets::dialux::test::MakeLogger();
    Bytes damaged = Request('A');
    // The byte before the end mark is the last of the check.
    damaged[damaged.size() - 2] ^= 0x01;
    EXPECT_EQ(Exchange(*logger, damaged), MinorRefusal(1));
    // The length says 2 but only the letter follows, which gives code 7; a length of 0 in the next
    // frame gives 3.
    EXPECT_EQ(Exchange(*logger, Framed({0x00, 0x02, 'A'})), MinorRefusal(7));
    EXPECT_EQ(Exchange(*logger, Framed({0x00, 0x00})), MinorRefusal(3));
    // The 7D has only the end mark after it. Framed would escape the 7D itself, so the bytes are
    // given raw.
    EXPECT_EQ(Exchange(*logger, Bytes{0xC0, 0x00, 0x7D, 0xFD}), MinorRefusal(6));
    // Another address is another device's.
    EXPECT_TRUE(Exchange(*logger, Framed({0x01, 0x01, 'A'})).empty());
    // The four refused frames count; the one for address 1 does not.
    EXPECT_EQ(logger->DamagedRequests(), 4);
    // Noise before a frame does no harm.
    Bytes noisy = {0x13, 0xFD, 0x22};
    const Bytes request = Request('T');
    noisy.insert(noisy.end(), request.begin(), request.end());
    EXPECT_EQ(Exchange(*logger, noisy), Answer('T', {72}));
    EXPECT_EQ(logger->Commands().size(), 1u);
}

// A 1 KB logger of both sensors: 312 record slots from byte 400; record k is (k, k % 100).
DialuxImage SmallLogger(bool wrap, std::uint32_t start = 0) {
    // 1024 - 400 leaves 624 bytes, or 312 records of two. The interval is in seconds, so the last
    // slot fills 3110 seconds after the first.
    return DialuxImage().MemoryKB(1).Interval(10).Wrap(wrap).StartTime(start);
}

void CountingSensors(DialuxLogger& logger, std::uint32_t start) {
    // The start must be the clock at the first record, as an earlier reading would wrap the
    // unsigned difference. The remainders keep both bytes below FF, the value of an empty slot:
    // record 312 is (62, 12).
    logger.SetSensors([start](std::uint32_t seconds) {
        const std::uint32_t k = (seconds - start) / 10;
        return DialuxRecord{static_cast<std::uint8_t>(k % 250), static_cast<std::uint8_t>(k % 100)};
    });
}

TEST(DialuxLogger, LogsByItsClockAndWrapsByWholeRecords) {
    auto logger = applets::dialux::test::MakeLogger(SmallLogger(true));
    logger->SetClock(1000);
    CountingSensors(*logger, 1000);
    Exchange(*logger, Request('F'));
    const DialuxMemory& memory = logger->Memory();
    ASSERT_EQ(memory.Slots(), 312u);
    // The first record at once, the terminator's slot after it; the start is when it began.
    EXPECT_EQ(memory.At(400), 0);
    EXPECT_EQ(memory.At(402), 0xFF);
    EXPECT_EQ(memory.At(403), 0xFF);
    EXPECT_EQ(memory.Launch(DialuxMemory::kStartTime, 4), 1000u);
    // Records 0 to 312: round the end once.
    Bytes ignored;
    // Record 312 is due at 3120 seconds, and 999 ms more bring no other. Slots 0 to 311 are full
    // by then, so it goes into slot 0, at 400.
    logger->Idle(312 * 10 * 1000 + 999, ignored);
    EXPECT_EQ(memory.Launch(DialuxMemory::kWrapCount, 2), 1u);
    EXPECT_EQ(memory.At(400), 312 % 250);
    EXPECT_EQ(memory.At(401), 312 % 100);
    // The terminator now covers record 1, which leaves record 2, at 404, as the oldest.
    EXPECT_EQ(memory.At(402), 0xFF);
    EXPECT_EQ(memory.At(404), 2);
    EXPECT_EQ(memory.At(1022), 311 % 250);
    // As four bytes this is 00 01 92 00, the same as M's answer: the address 402, then a zero
    // byte.
    EXPECT_EQ(memory.Launch(DialuxMemory::kDataEnd, 4), 402u * 256);
    // One millisecond before record 313, which would move the end on to 404.
    EXPECT_EQ(Exchange(*logger, Request('M'), 313 * 10 * 1000 - 1),
              Answer('M', {0x00, 0x01, 0x92, 0}));
    EXPECT_EQ(logger->StateFlags(), DialuxLogger::kLogging);
}

TEST(DialuxLogger, StopsWhenFullWithoutWrapping) {
    auto logger = applets::dialux::test::MakeLogger(SmallLogger(false));
    CountingSensors(*logger, 0);
    Exchange(*logger, Request('F'));
    Bytes ignored;
    // Time enough for 401 records, from 0 to 4000 seconds, but there are only 312 slots.
    logger->Idle(400 * 10 * 1000, ignored);
    EXPECT_EQ(logger->StateFlags(), 0);
    // Each slot holds a record, with none kept for a terminator, so the end address is 1024, one
    // past the memory.
    EXPECT_EQ(logger->Memory().Written(), 312u);
    EXPECT_EQ(logger->Memory().At(1022), 311 % 250);
    EXPECT_EQ(logger->Memory().EndAddress(), 1024u);
}

TEST(DialuxLogger, AwaitsItsStartTime) {
    auto logger = applets::dialux::test::MakeLogger(SmallLogger(false, 5000));
    logger->SetClock(1000);
    CountingSensors(*logger, 5000);
    Exchange(*logger, Request('F'));
    // Both flags stand while the logger waits; kLoaded goes once recording has begun.
    EXPECT_EQ(logger->StateFlags(), DialuxLogger::kLoaded | DialuxLogger::kLogging);
    Bytes ignored;
    // The clock began at 1000, so it now reads 4999, a second short of the start.
    logger->Idle(3999 * 1000, ignored);
    EXPECT_EQ(logger->Memory().At(400), 0xFF);
    // The clock reads 5010, so the records of 5000 and 5010 are in.
    logger->Idle(4000 * 1000 + 10 * 1000, ignored);
    EXPECT_EQ(logger->StateFlags(), DialuxLogger::kLogging);
    EXPECT_EQ(logger->Memory().Written(), 2u);
    EXPECT_EQ(logger->Memory().Launch(DialuxMemory::kStartTime, 4), 5000u);
}

TEST(DialuxLogger, APowerFailureKeepsTheRecordsAndLosesThePointer) {
    std::vector<DialuxRecord> records(5, DialuxRecord{0x70, 40});
    auto logger =
        applets::dialux::test::MakeLogger(DialuxImage().Records(records).PowerFailure(true));
    const DialuxMemory& memory = logger->Memory();
    // The end reads as the data start, as if nothing were logged, though five records fill bytes
    // 400 to 409.
    EXPECT_EQ(memory.EndAddress(), 400u);
    EXPECT_EQ(Exchange(*logger, Request('M')), Answer('M', {0x00, 0x01, 0x90, 0}));
    // The fifth record, at 400 + 4 * 2; the FF after it still shows where the records end.
    EXPECT_EQ(memory.At(408), 0x70);
    EXPECT_EQ(memory.At(409), 40);
    EXPECT_EQ(memory.At(410), 0xFF);
}

TEST(DialuxLogger, ALoopedBackCableReturnsEveryByte) {
    auto logger = applets::dialux::test::MakeLogger();
    logger->SetLoopback(true);
    const Bytes pattern = {0xFF, 0xFF, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x40, 0xDA, 0xBE, 0xF0};
    EXPECT_EQ(Exchange(*logger, pattern), pattern);
    // The request itself returns, its letter not inverted, which tells a loop from an answering
    // logger.
    EXPECT_EQ(Exchange(*logger, Request('A')), Request('A'));
    EXPECT_TRUE(logger->Commands().empty());
}

TEST(DialuxLogger, MakesEachFaultOnRequest) {
    struct Case {
        const char* name;
        // A row names only the members it sets, and must name them in the order DialuxFaults
        // declares them.
        DialuxFaults faults;
        std::vector<char> letters;
        std::vector<Bytes> answers;
    };
    const Bytes model = {4, 0x00, 0x02, 0x04, 0x00};
    // G's usual inside is 00 02 B8 D2. A short answer loses bytes from its end but keeps the
    // length 2; a long one gains zeros and its length becomes 4. The check is good in both. After
    // the drop, neither the second E nor the A is answered.
    const std::vector<Case> cases = {
        {"silent", {.silent = true}, {'A'}, {}},
        {"short", {.shortBy = 2}, {'G'}, {Framed({0x00, 0x02})}},
        {"four bytes", {.shortBy = 4}, {'G'}, {Bytes{0xC0, 0x00, 0x00, 0xFD}}},
        {"long", {.longBy = 2}, {'G'}, {Framed({0x00, 0x04, 0xB8, 210, 0, 0})}},
        {"wrong echo", {.wrongEcho = true}, {'G'}, {Framed({0x00, 0x02, 'G', 210})}},
        {"minor refusal", {.minorRefusal = 4}, {'G'}, {MinorRefusal(4)}},
        {"major refusal of one command",
         {.command = 'G', .majorRefusal = 9},
         {'G', 'A'},
         {MajorRefusal('G', 9), Answer('A', model)}},
        {"no reading", {.noReading = true}, {'C'}, {Answer('C', {0, 0x80})}},
        {"drop in a readout", {.dropAfterReads = 1}, {'E', 'E', 'A'}, {Answer('E', {'V'})}},
        {"first answer only",
         {.count = 1, .wrongEcho = true},
         {'A', 'A'},
         {Framed({0x00, 0x06, 'A', 4, 0x00, 0x02, 0x04, 0x00}), Answer('A', model)}},
    };
    // C needs a sensor number, and E an address and a count: one byte from 0, the 'V'.
    const auto args = [](char letter) {
        return letter == 'C' ? Bytes{1} : letter == 'E' ? Bytes{0, 0, 0, 1} : Bytes{};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new logger, since some faults depend on how many answers or reads came
        // before.
        auto logger = applets::dialux::test::MakeLogger({}, c.faults);
        logger->SetSensors([](std::uint32_t) { return DialuxRecord{0x80, 47}; });
        // The answers are joined, so a command met with silence adds nothing and needs no entry in
        // the case.
        Bytes line;
        for (const char letter : c.letters) {
            const Bytes answer = Exchange(*logger, Request(letter, args(letter)));
            line.insert(line.end(), answer.begin(), answer.end());
        }
        Bytes expected;
        for (const Bytes& answer : c.answers)
            expected.insert(expected.end(), answer.begin(), answer.end());
        EXPECT_EQ(line, expected);
    }
    // A spoilt check.
    auto logger = applets::dialux::test::MakeLogger({}, {.badFcs = true});
    const Bytes answer = Exchange(*logger, Request('G'));
    // The spoilt bytes are not pinned down: the answer must differ from the good one and keep its
    // size.
    EXPECT_NE(answer, Answer('G', {210}));
    EXPECT_EQ(answer.size(), Answer('G', {210}).size());
}

TEST(DialuxLogger, AnswersLateByTheClock) {
    auto logger = applets::dialux::test::MakeLogger({}, {.lateMs = 300});
    // The answer is due at 1000 + 300, so the closing Idle in Exchange, still at 1000, brings
    // nothing.
    EXPECT_TRUE(Exchange(*logger, Request('T'), 1000).empty());
    Bytes answer;
    logger->Idle(1299, answer);
    EXPECT_TRUE(answer.empty());
    // The delay's last millisecond counts: nothing at 1299, the whole answer at 1300.
    logger->Idle(1300, answer);
    EXPECT_EQ(answer, Answer('T', {72}));
}

}  // namespace
}  // namespace pallix
