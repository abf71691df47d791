// A water-temperature logger's memory as the logger itself keeps it: a 400-byte header
// ("VEXO", a directory of tags, the launch block under tag 30) and the data area from the
// data start of tag 12 to the end of memory, where the logger packs one 12-bit reading
// after another, most significant bit first, and marks the slot after the newest with the
// terminator (all twelve bits set). A reading goes only into a slot that it fills whole;
// a wrapping logger goes on at the data start and counts the wrap in the launch block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/VexoMemory.h"

namespace pallix::sim {

class CresselMemory : public VexoMemory {
  public:
    static constexpr std::uint32_t kLaunchBlockSize = 67;
    static constexpr std::uint16_t kTerminator = 0xFFF;

    // Offsets into the launch block after the shared ones.
    enum LaunchField : std::uint32_t {
        kStealth = 15,
        kDataEnd = 16,
        kWrapCount = 20,
        kDescription = 22,
        kUtcOffset = 63,
    };

    // A memory the logger can serve: "VEXO", tag 6 of 1 to 64 KB, a serial number (tag 1),
    // a data start (tag 12) after the header and inside the memory, and a launch block of
    // at least 67 bytes in the header. The bytes are padded with FF (erased memory) or cut
    // to tag 6's size. None otherwise.
    static std::optional<CresselMemory> From(std::vector<std::uint8_t> bytes);

    // Bit addresses from bit 7 of byte 0.
    std::uint64_t DataStartBit() const;
    // Where the terminator goes: the data end pointer of the launch block.
    std::uint64_t EndBit() const;
    // Whole readings the data area holds.
    std::uint64_t Slots() const;
    // Readings written since the logging began, by the end pointer and the wrap count.
    std::uint64_t Written() const;
    // The 12-bit reading at a bit address.
    std::uint16_t Sample(std::uint64_t bit) const;

    // An empty data area: the end pointer at the data start, no wraps, the terminator.
    void Restart();
    // Writes a reading (16 bits, the twelve that count at the top) where the terminator
    // is, then the terminator after it; false without writing when the memory is full and
    // does not wrap. A reading is never taken for the terminator.
    bool Append(std::uint16_t raw);
    // Full and not wrapping: nothing more goes in.
    bool IsFull() const;

  private:
    explicit CresselMemory(VexoMemory memory) : VexoMemory(std::move(memory)) {}
    void PutSample(std::uint64_t bit, std::uint16_t value);
    void SetEnd(std::uint64_t bit);
};

}  // namespace pallix::sim
