// The simulated water-temperature logger against requests built by hand from the wire's
// description: each command's reply, escaping both ways, the search rule on a shared line,
// logging by the clock with and without wrapping, and each fault it can be told to make.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "datamodel/TaggedFile.h"
#include "sim/CresselImage.h"
#include "sim/CresselLogger.h"
#include "sim/CresselMemory.h"
#include "tests/devices/CresselWire.h"

namespace pallix {
namespace {

using sim::CresselFaults;
using sim::CresselImage;
using sim::CresselLine;
using sim::CresselLogger;
using sim::CresselMemory;
using test::Bytes;
using test::CresselFrames;
using test::CresselReply;
using test::CresselRequest;

// The serial number a default image carries: loggers made without an explicit serial answer
// requests addressed to it, and their replies bear it.
constexpr std::uint32_t kSerial = 52001;
// The broadcast address, all four serial bytes FF. A reply to it still bears the answering
// logger's own serial number.
constexpr std::uint32_t kAll = 0xFFFFFFFF;

// Builds a logger on the image's memory. Each call gives a logger of its own, so launches, clock
// settings and used-up faults in one test do not reach another.
std::unique_ptr<CresselLogger> MakeLogger(const CresselImage& image = {},
                                          CresselFaults faults = {}) {
    // From gives nothing for an image it will not serve. The failure is recorded and the default
    // image takes its place, so the dereference below stays valid and the test still runs to its
    // end.
    auto memory = CresselMemory::From(image.Build());
    if (!memory) {
        ADD_FAILURE() << "the image is no memory the logger serves";
        memory = CresselMemory::From(CresselImage().Build());
    }
    return std::make_unique<CresselLogger>(*memory, faults);
}

// Sends a request with the line's clock at ms; everything that comes back by then.
Bytes Exchange(sim::SimLogger& logger, const Bytes& request, std::uint64_t ms = 0) {
    // The first Idle brings the logger's clock to ms before the request arrives; the second, at
    // the same ms, collects an answer that is due by then. An answer held back beyond ms is not in
    // the result, and a later Idle has to fetch it. Anything already pending from before comes out
    // in front.
    Bytes answer;
    logger.Idle(ms, answer);
    for (const std::uint8_t byte : request) logger.Receive(byte, answer);
    logger.Idle(ms, answer);
    return answer;
}

// A refusal puts FF where an answer has the inverted letter, then the letter as it was sent, then
// the code. Refusing 'B' with code 10 gives serial, sequence, FF, 42, 0A.
Bytes Refusal(std::uint32_t serial, std::uint8_t sequence, char letter, std::uint8_t code) {
    Bytes body = test::SerialBytes(serial);
    body.insert(body.end(), {sequence, 0xFF, static_cast<std::uint8_t>(letter), code});
    return test::CresselFrame(body, {0xFF, 0xFF});
}

// The offset of tag 30, looked up in the memory rather than fixed here, so the test follows the
// image's layout. The image must contain that tag.
std::size_t LaunchBlock(const CresselLogger& logger) {
    return CresselMemory::FindTag(logger.Memory().Bytes(), 30)->offset;
}

// One logger works through the whole table, so each step meets the state the earlier ones left.
// Requests go out at clock 0 throughout; time stands still, and a time written with 'L' is read
// back unchanged by the next 'K'.
TEST(CresselLogger, AnswersEachCommandAsTheWireDescribes) {
    auto logger = MakeLogger();
    // Four different bytes, so a reply in the wrong byte order cannot pass for the right one.
    logger->SetClock(0x12345678);
    logger->SetBattery(0x81);
    logger->SetNist(sim::CresselNist{25.0f, 0x8010, 9511, 4417});
    logger->SetThermometer([](std::uint32_t) { return std::uint16_t{0x8000}; });
    const Bytes& memory = logger->Memory().Bytes();
    const auto block = static_cast<std::uint16_t>(LaunchBlock(*logger));
    const auto hi = [](std::size_t a) { return static_cast<std::uint8_t>(a >> 8); };
    const auto lo = [](std::size_t a) { return static_cast<std::uint8_t>(a); };
    // A copy taken before the steps run, since later ones write to the memory. The step that reads
    // 256 bytes comes before the first write.
    const Bytes header256(memory.begin(), memory.begin() + 256);

    // One request and the answer it should bring. With refusal left at 0 the reply must carry
    // data; otherwise data is ignored and a refusal with that code is expected.
    struct Step {
        std::uint32_t serial;
        char letter;
        Bytes args;
        Bytes data;
        // A refusal's code in place of data.
        std::uint8_t refusal = 0;
    };
    // The order matters. The reply to 'X' follows the state: 0 at first, 2 after the write to the
    // launch block, 1 after 'F' and 0 again after 'D'. While launched, writes, clock settings and
    // a second 'F' are refused with 9, yet reads still work. An address is three bytes followed by
    // a count, so {0, 0, 4, 1, 0x55} asks to put 55 at address 4.
    const std::vector<Step> steps = {
        {kAll, '@', {}, {}},
        {kSerial, 'A', {}, {4, 0, 1, 0, 0}},
        {kSerial, 'C', {1}, {1, 0x80, 0x00}},
        {kSerial, 'G', {}, {0x81}},
        {kSerial, 'K', {}, {0x12, 0x34, 0x56, 0x78}},
        {kSerial, 'L', {0, 0, 0x10, 0}, {}},
        {kSerial, 'K', {}, {0, 0, 0x10, 0}},
        // The data start, 400, bit 0: no readings yet.
        {kSerial, 'M', {}, {0, 0x01, 0x90, 0}},
        // 25.0 as a single, 4 unused bytes, the raw reading, day 9511, report 4417.
        {kSerial, 'Q', {}, {0x41, 0xC8, 0, 0, 0, 0, 0, 0, 0x80, 0x10, 0x25, 0x27, 0, 0x11, 0x41}},
        {kSerial, 'X', {0x80}, {0}},
        {kSerial, 'E', {0, 0, 0, 4}, {'V', 'E', 'X', 'O'}},
        // Count 0 reads 256 bytes.
        {kSerial, 'E', {0, 0, 0, 0}, header256},
        // A write into the launch block loads a setup.
        {kSerial, 'B', {0, hi(block + 22), lo(block + 22), 2, 0xAB, 0xCD}, {}},
        {kSerial, 'X', {0x80}, {2}},
        {kSerial, 'E', {0, hi(block + 22), lo(block + 22), 2}, {0xAB, 0xCD}},
        {kSerial, 'B', {0, 0, 4, 1, 0x55}, {}, 10},
        {kSerial, 'H', {}, {}, 7},
        {kSerial, 'E', {0, 0, 0}, {}, 7},
        {kSerial, 'F', {}, {}},
        {kSerial, 'X', {0x80}, {1}},
        {kSerial, 'B', {0, hi(block + 22), lo(block + 22), 1, 0x41}, {}, 9},
        {kSerial, 'L', {0, 0, 0, 0}, {}, 9},
        {kSerial, 'F', {}, {}, 9},
        {kSerial, 'E', {0, 0, 0, 4}, {'V', 'E', 'X', 'O'}},
        {kSerial, 'D', {}, {}},
        {kSerial, 'X', {0x80}, {0}},
        {kAll, 'I', {}, {}},
    };
    std::uint8_t sequence = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(1, step.letter) + " at sequence " + std::to_string(sequence));
        // Steps of 16 make consecutive requests differ in sequence, so a stale reply would not
        // match. The byte wraps: the 16th step, the write refused with 10, is sent with sequence
        // 0.
        sequence = static_cast<std::uint8_t>(sequence + 16);
        const Bytes answer =
            Exchange(*logger, CresselRequest(step.serial, sequence, step.letter, step.args));
        // Both expectations name kSerial even for the steps sent to the broadcast address, because
        // the logger signs with its own number.
        EXPECT_EQ(answer, step.refusal ? Refusal(kSerial, sequence, step.letter, step.refusal)
                                       : CresselReply(kSerial, sequence, step.letter, step.data));
    }
    // The refused write left the header alone.
    EXPECT_EQ(memory[4], 1);
}

// Escaping sends 7D and then the byte XOR 20: C0 becomes 7D E0, 7D becomes 7D 5D and FD becomes 7D
// DD.
TEST(CresselLogger, EscapesBothWays) {
    // Every byte that needs escaping in its serial number.
    const std::uint32_t serial = 0x00C07DFD;
    auto logger = MakeLogger(CresselImage().Serial(serial));
    const Bytes request = CresselRequest(serial, 0x10, '@');
    // The bytes are spelled out here and below because the helpers escape requests and expected
    // replies with the same code; comparing the two alone would miss an error they share.
    ASSERT_EQ(Bytes(request.begin(), request.begin() + 10),
              (Bytes{0xFF, 0xFF, 0xC0, 0x00, 0x7D, 0xE0, 0x7D, 0x5D, 0x7D, 0xDD}));
    const Bytes answer = Exchange(*logger, request);
    // Guards the iterator begin() + 12 in the next check against a shorter answer.
    ASSERT_GE(answer.size(), 12u);
    // After the ten bytes that match the request come the sequence, 10, and the inverted letter:
    // '@' is 40, so BF.
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 12),
              (Bytes{0xFF, 0xFF, 0xC0, 0x00, 0x7D, 0xE0, 0x7D, 0x5D, 0x7D, 0xDD, 0x10, 0xBF}));
    EXPECT_EQ(answer, CresselReply(serial, 0x10, '@', {}));
}

// Each of these frames must be met with silence, since on a shared line an answer from the wrong
// logger would collide with the right one.
TEST(CresselLogger, LeavesStrangeFramesUnanswered) {
    auto logger = MakeLogger();
    Bytes damaged = CresselRequest(kSerial, 0x10, 'A');
    // The byte before the closing FD belongs to the check, so one flipped bit leaves the frame's
    // shape whole and spoils only the check.
    damaged[damaged.size() - 2] ^= 0x01;
    EXPECT_TRUE(Exchange(*logger, damaged).empty());
    EXPECT_TRUE(Exchange(*logger, CresselRequest(kSerial + 1, 0x20, 'A')).empty());
    // A sound check over a body of three bytes, too short to hold even a serial number.
    EXPECT_TRUE(Exchange(*logger, test::CresselFrame({0, 0, 0xCB}, {0xFF, 0xFF})).empty());
    // Of the three frames that went unanswered, two count as damaged.
    EXPECT_EQ(logger->DamagedRequests(), 2);
    // Noise before a frame is no harm.
    Bytes noisy = {0x13, 0xFD, 0x7D};
    // The noise ends in 7D, an escape mark that can claim the byte after it. The request opens
    // with FF FF, so that byte is an FF of the preamble and the C0 behind it still starts a frame.
    const Bytes request = CresselRequest(kSerial, 0x30, 'A');
    noisy.insert(noisy.end(), request.begin(), request.end());
    EXPECT_EQ(Exchange(*logger, noisy), CresselReply(kSerial, 0x30, 'A', {4, 0, 1, 0, 0}));
}

// Which loggers a request on a shared line brings an answer from, in order.
std::vector<std::uint32_t> Answerers(CresselLine& line, std::uint32_t serial, char letter) {
    // CresselFrames keeps C0 at position 0 and removes the escapes, so the serial number lies at
    // positions 1 to 4, high byte first. An empty list means that nobody answered.
    std::vector<std::uint32_t> serials;
    for (const Bytes& frame : CresselFrames(Exchange(line, CresselRequest(serial, 0x40, letter))))
        serials.push_back(std::uint32_t{frame[1]} << 24 | frame[2] << 16 | frame[3] << 8 |
                          frame[4]);
    return serials;
}

// Follows a host's search: broadcast '@', address the logger that answered, broadcast again until
// silence. Each expectation depends on which loggers the lines above it have taken out of the
// search.
TEST(CresselLine, SearchFindsEveryLoggerOnce) {
    CresselLine line;
    // The higher serial number is added first, so the answer from 100 below cannot come from the
    // order of adding.
    line.Add(MakeLogger(CresselImage().Serial(200)));
    line.Add(MakeLogger(CresselImage().Serial(100)));
    using Serials = std::vector<std::uint32_t>;
    // The lowest serial answers a broadcast on behalf of all.
    EXPECT_EQ(Answerers(line, kAll, '@'), Serials{100});
    EXPECT_EQ(Answerers(line, 100, '@'), Serials{100});
    // Addressed, it keeps out of the next broadcast search...
    EXPECT_EQ(Answerers(line, kAll, '@'), Serials{200});
    EXPECT_EQ(Answerers(line, 200, '@'), Serials{200});
    EXPECT_EQ(Answerers(line, kAll, '@'), Serials{});
    // ... though it still answers what is addressed to it.
    EXPECT_EQ(Answerers(line, 100, 'A'), Serials{100});
    // "I" to one logger frees that one only.
    EXPECT_EQ(Answerers(line, 200, 'I'), Serials{200});
    // 100 is lower but was not freed, so 200 answers. Had the 'I' to 200 freed both, 100 would
    // answer here.
    EXPECT_EQ(Answerers(line, kAll, '@'), Serials{200});
    // "I" to all frees every logger, and one answers for them.
    EXPECT_EQ(Answerers(line, kAll, 'I'), Serials{100});
    // Only one logger speaks for a broadcast, so the line cannot show whether the other was freed
    // as well; each logger is asked directly.
    EXPECT_TRUE(line.Logger(0).AnswersBroadcasts());
    EXPECT_TRUE(line.Logger(1).AnswersBroadcasts());
    EXPECT_EQ(Answerers(line, kAll, '@'), Serials{100});
}

// The cable starts at 57600 and changes speed by the number of pulses on its second modem line
// after the first has dipped.
TEST(CresselLine, CableTakesTheSpeedThePulsesSelect) {
    CresselLine line;
    EXPECT_EQ(line.Baud(), 57600u);
    // The first line drops at 100 ms and returns at 120; then the second dips once per pulse. All
    // the dips use the times 140 and 160, so the test relies on counting changes of the line, not
    // on their spacing.
    const auto select = [&line](int pulses) {
        line.ModemLines(true, true, 0);
        line.ModemLines(false, true, 100);
        line.ModemLines(true, true, 120);
        for (int i = 0; i < pulses; ++i) {
            line.ModemLines(true, false, 140);
            line.ModemLines(true, true, 160);
        }
    };
    select(3);
    EXPECT_EQ(line.Baud(), 115200u);
    // A new dip of the first line starts the count afresh: two pulses give 57600 again, instead of
    // adding to the three before.
    select(2);
    EXPECT_EQ(line.Baud(), 57600u);
}

// A 1 KB logger with its data at 401: 623 bytes, 415 whole readings and four bits over;
// reading k is k + 1.
CresselImage SmallLogger(bool wrap, std::uint32_t start = 0) {
    // DataStart takes the byte address times 256 plus a bit number, the form 'M' reports. From
    // byte 401 to 1024 there are 4984 bits; 415 readings of 12 bits take 4980. A start time of 0
    // means logging begins at the launch.
    return CresselImage().MemoryKB(1).DataStart(401 * 256).Interval(10).Wrap(wrap).StartTime(start);
}

// Makes each stored value tell which reading it is. start must be the logger's clock at its first
// reading, with the 10-second interval of SmallLogger.
void CountingThermometer(CresselLogger& logger, std::uint32_t start) {
    logger.SetThermometer([start](std::uint32_t seconds) {
        // The memory keeps the upper 12 bits of the 16-bit raw value, hence the shift. Reading 2
        // comes at start + 20: 20 / 10 + 1 = 3, sent as 0x30 and stored as 3.
        return static_cast<std::uint16_t>(((seconds - start) / 10 + 1) << 4);
    });
}

// The bit address of a 12-bit slot in SmallLogger's memory. Slot 3 is at 3208 + 36 = 3244, which
// is byte 405, bit 4.
std::uint64_t Bit(std::uint64_t slot) { return 401 * 8 + 12 * slot; }

TEST(CresselLogger, LogsByTheClockAndWrapsByWholeReadings) {
    auto logger = MakeLogger(SmallLogger(true));
    logger->SetClock(1000);
    CountingThermometer(*logger, 1000);
    Exchange(*logger, CresselRequest(kSerial, 0x10, 'F'), 0);
    const CresselMemory& memory = logger->Memory();
    ASSERT_EQ(memory.Slots(), 415u);
    // The first reading at once; the start time is when it began.
    EXPECT_EQ(memory.Sample(Bit(0)), 1);
    EXPECT_EQ(memory.Sample(Bit(1)), CresselMemory::kTerminator);
    EXPECT_EQ(memory.Launch(CresselMemory::kStartTime, 4), 1000u);
    EXPECT_EQ(memory.Launch(CresselMemory::kLaunchTime, 4), 1000u);
    // Readings 0 to 417: round the end once, the terminator after the newest.
    Bytes ignored;
    // Reading 417 falls due at 4170 s and the next at 4180. This single call has to make up all
    // the readings since the launch, each taken at its own due time; otherwise the counted values
    // below would not come out. Readings 415, 416 and 417 land in slots 0, 1 and 2.
    logger->Idle(417 * 10 * 1000 + 999, ignored);
    EXPECT_EQ(memory.Launch(CresselMemory::kWrapCount, 2), 1u);
    EXPECT_EQ(memory.Sample(Bit(0)), 416);
    EXPECT_EQ(memory.Sample(Bit(2)), 418);
    EXPECT_EQ(memory.Sample(Bit(3)), CresselMemory::kTerminator);
    // The terminator in slot 3 has replaced the value 4. Slot 4 still holds its reading from
    // before the wrap, as the oldest one left.
    EXPECT_EQ(memory.Sample(Bit(4)), 5);
    EXPECT_EQ(memory.Sample(Bit(414)), 415);
    // The data end and "M" both name the terminator: byte 405, bit 4.
    EXPECT_EQ(memory.Launch(CresselMemory::kDataEnd, 4), 405u * 256 + 4);
    // One millisecond before reading 418 is due, so the terminator has not moved on. 01 95 is byte
    // 405, and the last byte is the bit.
    EXPECT_EQ(Exchange(*logger, CresselRequest(kSerial, 0x20, 'M'), 418 * 10 * 1000 - 1),
              CresselReply(kSerial, 0x20, 'M', {0, 0x01, 0x95, 4}));
    EXPECT_EQ(logger->StateFlags(), CresselLogger::kLaunched);
}

TEST(CresselLogger, StopsWhenFullWithoutWrapping) {
    auto logger = MakeLogger(SmallLogger(false));
    CountingThermometer(*logger, 0);
    Exchange(*logger, CresselRequest(kSerial, 0x10, 'F'), 0);
    Bytes ignored;
    // The last slot is filled at 4140 s, reading 414 counted from 0; 5000 s is well past that, so
    // a logger that went on would show it in the checks below.
    logger->Idle(500 * 10 * 1000, ignored);
    const CresselMemory& memory = logger->Memory();
    EXPECT_EQ(memory.Sample(Bit(414)), 415);
    EXPECT_EQ(memory.Launch(CresselMemory::kWrapCount, 2), 0u);
    // The end is one slot past the last reading, 3208 + 4980 = 8188, four bits short of the
    // memory's 8192. No terminator fits there.
    EXPECT_EQ(memory.EndBit(), Bit(415));
    // Filling up clears the launched flag without a 'D' from the host.
    EXPECT_EQ(logger->StateFlags(), 0);
    // The four bits past the last reading stay erased.
    EXPECT_EQ(memory.Bytes().back() & 0x0F, 0x0F);
}

// The clock reads 1000 at the launch and the start time is 5000, so the first reading is 4000 s
// away.
TEST(CresselLogger, DelayedStartAwaitsItsTime) {
    auto logger = MakeLogger(SmallLogger(false, 5000));
    logger->SetClock(1000);
    CountingThermometer(*logger, 5000);
    Exchange(*logger, CresselRequest(kSerial, 0x10, 'F'), 0);
    EXPECT_EQ(logger->StateFlags(), CresselLogger::kLaunched | CresselLogger::kAwaitingStart);
    Bytes ignored;
    // The logger's clock reads 4999 here, one second before the start.
    logger->Idle(3999 * 1000, ignored);
    EXPECT_EQ(logger->Memory().Sample(Bit(0)), CresselMemory::kTerminator);
    // Now it reads 5010: reading 0 was due at 5000 and reading 1 at 5010, which is why slot 1
    // already holds 2.
    logger->Idle(4000 * 1000 + 10 * 1000, ignored);
    EXPECT_EQ(logger->StateFlags(), CresselLogger::kLaunched);
    EXPECT_EQ(logger->Memory().Sample(Bit(1)), 2);
    // The preset start time stays as it was; it is not replaced by the launch at 1000.
    EXPECT_EQ(logger->Memory().Launch(CresselMemory::kStartTime, 4), 5000u);
}

TEST(CresselLogger, ServesATrialLoggerThatIsLogging) {
    const std::uint32_t now = 830000000;
    auto logger = CresselLogger::Trial(now, -300);
    const CresselMemory& memory = logger->Memory();
    EXPECT_EQ(logger->StateFlags(), CresselLogger::kLaunched);
    EXPECT_EQ(memory.Written(), 360u);
    // 360 readings a minute apart, the last one 30 s before now: now - 21600 + 30 + 359 * 60 = now
    // - 30. The next is therefore due 30 s after now, which the checks below step up to.
    EXPECT_EQ(memory.Launch(CresselMemory::kStartTime, 4), now - 360 * 60 + 30);
    const auto part = CresselMemory::FindTag(memory.Bytes(), 50);
    ASSERT_TRUE(part);
    // The comparison reads up to a zero byte, so the text under tag 50 must end in one.
    EXPECT_STREQ(reinterpret_cast<const char*>(&memory.Bytes()[part->offset]), "M52-001");
    // The next reading falls due half a minute on.
    Bytes ignored;
    logger->Idle(0, ignored);
    logger->Idle(29999, ignored);
    EXPECT_EQ(memory.Written(), 360u);
    logger->Idle(30000, ignored);
    EXPECT_EQ(memory.Written(), 361u);
    // Pond water, between 10 and 18 °C.
    const std::uint16_t raw = memory.Sample(memory.DataStartBit()) << 4;
    // Raw values fall as the temperature rises, so being warmer than 10 °C means lying below its
    // raw value.
    EXPECT_LT(raw, CresselLogger::RawForCelsius(10));
    EXPECT_GT(raw, CresselLogger::RawForCelsius(18));
}

TEST(CresselLogger, MakesEachFaultOnRequest) {
    // The letters are sent in turn to one logger made with the faults, and check gets the frames
    // of all the answers together. A request without an answer simply leaves no frame.
    struct Case {
        const char* name;
        CresselFaults faults;
        std::vector<char> letters;
        std::function<void(const std::vector<Bytes>&)> check;
    };
    const auto echo = [](char letter) { return static_cast<std::uint8_t>(~letter); };
    // In a received frame position 0 is C0, 1 to 4 the serial number, 5 the sequence, 6 the
    // inverted letter and 7 the first data byte. Checks that index a frame first assert how many
    // there are, as a missing one would be read out of bounds.
    const std::vector<Case> cases = {
        {"silent", {.silent = true}, {'A'}, [](auto& f) { EXPECT_TRUE(f.empty()); }},
        {"short",
         {.shortBy = 3},
         {'A'},
         [&](auto& f) {
             ASSERT_EQ(f.size(), 1u);
             // A full reply to 'A' is 15 bytes: C0, four of serial, sequence, letter, five of
             // data, two of check and FD. Three data bytes fewer make 12, and the check is
             // computed over the shortened body, so it still holds.
             EXPECT_EQ(f[0].size(), 12u);
             EXPECT_TRUE(test::GoodCheck(f[0]));
             EXPECT_EQ(f[0][6], echo('A'));
         }},
        {"wrong echo",
         {.wrongEcho = true},
         {'A'},
         [](auto& f) {
             ASSERT_EQ(f.size(), 1u);
             // The letter comes back as sent, not inverted.
             EXPECT_EQ(f[0][6], 'A');
         }},
        {"wrong sequence",
         {.wrongSequence = true},
         {'A'},
         [](auto& f) {
             ASSERT_EQ(f.size(), 1u);
             // The request carried sequence 10.
             EXPECT_EQ(f[0][5], 0x20);
             EXPECT_TRUE(test::GoodCheck(f[0]));
         }},
        {"refusal of one command",
         {.command = 'G', .refusal = 9},
         {'G', 'A'},
         [&](auto& f) {
             ASSERT_EQ(f.size(), 2u);
             EXPECT_EQ(f[0][6], 0xFF);
             // Position 7 repeats the refused letter, so the code stands at 8. 'A' is then
             // answered as usual, because the fault is tied to 'G'.
             EXPECT_EQ(f[0][8], 9);
             EXPECT_EQ(f[1][6], echo('A'));
         }},
        {"bad check",
         {.badFcs = true},
         {'A'},
         [](auto& f) {
             ASSERT_EQ(f.size(), 1u);
             EXPECT_FALSE(test::GoodCheck(f[0]));
         }},
        {"no reading",
         {.noReading = true},
         {'C'},
         [](auto& f) {
             ASSERT_EQ(f.size(), 1u);
             // The first data byte of a reply to 'C' is 1 when there is a reading.
             EXPECT_EQ(f[0][7], 0);
         }},
        {"drop in a readout",
         {.dropAfterReads = 2},
         {'E', 'E', 'E', 'A'},
         [](auto& f) { EXPECT_EQ(f.size(), 2u); }},
        {"first answer only",
         {.count = 1, .wrongEcho = true},
         {'A', 'A'},
         [&](auto& f) {
             ASSERT_EQ(f.size(), 2u);
             // With a count of 1 the first answer uses the fault up and the second is normal.
             EXPECT_EQ(f[0][6], 'A');
             EXPECT_EQ(f[1][6], echo('A'));
         }},
    };
    // 'C' is sent with one argument byte and 'E' reads 16 bytes from address 0; the other letters
    // take none.
    const auto args = [](char letter) {
        return letter == 'C' ? Bytes{1} : letter == 'E' ? Bytes{0, 0, 0, 16} : Bytes{};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logger for each case, since counted faults and a dropped line persist in the
        // logger that has them.
        auto logger = MakeLogger({}, c.faults);
        Bytes line;
        for (const char letter : c.letters) {
            const Bytes answer =
                Exchange(*logger, CresselRequest(kSerial, 0x10, letter, args(letter)));
            line.insert(line.end(), answer.begin(), answer.end());
        }
        c.check(CresselFrames(line));
    }
}

TEST(CresselLogger, AnswersLateByTheClock) {
    auto logger = MakeLogger({}, {.lateMs = 300});
    // The request arrives at 1000 and the delay is 300 ms, so the answer appears at 1300 and not a
    // millisecond before.
    EXPECT_TRUE(Exchange(*logger, CresselRequest(kSerial, 0x10, 'A'), 1000).empty());
    Bytes answer;
    logger->Idle(1299, answer);
    EXPECT_TRUE(answer.empty());
    logger->Idle(1300, answer);
    EXPECT_EQ(answer, CresselReply(kSerial, 0x10, 'A', {4, 0, 1, 0, 0}));
}

// A readout of the logger, its memory up to the terminator, is a tagged file that the
// suite's reader opens with the logger's launch settings and temperatures.
TEST(CresselImage, AReadoutOpensAsATaggedFile) {
    const std::vector<double> degrees = {10, 20, 30};
    std::vector<std::uint16_t> raws;
    for (const double c : degrees) raws.push_back(sim::CresselLogger::RawForCelsius(c));
    std::vector<std::uint8_t> image = sim::CresselImage()
                                          .Serial(77)
                                          .StartTime(758635200)
                                          .Interval(600)
                                          .Description("Pond 3")
                                          .UtcOffsetMinutes(-300)
                                          .Samples(raws)
                                          .Build();
    // The data starts at byte 400. Three readings and the terminator take 48 bits and end at byte
    // 406, so the ten bytes kept hold both.
    image.resize(400 + 5 + 5);
    TaggedFile file;
    ASSERT_EQ(file.SetImage(static_cast<std::uint32_t>(image.size()), image.data()), 0);
    EXPECT_EQ(file.GetSerialNumber(), 77u);
    EXPECT_EQ(file.GetDescriptionText(), "Pond 3");
    EXPECT_EQ(file.GetInterval(), 600);
    EXPECT_EQ(file.GetFirstSampleTime(), 758635200u);
    EXPECT_EQ(file.GetLaunchTimeZone(), -300);
    ASSERT_EQ(file.GetSampleCount(), 3u);
    // Makes sure that measurement 0, read in the loop, exists.
    ASSERT_GE(file.GetMeasurementCount(), 1);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(file.GetMeasurementValue(i, 0), degrees[i], 0.05) << i;
}

}  // namespace
}  // namespace pallix
