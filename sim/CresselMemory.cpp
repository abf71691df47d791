#include "sim/CresselMemory.h"

#include <algorithm>
#include <cstring>

namespace pallix::sim {

namespace {

constexpr std::uint16_t kDirectoryEnd = 0xFFFF;
// An entry starting this late would not fit the header.
constexpr std::size_t kLastEntryStart = 397;

}  // namespace

std::optional<CresselMemory::Tag> CresselMemory::FindTag(std::span<const std::uint8_t> memory,
                                                         std::uint16_t id) {
    const std::size_t header = std::min<std::size_t>(memory.size(), kHeaderSize);
    std::size_t pos = 4;
    while (pos < kLastEntryStart && pos < header) {
        if (memory[pos] == 0) {
            ++pos;
            continue;
        }
        const std::size_t idLength = memory[pos] < 0x80 ? 1 : 2;
        if (pos + idLength >= header) return std::nullopt;
        const std::uint16_t entry =
            idLength == 1 ? memory[pos]
                          : static_cast<std::uint16_t>(memory[pos] << 8 | memory[pos + 1]);
        const std::size_t length = memory[pos + idLength];
        const std::size_t value = pos + idLength + 1;
        if (length == 0) return std::nullopt;
        if (entry == id) {
            if (value + length > header) return std::nullopt;
            return Tag{value, length};
        }
        if (entry == kDirectoryEnd) return std::nullopt;
        pos = value + length;
    }
    return std::nullopt;
}

std::optional<CresselMemory> CresselMemory::From(std::vector<std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "VEXO", 4) != 0)
        return std::nullopt;
    const auto size = FindTag(bytes, 6);
    const auto serial = FindTag(bytes, 1);
    const auto start = FindTag(bytes, 12);
    const auto launch = FindTag(bytes, 30);
    if (!size || !serial || serial->length < 4 || !start || start->length < 4 || !launch ||
        launch->length < kLaunchBlockSize)
        return std::nullopt;
    const std::uint8_t kb = bytes[size->offset];
    if (kb < 1 || kb > kLargestKB) return std::nullopt;
    bytes.resize(std::size_t{kb} * 1024, 0xFF);
    CresselMemory memory(std::move(bytes));
    memory.serialAt_ = serial->offset;
    memory.dataStartAt_ = start->offset;
    memory.launchAt_ = launch->offset;
    memory.launchLength_ = launch->length;
    // At least a reading and the terminator after the header.
    const std::uint64_t first = memory.DataStartBit();
    if (first < std::uint64_t{kHeaderSize} * 8 || first % 4 != 0 || memory.Slots() < 2)
        return std::nullopt;
    return memory;
}

bool CresselMemory::IsProtected(std::uint32_t address) const {
    address %= Size();
    return address < kHeaderSize && !IsLaunchBlock(address);
}

bool CresselMemory::IsLaunchBlock(std::uint32_t address) const {
    address %= Size();
    return address >= launchAt_ && address < launchAt_ + launchLength_;
}

std::uint32_t CresselMemory::Number(std::size_t at, int width) const {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes_[at + static_cast<std::size_t>(i)];
    return value;
}

void CresselMemory::PutNumber(std::size_t at, int width, std::uint32_t value) {
    for (int i = 0; i < width; ++i)
        bytes_[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> 8 * (width - 1 - i));
}

std::uint64_t CresselMemory::DataStartBit() const {
    const std::uint32_t pointer = Number(dataStartAt_, 4);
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
        Put(byte, static_cast<std::uint8_t>((At(byte) & 0xF0) | value >> 8));
        Put(byte + 1, static_cast<std::uint8_t>(value));
    }
}

void CresselMemory::SetEnd(std::uint64_t bit) {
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
    PutSample(at, std::min<std::uint16_t>(raw >> 4, kTerminator - 1));
    std::uint64_t next = at + 12;
    if (next == DataStartBit() + 12 * Slots()) {
        if (Launch(kWrapFlag, 1) == 0) {
            // No room left for the terminator either.
            SetEnd(next);
            return true;
        }
        next = DataStartBit();
        SetLaunch(kWrapCount, 2, std::min<std::uint32_t>(Launch(kWrapCount, 2) + 1, 0xFFFF));
    }
    PutSample(next, kTerminator);
    SetEnd(next);
    return true;
}

}  // namespace pallix::sim
