/*
 * Gives typed access to a logger image: a header with launch settings and a conversion program,
 * then one raw byte per sample. ParseStandard takes the header, runs the program to build the
 * channels' value tables, then takes the sample memory; readings are looked up in those tables by
 * raw byte. The launch setters edit header_ in place and leave the checksum to StoreChecksum.
 * Samples are numbered from the oldest one kept, and PositionOf maps a number to its image offset.
 */
#include "datamodel/StdLoggerFile.h"

#include <cstring>

#include "platform/NumberText.h"

namespace pallix {

namespace {

constexpr std::uint32_t kFirstSample = StdLoggerFile::kHeaderSize;  // 247
constexpr std::uint32_t kMemorySizes[4] = {2048, 8192, 16384, 32768};

}  // namespace

StdLoggerFile::StdLoggerFile(const FamilyLayout& layout)
    : HeaderedLoggerFile({.checksum = kChecksumOffset,
                          .launchTime = layout.launchTime,
                          .wrapCount = layout.wrapCount,
                          .wrapCountSize = layout.wrapCountSize,
                          .startDelay = layout.startDelay}),
      layout_(layout) {}

StdLoggerFile::~StdLoggerFile() = default;

// Bits 3 and 4 of header byte 8 pick the size: 0x10 gives index 2, so 16384 bytes.
std::uint32_t StdLoggerFile::GetMemorySize() const { return kMemorySizes[(header_[8] >> 3) & 3]; }

// One byte after the header is the marker, not a sample, so an image of 250 bytes holds 2 samples.
// The test keeps a shorter image from wrapping below zero.
std::uint32_t StdLoggerFile::GetSampleCount() const {
    return GetImageLength() > kFirstSample ? GetImageLength() - (kFirstSample + 1) : 0;
}

// 248 is the header plus the marker byte: 2048 bytes of memory hold 1800 samples.
std::uint32_t StdLoggerFile::GetSampleCapacity() const { return GetMemorySize() - 248; }

std::uint32_t StdLoggerFile::PositionOf(std::uint32_t i) const {
    if (!IsWrapped()) return kFirstSample + i;
    // The oldest sample lies just behind the marker, and past the end of memory the count goes on
    // at 247. With 2048 bytes and the marker at 2046, sample 0 is at 2047 and sample 1 at 2048 -
    // 2048 + 247 = 247. The 64-bit sum cannot overflow.
    std::uint64_t p = std::uint64_t{wrapIndex_} + 1 + i;
    if (p >= memorySize_) p = p - memorySize_ + kFirstSample;
    return static_cast<std::uint32_t>(p);
}

std::uint8_t StdLoggerFile::GetRawSample(std::uint32_t i) const {
    const std::uint32_t p = PositionOf(i);
    const auto& image = GetImage();
    return p < image.size() ? image[p] : 0;
}

void StdLoggerFile::GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const {
    SampleTimeAtInterval(GetInterval(), i, skipped_, t, half);
}

// Half-seconds, counting the samples already overwritten. With multiple sampling a sample is put
// one interval later: at interval 20 with nothing skipped, sample 3 gives 80 instead of 60.
std::uint64_t StdLoggerFile::GetSampleRelTime(std::uint32_t i) const {
    const std::uint64_t iv = GetInterval();
    return iv * (i + skipped_) + (GetMultipleSampling() != 0 ? iv : 0);
}

float StdLoggerFile::GetValue(std::uint32_t i, int channel) const {
    return ConvertRaw(channel, GetRawSample(i));
}

// A channel out of range or without a table reads as 0.
float StdLoggerFile::ConvertRaw(int channel, std::uint8_t raw) const {
    if (channel < 0 || channel >= kMaxChannels || !channels_[channel].values) return 0.0f;
    return channels_[channel].values[raw];
}

std::int16_t StdLoggerFile::GetDecimals(int channel, std::uint8_t raw) const {
    if (channel < 0 || channel >= kMaxChannels || !channels_[channel].decimals) return 0;
    return channels_[channel].decimals[raw];
}

std::int16_t StdLoggerFile::GetSampleDecimals(int channel, std::uint32_t i) const {
    return GetDecimals(channel, GetRawSample(i));
}

// Judged by the two ends of the table alone; equal ends count as descending.
bool StdLoggerFile::IsDescending(int channel) const {
    return ConvertRaw(channel, 0) >= ConvertRaw(channel, 255);
}

std::string StdLoggerFile::FormatRaw(int channel, std::uint8_t raw) const {
    const int decimals = GetDecimals(channel, raw);
    return platform::FixedText(ConvertRaw(channel, raw), decimals > 0 ? decimals : 0);
}

void StdLoggerFile::GetMinMaxRaw(std::uint32_t first, std::uint32_t last, int channel, float& min,
                                 float& max, std::uint8_t& minRaw, std::uint8_t& maxRaw) const {
    // Start from the opposite ends of the table so that any sample replaces them.
    if (IsDescending(channel)) {
        max = ConvertRaw(channel, 255), min = ConvertRaw(channel, 0);
        maxRaw = 255, minRaw = 0;
    } else {
        max = ConvertRaw(channel, 0), min = ConvertRaw(channel, 255);
        maxRaw = 0, minRaw = 255;
    }
    // The 64-bit counter lets the loop end even when last is the largest 32-bit number. If first
    // is greater than last, the starting values come back unchanged.
    for (std::uint64_t i = first; i <= last; ++i) {
        const std::uint8_t raw = GetRawSample(static_cast<std::uint32_t>(i));
        const float x = ConvertRaw(channel, raw);
        if (x > max) max = x, maxRaw = raw;
        if (x < min) min = x, minRaw = raw;
    }
}

void StdLoggerFile::GetMinMax(std::uint32_t first, std::uint32_t last, int channel, float& min,
                              float& max) const {
    std::uint8_t minRaw, maxRaw;
    GetMinMaxRaw(first, last, channel, min, max, minRaw, maxRaw);
}

// Bit 0 is wrapping, bits 1 and 2 multiple sampling, bit 3 the triggered start, bits 4 to 7 the
// unit choice. The setters built on this one mask out their own bits and keep the rest.
std::uint8_t StdLoggerFile::SetLaunchFlags(std::uint8_t flags) {
    return header_[layout_.flags] = flags;
}

bool StdLoggerFile::IsWrapEnabled() const { return GetLaunchFlags() & 1; }

bool StdLoggerFile::SetWrapEnabled(bool on) {
    SetLaunchFlags(static_cast<std::uint8_t>((GetLaunchFlags() & ~1u) | (on ? 1u : 0u)));
    return IsWrapEnabled();
}

bool StdLoggerFile::IsTriggeredStart() const { return (GetLaunchFlags() >> 3) & 1; }

bool StdLoggerFile::SetTriggeredStart(bool on) {
    SetLaunchFlags(static_cast<std::uint8_t>((GetLaunchFlags() & ~0x08u) | (on ? 0x08u : 0u)));
    return IsTriggeredStart();
}

std::uint8_t StdLoggerFile::GetMultipleSampling() const { return (GetLaunchFlags() >> 1) & 3; }

std::uint8_t StdLoggerFile::SetMultipleSampling(std::uint8_t mode) {
    if (mode > 3) mode = 0;
    SetLaunchFlags(static_cast<std::uint8_t>((GetLaunchFlags() & ~0x06u) | (mode << 1)));
    return GetMultipleSampling();
}

std::uint8_t StdLoggerFile::GetUnitChoice() const {
    // C's remainder keeps the dividend's sign: a stored 0 reads as -1, that is 255.
    const int stored = GetLaunchFlags() >> 4;
    return static_cast<std::uint8_t>((stored - 1) % 15);
}

// Stored one higher, since 0 means that none is chosen: channel 2 is stored as 3.
std::uint8_t StdLoggerFile::SetUnitChoice(std::uint8_t choice) {
    const unsigned nibble = (choice + 1u) % 15u;
    SetLaunchFlags(static_cast<std::uint8_t>((GetLaunchFlags() & 0x0Fu) | (nibble << 4)));
    return GetUnitChoice();
}

// A stored low byte of 0 adds 256: 0x0100 reads as 512.
std::uint32_t StdLoggerFile::GetInterval() const {
    const std::uint32_t s = GetU16BE(&header_[layout_.interval]);
    if (s == 0) return 65535;
    if ((s & 0xFF) == 0) return s + 256;
    return s;
}

// Encodes for GetInterval: 512 has a low byte of 0, so it is stored as 256 and reads back as 512.
// An interval of 0 becomes 65535.
std::uint32_t StdLoggerFile::SetInterval(std::uint32_t v) {
    std::uint16_t s;
    if (v == 0)
        s = 65535;
    else if ((v & 0xFF) == 0)
        s = static_cast<std::uint16_t>(v - 256);
    else
        s = static_cast<std::uint16_t>(v);
    PutU16BE(s, &header_[layout_.interval]);
    return GetInterval();
}

// Not const, because it first ends the text field by force: the last header byte, 246, is also the
// field's last byte (206 + 41 - 1).
std::string StdLoggerFile::GetDescription() {
    header_[kHeaderSize - 1] = 0;
    return GetTextField(kDescriptionOffset, kTextField);
}

std::string StdLoggerFile::SetDescription(const char* text) {
    PutTextField(kDescriptionOffset, kTextField, text);
    return GetDescription();
}

std::string StdLoggerFile::GetModelName() { return GetTextField(kModelOffset, kTextField); }

void StdLoggerFile::SetModelName(const char* text) { PutTextField(kModelOffset, kTextField, text); }

// Copies exactly kProgramSize bytes, so program must hold that many. The unit goes back to the
// first channel because the old choice belonged to the old program.
int StdLoggerFile::SetConversionProgram(const std::uint8_t* program) {
    std::memcpy(&header_[kProgramOffset], program, kProgramSize);
    SetUnitChoice(0);
    return BuildConversionTables();
}

// The old tables go first, so a program that fails cannot leave them in use.
int StdLoggerFile::BuildConversionTables() {
    for (auto& c : channels_) {
        c.values.reset();
        c.decimals.reset();
    }
    channelCount_ = 0;
    LiteLanguage interpreter;
    if (const int code = interpreter.Run(header_.data(), channels_, channelCount_); code != 0)
        return code;
    // Also catches a header with no choice stored: 255 + 1 exceeds the channel count, and channel
    // 0 is chosen.
    if (channelCount_ < GetUnitChoice() + 1) SetUnitChoice(0);
    ReadMemoryLayout();
    return 0;
}

// Each full pass writes capacity_ + 1 bytes. With 2048 bytes of memory, one wrap and the marker at
// 300, that is 1801 + 301 - 2048 = 54 samples overwritten.
void StdLoggerFile::ComputeSkippedSamples() {
    if (!wrapped_) {
        skipped_ = 0;
        return;
    }
    // A wrapped image always has its marker and the whole memory, so this is never
    // negative.
    skipped_ = std::uint64_t{GetWrapCount()} * (capacity_ + 1) + wrapIndex_ + 1 - GetImageLength();
}

// The order matters: the conversion program is run from header_, so the header has to be taken
// before the tables are built. The first failing step's code is returned.
int StdLoggerFile::ParseStandard(std::vector<std::uint8_t>& bytes) {
    if (HeldSize(bytes) <= kFirstSample) return kDatafileCorrupt;
    if (const int code = TakeHeader(bytes, kHeaderSize); code != 0) return code;
    if (const int code = BuildConversionTables(); code != 0) return code;
    // The logger writes next where it left a 0 byte.
    const auto isNull = [](std::uint32_t, std::uint8_t byte) { return byte == 0; };
    if (const int code = TakeMemory(bytes, kFirstSample, isNull); code != 0) return code;
    return kDeviceOk;
}

}  // namespace pallix
