// The running check of the handheld carrier's blocks: CRC-32 with the reflected standard
// polynomial, started at 0 and never inverted ("123456789" gives 0x2DFD2D88).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallix {

std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length);

}  // namespace pallix
