// The state and event loggers' launches end to end: the dialog is a script, the logger a
// simulated one on a virtual clock with a fixed calendar "now", and what reaches the
// logger's header is checked byte for byte and read back by the next readout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <typeinfo>

#include "datamodel/ByteOrder.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "devices/Event.h"
#include "devices/State.h"
#include "devices/TimeStampIO.h"
#include "platform/Clock.h"
#include "sim/StampLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/sim/SimPort.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using platform::CalTime;
using test::ScriptedDeviceUi;
using test::TimeStampImage;
using StateChoices = CState::CStateLaunchChoices;
using EventChoices = CEvent::CEventLaunchChoices;
using Bytes = std::vector<std::uint8_t>;

// Turns a wall-clock time into a CalTime, with standard or daylight time chosen for that date. The
// result hangs on the process's time zone, so the tests call this only while a LaunchRig, with its
// TzGuard, is alive.
CalTime Local(int y, int mo, int d, int h, int mi, int s) {
    return MakeTimeYMDHMSAutoDst(y, mo, d, h, mi, s);
}

// The same kind of wall time as plain fields, with no zone applied. This is the form in which the
// dialog's choices hold a start.
LaunchDateTime Wall(int y, int mo, int d, int h, int mi, int s) { return {y, mo, d, h, mi, s}; }

// Record k carries 10 + 2k and a flag that is set for odd k, so the 30 records of a deployed
// logger run from 10 with the flag clear to 68 with it set.
std::vector<std::uint32_t> Records(std::uint32_t count) {
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < count; ++k)
        records.push_back(TimeStampImage::Record(10 + 2 * k, (k & 1) != 0));
    return records;
}

// Launched on 6 May 2023 at 08:30 EDT, back from the field with a few records.
TimeStampImage Deployed(std::uint8_t type) {
    TimeStampImage image(type, 1);
    // The launch seconds count wall-clock time from 1 January 1980: 15,831 days x 86,400 + 30,600
    // for 08:30 = 1,367,829,000. The tests that look at what the dialog is offered rely on the
    // values set here.
    image.Serial(31337)
        .Version(0x0102)
        .Model(type == 6 ? "Vexo State" : "Vexo Event")
        .InstrumentFlags(0x05)
        .Deployment(4)
        .LaunchSeconds(1367829000)
        .Description("Back door")
        .Records(Records(30));
    // Type 6 gets the two state texts, type 7 the event fields. The lockout counts half-seconds,
    // so 20 is the ten seconds the dialog later offers.
    if (type == 6) image.OpenText("Shut").CloseText("Ajar");
    if (type == 7) image.EventName("Rain").EventValue(0.25f).Lockout(20);
    return image;
}

// A device of either model on a simulated logger, with "now" fixed: 15 January 2024,
// 10:00 EST, unless a test moves it.
template <class Device>
class LaunchRig {
  public:
    // Builds the chain the device talks through: the device owns the link, the link owns the port,
    // and the port works on the rig's own clock and logger.
    explicit LaunchRig(const Bytes& memory, sim::StampFaults faults = {}) : logger(memory, faults) {
        // Local needs the zone set by tz. It is in force here because members are built before the
        // constructor's body runs.
        now = Local(2024, 1, 15, 10, 0, 0);
        // The millisecond count is static and would carry over from an earlier rig, while each rig
        // brings its own clock.
        IOPort::ResetMilliseconds();
        auto simPort = std::make_unique<sim::SimPort>(clock, logger);
        // Ownership moves into the link below, so the raw pointer has to be taken first. It is
        // good for as long as the device keeps that link.
        port = simPort.get();
        auto link = std::make_unique<TimeStampIO>(std::move(simPort));
        link->SetPort(1);
        device.SetIO(std::move(link));
        device.SetName("Vexo");
        device.SetPort(1);
        // Reads the member at each call, so a test can move now after the rig is built. The lambda
        // holds this, so a rig must stay where it was made.
        device.SetNow([this] { return now; });
    }
    // Copies the half-open range out of the logger's live memory: Header(52, 153) gives the 101
    // bytes 52 to 152.
    Bytes Header(std::size_t from, std::size_t to) const {
        return {logger.Memory().begin() + static_cast<long>(from),
                logger.Memory().begin() + static_cast<long>(to)};
    }

    // The order of the members matters. The zone comes first, and the clock and the logger precede
    // the device whose port uses them. The device, declared last, is destroyed first and takes its
    // port with it while the logger and the clock still exist.
    test::TzGuard tz{test::kEastern};
    CalTime now = 0;
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    sim::StampLogger logger;
    sim::SimPort* port = nullptr;
    ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    Device device;
};

// The next readout of the logger, as a data file's image.
template <class Device, class Image>
std::unique_ptr<CLoggerDatafile> ReadBack(const Bytes& memory, bool& ok) {
    // A second rig, nested in the caller's, with a device that knows nothing of the launch.
    // Whatever it reports can only have come from the memory passed in.
    LaunchRig<Device> rig(memory);
    ok = rig.device.Readout() && rig.device.GetDatafileCount() == 1;
    if (!ok) return nullptr;
    // The device owns its data files; copy the one read out.
    auto copy = std::make_unique<CLoggerDatafile>(rig.device.GetDatafile(0)->GetLoggerFile());
    // A file of the wrong type still comes back, but with ok false, so callers assert ok before
    // they use the pointer.
    ok = dynamic_cast<Image*>(copy->GetLoggerFile()) != nullptr;
    return copy;
}

// Header bytes 52 to 152 as the launch leaves them: the logger's own bytes with the
// launch's fields laid over them.
class HeaderBytes {
  public:
    // Needs at least 153 bytes of memory. Bytes that no later call covers keep the logger's old
    // value, so comparing the whole range also shows that the launch left those alone.
    explicit HeaderBytes(const Bytes& memory) : bytes_(memory.begin(), memory.begin() + 153) {}
    // Fills bytes 54 to 57, big-endian. For a delayed launch the caller passes the delayed start,
    // because the header holds the start itself and, apart from it, the time to wait.
    HeaderBytes& Launch(CalTime start) {
        // Seconds since the logger epoch as daylight time stood at the start.
        PutU32BE(static_cast<std::uint32_t>(start - GetLoggerEpochAt(start)), &bytes_[54]);
        return *this;
    }
    // Overwrites from the given byte on without a check of its own: the value must end by byte
    // 152.
    HeaderBytes& Put(std::size_t at, const Bytes& value) {
        std::copy(value.begin(), value.end(), bytes_.begin() + static_cast<long>(at));
        return *this;
    }
    // Clears the whole field before copying, so a remnant of an old, longer text would show up as
    // a difference. The text must be shorter than the field for a closing zero to remain: 40
    // characters in 41 bytes, 20 in 21.
    HeaderBytes& Text(std::size_t at, std::size_t size, const std::string& text) {
        std::fill_n(bytes_.begin() + static_cast<long>(at), size, 0);
        std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<long>(at));
        return *this;
    }
    Bytes From52() const { return {bytes_.begin() + 52, bytes_.end()}; }

  private:
    Bytes bytes_;
};

// One launch and the bytes it must produce. A delay of FF FF FF means none; otherwise the field
// holds 0xFFFFFF less the half-seconds to wait.
struct StateCase {
    const char* name;
    StateChoices choices;
    Bytes delay;         // 58-60
    // Wrap-around adds 0x80 and stealth 0x40 to the instrument's 0x15: both together give 0xD5,
    // stealth alone 0x55, wrap-around alone 0x95.
    std::uint8_t flags;  // 61: the instrument bits 0-5 (0x15), stealth, wrap-around
    // The start, from the rig's now.
    CalTime startAfter;
};

// Each case launches a fresh logger with the same memory, compares its header with the old one
// plus the expected fields, and then reads the result out through a second device. The first half
// catches a wrong layout, the second a layout the reader does not share.
TEST(StateLaunch, TheChoicesReachHeaderBytes52To152) {
    const Bytes memory = Deployed(6).Build();
    // The one start serves as both date and time, which the choices keep in separate fields.
    auto choices = [](std::string description, std::string open, std::string close, int wrap,
                      int stealth, int delayed, LaunchDateTime start) {
        StateChoices c;
        c.description = std::move(description);
        c.openText = std::move(open);
        c.closeText = std::move(close);
        c.wrapAround = wrap;
        c.stealthMode = stealth;
        c.delayedStart = delayed;
        c.startDate = start;
        c.startTime = start;
        return c;
    };
    // Handed to undelayed cases too: with delayedStart 0 it must be ignored, and the launch starts
    // 7 seconds after now.
    const LaunchDateTime anHourLater = Wall(2024, 1, 15, 11, 0, 0);
    // The wait is counted from 7 seconds after now, where an undelayed launch begins. Eight
    // seconds therefore leave 2 x (8 - 7) = 2 half-seconds, stored as 0xFFFFFF - 2 = FF FF FD. The
    // last case fills each text to its full length and ends one with a byte beyond ASCII, which
    // must arrive unchanged.
    const StateCase cases[] = {
        {"at once",
         choices("Back door", "Shut", "Ajar", 0, 0, 0, anHourLater),
         {0xFF, 0xFF, 0xFF},
         0x15,
         7},
        {"wrap and stealth",
         choices("", "Open", "Closed", 1, 1, 0, anHourLater),
         {0xFF, 0xFF, 0xFF},
         0xD5,
         7},
        // 2 x (3600 - 7) = 7186 half-seconds, stored as 0xFFFFFF - 7186.
        {"an hour later",
         choices("Cellar", "Dry", "Flooded", 0, 1, 1, anHourLater),
         {0xFF, 0xE3, 0xED},
         0x55,
         3600},
        // Seven seconds away is the launch's own start: no delay.
        {"seven seconds",
         choices("x", "0", "1", 1, 0, 1, Wall(2024, 1, 15, 10, 0, 7)),
         {0xFF, 0xFF, 0xFF},
         0x95,
         7},
        {"eight seconds",
         choices("x", "0", "1", 0, 0, 1, Wall(2024, 1, 15, 10, 0, 8)),
         {0xFF, 0xFF, 0xFD},
         0x15,
         8},
        {"twenty characters",
         choices(std::string(40, 'd'), std::string(20, 'o'), std::string(19, 'c') + "\xE9", 0, 0, 0,
                 anHourLater),
         {0xFF, 0xFF, 0xFF},
         0x15,
         7},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchRig<CState> rig(memory);
        // Runs inside Launch in place of the dialog, so the case and the rig it refers to are
        // still alive. What it leaves in offered is what the device launches with.
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& offered) {
            auto& state = dynamic_cast<StateChoices&>(offered);
            // The case has no model name and the assignment replaces the whole struct, so the name
            // the device filled in is saved and put back.
            const std::string model = state.modelName;
            state = c.choices;
            state.modelName = model;
            return kLaunchDlgOk;
        };
        ASSERT_TRUE(rig.device.Launch());
        EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
        EXPECT_EQ(rig.logger.Launches(), 1);
        // Bytes 52, 53, 62, 63 and 150 to 152 are not laid over and must come through as they
        // were. The three text fields follow one another and end at 107, 128 and 149.
        const HeaderBytes expected = HeaderBytes(memory)
                                         .Launch(rig.now + c.startAfter)
                                         .Put(58, c.delay)
                                         .Put(61, {c.flags})
                                         .Put(64, {0, 0, 0})
                                         .Text(67, 41, c.choices.description)
                                         .Text(108, 21, c.choices.openText)
                                         .Text(129, 21, c.choices.closeText);
        EXPECT_EQ(rig.Header(52, 153), expected.From52());
        // Nothing else was written.
        EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 54, rig.logger.Memory().begin()));
        EXPECT_EQ(rig.ui.runs.at(0).texts.description, "Vexo State\nSerial Number: 31337");

        // The next readout finds what was launched.
        bool ok = false;
        const auto back = ReadBack<CState, TimeStampStateFile>(rig.logger.Memory(), ok);
        ASSERT_TRUE(ok);
        auto& image = dynamic_cast<TimeStampStateFile&>(*back->GetLoggerFile());
        EXPECT_EQ(image.GetDescription(), c.choices.description);
        EXPECT_EQ(image.GetOpenText(), c.choices.openText);
        EXPECT_EQ(image.GetCloseText(), c.choices.closeText);
        EXPECT_EQ(image.IsWrapEnabled(), c.choices.wrapAround != 0);
        EXPECT_EQ(image.IsStealthMode(), c.choices.stealthMode != 0);
        // Holds for the delayed cases as well: what is read back is the chosen start, such as now
        // + 3600, and not the moment of launching.
        EXPECT_EQ(image.GetLaunchTime(), rig.now + c.startAfter);
        EXPECT_EQ(image.GetSampleCount(), 0u);
        EXPECT_EQ(back->GetDeployment(), 4);
    }
}

// No start is listed because none of these cases is delayed: each begins 7 seconds after now. The
// lockout is held as 0xFFFF less its half-seconds, so FF FF is no lockout, and the event value as
// a big-endian IEEE single.
struct EventCase {
    const char* name;
    EventChoices choices;
    Bytes delay;         // 58-60
    std::uint8_t flags;  // 61
    Bytes lockout;       // 62-63
    Bytes value;         // 149-152
};

TEST(EventLaunch, TheChoicesReachHeaderBytes52To152) {
    const Bytes memory = Deployed(7).Build();
    auto choices = [](std::string name, float value, int wrap, int stealth, int lockout,
                      LaunchDateTime lockoutTime) {
        EventChoices c;
        // Has to come before the next line, which moves name away.
        c.description = "Gauge " + name;
        c.eventName = std::move(name);
        c.eventValue = value;
        c.wrapAround = wrap;
        c.stealthMode = stealth;
        c.lockout = lockout;
        c.lockoutTime = lockoutTime;
        return c;
    };
    // -2.25 is -1.125 x 2, so the single has its sign set, an exponent of 127 + 1 = 128 and a
    // fraction of 0.125: C0 10 00 00. In the first case the lockout is off, so its five seconds
    // must not reach the header. One second is 2 half-seconds: 0xFFFF - 2 = FF FD.
    const EventCase cases[] = {
        {"half a unit",
         choices("Tip", 0.5f, 0, 0, 0, LaunchDateTime::TimeOfDay(0, 0, 5)),
         {0xFF, 0xFF, 0xFF},
         0x15,
         {0xFF, 0xFF},
         {0x3F, 0x00, 0x00, 0x00}},
        // Ten seconds: 20 half-seconds, stored as 0xFFFF - 20.
        {"ten-second lockout",
         choices("Pulse", -2.25f, 1, 0, 1, LaunchDateTime::TimeOfDay(0, 0, 10)),
         {0xFF, 0xFF, 0xFF},
         0x95,
         {0xFF, 0xEB},
         {0xC0, 0x10, 0x00, 0x00}},
        // Nine hours: 64,800 half-seconds, the most the dialog allows.
        {"nine-hour lockout",
         choices("Door", 1.0f, 1, 1, 1, LaunchDateTime::TimeOfDay(9, 0, 0)),
         {0xFF, 0xFF, 0xFF},
         0xD5,
         {0x02, 0xDF},
         {0x3F, 0x80, 0x00, 0x00}},
        {"one second",
         choices("Count", 3.0e38f, 0, 1, 1, LaunchDateTime::TimeOfDay(0, 0, 1)),
         {0xFF, 0xFF, 0xFF},
         0x55,
         {0xFF, 0xFD},
         {0x7F, 0x61, 0xB1, 0xE6}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchRig<CEvent> rig(memory);
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& offered) {
            dynamic_cast<EventChoices&>(offered) = c.choices;
            return kLaunchDlgOk;
        };
        ASSERT_TRUE(rig.device.Launch());
        EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
        EXPECT_EQ(rig.logger.Launches(), 1);
        // Only bytes 52 and 53 remain from the old header here: the event name ends at 148 and the
        // value takes 149 to 152.
        const HeaderBytes expected = HeaderBytes(memory)
                                         .Launch(rig.now + 7)
                                         .Put(58, c.delay)
                                         .Put(61, {c.flags})
                                         .Put(62, c.lockout)
                                         .Put(64, {0, 0, 0})
                                         .Text(67, 41, c.choices.description)
                                         .Text(108, 41, c.choices.eventName)
                                         .Put(149, c.value);
        EXPECT_EQ(rig.Header(52, 153), expected.From52());

        bool ok = false;
        const auto back = ReadBack<CEvent, TimeStampEventFile>(rig.logger.Memory(), ok);
        ASSERT_TRUE(ok);
        auto& image = dynamic_cast<TimeStampEventFile&>(*back->GetLoggerFile());
        EXPECT_EQ(image.GetEventName(), c.choices.eventName);
        EXPECT_EQ(image.GetEventValue(), c.choices.eventValue);
        // For a 16-bit number, XOR with 0xFFFF equals subtracting it from 0xFFFF: 0xFFEB gives
        // back 20 half-seconds.
        EXPECT_EQ(image.GetLockout(), c.choices.lockout ? GetU16BE(c.lockout.data()) ^ 0xFFFF : 0);
        EXPECT_EQ(image.GetLaunchTime(), rig.now + 7);

        // What was launched is kept for the next logger of a multiple launch.
        const auto kept = rig.device.CloneLaunchParameters();
        const auto& parameters = dynamic_cast<const CEvent::CEventLaunchParameters&>(*kept);
        EXPECT_EQ(parameters.eventName, c.choices.eventName);
        // The parameters hold a double where the choices hold a float. Widening is exact, so plain
        // equality is right even for 3.0e38.
        EXPECT_EQ(parameters.eventValue, static_cast<double>(c.choices.eventValue));
        EXPECT_EQ(parameters.lockout, c.choices.lockout);
        EXPECT_EQ(parameters.lockoutTime, c.choices.lockoutTime);
        // Without a delay no start is kept, so the next logger does not inherit this one's launch
        // time.
        EXPECT_EQ(parameters.startTime, 0);
    }
}

TEST(EventLaunch, ADelayAcrossTheSpringChangeIsMeasuredInRealTime) {
    // Saturday noon EST; the start is Sunday noon EDT, 23 hours later.
    LaunchRig<CEvent> rig(Deployed(7).Build());
    rig.now = Local(2024, 3, 9, 12, 0, 0);
    const LaunchDateTime sundayNoon = Wall(2024, 3, 10, 12, 0, 0);
    rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& offered) {
        auto& event = dynamic_cast<EventChoices&>(offered);
        event.delayedStart = 1;
        event.startDate = sundayNoon;
        // The day comes from startDate and only the time of day from startTime, so the date given
        // here must have no effect.
        event.startTime = Wall(1999, 12, 31, 12, 0, 0);
        return kLaunchDlgOk;
    };
    ASSERT_TRUE(rig.device.Launch());
    // Noon to noon is 24 hours on the wall clock but 23 in real time, as the night skips an hour.
    // The assertion below confirms this with the calendar code before the header is judged by it.
    const CalTime start = rig.now + 23 * 3600;
    ASSERT_EQ(start, Local(2024, 3, 10, 12, 0, 0));
    // 2 x (82,800 - 7) = 165,586 half-seconds; measured against standard time it would be
    // an hour more, and the logger would start at 13:00.
    EXPECT_EQ(rig.Header(58, 61), (Bytes{0xFD, 0x79, 0x2D}));
    // Turns the header back into a start: 165,586 / 2 = 82,793 seconds, plus 7, is 82,800, or 23
    // hours.
    const std::uint32_t delay = 0xFFFFFFu - GetU24BE(&rig.logger.Memory()[58]);
    EXPECT_EQ(rig.now + 7 + delay / 2, start);

    bool ok = false;
    const auto back = ReadBack<CEvent, TimeStampEventFile>(rig.logger.Memory(), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->GetLoggerFile()->GetLaunchTime(), start);
    const auto kept = rig.device.CloneLaunchParameters();
    EXPECT_EQ(dynamic_cast<const CEvent::CEventLaunchParameters&>(*kept).startTime, start);
}

TEST(StateLaunch, ADelayAcrossTheAutumnChangeIsMeasuredInRealTime) {
    // Saturday 3 November 2024 22:00 EDT; the start is Sunday 09:00 EST, 12 hours later.
    LaunchRig<CState> rig(Deployed(6).Build());
    // From 22:00 to 09:00 is 11 hours on the wall clock; the hour repeated in the night makes it
    // 12 in real time.
    rig.now = Local(2024, 11, 2, 22, 0, 0);
    rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& offered) {
        auto& state = dynamic_cast<StateChoices&>(offered);
        state.delayedStart = 1;
        state.startDate = state.startTime = Wall(2024, 11, 3, 9, 0, 0);
        return kLaunchDlgOk;
    };
    ASSERT_TRUE(rig.device.Launch());
    const CalTime start = rig.now + 12 * 3600;
    const std::uint32_t delay = 0xFFFFFFu - GetU24BE(&rig.logger.Memory()[58]);
    // 2 x (43,200 - 7) = 86,386 half-seconds. A wait taken from the wall clock would be 7,200
    // half-seconds short.
    EXPECT_EQ(delay, 2u * (12 * 3600 - 7));
    bool ok = false;
    const auto back = ReadBack<CState, TimeStampStateFile>(rig.logger.Memory(), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->GetLoggerFile()->GetLaunchTime(), start);
}

TEST(StateLaunch, TheDialogIsFilledFromTheLoggersHeader) {
    // A logger whose last launch was delayed, with wrap-around and stealth mode.
    const Bytes memory = Deployed(6).StartDelay(100).StatusFlags(0xC0).Build();
    LaunchRig<CState> rig(memory);
    StateChoices seen;
    rig.ui.launchScript = [&](CDevice& device, LoggerFile& image, LaunchChoices& offered) {
        EXPECT_EQ(&device, &rig.device);
        EXPECT_EQ(&image, rig.device.GetFile());
        // Copied out so that the offer can be checked once Launch has returned.
        seen = dynamic_cast<StateChoices&>(offered);
        return kLaunchDlgCancel;
    };
    // Launch returns true for a cancelled dialog too. Only the error code tells this from a launch
    // that was carried out.
    EXPECT_TRUE(rig.device.Launch());
    EXPECT_EQ(rig.device.GetErrorCode(), kUserCancelled);
    EXPECT_EQ(seen.description, "Back door");
    EXPECT_EQ(seen.modelName, "Vexo State");
    EXPECT_EQ(seen.serialNumber, 31337u);
    // Deployment 4 starts deployment 5.
    EXPECT_EQ(seen.deployment, 5u);
    EXPECT_EQ(seen.openText, "Shut");
    EXPECT_EQ(seen.closeText, "Ajar");
    EXPECT_EQ(seen.wrapAround, 1);
    EXPECT_EQ(seen.stealthMode, 1);
    EXPECT_EQ(seen.delayedStart, 1);
    // The last launch, 1367829000 seconds after 1 January 1980 in daylight time.
    EXPECT_EQ(seen.startDate, Wall(2023, 5, 6, 8, 30, 0));
    EXPECT_EQ(seen.startTime, seen.startDate);
    // Cancelled, the logger is let go unchanged.
    EXPECT_EQ(rig.logger.Launches(), 0);
    EXPECT_EQ(rig.Header(0, memory.size()), memory);
    // Lets the simulated port pass on what the host wrote last, before the logger's record of it
    // is looked at.
    rig.port->Deliver();
    EXPECT_EQ(rig.logger.Heard().back(), TimeStampIO::kSleep);
    EXPECT_EQ(rig.device.GetFile(), nullptr);
    EXPECT_EQ(rig.ui.events,
              (std::vector<std::string>{"close connect progress", "launch dialog", "reminder"}));
}

TEST(EventLaunch, TheDialogIsFilledFromTheLoggersHeader) {
    // The header's half-seconds and what the dialog must offer for them: 20 becomes ten seconds
    // with the lockout on, while 0 becomes a lockout that is off, with one second as its time.
    struct Case {
        std::uint16_t lockout;
        int offered;
        LaunchDateTime time;
    };
    // 65,535 half-seconds: 9:06:07 and a half, split as the duration code splits it.
    for (const Case c : {Case{20, 1, LaunchDateTime::TimeOfDay(0, 0, 10)},
                         Case{0, 0, LaunchDateTime::TimeOfDay(0, 0, 1)},
                         Case{65535, 1, LaunchDateTime::TimeOfDay(9, 6, 7)}}) {
        SCOPED_TRACE(c.lockout);
        LaunchRig<CEvent> rig(Deployed(7).Lockout(c.lockout).Build());
        EventChoices seen;
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& offered) {
            seen = dynamic_cast<EventChoices&>(offered);
            return kLaunchDlgCancel;
        };
        EXPECT_TRUE(rig.device.Launch());
        EXPECT_EQ(seen.eventName, "Rain");
        EXPECT_EQ(seen.eventValue, 0.25f);
        EXPECT_EQ(seen.deployment, 5u);
        EXPECT_EQ(seen.delayedStart, 0);
        EXPECT_EQ(seen.wrapAround, 0);
        EXPECT_EQ(seen.lockout, c.offered);
        EXPECT_EQ(seen.lockoutTime, c.time);
    }
}

TEST(EventLaunch, StoredParametersAreOfferedOnlyWhenAskedFor) {
    CEvent::CEventLaunchParameters stored;
    stored.SetDescription("Stored");
    stored.eventName = "Flush";
    // A double that a float cannot hold exactly: the offer is expected to be the rounded 1.1f.
    stored.eventValue = 1.1;
    stored.wrapAround = 1;
    stored.stealthMode = 1;
    stored.delayedStart = 1;
    stored.lockout = 0;
    stored.lockoutTime = LaunchDateTime::TimeOfDay(2, 0, 0);
    for (const bool useStored : {true, false}) {
        SCOPED_TRACE(useStored);
        LaunchRig<CEvent> rig(Deployed(7).Build());
        // Set inside the loop because Local needs the rig's time zone.
        stored.startTime = Local(2024, 2, 1, 6, 30, 0);
        rig.device.SetLaunchParameters(stored);
        EventChoices seen;
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& offered) {
            seen = dynamic_cast<EventChoices&>(offered);
            return kLaunchDlgCancel;
        };
        EXPECT_TRUE(rig.device.LaunchEx(useStored));
        // The description is the one thing taken without being asked.
        EXPECT_EQ(seen.description, "Stored");
        EXPECT_EQ(seen.eventName, useStored ? "Flush" : "Rain");
        EXPECT_EQ(seen.eventValue, useStored ? 1.1f : 0.25f);
        EXPECT_EQ(seen.stealthMode, useStored ? 1 : 0);
        EXPECT_EQ(seen.delayedStart, useStored ? 1 : 0);
        // Without a lockout the shortest one is offered.
        EXPECT_EQ(seen.lockout, useStored ? 0 : 1);
        // The stored two hours are not offered, since the stored lockout is off. Unasked, the ten
        // seconds come from the header's 20 half-seconds.
        EXPECT_EQ(seen.lockoutTime, LaunchDateTime::TimeOfDay(0, 0, useStored ? 1 : 10));
        EXPECT_EQ(seen.startDate,
                  useStored ? Wall(2024, 2, 1, 6, 30, 0) : Wall(2023, 5, 6, 8, 30, 0));
    }
    // What a cancelled first dialog of a multiple launch leaves has no start: now is offered.
    LaunchRig<CState> rig(Deployed(6).Build());
    rig.device.SetLaunchParameters(CState::CStateLaunchParameters());
    StateChoices seen;
    rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& offered) {
        seen = dynamic_cast<StateChoices&>(offered);
        return kLaunchDlgCancel;
    };
    EXPECT_TRUE(rig.device.LaunchEx(true));
    EXPECT_EQ(seen.startDate, Wall(2024, 1, 15, 10, 0, 0));
    EXPECT_EQ(seen.openText, "");
}

// State and event parameters share a base class, so a mix-up compiles and shows only at run time,
// as a bad_cast. No link is needed, since nothing here talks to a logger.
TEST(TimeStampLaunch, ParametersOfAnotherModelAreRefused) {
    CState state;
    CEvent event;
    EXPECT_THROW(state.SetLaunchParameters(*event.CloneLaunchParameters()), std::bad_cast);
    EXPECT_THROW(event.SetLaunchParameters(*state.CloneLaunchParameters()), std::bad_cast);
    CState::CStateLaunchParameters stored;
    stored.SetDescription("Vault");
    stored.openText = "A";
    stored.closeText = "B";
    stored.wrapAround = stored.stealthMode = stored.delayedStart = 1;
    stored.startTime = 1234567890;
    state.SetLaunchParameters(stored);
    // Comes back through a base pointer but must still be the state type, with the fields only
    // that type has.
    const auto copy = state.CloneLaunchParameters();
    const auto& same = dynamic_cast<const CState::CStateLaunchParameters&>(*copy);
    EXPECT_EQ(same.description, "Vault");
    EXPECT_EQ(same.closeText, "B");
    EXPECT_EQ(same.delayedStart, 1);
    EXPECT_EQ(same.startTime, 1234567890);
}

TEST(TimeStampLaunch, AFailingHeaderWriteIsNoSuccess) {
    sim::StampFaults faults;
    faults.wrongLaunchEcho = 50;
    LaunchRig<CEvent> rig(Deployed(7).Build(), faults);
    // Accepts the offer as it stands, so the failure can only come from the writing.
    rig.ui.launchScript = [](CDevice&, LoggerFile&, LaunchChoices&) { return kLaunchDlgOk; };
    // Unlike a cancelled dialog, a failed write returns false. The logger is still put to sleep
    // and the port closed.
    EXPECT_FALSE(rig.device.Launch());
    EXPECT_EQ(rig.device.GetErrorCode(), kNoEchoByte);
    EXPECT_EQ(rig.logger.Launches(), 0);
    rig.port->Deliver();
    EXPECT_EQ(rig.logger.Heard().back(), TimeStampIO::kSleep);
    EXPECT_FALSE(rig.port->IsOpen());
}

TEST(TimeStampReadout, TheProgressShowsTheBatteryTheLoggerReports) {
    for (const bool battery : {true, false}) {
        SCOPED_TRACE(battery);
        LaunchRig<CState> rig(Deployed(6).Build());
        rig.logger.SetStatus(true, battery);
        ASSERT_TRUE(rig.device.Readout());
        // Asserted before the element is used, since indexing an empty vector is undefined.
        ASSERT_EQ(rig.ui.runs.size(), 1u);
        EXPECT_EQ(rig.ui.runs[0].texts.status, std::string("Offloading... [Battery Status: ") +
                                                   (battery ? "Good" : "Bad") + "]");
        EXPECT_EQ(rig.ui.runs[0].texts.description, "Connected to Vexo #31337 on Port: 1");
        ASSERT_EQ(rig.device.GetDatafileCount(), 1);
        EXPECT_EQ(rig.device.GetDatafile(0)->GetLoggerFile()->GetSampleCount(), 30u);
    }
    // A logger that does not answer the status request still reads out.
    sim::StampFaults faults;
    // Without a status the battery part is left out of the text, and the readout goes on.
    faults.statusNeverReady = true;
    LaunchRig<CEvent> rig(Deployed(7).Build(), faults);
    ASSERT_TRUE(rig.device.Readout());
    EXPECT_EQ(rig.ui.runs.at(0).texts.status, "Offloading...");
    EXPECT_EQ(rig.device.GetDatafileCount(), 1);
}

}  // namespace
}  // namespace pallix
