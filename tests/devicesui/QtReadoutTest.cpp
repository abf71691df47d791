// Readouts through the real progress dialog, the worker on its own thread.
#include <gtest/gtest.h>

#include "devices/ClassicIO.h"
#include "devices/StdLogger.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

// Reads out a simulated classic logger through QtDeviceUi, using a device class that cannot
// launch. QtRig joins the virtual clock, the simulated logger, the port and the device, and
// installs a scripted desktop that records message boxes. Each test builds a memory image, calls
// Readout, and checks the error code together with the data file or the message.
class PlainVexo : public CStdLogger {
  public:
    PlainVexo() : CStdLogger(nullptr) {}
    bool LaunchEx(bool) override { return false; }
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override { return nullptr; }
};

// Gives the bytes 1 to 251 and never 0: position 250 gives 251 and position 251 starts again at 1.
// A cycle of 251 does not line up with powers of two, so data shifted by 256 bytes would compare
// unequal.
std::uint8_t Ramp(std::uint32_t position) { return static_cast<std::uint8_t>(1 + position % 251); }

struct QtRig {
    explicit QtRig(const std::vector<std::uint8_t>& memory) : logger(memory) {
        IOPort::ResetMilliseconds();
        auto simPort = std::make_unique<sim::SimPort>(clock, logger);
        auto link = std::make_unique<ClassicIO>(std::move(simPort));
        link->SetPort(1);
        device.SetIO(std::move(link));
        device.SetName("Vexo");
        ui.SetCloseConnectProgress([this] { ++connectClosed; });
        ui.SetDisconnectReminder([this] { ++reminders; });
    }

    test::TzGuard tz{"UTC0"};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    sim::ClassicLogger logger;
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    QtDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    int connectClosed = 0;
    int reminders = 0;
    // Declared last so that it is destroyed first: the port it owns was built on the clock and the
    // logger above.
    PlainVexo device;
};

TEST(QtReadout, WorkerThreadFillsTheDataFile) {
    QtRig rig(test::ClassicImage(1, 1).Wrapped(2, 3000, Ramp).Build());
    ASSERT_TRUE(rig.device.Readout());
    EXPECT_EQ(rig.device.GetErrorCode(), kDeviceOk);
    ASSERT_EQ(rig.device.GetDatafileCount(), 1);
    EXPECT_EQ(rig.device.GetDatafile(0)->GetRawBytes(), rig.logger.Memory());
    EXPECT_EQ(rig.connectClosed, 1);
    EXPECT_EQ(rig.reminders, 1);
    EXPECT_TRUE(rig.desktop.messages.empty());
}

TEST(QtReadout, ADataFileFailureIsToldInAMessageBox) {
    QtRig rig(test::ClassicImage(1, 0).Wrapped(1, 1000, Ramp).Poke(1000, 9).Build());
    EXPECT_FALSE(rig.device.Readout());
    EXPECT_EQ(rig.device.GetErrorCode(), 26);
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text,
              QStringLiteral("Failure initializing datafile object!"));
    EXPECT_EQ(rig.desktop.messages[0].caption, QStringLiteral("Pallix Pro 4"));
}

}  // namespace
}  // namespace pallix
