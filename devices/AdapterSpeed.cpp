#include "devices/AdapterSpeed.h"

namespace pallix {

namespace {

// The RTS pulses that stand for baud; -1 for a speed the adapters do not know.
int AdapterSpeedPulses(std::uint32_t baud) {
    switch (baud) {
        case 9600:
            return 0;
        case 19200:
            return 1;
        case 57600:
            return 2;
        case 115200:
            return 3;
        case 38400:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

bool SignalAdapterSpeed(std::uint32_t baud, const AdapterLines& lines) {
    const int pulses = AdapterSpeedPulses(baud);
    if (pulses < 0) return false;
    lines.dtr(true);
    lines.rts(true);
    lines.pause(100);
    lines.dtr(false);
    lines.pause(20);
    lines.dtr(true);
    lines.pause(20);
    for (int i = 0; i < pulses; ++i) {
        lines.rts(false);
        lines.pause(20);
        lines.rts(true);
        lines.pause(20);
    }
    return true;
}

}  // namespace pallix
