// A simulated logger's memory: as large as its header says, and read out a block at a time
// from the header on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pallix::sim {

// Header byte 8 names the memory's size in two bits at shift.
struct MemorySizes {
    std::uint32_t sizes[4];
    int shift;
};
// The classic and Lurkit loggers (a 256-byte header)...
inline constexpr MemorySizes kByteLoggerSizes{{2048, 8192, 16384, 32768}, 3};
// ... and the time-stamp and multichannel loggers.
inline constexpr MemorySizes kStampLoggerSizes{{8192, 16384, 32768, 65536}, 4};

// memory, filled up to the size its header states (the smallest without a byte 8) as
// erased memory, 0xFF: never an end mark.
inline std::vector<std::uint8_t> FillMemory(std::vector<std::uint8_t> memory,
                                            const MemorySizes& sizes) {
    const std::uint32_t size =
        memory.size() > 8 ? sizes.sizes[(memory[8] >> sizes.shift) & 3] : sizes.sizes[0];
    memory.resize(size, 0xFF);
    return memory;
}

// Where a readout by blocks has got to: each read gives the next 256 bytes of the memory,
// the header block first.
class BlockReader {
  public:
    static constexpr std::uint32_t kSize = 256;
    struct Block {
        // 0 the header block.
        std::uint32_t index;
        std::uint32_t first;
        // Less than a whole block at the end of the memory.
        std::uint32_t count;
    };

    void Restart() { next_ = 0; }
    // The next block of a memory of size bytes; none past its end.
    std::optional<Block> Next(std::size_t size) {
        const std::uint64_t start = std::uint64_t{next_} * kSize;
        if (start >= size) return std::nullopt;
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kSize, size - start));
        return Block{next_++, static_cast<std::uint32_t>(start), count};
    }

  private:
    std::uint32_t next_ = 0;
};

// Raw readings a logger reports in turn when asked for a live one.
class LiveReadings {
  public:
    void Set(std::vector<std::uint8_t> readings) { readings_ = std::move(readings); }
    // None when there are none to give.
    std::optional<std::uint8_t> Next() {
        if (readings_.empty()) return std::nullopt;
        return readings_[next_++ % readings_.size()];
    }

  private:
    std::vector<std::uint8_t> readings_{0x80};
    std::size_t next_ = 0;
};

}  // namespace pallix::sim
