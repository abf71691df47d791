// The simulators' table of logger families: which simulator serves a logger's memory and
// which transfer device collects it, by the type code in byte 7 of the memory or, for a
// family whose memory starts with a magic text, by that text. A family is a row here;
// nothing else in the simulators looks at a type code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sim/SimLogger.h"

namespace pallix::sim {

// The transfer devices, each holding the memories of the loggers it collected.
enum class SimCollector { kNone, kVexoFerrix, kOpticFerrix };

// A simulator serving memory; clock: what a transfer device's clock reads now, seconds
// since the logger epoch.
using SimMaker = std::unique_ptr<SimLogger> (*)(std::vector<std::uint8_t> memory,
                                                std::uint32_t clock);

struct SimFamily {
    // The family's type codes; 0 fills an unused place.
    std::uint16_t types[2] = {};
    // The least memory the simulator serves: the header it reads.
    std::size_t leastMemory = 0;
    SimMaker make = nullptr;
    // The transfer device that collects the family's memories, and the least it takes.
    SimCollector collectedBy = SimCollector::kNone;
    std::size_t leastCollected = 0;
    // The battery byte a Vexo Ferrix's directory keeps with a collected memory.
    std::uint8_t collectedBattery = 0;
    // The text the family's memories start with, in place of a type code in byte 7.
    const char* magic = nullptr;
    // The line's speed, the pace of a pseudo-terminal serving the family.
    std::uint32_t baud = 1200;
};

std::span<const SimFamily> AllSimFamilies();
// Null for a type code no simulator serves.
const SimFamily* FindSimFamily(std::uint16_t type);
// The family of a memory; null when no simulator's family is.
const SimFamily* SimFamilyOf(const std::vector<std::uint8_t>& memory);
// The simulator serving this memory; null when no family's simulator does.
std::unique_ptr<SimLogger> MakeSimLogger(std::vector<std::uint8_t> memory, std::uint32_t clock);
// Whether the transfer device collects this memory.
bool Collects(SimCollector collector, const std::vector<std::uint8_t>& memory);
// The transfer device holding those of the memories it collects.
std::unique_ptr<SimLogger> MakeCollector(SimCollector collector,
                                         const std::vector<std::vector<std::uint8_t>>& memories,
                                         std::uint32_t clock);

}  // namespace pallix::sim
