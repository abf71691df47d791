/*
 * Drives whole readouts and launches of logger devices, from the device object down to a simulated
 * line or a scripted link, and checks codes, files, dialogs and the state the logger is left in.
 * LoggerRig joins a ScriptedVexo, a ClassicIO link, a simulated port and a ClassicLogger on one
 * virtual clock, with dialogs answered by ScriptedDeviceUi. Where only the outcome of the link
 * matters, ScriptedIO replaces the line. The image passes from the link to the device for an
 * operation and must be back with the link afterwards, with the port closed. Cancelling returns
 * true with kUserCancelled, while a fault returns false with its own code.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "datamodel/VexoFile.h"
#include "devices/ClassicIO.h"
#include "devices/DeviceErrors.h"
#include "devices/Logger.h"
#include "devices/StdLogger.h"
#include "devices/TimeStampLogger.h"
#include "platform/Clock.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "sim/ClassicLogger.h"
#include "tests/devices/ScriptedIO.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using sim::ClassicFaults;
using sim::ClassicLogger;
using test::ClassicImage;
using test::Ramp;
using test::RampSamples;
using test::ScriptedDeviceUi;
using test::ScriptedIO;

// A classic logger whose launch dialog is a script: the choices are set beforehand.
class ScriptedVexo : public CStdLogger {
  public:
    // Launch settings of the scripted device. Assign casts by reference, so parameters of another
    // device type throw std::bad_cast instead of being copied in part.
    class Parameters : public CLaunchParameters {
      public:
        void Assign(const CLaunchParameters& other) override {
            const auto& same = dynamic_cast<const Parameters&>(other);
            description = same.description;
            interval = same.interval;
        }
        std::uint32_t interval = 0;
    };

    ScriptedVexo() : CStdLogger(std::make_unique<Parameters>()) {}

    // Follows the order of a real launch: connect and fetch the image, close the connect dialog,
    // then either cancel or edit the image and write it. GetFile is used only after OpenForLaunch
    // has succeeded, because the image comes from there.
    bool LaunchEx(bool) override {
        if (!OpenForLaunch()) return false;
        CurrentDeviceUi().CloseConnectProgressDlg();
        if (!accept) return CancelLaunch();
        auto& image = dynamic_cast<VexoFile&>(*GetFile());
        image.SetDescription(description.c_str());
        image.SetInterval(interval);
        image.SetWrapEnabled(true);
        return WriteLaunch(7);
    }
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override {
        auto copy = std::make_unique<Parameters>();
        // The cast inside Assign succeeds because the constructor gave this device a Parameters
        // object.
        copy->Assign(*GetLaunchParameters());
        return copy;
    }

    // These are the dialog's answers. LaunchEx takes them from here and not from the launch
    // parameters, so a test has to set them on the device before calling Launch.
    bool accept = true;
    std::string description;
    std::uint32_t interval = 2;
};

// A classic device over a simulated line on a virtual clock, with scripted dialogs.
class LoggerRig {
  public:
    // Wires the parts from the line upwards: the port goes into the link and the link into the
    // device. Ownership moves along with them, which is why a raw pointer to the port is taken
    // first. Faults have to be complete before construction, as they are handed to the logger
    // here.
    explicit LoggerRig(const std::vector<std::uint8_t>& memory, ClassicFaults faults = {})
        : logger(memory, faults) {
        IOPort::ResetMilliseconds();
        auto simPort = std::make_unique<sim::SimPort>(clock, logger);
        port = simPort.get();
        auto link = std::make_unique<ClassicIO>(std::move(simPort));
        link->SetPort(1);
        device.SetIO(std::move(link));
        device.SetName("Vexo");
        device.SetPort(1);
    }
    int Error() { return device.GetErrorCode(); }
    std::vector<std::uint8_t> MemoryPrefix(std::size_t n) const {
        return {logger.Memory().begin(), logger.Memory().begin() + n};
    }
    // What the logger has heard once the line has delivered everything.
    const std::vector<std::uint8_t>& Heard() {
        // Bytes may still be on their way when an operation returns, and a final sleep command is
        // typically among them. Without delivering first, a check of the last byte heard could
        // look at an earlier one.
        port->Deliver();
        return logger.Heard();
    }

    // The order of the members matters. The device comes last and is destroyed first, while the
    // logger, clock and dialogs that its link and port use still exist.
    test::TzGuard tz{"UTC0"};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    ClassicLogger logger;
    sim::SimPort* port = nullptr;
    ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    ScriptedVexo device;
};

// One readout case: the memory size code, 0 to 3 for 2K, 8K, 16K and 32K, and whether recording
// has wrapped round.
struct Memory {
    std::uint8_t code;
    bool wrapped;
};

class LoggerReadout : public ::testing::TestWithParam<Memory> {};

TEST_P(LoggerReadout, DataFileHoldsTheLoggersMemoryByteForByte) {
    const auto [code, wrapped] = GetParam();
    ClassicImage builder(1, code);
    const std::uint32_t size = builder.MemorySize();
    // Samples start at byte 247, after the header, and the end mark follows the last one. For 2K
    // unwrapped the marker is 2048 - 101 = 1947, which takes 1700 samples; wrapped it is 1024 + 3
    // = 1027, with data on both sides.
    const std::uint32_t marker = wrapped ? size / 2 + 3 : size - 101;
    if (wrapped)
        builder.Wrapped(3, marker, Ramp);
    else
        builder.Samples(RampSamples(marker - 247));
    LoggerRig rig(builder.Serial(4242).Build());

    ASSERT_TRUE(rig.device.Readout());
    EXPECT_EQ(rig.Error(), kDeviceOk);
    ASSERT_EQ(rig.device.GetDatafileCount(), 1);
    const CLoggerDatafile& file = *rig.device.GetDatafile(0);
    EXPECT_TRUE(file.IsParsed());
    EXPECT_EQ(file.GetModelName(), "Vexo");
    // An unwrapped logger is read only up to and including its end mark, 1948 bytes in the 2K
    // case. A wrapped one has data behind the mark as well, so all 2048 bytes are needed.
    EXPECT_EQ(file.GetRawBytes(), rig.MemoryPrefix(wrapped ? size : marker + 1));
    EXPECT_EQ(file.GetLoggerFile()->GetWrapIndex(), marker);
    // The image is back with the link, and the logger asleep again.
    EXPECT_EQ(rig.device.GetFile(), nullptr);
    EXPECT_NE(rig.device.GetIO()->GetImage(), nullptr);
    // The sleep command must reach the logger before its state is looked at.
    rig.port->Deliver();
    EXPECT_TRUE(rig.logger.IsAsleep());
    EXPECT_FALSE(rig.port->IsOpen());

    ASSERT_EQ(rig.ui.runs.size(), 1u);
    const auto& run = rig.ui.runs[0];
    EXPECT_EQ(run.texts.title, "Offload");
    EXPECT_EQ(run.texts.description, "Connected to Vexo #4242 on Port: 1");
    EXPECT_EQ(run.texts.status, "Offloading...");
    EXPECT_TRUE(run.cancellable);
    EXPECT_EQ(run.positions.back(), 100);
    // Progress may stand still but must not run backwards.
    EXPECT_TRUE(std::is_sorted(run.positions.begin(), run.positions.end()));
    EXPECT_EQ(rig.ui.events,
              (std::vector<std::string>{"close connect progress", "progress dialog", "reminder"}));
}

// Builds the readable suffix of each test name. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ, so both the size and the wrap state go in.
std::string MemoryName(const ::testing::TestParamInfo<Memory>& info) {
    static const char* const sizes[] = {"2K", "8K", "16K", "32K"};
    return std::string(sizes[info.param.code]) + (info.param.wrapped ? "Wrapped" : "Unwrapped");
}

INSTANTIATE_TEST_SUITE_P(SmallestAndLargest, LoggerReadout,
                         ::testing::Values(Memory{0, false}, Memory{0, true}, Memory{3, false},
                                           Memory{3, true}),
                         MemoryName);

// Stands in the table where the logger itself is healthy and the fault lies in the port.
void NoFault(ClassicFaults&, ClassicImage&) {}

TEST(LoggerReadoutFaults, EveryFaultGivesItsCodeWithoutHangingOrShowingAnything) {
    struct Case {
        const char* name;
        int code;
        // Gets both the faults and the image builder, because some cases spoil the transfer and
        // others the memory itself. It runs before the image is built and the rig is made.
        void (*inject)(ClassicFaults&, ClassicImage&);
        bool portMissing = false;
        // Connected before the fault: the logger must be put back to sleep.
        bool stopped = false;
    };
    const Case cases[] = {
        {"port missing", kPortError, NoFault, true},
        {"silent", kLoggerNotFound, [](ClassicFaults& f, ClassicImage&) { f.silent = true; }},
        {"locked in launch mode", kLockedInLaunchMode,
         [](ClassicFaults& f, ClassicImage&) { f.lockedInLaunchMode = true; }},
        {"wrong wake-up answer", kInvalidByte,
         [](ClassicFaults& f, ClassicImage&) { f.wakeAnswer = 0x55; }},
        // The second connect meets the noise the first one left on the line.
        {"chattering line", kExtraBytes, [](ClassicFaults& f, ClassicImage&) { f.chatter = 100; }},
        {"unsupported type", kUnsupportedModel,
         [](ClassicFaults&, ClassicImage& m) { m.HeaderByte(7, 5); }},
        {"header checksum", kHeaderChecksum,
         [](ClassicFaults& f, ClassicImage&) { f.breakHeaderChecksum = true; }, false, true},
        {"header type changed", kModelChanged,
         [](ClassicFaults& f, ClassicImage&) {
             // Byte 7 holds the type. The unsupported case changes it in memory, so connecting
             // already fails; here the logger connects as type 1 and the header then says 2.
             f.corruptByte = 7;
             f.corruptValue = 2;
         },
         false, true},
        {"header byte dropped", kNoByteReturned,
         [](ClassicFaults& f, ClassicImage&) { f.dropByte = 100; }, false, true},
        {"data byte dropped", kNoByteReturned,
         [](ClassicFaults& f, ClassicImage&) { f.dropByte = 700; }, false, true},
        // Found inside a block: the rest of the block is still coming.
        {"second end mark", kMultipleNulls,
         [](ClassicFaults& f, ClassicImage& m) {
             // Blocks are 256 bytes, so the second mark at 1800 is byte 8 of the block starting at
             // 1792. The 247 bytes behind it must be taken off the line before the sleep command
             // can be given.
             m.Wrapped(1, 1200, Ramp);
             f.secondEndMark = 1800;
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicImage memory(1, 1);
        // A thousand samples put the end mark at 1247, so a byte dropped at 700 falls in the
        // sample data that is read, and one dropped at 100 in the header.
        memory.Samples(RampSamples(1000));
        ClassicFaults faults;
        c.inject(faults, memory);
        LoggerRig rig(memory.Build(), faults);
        rig.port->FailOpen(c.portMissing);

        // Time is measured on the virtual clock, so the limit of one minute below catches endless
        // retries without the test itself waiting.
        const std::uint64_t start = rig.clock.Peek();
        EXPECT_FALSE(rig.device.Readout());
        EXPECT_EQ(rig.Error(), c.code);
        EXPECT_EQ(rig.device.GetDatafileCount(), 0);
        // Readout only reports these faults through its code; telling the user is left to the
        // caller.
        EXPECT_TRUE(rig.ui.errorsShown.empty());
        EXPECT_TRUE(rig.ui.messages.empty());
        EXPECT_EQ(rig.device.GetFile(), nullptr);
        EXPECT_LT(rig.clock.Peek() - start, 60000u);
        if (c.stopped) {
            // This check comes before IsAsleep on purpose: Heard delivers the outstanding bytes,
            // and only then can the logger have acted on the command.
            EXPECT_EQ(rig.Heard().back(), ClassicIO::kSleep);
            EXPECT_TRUE(rig.logger.IsAsleep());
        } else {
            // A logger that never connected is sent no stop command.
            EXPECT_EQ(rig.logger.CountHeard(ClassicIO::kSleep), 0u);
        }
        // Whatever failed, the port is free for another program or the next try.
        EXPECT_FALSE(rig.port->IsOpen());
    }
}

TEST(LoggerReadoutCancel, CancelAnywhereEndsWith16AndNoFileAndTheLoggerAsleep) {
    // A wrapped memory makes the readout cover all 8192 bytes, so every cancel point in the list
    // is reached.
    const auto memory = ClassicImage(1, 1).Wrapped(1, 5000, Ramp).Build();
    // Cancel once this many bytes are in: inside the header block, at a block's first
    // and last byte, in the middle of one, and after the very last byte.
    for (const std::uint32_t moved :
         {100u, 256u, 257u, 300u, 511u, 512u, 1000u, 4000u, 5001u, 8191u, 8192u}) {
        SCOPED_TRACE(moved);
        LoggerRig rig(memory);
        LoggerIO& link = *rig.device.GetIO();
        // Total minus left is the number of bytes received so far. Tying the cancel to this count
        // rather than to time places it at an exact byte.
        rig.ui.cancelWhen = [&] { return link.GetBytesTotal() - link.GetBytesLeft() >= moved; };
        const std::uint64_t start = rig.clock.Peek();
        // A cancel is not a failure, so the result is true and only the error code tells it from a
        // finished readout. This holds even at 8192, when the whole memory is already in.
        EXPECT_TRUE(rig.device.Readout());
        EXPECT_EQ(rig.Error(), kUserCancelled);
        EXPECT_EQ(rig.device.GetDatafileCount(), 0);
        EXPECT_TRUE(rig.ui.errorsShown.empty());
        EXPECT_TRUE(rig.ui.messages.empty());
        EXPECT_EQ(rig.ui.runs.at(0).result, kThreadDlgCancel);
        // No block beyond the one in progress was asked for.
        EXPECT_EQ(rig.logger.CountHeard(ClassicIO::kNextBlock), (moved + 255) / 256);
        // The rest of that block is off the line and the logger has been put to sleep.
        EXPECT_EQ(rig.Heard().back(), ClassicIO::kSleep);
        EXPECT_TRUE(rig.logger.IsAsleep());
        EXPECT_EQ(rig.port->UnreadBytes(), 0u);
        EXPECT_FALSE(rig.port->IsOpen());
        EXPECT_LT(rig.clock.Peek() - start, 120000u);
    }
}

TEST(LoggerReadoutFaults, AnImageNoDataFileCanHoldIsError26AndTheLoggerIsStopped) {
    // Wrapped, but the end mark is gone: the line reads it all, the data file refuses it.
    LoggerRig rig(ClassicImage(1, 0).Wrapped(1, 1000, Ramp).Poke(1000, 9).Build());
    EXPECT_FALSE(rig.device.Readout());
    EXPECT_EQ(rig.Error(), kDatafileCorrupt);
    EXPECT_EQ(rig.device.GetDatafileCount(), 0);
    // Unlike a fault on the line, an unusable image is reported to the user by the readout itself.
    EXPECT_EQ(rig.ui.messages, std::vector<std::string>{"Failure initializing datafile object!"});
    EXPECT_EQ(rig.device.GetFile(), nullptr);
    EXPECT_NE(rig.device.GetIO()->GetImage(), nullptr);
    // The readout's own sleep command, then the stop of the failure path.
    EXPECT_EQ(std::count(rig.Heard().begin(), rig.Heard().end(), ClassicIO::kSleep), 2);
    EXPECT_EQ(rig.ui.reminders, 1);
    // The header is read afresh next time.
    ASSERT_TRUE(rig.device.Connect());
    EXPECT_TRUE(rig.device.GetHeaderBlock());
    // The readout took 2048 / 256 = 8 blocks, and the ninth is the header. A header kept from the
    // failed readout would leave the count at 8.
    EXPECT_EQ(rig.logger.CountHeard(ClassicIO::kNextBlock), 8u + 1u);
}

// Outcomes that depend on what the link leaves behind.
TEST(LoggerReadoutOutcomes, FollowTheReadoutCodeAndTheImage) {
    struct Case {
        const char* name;
        // Says whether the link holds an image before the readout starts. Without one the serial
        // number is not known when the dialog opens, so its text falls back to the general
        // wording.
        bool imageBeforeReadout;
        int endCode;
        bool dropImage;
        bool result;
        int error;
        int files;
        const char* description;
    };
    const Case cases[] = {
        {"clean", true, kDeviceOk, false, true, kDeviceOk, 1, "Connected to Vexo #77 on Port: 2"},
        {"header not extractable", false, kDeviceOk, false, true, kDeviceOk, 1,
         "Connected to Logger"},
        // Handing the image back clears the code, as any successful step does.
        {"data-file checksum tolerated", true, kDatafileChecksum, false, true, kDeviceOk, 1,
         "Connected to Vexo #77 on Port: 2"},
        {"link error", true, kNoByteReturned, false, false, kNoByteReturned, 0,
         "Connected to Vexo #77 on Port: 2"},
        {"no image comes back", true, kDeviceOk, true, false, kOutOfMemory, 0,
         "Connected to Vexo #77 on Port: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDeviceUi ui;
        ScopedDeviceUi useUi(ui);
        ScriptedVexo device;
        auto owned = std::make_unique<ScriptedIO>();
        ScriptedIO& link = *owned;
        // The device is given no port of its own here, so the "Port: 2" in the dialog text comes
        // from the link.
        link.SetPort(2);
        if (c.imageBeforeReadout)
            link.HoldImage(test::ReadVexo());
        else
            link.imageAtReadout = test::ReadVexo();
        link.endCode = c.endCode;
        // Makes the link lose its image although its code says success, which the device must turn
        // into kOutOfMemory rather than use a missing image.
        link.dropImageAtEnd = c.dropImage;
        device.SetIO(std::move(owned));
        device.SetName("Vexo");

        EXPECT_EQ(device.Readout(), c.result);
        EXPECT_EQ(device.GetErrorCode(), c.error);
        EXPECT_EQ(device.GetDatafileCount(), c.files);
        EXPECT_EQ(ui.runs.at(0).texts.title, "Offload");
        EXPECT_EQ(ui.runs.at(0).texts.description, c.description);
        EXPECT_EQ(ui.runs.at(0).texts.status, "Offloading...");
        // Every ending lets the logger go and asks for a fresh header next time.
        EXPECT_EQ(link.disconnects, 1);
        EXPECT_EQ(ui.reminders, 1);
        EXPECT_TRUE(ui.errorsShown.empty());
        device.GetHeaderBlock();
        // One read belongs to the readout and one to the call just above. A header still cached
        // after the readout would leave this at 1.
        EXPECT_EQ(link.headerReads, 2);
    }
}

TEST(LoggerLaunch, WritesTheHeaderTheLoggerThenHolds) {
    LoggerRig rig(
        ClassicImage(1, 2).Serial(31337).Description("old").Samples(RampSamples(50)).Build());
    rig.device.description = "Cold room 4";
    rig.device.interval = 120;
    ASSERT_TRUE(rig.device.Launch());
    EXPECT_EQ(rig.Error(), kDeviceOk);
    EXPECT_EQ(rig.logger.Launches(), 1);
    // After the launch the image is back with the link, so what was written can be compared with
    // what the logger stored.
    auto& written = dynamic_cast<StdLoggerFile&>(*rig.device.GetIO()->GetImage());
    // Compares the 54 header bytes from 193 up to 246; byte 247 is where the samples begin.
    EXPECT_TRUE(std::equal(written.GetHeader() + 193, written.GetHeader() + 247,
                           rig.logger.Memory().begin() + 193));
    // A launched logger is left logging: never sent to sleep (the header written may hold the
    // sleep letter's byte as data), but the port is free.
    EXPECT_FALSE(rig.logger.IsAsleep());
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_EQ(rig.ui.reminders, 1);

    ASSERT_EQ(rig.ui.runs.size(), 1u);
    const auto& run = rig.ui.runs[0];
    // A launch cannot be cancelled once writing has begun, unlike an offload.
    EXPECT_FALSE(run.cancellable);
    EXPECT_EQ(run.texts.title, "Launch");
    EXPECT_EQ(run.texts.description, written.GetModelName() + "\nSerial Number: 31337");
    EXPECT_EQ(run.texts.status, "Launching Vexo...");
    EXPECT_EQ(run.positions.back(), 100);

    // Read out again, the logger gives back what was launched.
    LoggerRig again(rig.logger.Memory());
    ASSERT_TRUE(again.device.Readout());
    ASSERT_EQ(again.device.GetDatafileCount(), 1);
    auto& image = dynamic_cast<StdLoggerFile&>(*again.device.GetDatafile(0)->GetLoggerFile());
    EXPECT_EQ(image.GetDescription(), "Cold room 4");
    EXPECT_EQ(image.GetInterval(), 120u);
    EXPECT_TRUE(image.IsWrapEnabled());
}

TEST(LoggerLaunch, FaultsGiveTheirCodeAndStopTheLogger) {
    struct Case {
        const char* name;
        int code;
        void (*inject)(ClassicFaults&);
    };
    const Case cases[] = {
        {"launch byte not echoed", kNoByteReturned, [](ClassicFaults& f) { f.noLaunchEcho = 10; }},
        {"launch byte echoed wrong", kNoEchoByte, [](ClassicFaults& f) { f.wrongLaunchEcho = 40; }},
        {"launch not finished", kNotLaunched, [](ClassicFaults& f) { f.noFinishReply = true; }},
        {"silent", kLoggerNotFound, [](ClassicFaults& f) { f.silent = true; }},
        {"header checksum", kHeaderChecksum,
         [](ClassicFaults& f) { f.breakHeaderChecksum = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicFaults faults;
        c.inject(faults);
        LoggerRig rig(ClassicImage(1, 1).Samples(RampSamples(100)).Build(), faults);
        const std::uint64_t start = rig.clock.Peek();
        EXPECT_FALSE(rig.device.Launch());
        EXPECT_EQ(rig.Error(), c.code);
        EXPECT_TRUE(rig.ui.errorsShown.empty());
        // A silent logger never connects and so gets no stop command. The other faults come after
        // connecting, the header checksum even before anything is written, and each must end in
        // sleep.
        if (!faults.silent) {
            EXPECT_EQ(rig.Heard().back(), ClassicIO::kSleep);
        }
        EXPECT_EQ(rig.device.GetFile(), nullptr);
        EXPECT_LT(rig.clock.Peek() - start, 60000u);
        EXPECT_FALSE(rig.port->IsOpen());
    }
}

TEST(LoggerLaunch, ClosingTheDialogIsACancelThatLetsTheLoggerGo) {
    LoggerRig rig(ClassicImage(1, 0).Samples(RampSamples(10)).Build());
    // LaunchEx then leaves through CancelLaunch after connecting, so the logger is awake and must
    // be put back to sleep, but no progress dialog has been opened.
    rig.device.accept = false;
    EXPECT_TRUE(rig.device.Launch());
    EXPECT_EQ(rig.Error(), kUserCancelled);
    EXPECT_EQ(rig.logger.Launches(), 0);
    EXPECT_TRUE(rig.ui.runs.empty());
    EXPECT_EQ(rig.device.GetFile(), nullptr);
    EXPECT_EQ(rig.Heard().back(), ClassicIO::kSleep);
    EXPECT_FALSE(rig.port->IsOpen());
}

TEST(LoggerLaunch, ParametersCopyIntoAnotherDevice) {
    ScriptedVexo first;
    first.GetLaunchParameters()->SetDescription("Freezer");
    ScriptedVexo second;
    // The clone is a temporary that is gone after this statement, so the check below passes only
    // if the second device keeps its own copy.
    second.SetLaunchParameters(*first.CloneLaunchParameters());
    EXPECT_EQ(second.GetLaunchParameters()->description, "Freezer");
}

// A time-stamp logger whose link status comes from a script.
class ScriptedTimeStampLogger : public CTimeStampLogger {
  public:
    // One scripted answer: the code the request returns and the battery state it reports.
    struct Status {
        int code;
        bool battery;
    };
    ScriptedTimeStampLogger() : CTimeStampLogger(nullptr) {}
    bool LaunchEx(bool) override { return false; }
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override { return nullptr; }
    // Notes the time of the request, then gives the next answer in the script. A request beyond
    // the end of the script makes at() throw, so an unexpected extra query fails the test.
    int GetLinkStatus(bool& first, bool& battery) override {
        requests.push_back(platform::CurrentClock().NowMs());
        const Status s = statuses.at(requests.size() - 1);
        first = true;
        battery = s.battery;
        return s.code;
    }
    std::vector<Status> statuses;
    std::vector<std::uint64_t> requests;
};

TEST(TimeStampLoggerReadout, ShowsTheBatteryTheLoggerReports) {
    struct Case {
        ScriptedTimeStampLogger::Status second;
        const char* status;
    };
    for (const Case& c : {Case{{kDeviceOk, true}, "Offloading... [Battery Status: Good]"},
                          Case{{kDeviceOk, false}, "Offloading... [Battery Status: Bad]"},
                          Case{{kNoByteReturned, true}, "Offloading..."}}) {
        SCOPED_TRACE(c.status);
        platform::VirtualClock clock(5000);
        platform::ScopedClock useClock(clock);
        ScriptedDeviceUi ui;
        ScopedDeviceUi useUi(ui);
        ScriptedTimeStampLogger device;
        // The first request fails in every case, so the battery text depends on the second alone.
        // If that fails too, its battery value is ignored: the last case reports true yet shows
        // plain "Offloading...".
        device.statuses = {{kNoByteReturned, false}, c.second};
        auto owned = std::make_unique<ScriptedIO>();
        ScriptedIO& link = *owned;
        link.HoldImage(test::ReadVexo());
        device.SetIO(std::move(owned));
        device.SetName("Vexo");

        EXPECT_TRUE(device.Readout());
        EXPECT_EQ(ui.runs.at(0).texts.status, c.status);
        ASSERT_EQ(device.requests.size(), 2u);
        // There is a pause of 500 ms between the two requests and another after the second. The
        // readout goes ahead even when neither request succeeds.
        EXPECT_EQ(device.requests[1] - device.requests[0], 500u);
        EXPECT_EQ(clock.Peek() - device.requests[1], 500u);
        EXPECT_EQ(link.settles, 1);
        EXPECT_EQ(device.GetDatafileCount(), 1);
    }
}

}  // namespace
}  // namespace pallix
