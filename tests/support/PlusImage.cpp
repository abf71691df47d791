/*
 * Edits a 244-byte logger header in place, remembers how the sample memory is to be filled, and
 * turns both into an image in Build(). The last call to Records, SampleBytes, FullWithoutMarker or
 * Wrapped decides the fill. Memory size, data start, record length and capacity are derived from
 * header bytes 8 and 193 on each call, so ports can still be changed after the samples are given.
 * Build() computes the checksum from the finished header and applies pokes last, so a poke does
 * not update the checksum.
 */
#include "tests/support/PlusImage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "datamodel/ByteOrder.h"

namespace pallix::test {

namespace {
constexpr std::uint32_t kMemorySizes[4] = {8192, 16384, 32768, 65536};
constexpr std::uint32_t kHeaderSize = 244;

// Values run from 10 to 209, so a default record byte is never 0, the end marker. Port 1 of record
// 0 holds 13; port 0 holds 209 in record 199 and 10 again in record 200.
std::uint8_t DefaultByte(std::uint32_t k, int port) {
    return static_cast<std::uint8_t>(10 + (k + 3u * static_cast<std::uint32_t>(port)) % 200);
}
}  // namespace

std::vector<std::uint8_t> PlusImage::StandardDescription() {
    // Version 1, no definitions of its own, all built-in definitions; then the sensor of
    // each channel: built-in 1, 7, 4, 15 and the battery, 5.
    return {0x01, 0x00, 0x81, 0x81, 0x87, 0x84, 0x8F, 0x85};
}

PlusImage::PlusImage(std::uint8_t memoryCode) : header_(kHeaderSize, 0) {
    header_[5] = 4;
    header_[7] = 8;
    // The memory code goes to bits 4-5 and the low bits mark all four ports present: code 2 gives
    // 0x2F, which MemorySize() reads as 32768.
    header_[8] = static_cast<std::uint8_t>(((memoryCode & 3) << 4) | 0x0F);
    header_[193] = 0x0F;
    Model("M41");
    SensorDescription(StandardDescription());
    StartDelay(0);
    Interval(4);
}

PlusImage& PlusImage::Serial(std::uint32_t serial) {
    PutU32BE(serial, &header_[0]);
    return *this;
}

PlusImage& PlusImage::Version(std::uint16_t version) {
    PutU16BE(version, &header_[4]);
    return *this;
}

PlusImage& PlusImage::PresentPorts(std::uint8_t bits) {
    header_[8] = static_cast<std::uint8_t>((header_[8] & 0xF0) | (bits & 0x0F));
    return *this;
}

PlusImage& PlusImage::Text(std::uint32_t offset, std::uint32_t size, const std::string& text) {
    // Clears the field first so that a shorter text leaves nothing of a longer one behind.
    std::fill(&header_[offset], &header_[offset] + size, 0);
    std::memcpy(&header_[offset], text.data(), std::min<std::size_t>(text.size(), size));
    return *this;
}

PlusImage& PlusImage::Model(const std::string& text) { return Text(9, 41, text); }

PlusImage& PlusImage::SelectSensorFlags(std::uint8_t bits) {
    header_[50] = bits;
    return *this;
}

PlusImage& PlusImage::SensorDescription(const std::vector<std::uint8_t>& description) {
    std::fill(&header_[51], &header_[51] + 131, 0);
    std::copy_n(description.begin(), std::min<std::size_t>(description.size(), 131), &header_[51]);
    return *this;
}

PlusImage& PlusImage::Deployment(std::uint16_t number) {
    PutU16BE(number, &header_[184]);
    return *this;
}

PlusImage& PlusImage::LaunchSeconds(std::uint32_t sinceEpoch) {
    PutU32BE(sinceEpoch, &header_[186]);
    return *this;
}

// Stored as a count down from 0xFFFFFF: no delay gives FF FF FF and 10 half-seconds give FF FF F5.
PlusImage& PlusImage::StartDelay(std::uint32_t halfSeconds) {
    PutU24BE(0xFFFFFFu - halfSeconds, &header_[190]);
    return *this;
}

PlusImage& PlusImage::LoggedPorts(std::uint8_t bits) {
    header_[193] = static_cast<std::uint8_t>((header_[193] & 0xF0) | (bits & 0x0F));
    return *this;
}

// Stored as the 16-bit negative of the count: 4 half-seconds, or 2 s, give FF FC.
PlusImage& PlusImage::Interval(std::uint16_t halfSeconds) {
    PutU16BE(static_cast<std::uint16_t>(65536u - halfSeconds), &header_[194]);
    return *this;
}

PlusImage& PlusImage::StatusByte(std::uint8_t value) {
    header_[196] = value;
    return *this;
}

PlusImage& PlusImage::SensorCode(int port, std::uint8_t code) {
    // Ports 0 to 3 fill bytes 197 to 200, just below the description text at 201.
    header_.at(197 + static_cast<std::size_t>(port)) = code;
    return *this;
}

PlusImage& PlusImage::Description(const std::string& text) { return Text(201, 41, text); }

PlusImage& PlusImage::WrapCount(std::uint16_t count) {
    PutU16BE(count, &header_[242]);
    return *this;
}

PlusImage& PlusImage::HeaderByte(std::uint32_t offset, std::uint8_t value) {
    header_.at(offset) = value;
    return *this;
}

// Record lengths are not compared with the logged ports; the bytes are simply joined.
PlusImage& PlusImage::Records(const std::vector<std::vector<std::uint8_t>>& records) {
    samples_.clear();
    for (const auto& r : records) samples_.insert(samples_.end(), r.begin(), r.end());
    fill_ = Fill::kRecords;
    return *this;
}

PlusImage& PlusImage::SampleBytes(const std::vector<std::uint8_t>& bytes) {
    samples_ = bytes;
    fill_ = Fill::kRecords;
    return *this;
}

PlusImage& PlusImage::FullWithoutMarker(std::uint8_t value) {
    fill_ = Fill::kFull;
    fullValue_ = value;
    return *this;
}

PlusImage& PlusImage::Wrapped(std::uint16_t wrapCount, std::uint32_t markerRecord,
                              std::uint8_t (*byte)(std::uint32_t, int)) {
    fill_ = Fill::kWrapped;
    markerRecord_ = markerRecord;
    byte_ = byte ? byte : DefaultByte;
    WrapCount(wrapCount);
    // Sets the wrap-around bit alone, so the logged ports in the low bits stay as they were.
    header_[193] |= 0x80;
    return *this;
}

PlusImage& PlusImage::BreakChecksum() {
    breakChecksum_ = true;
    return *this;
}

PlusImage& PlusImage::Poke(std::uint32_t offset, std::uint8_t value) {
    pokes_[offset] = value;
    return *this;
}

std::uint32_t PlusImage::MemorySize() const { return kMemorySizes[(header_[8] >> 4) & 3]; }

// Each start leaves an area that is a multiple of 12, such as 8192 - 248 = 662 × 12 and 16384 -
// 244 = 1345 × 12. Records of one to four bytes therefore fill it without a remainder, which the
// wrapped layout in Build() relies on.
std::uint32_t PlusImage::DataStart() const {
    const std::uint32_t size = MemorySize();
    return size == 16384 || size == 65536 ? 244 : 248;
}

int PlusImage::RecordLength() const { return std::popcount(header_[193] & 0x0Fu); }

// One slot is kept for the marker: 8K with four ports gives 7944 / 4 - 1 = 1985 records. With no
// port logged the result is 0 and the division is skipped.
std::uint32_t PlusImage::Capacity() const {
    const int length = RecordLength();
    return length ? (MemorySize() - DataStart()) / static_cast<std::uint32_t>(length) - 1 : 0;
}

std::vector<std::uint8_t> PlusImage::Build() const {
    std::vector<std::uint8_t> image = header_;
    std::uint32_t sum = 0;
    // Covers bytes 0 to 181, up to the end of the sensor description. Fields from 184 on, such as
    // the launch time and the logged ports, do not change the sum.
    for (std::uint32_t i = 0; i < 182; ++i) sum += image[i];
    if (breakChecksum_) sum += 1;
    PutU16BE(static_cast<std::uint16_t>(sum), &image[182]);
    const std::uint32_t start = DataStart();
    const std::uint32_t size = MemorySize();
    image.resize(start, 0);
    switch (fill_) {
        case Fill::kRecords:
            image.insert(image.end(), samples_.begin(), samples_.end());
            // The image ends right after this marker and is not padded to the memory size.
            image.push_back(0);
            break;
        case Fill::kFull:
            image.resize(size, fullValue_);
            break;
        case Fill::kWrapped: {
            // Record slots fill the area exactly: the marker's slot and capacity records.
            image.resize(size, 0xFF);
            const auto length = static_cast<std::uint32_t>(RecordLength());
            // The marker's record index may be at most Capacity(), the last slot of the area.
            const std::uint32_t marker = start + length * markerRecord_;
            image[marker] = 0;
            for (std::uint32_t k = 0; k < Capacity(); ++k) {
                std::uint32_t p = marker + length * (k + 1);
                // The oldest record follows the marker, and slots continue at the data start after
                // the end of memory. With 8K, four ports and the marker in slot 1985, the marker
                // is at 8188 and record 0 goes to 8192, which wraps to 248.
                if (p >= size) p = p - size + start;
                int slot = 0;
                for (int port = 0; port < 4; ++port) {
                    if (!(header_[193] & (1u << port))) continue;
                    // Only logged ports take a byte: with ports 0 and 2 logged, port 2 is the
                    // record's second byte.
                    image[p + static_cast<std::uint32_t>(slot++)] = byte_(k, port);
                }
            }
            break;
        }
    }
    for (const auto& [offset, value] : pokes_) {
        // A poke past the end lengthens the image, and the gap is filled with 0xFF.
        if (offset >= image.size()) image.resize(offset + 1, 0xFF);
        image[offset] = value;
    }
    return image;
}

}  // namespace pallix::test
