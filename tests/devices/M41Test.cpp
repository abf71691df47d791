// The multichannel logger's device end to end: the dialog is a script, the logger a
// simulated one on a virtual clock with a fixed calendar "now". Its readout with the
// battery level, its launch with the ports, sensors and options chosen checked byte for
// byte in the logger's header, and the readout of its archived deployments.
#include <gtest/gtest.h>

#include <algorithm>

#include "datamodel/ByteOrder.h"
#include "devices/DeviceFactory.h"
#include "devices/M41.h"
#include "platform/NumberText.h"
#include "tests/devices/PlusRig.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/support/PlusImage.h"

namespace pallix {
namespace {

using platform::CalTime;
using test::PlusImage;
using test::ScriptedDeviceUi;
using Bytes = std::vector<std::uint8_t>;

// The wall clock is read in whichever time zone is in force at the call, with daylight saving
// worked out from the date. A case that needs a fixed instant must therefore have its zone set up
// before calling this.
CalTime Local(int y, int mo, int d, int h, int mi, int s) {
    return MakeTimeYMDHMSAutoDst(y, mo, d, h, mi, s);
}

// Four bytes for each record. The first runs from 100 to 149 and starts again at the 51st record,
// so neighbouring records differ and a dropped or repeated one shows up when the memory is
// compared; the other three are constant.
std::vector<std::vector<std::uint8_t>> Records(std::uint32_t count) {
    std::vector<std::vector<std::uint8_t>> records;
    for (std::uint32_t k = 0; k < count; ++k)
        records.push_back({static_cast<std::uint8_t>(100 + k % 50), 90, 0x80, 0x40});
    return records;
}

// Back from the field: deployment 6, a few records, the logger's own description.
PlusImage Deployed() {
    // The launch tests lean on these values: deployment 6 must be offered as 7, and the interval
    // of 10 and "Walk-in" must reappear in the dialog, and in the header wherever a case leaves
    // them alone.
    PlusImage image(0);
    image.Serial(5150).Deployment(6).Description("Walk-in").Interval(10).WrapCount(0);
    image.Records(Records(40));
    return image;
}

// Keeps the status lines the progress dialog is given.
class StatusUi : public ScriptedDeviceUi {
  public:
    // The text is not handed on to the base class, so runs[0].texts.status keeps the line the
    // progress dialog was opened with, while later changes are found only in statusLines.
    void SetStatusText(const std::string& text) override { statusLines.push_back(text); }
    std::vector<std::string> statusLines;
};

// The device on a simulated logger, with "now" fixed: 15 January 2024, 10:00 EST, unless
// a test moves it.
class M41Rig {
  public:
    // The device takes over the link, leaving line.link empty; the tests go on reaching the
    // simulated side through line.port and line.logger. The clock callback captures this, so a rig
    // must stay where it was built.
    explicit M41Rig(Bytes memory, sim::M41Faults faults = {}, std::uint8_t current = 0)
        : line(std::move(memory), faults, current) {
        device.SetIO(std::move(line.link));
        device.SetName("Vexo");
        device.SetPort(1);
        device.SetNow([this] { return now; });
    }
    // Half-open range: byte "to" is not included, so Header(186, 244) gives the 58 bytes 186 to
    // 243.
    Bytes Header(std::size_t from, std::size_t to) const {
        return {line.logger.Memory().begin() + static_cast<long>(from),
                line.logger.Memory().begin() + static_cast<long>(to)};
    }
    // Heard since the start, after the port has delivered everything.
    const Bytes& Heard() {
        // Bytes the device has sent may still be on their way on the simulated line. Without this
        // delivery a check of the last byte heard could miss the final sleep command.
        line.port->Deliver();
        return line.logger.Heard();
    }

    // Declared first and so destroyed last: the device, which owns the link from here, goes away
    // while the logger is still alive. It is also complete before "now" is worked out below.
    test::PlusRig line;
    CalTime now = Local(2024, 1, 15, 10, 0, 0);
    StatusUi ui;
    ScopedDeviceUi useUi{ui};
    CM41 device;
};

TEST(M41, TheFactoryBuildsItOnThePlusLink) {
    const DeviceKind* kind = FindDeviceKind(8);
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->makeDevice, nullptr);
    ASSERT_NE(kind->makeLink, nullptr);
    // The temporary owner lives until the end of the full expression, so the raw pointer may be
    // tested here but not kept.
    EXPECT_NE(dynamic_cast<CM41*>(kind->makeDevice().get()), nullptr);
    EXPECT_NE(dynamic_cast<VexoPlusIO*>(kind->makeLink().get()), nullptr);
    // Kind 8 carries the name "Vexo", which the readout texts show as well; "M41" is the model
    // name that the launch dialog shows.
    EXPECT_STREQ(kind->name, "Vexo");
}

TEST(M41, ReadoutShowsTheBatteryAndKeepsTheMemory) {
    const Bytes memory = Deployed().Build();
    // The battery level as the logger's own image converts the internal channel.
    VexoPlusFile reference;
    Bytes copy = memory;
    ASSERT_EQ(reference.ParseImage(copy), kDeviceOk);
    // The internal channel is the last measurement, hence count - 1. An image without measurements
    // would give -1, which the next check stops before it is used as an index.
    const int battery = reference.GetMeasurementCount() - 1;
    ASSERT_GE(battery, 0);
    const VexoPlusFile::SlotBytes status{0x80, 0x81, 0x82, 0x83, 0xB0};
    // The expected text comes from the same conversion and number formatting as the program's own
    // classes, so this test pins where the level appears and not the battery formula itself.
    const std::string level = platform::GeneralText(reference.ConvertInputs(battery, status));

    struct Case {
        const char* name;
        bool answers;
        std::string line;
    };
    for (const Case& c :
         {Case{"status answered", true, "Offloading... [Battery Status: " + level + "%]"},
          Case{"no status", false, "Offloading..."}}) {
        SCOPED_TRACE(c.name);
        sim::M41Faults faults;
        // With this fault the logger never has its status ready. The readout must still succeed
        // and bring the whole memory, only without the level in its status line.
        faults.statusNeverReady = !c.answers;
        M41Rig rig(memory, faults);
        rig.line.logger.SetStatus(status);
        ASSERT_TRUE(rig.device.Readout());
        EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
        EXPECT_TRUE(rig.device.HasFastLink());
        ASSERT_EQ(rig.device.GetDatafileCount(), 1);
        EXPECT_EQ(rig.device.GetDatafile(0)->GetRawBytes(), memory);
        ASSERT_EQ(rig.ui.runs.size(), 1u);
        EXPECT_EQ(rig.ui.runs[0].texts.title, "Offload");
        EXPECT_EQ(rig.ui.runs[0].texts.description, "Connected to Vexo #5150 on Port: 1");
        // This is the text the dialog was opened with, so the level has to be fetched before the
        // offload starts.
        EXPECT_EQ(rig.ui.runs[0].texts.status, c.line);
        EXPECT_TRUE(rig.ui.runs[0].cancellable);
        // The status requests never reach the readout: the logger sleeps at the end.
        EXPECT_EQ(rig.Heard().back(), VexoPlusIO::kSleep);
        EXPECT_FALSE(rig.line.port->IsOpen());
    }
}

// Header bytes 186 to 243 as the launch leaves them: the logger's own bytes with the
// launch's fields laid over them.
class LaunchBytes {
  public:
    // Starts from the logger's own bytes, so whatever a case does not set is expected to survive
    // the launch. Byte 196 is expected as zero in every case, and the delay field starts at
    // 0xFFFFFF, which is a delay of nothing in the counting used by Delay().
    explicit LaunchBytes(const Bytes& memory) : bytes_(memory.begin(), memory.begin() + 244) {
        bytes_[196] = 0;
        PutU24BE(0xFFFFFF, &bytes_[190]);
    }
    LaunchBytes& Start(CalTime start) {
        // Seconds since the logger epoch as daylight time stood at the start.
        PutU32BE(static_cast<std::uint32_t>(start - GetLoggerEpochAt(start)), &bytes_[186]);
        return *this;
    }
    LaunchBytes& Delay(std::uint32_t halfSeconds) {
        // Stored as a count up to 0xFFFFFF. One hour on the fast link is 2 * (3600 - 3) = 7194
        // half-seconds, or 0x1C1A, which leaves 0xFFE3E5 in the header.
        PutU24BE(0xFFFFFF - halfSeconds, &bytes_[190]);
        return *this;
    }
    LaunchBytes& Options(std::uint8_t flags) {
        bytes_[193] = flags;
        return *this;
    }
    LaunchBytes& Interval(std::uint16_t halfSeconds) {
        // Stored as what is missing to 65536: an interval of 20 becomes 0xFFEC and one of 7
        // becomes 0xFFF9.
        PutU16BE(static_cast<std::uint16_t>(65536 - halfSeconds), &bytes_[194]);
        return *this;
    }
    LaunchBytes& Byte(std::size_t at, std::uint8_t value) {
        bytes_[at] = value;
        return *this;
    }
    LaunchBytes& Description(const std::string& text) {
        // All 41 bytes are cleared first, so no tail of a longer old description is expected
        // behind a shorter new one. The text must fit in those 41 bytes; the two bytes after them
        // keep the logger's values.
        std::fill(bytes_.begin() + 201, bytes_.begin() + 242, 0);
        std::copy(text.begin(), text.end(), bytes_.begin() + 201);
        return *this;
    }
    Bytes Get() const { return {bytes_.begin() + 186, bytes_.end()}; }

  private:
    Bytes bytes_;
};

// The cases are built before any rig exists, so "now" is passed in to both functions and not
// captured. The expected bytes start from the same memory the logger is given.
struct LaunchCase {
    const char* name;
    PlusImage memory;
    bool slow;
    // The dialog's part: the choices, and the ports and sensors chosen in the image.
    std::function<void(CM41LaunchChoices&, VexoPlusFile&, CalTime now)> dialog;
    std::function<LaunchBytes(LaunchBytes, CalTime now)> expected;
};

TEST(M41, LaunchWritesTheChoicesIntoTheHeader) {
    const LaunchCase cases[] = {
        {"fast link, every port", Deployed(), false,
         [](CM41LaunchChoices& c, VexoPlusFile&, CalTime) {
             c.description = "Tank 3";
             c.interval = 20;
         },
         [](LaunchBytes b, CalTime now) {
             // An immediate start is stamped three seconds after "now" on the fast link and seven
             // on the slow one. The low four option bits are the logged ports, so 0x0F is all
             // four.
             return b.Start(now + 3).Options(0x0F).Interval(20).Description("Tank 3");
         }},
        {"slow link, ports 0 and 2 with wrap-around", Deployed(), true,
         [](CM41LaunchChoices& c, VexoPlusFile& image, CalTime) {
             image.SetPortLogged(1, false);
             image.SetPortLogged(3, false);
             c.wrapAround = 1;
             c.interval = 7.9;
         },
         [](LaunchBytes b, CalTime now) {
             // Ports 0 and 2 give 0x01 + 0x04, and wrap-around adds 0x80, hence 0x85. The interval
             // of 7.9 is cut to 7, not rounded to 8.
             return b.Start(now + 7).Options(0x85).Interval(7).Description("Walk-in");
         }},
        {"fast link launches without wrap-around", Deployed(), false,
         [](CM41LaunchChoices& c, VexoPlusFile&, CalTime) { c.wrapAround = 1; },
         [](LaunchBytes b, CalTime now) { return b.Start(now + 3).Options(0x0F).Interval(10); }},
        {"delayed an hour", Deployed(), false,
         [](CM41LaunchChoices& c, VexoPlusFile&, CalTime now) {
             c.delayedStart = 1;
             c.startDate = c.startTime = LaunchDateTime::FromTime(now + 3600);
         },
         [](LaunchBytes b, CalTime now) {
             // The start field holds the chosen time itself, while the delay is counted from the
             // moment the launch takes effect, three seconds after "now".
             return b.Start(now + 3600).Delay(2 * (3600 - 3)).Options(0x0F).Interval(10);
         }},
        // Five seconds is within the slow link's seven: the logger starts at once.
        {"delayed five seconds on a slow link", Deployed(), true,
         [](CM41LaunchChoices& c, VexoPlusFile&, CalTime now) {
             c.delayedStart = 1;
             c.startDate = c.startTime = LaunchDateTime::FromTime(now + 5);
         },
         [](LaunchBytes b, CalTime now) { return b.Start(now + 7).Options(0x0F).Interval(10); }},
        {"a sensor chosen for port 0", Deployed().SelectSensorFlags(0x01).SensorCode(0, 0x81),
         false,
         [](CM41LaunchChoices&, VexoPlusFile& image, CalTime) { image.SetChannelChoice(0, 2); },
         [](LaunchBytes b, CalTime now) {
             // The sensor choice shows in byte 197 alone; the other fields are those of a plain
             // immediate launch.
             return b.Start(now + 3).Options(0x0F).Interval(10).Byte(197, 0x89);
         }},
        // A logger that logs no port is given its first present one.
        {"nothing logged", Deployed().PresentPorts(0x0C).LoggedPorts(0).Records({}), false,
         [](CM41LaunchChoices&, VexoPlusFile&, CalTime) {},
         [](LaunchBytes b, CalTime now) { return b.Start(now + 3).Options(0x04).Interval(10); }},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes memory = c.memory.Build();
        sim::M41Faults faults;
        // A logger that offers no higher speeds keeps the link slow, which decides the seconds
        // allowed for the launch and whether wrap-around is possible.
        faults.noSpeeds = c.slow;
        M41Rig rig(memory, faults);
        std::optional<CM41LaunchChoices> shown;
        rig.ui.launchScript = [&](CDevice&, LoggerFile& image, LaunchChoices& choices) {
            auto& m41 = dynamic_cast<CM41LaunchChoices&>(choices);
            // Copied before the case changes anything, so the checks below see what the dialog was
            // offered and not what was chosen in it.
            shown = m41;
            // The ports and sensors are chosen in the image itself, not in the choices, so the
            // launch has to build its header from this same image.
            c.dialog(m41, dynamic_cast<VexoPlusFile&>(image), rig.now);
            return int{kLaunchDlgOk};
        };
        ASSERT_TRUE(rig.device.LaunchEx(false));
        EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
        EXPECT_EQ(rig.line.logger.Launches(), 1);
        // Compares the whole range, so a byte the launch should have left alone fails the test
        // just like a wrong field.
        EXPECT_EQ(rig.Header(186, 244), c.expected(LaunchBytes(memory), rig.now).Get());

        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->modelName, "M41");
        EXPECT_EQ(shown->serialNumber, 5150u);
        // The header holds deployment 6; the dialog shows the number of the one about to start.
        EXPECT_EQ(shown->deployment, 7u);
        EXPECT_EQ(shown->description, "Walk-in");
        EXPECT_EQ(shown->interval, 10.0);
        EXPECT_EQ(shown->fastLink, !c.slow);
        EXPECT_EQ(rig.ui.runs.size(), 1u);
        EXPECT_EQ(rig.ui.runs[0].texts.description, "M41\nSerial Number: 5150");
        // Launched, the logger is let go without the stop command.
        EXPECT_NE(rig.Heard().back(), VexoPlusIO::kSleep);
    }
}

TEST(M41, StoredChoicesAreOfferedAndAFastLinkStillLaunchesWithoutWrapAround) {
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow);
        sim::M41Faults faults;
        faults.noSpeeds = slow;
        M41Rig rig(Deployed().Build(), faults);
        CM41::CM41LaunchParameters stored;
        stored.description = "Stored";
        stored.interval = 40;
        stored.wrapAround = 1;
        rig.device.SetLaunchParameters(stored);
        std::optional<CM41LaunchChoices> shown;
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& choices) {
            shown = dynamic_cast<CM41LaunchChoices&>(choices);
            return int{kLaunchDlgOk};
        };
        ASSERT_TRUE(rig.device.LaunchEx(true));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->description, "Stored");
        EXPECT_EQ(shown->interval, 40.0);
        // The stored interval of 40 is not in the standard list, so it is added as one more entry
        // that the dialog can show as selected.
        EXPECT_EQ(shown->intervals.GetSize(), CStdIntervalArray().GetSize() + 1);
        // A fast link clears the wrap-around before the dialog sees it, and the header follows:
        // 0x0F for the four ports alone, 0x8F with wrap-around on the slow link.
        EXPECT_EQ(shown->wrapAround, slow ? 1 : 0);
        EXPECT_EQ(rig.Header(193, 194), Bytes{static_cast<std::uint8_t>(slow ? 0x8F : 0x0F)});
        // The stored wrap-around outlives a fast launch.
        const auto kept = rig.device.CloneLaunchParameters();
        EXPECT_EQ(dynamic_cast<CM41::CM41LaunchParameters&>(*kept).wrapAround, 1);
    }
}

TEST(M41, ACancelledLaunchLeavesTheLoggerAsItWas) {
    const Bytes memory = Deployed().Build();
    M41Rig rig(memory);
    // No launch script is set, and the scripted dialog then ends as cancelled. LaunchEx still
    // returns true, so only the error code tells a cancel from a launch.
    ASSERT_TRUE(rig.device.LaunchEx(false));
    EXPECT_EQ(rig.device.GetErrorCode(), kUserCancelled);
    EXPECT_EQ(rig.line.logger.Launches(), 0);
    EXPECT_EQ(rig.Header(0, 244), Bytes(memory.begin(), memory.begin() + 244));
    EXPECT_EQ(rig.Heard().back(), VexoPlusIO::kSleep);
    EXPECT_FALSE(rig.line.port->IsOpen());
}

// Archive a's memory: its serial number tells it apart.
Bytes ArchiveMemory(std::uint8_t a) {
    PlusImage image(0);
    // The record count also depends on the number, 5 for archive 0 up to 12 for archive 7, so a
    // readout that takes its length from the wrong archive is noticed.
    return image.Serial(300 + a).Deployment(a).Records(Records(5 + a)).Build();
}

// The archive numbers the host chose with "L", in order ("R" for the number asked).
Bytes ArchivesChosen(const Bytes& heard) {
    Bytes chosen;
    // Starts at 1 and stops one short of the end because both neighbours are looked at; i + 1 <
    // size also holds for an empty log, where size - 1 would wrap around. A kArchive byte straight
    // after kLineTest belongs to a line test and is not a choice.
    for (std::size_t i = 1; i + 1 < heard.size(); ++i)
        if (heard[i] == VexoPlusIO::kArchive && heard[i - 1] != VexoPlusIO::kLineTest)
            chosen.push_back(heard[i + 1]);
    return chosen;
}

TEST(M41, ArchivesAreReadNewestFirstAndAFailedOneKeepsItsPlace) {
    // The last argument is the archive the logger is currently on. Its memory is the rig's own,
    // which is why the loop below skips number 2.
    M41Rig rig(ArchiveMemory(2), {}, 2);
    for (std::uint8_t a = 0; a < 8; ++a)
        if (a != 2) rig.line.logger.SetArchive(a, ArchiveMemory(a));
    // Archive 6 was damaged: its header fails its checksum.
    rig.line.logger.SetArchive(6, PlusImage(0).Serial(306).Records({}).BreakChecksum().Build());

    ASSERT_TRUE(rig.device.ReadoutArchive()) << rig.device.GetErrorCode();
    EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
    EXPECT_EQ(ArchivesChosen(rig.Heard()), (Bytes{'R', 2, 1, 0, 7, 6, 5, 4, 3}));
    // Place i holds the i-th newest archive; the damaged one's place stays empty, and
    // the archives after it are still read.
    ASSERT_EQ(rig.device.GetDatafileCount(), 8);
    // Counts down from the current archive and wraps from 0 to 7: place i holds (2 - i) modulo 8,
    // so place 3 is archive 7 and the damaged archive 6 falls in place 4.
    const std::uint8_t order[8] = {2, 1, 0, 7, 6, 5, 4, 3};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const CLoggerDatafile* datafile = rig.device.GetDatafile(i);
        if (order[i] == 6) {
            EXPECT_EQ(datafile, nullptr);
            continue;
        }
        ASSERT_NE(datafile, nullptr);
        const Bytes& archive = rig.line.logger.Archive(order[i]);
        // 248 fixed bytes, four for each record and one more: archive 2 with its 7 records gives
        // 277. The readout must stop there and not bring the rest of the logger's memory.
        const long length = 248 + 4 * (5 + order[i]) + 1;
        EXPECT_EQ(datafile->GetRawBytes(), Bytes(archive.begin(), archive.begin() + length));
        EXPECT_EQ(datafile->GetLoggerFile()->GetSerialNumber(), 300u + order[i]);
    }
    ASSERT_EQ(rig.ui.runs.size(), 1u);
    EXPECT_EQ(rig.ui.runs[0].texts.description, "Connected to Vexo #302 on Port: 1");
    EXPECT_EQ(rig.ui.runs[0].texts.status, "Offloading...");
    EXPECT_TRUE(rig.ui.runs[0].cancellable);
    std::vector<std::string> lines;
    for (int n = 1; n <= 8; ++n)
        lines.push_back("Offloading Archive: " + std::to_string(n) + " of 8");
    // One line for each place, the damaged archive included, numbered by progress and not by
    // archive number.
    EXPECT_EQ(rig.ui.statusLines, lines);
    // Cancel stays offered for the whole run.
    EXPECT_EQ(rig.ui.runs[0].cancelEnabled, 1);
    EXPECT_EQ(rig.ui.runs[0].cancelDisabled, 1);
    EXPECT_EQ(rig.Heard().back(), VexoPlusIO::kSleep);
    EXPECT_FALSE(rig.line.port->IsOpen());
}

TEST(M41, ArchivesNeedAFastLink) {
    sim::M41Faults faults;
    faults.noSpeeds = true;
    M41Rig rig(ArchiveMemory(0), faults);
    // False together with kDeviceOk is how a slow link is reported: no error is set, so a caller
    // has to ask HasFastLink() for the reason. No progress dialog is opened, and the logger is
    // still put to sleep.
    EXPECT_FALSE(rig.device.ReadoutArchive());
    EXPECT_FALSE(rig.device.HasFastLink());
    EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
    EXPECT_EQ(rig.device.GetDatafileCount(), 0);
    EXPECT_TRUE(rig.ui.runs.empty());
    EXPECT_EQ(rig.Heard().back(), VexoPlusIO::kSleep);
    EXPECT_FALSE(rig.line.port->IsOpen());
}

TEST(M41, AnArchiveNumberThatCannotBeHadEndsTheRun) {
    sim::M41Faults faults;
    // The archive command is answered with 0x00 from its first use, when the host asks for the
    // current number. Without that number there is no order to read in, so the run ends with an
    // error and no places, unlike a single damaged archive, which only leaves its place empty.
    faults.wrongAckFor = VexoPlusIO::kArchive;
    faults.ackValue = 0x00;
    M41Rig rig(ArchiveMemory(0), faults);
    EXPECT_FALSE(rig.device.ReadoutArchive());
    EXPECT_EQ(rig.device.GetErrorCode(), kInvalidByte);
    EXPECT_EQ(rig.device.GetDatafileCount(), 0);
    EXPECT_FALSE(rig.line.port->IsOpen());
}

TEST(M41, ACancelledArchiveRunKeepsTheArchivesReadBefore) {
    M41Rig rig(ArchiveMemory(4), {}, 4);
    for (std::uint8_t a = 0; a < 8; ++a)
        if (a != 4) rig.line.logger.SetArchive(a, ArchiveMemory(a));
    // Cancel is pressed once two archives have been read.
    rig.ui.cancelWhen = [&] { return rig.device.GetDatafileCount() == 2; };
    // A cancel returns true, as it does for a launch, and is told apart by the error code. The two
    // archives already complete, 4 and then 3, stay available, and nothing of a third is added.
    EXPECT_TRUE(rig.device.ReadoutArchive());
    EXPECT_EQ(rig.device.GetErrorCode(), kUserCancelled);
    ASSERT_EQ(rig.device.GetDatafileCount(), 2);
    EXPECT_EQ(rig.device.GetDatafile(0)->GetLoggerFile()->GetSerialNumber(), 304u);
    EXPECT_EQ(rig.device.GetDatafile(1)->GetLoggerFile()->GetSerialNumber(), 303u);
    EXPECT_EQ(rig.Heard().back(), VexoPlusIO::kSleep);
    EXPECT_FALSE(rig.line.port->IsOpen());
}

}  // namespace
}  // namespace pallix
