#include "sim/SimFamilies.h"

#include <cstring>

#include "sim/ClassicLogger.h"
#include "sim/FerrixSim.h"
#include "sim/M41Logger.h"
#include "sim/OpticLogger.h"
#include "sim/StampLogger.h"
#include "sim/TaggedLogger.h"

namespace pallix::sim {

namespace {

template <class Logger>
std::unique_ptr<SimLogger> Make(std::vector<std::uint8_t> memory, std::uint32_t) {
    return std::make_unique<Logger>(std::move(memory));
}

std::unique_ptr<SimLogger> MakeVexoFerrix(std::vector<std::uint8_t> memory, std::uint32_t clock) {
    auto ferrix = std::make_unique<VexoFerrixSim>(std::move(memory));
    ferrix->SetClock(clock);
    return ferrix;
}

// A tagged logger on the cable; a memory cut short by its readout is served whole.
std::unique_ptr<SimLogger> MakeTagged(std::vector<std::uint8_t> memory, std::uint32_t) {
    if (!TaggedLogger::MemorySizeOf(memory)) return nullptr;
    return std::make_unique<TaggedLogger>(PacketLogger::Link::kCable, std::move(memory));
}

// The byte loggers' memories start with a 256-byte header, a time-stamp logger's with a
// 160-byte one, and a saved file may end right after the end mark; a multichannel header
// ends with the launch bytes, a Vexo Ferrix's with its directory; a tagged logger's names
// its size in its header.
constexpr SimFamily kFamilies[] = {
    {.types = {1, 2}, .leastMemory = 256, .make = Make<ClassicLogger>},
    {.types = {3, 5},
     .leastMemory = 256,
     .make = Make<OpticLogger>,
     .collectedBy = SimCollector::kOpticFerrix,
     .leastCollected = 248},
    // A full battery for the state and event loggers, a raw reading for the multichannel.
    {.types = {6, 7},
     .leastMemory = 160,
     .make = Make<StampLogger>,
     .collectedBy = SimCollector::kVexoFerrix,
     .leastCollected = 160,
     .collectedBattery = 0x20},
    {.types = {8},
     .leastMemory = 244,
     .make = Make<M41Logger>,
     .collectedBy = SimCollector::kVexoFerrix,
     .leastCollected = 160,
     .collectedBattery = 0xC8},
    {.types = {9, 10}, .leastMemory = 512, .make = MakeVexoFerrix},
    {.types = {11},
     .leastMemory = 8,
     .make = MakeTagged,
     .magic = "VEXO",
     .baud = PacketLogger::kCableBaud},
};

}  // namespace

const SimFamily* SimFamilyOf(const std::vector<std::uint8_t>& memory) {
    for (const SimFamily& family : kFamilies) {
        const std::size_t length = family.magic ? std::strlen(family.magic) : 0;
        if (length && memory.size() >= length &&
            std::memcmp(memory.data(), family.magic, length) == 0)
            return &family;
    }
    if (memory.size() <= 7) return nullptr;
    const SimFamily* family = FindSimFamily(memory[7]);
    return family && !family->magic ? family : nullptr;
}

std::span<const SimFamily> AllSimFamilies() { return kFamilies; }

const SimFamily* FindSimFamily(std::uint16_t type) {
    if (type == 0) return nullptr;
    for (const SimFamily& family : kFamilies)
        for (const std::uint16_t code : family.types)
            if (code == type) return &family;
    return nullptr;
}

std::unique_ptr<SimLogger> MakeSimLogger(std::vector<std::uint8_t> memory, std::uint32_t clock) {
    const SimFamily* family = SimFamilyOf(memory);
    if (!family || memory.size() < family->leastMemory) return nullptr;
    return family->make(std::move(memory), clock);
}

bool Collects(SimCollector collector, const std::vector<std::uint8_t>& memory) {
    const SimFamily* family = SimFamilyOf(memory);
    return collector != SimCollector::kNone && family && family->collectedBy == collector &&
           memory.size() >= family->leastCollected;
}

std::unique_ptr<SimLogger> MakeCollector(SimCollector collector,
                                         const std::vector<std::vector<std::uint8_t>>& memories,
                                         std::uint32_t clock) {
    if (collector == SimCollector::kVexoFerrix) {
        std::vector<VexoFerrixSim::Stored> stored;
        for (const std::vector<std::uint8_t>& memory : memories)
            if (Collects(collector, memory))
                stored.push_back({memory, SimFamilyOf(memory)->collectedBattery});
        auto ferrix = std::make_unique<VexoFerrixSim>(VexoFerrixSim::Store(9, 13579, stored));
        ferrix->SetClock(clock);
        return ferrix;
    }
    if (collector == SimCollector::kOpticFerrix) {
        std::vector<std::vector<std::uint8_t>> stored;
        for (const std::vector<std::uint8_t>& memory : memories)
            if (Collects(collector, memory)) stored.push_back(memory);
        auto ferrix = std::make_unique<OpticFerrixSim>(OpticFerrixSim::Store(stored), 24680);
        ferrix->SetClock(clock);
        // Its button held, so that it calls in every second until it is answered.
        ferrix->PressButton(true);
        return ferrix;
    }
    return nullptr;
}

}  // namespace pallix::sim
