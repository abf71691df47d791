/*
 * Runs the link for the classic loggers against a simulated logger on a simulated serial port and
 * clock, so that timing can be checked without waiting. A test builds a memory image, puts it into
 * a ClassicRig, and then goes through connect, header block and transfer in that order, since a
 * transfer builds on the header already read. Results are compared with the logger's own memory
 * and with the command letters it heard. Faults are set in the simulated logger or port, and each
 * is expected to give a particular error code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "datamodel/LurkitFile.h"
#include "datamodel/VexoFile.h"
#include "devices/ClassicIO.h"
#include "devices/Transfer.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "tests/devices/FaultCases.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::Memory;

using sim::ClassicFaults;
using sim::ClassicLogger;
using test::ClassicImage;
using test::Ramp;
using test::RampSamples;

// About 9.17 ms for each byte: 11 bits at 1200 bits per second, in milliseconds.
constexpr double kByteMs = 11.0 * 1000.0 / 1200.0;

class ClassicRig : public test::LinkRig<ClassicLogger, ClassicIO> {
  public:
    using LinkRig::LinkRig;
    // The cast is to a reference, so an image of another type throws instead of giving null. Fetch
    // it anew after InsertFile, because the link then holds a different object.
    StdLoggerFile& Image() const { return dynamic_cast<StdLoggerFile&>(*link->GetImage()); }
    // The readout's bytes, as far as the image length goes.
    std::vector<std::uint8_t> ReadBytes() const {
        const auto& image = Image().GetImage();
        return {image.begin(), image.begin() + Image().GetImageLength()};
    }
};

// Least time for a readout of n blocks: the pause before each "E", "E" and its answer on
// the line, then the quiet pause and the pauses around "H".
double LeastReadoutMs(std::uint32_t blocks) {
    // The added 1 is the "E" itself. With blocks of 256 bytes, one block takes 30 + 257 * 9.17,
    // about 2386 ms, and a readout of one block about 2946 ms.
    return blocks * (30.0 + (ClassicIO::kBlockSize + 1) * kByteMs) + 560.0;
}

class ClassicReadout : public ::testing::TestWithParam<Memory> {};

TEST_P(ClassicReadout, ImageEqualsTheLoggersMemory) {
    test::TzGuard tz("UTC0");
    const auto [code, wrapped] = GetParam();
    ClassicImage builder(1, code);
    const std::uint32_t size = builder.MemorySize();
    // Samples begin at offset 247, right after the header, so marker - 247 of them put the end
    // mark exactly at marker. In a memory of 2048 bytes that is 1700 samples and a mark at 1947.
    // The wrapped mark lies near the middle, with data on both sides.
    const std::uint32_t marker = wrapped ? size / 2 + 3 : size - 101;
    if (wrapped)
        builder.Wrapped(4, marker, Ramp);
    else
        builder.Samples(RampSamples(marker - 247));
    ClassicRig rig(builder.Serial(4242).Version(0x0107).Build());

    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    EXPECT_EQ(rig.link->GetLoggerType(), 1);
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
    // Taken after the header block is in, so the time measured covers the readout alone.
    const std::uint64_t start = rig.clock.Peek();
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
    const double elapsed = static_cast<double>(rig.clock.Peek() - start);

    // A wrapped memory is read in full; an unwrapped one ends with its mark, which counts towards
    // the length, hence the 1.
    const std::uint32_t length = wrapped ? size : marker + 1;
    EXPECT_EQ(rig.Image().GetImageLength(), length);
    EXPECT_EQ(rig.ReadBytes(), rig.MemoryPrefix(length));
    EXPECT_EQ(rig.Image().GetWrapIndex(), marker);
    rig.port->Deliver();
    EXPECT_TRUE(rig.logger.IsAsleep());

    // The data file's own parse agrees with what the link built.
    std::vector<std::uint8_t> copy = rig.ReadBytes();
    VexoFile parsed;
    ASSERT_EQ(parsed.ParseImage(copy), kDeviceOk);
    EXPECT_EQ(parsed.GetSampleCount(), rig.Image().GetSampleCount());
    EXPECT_EQ(parsed.GetSkippedSamples(), rig.Image().GetSkippedSamples());
    EXPECT_EQ(parsed.GetWrapIndex(), marker);

    // Paced by the line: the header block is already in, so the readout asks for the rest.
    const std::uint32_t blocks = (length + 255) / 256 - 1;
    // The clock counts whole milliseconds, so the lower bound allows for one lost to rounding. The
    // upper bound leaves 2 percent, which is too little for an additional wait at each block to go
    // unnoticed.
    EXPECT_GE(elapsed + 1.0, LeastReadoutMs(blocks));
    EXPECT_LE(elapsed, LeastReadoutMs(blocks) * 1.02);
}

INSTANTIATE_TEST_SUITE_P(EveryMemorySize, ClassicReadout, test::kEveryMemory, test::MemoryName);

TEST(ClassicLink, ReadsALurkitMemory) {
    test::TzGuard tz("UTC0");
    ClassicRig rig(ClassicImage(2, 0).Samples(RampSamples(600)).Build());
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    // The link picks the file class from the type the logger reports while connecting, before the
    // header block has been read.
    EXPECT_NE(dynamic_cast<LurkitFile*>(rig.link->GetImage()), nullptr);
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
    // Header, samples and the end mark.
    EXPECT_EQ(rig.ReadBytes(), rig.MemoryPrefix(247 + 600 + 1));
}

TEST(ClassicLink, EndMarkOfAnUnwrappedMemoryEndsTheReadout) {
    test::TzGuard tz("UTC0");
    struct Case {
        std::uint32_t marker;
        std::uint32_t length;
        // Includes the header block, which is also asked for with an "E". Offset 511 is the last
        // byte of the second block and 512 the first of the third, so moving the mark by one byte
        // costs one more request.
        std::size_t blocksAsked;
    };
    // A mark inside the header block needs no further block; one in a later block ends
    // after that block has been taken off the line.
    for (const Case c :
         {Case{250, 251, 1}, Case{300, 301, 2}, Case{511, 512, 2}, Case{512, 513, 3}}) {
        ClassicRig rig(ClassicImage(1, 1).Samples(RampSamples(c.marker - 247)).Build());
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk) << c.marker;
        EXPECT_EQ(rig.Image().GetImageLength(), c.length) << c.marker;
        EXPECT_EQ(rig.ReadBytes(), rig.MemoryPrefix(c.length)) << c.marker;
        EXPECT_EQ(rig.logger.CountHeard('E'), c.blocksAsked) << c.marker;
        rig.port->Deliver();
        // Nothing of the last block may stay on the line, where it would be taken for the answer
        // to a later command.
        EXPECT_EQ(rig.port->GetBytesAvailable(), 0u) << c.marker;
        EXPECT_EQ(rig.logger.Heard().back(), 'H');
    }
}

TEST(ClassicLink, WrappedMemoryReadsWholeAndRefusesASecondEndMark) {
    test::TzGuard tz("UTC0");
    // The mark at 1000 does not end this readout: in a wrapped memory older samples follow it, so
    // all 2048 bytes are wanted.
    const auto memory = ClassicImage(1, 0).Wrapped(1, 1000, Ramp).Build();
    {
        ClassicRig rig(memory);
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
        EXPECT_EQ(rig.Image().GetWrapIndex(), 1000u);
        EXPECT_EQ(rig.Image().GetImageLength(), 2048u);
    }
    // One position lies behind the real mark at 1000 and one before it, so the refusal cannot
    // depend on which of the two is met first.
    for (const std::uint32_t second : {1500u, 600u}) {
        ClassicFaults faults;
        faults.secondEndMark = second;
        ClassicRig rig(memory, faults);
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kMultipleNulls) << second;
    }
}

TEST(ClassicLink, LaunchWritesTheHeaderTheLoggerThenHolds) {
    test::TzGuard tz("UTC0");
    ClassicRig rig(ClassicImage(1, 2).Description("old").Samples(RampSamples(50)).Build());
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);

    // The image leaves the link while it is edited and has to be put back before the launch. The
    // reference stays good across the move, since only the ownership changes hands and not the
    // object.
    std::unique_ptr<LoggerFile> image = rig.link->ExtractFile();
    auto& header = dynamic_cast<VexoFile&>(*image);
    header.SetDescription("Cold room 4");
    header.SetInterval(120);
    header.SetWrapEnabled(true);
    ASSERT_EQ(rig.link->InsertFile(std::move(image)), kDeviceOk);

    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kLaunch, 7), kDeviceOk);
    EXPECT_EQ(rig.logger.Launches(), 1);
    const std::uint8_t* written = rig.Image().GetHeader();
    // Offsets 193 to 246, 54 bytes in all, are the part of the header that the launch sends; the
    // logger must now hold the same bytes as the link's image.
    EXPECT_TRUE(std::equal(written + 193, written + 247, rig.logger.Memory().begin() + 193));
    ASSERT_EQ(rig.link->Disconnect(), kDeviceOk);

    // Read back, the logger's header carries the launch and still passes its checksum.
    ClassicRig again(rig.logger.Memory());
    ASSERT_EQ(again.link->Connect(), kDeviceOk);
    ASSERT_EQ(again.link->GetHeaderBlock(), kDeviceOk);
    EXPECT_EQ(again.Image().GetDescription(), "Cold room 4");
    EXPECT_EQ(again.Image().GetInterval(), 120u);
    EXPECT_EQ(again.Image().GetWrapCount(), 0u);
    EXPECT_EQ(again.Image().GetRawLaunchTime(), rig.Image().GetRawLaunchTime());
}

TEST(ClassicLink, ALaunchStartsAFreshLog) {
    test::TzGuard tz("UTC0");
    // Memories that held samples before: read right after the launch, none of them is left.
    const std::vector<std::uint8_t> before[] = {
        ClassicImage(1, 1).Samples(RampSamples(600)).Build(),
        ClassicImage(1, 1).Wrapped(3, 5000, Ramp).Build(),
    };
    for (const auto& memory : before) {
        ClassicRig rig(memory);
        ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
        ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kLaunch, 7), kDeviceOk);
        ASSERT_EQ(rig.link->Disconnect(), kDeviceOk);
        const auto& launched = rig.logger.Memory();
        // The one zero byte left after the header is the new end mark. A leftover from the earlier
        // log would be a second one, and a later wrapped readout would be refused for it.
        EXPECT_EQ(std::count(launched.begin() + 247, launched.end(), 0x00), 1);
        // Counted from here: the header the launch wrote may hold the letter's byte as data.
        rig.port->Deliver();
        const std::size_t asked = rig.logger.CountHeard('E');

        ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
        ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
        // 247 header bytes and the end mark directly after them. The mark is inside the header
        // block, so the readout asks for no other.
        EXPECT_EQ(rig.Image().GetImageLength(), 248u);
        EXPECT_EQ(rig.Image().GetSampleCount(), 0u);
        rig.port->Deliver();
        EXPECT_EQ(rig.logger.CountHeard('E') - asked, 1u);  // the readout's header only
    }
}

TEST(ClassicLink, LaunchAcceptsAZeroEchoedAsFFAndNothingElse) {
    test::TzGuard tz("UTC0");
    // The description's padding sends many zero bytes.
    for (const bool asFF : {true, false}) {
        ClassicRig rig(ClassicImage(1, 0).Description("x").Samples({}).Build());
        rig.logger.SetEchoZeroAsFF(asFF);
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kLaunch, 7), kDeviceOk) << asFF;
    }
    // The description's "x" answered with 0xFF is not its echo.
    ClassicFaults faults;
    // The fault counts launch bytes from 0, and the first one sent is header offset 193, so offset
    // 206 is launch byte 13.
    faults.wrongLaunchEcho = 206 - 193;
    faults.wrongEchoValue = 0xFF;
    ClassicRig rig(ClassicImage(1, 0).Description("x").Samples({}).Build(), faults);
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
    // Guards the arithmetic above: if the description moved, the fault would hit some other byte,
    // perhaps a zero, for which 0xFF is an accepted echo.
    ASSERT_EQ(rig.Image().GetHeader()[206], 'x');
    EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kLaunch, 7), kNoEchoByte);
    // A wrong echo has to break off the launch before the logger starts.
    EXPECT_EQ(rig.logger.Launches(), 0);
}

// What each misbehaviour of the logger or the line gives, and where.
using test::LineFault;
using test::Stage;
using FaultCase = test::LinkFaultCase<ClassicFaults, ClassicImage>;
// For the cases whose fault lies in the port, so that neither the logger nor its memory needs
// changing.
constexpr auto NoFault = test::NoFault<ClassicFaults, ClassicImage>;

TEST(ClassicLink, EveryFaultGivesItsCodeWithoutHanging) {
    test::TzGuard tz("UTC0");
    // Each case gives a name, the stage that must fail, the code expected there, a function that
    // sets up the logger's faults or memory, and, for the first two, a fault of the port.
    const FaultCase cases[] = {
        {"port missing", Stage::kConnect, kPortError, NoFault, LineFault::kOpen},
        {"settings refused", Stage::kConnect, kPortError, NoFault, LineFault::kConfigure},
        {"silent", Stage::kConnect, kLoggerNotFound,
         [](ClassicFaults& f, ClassicImage&) { f.silent = true; }},
        {"locked in launch mode", Stage::kConnect, kLockedInLaunchMode,
         [](ClassicFaults& f, ClassicImage&) { f.lockedInLaunchMode = true; }},
        {"wrong wake-up answer", Stage::kConnect, kInvalidByte,
         [](ClassicFaults& f, ClassicImage&) { f.wakeAnswer = 0x55; }},
        {"identity count 3", Stage::kConnect, kInvalidByte,
         [](ClassicFaults& f, ClassicImage&) { f.identityCount = 3; }},
        {"identity count 51", Stage::kConnect, kInvalidByte,
         [](ClassicFaults& f, ClassicImage&) { f.identityCount = 51; }},
        {"unsupported type", Stage::kConnect, kUnsupportedModel,
         [](ClassicFaults&, ClassicImage& m) { m.HeaderByte(7, 5); }},
        {"chattering line", Stage::kConnect, kExtraBytes,
         [](ClassicFaults& f, ClassicImage&) { f.chatter = 100; }},
        {"header checksum", Stage::kHeader, kHeaderChecksum,
         [](ClassicFaults& f, ClassicImage&) { f.breakHeaderChecksum = true; }},
        {"header type changed", Stage::kHeader, kModelChanged,
         [](ClassicFaults& f, ClassicImage&) {
             // Byte 7 of the header holds the logger's type, the same byte the unsupported type
             // case sets. The logger is type 1 while connecting, and the header block then claims
             // type 2.
             f.corruptByte = 7;
             f.corruptValue = 2;
         }},
        {"header byte dropped", Stage::kHeader, kNoByteReturned,
         [](ClassicFaults& f, ClassicImage&) { f.dropByte = 100; }},
        {"data byte dropped", Stage::kReadout, kNoByteReturned,
         [](ClassicFaults& f, ClassicImage&) { f.dropByte = 700; }},
        {"second end mark", Stage::kReadout, kMultipleNulls,
         [](ClassicFaults& f, ClassicImage& m) {
             // The memory has to be wrapped for this. An unwrapped readout would end at its first
             // mark and would not get as far as 1800.
             m.Wrapped(1, 1200, Ramp);
             f.secondEndMark = 1800;
         }},
        {"launch byte not echoed", Stage::kLaunch, kNoByteReturned,
         [](ClassicFaults& f, ClassicImage&) { f.noLaunchEcho = 10; }},
        {"launch byte echoed wrong", Stage::kLaunch, kNoEchoByte,
         [](ClassicFaults& f, ClassicImage&) { f.wrongLaunchEcho = 40; }},
        {"launch not finished", Stage::kLaunch, kNotLaunched,
         [](ClassicFaults& f, ClassicImage&) { f.noFinishReply = true; }},
    };
    // Bounded by the line and the timeouts.
    test::ExpectEachLinkFaultGivesItsCode<ClassicRig>(
        cases,
        [] {
            // The 1000 samples fill offsets 247 to 1246. Byte 700 is therefore met during the
            // readout, while byte 100 is already met in the header block.
            ClassicImage memory(1, 1);
            memory.Samples(RampSamples(1000));
            return memory;
        },
        {.launchMode = 7, .limitMs = 30000, .sleepCommand = ClassicIO::kSleep});
}

TEST(ClassicLink, ABlockThatStartsLateIsWaitedForButNotForever) {
    test::TzGuard tz("UTC0");
    struct Case {
        std::uint32_t lateMs;
        int code;
    };
    // A logger takes a while to fetch a block before its first byte; the readout waits
    // up to 300 ms for any byte of it.
    for (const Case c : {Case{200, kDeviceOk}, Case{600, kNoByteReturned}}) {
        ClassicRig rig(ClassicImage(1, 1).Samples(RampSamples(600)).Build());
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        // Set only once the header is in, so that the delay falls on the readout's blocks and not
        // on the steps before it.
        rig.logger.GetFaults().lateLetter = ClassicIO::kNextBlock;
        rig.logger.GetFaults().lateMs = c.lateMs;
        const int code = RunTransfer(*rig.link, TransferKind::kReadout);
        EXPECT_EQ(code, c.code) << c.lateMs;
        // A late block must arrive complete as well: waiting for it may not cost its first byte.
        if (code == kDeviceOk) {
            EXPECT_EQ(rig.ReadBytes(), rig.MemoryPrefix(247 + 600 + 1)) << c.lateMs;
        }
    }
}

TEST(ClassicLink, AReadoutStoppedInsideABlockStillPutsTheLoggerToSleep) {
    test::TzGuard tz("UTC0");
    ClassicRig rig(ClassicImage(1, 1).Wrapped(1, 3000, Ramp).Build());
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
    ASSERT_EQ(rig.link->BeginReadout(), kDeviceOk);
    // The device checks its cancel flag between bytes, so a readout can stop anywhere.
    while (rig.link->GetBytesTotal() - rig.link->GetBytesLeft() < 600)
        ASSERT_EQ(rig.link->ReadoutNext(), kDeviceOk);
    EXPECT_EQ(rig.link->EndReadout(), kDeviceOk);
    rig.port->Deliver();
    EXPECT_TRUE(rig.logger.IsAsleep());
    EXPECT_EQ(rig.logger.CountHeard('E'), 3u);
}

TEST(ClassicLink, DisconnectOnALineThatIsNotQuietGives14) {
    test::TzGuard tz("UTC0");
    ClassicRig rig(ClassicImage(1, 1).Samples(RampSamples(10)).Build());
    test::ExpectDisconnectRefusesABusyLine(rig);
}

TEST(ClassicLink, InsertFileTakesTypeAndModelFromTheImage) {
    test::TzGuard tz("UTC0");
    ClassicRig rig(ClassicImage(1, 0).Build());
    // With no transfer begun the link reports itself finished, not 0 percent.
    EXPECT_DOUBLE_EQ(rig.link->GetPercentDone(), 100.0);
    // The image is of type 2 although the simulated logger is of type 1, so the type and model
    // found below can only come from the inserted file.
    std::vector<std::uint8_t> bytes = ClassicImage(2, 0).Version(0x0203).Samples({5}).Build();
    auto image = std::make_unique<LurkitFile>();
    ASSERT_EQ(image->ParseImage(bytes), kDeviceOk);
    ASSERT_EQ(rig.link->InsertFile(std::move(image)), kDeviceOk);
    EXPECT_EQ(rig.link->GetLoggerType(), 2);
    EXPECT_EQ(rig.link->GetLoggerModel(), 0x0203);
    EXPECT_NE(rig.link->ExtractFile(), nullptr);
    // The first call handed the image over to the caller, so the link has none left to give.
    EXPECT_EQ(rig.link->ExtractFile(), nullptr);
}

TEST(ClassicLink, LiveReadingKeepsOneRequestOutstanding) {
    test::TzGuard tz("UTC0");
    ClassicRig rig(ClassicImage(1, 0).Build());
    // An empty list of readings keeps the logger from answering, so the first calls only send
    // requests.
    rig.logger.SetLiveReadings({});
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    // Starts as neither 0 nor a value the logger will send, which makes it visible that a call
    // without an answer sets the reading to 0.
    std::uint8_t reading = 0xEE;
    // Later counts are taken relative to this one, so whatever was heard while connecting does not
    // matter.
    const std::size_t before = rig.logger.CountHeard('C');
    EXPECT_EQ(rig.link->ReadLive(reading), kNoByteReturned);
    rig.clock.Advance(100);
    EXPECT_EQ(rig.link->ReadLive(reading), kNoByteReturned);
    EXPECT_EQ(reading, 0);
    rig.clock.Advance(100);
    rig.port->Deliver();
    EXPECT_EQ(rig.logger.CountHeard('C'), before + 2);

    rig.logger.SetLiveReadings({0x91, 0x00});
    rig.clock.Advance(100);
    EXPECT_EQ(rig.link->ReadLive(reading), kNoByteReturned);  // nothing asked has come yet
    rig.clock.Advance(100);
    // This picks up the answer to a request sent by an earlier call and leaves a new one
    // outstanding for the next.
    EXPECT_EQ(rig.link->ReadLive(reading), kDeviceOk);
    EXPECT_EQ(reading, 0x91);
    rig.clock.Advance(100);
    // A 0 reading means 1 on the classic model.
    EXPECT_EQ(rig.link->ReadLive(reading), kDeviceOk);
    EXPECT_EQ(reading, 1);

    rig.clock.Advance(100);
    // Twelve bytes at once are more than the outstanding request can explain, so the call reports
    // extra bytes instead of picking one of them as the reading.
    rig.port->Inject(rig.clock.Peek(), std::vector<std::uint8_t>(12, 0x40));
    rig.clock.Advance(200);
    EXPECT_EQ(rig.link->ReadLive(reading), kExtraBytes);
}

TEST(ClassicLink, LiveZeroIsInvalidForLurkit) {
    test::TzGuard tz("UTC0");
    ClassicRig rig(ClassicImage(2, 0).Build());
    rig.logger.SetLiveReadings({0x00});
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    std::uint8_t reading = 0;
    // The first call only sends the request; its answer is judged by the second.
    EXPECT_EQ(rig.link->ReadLive(reading), kNoByteReturned);
    rig.clock.Advance(100);
    // Type 1 turns the same zero into a reading of 1, whereas here it is an error.
    EXPECT_EQ(rig.link->ReadLive(reading), kInvalidByte);
}

}  // namespace
}  // namespace pallix
