// The search for the device on the logger port as the application runs it: through the
// real serial port, COM2 on a pseudo-terminal served by a simulated classic logger.
#include <gtest/gtest.h>

#include "devices/DeviceErrors.h"
#include "devices/IOPort.h"
#include "devices/LoggerIDer.h"
#include "devices/QPacket.h"
#include "devices/Vexo.h"
#include "platform/DevicePaths.h"
#include "shell/ConnectDevice.h"
#include "services/preferences/ApplicationPreferences.h"
#include "sim/ClassicLogger.h"
#include "sim/PtyLine.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ClassicImage.h"

namespace pallix {
namespace {

class ConnectDeviceTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        IOPort::ResetMilliseconds();
        QPacket::ResetLinkState();
        LoggerIDer::ResetRememberedDialect();
        logger.SetWakeBytes(0);
        ASSERT_TRUE(line.Start());
        // Nothing at all behind COM1.
        platform::SetDevicePaths(
            {{1, Folder().toStdString() + "/no-such-port"}, {2, line.DevicePath()}});
        preferences.SetComPort(1);
        SetApplicationPreferences(&preferences);
    }
    void TearDown() override {
        SetApplicationPreferences(nullptr);
        line.Stop();
        platform::SetDevicePaths({});
        QPacket::ResetLinkState();
        LoggerIDer::ResetRememberedDialect();
        ShellTest::TearDown();
    }

    sim::ClassicLogger logger{test::ClassicImage(1, 0).Serial(4711).Build()};
    // Paced at 9600 baud: well inside every timeout of the probes, and quick.
    sim::PtyLine line{logger, 9600};
    CApplicationPreferences preferences;
    test::ScriptedDeviceUi deviceUi;
    ScopedDeviceUi useDeviceUi{deviceUi};
    int error = -1;
};

TEST_F(ConnectDeviceTest, ThePortChosenAfterAFailureAnswersAndBecomesComPort) {
    deviceUi.retryAnswers = {2};
    const std::unique_ptr<CDevice> device = CreateDeviceOnComPort(&error);

    ASSERT_NE(dynamic_cast<CVexo*>(device.get()), nullptr);
    EXPECT_EQ(error, kDeviceOk);
    EXPECT_EQ(device->GetPort(), 2);
    EXPECT_EQ(deviceUi.errorsShown, (std::vector<int>{kPortError}));
    EXPECT_EQ(deviceUi.Count("retry 1"), 1u);
    EXPECT_EQ(deviceUi.events.back(), "status Vexo Found");
    EXPECT_EQ(preferences.GetComPort(), 2);
}

// The carrier's port is a setting of its own: the logger search never starts there.
TEST_F(ConnectDeviceTest, TheSearchStartsOnComPortNotOnTheCarriersPort) {
    preferences.SetComPort(2);
    preferences.m_WagonetComPort = 1;
    const std::unique_ptr<CDevice> device = CreateDeviceOnComPort(&error);

    ASSERT_NE(dynamic_cast<CVexo*>(device.get()), nullptr);
    EXPECT_EQ(error, kDeviceOk);
    EXPECT_EQ(device->GetPort(), 2);
    EXPECT_TRUE(deviceUi.errorsShown.empty());
    EXPECT_EQ(deviceUi.Count("retry 1"), 0u);
    EXPECT_EQ(preferences.GetComPort(), 2);
    EXPECT_EQ(preferences.GetWagonetComPort(), 1);
}

TEST_F(ConnectDeviceTest, ACancelledSearchLeavesComPortAsItWas) {
    deviceUi.retryAnswers = {std::nullopt};
    EXPECT_EQ(CreateDeviceOnComPort(&error), nullptr);
    EXPECT_EQ(error, kUserCancelled);
    EXPECT_EQ(preferences.GetComPort(), 1);
}

}  // namespace
}  // namespace pallix
