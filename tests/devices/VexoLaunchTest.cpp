// The classic logger's launch end to end: the dialog is a script, the logger a simulated
// one on a virtual clock, and what reaches the logger's header is checked byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <typeinfo>

#include "datamodel/DeviceError.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFile.h"
#include "devices/ClassicIO.h"
#include "devices/Vexo.h"
#include "platform/Clock.h"
#include "platform/LocalTime.h"
#include "sim/ClassicLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/devices/ScriptedIO.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using Choices = CVexo::CVexoLaunchChoices;
using Parameters = CVexo::CVexoLaunchParameters;
using test::ClassicImage;
using test::ScriptedDeviceUi;

// Temp in *F (5 * raw - 100, one decimal) and in C (the raw byte), then a second-section
// battery channel that is no unit.
std::vector<std::uint8_t> TwoUnitProgram() {
    test::ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("Temp").Unit("C").SectionEnd();
    p.Channel("Bat").Unit("V").SectionEnd();
    return p.Data();
}

// A logger as it comes back from its last deployment: a ramp of samples, wrap-around off,
// and the launch flags' other bits set so that the launch shows it clears them.
ClassicImage Deployed() {
    ClassicImage image(1, 1);
    image.Serial(90210)
        .Model("Vexo Temp")
        .Description("Last summer")
        .Program(TwoUnitProgram())
        .StoredInterval(60)
        .LaunchFlags(0x2E)  // unit choice 1, triggered start, multiple sampling 3
        .Samples(test::RampSamples(300));
    return image;
}

class VexoRig {
  public:
    explicit VexoRig(const std::vector<std::uint8_t>& memory, sim::ClassicFaults faults = {})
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
    const std::vector<std::uint8_t>& Heard() {
        port->Deliver();
        return logger.Heard();
    }
    std::vector<std::uint8_t> Header(std::size_t from, std::size_t to) const {
        return {logger.Memory().begin() + from, logger.Memory().begin() + to};
    }

    test::TzGuard tz{"UTC0"};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    sim::ClassicLogger logger;
    sim::SimPort* port = nullptr;
    ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    CVexo device;
};

// What the next readout of the logger finds.
struct Launched {
    std::string description;
    std::uint32_t interval = 0;
    bool wrap = false;
    int unit = -1;
    platform::CalTime start = 0;
};

std::optional<Launched> ReadBack(const std::vector<std::uint8_t>& memory) {
    VexoRig rig(memory);
    if (!rig.device.Readout() || rig.device.GetDatafileCount() != 1) return std::nullopt;
    auto& image = dynamic_cast<StdLoggerFile&>(*rig.device.GetDatafile(0)->GetLoggerFile());
    return Launched{image.GetDescription(), image.GetInterval(), image.IsWrapEnabled(),
                    image.GetUnitChoice(), image.GetLaunchTime()};
}

TEST(VexoLaunch, TheDialogIsFilledFromTheLoggersHeader) {
    VexoRig rig(Deployed().Build());
    Choices seen;
    rig.ui.launchScript = [&](CDevice& device, LoggerFile& image, LaunchChoices& choices) {
        EXPECT_EQ(&device, &rig.device);
        EXPECT_EQ(&image, rig.device.GetFile());
        seen = dynamic_cast<Choices&>(choices);
        return kLaunchDlgCancel;
    };
    EXPECT_TRUE(rig.device.Launch());
    EXPECT_EQ(seen.description, "Last summer");
    EXPECT_EQ(seen.modelName, "Vexo Temp");
    EXPECT_EQ(seen.serialNumber, 90210u);
    EXPECT_EQ(seen.interval, 60);
    EXPECT_EQ(seen.wrapAround, 0);
    EXPECT_EQ(seen.unitIndex, 1);
    EXPECT_EQ(seen.intervals.GetSize(), 50);
    EXPECT_EQ(rig.ui.events,
              (std::vector<std::string>{"close connect progress", "launch dialog", "reminder"}));
}

TEST(VexoLaunch, TheChoicesReachTheHeaderByteForByte) {
    struct Case {
        const char* name;
        double interval;
        int unit;
        int wrap;
        std::string description;
        std::vector<std::uint8_t> intervalBytes;  // 193-194
        std::uint8_t flags;                       // 195
    };
    const Case cases[] = {
        {"standard interval", 120, 0, 0, "Cold room 4", {0x00, 0x78}, 0x10},
        // Whole half-seconds only.
        {"custom interval", 5400.9, 1, 1, "Dock", {0x15, 0x18}, 0x21},
        // A low byte of 0 is stored 256 lower.
        {"eight hours", 57600, 0, 1, "Truck", {0xE0, 0x00}, 0x11},
        {"no unit selected", 2, -1, 0, "", {0x00, 0x02}, 0x00},
        {"forty characters", 7200, 1, 0, std::string(39, 'x') + "\xE9", {0x1C, 0x20}, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VexoRig rig(Deployed().Build());
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& choices) {
            auto& classic = dynamic_cast<Choices&>(choices);
            classic.interval = c.interval;
            classic.unitIndex = c.unit;
            classic.wrapAround = c.wrap;
            classic.description = c.description;
            return kLaunchDlgOk;
        };
        const platform::CalTime before = platform::TimeNow();
        ASSERT_TRUE(rig.device.Launch());
        const platform::CalTime after = platform::TimeNow();
        EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
        EXPECT_EQ(rig.logger.Launches(), 1);
        EXPECT_EQ(rig.Header(193, 195), c.intervalBytes);
        // Triggered start and multiple sampling are cleared by every classic launch.
        EXPECT_EQ(rig.logger.Memory()[195], c.flags);
        std::vector<std::uint8_t> description(41, 0);
        std::copy(c.description.begin(), c.description.end(), description.begin());
        EXPECT_EQ(rig.Header(206, 247), description);
        // The wrap count starts again.
        EXPECT_EQ(rig.Header(200, 202), (std::vector<std::uint8_t>{0, 0}));
        // Nothing below the launch fields was written.
        const auto original = Deployed().Build();
        EXPECT_TRUE(
            std::equal(original.begin(), original.begin() + 193, rig.logger.Memory().begin()));
        // The device keeps what was launched for a multiple launch.
        const auto kept = rig.device.CloneLaunchParameters();
        const auto& parameters = dynamic_cast<const Parameters&>(*kept);
        EXPECT_EQ(parameters.description, c.description);
        EXPECT_EQ(parameters.interval, c.interval);
        EXPECT_EQ(parameters.wrapAround, c.wrap);
        ASSERT_EQ(rig.ui.runs.size(), 1u);
        EXPECT_FALSE(rig.ui.runs[0].cancellable);
        EXPECT_EQ(rig.ui.runs[0].texts.description, "Vexo Temp\nSerial Number: 90210");

        // The next readout finds what was launched, starting seven seconds after the launch.
        const auto launched = ReadBack(rig.logger.Memory());
        ASSERT_TRUE(launched.has_value());
        EXPECT_EQ(launched->description, c.description);
        EXPECT_EQ(launched->interval, static_cast<std::uint32_t>(c.interval));
        EXPECT_EQ(launched->wrap, c.wrap != 0);
        // No unit at all reads as the first.
        EXPECT_EQ(launched->unit, c.unit < 0 ? 0 : c.unit);
        EXPECT_GE(launched->start, before + 7);
        EXPECT_LE(launched->start, after + 7);
    }
}

TEST(VexoLaunch, CancellingTheDialogLetsTheLoggerGoUnchanged) {
    const auto memory = Deployed().Build();
    VexoRig rig(memory);
    rig.device.GetLaunchParameters()->SetDescription("Kept");
    EXPECT_TRUE(rig.device.Launch());
    EXPECT_EQ(rig.device.GetErrorCode(), kUserCancelled);
    EXPECT_EQ(rig.logger.Launches(), 0);
    EXPECT_EQ(rig.Header(0, memory.size()), memory);
    EXPECT_TRUE(rig.ui.runs.empty());
    EXPECT_TRUE(rig.ui.errorsShown.empty());
    EXPECT_EQ(rig.Heard().back(), ClassicIO::kSleep);
    EXPECT_TRUE(rig.logger.IsAsleep());
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_EQ(rig.device.GetFile(), nullptr);
    // A cancelled launch keeps the parameters as they were.
    EXPECT_EQ(rig.device.GetLaunchParameters()->description, "Kept");
}

TEST(VexoLaunch, EveryFailureHasACodeTheErrorDialogCanName) {
    struct Case {
        const char* name;
        int code;
        // Makes the device to launch; the rig's own when null.
        std::function<void(CVexo&)> setUp;
        bool dialog;
    };
    const Case cases[] = {
        {"no link", kPortError, [](CVexo& d) { d.SetIO(nullptr); }, false},
        {"port missing", kPortError, nullptr, false},
        {"link keeps no image", kOutOfMemory,
         [](CVexo& d) { d.SetIO(std::make_unique<test::ScriptedIO>()); }, false},
        {"not a standard header", kUnsupportedModel,
         [](CVexo& d) {
             auto link = std::make_unique<test::ScriptedIO>();
             link->HoldImage(std::make_unique<TimeStampStateFile>());
             d.SetIO(std::move(link));
         },
         false},
        {"launch not finished", kNotLaunched, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ClassicFaults faults;
        faults.noFinishReply = c.code == kNotLaunched;
        VexoRig rig(Deployed().Build(), faults);
        rig.port->FailOpen(std::string(c.name) == "port missing");
        if (c.setUp) c.setUp(rig.device);
        rig.ui.launchScript = [](CDevice&, LoggerFile&, LaunchChoices&) { return kLaunchDlgOk; };
        EXPECT_FALSE(rig.device.Launch());
        EXPECT_EQ(rig.device.GetErrorCode(), c.code);
        EXPECT_EQ(rig.ui.Count("launch dialog"), c.dialog ? 1u : 0u);
        EXPECT_TRUE(rig.ui.errorsShown.empty());
        EXPECT_EQ(rig.device.GetFile(), nullptr);
    }
}

TEST(VexoLaunch, ADialogThatEndsTheProgressEarlyIsNoSuccess) {
    // The progress dialog cannot be cancelled; should it end early all the same, the
    // launch has failed with a code that says so.
    VexoRig rig(Deployed().Build());
    rig.ui.launchScript = [](CDevice&, LoggerFile&, LaunchChoices&) { return kLaunchDlgOk; };
    rig.ui.cancelWhen = [] { return true; };
    EXPECT_FALSE(rig.device.Launch());
    EXPECT_EQ(rig.device.GetErrorCode(), kUserCancelled);
    EXPECT_EQ(rig.logger.Launches(), 0);
    EXPECT_EQ(rig.Heard().back(), ClassicIO::kSleep);
}

TEST(VexoLaunch, StoredParametersAreOfferedOnlyWhenAskedFor) {
    struct Case {
        const char* name;
        bool useStored;
        std::string description;
        double interval;
        // What the dialog is offered.
        std::string offeredDescription;
        double offeredInterval;
        int offeredWrap;
        int intervalCount;
    };
    const Case cases[] = {
        {"multiple launch", true, "Stored", 180, "Stored", 180, 1, 51},
        // Offered a second time even though it is a standard interval.
        {"standard stored interval", true, "Stored", 120, "Stored", 120, 1, 51},
        // The description is the one thing taken without being asked.
        {"single launch", false, "Stored", 180, "Stored", 60, 0, 50},
        {"empty stored description", true, "", 180, "Last summer", 180, 1, 51},
        // What a cancelled first dialog of a multiple launch leaves: no choice at all.
        {"stored interval zero", true, "Stored", 0, "Stored", 60, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VexoRig rig(Deployed().Build());
        Parameters stored;
        stored.SetDescription(c.description);
        stored.interval = c.interval;
        stored.wrapAround = 1;
        rig.device.SetLaunchParameters(stored);
        Choices seen;
        rig.ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& choices) {
            seen = dynamic_cast<Choices&>(choices);
            return kLaunchDlgOk;
        };
        ASSERT_TRUE(rig.device.LaunchEx(c.useStored));
        EXPECT_EQ(seen.description, c.offeredDescription);
        EXPECT_EQ(seen.interval, c.offeredInterval);
        EXPECT_EQ(seen.wrapAround, c.offeredWrap);
        ASSERT_EQ(seen.intervals.GetSize(), c.intervalCount);
        EXPECT_EQ(seen.intervals.GetAt(c.intervalCount - 1).GetHalfSeconds(),
                  c.intervalCount == 51 ? c.interval : 64800);
        // The unit always comes from the logger.
        EXPECT_EQ(seen.unitIndex, 1);
        EXPECT_EQ(rig.logger.Memory()[195] & 1, c.offeredWrap);
    }
}

TEST(VexoLaunch, ParametersOfAnotherModelAreRefused) {
    class Other : public CLogger::CLaunchParameters {
      public:
        void Assign(const CLaunchParameters&) override {}
    };
    CVexo device;
    EXPECT_THROW(device.SetLaunchParameters(Other()), std::bad_cast);
    Parameters stored;
    stored.SetDescription("Freezer");
    stored.interval = 240;
    stored.wrapAround = 1;
    device.SetLaunchParameters(stored);
    const auto copy = device.CloneLaunchParameters();
    const auto& same = dynamic_cast<const Parameters&>(*copy);
    EXPECT_EQ(same.description, "Freezer");
    EXPECT_EQ(same.interval, 240);
    EXPECT_EQ(same.wrapAround, 1);
}

}  // namespace
}  // namespace pallix
