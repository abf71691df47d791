/*
 * Turns a memory image of time-stamped records into sample times and running counts, and prepares
 * the header for a launch. Each record holds half-second ticks since the launch time. ParseImage
 * takes the header, derives the memory layout from it, then takes the memory and checks the time
 * order. The sample methods rely on the layout fields this leaves behind, and reach records
 * through PositionOf, which hides where a wrapped memory begins.
 */
#include "datamodel/TimeStampFile.h"

#include <algorithm>
#include <cstring>

namespace pallix {

namespace {
constexpr std::uint32_t kMemorySizes[4] = {8192, 16384, 32768, 65536};
constexpr std::uint32_t kFirstRecord = TimeStampFile::kHeaderSize;
constexpr std::uint32_t kModelTerminator = 49;
constexpr std::uint32_t kDescriptionTerminator = 107;
constexpr std::uint32_t kDescriptionChars = 40;
}  // namespace

TimeStampFile::TimeStampFile()
    : HeaderedLoggerFile({.checksum = kChecksumOffset,
                          .launchTime = kLaunchTimeOffset,
                          .wrapCount = kWrapCountOffset,
                          .deployment = kDeploymentOffset,
                          .startDelay = kStartDelayOffset,
                          .startDelayComplemented = true,
                          .statusByte = kStatusByteOffset}) {}

TimeStampFile::~TimeStampFile() = default;

// Bits 4 and 5 of header byte 8 pick the size, so 0x20 gives index 2, 32768 bytes; the mask keeps
// the index inside the table.
std::uint32_t TimeStampFile::GetMemorySize() const { return kMemorySizes[(header_[8] >> 4) & 3]; }

std::uint32_t TimeStampFile::GetSampleCapacity() const {
    // One slot is taken off for the marker, which holds no sample.
    return (GetMemorySize() - kHeaderSize) / kRecordSize - 1;
}

std::uint32_t TimeStampFile::GetSampleCount() const {
    const std::uint32_t length = GetImageLength();
    if (length <= kFirstRecord) return 0;
    if (length == memorySize_) return capacity_;
    // The extra 1 leaves a final whole slot uncounted: three full slots after the header give two
    // samples. The test above keeps the subtraction from going below zero.
    return (length - (kFirstRecord + 1)) / kRecordSize;
}

std::uint32_t TimeStampFile::PositionOf(std::uint32_t i) const {
    const std::uint64_t offset = std::uint64_t{kRecordSize} * i;
    if (!wrapped_)
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(kFirstRecord + offset, UINT32_MAX));
    // In a wrapped memory the oldest record follows the marker at wrapIndex_, and positions past
    // the end continue at the first record. One step back is enough for an i below the capacity.
    // The 64-bit sum and the clamp keep a huge i from landing on a real record.
    std::uint64_t p = std::uint64_t{wrapIndex_} + kRecordSize + offset;
    if (p >= memorySize_) p = p + kFirstRecord - memorySize_;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(p, UINT32_MAX));
}

std::uint32_t TimeStampFile::GetRecord(std::uint32_t i) const {
    const std::uint64_t p = PositionOf(i);
    const auto& image = GetImage();
    return p + kRecordSize <= image.size() ? GetU32BE(&image[p]) : 0;
}

void TimeStampFile::GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const {
    const std::uint32_t ticks = GetRecord(i) & kRecordTicks;
    t = GetLaunchTime() + (ticks >> 1);
    half = static_cast<std::uint8_t>(ticks & 1);
}

std::uint64_t TimeStampFile::GetSampleRelTime(std::uint32_t i) const {
    return GetRecord(i) & kRecordTicks;
}

double TimeStampFile::GetCumulativeCount(std::uint32_t i) const {
    double v = GetStoredEventValue();
    if (v == 0.0) v = 1.0;
    // With a value of 2, nothing skipped and five samples whose first and last flags are 0, sample
    // 2 gives 6 - 2 = 4 and sample 4 gives 10 - 2 - 2 = 6.
    double count = static_cast<double>(skipped_ + i + 1) * v;
    if (GetStateFlag(0) == 0) count -= v;
    // A lone sample is both first and last; it is not taken off twice.
    if (i > 0 && i + 1 == GetSampleCount() && GetStateFlag(i) == 0) count -= v;
    return count;
}

bool TimeStampFile::IsWrapEnabled() const { return GetStatusFlags() & kWrapFlag; }

bool TimeStampFile::SetWrapEnabled(bool on) {
    SetStatusFlags(
        static_cast<std::uint8_t>((GetStatusFlags() & ~kWrapFlag) | (on ? kWrapFlag : 0)));
    return IsWrapEnabled();
}

bool TimeStampFile::SetStealthMode(bool on) {
    SetStatusFlags(
        static_cast<std::uint8_t>((GetStatusFlags() & ~kStealthFlag) | (on ? kStealthFlag : 0)));
    return IsStealthMode();
}

std::string TimeStampFile::TextAt(std::uint32_t offset, std::uint32_t terminator) {
    // Writing the terminator first bounds the string even when the field is full, which is why
    // reading text changes the header.
    header_[terminator] = 0;
    return std::string(reinterpret_cast<const char*>(&header_[offset]));
}

void TimeStampFile::PutTextAt(std::uint32_t offset, std::uint32_t maxChars, const char* text) {
    if (!text) text = "";
    auto* field = reinterpret_cast<char*>(&header_[offset]);
    // strncpy fills the rest of the field with zeros after a shorter text but adds no terminator
    // to one of maxChars or more, so the field needs a byte beyond maxChars.
    std::strncpy(field, text, maxChars);
    if (std::strlen(text) >= maxChars) field[maxChars] = 0;
}

std::string TimeStampFile::GetDescription() {
    return TextAt(kDescriptionOffset, kDescriptionTerminator);
}

std::string TimeStampFile::SetDescription(const char* text) {
    PutTextAt(kDescriptionOffset, kDescriptionChars, text);
    return GetDescription();
}

std::string TimeStampFile::GetModelName() { return TextAt(kModelOffset, kModelTerminator); }

void TimeStampFile::PrepareLaunchAt(std::int16_t seconds, CalTime now) {
    InitTimeBase();
    const std::uint8_t kept = GetStatusFlags() & (kWrapFlag | kStealthFlag);
    // Read before SetLaunchTime overwrites it, for the comparison at the end.
    const CalTime old = GetLaunchTime();
    SetStatusFlags(
        static_cast<std::uint8_t>((GetInstrumentFlags() & ~(kWrapFlag | kStealthFlag)) | kept));
    SetWrapCount(0);
    SetStatusByte(0);
    const std::uint32_t delay = GetStartDelay();
    const CalTime stored = SetLaunchTime(now + seconds + delay / 2);
    if (delay == 0) return;
    // The dialog stored the user's chosen start; a start within the link's latency
    // of it keeps that exact time.
    const CalTime diff = stored > old ? stored - old : old - stored;
    // With seconds 5, a delay of 120 half-seconds and now at 1000, the stored start is 1065; an
    // old start of 1063 is put back, one of 1060 is not.
    if (diff < seconds) SetLaunchTime(old);
}

int TimeStampFile::BuildTables() {
    ReadMemoryLayout();
    return 0;
}

void TimeStampFile::ComputeSkippedSamples() {
    if (!wrapped_) {
        skipped_ = 0;
        return;
    }
    // A wrapped image always has its marker (wrap index >= 160) and a wrap count of
    // at least 1, so neither term underflows.
    skipped_ = std::uint64_t{GetWrapCount() - 1u} * (capacity_ + 1) +
               (wrapIndex_ - kFirstRecord) / kRecordSize;
}

bool TimeStampFile::InTimeOrder() const {
    const std::uint32_t count = GetSampleCount();
    std::uint64_t previous = count ? GetSampleRelTime(0) : 0;
    for (std::uint32_t j = 1; j < count; ++j) {
        // Times 10, 12, 12 pass, while 10, 10, 12 fail; an image with no sample or one passes.
        const std::uint64_t t = GetSampleRelTime(j);
        // The last record may repeat the time of the one before it.
        if (t < previous || (t == previous && j + 1 < count)) return false;
        previous = t;
    }
    return true;
}

int TimeStampFile::ParseImage(std::vector<std::uint8_t>& bytes) {
    const std::uint32_t size = HeldSize(bytes);
    // Type and version are tested before the length, so an image too short for a header still gets
    // the more telling code when those bytes are present.
    if (size > 7 && bytes[7] != kStateType && bytes[7] != kEventType) return kUnsupportedModel;
    if (size > 5 && bytes[5] < 2) return kVersionNotSupported;
    if (size < kHeaderSize) return kDatafileCorrupt;
    if (const int code = TakeHeader(bytes, kHeaderSize); code != 0) return code;
    if (const int code = BuildTables(); code != 0) return code;
    // The marker is a record whose first byte has its top bit clear.
    const auto isMarker = [](std::uint32_t p, std::uint8_t byte) {
        // Only the first byte of a slot counts, since later bytes of an ordinary record may have
        // their top bit clear.
        return p % kRecordSize == 0 && (byte & 0x80) == 0;
    };
    if (const int code = TakeMemory(bytes, kFirstRecord, isMarker); code != 0) return code;
    if (!InTimeOrder()) {
        GiveBackImage(bytes);
        return kDatafileCorrupt;
    }
    return kDeviceOk;
}

}  // namespace pallix
