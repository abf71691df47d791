// What the memories of the applets' loggers share, as the loggers keep them: a 400-byte
// header ("VEXO", a directory of tags with the serial number under tag 1, the memory size
// in KB under tag 6, the data start under tag 12 and the launch block under tag 30), the
// data area after it, and the memory commands: a write ("B" 0, address, count, bytes) that
// may not touch the header outside the launch block, and a read ("E" 0, address, count, 0
// for 256).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pallix::sim {

// What a command comes to: the reply's data, or a refusal's code.
struct CommandOutcome {
    std::vector<std::uint8_t> data;
    std::optional<std::uint8_t> refusal;
};

class VexoMemory {
  public:
    static constexpr std::uint32_t kHeaderSize = 400;
    static constexpr std::uint32_t kLargestKB = 64;
    // The loggers' clocks count seconds from 2000-01-01 00:00 UTC, this long after 1970.
    static constexpr std::int64_t kEpoch = 946684800;
    // Refusals of the memory commands.
    static constexpr std::uint8_t kUnknownCommand = 7;
    static constexpr std::uint8_t kWriteProtected = 10;

    // The launch block's first fields, the same in every family.
    enum SharedLaunchField : std::uint32_t {
        kLoadTime = 0,
        kLaunchTime = 4,
        kStartTime = 8,
        kInterval = 12,
        kWrapFlag = 14,
    };

    struct Tag {
        // Of the value's first byte.
        std::size_t offset;
        std::size_t length;
    };
    // A tag of the header's directory, the logger's own reading of it; none when absent.
    static std::optional<Tag> FindTag(std::span<const std::uint8_t> memory, std::uint16_t id);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint8_t At(std::uint32_t address) const { return bytes_[address % bytes_.size()]; }
    void Put(std::uint32_t address, std::uint8_t byte) { bytes_[address % bytes_.size()] = byte; }
    // The header outside the launch block, which the host may not write.
    bool IsProtected(std::uint32_t address) const;
    // Inside the launch block.
    bool IsLaunchBlock(std::uint32_t address) const;

    // A big-endian field of the launch block, by its offset.
    std::uint32_t Launch(std::uint32_t offset, int width) const {
        return Number(launchAt_ + offset, width);
    }
    void SetLaunch(std::uint32_t offset, int width, std::uint32_t value) {
        PutNumber(launchAt_ + offset, width, value);
    }

    std::uint32_t Serial() const { return Number(serialAt_, 4); }
    void SetSerial(std::uint32_t serial) { PutNumber(serialAt_, 4, serial); }

    // The write command's arguments carried out; launchBlock tells whether the write
    // reached the launch block.
    CommandOutcome Write(std::span<const std::uint8_t> args, bool& launchBlock);
    // The read command's bytes.
    CommandOutcome Read(std::span<const std::uint8_t> args) const;

  protected:
    // A memory with the shared header: "VEXO", tag 6 of 1 to 64 KB, a serial number, a
    // data start and a launch block of at least launchBlockSize bytes in the header. The
    // bytes are padded with FF (erased memory) or cut to tag 6's size. None otherwise.
    static std::optional<VexoMemory> Lay(std::vector<std::uint8_t> bytes,
                                         std::uint32_t launchBlockSize);

    std::uint32_t Number(std::size_t at, int width) const;
    void PutNumber(std::size_t at, int width, std::uint32_t value);
    // Tag 12: byte address × 256 + bit offset.
    std::uint32_t DataStartPointer() const { return Number(dataStartAt_, 4); }

    std::vector<std::uint8_t> bytes_;

  private:
    explicit VexoMemory(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::size_t serialAt_ = 0;
    std::size_t dataStartAt_ = 0;
    std::size_t launchAt_ = 0;
    std::size_t launchLength_ = 0;
};

}  // namespace pallix::sim
