/*
 * Supplies the neutral answers a family falls back on when it does not override a query, and the
 * arithmetic the families share. Times and durations are counted in half-second ticks and split
 * into whole seconds and a leftover half. The marker helpers work as a pair: FindEndMarker yields
 * a position, and LastByteFromMarker turns it into the last byte of the image.
 */
#include "datamodel/LoggerFile.h"

#include <new>

namespace pallix {

LoggerFile::LoggerFile() { InitTimeBase(); }

LoggerFile::~LoggerFile() = default;

std::uint8_t LoggerFile::GetRawSample(std::uint32_t) const { return 0; }

void LoggerFile::GetSampleTime(std::uint32_t, CalTime& t, std::uint8_t& half) const {
    t = 0;
    half = 0;
}

std::uint64_t LoggerFile::GetSampleRelTime(std::uint32_t) const { return 0; }

float LoggerFile::GetValue(std::uint32_t, int) const { return 0.0f; }

void LoggerFile::GetMinMaxRaw(std::uint32_t, std::uint32_t, int, float& min, float& max,
                              std::uint8_t& minRaw, std::uint8_t& maxRaw) const {
    min = max = 0.0f;
    minRaw = maxRaw = 0;
}

void LoggerFile::GetMinMax(std::uint32_t, std::uint32_t, int, float& min, float& max) const {
    min = max = 0.0f;
}

std::uint32_t LoggerFile::GetSampleCount() const { return 0; }
std::uint32_t LoggerFile::GetSampleCapacity() const { return 0; }
std::uint32_t LoggerFile::GetWrapIndex() const { return 0; }
CalTime LoggerFile::GetLaunchTime() const { return 0; }
std::uint16_t LoggerFile::GetWrapCount() const { return 0; }
bool LoggerFile::IsWrapEnabled() const { return false; }
std::string LoggerFile::GetDescription() { return "-"; }
std::string LoggerFile::GetModelName() { return "-"; }
std::int32_t LoggerFile::GetDeploymentNumber() const { return -1; }

CalTime LoggerFile::InitTimeBase() { return timeBase_ = GetLoggerEpoch(); }

CalTime LoggerFile::AdjustTimeBase(CalTime t) { return timeBase_ = GetLoggerEpochAt(t); }

int LoggerFile::AllocateImage() {
    // The old buffer is freed before the new one is requested, so the two are never held together.
    // After a failed allocation the buffer is empty and HasImage is false.
    ReleaseImage();
    try {
        buffer_.assign(GetMemorySize(), 0);
    } catch (const std::bad_alloc&) {
        ReleaseImage();
        return -1;
    }
    return 0;
}

void LoggerFile::SampleTimeAtInterval(std::uint64_t interval, std::uint32_t i,
                                      std::uint32_t skipped, CalTime& t, std::uint8_t& half) const {
    // Both products halved apart, so neither overflows and their odd halves add up.
    const std::uint64_t a = interval * i;
    // With interval 3, i 5 and skipped 2 the products are 15 and 6: 7 + 3 whole seconds, and the
    // single odd product sets half, making 10.5 s or 21 ticks. With i 1 and skipped 1 both are 3:
    // 1 + 1 seconds, and the two halves add one more.
    const std::uint64_t b = interval * skipped;
    t = static_cast<CalTime>(a / 2 + b / 2) + GetLaunchTime();
    const bool aOdd = a & 1, bOdd = b & 1;
    half = 0;
    if (aOdd && bOdd)
        t += 1;
    else if (aOdd != bOdd)
        half = 1;
}

int LoggerFile::FindEndMarker(const std::vector<std::uint8_t>& bytes, std::uint32_t first,
                              std::uint32_t end, bool wrapped, std::uint8_t* header,
                              std::uint32_t headerSize,
                              const std::function<bool(std::uint32_t, std::uint8_t)>& isMarker,
                              std::uint32_t& marker) {
    // Position 0 means no marker, so the search has to start above 0 for a marker to be told
    // apart. The vector must hold at least end bytes, as they are read without a check.
    marker = 0;
    for (std::uint32_t p = first; p < end; ++p) {
        const std::uint8_t byte = bytes[p];
        if (p < headerSize) header[p] = byte;
        if (!isMarker(p, byte)) continue;
        if (marker != 0) return kMultipleNulls;
        marker = p;
        // A wrapped memory is scanned to the end, so that a second marker is noticed; stopping
        // here also ends the header copy.
        if (!wrapped) break;
    }
    return 0;
}

int LoggerFile::LastByteFromMarker(std::uint32_t marker, bool wrapped, std::uint32_t size,
                                   std::uint32_t memorySize, std::uint32_t& last) {
    // For a memory of 32768 bytes, an unwrapped image with its marker at 500 ends at 500, the
    // marker included, and a wrapped one ends at 32767. Without a marker, only a full unwrapped
    // memory is accepted, also ending at 32767.
    if (marker == 0) {
        if (wrapped || size < memorySize) return kDatafileCorrupt;
        last = memorySize - 1;
    } else {
        last = wrapped ? memorySize - 1 : marker;
    }
    return 0;
}

void LoggerFile::SetImageLength(std::uint32_t length) {
    // The length never claims more bytes than the buffer holds.
    imageLength_ = length <= buffer_.size() ? length : static_cast<std::uint32_t>(buffer_.size());
}

std::uint32_t LoggerFile::EncodeDuration(const DurationRecord& r) {
    // One day, 2 h, 3 min, 4 s and a half give 172800 + 14400 + 360 + 8 + 1 = 187569.
    // DecodeDuration returns the same fields as long as each lies within its normal range and the
    // sum fits 32 bits.
    return r.half + 2u * r.seconds + 120u * r.minutes + 7200u * r.hours + 172800u * r.days;
}

DurationRecord LoggerFile::DecodeDuration(std::uint32_t code) {
    DurationRecord r;
    r.half = static_cast<std::uint16_t>(code & 1);
    r.seconds = static_cast<std::uint16_t>((code / 2) % 60);
    r.minutes = static_cast<std::uint16_t>((code / 120) % 60);
    r.hours = static_cast<std::uint16_t>((code / 7200) % 24);
    // The largest 32-bit code gives 24855 days, so the cast loses nothing.
    r.days = static_cast<std::uint16_t>(code / 172800);
    return r;
}

bool LoggerFile::GetHeaderTypeAndVersion(const std::uint8_t* raw, std::size_t length,
                                         std::uint16_t& type, std::uint16_t& version) {
    // Byte 7 is the highest one read, hence the minimum of 8. On failure type and version keep
    // their old values.
    if (!raw || length < 8) return false;
    type = raw[7];
    version = raw[5];
    return true;
}

}  // namespace pallix
