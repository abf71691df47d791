/*
 * Builds the 400-byte header of a logger's memory as big-endian bytes. The launch block, begun by
 * LaunchBlockStart, and the values made by SensorDescription go to Header, which lays them out as
 * entries of number, length and value. The helpers append to the vector they are given, so the
 * order of calls is the order in memory.
 */
#include "sim/VexoImage.h"

#include <algorithm>
#include <bit>

#include "sim/VexoMemory.h"

namespace pallix::sim {

// Highest byte first, keeping the low width bytes: 600 in 2 bytes becomes 02 58. The width must
// not pass 4, the size of the value.
void VexoHeaderFields::PutNumber(std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

// The length must be at least 1, since one byte is kept for the closing zero: in 8 bytes a text of
// 10 characters keeps 7, and one of 3 gets five zeros.
void VexoHeaderFields::PutText(std::vector<std::uint8_t>& out, const std::string& text,
                               std::size_t length) {
    const std::size_t kept = std::min(text.size(), length - 1);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    out.resize(out.size() + length - kept, 0);
}

std::vector<std::uint8_t> VexoHeaderFields::LaunchBlockStart() const {
    std::vector<std::uint8_t> block;
    PutNumber(block, loadTime_, 4);
    PutNumber(block, launchTime_, 4);
    PutNumber(block, startTime_, 4);
    PutNumber(block, interval_, 2);
    block.push_back(wrap_ ? 1 : 0);
    return block;
}

std::vector<std::uint8_t> VexoHeaderFields::Header(
    const std::vector<std::uint8_t>& launchBlock,
    const std::vector<std::vector<std::uint8_t>>& sensors,
    const std::vector<std::uint8_t>& directory) const {
    using Bytes = std::vector<std::uint8_t>;
    Bytes header = {'V', 'E', 'X', 'O'};
    const auto entry = [&header](std::uint8_t id, const Bytes& value) {
        header.push_back(id);
        header.push_back(static_cast<std::uint8_t>(value.size()));
        header.insert(header.end(), value.begin(), value.end());
    };
    const auto number = [](std::uint32_t value, int width) {
        Bytes bytes;
        PutNumber(bytes, value, width);
        return bytes;
    };
    const auto text = [](const std::string& value, std::size_t length) {
        Bytes bytes;
        PutText(bytes, value, length);
        return bytes;
    };
    entry(1, number(serial_, 4));
    entry(6, {memoryKB_});
    entry(10, number(deployment_, 2));
    entry(12, number(dataStart_, 4));
    entry(50, text(partNumber_, 8));
    // Fillers up to where tag 30's value starts.
    header.resize(kLaunchBlockAt - 2, 0);
    // The entries above take 33 bytes and seven zeros, which FindTag skips, fill up to 40. Number
    // and length then sit at 40 and 41 and the value at 42. Entries added above must still end by
    // 40, or the resize cuts them.
    entry(30, launchBlock);
    // An entry of length 0 would end FindTag's search and hide the tags behind it.
    if (!directory.empty()) entry(29, directory);
    entry(24, text(subtitle_, 32));
    for (const Bytes& sensor : sensors) entry(39, sensor);
    entry(51, text(productName_, 32));
    header.insert(header.end(), {0xFF, 0xFF, 0x00});
    // This cuts as well as pads: the fixed parts take 113 bytes, leaving 287 for the launch
    // block's value and the directory and sensor entries.
    header.resize(VexoMemory::kHeaderSize, 0);
    return header;
}

// Tag 308 is 0x0134; its first byte carries the added bit 0x80 that marks a two-byte number, hence
// 81 34.
std::vector<std::uint8_t> VexoHeaderFields::SensorDescription(const Sensor& sensor) const {
    std::vector<std::uint8_t> description;
    std::vector<std::uint8_t> serial;
    PutNumber(serial, serial_, 4);
    PutEntry(description, 1, serial);
    // Tag 308 takes a number of two bytes.
    if (sensor.position != 0)
        description.insert(description.end(), {0x81, 0x34, 1, sensor.position});
    PutEntry(description, 32, {sensor.bits});
    PutEntry(description, 38, {sensor.preconversion});
    std::vector<std::uint8_t> range;
    PutFloat(range, sensor.low);
    PutFloat(range, sensor.high);
    PutEntry(description, 37, range);
    std::vector<std::uint8_t> transfer;
    // One byte more than the text keeps it whole and adds the zero that separates it from what
    // follows.
    PutText(transfer, sensor.property, sensor.property.size() + 1);
    PutText(transfer, sensor.unit, sensor.unit.size() + 1);
    transfer.insert(transfer.end(), {sensor.function, 8});
    PutFloat(transfer, sensor.a);
    PutFloat(transfer, sensor.b);
    PutEntry(description, 28, transfer);
    return description;
}

void VexoHeaderFields::PutFloat(std::vector<std::uint8_t>& out, float value) {
    PutNumber(out, std::bit_cast<std::uint32_t>(value), 4);
}

// The number must be below 0x80, or FindTag takes two bytes for it, and the value 1 to 255 bytes
// long to suit the length byte.
void VexoHeaderFields::PutEntry(std::vector<std::uint8_t>& out, std::uint8_t id,
                                const std::vector<std::uint8_t>& value) {
    out.push_back(id);
    out.push_back(static_cast<std::uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

}  // namespace pallix::sim
