#include "platform/DevicePaths.h"

#include <mutex>

namespace pallix::platform {

namespace {
std::mutex resolverMutex;
DevicePathResolver resolver;
}  // namespace

std::string DefaultDevicePath(int port) { return "/dev/ttyS" + std::to_string(port - 1); }

std::string DevicePathForPort(int port) {
    DevicePathResolver current;
    {
        std::lock_guard lock(resolverMutex);
        current = resolver;
    }
    if (current) {
        if (std::optional<std::string> path = current(port); path && !path->empty()) return *path;
    }
    return DefaultDevicePath(port);
}

void SetDevicePathResolver(DevicePathResolver r) {
    std::lock_guard lock(resolverMutex);
    resolver = std::move(r);
}

}  // namespace pallix::platform
