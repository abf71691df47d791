/*
 * Keeps a 512-byte header and a list of stored files, and works out their places only when asked.
 * Setters write their fields straight into the header; Header() adds the directory to a copy, and
 * Build() puts each file where Offset() says. Positions follow the stored lengths and not the byte
 * counts, so a file with a forced length moves the files after it.
 */
#include "tests/support/FerrixImage.h"

#include <algorithm>
#include <cstring>

#include "datamodel/ByteOrder.h"

namespace pallix::test {

namespace {
constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint32_t kDirectory = 32;
constexpr std::uint32_t kMaxFiles = 120;

// 1 gives 256, 256 stays 256 and 257 gives 512; 0 stays 0.
std::uint32_t RoundUp(std::uint32_t n) { return (n + 255) / 256 * 256; }
}  // namespace

FerrixImage::FerrixImage(std::uint16_t deviceType) : header_(kHeaderSize, 0) {
    PutU16BE(deviceType, &header_[6]);
    Model("Vexo Ferrix");
}

FerrixImage& FerrixImage::Serial(std::uint32_t serial) {
    PutU32BE(serial, &header_[0]);
    return *this;
}

FerrixImage& FerrixImage::Version(std::uint16_t version) {
    PutU16BE(version, &header_[4]);
    return *this;
}

FerrixImage& FerrixImage::DeviceWord(std::uint16_t word) {
    PutU16BE(word, &header_[8]);
    return *this;
}

FerrixImage& FerrixImage::DeviceLong(std::uint32_t value) {
    PutU32BE(value, &header_[10]);
    return *this;
}

FerrixImage& FerrixImage::Model(const std::string& text) {
    // Clears the rest of a longer earlier text. The field ends at 32, where the directory begins,
    // so a text of 18 bytes or more is stored without a terminating zero.
    std::fill(&header_[14], &header_[32], 0);
    std::memcpy(&header_[14], text.data(), std::min<std::size_t>(text.size(), 18));
    return *this;
}

FerrixImage& FerrixImage::AddFile(const std::vector<std::uint8_t>& bytes, std::uint8_t battery,
                                  std::uint8_t flags, int kind, long length) {
    const std::uint8_t k = static_cast<std::uint8_t>(kind >= 0          ? kind
                                                     : bytes.size() > 7 ? bytes[7]
                                                                        : 0);
    std::uint32_t stored = static_cast<std::uint32_t>(length >= 0 ? length : bytes.size());
    // The full size is kept for the layout; the 16-bit cast in Header() turns it into 0.
    if (stored == 0) stored = 65536;
    files_.push_back(
        {bytes, static_cast<std::uint8_t>((flags & 0xF0) | (k & 0x0F)), battery, stored});
    return *this;
}

FerrixImage& FerrixImage::NoEndMark() {
    endMark_ = false;
    return *this;
}

std::uint32_t FerrixImage::BankStart() const {
    return GetU16BE(&header_[6]) == 10 ? 0x65000 : 0x6D000;
}

// Index i must belong to an added file, as the loop ends only there.
std::uint32_t FerrixImage::Offset(std::size_t i) const {
    std::uint32_t offset = kHeaderSize;
    for (std::size_t j = 0;; ++j) {
        // Tested before the return so that the flagged file itself moves to the bank; files after
        // it continue from there.
        if (files_[j].flags & 0x80) offset = BankStart();
        if (j == i) return offset;
        offset += RoundUp(files_[j].length);
    }
}

std::uint32_t FerrixImage::UsedLength() const {
    if (files_.empty()) return kHeaderSize;
    return Offset(files_.size() - 1) + RoundUp(files_.back().length);
}

std::vector<std::uint8_t> FerrixImage::Header() const {
    std::vector<std::uint8_t> header = header_;
    for (std::size_t i = 0; i < files_.size() && i < kMaxFiles; ++i) {
        std::uint8_t* entry = &header[kDirectory + 4 * i];
        PutU16BE(static_cast<std::uint16_t>(files_[i].length), entry);
        entry[2] = files_[i].flags;
        entry[3] = files_[i].battery;
    }
    // A full directory of 120 entries reaches the header's end and has no room for a mark.
    if (endMark_ && files_.size() < kMaxFiles) header[kDirectory + 4 * files_.size() + 2] = 0x0F;
    return header;
}

std::vector<std::uint8_t> FerrixImage::Build() const {
    std::vector<std::uint8_t> memory = Header();
    memory.resize(std::max(UsedLength(), kHeaderSize), 0);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const std::uint32_t start = Offset(i);
        // Cuts off bytes that would pass the end of memory: a last file of 300 bytes stored with
        // length 100 keeps 256.
        const std::size_t n = std::min<std::size_t>(files_[i].bytes.size(), memory.size() - start);
        std::copy_n(files_[i].bytes.begin(), n, memory.begin() + start);
    }
    return memory;
}

}  // namespace pallix::test
