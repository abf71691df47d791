// The optic link against a simulated optic logger on a virtual clock: whole readouts of
// every memory, the data sum, the closing bytes, the end position it hands back, the
// launch, live readings and every fault the logger or the line can show.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/LurkitFile.h"
#include "devices/OpticIO.h"
#include "devices/Transfer.h"
#include "platform/Clock.h"
#include "sim/OpticLogger.h"
#include "tests/devices/FaultCases.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::Memory;

using sim::OpticFaults;
using sim::OpticLogger;
using test::ClassicImage;
using test::Ramp;
using test::RampSamples;

constexpr double kByteMs = 11.0 * 1000.0 / 1200.0;

class OpticRig : public test::LinkRig<OpticLogger, OpticIO> {
  public:
    explicit OpticRig(const std::vector<std::uint8_t>& memory, OpticFaults faults = {},
                      bool awake = true)
        : LinkRig(memory, std::move(faults)) {
        logger.SetAwake(awake);
    }
    StdLoggerFile& Image() const { return dynamic_cast<StdLoggerFile&>(*link->GetImage()); }
    std::vector<std::uint8_t> ReadBytes() const {
        const auto& image = Image().GetImage();
        return {image.begin(), image.begin() + Image().GetImageLength()};
    }
    // Connect, header, readout: the first code that is not 0.
    int Readout() { return ReadOutLink(*link); }
    // The bytes the host sent from the n-th last on.
    std::vector<std::uint8_t> LastHeard(std::size_t n) {
        port->Deliver();
        const auto& heard = logger.Heard();
        return {heard.end() - static_cast<std::ptrdiff_t>(std::min(n, heard.size())), heard.end()};
    }

    test::TzGuard tz{"UTC0"};
};

// Least time from the header request to the end of the readout: "G" acknowledged; each
// block "E", its acknowledgement, 256 bytes and the closing byte back to back; then the
// quiet pause and "N", the end position's two bytes and "H", each acknowledged.
double LeastReadoutMs(std::uint32_t blocks) {
    return (3 + blocks * 260.0 + 4 * 3) * kByteMs + 500.0;
}

class OpticReadout : public ::testing::TestWithParam<Memory> {};

TEST_P(OpticReadout, DataFileEqualsTheLoggersMemory) {
    const auto [code, wrapped] = GetParam();
    ClassicImage builder(3, code);
    const std::uint32_t size = builder.MemorySize();
    const std::uint32_t marker = wrapped ? size / 2 + 3 : size - 101;
    if (wrapped)
        builder.Wrapped(4, marker, Ramp);
    else
        builder.Samples(RampSamples(marker - 247));
    OpticRig rig(builder.Serial(4242).Build());

    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    EXPECT_EQ(rig.link->GetLoggerType(), 3);
    EXPECT_EQ(rig.link->GetEndPosition(), marker);
    const std::uint64_t start = rig.clock.Peek();
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
    // A wrapped memory holds more than the logger summed; only an unwrapped one must agree.
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
    const double elapsed = static_cast<double>(rig.clock.Peek() - start);
    EXPECT_EQ(rig.link->GetDataSum() == rig.link->GetExpectedSum(), !wrapped);

    const std::uint32_t length = wrapped ? size : marker + 1;
    const CLoggerDatafile datafile(rig.link->GetImage());
    EXPECT_EQ(datafile.GetRawBytes(), rig.MemoryPrefix(length));
    EXPECT_EQ(datafile.GetLoggerFile()->GetWrapIndex(), marker);
    // The logger keeps the end position the readout found and goes back to sleep.
    EXPECT_EQ(rig.LastHeard(4),
              (std::vector<std::uint8_t>{'N', static_cast<std::uint8_t>(marker >> 8),
                                         static_cast<std::uint8_t>(marker), 'H'}));
    EXPECT_EQ(rig.logger.EndPosition(), marker);
    EXPECT_TRUE(rig.logger.IsAsleep());
    EXPECT_EQ(rig.port->UnreadBytes(), 0u);

    const std::uint32_t blocks = (length + 255) / 256;
    EXPECT_GE(elapsed + 1.0, LeastReadoutMs(blocks));
    EXPECT_LE(elapsed, LeastReadoutMs(blocks) * 1.02);
}

INSTANTIATE_TEST_SUITE_P(EveryMemorySize, OpticReadout, test::kEveryMemory, test::MemoryName);

TEST(OpticLink, ASleepingLoggerIsWokenByABreakAndAskedAgain) {
    for (const bool awake : {true, false}) {
        SCOPED_TRACE(awake);
        OpticRig rig(ClassicImage(5, 0).Samples(RampSamples(10)).Build(), {}, awake);
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        EXPECT_EQ(rig.link->GetLoggerType(), 5);
        EXPECT_EQ(rig.logger.Breaks(), awake ? std::vector<std::uint64_t>{}
                                             : std::vector<std::uint64_t>{OpticIO::kWakeBreakMs});
        // Asked once more either way; a sleeping logger after the break.
        const auto& wire = rig.port->Wire();
        ASSERT_EQ(rig.port->Written(), (std::vector<std::uint8_t>{'D', 'D', 'A'}));
        EXPECT_EQ(wire[1].ms - wire[0].ms >= OpticIO::kWakeBreakMs, !awake);
        EXPECT_TRUE(rig.port->IsOpen());
    }
}

TEST(OpticLink, ABusyLoggerIsAskedUntilReadyButNotForever) {
    const auto memory = ClassicImage(3, 0).Samples(RampSamples(10)).Build();
    // The first busy answer brings the break; the next 256 are the limit.
    {
        OpticFaults faults;
        faults.busyAnswers = 256;
        OpticRig rig(memory, faults);
        EXPECT_EQ(rig.link->Connect(), kDeviceOk);
        EXPECT_EQ(rig.logger.Breaks().size(), 1u);
    }
    OpticFaults faults;
    faults.busyAnswers = 257;
    OpticRig rig(memory, faults);
    EXPECT_EQ(rig.link->Connect(), kExtraBytes);
    rig.port->Deliver();
    EXPECT_EQ(rig.logger.CountHeard('A'), 0u);
}

TEST(OpticLink, ClosingBytesAreCheckedAfterTheHeaderAndEveryLaterBlock) {
    // Block 0 is the header; a non-wrapped memory whose end mark (847) is in block 3.
    const auto memory = ClassicImage(3, 0).Samples(RampSamples(600)).Build();
    for (const std::uint32_t block : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(block);
        OpticFaults faults;
        faults.badBlockClosing = block;
        OpticRig rig(memory, faults);
        rig.logger.SetEndPosition(1234);
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        if (block == 0) {
            EXPECT_EQ(rig.link->GetHeaderBlock(), kInvalidByte);
            continue;
        }
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kInvalidByte);
        // A block's closing byte is read just before the next block is asked for, the last
        // one's with the last byte moved, before its end mark is taken: the logger is told
        // back the end it reported.
        EXPECT_EQ(rig.Image().GetImageLength(), block == 3 ? 848u : (block + 1) * 256);
        EXPECT_EQ(rig.logger.CountHeard('E'), block + 1);
        EXPECT_EQ(rig.link->Disconnect(), kDeviceOk);
        EXPECT_EQ(rig.logger.EndPosition(), 1234u);
    }
}

TEST(OpticLink, AnUnwrappedReadoutWithAnotherSumGives15AfterLettingTheLoggerGo) {
    const std::uint32_t marker = 247 + 1500;
    for (const bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped);
        ClassicImage builder(3, 1);
        if (wrapped)
            builder.Wrapped(2, marker, Ramp);
        else
            builder.Samples(RampSamples(1500));
        OpticFaults faults;
        faults.reportedSum = static_cast<std::uint8_t>(OpticLogger(builder.Build()).DataSum() + 1);
        OpticRig rig(builder.Build(), faults);
        EXPECT_EQ(rig.Readout(), wrapped ? kDeviceOk : kDatafileChecksum);
        // The image is complete and the logger told where its data end.
        const std::uint32_t length = wrapped ? rig.Image().GetMemorySize() : marker + 1;
        EXPECT_EQ(rig.ReadBytes(), rig.MemoryPrefix(length));
        EXPECT_EQ(rig.LastHeard(4),
                  (std::vector<std::uint8_t>{'N', marker >> 8, marker & 0xFF, 'H'}));
        EXPECT_TRUE(rig.logger.IsAsleep());
        // The data file takes it.
        EXPECT_NO_THROW(CLoggerDatafile datafile(rig.link->GetImage()));
    }
}

TEST(OpticLink, TheEndPositionHandedBackIsTheOneFoundOrElseTheOneReported) {
    // The logger reports 1234; its memory's end mark is at 1000.
    const auto memory = ClassicImage(3, 0).Wrapped(1, 1000, Ramp).Build();
    struct Case {
        const char* name;
        std::optional<std::uint32_t> dropByte;
        bool readout;
        int code;
        std::uint16_t sent;
    };
    const Case cases[] = {
        {"readout met the end mark", std::nullopt, true, kDeviceOk, 1000},
        // The dropped byte leaves block 2 short: its closing byte never comes.
        {"readout failed before it", 600, true, kInvalidByte, 1234},
        {"no readout", std::nullopt, false, kDeviceOk, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpticFaults faults;
        faults.dropByte = c.dropByte;
        OpticRig rig(memory, faults);
        rig.logger.SetEndPosition(1234);
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        if (c.readout) {
            const int code = RunTransfer(*rig.link, TransferKind::kReadout);
            EXPECT_EQ(code, c.code);
            if (code != kDeviceOk) {
                EXPECT_EQ(rig.link->Disconnect(), kDeviceOk);
            }
        } else {
            EXPECT_EQ(rig.link->Disconnect(), kDeviceOk);
        }
        EXPECT_EQ(rig.logger.EndPosition(), c.sent);
        EXPECT_EQ(rig.LastHeard(4),
                  (std::vector<std::uint8_t>{'N', static_cast<std::uint8_t>(c.sent >> 8),
                                             static_cast<std::uint8_t>(c.sent), 'H'}));
    }
}

TEST(OpticLink, DisconnectOnALineThatIsNotQuietGives14) {
    OpticRig rig(ClassicImage(3, 0).Samples(RampSamples(10)).Build());
    test::ExpectDisconnectRefusesABusyLine(rig);
}

TEST(OpticLink, AnEndMarkInTheHeaderBlockEndsTheReadoutWithoutAnotherBlock) {
    OpticRig rig(ClassicImage(3, 0).Samples(RampSamples(3)).Build());
    ASSERT_EQ(rig.Readout(), kDeviceOk);
    EXPECT_EQ(rig.Image().GetImageLength(), 251u);
    EXPECT_EQ(rig.logger.CountHeard('E'), 1u);
}

TEST(OpticLink, LaunchWritesTheHeaderWithEveryByteEchoed) {
    OpticRig rig(ClassicImage(3, 2).Description("old").Samples(RampSamples(50)).Build());
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
    rig.link->SetNow([] { return platform::CalTime{1'700'000'000}; });
    std::unique_ptr<LoggerFile> image = rig.link->ExtractFile();
    auto& header = dynamic_cast<LurkitFile&>(*image);
    header.SetDescription("Freezer 2");
    header.SetInterval(120);
    header.SetAlarmHigh(200);
    ASSERT_EQ(rig.link->InsertFile(std::move(image)), kDeviceOk);

    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kLaunch, 7), kDeviceOk);
    EXPECT_EQ(rig.logger.Launches(), 1);
    const std::uint8_t* written = rig.Image().GetHeader();
    EXPECT_TRUE(std::equal(written + 193, written + 247, rig.logger.Memory().begin() + 193));
    // Prepared by the link's clock: seven seconds on.
    EXPECT_EQ(rig.Image().GetLaunchTime(), 1'700'000'007);
    rig.port->Deliver();
    const auto& heard = rig.logger.Heard();
    const auto begin = std::find(heard.begin(), heard.end(), 'B');
    ASSERT_NE(begin, heard.end());
    EXPECT_EQ(*(begin - 1), 'G');
    EXPECT_EQ(*(begin + 1), 54);
    EXPECT_EQ(heard.back(), 'F');

    ASSERT_EQ(rig.link->Disconnect(), kDeviceOk);
    OpticRig again(rig.logger.Memory());
    ASSERT_EQ(again.link->Connect(), kDeviceOk);
    ASSERT_EQ(again.link->GetHeaderBlock(), kDeviceOk);
    EXPECT_EQ(again.Image().GetDescription(), "Freezer 2");
    EXPECT_EQ(again.Image().GetInterval(), 120u);
}

TEST(OpticLink, ValuesAreAcknowledgedByTheirComplementAndTheWakeUpBy0) {
    OpticRig rig(ClassicImage(3, 0).Build());
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    EXPECT_EQ(rig.link->SendWithReply('D'), kDeviceOk);
    // Taken as the wake-up command, 0x44 is answered with 0x00, which no value expects.
    EXPECT_EQ(rig.link->SendValue(0x44), kInvalidByte);
    ASSERT_TRUE(rig.port->WaitQuiet(50, 300));
    // As the count after "B" it is answered with 0xBB.
    EXPECT_EQ(rig.link->SendWithReply('B'), kDeviceOk);
    EXPECT_EQ(rig.link->SendValue(0x44), kDeviceOk);
    EXPECT_EQ(rig.LastHeard(1), std::vector<std::uint8_t>{0x44});
}

TEST(OpticLink, LiveReadingsAreCheckedByTheirLastThreeBytes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reply;
        int code;
        std::uint8_t reading;
    };
    const Case cases[] = {
        {"reading", {0x5A, 0x00, 0xFF}, kDeviceOk, 0x5A},
        {"two readings pending", {0x11, 0x00, 0xFF, 0x5A, 0x00, 0xFF}, kDeviceOk, 0x5A},
        {"zero reading", {0x00, 0x00, 0xFF}, kInvalidByte, 0},
        {"no zero", {0x5A, 0x01, 0xFF}, kInvalidByte, 0},
        {"no closing", {0x5A, 0x00, 0xFE}, kInvalidByte, 0},
        {"two bytes", {0x00, 0xFF}, kInvalidByte, 0},
        {"one byte", {0xFF}, kInvalidByte, 0},
        {"twelve bytes", std::vector<std::uint8_t>(12, 0x40), kExtraBytes, 0},
        {"twenty-one bytes", std::vector<std::uint8_t>(21, 0x40), kExtraBytes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpticFaults faults;
        faults.liveReply = std::vector<std::uint8_t>{};
        OpticRig rig(ClassicImage(3, 0).Build(), faults);
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        std::uint8_t reading = 0xEE;
        // Nothing waiting: the reading is asked for.
        EXPECT_EQ(rig.link->ReadLive(reading), kNoByteReturned);
        EXPECT_EQ(reading, 0);
        rig.clock.Advance(100);
        rig.port->Inject(rig.clock.Peek(), c.reply);
        rig.clock.Advance(400);
        EXPECT_EQ(rig.link->ReadLive(reading), c.code);
        EXPECT_EQ(reading, c.reading);
        rig.port->Deliver();
        // A good reading asks for the next one at once.
        EXPECT_EQ(rig.logger.CountHeard('C'), c.code == kDeviceOk ? 2u : 1u);
        EXPECT_EQ(rig.port->GetTimeout(), 0u);
    }
}

TEST(OpticLink, LiveReadingsFromTheLogger) {
    OpticRig rig(ClassicImage(3, 0).Build());
    rig.logger.SetLiveReadings({0x91, 0x22});
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    std::uint8_t reading = 0;
    EXPECT_EQ(rig.link->ReadLive(reading), kNoByteReturned);
    rig.clock.Advance(1000);
    EXPECT_EQ(rig.link->ReadLive(reading), kDeviceOk);
    EXPECT_EQ(reading, 0x91);
    rig.clock.Advance(1000);
    EXPECT_EQ(rig.link->ReadLive(reading), kDeviceOk);
    EXPECT_EQ(reading, 0x22);
    // A logger that stops answering: the reading in hand is reported, but the next request
    // goes unacknowledged.
    rig.logger.GetFaults().silent = true;
    rig.clock.Advance(1000);
    EXPECT_EQ(rig.link->ReadLive(reading), kNoByteReturned);
    EXPECT_EQ(reading, 0x91);
    rig.clock.Advance(1000);
    EXPECT_EQ(rig.link->ReadLive(reading), kNoByteReturned);
    EXPECT_EQ(reading, 0);
}

// What each misbehaviour of the logger or the line gives, and where.
using test::LineFault;
using test::Stage;
using FaultCase = test::LinkFaultCase<OpticFaults, ClassicImage>;
constexpr auto NoFault = test::NoFault<OpticFaults, ClassicImage>;

TEST(OpticLink, EveryFaultGivesItsCodeWithoutHanging) {
    const FaultCase cases[] = {
        {"port missing", Stage::kConnect, kPortError, NoFault, LineFault::kOpen},
        {"settings refused", Stage::kConnect, kPortError, NoFault, LineFault::kConfigure},
        {"silent", Stage::kConnect, kLoggerNotFound,
         [](OpticFaults& f, ClassicImage&) { f.silent = true; }},
        {"busy for good", Stage::kConnect, kExtraBytes,
         [](OpticFaults& f, ClassicImage&) { f.busy = true; }},
        {"wrong acknowledgement", Stage::kConnect, kInvalidByte,
         [](OpticFaults& f, ClassicImage&) { f.wrongAck = 'A'; }},
        {"identity of six bytes", Stage::kConnect, kInvalidByte,
         [](OpticFaults& f, ClassicImage&) { f.identityCount = 6; }},
        {"identity of none", Stage::kConnect, kInvalidByte,
         [](OpticFaults& f, ClassicImage&) { f.identityCount = 0; }},
        {"classic Lurkit type", Stage::kConnect, kUnsupportedModel,
         [](OpticFaults&, ClassicImage& m) { m.HeaderByte(7, 2); }},
        {"header request refused", Stage::kHeader, kInvalidByte,
         [](OpticFaults& f, ClassicImage&) { f.wrongAck = 'G'; }},
        {"header checksum", Stage::kHeader, kHeaderChecksum,
         [](OpticFaults&, ClassicImage& m) { m.BreakChecksum(); }},
        {"header type changed", Stage::kHeader, kModelChanged,
         [](OpticFaults& f, ClassicImage&) {
             f.corruptByte = 7;
             f.corruptValue = 5;
         }},
        // The block is a byte short, so its closing byte is taken for data.
        {"header byte dropped", Stage::kHeader, kInvalidByte,
         [](OpticFaults& f, ClassicImage&) { f.dropByte = 100; }},
        {"data byte dropped", Stage::kReadout, kInvalidByte,
         [](OpticFaults& f, ClassicImage&) { f.dropByte = 700; }},
        {"data byte corrupted", Stage::kReadout, kDatafileChecksum,
         [](OpticFaults& f, ClassicImage&) { f.corruptByte = 700; }},
        {"busy while read out", Stage::kReadout, kLockedInLaunchMode, NoFault, LineFault::kNone,
         [](OpticFaults& f) { f.busyAnswers = 1000; }},
        {"end position refused", Stage::kReadout, kInvalidByte,
         [](OpticFaults& f, ClassicImage&) { f.wrongAck = 'N'; }},
        {"second end mark", Stage::kReadout, kMultipleNulls,
         [](OpticFaults& f, ClassicImage& m) {
             m.Wrapped(1, 1200, Ramp);
             f.corruptByte = 1800;
             f.corruptValue = 0;
         }},
        {"launch refused", Stage::kLaunch, kInvalidByte,
         [](OpticFaults& f, ClassicImage&) { f.wrongAck = 'B'; }},
        {"launch byte echoed wrong", Stage::kLaunch, kNoEchoByte,
         [](OpticFaults& f, ClassicImage&) { f.wrongLaunchEcho = 40; }},
        {"launch not finished", Stage::kLaunch, kNotLaunched,
         [](OpticFaults& f, ClassicImage&) { f.noFinishReply = true; }},
    };
    // Bounded by the line and the timeouts, the 256 busy answers included; a failed
    // connect sends no end position.
    test::ExpectEachLinkFaultGivesItsCode<OpticRig>(
        cases,
        [] {
            ClassicImage memory(3, 1);
            memory.Samples(RampSamples(1000));
            return memory;
        },
        {.launchMode = 7, .limitMs = 30000, .sleepCommand = 'N'});
}

}  // namespace
}  // namespace pallix
