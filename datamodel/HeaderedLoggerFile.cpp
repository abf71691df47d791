/*
 * Reads and writes the launch fields of a 256-byte header copy through the offsets in layout_, and
 * takes over a raw memory image once its end marker is found. The parse steps build on one
 * another: TakeHeader fills header_, ReadMemoryLayout derives wrapped_ and memorySize_ from it,
 * and TakeMemory needs both. The setters do not touch the checksum, so UpdateChecksum has to
 * follow the last change to the bytes it covers.
 */
#include "datamodel/HeaderedLoggerFile.h"

#include <algorithm>
#include <cstring>

namespace pallix {

HeaderedLoggerFile::HeaderedLoggerFile(const HeaderLayout& layout) : layout_(layout) {}

HeaderedLoggerFile::~HeaderedLoggerFile() = default;

CalTime HeaderedLoggerFile::GetLaunchTime() const { return GetTimeBase() + GetRawLaunchTime(); }

// The field holds 32-bit seconds after the time base, so the returned time is what was stored, not
// necessarily t.
CalTime HeaderedLoggerFile::SetLaunchTime(CalTime t) {
    PutU32BE(static_cast<std::uint32_t>(t - GetTimeBase()), &header_[layout_.launchTime]);
    return GetLaunchTime();
}

std::uint16_t HeaderedLoggerFile::GetWrapCount() const {
    return static_cast<std::uint16_t>(
        GetUIntBE(layout_.wrapCountSize, &header_[layout_.wrapCount]));
}

// A one-byte field keeps the low 8 bits: a count of 300 is stored and returned as 44.
std::uint16_t HeaderedLoggerFile::SetWrapCount(std::uint16_t count) {
    if (layout_.wrapCountSize == 1)
        header_[layout_.wrapCount] = static_cast<std::uint8_t>(count);
    else
        PutU16BE(count, &header_[layout_.wrapCount]);
    return GetWrapCount();
}

std::int32_t HeaderedLoggerFile::GetDeploymentNumber() const {
    return layout_.deployment == kNoField ? -1 : GetDeployment();
}

std::uint32_t HeaderedLoggerFile::ComputeChecksum() const {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < layout_.checksum; ++i) sum += header_[i];
    return sum;
}

void HeaderedLoggerFile::UpdateChecksum() {
    PutU16BE(static_cast<std::uint16_t>(ComputeChecksum()), &header_[layout_.checksum]);
}

std::uint32_t HeaderedLoggerFile::GetStartDelay() const {
    const std::uint32_t stored = GetU24BE(&header_[layout_.startDelay]);
    // A complemented field holding 0xFFFFF5 means a delay of 10.
    return layout_.startDelayComplemented ? 0xFFFFFFu - stored : stored;
}

std::uint32_t HeaderedLoggerFile::SetStartDelay(std::uint32_t halfSeconds) {
    const std::uint32_t delay = halfSeconds & 0xFFFFFFu;
    PutU24BE(layout_.startDelayComplemented ? 0xFFFFFFu - delay : delay,
             &header_[layout_.startDelay]);
    return GetStartDelay();
}

std::string HeaderedLoggerFile::GetTextField(std::uint32_t offset, std::uint32_t size) const {
    const std::uint8_t* field = &header_[offset];
    const void* end = std::memchr(field, 0, size);
    const std::size_t n = end ? static_cast<const std::uint8_t*>(end) - field : size - 1;
    return std::string(reinterpret_cast<const char*>(field), n);
}

void HeaderedLoggerFile::PutTextField(std::uint32_t offset, std::uint32_t size, const char* text) {
    std::uint8_t* field = &header_[offset];
    if (!text) text = "";
    std::strncpy(reinterpret_cast<char*>(field), text, size);
    // strncpy pads a short text with zeros but writes no terminator when the text fills the field.
    if (std::memchr(field, 0, size) == nullptr) field[size - 1] = 0;
}

std::uint32_t HeaderedLoggerFile::HeldSize(const std::vector<std::uint8_t>& bytes) {
    // The cap keeps a larger vector's size from being cut to its low 32 bits by the cast.
    return static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 1u << 31));
}

int HeaderedLoggerFile::TakeHeader(const std::vector<std::uint8_t>& bytes,
                                   std::uint32_t headerSize) {
    // The caller must have checked that bytes holds headerSize bytes and that these fit the
    // 256-byte copy.
    std::memcpy(header_.data(), bytes.data(), headerSize);
    return GetStoredChecksum() == static_cast<std::uint16_t>(ComputeChecksum()) ? 0
                                                                                : kHeaderChecksum;
}

void HeaderedLoggerFile::ReadMemoryLayout() {
    wrapped_ = GetWrapCount() != 0 && IsWrapEnabled();
    memorySize_ = GetMemorySize();
    capacity_ = GetSampleCapacity();
    SetTimeBaseForLaunch();
}

int HeaderedLoggerFile::TakeMemory(
    std::vector<std::uint8_t>& bytes, std::uint32_t first,
    const std::function<bool(std::uint32_t, std::uint8_t)>& isMarker) {
    const std::uint32_t size = HeldSize(bytes);
    // A wrapped memory is held whole; its samples run round to the marker.
    if (wrapped_ && size < memorySize_) return kDatafileCorrupt;
    std::uint32_t marker = 0;
    std::uint32_t last = 0;
    if (const int code = FindEndMarker(bytes, first, std::min(size, memorySize_), wrapped_,
                                       header_.data(), kHeaderCopySize, isMarker, marker))
        return code;
    if (const int code = LastByteFromMarker(marker, wrapped_, size, memorySize_, last)) return code;
    wrapIndex_ = marker;
    // The checks that can refuse the image all come before this line, so an error return has not
    // yet taken the bytes.
    TakeImage(bytes);
    SetImageLength(last + 1);
    ComputeSkippedSamples();
    return 0;
}

void HeaderedLoggerFile::GiveBackImage(std::vector<std::uint8_t>& bytes) {
    bytes.swap(GetImage());
    SetImageLength(0);
}

}  // namespace pallix
