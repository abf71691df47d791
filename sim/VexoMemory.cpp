/*
 * Finds the tags of a logger's header and carries out the host's reads and writes on its memory.
 * Lay checks the image once and keeps the offsets of the tags found, and the field accessors then
 * use these offsets without searching again. Host commands work on addresses that wrap at the
 * memory's size, and a write is checked against the protected header before it changes a byte.
 */
#include "sim/VexoMemory.h"

#include <algorithm>
#include <cstring>

namespace pallix::sim {

namespace {

constexpr std::uint16_t kDirectoryEnd = 0xFFFF;
// An entry starting this late would not fit the header.
constexpr std::size_t kLastEntryStart = 397;

}  // namespace

// Walks the entries from behind the four bytes of "VEXO", stepping over each value by its length;
// the first entry with the number wins. A two-byte number is compared with its high bit still set,
// so tag 308 is found as 0x8134.
std::optional<VexoMemory::Tag> VexoMemory::FindTag(std::span<const std::uint8_t> memory,
                                                   std::uint16_t id) {
    const std::size_t header = std::min<std::size_t>(memory.size(), kHeaderSize);
    std::size_t pos = 4;
    while (pos < kLastEntryStart && pos < header) {
        if (memory[pos] == 0) {
            ++pos;
            continue;
        }
        const std::size_t idLength = memory[pos] < 0x80 ? 1 : 2;
        // The length byte read below must still lie in the header.
        if (pos + idLength >= header) return std::nullopt;
        const std::uint16_t entry =
            idLength == 1 ? memory[pos]
                          : static_cast<std::uint16_t>(memory[pos] << 8 | memory[pos + 1]);
        const std::size_t length = memory[pos + idLength];
        const std::size_t value = pos + idLength + 1;
        // A length of 0 ends the search, which covers the end mark FF FF 00.
        if (length == 0) return std::nullopt;
        if (entry == id) {
            if (value + length > header) return std::nullopt;
            return Tag{value, length};
        }
        // Reached when the end mark has a length other than 0, as in erased memory full of FF.
        if (entry == kDirectoryEnd) return std::nullopt;
        pos = value + length;
    }
    return std::nullopt;
}

std::optional<VexoMemory> VexoMemory::Lay(std::vector<std::uint8_t> bytes,
                                          std::uint32_t launchBlockSize) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "VEXO", 4) != 0)
        return std::nullopt;
    const auto size = FindTag(bytes, 6);
    const auto serial = FindTag(bytes, 1);
    const auto start = FindTag(bytes, 12);
    const auto launch = FindTag(bytes, 30);
    if (!size || !serial || serial->length < 4 || !start || start->length < 4 || !launch ||
        launch->length < launchBlockSize)
        return std::nullopt;
    const std::uint8_t kb = bytes[size->offset];
    if (kb < 1 || kb > kLargestKB) return std::nullopt;
    // The smallest size, 1024 bytes, is larger than the header, so the offsets found above stay
    // valid when the image is cut.
    bytes.resize(std::size_t{kb} * 1024, 0xFF);
    VexoMemory memory(std::move(bytes));
    memory.serialAt_ = serial->offset;
    memory.dataStartAt_ = start->offset;
    memory.launchAt_ = launch->offset;
    memory.launchLength_ = launch->length;
    return memory;
}

// The address wraps first, so in an 8 KB memory 8192 counts as 0 and is protected.
bool VexoMemory::IsProtected(std::uint32_t address) const {
    address %= Size();
    return address < kHeaderSize && !IsLaunchBlock(address);
}

bool VexoMemory::IsLaunchBlock(std::uint32_t address) const {
    address %= Size();
    return address >= launchAt_ && address < launchAt_ + launchLength_;
}

std::uint32_t VexoMemory::Number(std::size_t at, int width) const {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes_[at + static_cast<std::size_t>(i)];
    return value;
}

void VexoMemory::PutNumber(std::size_t at, int width, std::uint32_t value) {
    for (int i = 0; i < width; ++i)
        bytes_[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> 8 * (width - 1 - i));
}

CommandOutcome VexoMemory::Write(std::span<const std::uint8_t> args, bool& launchBlock) {
    launchBlock = false;
    if (args.size() < 4 || args[0] != 0) return {{}, kUnknownCommand};
    const std::uint32_t address = std::uint32_t{args[1]} << 8 | args[2];
    const std::span<const std::uint8_t> bytes = args.subspan(4);
    // All addresses are checked before the first byte is stored, so a refused write leaves the
    // memory as it was. Two bytes at 8191 of 8 KB are refused, because the second wraps to 0.
    for (std::uint32_t i = 0; i < bytes.size(); ++i)
        if (IsProtected(address + i)) return {{}, kWriteProtected};
    for (std::uint32_t i = 0; i < bytes.size(); ++i) {
        Put(address + i, bytes[i]);
        launchBlock = launchBlock || IsLaunchBlock(address + i);
    }
    return {};
}

// Reads wrap too: a count of 0 at address 8190 of 8 KB gives 8190, 8191 and then 0 to 253.
CommandOutcome VexoMemory::Read(std::span<const std::uint8_t> args) const {
    if (args.size() != 4 || args[0] != 0) return {{}, kUnknownCommand};
    const std::uint32_t address = std::uint32_t{args[1]} << 8 | args[2];
    const std::uint32_t count = args[3] ? args[3] : 256;
    std::vector<std::uint8_t> data;
    for (std::uint32_t i = 0; i < count; ++i) data.push_back(At(address + i));
    return {data, std::nullopt};
}

}  // namespace pallix::sim
