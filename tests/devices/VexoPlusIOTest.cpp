// The plus link against a simulated multichannel logger on a virtual clock: the speed
// agreed on (down to 1200 baud when faster trials fail), readouts of every memory size
// into a data file with each block's sum checked, the reply rule of the dialect's
// letters, the header write of a launch, the status record, the archive commands, and
// every misbehaviour of the logger or the line ending with its code in bounded time.
#include <gtest/gtest.h>

#include "datamodel/LoggerDatafile.h"
#include "devices/Transfer.h"
#include "sim/SpeedSwitch.h"
#include "tests/devices/FaultCases.h"
#include "tests/devices/PlusRig.h"
#include "tests/support/PlusImage.h"

namespace pallix {
namespace {

using sim::M41Faults;
using sim::M41Logger;
using test::ByteMs;
using test::PlusImage;
using test::PlusRig;

// Records of an unwrapped memory whose end mark lies in its last but one block.
std::uint32_t UnwrappedRecords(const PlusImage& image) {
    return (image.MemorySize() - image.DataStart() - 300) / 4;
}

PlusImage Unwrapped(std::uint8_t code) {
    PlusImage image(code);
    const std::uint32_t records = UnwrappedRecords(image);
    std::vector<std::vector<std::uint8_t>> data;
    for (std::uint32_t k = 0; k < records; ++k)
        data.push_back({static_cast<std::uint8_t>(10 + k % 200),
                        static_cast<std::uint8_t>(20 + k % 100), 0x80,
                        static_cast<std::uint8_t>(1 + k % 250)});
    return image.Records(data);
}

struct Memory {
    std::uint8_t code;
    bool wrapped;
    bool slow;
};

class PlusReadout : public ::testing::TestWithParam<Memory> {};

TEST_P(PlusReadout, DataFileEqualsTheLoggersMemory) {
    const auto [code, wrapped, slow] = GetParam();
    PlusImage builder = wrapped ? PlusImage(code) : Unwrapped(code);
    const std::uint32_t size = builder.MemorySize();
    const std::uint32_t marker = builder.DataStart() + 4 * (wrapped ? builder.Capacity() / 2 + 3
                                                                    : UnwrappedRecords(builder));
    if (wrapped) builder.Wrapped(3, builder.Capacity() / 2 + 3);
    M41Faults faults;
    faults.noSpeeds = slow;
    PlusRig rig(builder.Serial(5150).Build(), faults);

    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    EXPECT_EQ(rig.link->IsSlowLink(), slow);
    const std::uint32_t baud = slow ? 1200 : 57600;
    EXPECT_EQ(rig.port->Settings().baud, baud);
    EXPECT_EQ(rig.link->GetLoggerType(), 8);
    EXPECT_EQ(rig.link->GetLoggerModel(), 4);
    const std::size_t heard = rig.logger.Heard().size();
    const std::uint64_t start = rig.clock.Peek();
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
    const double elapsed = static_cast<double>(rig.clock.Peek() - start);

    const std::uint32_t length = wrapped ? size : marker + 1;
    EXPECT_EQ(rig.Image().GetImageLength(), length);
    EXPECT_EQ(rig.Image().GetWrapIndex(), marker);
    CLoggerDatafile datafile(rig.link->GetImage());
    EXPECT_TRUE(datafile.IsParsed());
    EXPECT_EQ(datafile.GetRawBytes(), rig.MemoryPrefix(length));
    EXPECT_EQ(datafile.GetLoggerFile()->GetSampleCount(), rig.Image().GetSampleCount());
    EXPECT_EQ(rig.Image().GetSampleCount(),
              wrapped ? builder.Capacity() : (marker - builder.DataStart()) / 4);

    // Every block after the header is asked for with "E"; on a fast line the one before
    // it is summed first ("Q"), the header block too, the last block never.
    const std::uint32_t blocks = (length + 255) / 256 - 1;
    EXPECT_EQ(rig.HeardSince(heard, VexoPlusIO::kNextBlock), blocks + 1);
    EXPECT_EQ(rig.HeardSince(heard, VexoPlusIO::kBlockSum), slow ? 0u : blocks);
    // A readout that passed its checks says so, then the logger is told to sleep.
    const auto& all = rig.logger.Heard();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], VexoPlusIO::kReadoutPassed);
    EXPECT_EQ(all.back(), VexoPlusIO::kSleep);
    EXPECT_TRUE(rig.logger.IsAsleep());

    // Paced by the line: per block "E" and 257 bytes back, on a fast line "Q" and five
    // bytes more; then the quiet pause before "H".
    const double perBlock = slow ? 258.0 : 265.0;
    const double least = (blocks + 1) * perBlock * ByteMs(baud) + 500.0;
    EXPECT_GE(elapsed + 1.0, least);
    EXPECT_LE(elapsed, least * 1.05 + 50.0);
}

std::string MemoryName(const ::testing::TestParamInfo<Memory>& info) {
    static const char* const sizes[] = {"8K", "16K", "32K", "64K"};
    return std::string(sizes[info.param.code]) + (info.param.wrapped ? "Wrapped" : "Unwrapped") +
           (info.param.slow ? "Slow" : "");
}

INSTANTIATE_TEST_SUITE_P(EveryMemorySize, PlusReadout,
                         ::testing::Values(Memory{0, false, false}, Memory{0, true, false},
                                           Memory{1, false, false}, Memory{1, true, false},
                                           Memory{2, false, false}, Memory{2, true, false},
                                           Memory{3, false, false}, Memory{3, true, false},
                                           Memory{0, true, true}, Memory{1, false, true}),
                         MemoryName);

TEST(PlusLink, SpeedIsTheFastestBothEndsCarry) {
    struct Case {
        const char* name;
        M41Faults faults;
        std::uint32_t refusedBaud;
        int code;
        std::uint32_t baud;
        bool slow;
    };
    const auto offer = [](std::uint8_t mask, std::uint8_t after = 0x00) {
        M41Faults f;
        f.speedOffer = mask;
        f.afterOffer = after;
        return f;
    };
    const auto deaf = [](std::uint8_t codes) {
        M41Faults f;
        f.deafSpeeds = codes;
        return f;
    };
    M41Faults noisy;
    noisy.noisySpeed = 4;
    M41Faults old;
    old.noSpeeds = true;
    M41Faults cut;
    cut.offerCut = true;
    const Case cases[] = {
        {"all offered", offer(0x1F), 0, kDeviceOk, 57600, false},
        {"up to 19200", offer(0x07), 0, kDeviceOk, 19200, false},
        {"only 9600", offer(0x02), 0, kDeviceOk, 9600, false},
        {"high bits ignored", offer(0xE3), 0, kDeviceOk, 9600, false},
        {"two fastest cannot be carried", deaf(0x18), 0, kDeviceOk, 19200, false},
        {"no faster speed carried", deaf(0x1E), 0, kDeviceOk, 1200, false},
        // The port cannot follow, or the line does not go quiet: the next lower speed.
        {"port refuses 57600", {}, 57600, kDeviceOk, 38400, false},
        {"noise at 57600", noisy, 0, kDeviceOk, 38400, false},
        // Nothing offered: 1200 baud, and block sums still, as the logger knows "J".
        {"nothing offered", offer(0xE0), 0, kDeviceOk, 1200, false},
        {"nothing offered and closed", offer(0xE0, 0xFF), 0, kInvalidByte, 0, true},
        // A logger that does not know "J" is used at 1200 baud without block sums.
        {"J unknown", old, 0, kDeviceOk, 1200, true},
        // No capability byte offers no speed at all.
        {"capability byte missing", cut, 0, kNoByteReturned, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlusRig rig(Unwrapped(0).Serial(31).Build(), c.faults);
        rig.port->refusedBaud = c.refusedBaud;
        const std::uint64_t start = rig.clock.Peek();
        EXPECT_EQ(rig.link->Connect(), c.code);
        EXPECT_EQ(rig.link->IsSlowLink(), c.slow);
        // Each trial is bounded by its timeouts and the 256 line tests.
        EXPECT_LT(rig.clock.Peek() - start, 20000u);
        if (c.code != kDeviceOk) {
            EXPECT_FALSE(rig.port->IsOpen());
            continue;
        }
        EXPECT_EQ(rig.port->Settings().baud, c.baud);
        EXPECT_EQ(sim::SpeedSwitch::kSpeeds[rig.logger.SpeedCode()], c.baud);
        // Both ends agree: the memory comes across.
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
        EXPECT_EQ(rig.Image().GetSerialNumber(), 31u);
    }
}

TEST(PlusLink, EverySpeedTriedGetsTheWholeLineTest) {
    PlusRig rig(Unwrapped(0).Build());
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    rig.port->Deliver();
    // "I" and the speed code, then at 57600 the test bytes 0 to 255 in order.
    const auto& heard = rig.logger.Heard();
    const auto switched = std::find(heard.begin(), heard.end(), VexoPlusIO::kSwitchSpeed);
    ASSERT_NE(switched, heard.end());
    EXPECT_EQ(*(switched + 1), 4);
    std::vector<std::uint8_t> expected;
    for (int v = 0; v < 256; ++v) expected.insert(expected.end(), {'M', std::uint8_t(v)});
    const std::vector<std::uint8_t> tail(heard.end() - static_cast<long>(expected.size()),
                                         heard.end());
    EXPECT_EQ(tail, expected);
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

TEST(PlusLink, EachLetterHasItsReplyRuleAndKeepsTheTimeout) {
    struct Case {
        std::uint8_t letter;
        std::vector<std::uint8_t> reply;
        int code;
    };
    const Case cases[] = {
        // Data and status follow "E" and "C" without an acknowledgement.
        {'E', {}, kDeviceOk},
        {'C', {}, kDeviceOk},
        // The complement and 0xFF.
        {'A', {0xBE, 0xFF}, kDeviceOk},
        {'I', {0xB6, 0xFF}, kDeviceOk},
        {'J', {0xB5, 0xFF}, kDeviceOk},
        {'K', {0xB4, 0xFF}, kDeviceOk},
        {'L', {0xB3, 0xFF}, kDeviceOk},
        {'M', {0xB2, 0xFF}, kDeviceOk},
        {'Q', {0xAE, 0xFF}, kDeviceOk},
        {'K', {0xB4, 0x00}, kInvalidByte},
        {'J', {0x3F}, kInvalidByte},
        // A lone 0xFF.
        {'B', {0xFF}, kDeviceOk},
        {'F', {0xFF}, kDeviceOk},
        {'G', {0xFF}, kDeviceOk},
        {'H', {0xFF}, kDeviceOk},
        {'G', {0xB8, 0xFF}, kInvalidByte},
        {'D', {0x00, 0xFF}, kDeviceOk},
        {'D', {0xBB, 0xFF}, kInvalidByte},
        // The echo: busy with 0xFF after it, garbage otherwise; nothing at all.
        {'Q', {'Q', 0xFF}, kLockedInLaunchMode},
        {'Q', {'Q', 0x00}, kInvalidByte},
        {'L', {}, kNoByteReturned},
        // A letter the logger does not know is not waited for.
        {'N', {0xB1, 0xFF}, kInvalidCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << " " << c.reply.size());
        platform::VirtualClock clock(1000, 1);
        platform::ScopedClock useClock(clock);
        IOPort::ResetMilliseconds();
        Replier replier(c.reply);
        auto owned = std::make_unique<sim::SimPort>(clock, replier);
        sim::SimPort& port = *owned;
        VexoPlusIO link(std::move(owned));
        ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
        ASSERT_EQ(port.SetParams(1200, 8, 0, 2), IOPort::kOk);
        port.SetTimeout(1000);

        const std::uint64_t start = clock.Peek();
        EXPECT_EQ(link.SendWithReply(c.letter), c.code);
        EXPECT_EQ(port.Written(), std::vector<std::uint8_t>{c.letter});
        EXPECT_EQ(port.GetTimeout(), 1000u);
        const std::uint64_t elapsed = clock.Peek() - start;
        const bool unread = c.letter == 'E' || c.letter == 'C' || c.code == kInvalidCommand;
        EXPECT_LE(elapsed, unread ? 2u : 330u);
    }
}

TEST(PlusLink, ABlockWhoseSumDiffersFailsAtTheNextBlock) {
    struct Case {
        const char* name;
        M41Faults faults;
        int code;
        // Blocks asked for with "E" after the header's.
        std::size_t blocks;
    };
    M41Faults wrongSum;
    wrongSum.wrongSumFor = 3;
    M41Faults headerSum;
    headerSum.wrongSumFor = 0;
    M41Faults changed;
    changed.corruptByte = 1000;  // block 3
    // The last block is not summed: a byte changed there is not noticed.
    M41Faults lastChanged;
    lastChanged.corruptByte = 8192 - 310;
    const Case cases[] = {
        {"sum one off", wrongSum, kBlockChecksum, 3},
        {"header block's sum", headerSum, kBlockChecksum, 0},
        {"byte changed on the line", changed, kBlockChecksum, 3},
        {"byte changed in the last block", lastChanged, kDeviceOk, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlusRig rig(Unwrapped(0).Build(), c.faults);
        ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
        const std::size_t heard = rig.logger.Heard().size();
        EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), c.code);
        EXPECT_EQ(rig.HeardSince(heard, VexoPlusIO::kNextBlock), c.blocks);
    }
}

TEST(PlusLink, SampleTimesMustRiseStrictly) {
    struct Case {
        std::uint16_t interval;
        std::size_t records;
        int code;
    };
    for (const Case& c : {Case{4, 2, kDeviceOk}, Case{0, 2, kDatafileCorrupt},
                          Case{0, 1, kDeviceOk}, Case{1, 3, kDeviceOk}}) {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.records);
        PlusRig rig(PlusImage(0)
                        .Interval(c.interval)
                        .Records(std::vector<std::vector<std::uint8_t>>(c.records, {9, 9, 9, 9}))
                        .Build());
        ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
        const std::size_t heard = rig.logger.Heard().size();
        EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), c.code);
        // The link keeps what it read either way, and the logger is let go.
        EXPECT_EQ(rig.Image().GetSampleCount(), c.records);
        EXPECT_EQ(rig.HeardSince(heard, VexoPlusIO::kReadoutPassed), c.code == kDeviceOk ? 1u : 0u);
        EXPECT_EQ(rig.logger.Heard().back(), VexoPlusIO::kSleep);
    }
}

TEST(PlusLink, LaunchWritesHeaderBytes186To243AndTheLoggerHoldsThem) {
    PlusRig rig(Unwrapped(0).Deployment(41).Description("old").Build());
    const platform::CalTime now = 1'700'000'000;  // 14 November 2023, standard time
    rig.link->SetNow([=] { return now; });
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    VexoPlusFile& header = rig.Image();
    header.SetDescription("Cold room 2");
    header.SetInterval(120);
    header.SetPortLogged(1, false);
    header.SetWrapEnabled(true);

    const std::size_t heard = rig.logger.Heard().size();
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kLaunch, 3), kDeviceOk);
    EXPECT_EQ(rig.logger.Launches(), 1);
    const std::uint8_t* written = rig.Image().GetHeader();
    EXPECT_EQ(rig.Image().GetLaunchTime(), now + 3);
    // "D", "B" and the count 58, every byte from 186 on, "F".
    rig.port->Deliver();
    std::vector<std::uint8_t> expected{'D', 'B', 58};
    expected.insert(expected.end(), written + 186, written + 244);
    expected.push_back('F');
    const auto& all = rig.logger.Heard();
    EXPECT_EQ(std::vector<std::uint8_t>(all.begin() + static_cast<long>(heard), all.end()),
              expected);
    // Launched, the logger logs at 1200 baud until it is next woken.
    EXPECT_EQ(rig.logger.SpeedCode(), 0);
    rig.link->ReleasePort();

    // Read back, the header carries the launch, passes its checksum and logs nothing yet.
    PlusRig again(rig.logger.Memory());
    ASSERT_EQ(again.ConnectAndReadHeader(), kDeviceOk);
    ASSERT_EQ(RunTransfer(*again.link, TransferKind::kReadout), kDeviceOk);
    VexoPlusFile& back = again.Image();
    EXPECT_EQ(back.GetDescription(), "Cold room 2");
    EXPECT_EQ(back.GetInterval(), 120);
    EXPECT_EQ(back.GetEnabledOptions(), 0x8D);
    EXPECT_EQ(back.GetDeployment(), 42);
    EXPECT_EQ(back.GetLaunchTime(), now + 3);
    EXPECT_EQ(back.GetStatusByte(), 0);
    EXPECT_EQ(back.GetSampleCount(), 0u);
}

TEST(PlusLink, StatusPollKeepsOneRequestOutstanding) {
    PlusRig rig(Unwrapped(0).Build());
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    const std::size_t heard = rig.logger.Heard().size();
    VexoPlusFile::SlotBytes record{1, 1, 1, 1, 1};
    // Nothing asked yet: the poll asks and reports nothing.
    EXPECT_EQ(rig.link->GetStatus(record), kNoByteReturned);
    EXPECT_EQ(record, (VexoPlusFile::SlotBytes{}));
    for (const VexoPlusFile::SlotBytes status :
         {VexoPlusFile::SlotBytes{0x10, 0x20, 0x30, 0x40, 0x50}, {0xFE, 1, 2, 3, 0x99}}) {
        rig.logger.SetStatus(status);
        rig.clock.Advance(1000);
        EXPECT_EQ(rig.link->GetStatus(record), kDeviceOk);
        EXPECT_EQ(record, status);
    }
    // A record with a 0 in it is no record.
    rig.logger.SetStatus({0x10, 0x00, 0x30, 0x40, 0x50});
    rig.clock.Advance(1000);
    EXPECT_EQ(rig.link->GetStatus(record), kInvalidByte);
    EXPECT_EQ(record, (VexoPlusFile::SlotBytes{}));
    rig.clock.Advance(100);
    rig.port->Deliver();
    // Every poll that found an answer, and the first, asked for the next one.
    EXPECT_EQ(rig.HeardSince(heard, VexoPlusIO::kStatus), 3u);
}

TEST(PlusLink, ArchiveCommandsNameAndChooseTheMemory) {
    const auto memory = [](std::uint32_t serial) { return Unwrapped(0).Serial(serial).Build(); };
    PlusRig rig(memory(100), {}, 5);
    for (std::uint8_t a = 0; a < 8; ++a)
        if (a != 5) rig.logger.SetArchive(a, memory(200 + a));
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    std::uint8_t archive = 0;
    ASSERT_EQ(rig.link->GetArchiveNumber(archive), kDeviceOk);
    EXPECT_EQ(archive, 5);
    for (const std::uint8_t chosen : {3, 5, 7}) {
        ASSERT_EQ(rig.link->SelectArchive(chosen), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        EXPECT_EQ(rig.Image().GetSerialNumber(), chosen == 5 ? 100u : 200u + chosen);
    }
    // Past the eight archives the logger refuses, and a number past them is none.
    EXPECT_EQ(rig.link->SelectArchive(8), kNoEchoByte);
    rig.logger.GetFaults().reportedArchive = 8;
    EXPECT_EQ(rig.link->GetArchiveNumber(archive), kInvalidByte);
    EXPECT_EQ(archive, 0);
}

// What each misbehaviour of the logger or the line gives, and where.
using test::LineFault;
using test::Stage;
using FaultCase = test::LinkFaultCase<M41Faults, PlusImage>;
constexpr auto NoFault = test::NoFault<M41Faults, PlusImage>;

// Record bytes that never make an end mark, whatever shifts them.
std::uint8_t HighByte(std::uint32_t k, int port) {
    return static_cast<std::uint8_t>(0x80 | ((k + static_cast<std::uint32_t>(port)) % 128));
}

TEST(PlusLink, EveryFaultGivesItsCodeWithoutHanging) {
    const FaultCase cases[] = {
        {"port missing", Stage::kConnect, kPortError, NoFault, LineFault::kOpen},
        {"settings refused", Stage::kConnect, kPortError, NoFault, LineFault::kConfigure},
        {"line never quiet", Stage::kConnect, kExtraBytes, NoFault, LineFault::kNoise},
        {"silent", Stage::kConnect, kNoByteReturned,
         [](M41Faults& f, PlusImage&) { f.silent = true; }},
        {"busy for good", Stage::kConnect, kLockedInLaunchMode,
         [](M41Faults& f, PlusImage&) { f.busy = true; }},
        {"wrong identify answer", Stage::kConnect, kInvalidByte,
         [](M41Faults& f, PlusImage&) {
             f.wrongAckFor = 'A';
             f.ackValue = 0xFF;
         }},
        {"identity of one byte", Stage::kConnect, kInvalidByte,
         [](M41Faults& f, PlusImage&) { f.identityCount = 1; }},
        {"empty identity", Stage::kConnect, kInvalidByte,
         [](M41Faults& f, PlusImage&) { f.identityCount = 0; }},
        {"model code 3", Stage::kConnect, kVersionNotSupported,
         [](M41Faults& f, PlusImage&) { f.identityModel = 3; }},
        {"another type", Stage::kConnect, kUnsupportedModel,
         [](M41Faults& f, PlusImage&) { f.identityType = 6; }},
        {"speed switch refused", Stage::kConnect, kDeviceOk,
         [](M41Faults& f, PlusImage&) {
             f.wrongAckFor = 'I';
             f.ackValue = 0x00;
         }},
        {"header checksum", Stage::kHeader, kHeaderChecksum,
         [](M41Faults&, PlusImage& m) { m.BreakChecksum(); }},
        {"header type changed", Stage::kHeader, kModelChanged,
         [](M41Faults& f, PlusImage&) {
             f.corruptByte = 7;
             f.corruptValue = 7;
         }},
        {"sensor description broken", Stage::kHeader, kLXParserError,
         [](M41Faults&, PlusImage& m) {
             m.SensorDescription({0x01, 0x00, 0x85});
         }},
        {"header byte dropped", Stage::kHeader, kInvalidByte,
         [](M41Faults& f, PlusImage&) { f.dropByte = 100; }},
        {"header block not closed", Stage::kHeader, kInvalidByte,
         [](M41Faults& f, PlusImage&) { f.blockWithoutClose = 0; }},
        {"header cut short", Stage::kHeader, kNoByteReturned,
         [](M41Faults& f, PlusImage&) { f.stopAt = 200; }},
        {"data byte dropped", Stage::kReadout, kInvalidByte,
         [](M41Faults& f, PlusImage&) { f.dropByte = 700; }},
        {"second end mark", Stage::kReadout, kMultipleNulls,
         [](M41Faults&, PlusImage& m) { m.Poke(6001, 0x00); }},
        {"block not closed", Stage::kReadout, kInvalidByte,
         [](M41Faults& f, PlusImage&) { f.blockWithoutClose = 2; }},
        {"last block not closed", Stage::kReadout, kInvalidByte,
         [](M41Faults& f, PlusImage&) { f.blockWithoutClose = 31; }},
        // The end mark is taken before the close of the block it came in.
        {"second end mark in the last byte", Stage::kReadout, kMultipleNulls,
         [](M41Faults& f, PlusImage& m) {
             m.Poke(8191, 0x00);
             f.blockWithoutClose = 31;
         }},
        {"logger stops mid-block", Stage::kReadout, kNoByteReturned,
         [](M41Faults& f, PlusImage&) { f.stopAt = 1000; }},
        {"sum never sent", Stage::kReadout, kInvalidByte,
         [](M41Faults& f, PlusImage&) {
             f.wrongAckFor = 'Q';
             f.ackValue = 0x00;
         }},
        {"begin header refused", Stage::kLaunch, kInvalidByte,
         [](M41Faults& f, PlusImage&) {
             f.wrongAckFor = 'B';
             f.ackValue = 0xBD;
         }},
        {"launch byte not echoed", Stage::kLaunch, kNoByteReturned,
         [](M41Faults& f, PlusImage&) { f.noLaunchEcho = 10; }},
        {"launch byte echoed wrong", Stage::kLaunch, kNoEchoByte,
         [](M41Faults& f, PlusImage&) { f.wrongLaunchEcho = 57; }},
        {"finish refused", Stage::kLaunch, kInvalidByte,
         [](M41Faults& f, PlusImage&) {
             f.wrongAckFor = 'F';
             f.ackValue = 0xB9;
         }},
    };
    // Bounded by the line (a whole 8K readout at 57600 baud takes 2 s), the speed trials
    // and the timeouts.
    test::ExpectEachLinkFaultGivesItsCode<PlusRig>(
        cases,
        [] {
            // A wrapped 8K memory whose records hold no byte below 0x80: a byte lost on the
            // line shifts the rest of its block without making an end mark of it.
            PlusImage memory(0);
            memory.Wrapped(1, 1000, HighByte);
            return memory;
        },
        {.launchMode = 3, .limitMs = 20000, .sleepCommand = VexoPlusIO::kSleep});
}

TEST(PlusLink, AReadoutStoppedInsideABlockStillPutsTheLoggerToSleep) {
    PlusRig rig(PlusImage(1).Wrapped(1, 900).Build());
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    const std::size_t heard = rig.logger.Heard().size();
    ASSERT_EQ(rig.link->BeginReadout(), kDeviceOk);
    // The device checks its cancel flag between bytes, so a readout can stop anywhere.
    while (rig.link->GetBytesTotal() - rig.link->GetBytesLeft() < 600)
        ASSERT_EQ(rig.link->ReadoutNext(), kDeviceOk);
    EXPECT_EQ(rig.link->Disconnect(), kDeviceOk);
    rig.port->Deliver();
    EXPECT_TRUE(rig.logger.IsAsleep());
    EXPECT_EQ(rig.HeardSince(heard, VexoPlusIO::kNextBlock), 2u);
    EXPECT_EQ(rig.port->GetBytesAvailable(), 0u);
}

}  // namespace
}  // namespace pallix
