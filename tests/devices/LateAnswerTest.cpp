// Loggers that answer a status or live request late: the answer must never land among the
// bytes of the readout or launch that follows, which waits for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VexoFile.h"
#include "devices/ClassicIO.h"
#include "devices/Event.h"
#include "devices/M41.h"
#include "devices/State.h"
#include "devices/TimeStampIO.h"
#include "devices/Transfer.h"
#include "devices/Vexo.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "sim/StampLogger.h"
#include "tests/devices/LinkRig.h"
#include "tests/devices/PlusRig.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kDelays[] = {0, 300, 550, 800, 1100};

Bytes StampMemory(std::uint8_t type, std::uint32_t records) {
    test::TimeStampImage image(type, 0);
    std::vector<std::uint32_t> written;
    for (std::uint32_t k = 0; k < records; ++k)
        written.push_back(test::TimeStampImage::Record(10 + 2 * k, (k & 1) != 0));
    image.Serial(31337).Version(0x0102).LaunchSeconds(1367829000).Records(written);
    if (type == 6) image.Model("Vexo State").OpenText("Shut").CloseText("Ajar");
    if (type == 7) image.Model("Vexo Event").EventName("Rain").EventValue(0.25f).Lockout(20);
    return image.Build();
}

Bytes PlusMemory(std::uint32_t records) {
    std::vector<std::vector<std::uint8_t>> written;
    for (std::uint32_t k = 0; k < records; ++k)
        written.push_back({static_cast<std::uint8_t>(100 + k % 50), 90, 0x80, 0x40});
    test::PlusImage image(0);
    image.Serial(5150).Deployment(6).Description("Walk-in").Interval(10).WrapCount(0);
    return image.Records(written).Build();
}

// What a readout gave: its success, its code and the bytes of its data file.
struct Outcome {
    bool done = false;
    int code = 0;
    Bytes file;
    // From the last status request to the first block's request, on the line.
    std::uint64_t settleMs = 0;
};

// The time from the last status request to the next block request the host wrote.
std::uint64_t SettleMs(const sim::SimPort& port) {
    const auto& wire = port.Wire();
    std::uint64_t asked = 0;
    for (const auto& w : wire) {
        if (w.byte == AcknowledgedIO::kStatus) asked = w.ms;
        if (w.byte == BlockIO::kNextBlock && asked != 0) return w.ms - asked;
    }
    return 0;
}

// A readout of a time-stamp logger whose status answers come late.
template <class Device>
Outcome ReadStamp(const Bytes& memory, std::uint32_t lateMs) {
    test::TzGuard tz{test::kEastern};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    IOPort::ResetMilliseconds();
    sim::StampFaults faults;
    faults.lateLetter = AcknowledgedIO::kStatus;
    faults.lateMs = lateMs;
    sim::StampLogger logger(memory, faults);
    auto port = std::make_unique<sim::SimPort>(clock, logger);
    const sim::SimPort& line = *port;
    auto link = std::make_unique<TimeStampIO>(std::move(port));
    link->SetPort(1);
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    Device device;
    device.SetIO(std::move(link));
    device.SetName("Vexo");
    device.SetPort(1);
    Outcome outcome;
    outcome.done = device.Readout();
    outcome.code = device.GetErrorCode();
    if (device.GetDatafileCount() == 1) outcome.file = device.GetDatafile(0)->GetRawBytes();
    outcome.settleMs = SettleMs(line);
    return outcome;
}

// A readout of a multichannel logger whose status answers come late, on a fast line or,
// when the logger offers no other speed, at 1200 baud.
Outcome ReadPlus(const Bytes& memory, std::uint32_t lateMs, bool slow) {
    sim::M41Faults faults;
    faults.lateLetter = AcknowledgedIO::kStatus;
    faults.lateMs = lateMs;
    faults.noSpeeds = slow;
    test::PlusRig line(memory, faults);
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    CM41 device;
    device.SetIO(std::move(line.link));
    device.SetName("Vexo");
    device.SetPort(1);
    device.SetNow([] { return MakeTimeYMDHMSAutoDst(2024, 1, 15, 10, 0, 0); });
    Outcome outcome;
    outcome.done = device.Readout();
    outcome.code = device.GetErrorCode();
    if (device.GetDatafileCount() == 1) outcome.file = device.GetDatafile(0)->GetRawBytes();
    return outcome;
}

TEST(LateAnswer, AReadoutAfterALateStatusIsTheLoggersMemory) {
    struct Family {
        const char* name;
        std::function<Bytes(bool)> memory;  // short or long
        std::function<Outcome(const Bytes&, std::uint32_t)> read;
    };
    const Family families[] = {
        {"state", [](bool full) { return StampMemory(6, full ? 1900 : 30); }, ReadStamp<CState>},
        {"event", [](bool full) { return StampMemory(7, full ? 1900 : 30); }, ReadStamp<CEvent>},
        {"multichannel at 1200 baud", [](bool full) { return PlusMemory(full ? 1900 : 40); },
         [](const Bytes& m, std::uint32_t late) { return ReadPlus(m, late, true); }},
        {"multichannel on a fast line", [](bool full) { return PlusMemory(full ? 1900 : 40); },
         [](const Bytes& m, std::uint32_t late) { return ReadPlus(m, late, false); }},
    };
    for (const Family& family : families) {
        for (const bool full : {false, true}) {
            const Bytes memory = family.memory(full);
            // In time, the file is the memory up to where its data end.
            const Outcome inTime = family.read(memory, 0);
            ASSERT_TRUE(inTime.done) << family.name << " " << inTime.code;
            ASSERT_FALSE(inTime.file.empty());
            ASSERT_LE(inTime.file.size(), memory.size());
            EXPECT_TRUE(std::equal(inTime.file.begin(), inTime.file.end(), memory.begin()));
            // A status answered in time costs the readout no wait.
            EXPECT_LT(inTime.settleMs, 800u);
            for (const std::uint32_t late : kDelays) {
                SCOPED_TRACE(std::string(family.name) + (full ? ", long memory, " : ", short, ") +
                             std::to_string(late) + " ms late");
                const Outcome outcome = family.read(memory, late);
                EXPECT_TRUE(outcome.done);
                EXPECT_EQ(outcome.code, 0);
                EXPECT_EQ(outcome.file, inTime.file);
            }
        }
    }
}

// The launch dialog asks for a live reading once a second and the launch follows the last
// request at once; the logger answers each request late.
TEST(LateAnswer, AClassicLaunchWaitsForTheLastLiveReadingAndWritesItsBytes) {
    test::TzGuard tz("UTC0");
    const Bytes memory = test::ClassicImage(1, 2).Description("old").Build();
    for (const std::uint32_t late : kDelays) {
        SCOPED_TRACE(std::to_string(late) + " ms late");
        sim::ClassicFaults faults;
        faults.lateLetter = ClassicIO::kLiveReading;
        faults.lateMs = late;
        test::LinkRig<sim::ClassicLogger, ClassicIO> rig(memory, faults);
        rig.logger.SetLiveReadings({0x91});
        ASSERT_EQ(rig.link->Connect(), kDeviceOk);
        ASSERT_EQ(rig.link->GetHeaderBlock(), kDeviceOk);
        std::uint8_t reading = 0;
        for (int tick = 0; tick < 3; ++tick) {
            rig.link->ReadLive(reading);
            rig.clock.Advance(1000);
        }
        rig.link->ReadLive(reading);
        rig.clock.Advance(10);

        std::unique_ptr<LoggerFile> image = rig.link->ExtractFile();
        dynamic_cast<VexoFile&>(*image).SetDescription("Cold room 4");
        ASSERT_EQ(rig.link->InsertFile(std::move(image)), kDeviceOk);
        ASSERT_EQ(RunTransfer(*rig.link, TransferKind::kLaunch, 7), kDeviceOk);
        EXPECT_EQ(rig.logger.Launches(), 1);
        const auto& header = dynamic_cast<StdLoggerFile&>(*rig.link->GetImage());
        EXPECT_TRUE(std::equal(header.GetHeader() + 193, header.GetHeader() + 247,
                               rig.logger.Memory().begin() + 193));
    }
}

}  // namespace
}  // namespace pallix
