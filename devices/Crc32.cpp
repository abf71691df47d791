/*
 * Folds bytes into a running CRC through a table built at compile time; passing each result to the
 * next call lets data arrive in pieces.
 */
#include "devices/Crc32.h"

#include <array>

namespace pallix {

namespace {

constexpr std::array<std::uint32_t, 256> BuildCrc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit) entry = (entry >> 1) ^ ((entry & 1) ? 0xEDB88320u : 0u);
        table[i] = entry;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = BuildCrc32Table();

}  // namespace

std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
    // Entry 0 is 0, so leading zero bytes leave a crc of 0 unchanged.
    for (std::size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFF];
    return crc;
}

}  // namespace pallix
