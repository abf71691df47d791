// The two thermistor curves of the conversion language (opcodes 0x98 and 0x99):
// temperature in hundredths of a degree by k = A >> 6, with the step to the next
// entry for interpolating the low six bits of A.
#pragma once

#include <array>
#include <cstdint>

namespace pallix {

struct ThermistorTable {
    static constexpr int kSize = 512;
    std::array<std::int16_t, kSize> t;      // falls as k rises
    std::array<std::int16_t, kSize> delta;  // t[k] - t[k + 1]
};

extern const ThermistorTable kFirstThermistorTable;
extern const ThermistorTable kSecondThermistorTable;

}  // namespace pallix
