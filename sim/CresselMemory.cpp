/*
 * Packs 12-bit readings back to back into a logger's memory and keeps the launch block's end
 * pointer and wrap count in step with them. The code reckons in bit addresses, while the stored
 * pointers hold the byte address times 256 plus the bit. Append writes at EndBit, moves the
 * terminator on and stores the new end, from which IsFull and Written are worked out.
 */
#include "sim/CresselMemory.h"

#include <algorithm>
#include <cstring>

namespace pallix::sim {

std::optional<CresselMemory> CresselMemory::From(std::vector<std::uint8_t> bytes) {
    auto laid = Lay(std::move(bytes), kLaunchBlockSize);
    if (!laid) return std::nullopt;
    CresselMemory memory(std::move(*laid));
    // At least a reading and the terminator after the header.
    const std::uint64_t first = memory.DataStartBit();
    // Sample and PutSample handle a slot that starts at bit 0 or bit 4 of a byte, so the start
    // must lie on a half byte; steps of 12 bits then keep to it.
    if (first < std::uint64_t{kHeaderSize} * 8 || first % 4 != 0 || memory.Slots() < 2)
        return std::nullopt;
    return memory;
}

std::uint64_t CresselMemory::DataStartBit() const {
    const std::uint32_t pointer = DataStartPointer();
    return std::uint64_t{pointer / 256} * 8 + pointer % 8;
}

std::uint64_t CresselMemory::Slots() const {
    const std::uint64_t bits = std::uint64_t{Size()} * 8;
    const std::uint64_t first = DataStartBit();
    return first < bits ? (bits - first) / 12 : 0;
}

std::uint64_t CresselMemory::EndBit() const {
    const std::uint32_t pointer = Launch(kDataEnd, 4);
    const std::uint64_t bit = std::uint64_t{pointer / 256} * 8 + pointer % 256;
    const std::uint64_t first = DataStartBit();
    // A pointer off the slots (a launch block the host filled in wrongly) starts afresh.
    if (bit < first || bit > first + 12 * Slots() || (bit - first) % 12 != 0) return first;
    return bit;
}

std::uint64_t CresselMemory::Written() const {
    return Launch(kWrapCount, 2) * Slots() + (EndBit() - DataStartBit()) / 12;
}

std::uint16_t CresselMemory::Sample(std::uint64_t bit) const {
    const auto byte = static_cast<std::uint32_t>(bit / 8);
    const std::uint16_t pair = static_cast<std::uint16_t>(At(byte) << 8 | At(byte + 1));
    return bit % 8 == 0 ? pair >> 4 : pair & 0x0FFF;
}

void CresselMemory::PutSample(std::uint64_t bit, std::uint16_t value) {
    const auto byte = static_cast<std::uint32_t>(bit / 8);
    if (bit % 8 == 0) {
        Put(byte, static_cast<std::uint8_t>(value >> 4));
        Put(byte + 1, static_cast<std::uint8_t>((At(byte + 1) & 0x0F) | (value & 0x0F) << 4));
    } else {
        // 0xABC at bit 3204 puts A into the low half of byte 400 and BC into byte 401; the high
        // half of byte 400 belongs to the slot before.
        Put(byte, static_cast<std::uint8_t>((At(byte) & 0xF0) | value >> 8));
        Put(byte + 1, static_cast<std::uint8_t>(value));
    }
}

void CresselMemory::SetEnd(std::uint64_t bit) {
    // Bit 3212 is byte 401, bit 4, stored as 401 × 256 + 4 = 102660.
    SetLaunch(kDataEnd, 4, static_cast<std::uint32_t>(bit / 8 * 256 + bit % 8));
}

void CresselMemory::Restart() {
    const std::uint64_t first = DataStartBit();
    SetEnd(first);
    SetLaunch(kWrapCount, 2, 0);
    PutSample(first, kTerminator);
}

bool CresselMemory::IsFull() const {
    return Launch(kWrapFlag, 1) == 0 && EndBit() == DataStartBit() + 12 * Slots();
}

bool CresselMemory::Append(std::uint16_t raw) {
    if (IsFull()) return false;
    const std::uint64_t at = EndBit();
    // A raw 0xFFFF would shift to 0xFFF, the terminator itself, so it is stored as 0xFFE.
    PutSample(at, std::min<std::uint16_t>(raw >> 4, kTerminator - 1));
    std::uint64_t next = at + 12;
    if (next == DataStartBit() + 12 * Slots()) {
        if (Launch(kWrapFlag, 1) == 0) {
            // No room left for the terminator either.
            SetEnd(next);
            return true;
        }
        // The terminator will overwrite the oldest reading here, so a wrapped memory holds Slots()
        // - 1 readings.
        next = DataStartBit();
        SetLaunch(kWrapCount, 2, std::min<std::uint32_t>(Launch(kWrapCount, 2) + 1, 0xFFFF));
    }
    PutSample(next, kTerminator);
    SetEnd(next);
    return true;
}

}  // namespace pallix::sim
