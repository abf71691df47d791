// The Lurkit family's launch end to end, on the classic link (type 2) and the optic link
// (types 3 and 5): the dialog is a script, the logger a simulated one on a virtual clock
// and a fixed calendar clock, and what reaches the logger's header is checked byte for
// byte and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <typeinfo>

#include "datamodel/ByteOrder.h"
#include "datamodel/DeviceError.h"
#include "datamodel/LurkitFile.h"
#include "devices/ClassicIO.h"
#include "devices/Lurkit.h"
#include "devices/OpticIO.h"
#include "devices/Vexo.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "sim/OpticLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using Choices = CLurkit::CLurkitLaunchChoices;
using Parameters = CLurkit::CLurkitLaunchParameters;
using test::ClassicImage;
using Bytes = std::vector<std::uint8_t>;

// 2023-11-14 22:13:20 UTC.
constexpr platform::CalTime kNow = 1'700'000'000;

// Temp in *F (5 * raw - 100, one decimal), then a channel whose value falls as the raw
// reading rises, then a second-section battery channel that is no unit.
std::vector<std::uint8_t> AscendingAndDescendingProgram() {
    test::ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("Neg").Op(0x8B).Unit("u").SectionEnd();
    p.Channel("Bat").Unit("V").SectionEnd();
    return p.Data();
}

// A Lurkit as it comes back from its last deployment.
ClassicImage Deployed(std::uint8_t type) {
    ClassicImage image(type, 1);
    image.Serial(31337)
        .Model("Lurkit Temp")
        .Description("Last winter")
        .Program(AscendingAndDescendingProgram())
        .StoredInterval(60)
        .LaunchFlags(0x10)  // unit choice 0
        .Alarms(180, 40)
        .Samples(test::RampSamples(300));
    return image;
}

// A Lurkit device with the link of its type, on a simulated line.
class LurkitRig {
  public:
    LurkitRig(std::uint8_t type, const Bytes& memory, const char* tz = "UTC0") : tz_(tz) {
        IOPort::ResetMilliseconds();
        std::unique_ptr<sim::SimPort> simPort;
        std::unique_ptr<ClassicIO> link;
        if (type == 2) {
            classic = std::make_unique<sim::ClassicLogger>(memory);
            simPort = std::make_unique<sim::SimPort>(clock, *classic);
            port = simPort.get();
            link = std::make_unique<ClassicIO>(std::move(simPort));
        } else {
            optic = std::make_unique<sim::OpticLogger>(memory);
            simPort = std::make_unique<sim::SimPort>(clock, *optic);
            port = simPort.get();
            link = std::make_unique<OpticIO>(std::move(simPort));
        }
        link->SetPort(1);
        device.SetIO(std::move(link));
        device.SetName("Lurkit");
        device.SetPort(1);
        device.SetNow([this] { return now; });
    }
    const Bytes& Memory() const { return classic ? classic->Memory() : optic->Memory(); }
    Bytes Header(std::size_t from, std::size_t to) const {
        return {Memory().begin() + static_cast<std::ptrdiff_t>(from),
                Memory().begin() + static_cast<std::ptrdiff_t>(to)};
    }
    int Launches() const { return classic ? classic->Launches() : optic->Launches(); }
    bool IsAsleep() {
        port->Deliver();
        return classic ? classic->IsAsleep() : optic->IsAsleep();
    }

  private:
    test::TzGuard tz_;

  public:
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    std::unique_ptr<sim::ClassicLogger> classic;
    std::unique_ptr<sim::OpticLogger> optic;
    sim::SimPort* port = nullptr;
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    CLurkit device;
    platform::CalTime now = kNow;
};

constexpr std::uint8_t kTypes[] = {2, 3, 5};

// What the next readout finds in the logger's header.
std::unique_ptr<LurkitFile> ReadBack(std::uint8_t type, const Bytes& memory,
                                     const char* tz = "UTC0") {
    LurkitRig rig(type, memory, tz);
    if (!rig.device.Readout() || rig.device.GetDatafileCount() != 1) return nullptr;
    auto image = std::make_unique<LurkitFile>();
    Bytes bytes = rig.device.GetDatafile(0)->GetRawBytes();
    if (image->ParseImage(bytes) != kDeviceOk) return nullptr;
    return image;
}

TEST(LurkitLaunch, TheDialogIsFilledFromTheLoggersHeader) {
    struct Case {
        const char* name;
        std::uint32_t delay;  // half-seconds
        std::uint8_t flags;
        int delayed;
        unsigned days;
        LaunchDateTime delayTime;
        int sampleType;
        int triggered;
    };
    const Case cases[] = {
        {"no delay", 0, 0x10, 0, 0, LaunchDateTime::TimeOfDay(0, 0, 0), 0, 0},
        // 3 days 04:05:06 and a half: the half-second is not shown.
        {"delay after a trigger", 2 * (3 * 86400 + 4 * 3600 + 5 * 60 + 6) + 1, 0x1E, 1, 3,
         LaunchDateTime::TimeOfDay(4, 5, 6), 3, 1},
        // Unit 1 descends: the header's maximum (1) shows as minimum (2).
        {"descending unit", 20, 0x22, 1, 0, LaunchDateTime::TimeOfDay(0, 0, 10), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t launched = 1'300'000'000;
        LurkitRig rig(
            3,
            Deployed(3).StartDelay(c.delay).LaunchFlags(c.flags).LaunchSeconds(launched).Build());
        Choices seen;
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& choices) {
            seen = dynamic_cast<Choices&>(choices);
            return kLaunchDlgCancel;
        };
        EXPECT_TRUE(rig.device.Launch());
        EXPECT_EQ(seen.description, "Last winter");
        EXPECT_EQ(seen.modelName, "Lurkit Temp");
        EXPECT_EQ(seen.serialNumber, 31337u);
        EXPECT_EQ(seen.interval, 60);
        EXPECT_EQ(seen.intervals.GetSize(), 50);
        EXPECT_EQ(seen.alarmHigh, 180);
        EXPECT_EQ(seen.alarmLow, 40);
        EXPECT_EQ(seen.delayedStart, c.delayed);
        EXPECT_EQ(seen.triggeredStart, c.triggered);
        EXPECT_EQ(seen.triggerDelayDays, c.days);
        EXPECT_EQ(seen.triggerDelayTime, c.delayTime);
        EXPECT_EQ(seen.sampleType, c.sampleType);
        // The start proposed is the last launch's.
        const LaunchDateTime last = LaunchDateTime::FromTime(launched + 315'532'800);
        EXPECT_EQ(seen.startDate, last);
        EXPECT_EQ(seen.startTime, last);
        EXPECT_EQ(rig.device.GetErrorCode(), kUserCancelled);
        EXPECT_EQ(rig.Launches(), 0);
    }
}

struct HeaderCase {
    const char* name;
    void (*choose)(Choices&);
    Bytes launchFields;  // header bytes 193 to 205
    std::string description;
};

LaunchDateTime DateOf(platform::CalTime t) { return LaunchDateTime::FromTime(t); }

TEST(LurkitLaunch, TheChoicesReachTheHeaderByteForByte) {
    const HeaderCase cases[] = {
        {"immediate start",
         [](Choices& c) {
             c.description = "Cold room";
             c.interval = 120.7;  // whole half-seconds only
             c.wrapAround = 1;
             c.unitIndex = 0;
             c.sampleType = CLurkit::kSampleAverage;
             c.alarmHigh = 200;
             c.alarmLow = 50;
             c.delayedStart = 0;
         },
         // Launch time from the 1980 epoch: now + 7 s, and half an interval on for the
         // first average; wrap count 0, interval 120, flags (unit 0, average, wrap),
         // alarms, no delay.
         {0x52, 0x85, 0x4B, 0x43, 0, 0x00, 0x78, 0x17, 200, 50, 0, 0, 0},
         "Cold room"},
        {"absolute start in an hour",
         [](Choices& c) {
             c.description = "Dock";
             c.unitIndex = 1;
             c.sampleType = CLurkit::kSampleMaximum;  // written as 2: unit 1 descends
             c.alarmHigh = 255;
             c.alarmLow = 1;
             c.delayedStart = 1;
             c.startDate = DateOf(kNow + 3600);
             c.startTime = DateOf(kNow + 3600);
         },
         // The delay is 2 * (3600 - 7) half-seconds; the launch time the chosen start, and
         // half an interval on for the first sample taken over an interval.
         {0x52, 0x85, 0x59, 0x2E, 0, 0x00, 0x3C, 0x24, 255, 1, 0x00, 0x1C, 0x12},
         "Dock"},
        {"start within seven seconds",
         [](Choices& c) {
             c.delayedStart = 1;
             c.startDate = DateOf(kNow + 7);
             c.startTime = DateOf(kNow + 7);
         },
         {0x52, 0x85, 0x4B, 0x07, 0, 0x00, 0x3C, 0x10, 180, 40, 0, 0, 0},
         "Last winter"},
        {"two days after a trigger",
         [](Choices& c) {
             c.sampleType = CLurkit::kSampleMinimum;
             c.delayedStart = 1;
             c.triggeredStart = 1;
             c.triggerDelayDays = 2;
             c.triggerDelayTime = LaunchDateTime::TimeOfDay(1, 2, 3);
             // Not used when triggered.
             c.startDate = DateOf(kNow + 3600);
         },
         {0x52, 0x87, 0xFC, 0xB0, 0, 0x00, 0x3C, 0x1C, 180, 40, 0x05, 0x63, 0x16},
         "Last winter"},
        {"97 days after a trigger",
         [](Choices& c) {
             c.delayedStart = 1;
             c.triggeredStart = 1;
             c.triggerDelayDays = 97;
             c.triggerDelayTime = LaunchDateTime::TimeOfDay(0, 0, 0);
         },
         {0x53, 0x05, 0x2C, 0x87, 0, 0x00, 0x3C, 0x18, 180, 40, 0xFF, 0xC3, 0x00},
         "Last winter"},
        {"triggered without delay",
         [](Choices& c) {
             c.delayedStart = 0;
             c.triggeredStart = 1;
             c.unitIndex = -1;
         },
         {0x52, 0x85, 0x4B, 0x07, 0, 0x00, 0x3C, 0x08, 180, 40, 0, 0, 0},
         "Last winter"},
    };
    for (const std::uint8_t type : kTypes) {
        for (const HeaderCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
            const Bytes original = Deployed(type).Build();
            LurkitRig rig(type, original);
            rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& choices) {
                c.choose(dynamic_cast<Choices&>(choices));
                return kLaunchDlgOk;
            };
            ASSERT_TRUE(rig.device.Launch());
            EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
            EXPECT_EQ(rig.Launches(), 1);
            EXPECT_EQ(rig.Header(193, 206), c.launchFields);
            Bytes description(41, 0);
            std::copy(c.description.begin(), c.description.end(), description.begin());
            EXPECT_EQ(rig.Header(206, 247), description);
            // Nothing below the launch fields was written. The classic logger starts a new
            // log, its end mark at the first sample; the simulated optic one keeps its data.
            EXPECT_TRUE(std::equal(original.begin(), original.begin() + 193, rig.Memory().begin()));
            if (type == 2) {
                EXPECT_EQ(rig.Memory()[247], 0x00);
                EXPECT_EQ(std::count(rig.Memory().begin() + 247, rig.Memory().end(), 0x00), 1);
            } else {
                EXPECT_TRUE(
                    std::equal(original.begin() + 247, original.end(), rig.Memory().begin() + 247));
            }
            ASSERT_EQ(rig.ui.runs.size(), 1u);
            EXPECT_EQ(rig.ui.runs[0].texts.description, "Lurkit Temp\nSerial Number: 31337");
            EXPECT_EQ(rig.ui.runs[0].texts.status, "Launching Lurkit...");

            // The next readout finds what was launched.
            const auto back = ReadBack(type, rig.Memory());
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetDescription(), c.description);
            EXPECT_EQ(back->GetAlarmHigh(), c.launchFields[8]);
            EXPECT_EQ(back->GetAlarmLow(), c.launchFields[9]);
            EXPECT_EQ(back->GetStartDelay(), GetU24BE(&c.launchFields[10]));
            // A stored "no unit" reads as the first.
            EXPECT_EQ(back->GetLaunchFlags() & 0x0F, c.launchFields[7] & 0x0F);
        }
    }
}

TEST(LurkitLaunch, ADelayAcrossADaylightSavingChangeIsMeasuredInRealTime) {
    struct Case {
        const char* name;
        LaunchDateTime now;
        LaunchDateTime start;
        platform::CalTime realSeconds;
    };
    const Case cases[] = {
        // Clocks go forward on 10 March 2024: 48 hours on the wall clock are 47 real ones.
        {"spring", {2024, 3, 9, 12, 0, 0}, {2024, 3, 11, 12, 0, 0}, 47 * 3600},
        // And back on 3 November 2024.
        {"autumn", {2024, 11, 2, 12, 0, 0}, {2024, 11, 4, 12, 0, 0}, 49 * 3600},
        {"no change", {2024, 6, 9, 12, 0, 0}, {2024, 6, 11, 12, 0, 0}, 48 * 3600},
    };
    for (const std::uint8_t type : {2, 5}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
            LurkitRig rig(type, Deployed(type).Build(), test::kEastern);
            rig.now = MakeTimeYMDHMSAutoDst(c.now.year, c.now.month, c.now.day, c.now.hour,
                                            c.now.minute, c.now.second);
            rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& choices) {
                auto& lurkit = dynamic_cast<Choices&>(choices);
                lurkit.delayedStart = 1;
                lurkit.startDate = c.start;
                lurkit.startTime = c.start;
                return kLaunchDlgOk;
            };
            ASSERT_TRUE(rig.device.Launch());
            const auto delay = static_cast<platform::CalTime>(GetU24BE(&rig.Memory()[203]));
            EXPECT_EQ(delay, 2 * (c.realSeconds - 7));
            // The launch keeps the chosen start as the logger's start.
            const platform::CalTime start = rig.now + c.realSeconds;
            EXPECT_EQ(rig.device.GetIO()->GetImage()->GetLaunchTime(), start);
            const auto& kept = dynamic_cast<const Parameters&>(*rig.device.GetLaunchParameters());
            EXPECT_EQ(kept.startTime, start);
            EXPECT_EQ(kept.delayedStart, 1);
            // The next readout finds the same start, on whichever side of the change.
            const auto back = ReadBack(type, rig.Memory(), test::kEastern);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetLaunchTime(), start);
        }
    }
}

TEST(LurkitLaunch, CancellingTheDialogLetsTheLoggerGoUnchanged) {
    for (const std::uint8_t type : kTypes) {
        SCOPED_TRACE(int{type});
        const Bytes memory = Deployed(type).Build();
        LurkitRig rig(type, memory);
        rig.device.GetLaunchParameters()->SetDescription("Kept");
        EXPECT_TRUE(rig.device.Launch());
        EXPECT_EQ(rig.device.GetErrorCode(), kUserCancelled);
        EXPECT_EQ(rig.Launches(), 0);
        EXPECT_EQ(rig.Header(0, memory.size()), memory);
        EXPECT_TRUE(rig.ui.runs.empty());
        EXPECT_TRUE(rig.IsAsleep());
        EXPECT_FALSE(rig.port->IsOpen());
        EXPECT_EQ(rig.device.GetLaunchParameters()->description, "Kept");
    }
}

TEST(LurkitLaunch, StoredParametersAreOfferedOnlyWhenAskedFor) {
    struct Case {
        const char* name;
        bool useStored;
        double interval;
        // What the dialog is offered.
        double offeredInterval;
        int offeredDelayed;
        int intervalCount;
    };
    const Case cases[] = {
        {"multiple launch", true, 180, 180, 1, 51},
        {"single launch", false, 180, 60, 0, 50},
        // What a cancelled first dialog of a multiple launch leaves: no choice at all.
        {"stored interval zero", true, 0, 60, 0, 50},
    };
    const platform::CalTime start = kNow + 86400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LurkitRig rig(2, Deployed(2).Build());
        Parameters stored;
        stored.SetDescription("Stored");
        stored.interval = c.interval;
        stored.wrapAround = 1;
        stored.delayedStart = 1;
        stored.triggeredStart = 0;
        stored.startTime = start;
        stored.triggerDelayDays = 5;
        stored.triggerDelayTime = LaunchDateTime::TimeOfDay(6, 7, 8);
        rig.device.SetLaunchParameters(stored);
        Choices seen;
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& choices) {
            seen = dynamic_cast<Choices&>(choices);
            return kLaunchDlgOk;
        };
        ASSERT_TRUE(rig.device.LaunchEx(c.useStored));
        EXPECT_EQ(seen.description, "Stored");
        EXPECT_EQ(seen.interval, c.offeredInterval);
        EXPECT_EQ(seen.delayedStart, c.offeredDelayed);
        ASSERT_EQ(seen.intervals.GetSize(), c.intervalCount);
        if (c.offeredDelayed) {
            EXPECT_EQ(seen.wrapAround, 1);
            EXPECT_EQ(seen.triggerDelayDays, 5u);
            EXPECT_EQ(seen.triggerDelayTime, LaunchDateTime::TimeOfDay(6, 7, 8));
            EXPECT_EQ(seen.startDate, LaunchDateTime::FromTime(start));
            EXPECT_EQ(seen.startTime, LaunchDateTime::FromTime(start));
            // A day away: a delay of a day less the launch's seven seconds.
            EXPECT_EQ(GetU24BE(&rig.Memory()[203]), 2u * (86400 - 7));
        }
        // Unit, sampling and alarms always come from the logger.
        EXPECT_EQ(seen.unitIndex, 0);
        EXPECT_EQ(seen.alarmHigh, 180);
    }
}

TEST(LurkitLaunch, ParametersOfAnotherModelAreRefused) {
    CLurkit device;
    EXPECT_THROW(device.SetLaunchParameters(CVexo::CVexoLaunchParameters()), std::bad_cast);
    Parameters stored;
    stored.SetDescription("Freezer");
    stored.interval = 240;
    stored.wrapAround = 1;
    stored.delayedStart = 1;
    stored.triggeredStart = 1;
    stored.startTime = kNow;
    stored.triggerDelayDays = 12;
    stored.triggerDelayTime = LaunchDateTime::TimeOfDay(1, 2, 3);
    device.SetLaunchParameters(stored);
    const auto copy = device.CloneLaunchParameters();
    const auto& same = dynamic_cast<const Parameters&>(*copy);
    EXPECT_EQ(same.description, "Freezer");
    EXPECT_EQ(same.interval, 240);
    EXPECT_EQ(same.wrapAround, 1);
    EXPECT_EQ(same.delayedStart, 1);
    EXPECT_EQ(same.triggeredStart, 1);
    EXPECT_EQ(same.startTime, kNow);
    EXPECT_EQ(same.triggerDelayDays, 12);
    EXPECT_EQ(same.triggerDelayTime, LaunchDateTime::TimeOfDay(1, 2, 3));
    CVexo vexo;
    EXPECT_THROW(vexo.SetLaunchParameters(stored), std::bad_cast);
}

}  // namespace
}  // namespace pallix
