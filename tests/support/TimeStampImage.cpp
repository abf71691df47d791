/*
 * Assembles a logger memory image for tests. The setters write big-endian fields straight into a
 * 160-byte header and return the object for chaining, while records, wrap settings and pokes are
 * only remembered. Build then works on a copy: it stores the checksum, lays out the records and
 * applies the pokes last, so one object can be changed and built again. Some fields share bytes,
 * for instance the event name and the open text at offset 108, and there the later call wins.
 */
#include "tests/support/TimeStampImage.h"

#include <algorithm>
#include <cstring>

#include "datamodel/ByteOrder.h"

namespace pallix::test {

namespace {
constexpr std::uint32_t kMemorySizes[4] = {8192, 16384, 32768, 65536};
constexpr std::uint32_t kFirstRecord = 160;

std::uint32_t DefaultRecord(std::uint32_t k) {
    return TimeStampImage::Record(10 + 2 * k, (k & 1) != 0);
}
}  // namespace

TimeStampImage::TimeStampImage(std::uint8_t type, std::uint8_t memoryCode)
    : header_(kFirstRecord, 0) {
    header_[5] = 2;
    header_[7] = type;
    header_[8] = static_cast<std::uint8_t>((memoryCode & 3) << 4);
    // Delay and lockout are stored as complements, so no delay is all ones and the zero fill above
    // would mean the longest one.
    StartDelay(0);
    Lockout(0);
}

std::uint32_t TimeStampImage::Record(std::uint32_t ticks, bool state) {
    // The top bit is set in every record, so even Record(0) is 0x80000000 and cannot be taken for
    // the all-zero end marker. Ticks keep their low 29 bits.
    return 0x80000000u | (state ? 0x40000000u : 0u) | (ticks & 0x1FFFFFFFu);
}

TimeStampImage& TimeStampImage::Serial(std::uint32_t serial) {
    PutU32BE(serial, &header_[0]);
    return *this;
}

TimeStampImage& TimeStampImage::Version(std::uint16_t version) {
    PutU16BE(version, &header_[4]);
    return *this;
}

TimeStampImage& TimeStampImage::InstrumentFlags(std::uint8_t flags) {
    // Bits 4 and 5 hold the memory size code and survive: with code 1, flags 0xFF give 0xDF.
    header_[8] = static_cast<std::uint8_t>((header_[8] & 0x30) | (flags & ~0x30));
    return *this;
}

TimeStampImage& TimeStampImage::Text(std::uint32_t offset, std::uint32_t size,
                                     const std::string& text) {
    // Clearing the whole field first keeps the tail of a longer earlier text from showing after a
    // shorter one.
    std::fill(&header_[offset], &header_[offset] + size, 0);
    std::memcpy(&header_[offset], text.data(), std::min<std::size_t>(text.size(), size));
    return *this;
}

TimeStampImage& TimeStampImage::Model(const std::string& text) { return Text(9, 41, text); }

TimeStampImage& TimeStampImage::Deployment(std::uint16_t number) {
    PutU16BE(number, &header_[52]);
    return *this;
}

TimeStampImage& TimeStampImage::LaunchSeconds(std::uint32_t sinceEpoch) {
    PutU32BE(sinceEpoch, &header_[54]);
    return *this;
}

TimeStampImage& TimeStampImage::StartDelay(std::uint32_t halfSeconds) {
    // Ten half-seconds are stored as 0xFFFFF5.
    PutU24BE(0xFFFFFFu - halfSeconds, &header_[58]);
    return *this;
}

TimeStampImage& TimeStampImage::StatusFlags(std::uint8_t flags) {
    header_[61] = flags;
    return *this;
}

TimeStampImage& TimeStampImage::WrapCount(std::uint16_t count) {
    PutU16BE(count, &header_[64]);
    return *this;
}

TimeStampImage& TimeStampImage::Lockout(std::uint16_t halfSeconds) {
    PutU16BE(static_cast<std::uint16_t>(0xFFFFu - halfSeconds), &header_[62]);
    return *this;
}

TimeStampImage& TimeStampImage::Description(const std::string& text) { return Text(67, 41, text); }

TimeStampImage& TimeStampImage::EventName(const std::string& text) { return Text(108, 41, text); }

TimeStampImage& TimeStampImage::EventValue(float value) {
    PutFloatBE(value, &header_[149]);
    return *this;
}

TimeStampImage& TimeStampImage::OpenText(const std::string& text) { return Text(108, 21, text); }

TimeStampImage& TimeStampImage::CloseText(const std::string& text) { return Text(129, 21, text); }

TimeStampImage& TimeStampImage::HeaderByte(std::uint32_t offset, std::uint8_t value) {
    // Throws std::out_of_range from offset 160 on. Bytes 50 and 51 are overwritten by the checksum
    // in Build, so changing those takes Poke.
    header_.at(offset) = value;
    return *this;
}

TimeStampImage& TimeStampImage::Records(const std::vector<std::uint32_t>& records) {
    records_ = records;
    wrapped_ = false;
    return *this;
}

TimeStampImage& TimeStampImage::Wrapped(std::uint16_t wrapCount, std::uint32_t markerPosition,
                                        std::uint32_t (*record)(std::uint32_t)) {
    wrapped_ = true;
    marker_ = markerPosition;
    record_ = record ? record : DefaultRecord;
    WrapCount(wrapCount);
    // A later StatusFlags call replaces the whole byte, this bit included, so it has to come
    // before Wrapped.
    header_[61] |= 0x80;
    return *this;
}

TimeStampImage& TimeStampImage::BreakChecksum() {
    breakChecksum_ = true;
    return *this;
}

TimeStampImage& TimeStampImage::Poke(std::uint32_t offset, std::uint8_t value) {
    pokes_[offset] = value;
    return *this;
}

std::uint32_t TimeStampImage::MemorySize() const { return kMemorySizes[(header_[8] >> 4) & 3]; }

std::vector<std::uint8_t> TimeStampImage::Build() const {
    std::vector<std::uint8_t> image = header_;
    std::uint32_t sum = 0;
    // The checksum covers bytes 0 to 49 and lies just behind them. Its largest value, 50 * 255 =
    // 12750, fits the 16-bit field.
    for (std::uint32_t i = 0; i < 50; ++i) sum += image[i];
    if (breakChecksum_) sum += 1;
    PutU16BE(static_cast<std::uint16_t>(sum), &image[50]);
    if (wrapped_) {
        const std::uint32_t size = MemorySize();
        image.resize(size);
        PutU32BE(0, &image[marker_]);
        for (std::uint32_t k = 0; k < Capacity(); ++k) {
            // The oldest sample follows the marker, and slots past the end continue at offset 160.
            // With 8192 bytes and the marker at 8188, k = 0 gives 8192 and so 160, and the last, k
            // = 2006, lands on 8184, just before the marker.
            std::uint32_t p = marker_ + 4 + 4 * k;
            if (p >= size) p = p - size + kFirstRecord;
            PutU32BE(record_(k), &image[p]);
        }
    } else {
        for (const std::uint32_t r : records_) {
            image.resize(image.size() + 4);
            PutU32BE(r, &image[image.size() - 4]);
        }
        // The image ends with the marker here; it is not padded to the memory size.
        image.resize(image.size() + 4, 0);
    }
    for (const auto& [offset, value] : pokes_) {
        // A poke past the end grows the image and fills the gap with 0xFF.
        if (offset >= image.size()) image.resize(offset + 1, 0xFF);
        image[offset] = value;
    }
    return image;
}

}  // namespace pallix::test
