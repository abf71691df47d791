// The transfer devices end to end against simulated ones on a virtual clock, with "now"
// fixed: a readout turns every logger memory the device holds into a data file of the
// same bytes carrying the device's serial number, a launch sets the device's clock and
// reports how far off it was and how full its battery is, and each misbehaviour of the
// device or the line ends with its code in bounded time.
#include <gtest/gtest.h>

#include <functional>

#include "datamodel/LoggerFamilies.h"
#include "devices/DeviceFactory.h"
#include "devices/Ferrix.h"
#include "devices/FerrixIO.h"
#include "devices/Transfer.h"
#include "platform/Clock.h"
#include "sim/FerrixSim.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/devices/SimLoggerProcess.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/FerrixImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using platform::CalTime;
using Bytes = std::vector<std::uint8_t>;

// The devices' own serial numbers differ from every logger serial used below, so a data file that
// took its carrier's serial from the wrong place fails its comparison.
constexpr std::uint32_t kVexoSerial = 13579;
constexpr std::uint32_t kOpticSerial = 24680;
// The serial number whose bytes spell the tagged data files' mark: a data file takes such
// a logger's memory for a tagged file and cannot be built from it.
constexpr std::uint32_t kTaggedMarkSerial = 0x5645584F;  // "VEXO"
// No step of any exchange here takes longer on the virtual clock.
constexpr std::uint64_t kBoundMs = 200'000;

// The result depends on the time zone in force, daylight saving included, so a zone must be set
// before the call. Bench does this by declaring tz ahead of now.
CalTime Local(int y, int mo, int d, int h, int mi, int s) {
    return MakeTimeYMDHMSAutoDst(y, mo, d, h, mi, s);
}

// The epoch is asked for at t itself, so the difference is the number a logger's clock would hold
// at that moment. A time before the epoch would wrap in the cast to 32 bits.
std::uint32_t LoggerSeconds(CalTime t) {
    return static_cast<std::uint32_t>(t - GetLoggerEpochAt(t));
}

// A logger memory as a readout saves it: as many bytes as its family's image keeps.
Bytes Saved(Bytes memory) {
    // Byte 7 of a memory is its logger type and picks the image class. The memory must therefore
    // hold at least 8 bytes and name a type the factory knows, since the result is used without a
    // null check.
    std::unique_ptr<LoggerFile> image = MakeLoggerImage(memory[7]);
    // Parsing gets a copy, so the bytes returned are those the builder made whatever the parse
    // does to its argument. Only the length is taken from the parsed image.
    Bytes copy = memory;
    EXPECT_EQ(image->ParseImage(copy), kDeviceOk);
    memory.resize(image->GetImageLength());
    return memory;
}

// Record k lies at 4k + 2 and is flagged when k is odd: 2 plain, 6 flagged, 10 plain, 14 flagged.
// The type is 6. The count sets the size of the memory, which the transfer tests use to make a
// readout span many blocks.
Bytes StateMemory(std::uint32_t serial, std::uint32_t records) {
    std::vector<std::uint32_t> r;
    for (std::uint32_t k = 0; k < records; ++k)
        r.push_back(test::TimeStampImage::Record(4 * k + 2, (k & 1) != 0));
    return Saved(test::TimeStampImage(6).Serial(serial).Description("Door").Records(r).Build());
}

// Thirty unflagged records, at 1, 11, 21 and so on up to 291, in a memory of type 7.
Bytes EventMemory(std::uint32_t serial) {
    std::vector<std::uint32_t> r;
    for (std::uint32_t k = 0; k < 30; ++k) r.push_back(test::TimeStampImage::Record(10 * k + 1));
    return Saved(test::TimeStampImage(7).Serial(serial).Description("Pump").Records(r).Build());
}

// Each record is four bytes. The first runs from 100 to 149 and starts again every 50 records, so
// it stays within a byte, and the 200 records hold four such runs.
Bytes PlusMemory(std::uint32_t serial) {
    std::vector<std::vector<std::uint8_t>> records;
    for (std::uint32_t k = 0; k < 200; ++k)
        records.push_back({static_cast<std::uint8_t>(100 + k % 50), 90, 0x80, 0x40});
    return Saved(test::PlusImage(0).Serial(serial).Description("Cooler").Records(records).Build());
}

// The type is the caller's: 3 and 5 are used here. Unlike the builders above, this one returns the
// image as built, without cutting it through Saved, and the Optic Ferrix tests expect those same
// bytes back.
Bytes LurkitMemory(std::uint8_t type, std::uint32_t serial, std::uint32_t samples) {
    return test::ClassicImage(type, 1)
        .Serial(serial)
        .Program(test::ClassicImage::IdentityProgram())
        .StoredInterval(20)
        .Description("Shelf")
        .Samples(test::RampSamples(samples))
        .Build();
}

// A type 5 memory whose samples have wrapped. The readout tests depend on this: writing one more
// zero byte into it must be reported as a second end mark.
Bytes WrappedLurkit(std::uint32_t serial) {
    return test::ClassicImage(5, 0)
        .Serial(serial)
        .Program(test::ClassicImage::IdentityProgram())
        .Wrapped(2, 1000)
        .Build();
}

// Records every message box with its caption.
class FerrixUi : public test::ScriptedDeviceUi {
  public:
    // The kind is kept with the texts because the event list tells only warnings apart; a box of
    // any other kind is logged there as an information box.
    struct Box {
        std::string text;
        std::string caption;
        MessageKind kind;
    };
    // The event gives a box its place in the order of all dialog steps, while boxes keeps its
    // content. A test can thus check that the progress window closed before the report came up.
    // Failure texts arrive in messages instead, so a failed launch leaves boxes empty.
    void ShowMessageBox(const std::string& text, const std::string& caption,
                        MessageKind kind) override {
        events.push_back(kind == MessageKind::kWarning ? "warning box" : "information box");
        boxes.push_back({text, caption, kind});
    }
    // The user cancels the wait for the optical device before it calls.
    bool RunConnectOpticFerrix(FerrixLocatorThreadParam& param, const std::string& text) override {
        // Without cancelWait the scripted base class plays the wait, including its own cancel
        // through ferrixCancelled.
        if (!cancelWait) return ScriptedDeviceUi::RunConnectOpticFerrix(param, text);
        events.push_back("ferrix " + text);
        // The flag is set before the locator procedure runs, and that runs here on the calling
        // thread, so the outcome does not hang on thread timing. Setting it afterwards would let
        // the procedure find the device first.
        param.cancel = true;
        FerrixLocatorProc(param);
        return false;
    }
    std::vector<Box> boxes;
    bool cancelWait = false;
};

// The time zone, the virtual clock and the dialogs every rig shares; "now" is 15 January
// 2024, 10:00 EST.
struct Bench {
    // Members are built before this body runs, so the millisecond count, which belongs to IOPort
    // as a whole and outlives a single test, restarts with the virtual clock already installed.
    Bench() { IOPort::ResetMilliseconds(); }
    // Virtual milliseconds since the rig was built. The tests hold this against kBoundMs, so a
    // wait without an end shows as a failed bound and not as a slow test.
    std::uint64_t Elapsed() const { return clock.Peek() - start; }

    // The order of these members matters. The zone must be set before now is worked out, and clock
    // and ui must exist before the scoped objects that install them. Destruction runs the other
    // way, so both are uninstalled before they go.
    test::TzGuard tz{test::kEastern};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    std::uint64_t start = clock.Peek();
    CalTime now = Local(2024, 1, 15, 10, 0, 0);
    FerrixUi ui;
    ScopedDeviceUi useUi{ui};
};

// The Vexo Ferrix device on a simulated one; its clock 12 seconds behind.
class VexoRig : public Bench {
  public:
    // Ownership passes inwards: the simulated port moves into the link and the link into the
    // device. The raw pointers port and link are taken just before each move and stay usable only
    // while device lives. Link and device are both given the same fixed now, so the time written
    // to the device and the time in the report agree.
    explicit VexoRig(Bytes memory, sim::FerrixFaults faults = {}, std::uint8_t battery = 100)
        : ferrix(std::move(memory), faults, battery) {
        // The simulated device follows the same virtual time as the port, so delays on the line
        // and inside the device add up on one clock.
        ferrix.SetTimeSource([this] { return clock.Peek(); });
        ferrix.SetClock(LoggerSeconds(now) - 12);
        ferrix.SetAlarm(0x40);
        sim::VexoFerrixSim::LaunchValues values;
        // The values are all different and none is zero: 7, 65543, 131079 and so on. Together with
        // the alarm of 0x40 they let a test see whether a launch or the reset flag really
        // overwrote what the device held.
        for (std::uint32_t i = 0; i < values.size(); ++i) values[i] = 0x10000 * i + 7;
        ferrix.SetLaunchValues(values);
        auto simPort = std::make_unique<sim::SimPort>(clock, ferrix);
        port = simPort.get();
        auto io = std::make_unique<VexoFerrixIO>(std::move(simPort));
        io->SetPort(1);
        io->SetNow([this] { return now; });
        link = io.get();
        device = std::make_unique<CVexoFerrix>();
        device->SetIO(std::move(io));
        device->SetName("Ferrix");
        device->SetPort(1);
        device->SetNow([this] { return now; });
    }
    // The cast is to a reference, so an image of another class throws and fails the test at once
    // instead of handing back a null pointer.
    VexoFerrixFile& Image() const { return dynamic_cast<VexoFerrixFile&>(*link->GetImage()); }
    // Delivering first hands the device whatever the port still holds. Without it the last bytes
    // written, such as the goodbye, could be missing from the list.
    const Bytes& Heard() {
        port->Deliver();
        return ferrix.Heard();
    }

    // Declared ahead of device, so it is destroyed after it: the port inside the device refers to
    // this object to the end.
    sim::VexoFerrixSim ferrix;
    sim::SimPort* port = nullptr;
    VexoFerrixIO* link = nullptr;
    std::unique_ptr<CVexoFerrix> device;
};

// The Optic Ferrix found through the factory, its button pressed callAfterMs after the
// wait began; its clock 5 seconds ahead.
class OpticRig : public Bench {
  public:
    // Only the simulated device is made here. Port, link and device stay null until Find, or a
    // direct call of the maker from Kind, builds them, so faults and flags can still be set after
    // construction.
    explicit OpticRig(Bytes memory, sim::FerrixFaults faults = {})
        : ferrix(std::move(memory), kOpticSerial, faults) {
        ferrix.SetClock(LoggerSeconds(now) + 5);
    }
    FerrixLinkKind Kind() {
        // The first function builds a link on a simulated port, the second polls it for the
        // device's call. Both work on this rig, which must outlive the returned value, and each
        // new link replaces port and link. The static cast holds because the first function makes
        // nothing but an OpticFerrixIO. failOpen and callAfterMs are read when the link is made,
        // so they have to be set before that. The call, byte 0x55, is timed from the same moment:
        // with 1000 it arrives one virtual second later.
        return {[this] {
                    auto simPort = std::make_unique<sim::SimPort>(clock, ferrix);
                    port = simPort.get();
                    port->FailOpen(failOpen);
                    if (callAfterMs) port->Inject(clock.Peek() + *callAfterMs, {0x55});
                    auto io = std::make_unique<OpticFerrixIO>(std::move(simPort));
                    io->SetNow([this] { return now; });
                    link = io.get();
                    return io;
                },
                [](LoggerIO& io) { return static_cast<OpticFerrixIO&>(io).AnswerCall(); }};
    }
    // The search runs on port 3 and leaves its code in error. Use device only after a true result;
    // when the search fails it is null. The fixed time is given to the device as well as to the
    // link, since the device is made inside the search.
    bool Find() {
        device = ConnectOpticFerrix(3, &error, Kind());
        if (device) device->SetNow([this] { return now; });
        return device != nullptr;
    }
    const Bytes& Heard() {
        port->Deliver();
        return ferrix.Heard();
    }

    sim::OpticFerrixSim ferrix;
    std::optional<std::uint64_t> callAfterMs = 1000;
    bool failOpen = false;
    sim::SimPort* port = nullptr;
    OpticFerrixIO* link = nullptr;
    int error = -1;
    std::unique_ptr<COpticFerrix> device;
};

// ---- Vexo Ferrix ----

TEST(VexoFerrix, TheFactoryBuildsItOnItsLinkForBothTypes) {
    for (const std::uint16_t type : {9, 10}) {
        const DeviceKind* kind = FindDeviceKind(type);
        ASSERT_NE(kind, nullptr);
        ASSERT_NE(kind->makeDevice, nullptr);
        ASSERT_NE(kind->makeLink, nullptr);
        // The temporary pointers live to the end of the full expression, so casting what they hold
        // is valid here, but the result must not be kept.
        EXPECT_NE(dynamic_cast<CVexoFerrix*>(kind->makeDevice().get()), nullptr);
        EXPECT_NE(dynamic_cast<VexoFerrixIO*>(kind->makeLink().get()), nullptr);
        EXPECT_STREQ(kind->name, "Ferrix");
    }
}

TEST(VexoFerrix, ReadoutMakesADataFileOfEveryStoredMemory) {
    struct Case {
        const char* name;
        std::uint16_t type;
        // The last file lies in the device's upper memory bank.
        bool upperBank;
    };
    for (const Case& c : {Case{"type 9", 9, false}, Case{"type 10, upper bank", 10, true}}) {
        SCOPED_TRACE(c.name);
        // One memory of each Vexo logger family built above, with serials 501 to 503 in stored
        // order, so the loop below can tell by the serial whether files were swapped.
        const std::vector<Bytes> stored = {StateMemory(501, 40), EventMemory(502), PlusMemory(503)};
        test::FerrixImage memory(c.type);
        memory.Serial(kVexoSerial);
        for (std::size_t i = 0; i < stored.size(); ++i)
            memory.AddFile(stored[i], 0x20, i == 2 && c.upperBank ? 0x80 : 0);
        VexoRig rig(memory.Build());

        ASSERT_TRUE(rig.device->Readout());
        EXPECT_EQ(rig.device->GetErrorCode(), kDeviceOk);
        // The fastest speed both ends carry.
        EXPECT_EQ(rig.port->Settings().baud, 57600u);
        // A fatal check, because the loop below dereferences three data files.
        ASSERT_EQ(rig.device->GetDatafileCount(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const CLoggerDatafile& datafile = *rig.device->GetDatafile(i);
            EXPECT_TRUE(datafile.IsParsed());
            // This equality is why the expected memories were cut by Saved: a readout keeps only
            // as many bytes as the family's image does. The carrier's serial and the logger's own
            // are checked apart, as both are kept with the file.
            EXPECT_EQ(datafile.GetRawBytes(), stored[static_cast<std::size_t>(i)]);
            EXPECT_EQ(datafile.GetCarrierSerial(), static_cast<std::int32_t>(kVexoSerial));
            EXPECT_EQ(datafile.GetLoggerFile()->GetSerialNumber(), 501u + i);
        }
        EXPECT_TRUE(rig.device->GetSkippedFiles().empty());
        // All three files share one progress run; a run for each file would make this 3.
        ASSERT_EQ(rig.ui.runs.size(), 1u);
        EXPECT_EQ(rig.ui.runs[0].texts.title, "Vexo Ferrix Offload");
        EXPECT_EQ(rig.ui.runs[0].texts.description, "Connected to Ferrix #13579 on Port: 1");
        EXPECT_EQ(rig.ui.runs[0].texts.status, "Ferrix contains 3 file(s)");
        EXPECT_TRUE(rig.ui.runs[0].cancellable);
        EXPECT_EQ(rig.ui.Count("close connect progress"), 1u);
        // The device stays awake for the launch that follows: no goodbye yet.
        EXPECT_FALSE(rig.ferrix.IsAsleep());
        EXPECT_LT(rig.Elapsed(), kBoundMs);
    }
}

// A stored memory that is no logger image is passed over; one that is but cannot be a data
// file costs that file only, and the user is told which it was.
TEST(VexoFerrix, AFileThatCannotBeReadIsSkippedAndTheRestKept) {
    // The field skipped lists the lines expected from GetSkippedFiles. An empty list stands for a
    // memory passed over without a word to the user.
    struct Case {
        const char* name;
        Bytes second;
        std::vector<std::string> skipped;
    };
    Bytes notALogger = StateMemory(602, 10);
    // Byte 7 is the type byte. The state memory was built as type 6, and with 5 in its place the
    // Vexo readout no longer takes it for a logger image.
    notALogger[7] = 5;
    // The number in the text is kTaggedMarkSerial in decimal: 0x5645584F is 1447385167. Files are
    // counted from 1 among all stored ones, so the second of three is "file 2 of 3".
    const Case cases[] = {
        {"no logger image", notALogger, {}},
        {"no data file",
         StateMemory(kTaggedMarkSerial, 10),
         {"file 2 of 3, logger serial number 1447385167"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes first = StateMemory(601, 12);
        const Bytes third = EventMemory(603);
        VexoRig rig(test::FerrixImage(9)
                        .Serial(kVexoSerial)
                        .AddFile(first)
                        .AddFile(c.second, 0x20, 0, 6)
                        .AddFile(third)
                        .Build());

        ASSERT_TRUE(rig.device->Readout());
        EXPECT_EQ(rig.device->GetErrorCode(), kDeviceOk);
        // The remaining files close up, so index 1 now holds what was stored third. A position in
        // the result is not a position in the device once something was skipped.
        ASSERT_EQ(rig.device->GetDatafileCount(), 2);
        EXPECT_EQ(rig.device->GetDatafile(0)->GetRawBytes(), first);
        EXPECT_EQ(rig.device->GetDatafile(1)->GetRawBytes(), third);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(rig.device->GetDatafile(i)->GetCarrierSerial(),
                      static_cast<std::int32_t>(kVexoSerial));
        EXPECT_EQ(rig.device->GetSkippedFiles(), c.skipped);
        if (c.skipped.empty()) {
            EXPECT_TRUE(rig.ui.messages.empty());
        } else {
            ASSERT_EQ(rig.ui.messages.size(), 1u);
            EXPECT_EQ(rig.ui.messages[0],
                      "Failure initializing datafile object!\n\nThese stored files were "
                      "skipped; the others were read out:\n" +
                          c.skipped[0]);
        }
    }
}

TEST(VexoFerrix, ACancelledReadoutReturnsTrueWithCode16AndNoDataFile) {
    // deafSpeeds has one bit for each speed code. 0xFE sets every bit but bit 0, which leaves 1200
    // baud as the one speed the device hears, while 0 leaves them all.
    struct Case {
        const char* line;
        std::uint8_t deafSpeeds;
    };
    // At 1200 baud the rest of a block takes seconds to arrive.
    for (const Case c : {Case{"fastest speed", 0}, Case{"1200 baud", 0xFE}}) {
        SCOPED_TRACE(c.line);
        VexoRig rig(test::FerrixImage(9)
                        .Serial(kVexoSerial)
                        .AddFile(StateMemory(701, 600))
                        .AddFile(EventMemory(702))
                        .Build());
        rig.ferrix.SetDeafSpeeds(c.deafSpeeds);
        // Half way through.
        rig.ui.cancelWhen = [&] { return rig.ui.runs.back().positions.back() >= 50; };
        // A cancel is not a failure to the caller: the result is true and only the error code
        // tells it from a finished readout. Whatever had arrived by then is dropped, so no partial
        // data file appears.
        ASSERT_TRUE(rig.device->Readout());
        EXPECT_EQ(rig.device->GetErrorCode(), kUserCancelled);
        EXPECT_EQ(rig.device->GetDatafileCount(), 0);

        // Closing lets the rest of the block pass, so the goodbye is heard and answered.
        EXPECT_TRUE(rig.device->Close());
        // Heard delivers what is still on its way before it looks, so the last byte is truly the
        // last one the device received.
        EXPECT_EQ(rig.Heard().back(), VexoFerrixIO::kGoodbye);
        EXPECT_TRUE(rig.ferrix.IsAsleep());
        EXPECT_FALSE(rig.port->IsOpen());
        EXPECT_LT(rig.Elapsed(), kBoundMs);
    }
}

// The report as the launch shows it, then a warning when the battery runs low: below 85 %
// on a plain launch, below 50 % on the one that follows a readout.
TEST(VexoFerrix, LaunchSetsTheClockAndWarnsOfALowBattery) {
    struct Case {
        int battery;
        std::int32_t flag;
        bool warned;
    };
    // The cases sit on both sides of each limit. With flag 0, 85 passes and 84 warns; with flag 1,
    // 50 passes and 49 warns. A battery at 60 warns on a plain launch but not after a readout,
    // which shows that the flag picks the limit.
    const Case cases[] = {{90, 0, false}, {85, 0, false}, {84, 0, true}, {60, 0, true},
                          {60, 1, false}, {50, 1, false}, {49, 1, true}};
    // The expected alarm is worked out by the image class itself for 30 %, so the test compares
    // like with like and needs no byte value written down here.
    VexoFerrixFile reference;
    ASSERT_EQ(reference.BuildBatteryTable(), kDeviceOk);
    reference.SetBatteryAlarmLevel(30.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.battery) + "% flag " + std::to_string(c.flag));
        VexoRig rig(test::FerrixImage(9).Serial(kVexoSerial).AddFile(StateMemory(801, 5)).Build(),
                    {}, static_cast<std::uint8_t>(c.battery));
        rig.device->SetBatteryFlag(c.flag);
        ASSERT_TRUE(rig.device->Launch());
        EXPECT_EQ(rig.device->GetErrorCode(), kDeviceOk);

        // The device keeps the PC's time, its alarm at 30 % and no launch values.
        EXPECT_EQ(rig.ferrix.Launches(), 1);
        EXPECT_EQ(rig.ferrix.GetClock(), LoggerSeconds(rig.now));
        EXPECT_EQ(rig.ferrix.GetAlarm(), reference.GetBatteryAlarm());
        // A value-initialised set is all zeros. The rig had stored nonzero values, so these zeros
        // can only come from the launch.
        EXPECT_EQ(rig.ferrix.GetLaunchValues(), sim::VexoFerrixSim::LaunchValues{});
        EXPECT_TRUE(rig.ferrix.IsAsleep());

        // At least one box is required before the first is looked at. The exact count follows
        // further down, after the report's own text, so a wrong report is shown as such.
        ASSERT_GE(rig.ui.boxes.size(), 1u);
        EXPECT_EQ(rig.ui.boxes[0].caption, "Ferrix #13579");
        EXPECT_EQ(rig.ui.boxes[0].kind, MessageKind::kInformation);
        EXPECT_EQ(rig.ui.boxes[0].text,
                  "Launch Complete.\n\n*Note:  The Ferrix's clock was behind the host computer's "
                  "clock by 12 seconds.\n\nIt was reset to:  1/15/2024  10:00:00 AM\n\nFerrix "
                  "battery level is " +
                      std::to_string(c.battery) + "%");
        ASSERT_EQ(rig.ui.boxes.size(), c.warned ? 2u : 1u);
        if (c.warned) {
            EXPECT_EQ(rig.ui.boxes[1].caption, "WARNING");
            EXPECT_EQ(rig.ui.boxes[1].kind, MessageKind::kWarning);
            // A search from position 0 backwards can match only at the start, so this checks how
            // the warning begins and leaves the rest of its text free to change.
            EXPECT_EQ(rig.ui.boxes[1].text.rfind("Pallix has detected that your Vexo Ferrix's "
                                                 "battery voltage is getting low.",
                                                 0),
                      0u);
        }
        // The connect-progress window goes before the report.
        EXPECT_LT(std::find(rig.ui.events.begin(), rig.ui.events.end(), "close connect progress"),
                  std::find(rig.ui.events.begin(), rig.ui.events.end(), "information box"));
    }
}

TEST(VexoFerrix, AClockAheadIsReportedSoAndAFailedLaunchSaysSo) {
    {
        VexoRig rig(test::FerrixImage(9).Serial(kVexoSerial).Build());
        // Replaces the 12 seconds behind that the rig had set. The sign of the difference picks
        // the wording, and the number is shown without it.
        rig.ferrix.SetClock(LoggerSeconds(rig.now) + 30);
        ASSERT_TRUE(rig.device->Launch());
        ASSERT_FALSE(rig.ui.boxes.empty());
        EXPECT_NE(rig.ui.boxes[0].text.find("*Note:  The Ferrix's clock was ahead of the host "
                                            "computer's clock by 30 seconds."),
                  std::string::npos);
    }
    {
        sim::FerrixFaults faults;
        // The device answers wrongly after the launch's "B" command. The launch must stop there:
        // the failure text comes in place of the report, and the device counts no launch.
        faults.wrongEchoAfter = 'B';
        VexoRig rig(test::FerrixImage(9).Serial(kVexoSerial).Build(), faults);
        EXPECT_FALSE(rig.device->Launch());
        EXPECT_EQ(rig.device->GetErrorCode(), kNoEchoByte);
        EXPECT_EQ(rig.ui.messages, std::vector<std::string>{"Ferrix Launch Failed!"});
        EXPECT_TRUE(rig.ui.boxes.empty());
        EXPECT_EQ(rig.ferrix.Launches(), 0);
    }
}

// After a readout the shell saves the files, which takes the user a while, then launches
// the same device again with the battery flag set.
TEST(VexoFerrix, ReadoutThenLaunchAgain) {
    // The battery level of 60 is what makes the test tell: it lies below the plain limit of 85 and
    // above the limit of 50 after a readout, so a warning box would mean the battery flag was
    // ignored.
    VexoRig rig(test::FerrixImage(10).Serial(kVexoSerial).AddFile(EventMemory(901)).Build(), {},
                60);
    ASSERT_TRUE(rig.device->Readout());
    ASSERT_EQ(rig.device->GetDatafileCount(), 1);
    // Ten virtual seconds stand for the user's saving. The readout left the device awake, and the
    // launch must still reach it after that pause.
    rig.clock.Advance(10'000);
    rig.device->SetBatteryFlag(1);
    ASSERT_TRUE(rig.device->Launch());
    EXPECT_EQ(rig.ferrix.GetClock(), LoggerSeconds(rig.now));
    EXPECT_EQ(rig.ui.Count("warning box"), 0u);
    // Launching leaves the data files of the earlier readout in place.
    EXPECT_EQ(rig.device->GetDatafileCount(), 1);
}

// A device that says so wants its launch values afresh: the header read leaves the alarm
// at 30 % and every value 0, whatever "Q" reported.
TEST(VexoFerrixLink, TheResetFlagClearsTheReportedLaunchValues) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset);
        VexoRig rig(test::FerrixImage(9).Serial(kVexoSerial).Build());
        rig.ferrix.SetFlags(reset ? sim::VexoFerrixSim::kResetFlag : 0);
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        EXPECT_EQ(rig.link->GetResetFlag(), reset);
        VexoFerrixFile reference;
        ASSERT_EQ(reference.BuildBatteryTable(), kDeviceOk);
        reference.SetBatteryAlarmLevel(30.0f);
        EXPECT_EQ(rig.Image().GetBatteryAlarm(), reset ? reference.GetBatteryAlarm() : 0x40);
        // Without the flag the image has to show exactly what the rig stored, for instance 65543
        // for value 1. That proves the zeros of the other pass come from the flag and not from a
        // header read that missed the values.
        for (std::uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(rig.Image().GetLaunchValue(i), reset ? 0u : 0x10000 * i + 7);
    }
}

// A reply of one byte is the type; the bytes it lacks count as 0, so no faster speed is
// offered and nothing is stored.
TEST(VexoFerrixLink, AOneByteIdentificationIsTheType) {
    Bytes memory = test::FerrixImage(9).Serial(kVexoSerial).Build();
    memory[5] = 9;  // the model code, which a one-byte reply sends
    sim::FerrixFaults faults;
    faults.identityCount = 1;
    VexoRig rig(memory, faults);
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    EXPECT_EQ(rig.link->GetLoggerType(), 9);
    // The unchanged speed is checked from both ends: the port still stands at 1200 baud, and the
    // device never heard an "I".
    EXPECT_EQ(rig.port->Settings().baud, 1200u);
    EXPECT_EQ(rig.ferrix.CountHeard('I'), 0u);
    EXPECT_EQ(rig.Image().GetFileCount(), 0);
}

// 0x18 has bits 3 and 4 set, the codes of 38400 and 57600 baud. The link must give up on both and
// settle on code 2, 19200. Reading the header and the files afterwards shows that the two ends
// really agree on the speed and no leftovers of the failed tries remain on the line.
TEST(VexoFerrixLink, SpeedFallsBackWhenTheLineCannotCarryIt) {
    VexoRig rig(test::FerrixImage(9).Serial(kVexoSerial).AddFile(EventMemory(1)).Build());
    // 57600 and 38400 baud never reach the device.
    rig.ferrix.SetDeafSpeeds(0x18);
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    EXPECT_EQ(rig.port->Settings().baud, 19200u);
    EXPECT_EQ(rig.ferrix.SpeedCode(), 2);
    ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
    EXPECT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
}

// Each misbehaviour ends the step it happens in with its code, in bounded time.
TEST(VexoFerrixLink, EveryFaultEndsWithItsCode) {
    // The order counts: the loop below reads the header for every step from kHeader on, so
    // kConnect has to stay first. Readout and launch both need the header but not each other.
    enum Step { kConnect, kHeader, kReadout, kLaunch };
    using Faults = sim::FerrixFaults;
    // setUp gets the rig as well as its faults, since a noisy line is made at the port and not in
    // the device. code is what the last step run must return.
    struct Case {
        const char* name;
        std::function<void(VexoRig&, Faults&)> setUp;
        Step step;
        int code;
    };
    const Bytes three = test::FerrixImage(9)
                            .Serial(kVexoSerial)
                            .AddFile(StateMemory(1, 300))
                            .AddFile(EventMemory(2))
                            .Build();
    // Blocks since the read address was set: 0 and 1 the header, then the files.
    const std::uint32_t lastBlock = static_cast<std::uint32_t>(three.size() / 256 - 1);
    // The same fault can end differently by where it strikes. A wrong sum in block 1, part of the
    // header, gives kInvalidByte, while in block 3, among the files, it gives kBlockChecksum. An
    // identity of 7 is refused by Connect; 10 is a valid Vexo type, so it passes there and fails
    // only against the header, which says 9.
    const Case cases[] = {
        {"silent", [](VexoRig&, Faults& f) { f.silent = true; }, kConnect, kNoByteReturned},
        {"busy", [](VexoRig&, Faults& f) { f.busy = true; }, kConnect, kLockedInLaunchMode},
        {"a line that never goes quiet",
         [](VexoRig& r, Faults&) { r.port->Inject(r.clock.Peek(), Bytes(2000, 0x55)); }, kConnect,
         kExtraBytes},
        {"not a Vexo Ferrix", [](VexoRig&, Faults& f) { f.identityType = 7; }, kConnect,
         kUnsupportedModel},
        {"no identification", [](VexoRig&, Faults& f) { f.noIdentity = true; }, kConnect,
         kLoggerNotFound},
        {"identification not closed", [](VexoRig&, Faults& f) { f.unclosedReply = 'A'; }, kConnect,
         kInvalidByte},
        {"status not closed", [](VexoRig&, Faults& f) { f.unclosedReply = 'O'; }, kConnect,
         kInvalidByte},
        {"clock not closed", [](VexoRig&, Faults& f) { f.unclosedReply = 'C'; }, kConnect,
         kInvalidByte},
        {"wrong acknowledgement", [](VexoRig&, Faults& f) { f.wrongAckFor = 'O'; }, kConnect,
         kInvalidByte},
        {"address not echoed", [](VexoRig&, Faults& f) { f.wrongEchoAfter = 'H'; }, kHeader,
         kNoEchoByte},
        {"header block's sum", [](VexoRig&, Faults& f) { f.wrongSumFor = 1; }, kHeader,
         kInvalidByte},
        {"settings not closed", [](VexoRig&, Faults& f) { f.unclosedReply = 'Q'; }, kHeader,
         kInvalidByte},
        {"header of another type", [](VexoRig&, Faults& f) { f.identityType = 10; }, kHeader,
         kModelChanged},
        {"a data block's sum", [](VexoRig&, Faults& f) { f.wrongSumFor = 3; }, kReadout,
         kBlockChecksum},
        {"a changed byte", [](VexoRig&, Faults& f) { f.corruptByte = 700; }, kReadout,
         kBlockChecksum},
        {"block not closed", [](VexoRig&, Faults& f) { f.blockWithoutClose = 2; }, kReadout,
         kInvalidByte},
        {"silent mid-block", [](VexoRig&, Faults& f) { f.stopAt = 900; }, kReadout,
         kNoByteReturned},
        {"the last block's sum is never read",
         [lastBlock](VexoRig&, Faults& f) { f.wrongSumFor = lastBlock; }, kReadout, kDeviceOk},
        {"launch values not echoed", [](VexoRig&, Faults& f) { f.wrongEchoAfter = 'P'; }, kLaunch,
         kNoEchoByte},
        {"commit not acknowledged", [](VexoRig&, Faults& f) { f.wrongAckFor = 'L'; }, kLaunch,
         kInvalidByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VexoRig rig(three);
        // The faults are changed in the simulated device itself, after the rig is built and before
        // the first byte is exchanged.
        c.setUp(rig, rig.ferrix.GetFaults());
        // Each step runs only if the one before succeeded, so code keeps the first failure and
        // later steps cannot hide it.
        int code = rig.link->Connect();
        if (code == kDeviceOk && c.step >= kHeader) code = rig.link->GetHeaderBlock();
        if (code == kDeviceOk && c.step == kReadout)
            code = RunTransfer(*rig.link, TransferKind::kReadout);
        if (code == kDeviceOk && c.step == kLaunch) code = rig.link->BeginLaunch(0);
        EXPECT_EQ(code, c.code);
        EXPECT_LT(rig.Elapsed(), kBoundMs);
    }
}

// The byte at 32 + 2 holds the first file's stored kind. Connecting does not look at it; the
// header read does, and refuses the whole directory for it.
TEST(VexoFerrixLink, AStoredKindOutsideTheDirectorysGivesCode27) {
    Bytes memory = test::FerrixImage(9).Serial(kVexoSerial).AddFile(EventMemory(2)).Build();
    memory[32 + 2] = 0x05;
    VexoRig rig(memory);
    ASSERT_EQ(rig.link->Connect(), kDeviceOk);
    EXPECT_EQ(rig.link->GetHeaderBlock(), kHeaderCorrupted);
}

TEST(VexoFerrix, APortThatCannotBeOpenedFailsTheReadoutWithCode3) {
    VexoRig rig(test::FerrixImage(9).Build());
    rig.port->FailOpen(true);
    EXPECT_FALSE(rig.device->Readout());
    EXPECT_EQ(rig.device->GetErrorCode(), kPortError);
    // The port fails before a transfer starts, so no progress run was ever shown.
    EXPECT_TRUE(rig.ui.runs.empty());
}

// ---- Optic Ferrix ----

TEST(OpticFerrix, FoundWhenItCallsReadOutAndLaunched) {
    // Two plain memories of types 3 and 5 with a wrapped one between them, so the end of the
    // wrapped memory has to be found correctly for the third to come out whole.
    const std::vector<Bytes> stored = {LurkitMemory(3, 1101, 300), WrappedLurkit(1102),
                                       LurkitMemory(5, 1103, 20)};
    OpticRig rig(sim::OpticFerrixSim::Store(stored));
    ASSERT_TRUE(rig.Find());
    EXPECT_EQ(rig.error, kDeviceOk);
    EXPECT_EQ(rig.device->GetName(), "Ferrix");
    EXPECT_EQ(rig.device->GetPort(), 3);
    EXPECT_EQ(rig.ui.events.front(), "ferrix Looking for Optic Ferrix on Port: 3");
    // The call is answered at 1200 baud, the rest goes at 9600.
    const Bytes written = rig.port->Written();
    ASSERT_GE(written.size(), 3u);
    // The answer starts by sending the call byte 0x55 back. The size check above keeps the
    // iterators within what was written.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 3), (Bytes{0x55, 0xFF, 'D'}));
    EXPECT_EQ(rig.port->Settings().baud, 9600u);

    ASSERT_TRUE(rig.device->Readout());
    EXPECT_EQ(rig.device->GetErrorCode(), kDeviceOk);
    ASSERT_EQ(rig.device->GetDatafileCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CLoggerDatafile& datafile = *rig.device->GetDatafile(i);
        EXPECT_TRUE(datafile.IsParsed());
        EXPECT_EQ(datafile.GetRawBytes(), stored[static_cast<std::size_t>(i)]);
        EXPECT_EQ(datafile.GetCarrierSerial(), static_cast<std::int32_t>(kOpticSerial));
    }
    ASSERT_EQ(rig.ui.runs.size(), 1u);
    EXPECT_EQ(rig.ui.runs[0].texts.title, "Optic Ferrix Offload");
    EXPECT_EQ(rig.ui.runs[0].texts.description, "Connected to Ferrix #24680 on Port: 3");

    // The shell re-arms it while it is still awake.
    ASSERT_TRUE(rig.device->Launch());
    EXPECT_EQ(rig.ferrix.GetClock(), LoggerSeconds(rig.now));
    EXPECT_EQ(rig.ferrix.Launches(), 1);
    EXPECT_FALSE(rig.ferrix.IsConnected());
    // One box only, and its text ends with the new time: the Optic Ferrix report has no battery
    // level, so no battery warning follows it.
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].caption, "Ferrix #24680");
    EXPECT_EQ(rig.ui.boxes[0].text,
              "Launch Complete.\n\n*Note:  The Ferrix's clock was ahead of the host computer's "
              "clock by 5 seconds.\n\nIt was reset to:  1/15/2024  10:00:00 AM");
    EXPECT_LT(rig.Elapsed(), kBoundMs);
}

TEST(OpticFerrix, ACancelledWaitGivesNoDeviceAndShowsNothing) {
    // The two cancels take different ways. The first sets the cancel flag before the locator runs,
    // through FerrixUi; the second lets the scripted base class report a cancel although the
    // device has called.
    struct Case {
        const char* name;
        bool cancelBeforeCall;
    };
    for (const Case& c : {Case{"before the call", true}, Case{"as it called", false}}) {
        SCOPED_TRACE(c.name);
        OpticRig rig(sim::OpticFerrixSim::Store({LurkitMemory(3, 1, 5)}));
        rig.ui.cancelWait = c.cancelBeforeCall;
        rig.ui.ferrixCancelled = !c.cancelBeforeCall;
        EXPECT_FALSE(rig.Find());
        // A cancel has a code of its own but is not shown as an error, unlike the failures in the
        // next test.
        EXPECT_EQ(rig.error, kUserCancelled);
        EXPECT_TRUE(rig.ui.errorsShown.empty());
    }
}

// A failure while waiting or identifying ends the wait with no device; the code is shown.
TEST(OpticFerrix, EveryFaultInTheSearchIsShownWithItsCode) {
    struct Case {
        const char* name;
        std::function<void(OpticRig&)> setUp;
        int code;
    };
    // Replies of 10 and 12 bytes are each one off the expected 11, and both are refused. The Vexo
    // link differs here: it accepts a reply of a single byte.
    const Case cases[] = {
        {"port cannot be opened", [](OpticRig& r) { r.failOpen = true; }, kPortError},
        {"silent after calling", [](OpticRig& r) { r.ferrix.GetFaults().silent = true; },
         kNoByteReturned},
        {"identification one byte short",
         [](OpticRig& r) { r.ferrix.GetFaults().identityCount = 10; }, kInvalidByte},
        {"identification one byte long",
         [](OpticRig& r) { r.ferrix.GetFaults().identityCount = 12; }, kInvalidByte},
        {"not an Optic Ferrix", [](OpticRig& r) { r.ferrix.GetFaults().identityType = 5; },
         kUnsupportedModel},
        {"status 3", [](OpticRig& r) { r.ferrix.SetStatus('3'); }, kInvalidByte},
        {"clock not closed", [](OpticRig& r) { r.ferrix.GetFaults().unclosedReply = 'C'; },
         kInvalidByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpticRig rig(sim::OpticFerrixSim::Store({LurkitMemory(3, 1, 5)}));
        // Must come before Find: failOpen is read when the search makes its port, and the faults
        // have to be in place when the device calls.
        c.setUp(rig);
        EXPECT_FALSE(rig.Find());
        EXPECT_EQ(rig.error, c.code);
        // One entry exactly: the code is shown once, not again by the caller.
        EXPECT_EQ(rig.ui.errorsShown, std::vector<int>{c.code});
        EXPECT_LT(rig.Elapsed(), kBoundMs);
    }
}

// A device that calls and then does not answer is let go and waited for again; a second
// press of its button is heard.
TEST(OpticFerrix, ADeviceLostAfterItsCallIsWaitedForAgain) {
    OpticRig rig(sim::OpticFerrixSim::Store({LurkitMemory(3, 1, 5)}));
    rig.ferrix.GetFaults().noIdentity = true;
    // The test makes the link itself and keeps it in io, without a device or dialogs, so that it
    // can watch the port between polls. rig.port stays valid as long as io does.
    std::unique_ptr<LoggerIO> io = rig.Kind().make();
    io->SetPort(3);
    auto& link = static_cast<OpticFerrixIO&>(*io);
    // At this point the code means that no call has come yet. The port is open and the polling
    // below goes on from there.
    ASSERT_EQ(link.Connect(), kLoggerNotFound);
    int code = kLoggerNotFound;
    // The same code is returned while waiting for a call and after a caller fell silent; only the
    // closed port tells the second apart. The limit of 5000 virtual milliseconds ends the loop if
    // the port is never closed.
    while (code == kLoggerNotFound && link.Port().IsOpen() && rig.Elapsed() < 5000)
        code = link.AnswerCall();
    EXPECT_EQ(code, kLoggerNotFound);
    ASSERT_FALSE(link.Port().IsOpen());

    rig.ferrix.GetFaults().noIdentity = false;
    // Both halves of a second press are needed: PressButton readies the simulated device, and the
    // injected 0x55 is the call as the port receives it.
    rig.ferrix.PressButton();
    rig.port->Inject(rig.clock.Peek() + 1000, {0x55});
    // The port is closed on entry, so this loop polls first and does not test IsOpen as the one
    // above does. Only a poll can bring the link back to listening.
    do {
        code = link.AnswerCall();
    } while (code == kLoggerNotFound && rig.Elapsed() < 10000);
    EXPECT_EQ(code, kDeviceOk);
    EXPECT_EQ(link.GetContainer()->GetSerialNumber(), kOpticSerial);
}

TEST(OpticFerrix, EveryFaultInTheReadoutEndsItWithItsCode) {
    // spoil runs before the rig is built, because the simulated device receives its memory on
    // construction.
    struct Case {
        const char* name;
        std::function<void(Bytes&, sim::FerrixFaults&)> spoil;
        int code;
    };
    const Bytes first = LurkitMemory(3, 1201, 600);
    // The memories lie one after the other, so the first one's size is the offset of the second.
    // Changes at next + n spoil the second memory, and those at small fixed offsets the first.
    const std::uint32_t next = static_cast<std::uint32_t>(first.size());
    const Case cases[] = {
        {"a data block's sum", [](Bytes&, auto& f) { f.wrongSumFor = 1; }, kBlockChecksum},
        {"block not closed", [](Bytes&, auto& f) { f.blockWithoutClose = 0; }, kInvalidByte},
        {"silent mid-block", [](Bytes&, auto& f) { f.stopAt = 300; }, kNoByteReturned},
        {"stored length 0", [](Bytes& m, auto&) { m[4] = m[6] = 0; }, kInvalidFileLength},
        {"stored length one more than the memory", [](Bytes& m, auto&) { ++m[6]; },
         kInvalidFileLength},
        {"the device's memory ends inside a logger's",
         [](Bytes& m, auto&) { m.resize(m.size() - 10); }, kInvalidFileLength},
        {"a header checksum", [next](Bytes& m, auto&) { m[next + 20] ^= 1; }, kHeaderChecksum},
        {"no Lurkit memory", [next](Bytes& m, auto&) { m[next + 7] = 1; }, kUnsupportedModel},
        {"a second end mark in a wrapped memory", [next](Bytes& m, auto&) { m[next + 1500] = 0; },
         kMultipleNulls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes memory = sim::OpticFerrixSim::Store({first, WrappedLurkit(1202)});
        sim::FerrixFaults faults;
        c.spoil(memory, faults);
        OpticRig rig(memory, faults);
        // The search must still succeed: these faults concern the stored data and its blocks, not
        // the identification.
        ASSERT_TRUE(rig.Find());
        EXPECT_FALSE(rig.device->Readout());
        EXPECT_EQ(rig.device->GetErrorCode(), c.code);
        // No file is kept even where only the second memory was spoiled and the first was whole.
        // This differs from a logger that reads well but cannot become a data file, which costs
        // that one file.
        EXPECT_EQ(rig.device->GetDatafileCount(), 0);
        EXPECT_LT(rig.Elapsed(), kBoundMs);
    }
}

// The lengths are taken out of the memory as its loggers are: it is taken apart once.
TEST(OpticFerrixLink, TheMemoryIsTakenApartOnce) {
    OpticRig rig(sim::OpticFerrixSim::Store({LurkitMemory(3, 1, 40), LurkitMemory(5, 2, 9)}));
    ASSERT_TRUE(rig.Find());
    ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kReadout), kDeviceOk);
    EXPECT_EQ(rig.link->GetContainer()->GetFileCount(), 2);
    // The transfer has already taken the loggers out, and their lengths with them, so a second
    // call finds no valid length. It also empties the container, so whoever needs the files must
    // not call it again after a transfer.
    EXPECT_EQ(rig.link->ExtractLoggers(), kInvalidFileLength);
    EXPECT_EQ(rig.link->GetContainer()->GetFileCount(), 0);
}

// The first of two is skipped here, which shows that the count starts at 1 and that the kept file
// moves up to index 0.
TEST(OpticFerrix, TheSkippedFileMendHoldsForItToo) {
    const Bytes kept = LurkitMemory(5, 1301, 30);
    OpticRig rig(sim::OpticFerrixSim::Store({LurkitMemory(3, kTaggedMarkSerial, 30), kept}));
    ASSERT_TRUE(rig.Find());
    ASSERT_TRUE(rig.device->Readout());
    EXPECT_EQ(rig.device->GetErrorCode(), kDeviceOk);
    ASSERT_EQ(rig.device->GetDatafileCount(), 1);
    EXPECT_EQ(rig.device->GetDatafile(0)->GetRawBytes(), kept);
    EXPECT_EQ(rig.device->GetSkippedFiles(),
              std::vector<std::string>{"file 1 of 2, logger serial number 1447385167"});
}

// ---- the simulated-device program ----

// Both devices on a real port: each logger's file comes back out of the device.
TEST(FerrixSimTool, ServesBothTransferDevicesToARealPort) {
    const Bytes state = StateMemory(41, 20);
    const Bytes lurkit = LurkitMemory(3, 42, 50);
    struct Case {
        const char* option;
        Bytes memory;
    };
    for (const Case& c : {Case{"--vexo-ferrix", state}, Case{"--optic-ferrix", lurkit}}) {
        SCOPED_TRACE(c.option);
        // Made without a simulated port and outside any rig, so the link uses its own port and
        // real time passes in this test.
        std::unique_ptr<LoggerIO> link;
        if (std::string(c.option) == "--vexo-ferrix")
            link = std::make_unique<VexoFerrixIO>();
        else
            link = std::make_unique<OpticFerrixIO>();
        // The two devices start differently. The Optic link has to be polled until the device
        // calls, with 300 polls as the limit, and only then can the transfer run. The Vexo link is
        // the one to speak first, and ReadOutLink takes it through the whole readout.
        const auto readOut = [](LoggerIO& l) {
            int code = kDeviceOk;
            if (auto* optic = dynamic_cast<OpticFerrixIO*>(&l)) {
                code = optic->Connect();
                // It calls every second.
                for (int polls = 0; code == kLoggerNotFound && polls < 300; ++polls)
                    code = optic->AnswerCall();
                if (code == kDeviceOk) code = RunTransfer(*optic, TransferKind::kReadout);
            } else {
                code = ReadOutLink(l);
            }
            // Reached on failure as well as success, so the port is given up either way before the
            // code is returned.
            l.Disconnect();
            return code;
        };
        const int code =
            test::ReadOutServed(*link, {"--baud", "115200", c.option}, c.memory, readOut);
        ASSERT_EQ(code, kDeviceOk);
        // The image is taken from the link after it has disconnected and belongs to the test from
        // here on. FerrixFile is the common base of both devices' images, so one check serves
        // both.
        std::unique_ptr<LoggerFile> image = link->ExtractFile();
        auto& ferrix = dynamic_cast<FerrixFile&>(*image);
        ASSERT_EQ(ferrix.GetFileCount(), 1);
        // Checked before the data file is built from it, since a stored file that was not
        // recognised would give nothing to build from.
        ASSERT_NE(ferrix.GetFile(0), nullptr);
        CLoggerDatafile datafile(ferrix.GetFile(0));
        EXPECT_EQ(datafile.GetRawBytes(), c.memory);
    }
}

}  // namespace
}  // namespace pallix
