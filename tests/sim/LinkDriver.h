// The byte loops the device layer runs on its worker thread, for tests and benchmarks
// that drive a link directly.
#pragma once

#include "devices/LoggerIO.h"

namespace pallix::sim {

// BeginReadout, ReadoutNext while bytes are left, EndReadout; the first failing code.
int DriveReadout(LoggerIO& link);
// BeginLaunch(mode), LaunchNext while bytes are left, EndLaunch; the first failing code.
int DriveLaunch(LoggerIO& link, int mode);

}  // namespace pallix::sim
