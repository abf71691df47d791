/*
 * Runs a link's begin, next and end calls in order, asking GetBytesLeft before each step: with
 * nothing left after begin, the end call follows at once, and a failure skips it.
 */
#include "tests/sim/LinkDriver.h"

namespace pallix::sim {

int DriveReadout(LoggerIO& link) {
    if (const int code = link.BeginReadout(); code != kDeviceOk) return code;
    while (link.GetBytesLeft() > 0) {
        if (const int code = link.ReadoutNext(); code != kDeviceOk) return code;
    }
    return link.EndReadout();
}

int DriveLaunch(LoggerIO& link, int mode) {
    if (const int code = link.BeginLaunch(mode); code != kDeviceOk) return code;
    while (link.GetBytesLeft() > 0) {
        if (const int code = link.LaunchNext(); code != kDeviceOk) return code;
    }
    return link.EndLaunch();
}

}  // namespace pallix::sim
