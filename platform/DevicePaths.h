// Where COMn lives on this system. The suite names serial ports as COM1 to COM9; each
// maps to a device path, "/dev/ttyS<n-1>" unless the settings name another, so a user can
// point COM3 at "/dev/ttyUSB0" and a test can point COM1 at a pseudo-terminal.
#pragma once

#include <map>
#include <string>

namespace pallix::platform {

// Port number to device path; a port left out, or given an empty path, keeps its default.
using DevicePathMap = std::map<int, std::string>;

// "/dev/ttyS<port-1>".
std::string DefaultDevicePath(int port);

// The device path of COM<port>.
std::string DevicePathForPort(int port);

// Hands over the paths read from the settings. They are read once, on the window
// thread, so that a port opened on a worker never touches the settings store; an empty
// map goes back to the defaults.
void SetDevicePaths(DevicePathMap paths);

}  // namespace pallix::platform
