/*
 * Turns the image of a type 8 logger into readings and edits the settings for its next launch.
 * ParseImage takes the header, BuildTables parses the sensor description in it into table_ and
 * sets dataStart_, and only then are the samples taken. A reading goes from the sample number
 * through RecordPosition and GetSlotBytes to Evaluate, which asks table_ for the value. Port bits
 * and sensor codes live in header_, so SetPortLogged and SetChannelChoice change them there and
 * rebuild the table. After a failed rebuild table_ is null and readings are NaN.
 */
#include "datamodel/VexoPlusFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace pallix {

namespace {

constexpr std::uint32_t kMemorySizes[4] = {8192, 16384, 32768, 65536};
constexpr std::uint32_t kTextField = 41;
constexpr std::uint8_t kPortBits = 0x0F;
// The version the image asks of the sensor-table parser.
constexpr int kRequiredParserVersion = 1;
constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();

// The value a transfer function takes for a sample byte; 0 (the end marker) never
// reaches it as a reading, so it stands for the bottom of the scale.
std::uint16_t InputValue(std::uint8_t b) {
    // Byte 1 gives 128 and byte 255 gives 65152. Without the special case, 0 would come out as
    // -128 and wrap to 65408, near the top of the scale.
    return b == 0 ? 128 : static_cast<std::uint16_t>(b * 256 - 128);
}

}  // namespace

VexoPlusFile::VexoPlusFile()
    : HeaderedLoggerFile({.checksum = kChecksumOffset,
                          .launchTime = kLaunchTimeOffset,
                          .wrapCount = kWrapCountOffset,
                          .deployment = kDeploymentOffset,
                          .startDelay = kStartDelayOffset,
                          .startDelayComplemented = true,
                          .statusByte = kStatusByteOffset}) {}

VexoPlusFile::~VexoPlusFile() = default;

// Bits 4 and 5 of header byte 8 pick the size: 0x2F gives index 2, so 32768 bytes.
std::uint32_t VexoPlusFile::GetMemorySize() const { return kMemorySizes[(header_[8] >> 4) & 3]; }

// The sample area of every size is a multiple of 12 bytes, so records of 1 to 4 bytes
// fill it exactly.
std::uint32_t VexoPlusFile::DataStart() const {
    // 8192 - 248 is 7944, or 12 × 662, and 16384 - 244 is 16140, or 12 × 1345. Starting the
    // 8192-byte memory at 244 would leave 4 bytes over.
    const std::uint32_t size = GetMemorySize();
    return size == 16384 || size == 65536 ? 244 : 248;
}

int VexoPlusFile::GetPresentPortCount() const {
    return std::popcount(static_cast<unsigned>(header_[8] & kPortBits));
}

int VexoPlusFile::GetRecordLength() const {
    return std::popcount(static_cast<unsigned>(GetEnabledOptions() & kPortBits));
}

std::uint32_t VexoPlusFile::GetCapacityFor(int recordLength) const {
    if (recordLength <= 0) return 0;
    // One record fewer than fits, matching the record at wrapIndex_ that RecordPosition passes
    // over. With 8192 bytes and 2-byte records, 7944 / 2 - 1 gives 3971.
    return (GetMemorySize() - DataStart()) / static_cast<std::uint32_t>(recordLength) - 1;
}

std::uint32_t VexoPlusFile::GetSampleCapacity() const { return GetCapacityFor(GetRecordLength()); }

std::uint32_t VexoPlusFile::GetSampleCount() const {
    const std::uint32_t length = GetImageLength();
    const int recordLength = GetRecordLength();
    if (recordLength == 0) return 0;
    if (length == GetMemorySize()) return GetSampleCapacity();
    if (length <= DataStart()) return 0;
    // One byte is taken off for the end marker, and a partial record at the end is dropped: from
    // start 248, a length of 259 with 2-byte records gives 10 / 2, or 5 samples.
    return (length - DataStart() - 1) / static_cast<std::uint32_t>(recordLength);
}

std::uint32_t VexoPlusFile::RecordPosition(std::uint32_t i) const {
    const std::uint64_t recordLength = static_cast<std::uint64_t>(GetRecordLength());
    std::uint64_t p;
    if (wrapped_) {
        // The oldest sample is the record after the one at wrapIndex_. In an 8192-byte memory
        // starting at 248, with wrapIndex_ 8188 and 2-byte records, sample 0 is at 8190; sample 1
        // comes to 8192 and moves to 248. One step back is enough for sample numbers below the
        // capacity.
        p = std::uint64_t{wrapIndex_} + recordLength * (std::uint64_t{i} + 1);
        if (p >= memorySize_) p = p + dataStart_ - memorySize_;
    } else {
        p = dataStart_ + recordLength * i;
    }
    // The sum is kept in 64 bits and capped, so a sample number far out of range cannot overflow
    // into a low position.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(p, UINT32_MAX));
}

VexoPlusFile::SlotBytes VexoPlusFile::GetSlotBytes(std::uint32_t i) const {
    SlotBytes slots{};
    const auto& image = GetImage();
    std::uint64_t q = RecordPosition(i);
    // Only logged ports have a byte in the record, in rising port order: with ports 0 and 2
    // logged, the second byte goes to slot 2. Slot 4 stays 0.
    for (int port = 0; port < kPortCount; ++port) {
        if (!IsPortLogged(port)) continue;
        // A record that starts just before the end of a wrapped memory continues at the
        // start of the sample area.
        if (wrapped_ && q >= memorySize_) q = q + dataStart_ - memorySize_;
        slots[static_cast<std::size_t>(port)] = q < image.size() ? image[q] : 0;
        ++q;
    }
    return slots;
}

float VexoPlusFile::Evaluate(int measurement, const SlotBytes& slots) const {
    if (!table_) return kMissing;
    const SensorTable::Measurement* m = table_->GetMeasurement(measurement);
    if (!m) return kMissing;
    std::uint16_t inputs[kChannelSlots] = {};
    std::size_t n = 0;
    // Inputs go in the order the measurement lists its channels, not in slot order. A channel
    // outside the five slots, or more inputs than the array holds, gives a missing reading.
    for (const int c : m->inputChannels) {
        if (c < 0 || c >= kChannelSlots || n == std::size(inputs)) return kMissing;
        inputs[n++] = InputValue(slots[static_cast<std::size_t>(c)]);
    }
    float value = 0;
    // A routine that refuses its parameters leaves no reading, never a partial one.
    if (table_->Evaluate(measurement, std::span(inputs, n), value) != 0) return kMissing;
    return value;
}

float VexoPlusFile::GetValue(std::uint32_t i, int measurement) const {
    // A record holds the logged ports only. The internal channel is read from the logger's
    // status answer and never stored, so what needs it has no reading in the memory.
    if (MeasurementUsesChannel(measurement, kInternalChannel)) return kMissing;
    return Evaluate(measurement, GetSlotBytes(i));
}

// Unlike GetValue, this accepts measurements on the internal channel, because the caller fills
// slot 4 itself.
float VexoPlusFile::ConvertInputs(int measurement, const SlotBytes& inputs) const {
    return Evaluate(measurement, inputs);
}

std::string VexoPlusFile::FormatInputs(int measurement, const SlotBytes& inputs) const {
    const float value = ConvertInputs(measurement, inputs);
    if (std::isnan(value)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

void VexoPlusFile::GetMinMax(std::uint32_t first, std::uint32_t last, int measurement, float& min,
                             float& max) const {
    min = max = GetValue(first, measurement);
    // The 64-bit counter lets the loop end even when last is the largest 32-bit value. With first
    // above last, both ends keep the reading of first.
    for (std::uint64_t i = first; i <= last; ++i) {
        const float x = GetValue(static_cast<std::uint32_t>(i), measurement);
        if (std::isnan(x)) continue;
        // Missing readings take no part; the first reading present starts both ends.
        if (std::isnan(min)) min = max = x;
        if (x > max) max = x;
        if (x < min) min = x;
    }
}

void VexoPlusFile::GetMinMaxRaw(std::uint32_t first, std::uint32_t last, int measurement,
                                float& min, float& max, std::uint8_t& minRaw,
                                std::uint8_t& maxRaw) const {
    GetMinMax(first, last, measurement, min, max);
    // The raw ends are 0 for any range; they are not sample bytes.
    minRaw = maxRaw = 0;
}

void VexoPlusFile::GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const {
    SampleTimeAtInterval(GetInterval(), i, skipped_, t, half);
}

std::uint64_t VexoPlusFile::GetSampleRelTime(std::uint32_t i) const {
    return std::uint64_t{GetInterval()} * (i + skipped_);
}

bool VexoPlusFile::IsWrapEnabled() const { return GetEnabledOptions() & kWrapFlag; }

bool VexoPlusFile::SetWrapEnabled(bool on) {
    SetEnabledOptions(
        static_cast<std::uint8_t>((GetEnabledOptions() & ~kWrapFlag) | (on ? kWrapFlag : 0)));
    return IsWrapEnabled();
}

std::string VexoPlusFile::GetDescription() { return GetTextField(kDescriptionOffset, kTextField); }

std::string VexoPlusFile::SetDescription(const char* text) {
    PutTextField(kDescriptionOffset, kTextField, text);
    return GetDescription();
}

std::string VexoPlusFile::GetModelName() { return GetTextField(kModelOffset, kTextField); }

bool VexoPlusFile::IsPortPresent(int port) const {
    return port >= 0 && port < kPortCount && GetBit(header_[8], static_cast<unsigned>(port));
}

bool VexoPlusFile::HasSensorChoice(int port) const {
    return port >= 0 && port < kPortCount &&
           GetBit(GetSelectSensorFlags(), static_cast<unsigned>(port));
}

bool VexoPlusFile::IsPortLogged(int port) const {
    return port >= 0 && port < kPortCount &&
           GetBit(GetEnabledOptions(), static_cast<unsigned>(port));
}

int VexoPlusFile::SetPortLogged(int port, bool logged) {
    if (port < 0 || port >= kPortCount) return 0;
    const auto bit = static_cast<std::uint8_t>(1u << port);
    // The bit is written before the rebuild because the table is parsed from it, and it stays
    // written if the rebuild fails.
    SetEnabledOptions(static_cast<std::uint8_t>((GetEnabledOptions() & ~bit) | (logged ? bit : 0)));
    if (const int code = RebuildSensorTable(); code != 0) return code;
    return IsPortLogged(port) ? 1 : 0;
}

std::uint16_t VexoPlusFile::GetInterval() const {
    // A stored 0xFFEC (65516) gives 20 half-seconds, or 10 seconds. A stored 0 gives 65536, which
    // the cast cuts to 0.
    return static_cast<std::uint16_t>(65536u - GetU16BE(&header_[kIntervalOffset]));
}

std::uint16_t VexoPlusFile::SetInterval(std::uint16_t halfSeconds) {
    PutU16BE(static_cast<std::uint16_t>(65536u - halfSeconds), &header_[kIntervalOffset]);
    return GetInterval();
}

void VexoPlusFile::PrepareLaunchAt(std::int16_t seconds, CalTime now) {
    InitTimeBase();
    // The logged ports and the wrap flag are saved first because SetEnabledOptions below
    // overwrites the whole byte. A port that is not present is dropped from the launch even if it
    // was logged.
    bool logged[kPortCount];
    for (int p = 0; p < kPortCount; ++p) logged[p] = IsPortLogged(p) && IsPortPresent(p);
    const bool wrap = IsWrapEnabled();
    const CalTime old = GetLaunchTime();
    SetEnabledOptions(GetInstrumentFlags());
    for (int p = 0; p < kPortCount; ++p) SetPortLogged(p, logged[p]);
    SetWrapEnabled(wrap);
    SetStatusByte(0);
    const std::uint32_t delay = GetStartDelay();
    // The delay is in half-seconds, so half of it is added as whole seconds: a delay of 7 adds 3.
    const CalTime stored = SetLaunchTime(now + seconds + delay / 2);
    // Without a start delay the time just stored stands. With one, and seconds 5, stored 1065 and
    // old 1062, the two differ by 3, so old is put back.
    if (delay == 0) return;
    // The dialog stored the user's chosen start; a start within the link's latency of
    // it keeps that exact time.
    if ((stored >= old && stored - old < seconds) || (stored < old && old - now < seconds))
        SetLaunchTime(old);
}

int VexoPlusFile::RebuildSensorTable() {
    // Dropped first, so that a failed parse leaves no table instead of one that disagrees with the
    // header.
    table_.reset();
    SensorChannelInput channels[kChannelSlots];
    for (int p = 0; p < kPortCount; ++p) {
        SensorChannelInput& c = channels[p];
        c.available = true;
        c.logged = IsPortLogged(p);
        c.selectable = HasSensorChoice(p);
        c.sensorCode =
            c.selectable ? header_[kSensorCodeOffset + static_cast<std::uint32_t>(p)] : 0;
    }
    channels[kInternalChannel] = {false, true, false, kInternalSensorCode};
    auto table = std::make_unique<SensorTable>();
    if (const int code = table->Parse(GetSensorDescription(), channels, kRequiredParserVersion);
        code != 0)
        return code;
    table_ = std::move(table);
    return 0;
}

int VexoPlusFile::BuildTables() {
    if (const int code = RebuildSensorTable(); code != 0) return code;
    dataStart_ = DataStart();
    ReadMemoryLayout();
    return 0;
}

void VexoPlusFile::ComputeSkippedSamples() {
    const int recordLength = GetRecordLength();
    // A zero record length would divide by zero, and a wrapIndex_ below the sample area would make
    // the unsigned difference wrap.
    if (!wrapped_ || recordLength == 0 || wrapIndex_ < dataStart_) {
        skipped_ = 0;
        return;
    }
    // With capacity_ 3971, 2-byte records, dataStart_ 248, wrap count 2 and wrapIndex_ 268, this
    // is 1 × 3972 + 20 / 2, or 3982 samples before the oldest one held.
    skipped_ = std::uint64_t{GetWrapCount() - 1u} * (capacity_ + 1) +
               (wrapIndex_ - dataStart_) / static_cast<std::uint32_t>(recordLength);
}

int VexoPlusFile::ParseImage(std::vector<std::uint8_t>& bytes) {
    const std::uint32_t size = HeldSize(bytes);
    // Type and version are tested before the length, so even an image too short for its header is
    // reported as the wrong model when byte 7 says so.
    if (size > 7 && bytes[7] != kType) return kUnsupportedModel;
    if (size > 5 && bytes[5] <= 3) return kVersionNotSupported;
    if (size < kHeaderSize) return kDatafileCorrupt;
    std::fill(header_.begin() + kHeaderSize, header_.end(), 0);
    if (const int code = TakeHeader(bytes, kHeaderSize); code != 0) return code;
    // This must follow TakeHeader, whose bytes it parses, and precede TakeMemory, which is given
    // dataStart_.
    if (const int code = BuildTables(); code != 0) return code;
    const auto isNull = [](std::uint32_t, std::uint8_t byte) { return byte == 0; };
    if (const int code = TakeMemory(bytes, dataStart_, isNull); code != 0) return code;
    // Sample times are interval × (i + skipped): in order unless the interval is 0.
    if (GetSampleCount() >= 2 && GetInterval() == 0) {
        GiveBackImage(bytes);
        return kDatafileCorrupt;
    }
    return kDeviceOk;
}

void VexoPlusFile::WriteHeaderBack() {
    // Bytes 244-255 of the copy are sample bytes (or, for the memories whose samples
    // start at 248, never read); the sample area stays as the logger wrote it.
    auto& image = GetImage();
    // The smaller length keeps the copy inside an image that is empty or shorter than the header.
    const std::size_t n = std::min<std::size_t>(kHeaderSize, image.size());
    std::copy_n(header_.begin(), n, image.begin());
}

std::uint8_t VexoPlusFile::GetSensorCode(int port) const {
    return HasSensorChoice(port) ? header_[kSensorCodeOffset + static_cast<std::uint32_t>(port)]
                                 : 0;
}

int VexoPlusFile::GetChannelChoice(int port) const {
    if (!HasSensorChoice(port) || !table_) return 0;
    return table_->GetChoiceIndex(port);
}

int VexoPlusFile::SetChannelChoice(int port, int k) {
    // Turning k into a code needs the current table. After a failed rebuild this returns 0 and
    // changes nothing until SetPortLogged or BuildTables has built a table again.
    if (!HasSensorChoice(port) || !table_) return 0;
    header_[kSensorCodeOffset + static_cast<std::uint32_t>(port)] =
        static_cast<std::uint8_t>(table_->GetChoiceCode(port, k));
    if (const int code = RebuildSensorTable(); code != 0) return code;
    return GetChannelChoice(port);
}

int VexoPlusFile::GetChannelChoiceCount(int port) const {
    return table_ ? table_->GetChoiceCount(port) : 1;
}

std::string VexoPlusFile::GetChannelChoiceName(int port, int k) const {
    return table_ ? table_->GetChoiceName(port, k) : std::string();
}

std::string VexoPlusFile::GetChannelChoiceUnits(int port, int k) const {
    return table_ ? table_->GetChoicePartNumber(port, k) : std::string();
}

int VexoPlusFile::GetMeasurementCount() const { return table_ ? table_->GetMeasurementCount() : 0; }

std::string VexoPlusFile::GetMeasurementName(int m) const {
    return table_ ? table_->GetMeasurementName(m) : std::string();
}

std::string VexoPlusFile::GetMeasurementUnits(int m) const {
    return table_ ? table_->GetMeasurementUnits(m) : std::string();
}

bool VexoPlusFile::MeasurementUsesChannel(int m, int c) const {
    // False without a table too, so GetValue goes on to Evaluate, which then returns NaN.
    return table_ && table_->MeasurementUsesChannel(m, c);
}

bool VexoPlusFile::IsMeasurementAvailable(int m) const {
    return table_ && table_->IsMeasurementAvailable(m);
}

bool VexoPlusFile::IsMeasurementSelected(int m) const {
    return table_ && table_->IsMeasurementSelected(m);
}

int VexoPlusFile::GetEnabledChannelIndex(int c) const {
    if (c < 0 || c >= kChannelSlots) return kNoSlot;
    // Slot 4's bit is the low bit of the memory size code; it is tested like the others.
    int below = 0;
    for (int j = 0; j < c; ++j) below += GetBit(header_[8], static_cast<unsigned>(j));
    // With byte 8 at 0x0D, slots 0, 2 and 3 are present: slot 2 gives 1 and the absent slot 1
    // gives 0. An absent slot with nothing present below it gives -1.
    return GetBit(header_[8], static_cast<unsigned>(c)) ? below : below - 1;
}

int VexoPlusFile::GetPresentPortByIndex(int k) const {
    int seen = 0;
    for (int j = 0; j < kChannelSlots; ++j) {
        if (!GetBit(header_[8], static_cast<unsigned>(j))) continue;
        // The compare uses the count before this slot: with byte 8 at 0x0D, k 1 passes slot 0 and
        // returns 2. A negative k never matches.
        if (seen++ == k) return j;
    }
    return kNoSlot;
}

}  // namespace pallix
