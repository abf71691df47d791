// The simulated tagged logger, met from the host's end of the line with requests framed
// here from the frame format alone, and its memory read back by the data model.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "datamodel/TagStream.h"
#include "datamodel/TaggedFile.h"
#include "devices/RS232Port.h"
#include "platform/Clock.h"
#include "platform/DevicePaths.h"
#include "sim/SimFamilies.h"
#include "sim/TaggedLogger.h"
#include "tests/devices/SimLoggerProcess.h"
#include "tests/sim/SimPort.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TempDir.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::PacketFaults;
using sim::TaggedFaults;
using sim::TaggedLogger;
using test::TaggedImage;
using test::TaggedSensor;
using Link = TaggedLogger::Link;

constexpr std::uint32_t kLaunch = 800'000'000;  // tag time: May 2025

// The host's end: the FCS of RFC 1662 by its table, frames with their escapes.
std::uint16_t Fcs(std::span<const std::uint8_t> bytes) {
    // Built once, on first use. Each entry is the effect of one byte's eight bits, taken lowest
    // first with the reflected polynomial 0x8408, so the loop below handles a whole byte in one
    // step.
    static const auto table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned b = 0; b < 256; ++b) {
            std::uint16_t v = static_cast<std::uint16_t>(b);
            for (int k = 0; k < 8; ++k) v = (v & 1) ? (v >> 1) ^ 0x8408 : v >> 1;
            t[b] = v;
        }
        return t;
    }();
    // Returns the running value without the final complement. The sender inverts it, and a
    // receiver that runs it over body and check bytes together gets the constant 0xF0B8.
    std::uint16_t fcs = 0xFFFF;
    for (const std::uint8_t byte : bytes) fcs = (fcs >> 8) ^ table[(fcs ^ byte) & 0xFF];
    return fcs;
}

// Keeps the lowest bytes and drops the rest: BigEndian(0x120, 3) is 00 01 20. The shift is by 8 x
// i, since multiplication binds tighter than the shift.
Bytes BigEndian(std::uint32_t value, int bytes) {
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
    return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Frames one command as the host does. The cable's header has a length that counts the command and
// its data, while infrared has a fixed six-byte header without one. The length is a single byte
// here, so cable data must stay below 255 bytes.
Bytes Request(Link link, std::uint8_t command, const Bytes& data) {
    Bytes body = link == Link::kCable
                     ? Bytes{0x00, static_cast<std::uint8_t>(data.size() + 1), command}
                     : Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x70, command};
    body.insert(body.end(), data.begin(), data.end());
    // Taken over the body before escaping, inverted, and appended low byte first. This order is
    // what makes the 0xF0B8 check in ReadReply work.
    const std::uint16_t fcs = static_cast<std::uint16_t>(~Fcs(body));
    body.push_back(static_cast<std::uint8_t>(fcs));
    body.push_back(static_cast<std::uint8_t>(fcs >> 8));
    Bytes frame = {0xC0};
    for (const std::uint8_t byte : body) {
        // The check bytes are escaped like the rest, so the two frame marks appear raw only at the
        // ends: 0xC0 inside the body is sent as 7D E0, 0xFD as 7D DD.
        if (byte == 0x7D || byte == 0xC0 || byte == 0xFD) {
            frame.push_back(0x7D);
            frame.push_back(byte ^ 0x20);
        } else {
            frame.push_back(byte);
        }
    }
    frame.push_back(0xFD);
    return frame;
}

struct Reply {
    std::uint8_t flags = 0;  // cable only: bit 8 of the length, and a refusal
    std::uint8_t result = 0;
    Bytes data;
    std::uint64_t atMs = 0;  // when its last byte came
    // A command that was carried out comes back inverted: 'A', 0x41, is answered with 0xBE. The
    // cast is needed because ~ works on an int, which would not equal a byte. Infrared replies
    // leave flags at 0, so there the result alone decides.
    bool Accepted(std::uint8_t command) const {
        return (flags & 0x60) == 0 && result == static_cast<std::uint8_t>(~command);
    }
};

// One whole and sound reply frame within limitMs; none otherwise.
std::optional<Reply> ReadReply(IOPort& port, Link link, std::uint32_t limitMs) {
    // One deadline for the whole reply. The time left is worked out anew for each byte, so a line
    // that trickles cannot stretch the wait.
    const std::uint64_t deadline = port.GetMilliseconds() + limitMs;
    Bytes body;
    bool inFrame = false;
    bool escaped = false;
    for (;;) {
        const std::uint64_t now = port.GetMilliseconds();
        if (now >= deadline) return std::nullopt;
        port.SetTimeout(static_cast<std::uint32_t>(deadline - now));
        const int byte = port.ReadByte();
        if (byte < 0) return std::nullopt;
        // A start mark begins afresh even in mid-frame, dropping what a broken frame left behind.
        if (byte == 0xC0) {
            inFrame = true;
            escaped = false;
            body.clear();
        } else if (inFrame && byte == 0xFD) {
            break;
        } else if (inFrame && escaped) {
            // The end mark can be tested before this branch because escaping keeps a raw 0xFD out
            // of the body.
            body.push_back(static_cast<std::uint8_t>(byte ^ 0x20));
            escaped = false;
        } else if (inFrame) {
            escaped = byte == 0x7D;
            if (!escaped) body.push_back(static_cast<std::uint8_t>(byte));
        }
    }
    const std::size_t head = link == Link::kCable ? 3 : 6;
    // The shortest reply is a header and two check bytes. A frame that fails here ends the read
    // with nothing; no second frame is tried.
    if (body.size() < head + 2 || Fcs(body) != 0xF0B8) return std::nullopt;
    Reply reply;
    if (link == Link::kCable) {
        // The length counts result and data, so it leaves out the flags, the length byte and the
        // two check bytes. A block of 256 bytes has length 257, or 0x101, whose ninth bit travels
        // in bit 0 of the flags.
        if (((body[0] & 1u) << 8 | body[1]) != body.size() - 4) return std::nullopt;
        reply.flags = body[0];
        reply.result = body[2];
    } else {
        reply.result = body[5];
    }
    reply.data.assign(body.begin() + static_cast<std::ptrdiff_t>(head), body.end() - 2);
    reply.atMs = port.GetMilliseconds();
    return reply;
}

// The data of a memory's first sensor tag (39), as the bus describes the sensor.
Bytes SensorTags(const TaggedImage& image) {
    // Reads the entry as tag, length, data, hence the data at offset 2. The image must hold at
    // least one sensor, or value() throws.
    const Bytes memory = image.Build();
    const std::uint32_t at = image.EntryOffset(39).value();
    EXPECT_LT(memory[at + 1], 0x80);  // a one-byte length
    return Bytes(memory.begin() + at + 2, memory.begin() + at + 2 + memory[at + 1]);
}

// Readings that change with every minute and never touch a reserved pattern.
std::uint32_t Temperature(std::uint32_t t) { return 1000 + t / 60 % 1999; }
// Evaluated from left to right: minutes x 7, then the remainder. The range is 50 to 926, which
// fits 10 bits, as Temperature's 1000 to 2998 fits 12.
std::uint32_t Humidity(std::uint32_t t) { return 50 + t / 60 * 7 % 877; }

// The logger most tests start from: a 12-bit temperature sensor and a 10-bit humidity sensor, so a
// record takes 22 bits. Its memory is 1024 bytes.
TaggedImage Station() {
    TaggedSensor temperature;
    temperature.serial = 7001;
    TaggedImage image;
    image.Sensors({temperature, test::HumiditySensor(7002)}).StatusSupport(3);
    image.ButtonStart(0).Tag17(0).Interval(60).Notes("on the mast");
    return image;
}

// Holds one simulated logger and the port to it, on a virtual clock. Ask and Data speak single
// commands; ReadMemory, WriteMemory and Launch are built on Data, so a test drives the logger just
// as a host would.
class TaggedLoggerTest : public ::testing::Test {
  protected:
    TaggedLoggerTest() { IOPort::ResetMilliseconds(); }

    // Can be called again within a test to start over with a new logger. The line clock is kept
    // and runs on.
    void Serve(const Bytes& memory, PacketFaults faults = {}, TaggedFaults taggedFaults = {},
               Link link = Link::kCable) {
        link_ = link;
        // The port works on the old logger, so it has to go before the logger is replaced.
        port.reset();
        logger = std::make_unique<TaggedLogger>(link, memory, faults, taggedFaults);
        // Set 100 seconds before kLaunch so that a clock set by a launch can be told from the one
        // it started with.
        logger->SetClock(kLaunch - 100);
        logger->SetReading(1, [](std::uint32_t t) { return Temperature(t); });
        logger->SetReading(2, [](std::uint32_t t) { return Humidity(t); });
        port = std::make_unique<sim::SimPort>(clock, *logger);
        ASSERT_EQ(port->Open(1, 8192, 522), IOPort::kOk);
        // An infrared adapter listens at its first speed until told another.
        ASSERT_EQ(port->SetParams(link == Link::kCable ? 38400 : 9600, 8, 0, 2), IOPort::kOk);
    }
    void Send(std::uint8_t command, const Bytes& data = {}) {
        const Bytes frame = Request(link_, command, data);
        std::uint32_t count = static_cast<std::uint32_t>(frame.size());
        ASSERT_EQ(port->Write(count, frame.data()), IOPort::kOk);
    }
    // The port's clock moves with every reading, a few milliseconds a byte here: the limit
    // bounds the wait, not the line's speed.
    std::optional<Reply> Ask(std::uint8_t command, const Bytes& data = {},
                             std::uint32_t limitMs = 2000) {
        // An ASSERT in Send returns only from Send. The read then finds no reply, and the caller
        // sees none.
        Send(command, data);
        return ReadReply(*port, link_, limitMs);
    }
    // The reply's data when the command was carried out.
    std::optional<Bytes> Data(std::uint8_t command, const Bytes& data = {}) {
        // Silence, a damaged frame and a refusal all come out as no value. A test that must tell
        // them apart uses Ask.
        const auto reply = Ask(command, data);
        if (!reply || !reply->Accepted(command)) return std::nullopt;
        return reply->data;
    }
    Bytes ReadMemory() {
        Bytes memory;
        for (std::uint32_t at = 0; at < logger->Memory().size(); at += 256) {
            Bytes request = BigEndian(at, 3);
            // A count of 0 asks for 256 bytes, which one byte could not say otherwise. Whole
            // blocks are read, so the memory's size must be a multiple of 256.
            request.push_back(0);
            const auto block = Data('E', request);
            EXPECT_TRUE(block && block->size() == 256) << at;
            if (!block) return {};
            memory.insert(memory.end(), block->begin(), block->end());
        }
        return memory;
    }
    // A page at a time, as the host writes.
    void WriteMemory(std::uint32_t at, const Bytes& bytes) {
        // A write may not cross a 16-byte page, so the first piece ends at the page's end: 10
        // bytes at 0x13C go out as 4 and then 6.
        for (std::size_t done = 0; done < bytes.size();) {
            const std::size_t count =
                std::min<std::size_t>(16 - (at + done) % 16, bytes.size() - done);
            Bytes request = BigEndian(static_cast<std::uint32_t>(at + done), 3);
            request.push_back(static_cast<std::uint8_t>(count));
            request.insert(request.end(), bytes.begin() + static_cast<std::ptrdiff_t>(done),
                           bytes.begin() + static_cast<std::ptrdiff_t>(done + count));
            ASSERT_TRUE(Data('B', request)) << at + done;
            done += count;
        }
    }
    // What a launch writes, made by the data model from the memory read: the directory at
    // its place, the user area and FF FF after it; then the clock at kLaunch and "F".
    void Launch(const std::function<void(TaggedFile&)>& choose) {
        // The image starts from what the logger holds now, so whatever choose leaves alone is
        // launched as it was. An ASSERT here leaves only this function, which is why callers check
        // HasFatalFailure.
        const Bytes memory = ReadMemory();
        TaggedFile image;
        ASSERT_EQ(image.SetImage(static_cast<std::uint32_t>(memory.size()), memory.data()), 0);
        // Clears an earlier start time and button start before choose runs, so a test has to set
        // only what it wants to differ from an immediate start.
        image.SetFirstSampleTime(0);
        image.SetButtonStart(0);
        choose(image);
        // Has to follow the choices and come before the directory and the user area are taken from
        // the image.
        ASSERT_EQ(image.PrepareLaunch(), 0);
        const Tag* directory = image.GetDirectoryData();
        ASSERT_NE(directory, nullptr);
        WriteMemory(directory->dataOffset, directory->data);
        Bytes block;
        ASSERT_EQ(image.BuildUserArea(block), 0);
        block.insert(block.end(), {0xFF, 0xFF});
        WriteMemory(image.GetUserAreaStart(), block);
        // The clock goes in just before the start command, so the logger begins at kLaunch and the
        // expected record times can be worked out from it.
        ASSERT_TRUE(Data('L', BigEndian(kLaunch, 4)));
        ASSERT_TRUE(Data('F'));
    }
    // Lets seconds pass on the line's clock.
    void Wait(std::uint64_t seconds) {
        // Moving the clock alone is not enough: Deliver lets the simulation catch up with it.
        clock.Advance(seconds * 1000);
        port->Deliver();
    }
    // Returns 0xEE when the command fails, so a failed request shows as an odd state in the
    // comparison and does not end the test.
    std::uint8_t State() { return Data('O').value_or(Bytes{0xEE}).at(0); }
    // The memory read out, opened by the data model.
    void ReadOut(TaggedFile& image) {
        const Bytes memory = ReadMemory();
        ASSERT_EQ(image.SetImage(static_cast<std::uint32_t>(memory.size()), memory.data()), 0);
    }

    // The port is declared after the clock and the logger it works on, so it is destroyed before
    // them.
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    std::unique_ptr<TaggedLogger> logger;
    std::unique_ptr<sim::SimPort> port;
    Link link_ = Link::kCable;
};

// One conversation, step by step: each command's reply data, none when it fails.
TEST_F(TaggedLoggerTest, AnswersEveryCommandFromItsState) {
    const TaggedImage station = Station();
    const Bytes memory = station.Build();
    const Bytes tags = SensorTags(station);
    // The leading count covers the tag number, the length, the data and the closing 0, hence size
    // + 3. The whole reply is one byte longer.
    Bytes description = {static_cast<std::uint8_t>(tags.size() + 3), 39,
                         static_cast<std::uint8_t>(tags.size())};
    description.insert(description.end(), tags.begin(), tags.end());
    description.push_back(0);
    const std::uint32_t dataStart = station.DataStart();
    struct Step {
        const char* what;
        std::uint8_t command;
        Bytes data;
        std::optional<Bytes> reply;
    };
    // The steps share one logger and their order matters: a reading exists only after 'C' with
    // address 0 and is gone after 'R', and the second 'K' sees the clock that 'L' set. In the
    // sensor mask bit n stands for address n, so 0x0006 means 1 and 2. Address 0x300 with count 0
    // reaches exactly to the end at 1024, while 0x3FF with count 2 goes one byte past it.
    const Step steps[] = {
        {"identity: family 11, model 1, standard header", 'A', {}, Bytes{4, 11, 1, 0, 1}},
        {"idle", 'O', {}, Bytes{0}},
        {"clock", 'K', {}, BigEndian(kLaunch - 100, 4)},
        {"battery", 'G', {}, Bytes{90}},
        {"write pointer at the end pattern", 'M', {}, BigEndian(dataStart, 3)},
        {"sensors at addresses 1 and 2", 'Q', {}, Bytes{0x00, 0x06}},
        {"a sensor's description", 'P', {1}, description},
        {"no sensor", 'P', {3}, Bytes{0}},
        {"no reading before one is taken", 'C', {1}, Bytes{0}},
        {"readings taken", 'C', {0}, Bytes{}},
        {"a 12-bit reading", 'C', {1}, Cat({12}, BigEndian(Temperature(kLaunch - 100), 2))},
        {"a 10-bit reading", 'C', {2}, Cat({10}, BigEndian(Humidity(kLaunch - 100), 2))},
        {"a rescan drops the readings", 'R', {}, Bytes{}},
        {"no reading after the rescan", 'C', {2}, Bytes{0}},
        {"the magic", 'E', {0, 0, 0, 4}, Bytes{'V', 'E', 'X', 'O'}},
        {"count 0 reads 256", 'E', {0, 3, 0, 0}, Bytes(memory.begin() + 768, memory.end())},
        {"past the memory", 'E', {0, 3, 0xFF, 2}, std::nullopt},
        {"a clock set", 'L', BigEndian(kLaunch, 4), Bytes{}},
        {"the clock set", 'K', {}, BigEndian(kLaunch, 4)},
        {"a clock of three bytes", 'L', {1, 2, 3}, std::nullopt},
        {"stop when idle", 'D', {}, Bytes{}},
        {"end of a stopped conversation", 'H', {}, Bytes{}},
        {"end of a conversation", 'I', {}, Bytes{}},
        {"an unknown command", 'Z', {}, std::nullopt},
    };
    Serve(memory);
    for (const Step& s : steps) EXPECT_EQ(Data(s.command, s.data), s.reply) << s.what;
}

TEST_F(TaggedLoggerTest, AnswersOverInfraredInItsSession) {
    const Bytes memory = Station().Build();
    Serve(memory, {}, {}, Link::kInfrared);
    // Over infrared this command opens the session; over the cable the same letter is accepted as
    // the end of a conversation.
    EXPECT_EQ(Data('I'), Bytes{});
    EXPECT_EQ(logger->Session(), TaggedLogger::kFirstSession);
    EXPECT_EQ(Data('E', {0, 0, 1, 3}), Bytes(memory.begin() + 1, memory.begin() + 4));
    EXPECT_EQ(Data('Q'), (Bytes{0x00, 0x06}));
}

TEST_F(TaggedLoggerTest, WritesMemoryOnePageAtATime) {
    struct Case {
        const char* what;
        std::uint32_t at;
        std::uint8_t count;
        std::size_t bytes;
        bool written;
    };
    // The refused cases miss each rule separately: 0x13C + 8 runs past the page end at 0x140, 17
    // is one more than a page, a count of 4 comes with three bytes, a count of 0 writes nothing,
    // and 0x400 is the first address beyond the memory.
    const Case cases[] = {
        {"a whole page", 0x120, 16, 16, true},
        {"to a page's end", 0x13C, 4, 4, true},
        {"one byte", 0x3FF, 1, 1, true},
        {"across a page boundary", 0x13C, 8, 8, false},
        {"more than a page", 0x120, 17, 17, false},
        {"fewer bytes than counted", 0x120, 4, 3, false},
        {"no bytes", 0x120, 0, 0, false},
        {"past the memory", 0x400, 1, 1, false},
    };
    for (const Case& c : cases) {
        Serve(Station().Build());
        const Bytes before = logger->Memory();
        Bytes request = BigEndian(c.at, 3);
        request.push_back(c.count);
        for (std::size_t i = 0; i < c.bytes; ++i)
            request.push_back(static_cast<std::uint8_t>(0xA0 + i));
        EXPECT_EQ(Data('B', request).has_value(), c.written) << c.what;
        Bytes expected = before;
        // The request's data start after three address bytes and the count. In a refused case
        // expected stays as before, so a partial write fails the test.
        if (c.written) std::copy(request.begin() + 4, request.end(), expected.begin() + c.at);
        EXPECT_EQ(logger->Memory(), expected) << c.what;
    }
}

// After a launch the logger writes a record every interval on the line's clock; the
// memory read out holds each record at its time with its readings, in a memory that stops
// when full or one that wraps round, and the data end where "M" and tag 17 say.
TEST_F(TaggedLoggerTest, LogsRecordsTheDataModelReadsBack) {
    struct Case {
        const char* what;
        bool wrap;
        // Records due, in laps of the data area and records more.
        std::uint64_t laps;
        std::uint64_t more;
    };
    const Case cases[] = {
        {"a few records", false, 0, 100},
        {"more than fit, without wrapping", false, 1, 30},
        {"wrapped twice and a part", true, 2, 37},
    };
    constexpr std::uint32_t kInterval = 60;
    // One 12-bit and one 10-bit reading, packed without padding.
    constexpr std::uint64_t kRecordBits = 22;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(Station().Build());
        Launch([&](TaggedFile& image) {
            image.SetInterval(kInterval);
            image.SetWrapEnabled(c.wrap);
        });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(State(), TaggedLogger::kLogging);
        const std::uint64_t area = (1024 - Station().DataStart()) * std::uint64_t{8};
        const std::uint64_t fit = area / kRecordBits;
        // Laps are counted in records that fit whole, so one lap and 30 more is 30 records too
        // many for a memory that does not wrap.
        const std::uint64_t due = c.laps * fit + c.more;
        // The first record falls at the launch itself, so the last is due after due - 1 intervals:
        // 100 records need 99 x 60 = 5,940 seconds. The extra half interval keeps the check well
        // away from the next record.
        Wait((due - 1) * kInterval + kInterval / 2);
        const bool full = !c.wrap && due > fit;
        // A memory that does not wrap stops logging when full.
        EXPECT_EQ(State(), full ? TaggedLogger::kFull : TaggedLogger::kLogging);
        ASSERT_TRUE(Data('D'));
        // "D" stops a logging logger; a full one stays full.
        EXPECT_EQ(State(), full ? TaggedLogger::kFull : TaggedLogger::kStopped);
        const std::uint64_t written = full ? fit : due;
        EXPECT_EQ(logger->RecordsWritten(), written);
        // Asked before the readout so that it can be compared with tag 17 below.
        const auto pointer = Data('M');

        TaggedFile image;
        ReadOut(image);
        ASSERT_FALSE(HasFatalFailure());
        // A wrapped memory keeps all it can short of the end pattern's first field.
        const std::uint64_t kept = c.wrap ? (area - 12) / kRecordBits : written;
        ASSERT_EQ(image.GetSampleCount(), kept);
        EXPECT_EQ(image.GetWrapCount(), c.wrap ? written * kRecordBits / area : 0);
        EXPECT_EQ(image.GetLaunchedAt(), kLaunch);
        EXPECT_EQ(image.GetFirstSampleTime(), kLaunch);
        // Records run on as a stream of bits across the end of the area, so the wrapped position
        // is the total modulo the area in bits. Both pointers give it in whole bytes, rounded
        // down.
        const std::uint64_t endBit =
            Station().DataStart() * std::uint64_t{8} +
            (c.wrap ? written * kRecordBits % area : written * kRecordBits);
        EXPECT_EQ(image.GetTag17(), endBit / 8);
        EXPECT_EQ(pointer, BigEndian(static_cast<std::uint32_t>(endBit / 8), 3));
        for (std::uint32_t i = 0; i < kept; ++i) {
            // Sample 0 is the oldest still kept. With written - kept records lost, sample i is
            // record written - kept + i, and its readings follow from that time alone.
            const auto t = static_cast<std::uint32_t>(kLaunch + (written - kept + i) * kInterval);
            ASSERT_EQ(image.GetSampleUtcTime(i), CalTime{t} + TaggedLogger::kTagTimeEpoch) << i;
            ASSERT_EQ(image.GetSensorRaw(i, 0), Temperature(t)) << i;
            ASSERT_EQ(image.GetSensorRaw(i, 1), Humidity(t)) << i;
        }
    }
}

// Each case checks the state right after the launch, one second before the start where there is a
// wait, and after the start. It then checks that the records count from the real start and not
// from the launch.
TEST_F(TaggedLoggerTest, StartsAtOnceAtItsTimeOrByTheButton) {
    struct Case {
        const char* what;
        std::function<void(TaggedFile&)> choose;
        std::uint8_t waiting;
        std::uint32_t waitSeconds;
        bool press;
    };
    const Case cases[] = {
        {"at once", [](TaggedFile&) {}, TaggedLogger::kLogging, 0, false},
        {"a delayed start", [](TaggedFile& image) { image.SetFirstSampleTime(kLaunch + 600); },
         TaggedLogger::kWaitingForStart, 600, false},
        {"a delayed start already past",
         [](TaggedFile& image) { image.SetFirstSampleTime(kLaunch - 600); }, TaggedLogger::kLogging,
         0, false},
        {"the button", [](TaggedFile& image) { image.SetButtonStart(1); },
         TaggedLogger::kWaitingForButton, 900, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(Station().Build());
        Launch([&](TaggedFile& image) {
            image.SetInterval(60);
            c.choose(image);
        });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(State(), c.waiting);
        if (c.waitSeconds) {
            // Stops one second short, to show that nothing has been logged yet. For the button
            // case the time is only idle waiting: the press below is what starts it.
            Wait(c.waitSeconds - 1);
            EXPECT_EQ(State(), c.waiting);
            EXPECT_EQ(logger->RecordsWritten(), 0u);
            Wait(1);
            if (c.press) logger->PressButton();
        }
        EXPECT_EQ(State(), TaggedLogger::kLogging);
        const std::uint32_t first = logger->ClockNow();
        EXPECT_EQ(first, kLaunch + c.waitSeconds);
        // Records fall due 0, 60 and 120 seconds after the start; the next at 180 is still 30
        // seconds off.
        Wait(150);
        ASSERT_TRUE(Data('D'));
        TaggedFile image;
        ReadOut(image);
        ASSERT_EQ(image.GetSampleCount(), 3u);
        EXPECT_EQ(image.GetFirstSampleTime(), first);
        EXPECT_EQ(image.GetSampleUtcTime(2), CalTime{first} + 120 + TaggedLogger::kTagTimeEpoch);
        EXPECT_EQ(image.GetSensorRaw(2, 1), Humidity(first + 120));
    }
}

// Sensors plugged and unplugged before the launch: the memory is made to describe the
// bus, so that its records read back as the bus's sensors.
TEST_F(TaggedLoggerTest, DescribesItsBusInTheMemoryWhenLaunched) {
    // A third sensor type, 8 bits wide. Its reading below stays under 200 so that it fits.
    TaggedSensor byte;
    byte.serial = 7005;
    byte.bitWidth = 8;
    const Bytes tags = SensorTags(TaggedImage().Sensors({byte}));
    Serve(Station().Build());
    logger->UnplugSensor(2);
    ASSERT_TRUE(logger->PlugSensor(5, tags, [](std::uint32_t t) { return t / 60 % 200; }));
    // Addresses run only up to 15, matching the 16-bit mask 'Q' returns.
    EXPECT_FALSE(logger->PlugSensor(16, tags));
    // Bits 1 and 5: 0x02 + 0x20 = 0x22.
    EXPECT_EQ(Data('Q'), (Bytes{0x00, 0x22}));
    EXPECT_EQ(Data('P', {5}).value_or(Bytes{}).size(), tags.size() + 4);
    Launch([](TaggedFile& image) { image.SetInterval(60); });
    ASSERT_FALSE(HasFatalFailure());
    // Five records, at 0, 60, 120, 180 and 240 seconds, with 30 seconds to spare.
    Wait(4 * 60 + 30);
    ASSERT_TRUE(Data('D'));

    TaggedFile image;
    ReadOut(image);
    // The memory written by the launch came from Station, so the changed sensor list must be the
    // logger's doing. The sensors appear in order of address, and the user notes survive the
    // change.
    ASSERT_EQ(image.GetSensorCount(), 2);
    EXPECT_EQ(image.GetSensorItems()[0].GetSerialNumber(), 7001u);
    EXPECT_EQ(image.GetSensorItems()[1].GetSerialNumber(), 7005u);
    EXPECT_EQ(image.GetSensorItems()[1].GetBitWidth(), 8);
    ASSERT_EQ(image.GetSampleCount(), 5u);
    EXPECT_EQ(image.GetUserNotes(), "on the mast");
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::uint32_t t = kLaunch + 60 * i;
        EXPECT_EQ(image.GetSensorRaw(i, 0), Temperature(t)) << i;
        EXPECT_EQ(image.GetSensorRaw(i, 1), t / 60 % 200) << i;
    }
}

TEST_F(TaggedLoggerTest, MisbehavesAsTold) {
    // Address 0x120, count 2 and two data bytes: a write that would succeed without the fault.
    const Bytes page = {0, 1, 0x20, 2, 0xAB, 0xCD};
    struct Case {
        const char* what;
        PacketFaults faults;
        TaggedFaults taggedFaults;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"silence",
         {.silent = true},
         {},
         [&] {
             // The command is still recorded, so the logger heard the request and only the answer
             // is missing.
             EXPECT_FALSE(Ask('A'));
             EXPECT_EQ(logger->Commands(), Bytes{'A'});
         }},
        {"a write refused",
         {.command = 'B', .nack = 3},
         {},
         [&] {
             const Bytes before = logger->Memory();
             // Ask is used here because Data would hide the refusal's flag and its reason. The
             // fault is bound to 'B', so the read afterwards must still work.
             const auto reply = Ask('B', page);
             ASSERT_TRUE(reply);
             EXPECT_EQ(reply->flags & 0x20, 0x20);
             EXPECT_EQ(reply->result, 3);
             EXPECT_EQ(logger->Memory(), before);
             EXPECT_TRUE(Data('E', {0, 0, 0, 4}));
         }},
        {"a short clock",
         {.command = 'K', .shortBy = 1},
         {},
         [&] { EXPECT_EQ(Data('K'), BigEndian((kLaunch - 100) >> 8, 3)); }},
        {"a rescan that fails",
         {.command = 'R', .commandFailed = true},
         {},
         [&] {
             // Any result but the inverted command means failure: for 'R', 0x52, success would be
             // 0xAD. The sensors must still be known afterwards.
             EXPECT_EQ(Ask('R')->result, 0xFF);
             EXPECT_EQ(Data('Q'), (Bytes{0x00, 0x06}));
         }},
        {"a pointer moving back",
         {},
         {.pointerBack = 0x40},
         [&] {
             const std::uint32_t at = Station().DataStart();
             // The first answer is true and the next lies 0x40 lower, which shows the fault only
             // to a host that asks twice.
             EXPECT_EQ(Data('M'), BigEndian(at, 3));
             EXPECT_EQ(Data('M'), BigEndian(at - 0x40, 3));
         }},
        {"a loose sensor",
         {},
         {.maskFlickers = true},
         [&] {
             // Address 2 drops out of every second answer, so the mask goes 6, 2, 6.
             EXPECT_EQ(Data('Q'), (Bytes{0x00, 0x06}));
             EXPECT_EQ(Data('Q'), (Bytes{0x00, 0x02}));
             EXPECT_EQ(Data('Q'), (Bytes{0x00, 0x06}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Serve(Station().Build(), c.faults, c.taggedFaults);
        c.check();
    }
}

// A late answer leaves on the clock, and every copy of a request is answered; a split
// answer pauses after its first bytes.
TEST_F(TaggedLoggerTest, AnswersLateOrInPartsByTheClock) {
    // Only 'O' is late. The second request goes out while the first answer is still pending, and
    // 'G' must be answered in between without disturbing either.
    Serve(Station().Build(), {.command = 'O', .lateMs = 300});
    const std::uint64_t sent = port->GetMilliseconds();
    Send('O');
    clock.Advance(290);
    EXPECT_EQ(port->GetBytesAvailable(), 0u);
    Send('O');
    EXPECT_TRUE(Data('G'));  // not held up by the late ones
    // Together with the 290 ms above, this passes the 300 ms after which the first answer is due.
    clock.Advance(20);
    const auto first = ReadReply(*port, Link::kCable, 1000);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Accepted('O'));
    EXPECT_GE(first->atMs, sent + 300);
    const auto second = ReadReply(*port, Link::kCable, 1000);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->Accepted('O'));
    // The second copy was sent about 290 ms after the first and keeps its own delay. The bound of
    // 250 leaves room for the time that reading the first reply takes.
    EXPECT_GE(second->atMs, first->atMs + 250);

    Serve(Station().Build(), {.splitAfter = 3, .splitPauseMs = 50});
    Send('G');
    clock.Advance(10);
    // The three bytes that come before the pause.
    EXPECT_EQ(port->GetBytesAvailable(), 3u);
    clock.Advance(45);
    EXPECT_EQ(port->GetBytesAvailable(), 3u);
    clock.Advance(10);
    // The whole frame is 8 bytes: start mark, flags, length, result, one byte of data, two check
    // bytes and end mark. At 10 + 45 ms the rest was still held back; 10 ms later it is there.
    EXPECT_EQ(port->GetBytesAvailable(), 8u);
    const auto reply = ReadReply(*port, Link::kCable, 100);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data, Bytes{90});
}

// The simulator program serves a readout file of a tagged logger, padded to its memory,
// on a real port at the cable's speed.
TEST(TaggedLoggerTool, ServesATaggedReadoutFileWhole) {
    // Cut short of the full 1024 bytes, so the simulator has to supply the rest itself.
    const Bytes file = Station().RampRecords(20).ReadoutCut().Build();
    ASSERT_LT(file.size(), 1024u);
    // Checks within this process that the file is recognised as a logger, so that a failure
    // further on points to the program or the port.
    ASSERT_NE(sim::MakeSimLogger(file, 0), nullptr);
    test::TempDir dir;
    test::Running sim({PALLIX_SIMLOGGER, test::WriteFile(dir, "station.dtf", file)});
    // The program prints the path of its serial device first; an empty line means it did not start
    // serving.
    const std::string path = sim.FirstLine();
    ASSERT_FALSE(path.empty());
    // Points port number 1 at that path for the whole process, so it is cleared again at the end
    // for the sake of later tests.
    platform::SetDevicePaths({{1, path}});
    RS232Port port;
    ASSERT_EQ(port.Open(1, 8192, 522), IOPort::kOk);
    ASSERT_EQ(port.SetParams(38400, 8, 0, 2), IOPort::kOk);
    const auto ask = [&](std::uint8_t command, const Bytes& data) {
        const Bytes frame = Request(Link::kCable, command, data);
        std::uint32_t count = static_cast<std::uint32_t>(frame.size());
        EXPECT_EQ(port.Write(count, frame.data()), IOPort::kOk);
        return ReadReply(port, Link::kCable, 2000);
    };
    const auto identity = ask('A', {});
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->data, (Bytes{4, 11, 1, 0, 1}));
    // The last 16 bytes of the memory, from 0x3F0. They lie beyond the file, so they must read as
    // FF padding.
    const auto last = ask('E', {0, 3, 0xF0, 16});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->data, Bytes(16, 0xFF));
    port.Close();
    platform::SetDevicePaths({});
}

}  // namespace
}  // namespace pallix
