// Where COMn lives on this system. The suite names serial ports as COM1 to COM9; each
// maps to a device path, "/dev/ttyS<n-1>" unless the settings name another, so a user can
// point COM3 at "/dev/ttyUSB0" and a test can point COM1 at a pseudo-terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pallix::platform {

// Gives the path stored for a port, or nullopt (or an empty text) to keep the default.
using DevicePathResolver = std::function<std::optional<std::string>(int port)>;

// "/dev/ttyS<port-1>".
std::string DefaultDevicePath(int port);

// The device path of COM<port>: the resolver's answer when it gives one, else the default.
std::string DevicePathForPort(int port);

// Installs the resolver that every port open asks; an empty function goes back to the
// defaults. It may be called from a worker thread, so it must not touch a window.
void SetDevicePathResolver(DevicePathResolver resolver);

}  // namespace pallix::platform
