/*
 * Checks that port n maps to /dev/ttyS(n-1) unless a device table, kept between calls, names
 * another path.
 */
#include <gtest/gtest.h>

#include "platform/DevicePaths.h"

namespace pallix::platform {
namespace {

TEST(DevicePaths, PortsMapToTheirDevicesUnlessTheSettingsSayOtherwise) {
    EXPECT_EQ(DevicePathForPort(1), "/dev/ttyS0");
    EXPECT_EQ(DevicePathForPort(9), "/dev/ttyS8");

    // An empty path counts as no entry, so port 4 keeps its default.
    SetDevicePaths({{3, "/dev/ttyUSB0"}, {4, ""}});
    EXPECT_EQ(DevicePathForPort(3), "/dev/ttyUSB0");
    EXPECT_EQ(DevicePathForPort(4), "/dev/ttyS3");
    EXPECT_EQ(DevicePathForPort(5), "/dev/ttyS4");

    // The table outlives the test, so it is emptied here.
    SetDevicePaths({});
    EXPECT_EQ(DevicePathForPort(3), "/dev/ttyS2");
}

}  // namespace
}  // namespace pallix::platform
