// The application's way to the device on the logger port: the device factory on the
// ComPort setting, the port that answered becoming the setting.
#pragma once

#include <memory>

#include "devices/Device.h"

namespace pallix {

// The device on the port of the ComPort setting (COM1 without a settings tree), as
// CreateDeviceOnPort finds it. A device built makes the port it answered on, which the
// user may have chosen in the retry dialog, the ComPort setting; without one the setting
// stays as it was.
std::unique_ptr<CDevice> CreateDeviceOnComPort(int* error);

}  // namespace pallix
