// A temperature/relative-humidity logger's memory (Vexo Dialux) as the logger keeps it: a
// 400-byte header ("VEXO", a directory of tags, a 78-byte launch block under tag 30) and
// the data area from the data start of tag 12 to the end of memory, where the logger
// writes one record after another: the temperature byte when the temperature is logged,
// the humidity byte when the humidity is. The record slot after the newest is filled with
// 0xFF, the terminator. The area holds whole records only; a wrapping logger goes on at
// the data start and counts the wrap in the launch block, a stopping one stops when full.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/VexoMemory.h"

namespace pallix::sim {

class DialuxMemory : public VexoMemory {
  public:
    static constexpr std::uint32_t kLaunchBlockSize = 78;
    static constexpr std::uint8_t kTerminator = 0xFF;

    // Offsets into the launch block after the shared ones.
    enum LaunchField : std::uint32_t {
        kTemperatureOn = 15,
        kHumidityOn = 16,
        kMetric = 17,
        kContacts = 18,
        kTemperatureLimits = 19,
        kHumidityLimits = 21,
        kAlertHeld = 23,
        kAlertDelay = 24,
        kLowBatteryAlert = 26,
        kDataEnd = 27,
        kWrapCount = 31,
        kUtcOffset = 33,
        kDescription = 37,
    };

    // A memory the logger can serve: "VEXO", tag 6 of 1 to 64 KB, a serial number (tag 1),
    // a data start (tag 12) after the header with room for two records, and a launch block
    // of at least 78 bytes in the header. The bytes are padded with FF (erased memory) or
    // cut to tag 6's size. None otherwise.
    static std::optional<DialuxMemory> From(std::vector<std::uint8_t> bytes);

    // The byte address the data area begins at.
    std::uint32_t DataStart() const;
    // Bytes per record: one for each logged sensor; 0 when neither is.
    std::uint32_t RecordBytes() const;
    // Whole records the data area holds.
    std::uint32_t Slots() const;
    // Where the terminator goes: the data end pointer of the launch block, on a slot.
    std::uint32_t EndAddress() const;
    // Records written since the logging began, by the end pointer and the wrap count.
    std::uint64_t Written() const;

    // An empty data area: the end pointer at the data start, no wraps, the terminator.
    void Restart();
    // Writes a record (the bytes of the logged sensors) where the terminator is, then the
    // terminator after it; false without writing when the memory is full and does not wrap,
    // or nothing is logged. A temperature byte is never taken for the terminator.
    bool Append(std::uint8_t temperature, std::uint8_t humidity);
    // Full and not wrapping: nothing more goes in.
    bool IsFull() const;
    // What a power failure leaves: the records and their terminator stay, while the data
    // end pointer has gone back to the data start.
    void LosePointer();

  private:
    explicit DialuxMemory(VexoMemory memory) : VexoMemory(std::move(memory)) {}
    void SetEnd(std::uint32_t address);
    void PutTerminator(std::uint32_t address);
};

}  // namespace pallix::sim
