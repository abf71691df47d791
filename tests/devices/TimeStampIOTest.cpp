// The time-stamp link against a simulated state or event logger on a virtual clock: the
// reply rule of every command letter, readouts of every memory size into a data file, the
// end-mark and time-order rules, the header write of a launch, the status poll, and every
// misbehaviour of the logger or the line ending with its code in bounded time.
#include <gtest/gtest.h>

#include <algorithm>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "devices/AcknowledgedDialogue.h"
#include "devices/TimeStampIO.h"
#include "devices/Transfer.h"
#include "platform/Clock.h"
#include "sim/StampLogger.h"
#include "tests/devices/FaultCases.h"
#include "tests/sim/SimPort.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using sim::StampFaults;
using sim::StampLogger;
using test::TimeStampImage;

constexpr double kByteMs = 11.0 * 1000.0 / 1200.0;

// Rising times, the state bit on odd records: every record's low bytes hold values below
// 0x80 at offsets that are not multiples of 4.
std::vector<std::uint32_t> RisingRecords(std::uint32_t count) {
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < count; ++k)
        records.push_back(TimeStampImage::Record(10 + 2 * k, (k & 1) != 0));
    return records;
}

class StampRig : public test::LinkRig<StampLogger, TimeStampIO> {
  public:
    using LinkRig::LinkRig;
    TimeStampFile& Image() const { return dynamic_cast<TimeStampFile&>(*link->GetImage()); }

    test::TzGuard tz{test::kEastern};
};

// Least time for a readout that asks for n blocks after the header: "E" and its answer of
// 256 bytes and 0xFF back to back, then the quiet pause and "H" with its 0xFF.
double LeastReadoutMs(std::uint32_t blocks) {
    return blocks * (TimeStampIO::kBlockSize + 2) * kByteMs + 500.0 + 2 * kByteMs;
}

struct Memory {
    std::uint8_t code;
    bool wrapped;
};

class StampReadout : public ::testing::TestWithParam<Memory> {};

TEST_P(StampReadout, DataFileEqualsTheLoggersMemory) {
    const auto [code, wrapped] = GetParam();
    TimeStampImage builder(code % 2 ? 7 : 6, code);
    const std::uint32_t size = builder.MemorySize();
    // A marker a few records into a block, so that the rest of that block is on the line.
    const std::uint32_t marker = wrapped ? size / 2 + 12 : size - 160;
    if (wrapped)
        builder.Wrapped(3, marker);
    else
        builder.Records(RisingRecords((marker - 160) / 4));
    StampRig rig(builder.Serial(5150).Version(0x0102).Build());

    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    EXPECT_EQ(rig.link->GetLoggerType(), code % 2 ? 7 : 6);
    EXPECT_EQ(rig.link->GetLoggerModel(), 2);
    const std::uint64_t start = rig.clock.Peek();
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
    const double elapsed = static_cast<double>(rig.clock.Peek() - start);

    const std::uint32_t length = wrapped ? size : marker + 1;
    EXPECT_EQ(rig.Image().GetImageLength(), length);
    EXPECT_EQ(rig.Image().GetWrapIndex(), marker);
    CLoggerDatafile datafile(rig.link->GetImage());
    EXPECT_TRUE(datafile.IsParsed());
    EXPECT_EQ(datafile.GetRawBytes(), rig.MemoryPrefix(length));
    const LoggerFile& parsed = *datafile.GetLoggerFile();
    EXPECT_EQ(parsed.GetSampleCount(), rig.Image().GetSampleCount());
    EXPECT_EQ(parsed.GetSampleCount(), wrapped ? builder.Capacity() : (marker - 160) / 4);
    EXPECT_EQ(dynamic_cast<const TimeStampFile&>(parsed).GetSkippedSamples(),
              rig.Image().GetSkippedSamples());

    // A readout that passed its checks says so, then the logger is told to sleep.
    rig.port->Deliver();
    const auto& heard = rig.logger.Heard();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2], TimeStampIO::kReadoutPassed);
    EXPECT_EQ(heard.back(), TimeStampIO::kSleep);
    EXPECT_TRUE(rig.logger.IsAsleep());
    EXPECT_EQ(rig.port->GetBytesAvailable(), 0u);

    // Paced by the line: the header block is in already, the readout asks for the rest.
    const std::uint32_t blocks = (length + 255) / 256 - 1;
    EXPECT_GE(elapsed + 1.0, LeastReadoutMs(blocks));
    EXPECT_LE(elapsed, LeastReadoutMs(blocks) * 1.02);
}

std::string MemoryName(const ::testing::TestParamInfo<Memory>& info) {
    static const char* const sizes[] = {"8K", "16K", "32K", "64K"};
    return std::string(sizes[info.param.code]) + (info.param.wrapped ? "Wrapped" : "Unwrapped");
}

INSTANTIATE_TEST_SUITE_P(EveryMemorySize, StampReadout,
                         ::testing::Values(Memory{0, false}, Memory{0, true}, Memory{1, false},
                                           Memory{1, true}, Memory{2, false}, Memory{2, true},
                                           Memory{3, false}, Memory{3, true}),
                         MemoryName);

TEST(TimeStampLink, TheEndMarkOfAnUnwrappedMemoryEndsTheReadout) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> memory;
        std::uint32_t length;
        std::size_t blocksAsked;
    };
    const Case cases[] = {
        // A first record starting with 0x7F is the end at once.
        {"0x7F at 160", TimeStampImage(6).Records({}).Poke(160, 0x7F).Build(), 161, 1},
        // Inside the header block no further block is needed.
        {"mark at 252", TimeStampImage(6).Records(RisingRecords(23)).Build(), 253, 1},
        // The first byte of a block: the rest of it and its close are taken off the line.
        {"mark at 256", TimeStampImage(6).Records(RisingRecords(24)).Build(), 257, 2},
        {"mark at 508", TimeStampImage(6).Records(RisingRecords(87)).Build(), 509, 2},
        {"mark at 512", TimeStampImage(7).Records(RisingRecords(88)).Build(), 513, 3},
        // The last slot of the memory.
        {"mark at 8188", TimeStampImage(6).Records(RisingRecords(2007)).Build(), 8189, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampRig rig(c.memory);
        ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
        ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
        EXPECT_EQ(rig.Image().GetImageLength(), c.length);
        EXPECT_EQ(CLoggerDatafile(rig.link->GetImage()).GetRawBytes(), rig.MemoryPrefix(c.length));
        EXPECT_EQ(rig.logger.CountHeard(TimeStampIO::kNextBlock), c.blocksAsked);
        rig.port->Deliver();
        EXPECT_EQ(rig.port->GetBytesAvailable(), 0u);
        EXPECT_EQ(rig.logger.Heard().back(), TimeStampIO::kSleep);
    }
}

TEST(TimeStampLink, SampleTimesMustRiseExceptForTheLastPair) {
    using test::TimeStampImage;
    struct Case {
        std::vector<std::uint32_t> ticks;
        int code;
    };
    for (const Case& c : {Case{{10, 12, 12}, kDeviceOk}, Case{{10, 10, 12}, kDatafileCorrupt},
                          Case{{10, 14, 12}, kDatafileCorrupt}, Case{{10, 10}, kDeviceOk},
                          Case{{10, 12, 13, 13, 15}, kDatafileCorrupt}}) {
        SCOPED_TRACE(c.ticks.size());
        std::vector<std::uint32_t> records;
        for (const std::uint32_t t : c.ticks) records.push_back(TimeStampImage::Record(t));
        StampRig rig(TimeStampImage(7).Records(records).Build());
        ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
        EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), c.code);
        // The link keeps what it read either way, and the logger is let go.
        ASSERT_NE(rig.link->GetImage(), nullptr);
        EXPECT_EQ(rig.Image().GetSampleCount(), c.ticks.size());
        rig.port->Deliver();
        EXPECT_EQ(rig.logger.Heard().back(), TimeStampIO::kSleep);
        EXPECT_EQ(rig.logger.CountHeard(TimeStampIO::kReadoutPassed),
                  c.code == kDeviceOk ? 1u : 0u);
    }
}

TEST(TimeStampLink, AWrappedMemoryNeedsExactlyOneEndMark) {
    const auto memory = TimeStampImage(6, 0).Wrapped(2, 4000).Build();
    for (const std::uint32_t second : {6000u, 2000u}) {
        StampFaults faults;
        faults.corruptByte = second;
        faults.corruptValue = 0x00;
        StampRig rig(memory, faults);
        ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
        EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kMultipleNulls) << second;
    }
    // Without any: no oldest record to start from.
    StampFaults faults;
    faults.corruptByte = 4000;
    faults.corruptValue = 0x80;
    StampRig rig(memory, faults);
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDatafileCorrupt);
    rig.port->Deliver();
    EXPECT_EQ(rig.logger.Heard().back(), TimeStampIO::kSleep);
}

TEST(TimeStampLink, LaunchWritesHeaderBytes54To152AndTheLoggerHoldsThem) {
    StampRig rig(TimeStampImage(7).Description("old").Records(RisingRecords(40)).Build());
    const platform::CalTime now = 1'700'000'000;  // 14 November 2023, standard time
    rig.link->SetNow([=] { return now; });
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);

    std::unique_ptr<LoggerFile> image = rig.link->ExtractFile();
    auto& header = dynamic_cast<TimeStampEventFile&>(*image);
    header.SetDescription("Door 3");
    header.SetEventName("Opened");
    header.SetEventValue(0.5f);
    header.SetLockout(20);
    header.SetWrapEnabled(true);
    ASSERT_EQ(rig.link->InsertFile(std::move(image)), kDeviceOk);

    const std::size_t heardBefore = rig.logger.Heard().size();
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kLaunch, 7), kDeviceOk);
    EXPECT_EQ(rig.logger.Launches(), 1);
    const std::uint8_t* written = rig.Image().GetHeader();
    EXPECT_TRUE(std::equal(written + 54, written + 153, rig.logger.Memory().begin() + 54));
    EXPECT_EQ(rig.Image().GetLaunchTime(), now + 7);
    // "D", "B" and the count 99, every byte from 54 on, "F".
    rig.port->Deliver();
    std::vector<std::uint8_t> expected{'D', 'B', 99};
    expected.insert(expected.end(), written + 54, written + 153);
    expected.push_back('F');
    const auto& heard = rig.logger.Heard();
    EXPECT_EQ(
        std::vector<std::uint8_t>(heard.begin() + static_cast<long>(heardBefore), heard.end()),
        expected);
    ASSERT_EQ(rig.link->Disconnect(), kDeviceOk);

    // Read back, the header carries the launch, passes its checksum and logs nothing yet.
    StampRig again(rig.logger.Memory());
    ASSERT_EQ(again.ConnectAndReadHeader(), kDeviceOk);
    ASSERT_EQ(RunTransfer(*again.link, TransferKind::kReadout), kDeviceOk);
    auto& back = dynamic_cast<TimeStampEventFile&>(again.Image());
    EXPECT_EQ(back.GetDescription(), "Door 3");
    EXPECT_EQ(back.GetEventName(), "Opened");
    EXPECT_EQ(back.GetEventValue(), 0.5f);
    EXPECT_EQ(back.GetLockout(), 20);
    EXPECT_TRUE(back.IsWrapEnabled());
    EXPECT_EQ(back.GetWrapCount(), 0);
    EXPECT_EQ(back.GetLaunchTime(), now + 7);
    EXPECT_EQ(back.GetSampleCount(), 0u);
}

// Answers the first byte it hears with a fixed reply, then nothing.
class Replier : public sim::SimLogger {
  public:
    explicit Replier(std::vector<std::uint8_t> reply) : reply_(std::move(reply)) {}
    void Receive(std::uint8_t, std::vector<std::uint8_t>& answer) override {
        if (!answered_) answer = reply_;
        answered_ = true;
    }

  private:
    std::vector<std::uint8_t> reply_;
    bool answered_ = false;
};

TEST(TimeStampLink, EachSenderHasItsReplyRuleAndKeepsTheTimeout) {
    enum class Sender { kCommand, kValue, kEchoed };
    struct Case {
        Sender sender;
        std::uint8_t byte;
        std::vector<std::uint8_t> reply;
        int code;
    };
    const Case cases[] = {
        // Data and status follow "E" and "C"; "G" has no answer at all.
        {Sender::kCommand, 'E', {}, kDeviceOk},
        {Sender::kCommand, 'C', {}, kDeviceOk},
        {Sender::kCommand, 'G', {}, kDeviceOk},
        {Sender::kCommand, 'B', {0xFF}, kDeviceOk},
        {Sender::kCommand, 'F', {0xFF}, kDeviceOk},
        {Sender::kCommand, 'H', {0xFF}, kDeviceOk},
        // Only the lone 0xFF: the dialect's complement is not it.
        {Sender::kCommand, 'B', {0xBD, 0xFF}, kInvalidByte},
        {Sender::kCommand, 'H', {0x00}, kInvalidByte},
        {Sender::kCommand, 'F', {}, kNoByteReturned},
        {Sender::kCommand, 'F', {'F', 0xFF}, kLockedInLaunchMode},
        {Sender::kCommand, 'F', {'F', 0x00}, kInvalidByte},
        {Sender::kCommand, 'A', {0xBE, 0xFF}, kDeviceOk},
        {Sender::kCommand, 'A', {0xBE, 0x00}, kInvalidByte},
        {Sender::kCommand, 'A', {0xFF}, kInvalidByte},
        {Sender::kCommand, 'D', {0x00, 0xFF}, kDeviceOk},
        {Sender::kCommand, 'D', {0xBB, 0xFF}, kInvalidByte},
        {Sender::kCommand, 'D', {'D', 0xFF}, kLockedInLaunchMode},
        {Sender::kCommand, 'Z', {0xA5, 0xFF}, kInvalidCommand},
        {Sender::kValue, 0x63, {0xFF}, kDeviceOk},
        {Sender::kValue, 0x63, {0x63, 0xFF}, kLockedInLaunchMode},
        {Sender::kValue, 0x63, {0x63, 0x00}, kInvalidByte},
        {Sender::kValue, 0x63, {0x9C, 0xFF}, kInvalidByte},
        {Sender::kValue, 0x63, {}, kNoByteReturned},
        {Sender::kEchoed, 0x41, {0x41, 0xFF}, kDeviceOk},
        {Sender::kEchoed, 0xFF, {0xFF, 0xFF}, kDeviceOk},
        {Sender::kEchoed, 0x41, {0x42, 0xFF}, kNoEchoByte},
        {Sender::kEchoed, 0x41, {0x41}, kInvalidByte},
        {Sender::kEchoed, 0x41, {}, kNoByteReturned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.sender) << " " << int{c.byte} << " " << c.reply.size());
        test::TzGuard tz(test::kEastern);
        platform::VirtualClock clock(1000, 1);
        platform::ScopedClock useClock(clock);
        IOPort::ResetMilliseconds();
        Replier replier(c.reply);
        auto owned = std::make_unique<sim::SimPort>(clock, replier);
        sim::SimPort& port = *owned;
        TimeStampIO link(std::move(owned));
        ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
        ASSERT_EQ(port.SetParams(1200, 8, 0, 2), IOPort::kOk);
        port.SetTimeout(1000);

        const std::uint64_t start = clock.Peek();
        int code = -1;
        switch (c.sender) {
            case Sender::kCommand:
                code = link.SendWithReply(c.byte);
                break;
            case Sender::kValue:
                code = link.SendValue(c.byte);
                break;
            case Sender::kEchoed:
                code = link.SendEchoed(c.byte);
                break;
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(port.Written(), std::vector<std::uint8_t>{c.byte});
        EXPECT_EQ(port.GetTimeout(), 1000u);
        // A missing reply is waited for 300 ms; the letters without one are not waited for.
        const std::uint64_t elapsed = clock.Peek() - start;
        EXPECT_LE(elapsed, c.reply.empty() && c.code == kDeviceOk ? 2u : 330u);
    }
}

TEST(TimeStampLink, StatusPollKeepsOneRequestOutstanding) {
    StampRig rig(TimeStampImage(6).Records({}).Build());
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    bool input = true;
    bool battery = true;
    // Nothing asked yet: the poll asks and reports nothing.
    EXPECT_EQ(rig.link->GetStatus(input, battery), kNoByteReturned);
    EXPECT_FALSE(input);
    EXPECT_FALSE(battery);
    struct Case {
        bool input;
        bool battery;
    };
    for (const Case c :
         {Case{false, true}, Case{true, true}, Case{true, false}, Case{false, false}}) {
        rig.logger.SetStatus(c.input, c.battery);
        rig.clock.Advance(1000);
        EXPECT_EQ(rig.link->GetStatus(input, battery), kDeviceOk);
        EXPECT_EQ(input, c.input);
        EXPECT_EQ(battery, c.battery);
    }
    // Every poll that found an answer asked for the next one.
    rig.clock.Advance(100);
    rig.port->Deliver();
    EXPECT_EQ(rig.logger.CountHeard(TimeStampIO::kStatus), 5u);
}

TEST(TimeStampLink, StatusRepliesThatAreNoStatusAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> waiting;
        int code;
    };
    const Case cases[] = {
        {"status and close", {0xA0, 0xFF}, kDeviceOk},
        {"two answers", {0xA0, 0xFF, 0xE0, 0xFF}, kDeviceOk},
        {"one byte", {0xFF}, kInvalidByte},
        {"status 0", {0x00, 0xFF}, kInvalidByte},
        {"not closed", {0xA0, 0x55}, kInvalidByte},
        {"twelve bytes", std::vector<std::uint8_t>(12, 0xFF), kExtraBytes},
        {"twenty-one bytes", std::vector<std::uint8_t>(21, 0xFF), kExtraBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampFaults faults;
        faults.statusNeverReady = true;
        StampRig rig(TimeStampImage(7).Records({}).Build(), faults);
        ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
        rig.port->Inject(rig.clock.Peek(), c.waiting);
        rig.clock.Advance(500);
        bool input = false;
        bool battery = false;
        EXPECT_EQ(rig.link->GetStatus(input, battery), c.code);
        EXPECT_EQ(battery, c.code == kDeviceOk);
        EXPECT_EQ(input, c.code == kDeviceOk && c.waiting.size() == 4);
        rig.clock.Advance(100);
        rig.port->Deliver();
        // Only a good answer is followed by the next request.
        EXPECT_EQ(rig.logger.CountHeard(TimeStampIO::kStatus), c.code == kDeviceOk ? 1u : 0u);
    }
}

// What each misbehaviour of the logger or the line gives, and where.
using test::LineFault;
using test::Stage;
using FaultCase = test::LinkFaultCase<StampFaults, TimeStampImage>;
constexpr auto NoFault = test::NoFault<StampFaults, TimeStampImage>;

// Rising times whose every byte has its top bit set.
std::uint32_t HighRecord(std::uint32_t k) { return 0x80808080u | ((k / 128) << 8) | (k % 128); }

TEST(TimeStampLink, EveryFaultGivesItsCodeWithoutHanging) {
    const FaultCase cases[] = {
        {"port missing", Stage::kConnect, kPortError, NoFault, LineFault::kOpen},
        {"settings refused", Stage::kConnect, kPortError, NoFault, LineFault::kConfigure},
        {"line never quiet", Stage::kConnect, kExtraBytes, NoFault, LineFault::kNoise},
        {"silent", Stage::kConnect, kNoByteReturned,
         [](StampFaults& f, TimeStampImage&) { f.silent = true; }},
        {"busy for good", Stage::kConnect, kLockedInLaunchMode,
         [](StampFaults& f, TimeStampImage&) { f.busy = true; }},
        {"wrong wake-up answer", Stage::kConnect, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) {
             f.wrongAckFor = 'D';
             f.ackValue = 0x01;
         }},
        {"wrong identify answer", Stage::kConnect, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) {
             f.wrongAckFor = 'A';
             f.ackValue = 0xFF;
         }},
        {"identity of one byte", Stage::kConnect, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) { f.identityCount = 1; }},
        {"empty identity", Stage::kConnect, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) { f.identityCount = 0; }},
        {"model code 1", Stage::kConnect, kVersionNotSupported,
         [](StampFaults& f, TimeStampImage&) { f.identityModel = 1; }},
        {"unsupported type", Stage::kConnect, kUnsupportedModel,
         [](StampFaults&, TimeStampImage& m) { m.HeaderByte(7, 8); }},
        {"header checksum", Stage::kHeader, kHeaderChecksum,
         [](StampFaults& f, TimeStampImage&) { f.breakHeaderChecksum = true; }},
        {"header type changed", Stage::kHeader, kModelChanged,
         [](StampFaults& f, TimeStampImage&) {
             f.corruptByte = 7;
             f.corruptValue = 7;
         }},
        {"header version 1", Stage::kHeader, kVersionNotSupported,
         [](StampFaults& f, TimeStampImage& m) {
             m.Version(1);
             f.identityModel = 2;
         }},
        {"header byte dropped", Stage::kHeader, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) { f.dropByte = 100; }},
        {"header block not closed", Stage::kHeader, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) { f.blockWithoutClose = 0; }},
        {"header cut short", Stage::kHeader, kNoByteReturned,
         [](StampFaults& f, TimeStampImage&) { f.stopAt = 200; }},
        {"data byte dropped", Stage::kReadout, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) { f.dropByte = 700; }},
        {"data byte corrupted", Stage::kReadout, kDatafileCorrupt,
         [](StampFaults& f, TimeStampImage&) {
             f.corruptByte = 701;
             f.corruptValue = 0x5A;
         }},
        {"block not closed", Stage::kReadout, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) { f.blockWithoutClose = 2; }},
        {"last block not closed", Stage::kReadout, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) { f.blockWithoutClose = 31; }},
        {"logger stops mid-block", Stage::kReadout, kNoByteReturned,
         [](StampFaults& f, TimeStampImage&) { f.stopAt = 1000; }},
        {"begin header refused", Stage::kLaunch, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) {
             f.wrongAckFor = 'B';
             f.ackValue = 0xBD;
         }},
        {"launch byte not echoed", Stage::kLaunch, kNoByteReturned,
         [](StampFaults& f, TimeStampImage&) { f.noLaunchEcho = 10; }},
        {"launch byte echoed wrong", Stage::kLaunch, kNoEchoByte,
         [](StampFaults& f, TimeStampImage&) { f.wrongLaunchEcho = 98; }},
        {"finish refused", Stage::kLaunch, kInvalidByte,
         [](StampFaults& f, TimeStampImage&) {
             f.wrongAckFor = 'F';
             f.ackValue = 0xB9;
         }},
    };
    // Bounded by the line (a whole 8K readout takes 76 s) and the timeouts.
    test::ExpectEachLinkFaultGivesItsCode<StampRig>(
        cases,
        [] {
            // A wrapped 8K memory whose records hold no byte below 0x80: a byte lost on the
            // line shifts the rest of its block without making an end mark of it.
            TimeStampImage memory(6, 0);
            memory.Wrapped(1, 5000, HighRecord);
            return memory;
        },
        {.launchMode = 7, .limitMs = 80000, .sleepCommand = TimeStampIO::kSleep});
}

TEST(TimeStampLink, AReadoutStoppedInsideABlockStillPutsTheLoggerToSleep) {
    StampRig rig(TimeStampImage(6, 1).Wrapped(1, 9000).Build());
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    ASSERT_EQ(rig.link->BeginReadout(), kDeviceOk);
    // The device checks its cancel flag between bytes, so a readout can stop anywhere.
    while (rig.link->GetBytesTotal() - rig.link->GetBytesLeft() < 600)
        ASSERT_EQ(rig.link->ReadoutNext(), kDeviceOk);
    EXPECT_EQ(rig.link->Disconnect(), kDeviceOk);
    rig.port->Deliver();
    EXPECT_TRUE(rig.logger.IsAsleep());
    EXPECT_EQ(rig.logger.CountHeard(TimeStampIO::kNextBlock), 3u);
    EXPECT_EQ(rig.port->GetBytesAvailable(), 0u);
}

TEST(TimeStampLink, DisconnectOnALineThatIsNotQuietGives14) {
    StampRig rig(TimeStampImage(6, 1).Build());
    test::ExpectDisconnectRefusesABusyLine(rig);
}

TEST(TimeStampLink, SettleLeavesAQuietLine) {
    StampRig rig(TimeStampImage(6).Records({}).Build());
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    bool input = false;
    bool battery = false;
    rig.link->GetStatus(input, battery);
    rig.clock.Advance(500);
    ASSERT_EQ(rig.link->GetStatus(input, battery), kDeviceOk);
    // The device settles the line half a second after its last poll, whose request has
    // been answered by then.
    rig.clock.Advance(500);
    EXPECT_EQ(rig.link->Settle(), kDeviceOk);
    EXPECT_EQ(rig.port->GetBytesAvailable(), 0u);
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
}

}  // namespace
}  // namespace pallix
