#include <gtest/gtest.h>

#include "platform/DevicePaths.h"

namespace pallix::platform {
namespace {

TEST(DevicePaths, PortsMapToTheirDevicesUnlessTheSettingsSayOtherwise) {
    EXPECT_EQ(DevicePathForPort(1), "/dev/ttyS0");
    EXPECT_EQ(DevicePathForPort(9), "/dev/ttyS8");

    SetDevicePathResolver([](int port) -> std::optional<std::string> {
        if (port == 3) return "/dev/ttyUSB0";
        if (port == 4) return std::string();
        return std::nullopt;
    });
    EXPECT_EQ(DevicePathForPort(3), "/dev/ttyUSB0");
    EXPECT_EQ(DevicePathForPort(4), "/dev/ttyS3");
    EXPECT_EQ(DevicePathForPort(5), "/dev/ttyS4");

    SetDevicePathResolver(nullptr);
    EXPECT_EQ(DevicePathForPort(3), "/dev/ttyS2");
}

}  // namespace
}  // namespace pallix::platform
