/*
 * Assembles a memory image in two stages. The chained setters write fields straight into a
 * 247-byte header, at offsets that depend on the type, and record what the sample memory should
 * hold; Build then copies the header, adds the checksum and the samples, and applies the pokes
 * last. Build changes nothing in the object, so one fixture can be built, altered and built again.
 */
#include "tests/support/ClassicImage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "datamodel/ByteOrder.h"

namespace pallix::test {

namespace {
constexpr std::uint32_t kMemorySizes[4] = {2048, 8192, 16384, 32768};
constexpr std::uint32_t kFirstSample = 247;

// Yields 1 to 255 and never 0, which is the marker's value: position 254 gives 255, and 255 gives
// 1 again.
std::uint8_t DefaultFill(std::uint32_t position) {
    return static_cast<std::uint8_t>(1 + position % 255);
}
}  // namespace

ClassicImage::ClassicImage(std::uint8_t type, std::uint8_t memoryCode)
    : type_(type), header_(kFirstSample, 0) {
    header_[7] = type;
    // The size code sits in bits 3 and 4: code 2 is stored as 0x10, which MemorySize reads back as
    // 16384. Higher codes are cut to two bits.
    header_[8] = static_cast<std::uint8_t>((memoryCode & 3) << 3);
    Program(IdentityProgram());
    StoredInterval(2);
    LaunchFlags(0x10);  // unit choice 0
}

std::vector<std::uint8_t> ClassicImage::IdentityProgram() {
    return {0x88, 'T' | 0x80, 0x89, 'C' | 0x80, 0xFF, 0xFF};
}

ClassicImage& ClassicImage::Serial(std::uint32_t serial) {
    PutU32BE(serial, &header_[0]);
    return *this;
}

ClassicImage& ClassicImage::Version(std::uint16_t version) {
    PutU16BE(version, &header_[4]);
    return *this;
}

ClassicImage& ClassicImage::Model(const std::string& text) {
    // Clearing all 41 bytes first keeps the tail of a longer earlier text out. A text of 41 or
    // more characters fills the field with no zero after it.
    std::fill(&header_[9], &header_[50], 0);
    std::memcpy(&header_[9], text.data(), std::min<std::size_t>(text.size(), 41));
    return *this;
}

ClassicImage& ClassicImage::Description(const std::string& text) {
    std::fill(&header_[206], &header_[247], 0);
    std::memcpy(&header_[206], text.data(), std::min<std::size_t>(text.size(), 41));
    return *this;
}

ClassicImage& ClassicImage::InstrumentFlags(std::uint8_t flags) {
    // Bits 3 and 4 keep the size code whatever is passed: 0x10 with flags 0xFF becomes 0xF7.
    header_[8] = static_cast<std::uint8_t>((header_[8] & 0x18) | (flags & ~0x18));
    return *this;
}

ClassicImage& ClassicImage::Program(const std::vector<std::uint8_t>& bytes) {
    // Byte 191 starts the checksum, so a longer program is refused before the header is touched.
    if (bytes.size() > 141) throw std::invalid_argument("program longer than 141 bytes");
    std::fill(&header_[50], &header_[191], 0);
    std::copy(bytes.begin(), bytes.end(), &header_[50]);
    return *this;
}

ClassicImage& ClassicImage::StoredInterval(std::uint16_t stored) {
    PutU16BE(stored, &header_[IsVexo() ? 193 : 198]);
    return *this;
}

ClassicImage& ClassicImage::LaunchSeconds(std::uint32_t sinceEpoch) {
    PutU32BE(sinceEpoch, &header_[IsVexo() ? 196 : 193]);
    return *this;
}

ClassicImage& ClassicImage::LaunchFlags(std::uint8_t flags) {
    header_[IsVexo() ? 195 : 200] = flags;
    return *this;
}

ClassicImage& ClassicImage::WrapCount(std::uint16_t count) {
    if (IsVexo())
        PutU16BE(count, &header_[200]);
    else
        header_[197] = static_cast<std::uint8_t>(count);
    return *this;
}

ClassicImage& ClassicImage::StartDelay(std::uint32_t halfSeconds) {
    PutU24BE(halfSeconds, &header_[203]);
    return *this;
}

ClassicImage& ClassicImage::Alarms(std::uint8_t high, std::uint8_t low) {
    // On type 1 this byte is the low half of the wrap count.
    header_[201] = high;
    header_[202] = low;
    return *this;
}

ClassicImage& ClassicImage::HeaderByte(std::uint32_t offset, std::uint8_t value) {
    // Throws std::out_of_range past byte 246. Build overwrites bytes 191 and 192, so set those
    // with Poke.
    header_.at(offset) = value;
    return *this;
}

ClassicImage& ClassicImage::Samples(const std::vector<std::uint8_t>& raw) {
    samples_ = raw;
    wrapped_ = false;
    return *this;
}

ClassicImage& ClassicImage::Wrapped(std::uint16_t wrapCount, std::uint32_t markerPosition,
                                    std::uint8_t (*fill)(std::uint32_t)) {
    wrapped_ = true;
    marker_ = markerPosition;
    fill_ = fill ? fill : DefaultFill;
    WrapCount(wrapCount);
    const std::uint32_t flagsAt = IsVexo() ? 195 : 200;
    // Keeps the other launch flags. A later LaunchFlags call replaces the whole byte, so call that
    // first.
    header_[flagsAt] |= 1;
    return *this;
}

ClassicImage& ClassicImage::BreakChecksum() {
    breakChecksum_ = true;
    return *this;
}

ClassicImage& ClassicImage::Poke(std::uint32_t offset, std::uint8_t value) {
    pokes_[offset] = value;
    return *this;
}

std::uint32_t ClassicImage::MemorySize() const { return kMemorySizes[(header_[8] >> 3) & 3]; }

std::vector<std::uint8_t> ClassicImage::Build() const {
    std::vector<std::uint8_t> image = header_;
    std::uint32_t sum = 0;
    // Only bytes 0 to 190 count; interval, launch and wrap fields lie behind the checksum and do
    // not affect it.
    for (std::uint32_t i = 0; i < 191; ++i) sum += image[i];
    if (breakChecksum_) sum += 1;
    PutU16BE(static_cast<std::uint16_t>(sum), &image[191]);
    if (wrapped_) {
        image.resize(MemorySize());
        for (std::uint32_t p = kFirstSample; p < image.size(); ++p)
            image[p] = p == marker_ ? 0 : fill_(p);
    } else {
        // The image stops at the marker and is not padded to the memory size: three samples give
        // 247 + 3 + 1 = 251 bytes.
        image.insert(image.end(), samples_.begin(), samples_.end());
        image.push_back(0);
    }
    for (const auto& [offset, value] : pokes_) {
        // Pokes come after the checksum, which is not updated. One past the end grows the image:
        // offset 260 on 251 bytes fills 251 to 259 with 0xFF.
        if (offset >= image.size()) image.resize(offset + 1, 0xFF);
        image[offset] = value;
    }
    return image;
}

// The period of 251 also exposes a slip of 256 bytes: position 0 gives 1, position 256 gives 6.
std::uint8_t Ramp(std::uint32_t position) { return static_cast<std::uint8_t>(1 + position % 251); }

std::vector<std::uint8_t> RampSamples(std::uint32_t n) {
    std::vector<std::uint8_t> samples(n);
    for (std::uint32_t i = 0; i < n; ++i) samples[i] = Ramp(i);
    return samples;
}

}  // namespace pallix::test
