// The process-wide dictionary of measurement properties and units. Each name maps
// to a four-character code held as a 32-bit number read big-endian ("TEMP" is
// 0x54454D50), which tags every series with what it measures and in what unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallix {

struct MeasRegistryEntry {
    std::string name;
    std::uint32_t code;
};

class MeasRegistry {
  public:
    // Fills both lists; later calls do nothing until Cleanup.
    static void Init();
    // Empties both lists and returns the registry to its state at start-up, so a
    // later Init fills it again.
    static void Cleanup();

    // The code of the first entry whose name equals the text exactly (case counts),
    // or 0: for an unknown or empty name, a null text, or before Init.
    static std::uint32_t GetPropCode(const char* name);
    static std::uint32_t GetUnitCode(const char* name);

    // Every entry of a list in order, unnamed ones included; empty before Init.
    static std::vector<MeasRegistryEntry> GetProperties();
    static std::vector<MeasRegistryEntry> GetUnits();
};

}  // namespace pallix
