// The speed signal of the suite's interface cables and adapters: a pulse on DTR opens the
// speed setting, then pulses on RTS count out the speed.
#pragma once

#include <cstdint>
#include <functional>

namespace pallix {

struct AdapterLines {
    std::function<void(bool on)> dtr;
    std::function<void(bool on)> rts;
    std::function<void(std::uint32_t ms)> pause;
};

// Signals baud on the lines; false, with no line touched, for a speed the adapters do not
// know.
bool SignalAdapterSpeed(std::uint32_t baud, const AdapterLines& lines);

}  // namespace pallix
