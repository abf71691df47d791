/*
 * Answers port lookups from one mutex-guarded map that SetDevicePaths replaces whole, with a
 * computed path as the fallback.
 */
#include "platform/DevicePaths.h"

#include <mutex>

namespace pallix::platform {

namespace {
std::mutex pathsMutex;
DevicePathMap paths;
}  // namespace

std::string DefaultDevicePath(int port) { return "/dev/ttyS" + std::to_string(port - 1); }

std::string DevicePathForPort(int port) {
    {
        // The path is copied out under the lock, so replacing the map afterwards cannot disturb
        // it.
        std::lock_guard lock(pathsMutex);
        if (const auto it = paths.find(port); it != paths.end() && !it->second.empty())
            return it->second;
    }
    return DefaultDevicePath(port);
}

void SetDevicePaths(DevicePathMap p) {
    std::lock_guard lock(pathsMutex);
    paths = std::move(p);
}

}  // namespace pallix::platform
