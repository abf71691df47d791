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

namespace pallix::sim {

class CresselMemory {
  public:
    static constexpr std::uint32_t kHeaderSize = 400;
    static constexpr std::uint32_t kLaunchBlockSize = 67;
    static constexpr std::uint32_t kLargestKB = 64;
    static constexpr std::uint16_t kTerminator = 0xFFF;
    // The logger's clock counts seconds from 2000-01-01 00:00 UTC, this long after 1970.
    static constexpr std::int64_t kEpoch = 946684800;

    // Offsets into the launch block.
    enum LaunchField : std::uint32_t {
        kLoadTime = 0,
        kLaunchTime = 4,
        kStartTime = 8,
        kInterval = 12,
        kWrapFlag = 14,
        kStealth = 15,
        kDataEnd = 16,
        kWrapCount = 20,
        kDescription = 22,
        kUtcOffset = 63,
    };

    struct Tag {
        // Of the value's first byte.
        std::size_t offset;
        std::size_t length;
    };
    // A tag of the header's directory, the logger's own reading of it; none when absent.
    static std::optional<Tag> FindTag(std::span<const std::uint8_t> memory, std::uint16_t id);

    // A memory the logger can serve: "VEXO", tag 6 of 1 to 64 KB, a serial number (tag 1),
    // a data start (tag 12) after the header and inside the memory, and a launch block of
    // at least 67 bytes in the header. The bytes are padded with FF (erased memory) or cut
    // to tag 6's size. None otherwise.
    static std::optional<CresselMemory> From(std::vector<std::uint8_t> bytes);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint8_t At(std::uint32_t address) const { return bytes_[address % bytes_.size()]; }
    void Put(std::uint32_t address, std::uint8_t byte) { bytes_[address % bytes_.size()] = byte; }
    // The header outside the launch block, which the host may not write.
    bool IsProtected(std::uint32_t address) const;
    // Inside the launch block.
    bool IsLaunchBlock(std::uint32_t address) const;

    std::uint32_t Serial() const { return Number(serialAt_, 4); }
    void SetSerial(std::uint32_t serial) { PutNumber(serialAt_, 4, serial); }

    // A big-endian field of the launch block.
    std::uint32_t Launch(LaunchField field, int width) const {
        return Number(launchAt_ + field, width);
    }
    void SetLaunch(LaunchField field, int width, std::uint32_t value) {
        PutNumber(launchAt_ + field, width, value);
    }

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
    explicit CresselMemory(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint32_t Number(std::size_t at, int width) const;
    void PutNumber(std::size_t at, int width, std::uint32_t value);
    void PutSample(std::uint64_t bit, std::uint16_t value);
    void SetEnd(std::uint64_t bit);

    std::vector<std::uint8_t> bytes_;
    std::size_t serialAt_ = 0;
    std::size_t dataStartAt_ = 0;
    std::size_t launchAt_ = 0;
    std::size_t launchLength_ = 0;
};

}  // namespace pallix::sim
