// The one table of the device layer's families: for every type code the identification
// answers, the device the factory builds, the link of its protocol, its name and what the
// flag byte of its identification holds. The launch dialog of a logger family is the one its
// launch record names.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace pallix {

class CDevice;
class LoggerIO;

// A family whose device class is not built yet has no device maker: such a device is found
// but not built, and no error is reported.
struct DeviceKind {
    std::uint16_t type = 0;
    std::unique_ptr<CDevice> (*makeDevice)() = nullptr;
    // Null where the device holds a link of its own (the packet protocol).
    std::unique_ptr<LoggerIO> (*makeLink)() = nullptr;
    const char* name = nullptr;
    // What the flag byte of the acknowledged identification tells of the family: the ports
    // that carry a sensor (bits 0 to 3), and two flags (bits 7 and 6).
    bool identifiesPorts = false;
    bool identifiesFlags = false;
};

// Types 1 to 11 in order.
std::span<const DeviceKind> AllDeviceKinds();
// Null for a type code outside 1 to 11.
const DeviceKind* FindDeviceKind(std::uint16_t type);

}  // namespace pallix
