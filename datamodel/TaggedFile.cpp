/*
 * Reads the tagged memory image of a logger, holds its header values as editable tags, and turns
 * the logged bits into times and converted readings. SetImage drives the work in a fixed order:
 * header and directory data, user area, sensors, then the sample area, where later steps use
 * fields set by earlier ones. Setters change only a tag's own copy of its data, and
 * StoreDirectoryData gathers those copies back into tag 30. Readings go through GetSensorRaw,
 * which relies on the bit positions left by LocateSamples. The tag streams point into the image
 * without owning it, so replacing the image means parsing again.
 */
#include "datamodel/TaggedFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>

#include "datamodel/ByteOrder.h"
#include "datamodel/TagStream.h"
#include "datamodel/TransferFunctions.h"
#include "datamodel/XML.h"
#include "platform/LocalTime.h"

namespace pallix {

namespace {

constexpr std::uint8_t kMagicBytes[4] = {'V', 'E', 'X', 'O'};

// Header tags.
constexpr std::uint32_t kSerialTag = 1;
constexpr std::uint32_t kMemoryTag = 6;
constexpr std::uint32_t kDeploymentTag = 10;
constexpr std::uint32_t kUserAreaTag = 11;
constexpr std::uint32_t kDataStartTag = 12;
constexpr std::uint32_t kLaunchedAtTag = 13;
constexpr std::uint32_t kTag14 = 14;
constexpr std::uint32_t kTimeZoneTag = 15;
constexpr std::uint32_t kFirstSampleTag = 16;
constexpr std::uint32_t kTag17 = 17;
constexpr std::uint32_t kWrapTag = 18;
constexpr std::uint32_t kWrapCountTag = 19;
constexpr std::uint32_t kDescriptionTag = 20;
constexpr std::uint32_t kIntervalTag = 21;
constexpr std::uint32_t kTag24 = 24;
// Entries of this tag and of kHighLowTag are matched to the sensor tags by order alone, the nth
// entry to the nth sensor.
constexpr std::uint32_t kSensorPresentTag = 27;
// Tag 29 lists identifiers and lengths; the data of those entries lies end to end, in the same
// order, in tag 30.
constexpr std::uint32_t kDirectoryTag = 29;
constexpr std::uint32_t kDirectoryDataTag = 30;
constexpr std::uint32_t kTag33 = 33;
constexpr std::uint32_t kHighLowTag = 34;
constexpr std::uint32_t kSensorTag = 39;
constexpr std::uint32_t kPartNumberTag = 50;
constexpr std::uint32_t kProductNameTag = 51;
constexpr std::uint32_t kNotesTag = 52;
constexpr std::uint32_t kButtonStartTag = 53;
constexpr std::uint32_t kBatteryTag = 261;
constexpr std::uint32_t kLocationsTag = 262;
constexpr std::uint32_t kTag263 = 263;
constexpr std::uint32_t kUserAreaEndTag = 264;
constexpr std::uint32_t kTag288 = 288;
constexpr std::uint32_t kStatusSupportTag = 307;
constexpr std::uint32_t kPositionTag = 308;

// Lengths are written in the two-byte form, which holds up to 16383; 255 marks the
// terminator and is never written for data.
constexpr std::uint32_t kLongestAreaLength = 16383;
constexpr std::uint32_t kTerminatorLength = 255;

constexpr std::size_t kDescriptionRoom = 67;
constexpr std::size_t kModelNameRoom = 127;

// The first width bytes of a tag's data as a big-endian number, never past its length.
std::uint32_t ReadNumber(const Tag* tag, std::uint32_t width) {
    // A missing tag reads as 0, so a getter cannot tell an absent tag from one that holds zero;
    // callers that care look for the tag itself.
    if (!tag) return 0;
    std::uint32_t value = 0;
    const std::uint32_t n =
        std::min({width, tag->length, static_cast<std::uint32_t>(tag->data.size())});
    // The first byte is the most significant: data 01 02 03 with width 2 gives 0x0102, which is
    // 258. A tag shorter than width gives the number its few bytes make.
    for (std::uint32_t i = 0; i < n; ++i) value = value << 8 | tag->data[i];
    return value;
}

// Writes value into the first width bytes of the tag's data, as far as the tag holds.
void WriteNumber(Tag* tag, std::uint32_t width, std::uint32_t value) {
    if (!tag) return;
    const std::uint32_t n =
        std::min({width, tag->length, static_cast<std::uint32_t>(tag->data.size())});
    // The shift counts from n, not from width, so a short tag keeps the low bytes: 0x1234 written
    // to a one-byte tag stores 34. In a tag longer than width the bytes after the first width stay
    // as they were.
    for (std::uint32_t i = 0; i < n; ++i)
        tag->data[i] = static_cast<std::uint8_t>(value >> (8 * (n - 1 - i)));
}

// Decoded text is preferred to the raw bytes, so whoever changes the data of a text tag must
// change its text as well, as SetDescription does.
std::string ReadText(const Tag* tag) {
    if (!tag) return {};
    if (tag->kind == kTagText) return tag->text;
    const std::size_t n = std::min<std::size_t>(tag->length, tag->data.size());
    const auto* d = reinterpret_cast<const char*>(tag->data.data());
    // The text ends at the first zero or, without one, at the end of the data.
    return std::string(d, strnlen(d, n));
}

// The 64-bit one lets width be 32, giving 0xFFFFFFFF, where a 32-bit shift by 32 would be
// undefined. Width must stay below 64.
std::uint64_t AllOnes(std::uint32_t width) { return (std::uint64_t{1} << width) - 1; }

// Minutes to add to local time to reach UTC, the opposite sign of the platform's offset: an offset
// of 3600 seconds gives -60.
std::int16_t BiasAt(CalTime t) { return static_cast<std::int16_t>(-platform::UtcOffsetAt(t) / 60); }

}  // namespace

// Tag times are unsigned 32-bit seconds from the tag epoch, so they run until the year 2136.
std::uint32_t TagTimeNow() {
    return static_cast<std::uint32_t>(platform::TimeNow() - TagTimeEpoch);
}

std::uint32_t MakeTagTime(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<std::uint32_t>(
        MakeTimeYMDHMSAutoDst(year, month, day, hour, minute, second) - TagTimeEpoch);
}

// The constructor and destructor are defined here, where TagStream is a complete type, because
// destroying the streams this class owns needs its full definition.
TaggedFile::TaggedFile() = default;
TaggedFile::~TaggedFile() = default;

bool TaggedFile::HasMagic(std::uint32_t length, const std::uint8_t* bytes) {
    return length > 3 && bytes && std::equal(kMagicBytes, kMagicBytes + 4, bytes);
}

// ---- the header's values

Tag* TaggedFile::FindDeep(std::uint32_t id) const {
    return header_ ? header_->FindTagDeep(id) : nullptr;
}

Tag* TaggedFile::GetDirectoryData() const {
    return header_ ? header_->FindTag(kDirectoryDataTag) : nullptr;
}

// Walks only the list nested in tag 29. The after argument must be null or a tag of that same
// list, since the search resumes behind it.
Tag* TaggedFile::FindDirectoryTag(const Tag* after, std::uint32_t id) const {
    const Tag* directory = header_ ? header_->FindTag(kDirectoryTag) : nullptr;
    const TagStream* list = directory ? directory->GetNestedList() : nullptr;
    return list ? list->FindNextTag(after, id) : nullptr;
}

bool TaggedFile::HasTag(std::uint32_t id) const { return FindDeep(id) != nullptr; }

bool TaggedFile::HasTagNamed(const std::string& name) const {
    return header_ && header_->FindTagByNameDeep(name);
}

std::uint32_t TaggedFile::GetSerialNumber() const {
    return ReadNumber(header_ ? header_->FindTag(kSerialTag) : nullptr, 4);
}

// The tag counts units of 1024 bytes in 16 bits, so the largest result, 65535 * 1024, still fits
// in 32 bits.
std::uint32_t TaggedFile::GetMemorySize() const { return std::uint32_t{GetMemoryKB()} * 1024; }

Tag* TaggedFile::GetDeploymentTag() const {
    return header_ ? header_->FindTag(kDeploymentTag) : nullptr;
}

std::uint16_t TaggedFile::GetDeployment() const {
    // The tag's whole value, of whatever width, as the 16-bit number it counts.
    return static_cast<std::uint16_t>(ReadNumber(GetDeploymentTag(), 4));
}

std::uint32_t TaggedFile::GetNextDeployment() const {
    const Tag* tag = GetDeploymentTag();
    // The 16-bit cast makes 65535 go on to 0; the mask below does the same for a one-byte tag,
    // where 255 goes on to 0.
    const std::uint32_t next = std::uint16_t(GetDeployment() + 1);
    // A one-byte tag counts round at 256.
    return tag && tag->length == 1 ? next & 0xFF : next;
}

std::uint8_t TaggedFile::GetStatusSupport() const {
    return static_cast<std::uint8_t>(
        ReadNumber(header_ ? header_->FindTag(kStatusSupportTag) : nullptr, 1));
}

std::string TaggedFile::GetTag24Text() const {
    return ReadText(header_ ? header_->FindTag(kTag24) : nullptr);
}

std::string TaggedFile::GetSerialText() const {
    const Tag* serial = header_ ? header_->FindTag(kSerialTag) : nullptr;
    if (!serial) return {};
    const Tag* position = header_->FindTag(kPositionTag);
    std::string text = std::to_string(ReadNumber(serial, 4));
    // The position is appended after a dash, as in 1234567-2. The cast to int makes a four-byte
    // value with its top bit set print as a negative number.
    if (position) text += "-" + std::to_string(static_cast<int>(ReadNumber(position, 4)));
    return text;
}

std::string TaggedFile::GetProductName() const {
    return ReadText(header_ ? header_->FindTag(kProductNameTag) : nullptr);
}

std::string TaggedFile::GetPartNumber() const {
    return ReadText(header_ ? header_->FindTag(kPartNumberTag) : nullptr);
}

std::uint16_t TaggedFile::GetMemoryKB() const {
    return static_cast<std::uint16_t>(
        ReadNumber(header_ ? header_->FindTag(kMemoryTag) : nullptr, 2));
}

std::string TaggedFile::GetDescriptionText() const { return ReadText(FindDeep(kDescriptionTag)); }

std::string TaggedFile::GetDescription() {
    std::string text = GetDescriptionText();
    if (text.size() > kDescriptionRoom) text.resize(kDescriptionRoom);
    return text;
}

std::string TaggedFile::GetModelName() {
    std::string text = GetProductName() + " [" + GetPartNumber() + "]";
    if (text.size() > kModelNameRoom) text.resize(kModelNameRoom);
    return text;
}

void TaggedFile::SetDescription(const std::string& text) {
    Tag* tag = FindDeep(kDescriptionTag);
    // A tag without room holds not even the terminator.
    if (!tag || tag->length == 0 || tag->data.size() < tag->length) return;
    // One byte is kept for the closing zero, so a tag of 10 bytes takes at most 9 characters and
    // longer text is cut. The tag's length never changes, because the offsets of the entries after
    // it in tag 30 depend on it.
    const std::size_t n = std::min<std::size_t>(text.size(), tag->length - 1);
    std::memcpy(tag->data.data(), text.data(), n);
    tag->data[n] = 0;
    // ReadText returns this decoded copy rather than the bytes, so without this line the getter
    // would go on giving the old description.
    tag->text.assign(text, 0, n);
}

std::uint16_t TaggedFile::GetInterval() const {
    return static_cast<std::uint16_t>(ReadNumber(FindDeep(kIntervalTag), 2));
}
// Like the other setters, this does nothing when the tag is missing and otherwise alters only the
// tag. The value reaches tag 30 with the next StoreDirectoryData, and interval_, which the sample
// times use, keeps its value until LocateSamples runs.
void TaggedFile::SetInterval(std::uint16_t seconds) {
    WriteNumber(FindDeep(kIntervalTag), 2, seconds);
}
std::uint8_t TaggedFile::GetTag263() const {
    return static_cast<std::uint8_t>(ReadNumber(FindDeep(kTag263), 1));
}
void TaggedFile::SetTag263(std::uint8_t value) { WriteNumber(FindDeep(kTag263), 1, value); }
std::uint8_t TaggedFile::GetBatteryType() const {
    return static_cast<std::uint8_t>(ReadNumber(FindDeep(kBatteryTag), 1));
}
void TaggedFile::SetBatteryType(std::uint8_t value) {
    WriteNumber(FindDeep(kBatteryTag), 1, value);
}
std::uint8_t TaggedFile::GetTag288() const {
    return static_cast<std::uint8_t>(ReadNumber(FindDeep(kTag288), 1));
}
void TaggedFile::SetTag288(std::uint8_t value) { WriteNumber(FindDeep(kTag288), 1, value); }
std::uint8_t TaggedFile::GetButtonStart() const {
    return static_cast<std::uint8_t>(ReadNumber(FindDeep(kButtonStartTag), 1));
}
void TaggedFile::SetButtonStart(std::uint8_t value) {
    WriteNumber(FindDeep(kButtonStartTag), 1, value);
}
bool TaggedFile::IsWrapEnabled() const { return ReadNumber(FindDeep(kWrapTag), 1) != 0; }
void TaggedFile::SetWrapEnabled(bool on) { WriteNumber(FindDeep(kWrapTag), 1, on ? 1 : 0); }
std::uint8_t TaggedFile::GetTag33() const {
    return static_cast<std::uint8_t>(ReadNumber(FindDeep(kTag33), 1));
}
void TaggedFile::SetTag33(std::uint8_t value) { WriteNumber(FindDeep(kTag33), 1, value); }
std::uint16_t TaggedFile::GetWrapCount() const {
    return static_cast<std::uint16_t>(ReadNumber(FindDeep(kWrapCountTag), 2));
}
void TaggedFile::SetWrapCount(std::uint16_t count) {
    WriteNumber(FindDeep(kWrapCountTag), 2, count);
}
std::uint32_t TaggedFile::GetTag14Time() const { return ReadNumber(FindDeep(kTag14), 4); }
void TaggedFile::SetTag14Time(std::uint32_t t) { WriteNumber(FindDeep(kTag14), 4, t); }
std::uint32_t TaggedFile::GetLaunchedAt() const { return ReadNumber(FindDeep(kLaunchedAtTag), 4); }
void TaggedFile::SetLaunchedAt(std::uint32_t t) { WriteNumber(FindDeep(kLaunchedAtTag), 4, t); }
std::uint32_t TaggedFile::GetFirstSampleTime() const {
    return ReadNumber(FindDeep(kFirstSampleTag), 4);
}
void TaggedFile::SetFirstSampleTime(std::uint32_t t) {
    WriteNumber(FindDeep(kFirstSampleTag), 4, t);
}

// The zone is a signed 16-bit number of minutes in the last two of four bytes, and the first two
// must be zero: 00 00 FF C4 reads as -60. A value in any other form counts as 0.
std::int16_t TaggedFile::GetLaunchTimeZone() const {
    const Tag* tag = FindDeep(kTimeZoneTag);
    if (!tag || tag->length < 4 || tag->data.size() < 4) return 0;
    if (GetU16BE(tag->data.data()) != 0) return 0;
    return static_cast<std::int16_t>(GetU16BE(tag->data.data() + 2));
}

void TaggedFile::SetLaunchTimeZone(std::int16_t minutes) {
    Tag* tag = FindDeep(kTimeZoneTag);
    if (!tag || tag->length < 4 || tag->data.size() < 4) return;
    // The upper half is zero even for negative minutes. Writing -60 as a sign-extended FF FF FF C4
    // would make GetLaunchTimeZone return 0.
    PutU16BE(0, tag->data.data());
    PutU16BE(static_cast<std::uint16_t>(minutes), tag->data.data() + 2);
}

std::int16_t TaggedFile::GetPcTimeZoneNow() const { return BiasAt(platform::TimeNow()); }

// The bias is taken at the time of the first sample rather than now, since daylight saving may
// differ between the two. Without samples the header's first sample time stands in.
std::int16_t TaggedFile::GetPcTimeZoneAtStart() const {
    return BiasAt(sampleCount_ > 0 ? GetSampleUtcTime(0) : firstSampleTime_);
}

std::uint32_t TaggedFile::GetUserAreaStart() const { return ReadNumber(FindDeep(kUserAreaTag), 3); }
std::uint32_t TaggedFile::GetUserAreaEnd() const {
    return ReadNumber(FindDeep(kUserAreaEndTag), 3);
}
void TaggedFile::SetUserAreaEnd(std::uint32_t offset) {
    WriteNumber(FindDeep(kUserAreaEndTag), 3, offset);
}
std::uint32_t TaggedFile::GetDataStart() const { return ReadNumber(FindDeep(kDataStartTag), 3); }
// The byte offset fills the first three bytes of the tag and the bit within the byte is in the low
// three bits of the fourth, so a three-byte tag means bit 0.
std::uint32_t TaggedFile::GetDataStartBit() const {
    const Tag* start = FindDeep(kDataStartTag);
    if (!start || start->length < 4 || start->data.size() < 4) return 0;
    return start->data[3] & 7;
}
std::uint32_t TaggedFile::GetTag17() const { return ReadNumber(FindDeep(kTag17), 3); }
void TaggedFile::SetTag17(std::uint32_t value) { WriteNumber(FindDeep(kTag17), 3, value); }

// Shifts the UTC time so that, printed in the PC's zone, it shows the clock of the launch zone. A
// launch zone of 60 and a PC bias of -60 cancel out; a launch zone of 120 with the same bias adds
// 3600 seconds. The launch zone comes from the field that LocateSamples or SetTimeOffsets filled,
// not from the tag.
CalTime TaggedFile::GetLaunchTime() const {
    return CalTime{GetFirstSampleTime()} + TagTimeEpoch +
           (CalTime{launchTimeZone_} + GetPcTimeZoneNow()) * 60;
}

bool TaggedFile::GetTimeOffsets(std::int16_t& zone, std::int16_t& bias, CalTime& point0) const {
    zone = launchTimeZone_;
    bias = localBias_;
    point0 = GetSampleUtcTime(0);
    return true;
}

// Overrides the offsets for this object only. The tag is not written, and the next LocateSamples
// replaces both values.
void TaggedFile::SetTimeOffsets(std::int16_t launchZoneMinutes, std::int16_t localBiasMinutes) {
    launchTimeZone_ = launchZoneMinutes;
    localBias_ = localBiasMinutes;
}

// ---- reading the image

int TaggedFile::ParseImage(std::vector<std::uint8_t>& bytes) { return kUnsupportedModel; }

int TaggedFile::ParseFileImage(std::vector<std::uint8_t>& bytes) {
    const int code = SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data());
    // The caller's bytes are given up only on success; after an error they are still whole for
    // another attempt.
    if (code == 0) bytes.clear();
    return code;
}

int TaggedFile::SetImage(std::uint32_t length, const std::uint8_t* bytes) {
    // Works on a copy, so the caller's buffer need not outlive the call. A null pointer gives an
    // empty image, which ParseHeader refuses with kTagAllocation.
    std::vector<std::uint8_t> copy(bytes, bytes + (bytes ? length : 0));
    TakeImage(copy);
    SetImageLength(length);
    userAreaError_ = 0;
    if (const int code = ParseHeader(); code != 0) return code;
    // The areas the header points at must lie in the image; the memory may go on past
    // it, as a readout saved up to its last sample does.
    const std::uint32_t dataStart = GetDataStart();
    if (dataStart > length) return kTagParseError;
    // An unreadable user area does not stop the load: its code is kept aside and the samples can
    // still be read. It must come before BuildSensors, which gives each sensor the location text
    // found here.
    if (FindDeep(kUserAreaTag)) userAreaError_ = ParseUserArea();
    if (const int code = BuildSensors(); code != 0) return code;
    // Has to be last, because finding the end pattern needs the record and pattern widths that
    // BuildSensors works out.
    return LocateSamples();
}

// Starts from the header bytes alone and widens them to an image of the whole memory. A 512-byte
// header whose memory tag says 32 gives an image of 32768 bytes, zero from byte 512 on.
int TaggedFile::SetImageHeader(std::uint32_t length, const std::uint8_t* bytes) {
    std::vector<std::uint8_t> copy(bytes, bytes + (bytes ? length : 0));
    TakeImage(copy);
    SetImageLength(length);
    if (const int code = ParseHeader(); code != 0) return code;
    // The header has to be parsed once just to learn the memory size. The tag is looked for
    // separately because GetMemorySize returns 0 both for a missing tag and for a stored zero.
    if (!header_->FindTag(kMemoryTag)) return kTagMissing;
    const std::uint32_t size = GetMemorySize();
    // A header longer than the memory it describes would overrun the new buffer in the copy below.
    if (size == 0 || length > size) return kTagAllocation;
    std::vector<std::uint8_t> memory(size, 0);
    std::copy(bytes, bytes + length, memory.begin());
    // The header's tags keep pointing into the image: read them again over the new one.
    TakeImage(memory);
    SetImageLength(size);
    return ParseHeader();
}

int TaggedFile::ParseHeader() {
    // The old stream goes first and the new one is stored only once it has parsed, so after a
    // failed parse header_ is null. A failure in LoadDirectoryData comes later and leaves header_
    // set.
    header_.reset();
    const std::vector<std::uint8_t>& image = GetImage();
    if (image.empty() || GetImageLength() == 0) return kTagAllocation;
    auto stream = std::make_unique<TagStream>(GetImageLength(), image.data());
    if (int code = stream->Init(TagStream::kHeaderFlags); code != 0) return code;
    if (int code = stream->Parse(); code != 0) return code;
    header_ = std::move(stream);
    return LoadDirectoryData();
}

int TaggedFile::LoadDirectoryData() {
    Tag* directory = header_ ? header_->FindTag(kDirectoryTag) : nullptr;
    Tag* data = header_ ? header_->FindTag(kDirectoryDataTag) : nullptr;
    if (!directory || !data) return kTagMissing;
    const TagStream* list = directory->GetNestedList();
    if (!list) return kTagMissing;
    std::uint64_t offset = 0;
    for (const auto& tag : list->GetTags()) {
        // The remaining room is worked out by subtraction, with the offset capped so that it
        // cannot go below zero. With 10 bytes of data and 8 used, a tag of 3 is refused because
        // only 2 are left.
        if (tag->length > data->length - std::min<std::uint64_t>(offset, data->length))
            return kTagParseError;
        // Each entry gets its own copy of its slice, and the setters change that copy. Lengths 2,
        // 4 and 1 take the slices at offsets 0, 2 and 6.
        tag->SetData(data->data.data() + offset);
        tag->dataOffset = static_cast<std::uint32_t>(data->dataOffset + offset);
        offset += tag->length;
        // The entry now has its real data, so its kind is cleared and worked out again from these
        // bytes. A failed decode ends the load and leaves the entries after it without their data.
        tag->kind = kTagUnknown;
        const int code = CXML::DecodeTag(*tag);
        tag->decoded = code == 0;
        if (code != 0) return code;
    }
    return 0;
}

// The reverse of LoadDirectoryData: walking the same entries in the same order with the same
// lengths puts each value back at its old offset. It fills the data held by tag 30, not the image.
// When an entry does not fit, those before it have already been copied.
int TaggedFile::StoreDirectoryData() {
    Tag* directory = header_ ? header_->FindTag(kDirectoryTag) : nullptr;
    Tag* data = header_ ? header_->FindTag(kDirectoryDataTag) : nullptr;
    if (!directory || !data) return kTagMissing;
    const TagStream* list = directory->GetNestedList();
    if (!list) return kTagMissing;
    std::uint64_t offset = 0;
    for (const auto& tag : list->GetTags()) {
        if (offset + tag->length > data->data.size()) return kTagParseError;
        std::copy(tag->data.begin(), tag->data.begin() + tag->length,
                  data->data.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += tag->length;
    }
    return 0;
}

int TaggedFile::ParseUserArea() {
    const std::uint32_t start = GetUserAreaStart();
    const std::uint32_t end = GetUserAreaEnd();
    // Missing tags read as 0, so an absent end offset is refused here too, before any address is
    // formed from the two values.
    if (start >= end) return kTagBadUserArea;
    if (end > GetImageLength()) return kTagParseError;
    userArea_.reset();
    notes_.clear();
    auto stream = std::make_unique<TagStream>(end - start, GetImage().data() + start);
    if (int code = stream->Init(TagStream::kAreaFlags); code != 0) return code;
    const int parsed = stream->Parse();
    // The stream is kept even when parsing failed, so tags read before the error stay available.
    // GetSensorValue and GetMeasurementValue also test this pointer to decide whether the missing
    // code applies.
    userArea_ = std::move(stream);
    if (parsed != 0) return parsed;
    notes_ = ReadText(userArea_->FindTag(kNotesTag));
    if (const Tag* records = userArea_->FindTag(kLocationsTag)) {
        const std::uint8_t* d = records->data.data();
        const std::size_t n = std::min<std::size_t>(records->length, records->data.size());
        // A record is a four-byte serial number, one channel byte, then text and its zero. The
        // condition asks for at least one byte after the channel, so the strnlen below always has
        // something to look at.
        for (std::size_t p = 0; p + 5 < n;) {
            const std::uint32_t serial = GetU32BE(d + p);
            const std::uint8_t channel = d[p + 4];
            const char* text = reinterpret_cast<const char*>(d + p + 5);
            const std::size_t size = strnlen(text, n - p - 5);
            // A record whose text runs to the end without its zero is cut there.
            SetSensorLoc(serial, channel, std::string(text, size));
            // Steps over the five leading bytes, the text and its zero: a record with the text Lab
            // moves on by 3 + 6 = 9.
            p += size + 6;
        }
    }
    return 0;
}

namespace {

// The notes as the user area holds them. The reader takes a length of 255 for the
// terminator, so such notes get a second zero.
std::vector<std::uint8_t> NotesField(const std::string& notes) {
    std::vector<std::uint8_t> field(notes.begin(), notes.end());
    field.push_back(0);
    // Notes of 254 characters and their zero would make exactly 255 bytes; they are stored as 256.
    // ReadText stops at the first zero, so the text comes back unchanged.
    if (field.size() == kTerminatorLength) field.push_back(0);
    return field;
}

}  // namespace

std::uint32_t TaggedFile::UserAreaSizeOf(const std::vector<SensorLoc>& locations,
                                         const std::string& notes) {
    // Must agree byte for byte with what BuildUserArea writes: 4 for the locations' identifier and
    // length, 6 besides the text of each location, 3 for the notes' identifier and length. One
    // location Lab with notes Hi takes 4 + 9 + 3 + 3 = 19 bytes.
    std::uint32_t size = 4;
    for (const SensorLoc& loc : locations)
        size += static_cast<std::uint32_t>(loc.location.size()) + 6;
    return size + 3 + static_cast<std::uint32_t>(NotesField(notes).size());
}

std::uint32_t TaggedFile::GetUserAreaSize() const { return UserAreaSizeOf(locations_, notes_); }

// The user area may grow up to the start of the samples, so its room is measured to the data start
// and not to the current end of the area.
std::uint32_t TaggedFile::GetUserAreaRoom() const {
    const std::uint32_t start = GetUserAreaStart();
    const std::uint32_t end = GetDataStart();
    return end > start ? end - start : 0;
}

std::uint32_t TaggedFile::UserAreaOverrun(const std::vector<SensorLoc>& locations,
                                          const std::string& notes) const {
    // The 2 is for the closing FF FF. A block of 19 bytes needs 21, so a room of 20 gives an
    // overrun of 1; a result of 0 means that it fits.
    const std::uint64_t needed = std::uint64_t{UserAreaSizeOf(locations, notes)} + 2;
    const std::uint32_t room = GetUserAreaRoom();
    return needed > room ? static_cast<std::uint32_t>(needed - room) : 0;
}

// Writes the locations and then the notes, the form ParseUserArea reads. The block comes back
// without the closing FF FF, although the room check counts it, and it is empty after an error.
int TaggedFile::BuildUserArea(std::vector<std::uint8_t>& block) const {
    block.clear();
    std::vector<std::uint8_t> locations;
    for (const SensorLoc& loc : locations_) {
        std::uint8_t head[5];
        PutU32BE(loc.serialNumber, head);
        head[4] = static_cast<std::uint8_t>(loc.channel);
        locations.insert(locations.end(), head, head + 5);
        locations.insert(locations.end(), loc.location.begin(), loc.location.end());
        locations.push_back(0);
    }
    // Locations of the terminator's length cannot be written.
    const std::vector<std::uint8_t> notes = NotesField(notes_);
    if (locations.size() == kTerminatorLength || locations.size() > kLongestAreaLength ||
        notes.size() > kLongestAreaLength)
        return kTagBadUserArea;
    const auto put = [&block](std::initializer_list<std::uint8_t> head,
                              const std::vector<std::uint8_t>& body) {
        block.insert(block.end(), head);
        // Two-byte length form, with the top bit set over the number: 300 is 0x12C and is written
        // as 81 2C. The limit checked above keeps the number within 14 bits.
        const std::uint32_t length = 0x8000 + static_cast<std::uint32_t>(body.size());
        block.push_back(static_cast<std::uint8_t>(length >> 8));
        block.push_back(static_cast<std::uint8_t>(length));
        block.insert(block.end(), body.begin(), body.end());
    };
    // 0x8106 is 262, the locations tag, in the two-byte form; the notes tag, 52, fits in one byte.
    put({0x81, 0x06}, locations);
    put({52}, notes);
    // The block and its closing FF FF must end before the data area.
    if (UserAreaOverrun(locations_, notes_) != 0) {
        block.clear();
        return kTagBadUserArea;
    }
    return 0;
}

// Call this once the locations and notes are final, because the user area's end is worked out from
// their present size. The setters only touch the tags, so StoreDirectoryData has to come last to
// put all the new values into tag 30.
int TaggedFile::PrepareLaunch() {
    // The deployment number is the logger's to count: writing it too would count twice.
    SetLaunchedAt(0);
    SetTag14Time(TagTimeNow());
    SetWrapCount(0);
    SetUserAreaEnd(GetUserAreaStart() + GetUserAreaSize());
    SetTag17(0);
    // The tag holds minutes ahead of UTC, the opposite of the PC bias: a bias of -60 is stored as
    // 60.
    SetLaunchTimeZone(static_cast<std::int16_t>(-GetPcTimeZoneNow()));
    return StoreDirectoryData();
}

// ---- sensors

int TaggedFile::AddSensor(const Tag& tag, const Tag* highLow) {
    const TagStream* list = tag.GetNestedList();
    if (!list) return kTagBadSensorHeader;
    LXLite sensor;
    if (const int code = sensor.SetFromTags(*list); code != 0) return code;
    if (highLow && highLow->length >= 2 && highLow->data.size() >= 2)
        sensor.SetHighLowBytes(highLow->data[0], highLow->data[1]);
    sensors_.push_back(std::move(sensor));
    return 0;
}

int TaggedFile::ReadHeaderSensors() {
    const Tag* present = FindDirectoryTag(nullptr, kSensorPresentTag);
    const Tag* highLow = FindDirectoryTag(nullptr, kHighLowTag);
    for (const Tag* tag = header_->FindTag(kSensorTag); tag;
         tag = header_->FindNextTag(tag, kSensorTag)) {
        // Without a matching entry a sensor counts as present; only an entry that reads 0 leaves
        // it out.
        const bool absent = present && ReadNumber(present, 1) == 0;
        if (!absent)
            if (const int code = AddSensor(*tag, highLow); code != 0) return code;
        // Both cursors move on for a sensor that was left out as well, or the later ones would
        // take the wrong entries. With present values 1, 0, 1 the first and third sensors are
        // added, and the third still gets the third high/low entry.
        if (present) present = FindDirectoryTag(present, kSensorPresentTag);
        if (highLow) highLow = FindDirectoryTag(highLow, kHighLowTag);
    }
    return 0;
}

// Sensors may also be described between the end of the user area and the start of the samples. An
// empty gap or a data start of 0 means there are none, while an end beyond the data start is an
// error.
int TaggedFile::ReadAreaSensors() {
    const std::uint32_t a = GetUserAreaEnd();
    const std::uint32_t b = GetDataStart();
    if (a == b || b == 0) return 0;
    if (a > b) return kTagBadSensorHeader;
    if (b > GetImageLength()) return kTagParseError;
    sensorArea_ = std::make_unique<TagStream>(b - a, GetImage().data() + a);
    if (int code = sensorArea_->Init(TagStream::kAreaFlags); code != 0) return code;
    if (int code = sensorArea_->Parse(); code != 0) return code;
    for (const auto& tag : sensorArea_->GetTags())
        if (tag->id == kSensorTag)
            if (const int code = AddSensor(*tag, nullptr); code != 0) return code;
    return 0;
}

int TaggedFile::BuildSensors() {
    sensors_.clear();
    measurements_ = LXAuxList();
    patternWidth_ = 0;
    recordWidth_ = 0;
    if (header_->FindTagDeep(kSensorTag))
        if (const int code = ReadHeaderSensors(); code != 0) return code;
    if (header_->FindTagDeep(kUserAreaEndTag))
        if (const int code = ReadAreaSensors(); code != 0) return code;
    if (sensors_.empty()) {
        // Keeps the sensor list from being empty. The pattern width stays 0 in this case, which
        // makes LocateSamples stop with no samples.
        sensors_.push_back(LXLite::MakePlaceholder());
    } else {
        for (LXLite& sensor : sensors_) {
            // Fields follow each other without padding, in list order: widths 12, 8 and 10 get
            // offsets 0, 12 and 20 and make a record of 30 bits. Changing the order of the sensors
            // would shift every reading.
            sensor.SetBitOffset(static_cast<std::uint32_t>(recordWidth_));
            recordWidth_ += sensor.GetBitWidth();
            if (const SensorLoc* loc =
                    FindSensorLoc(sensor.GetSerialNumber(), sensor.GetPosition()))
                sensor.SetLocation(loc->location);
        }
        // The end pattern is as wide as the first sensor's field, since it stands where the next
        // record would begin.
        patternWidth_ = sensors_.front().GetBitWidth();
    }
    // Measurements refer to sensors by their index in this list, so the list must be complete here
    // and keep its order afterwards.
    measurements_.AddSensorConversions(sensors_.data(), static_cast<int>(sensors_.size()));
    return 0;
}

// ---- samples

std::uint32_t TaggedFile::GetBits(std::uint32_t width, std::uint64_t bit) const {
    const std::vector<std::uint8_t>& image = GetImage();
    if (width == 0 || width > 32 || bit + width > std::uint64_t{image.size()} * 8) return 0;
    std::uint64_t value = 0;
    const std::uint64_t first = bit / 8;
    const std::uint64_t last = (bit + width - 1) / 8;
    // 32 bits that start inside a byte touch five bytes, or 40 bits, hence the 64-bit value. Width
    // 10 at bit 3 over AB CD: two bytes are gathered, 3 trailing bits are dropped, and the mask
    // leaves 0x179.
    for (std::uint64_t b = first; b <= last; ++b) value = value << 8 | image[b];
    const std::uint64_t trailing = (last + 1) * 8 - (bit + width);
    return static_cast<std::uint32_t>((value >> trailing) & AllOnes(width));
}

// Works in pieces of up to 32 bits, the most GetBits can return. Bits beyond the readable end
// count as not set, and a width of 0 is true.
bool TaggedFile::AllOnesAt(std::uint64_t bit, std::uint32_t width) const {
    for (std::uint32_t done = 0; done < width;) {
        const std::uint32_t n = std::min<std::uint32_t>(32, width - done);
        if (bit + done + n > readableEndBit_ || GetBits(n, bit + done) != AllOnes(n)) return false;
        done += n;
    }
    return true;
}

int TaggedFile::LocateSamples() {
    firstSampleTime_ = CalTime{GetFirstSampleTime()} + TagTimeEpoch;
    sampleCount_ = 0;
    firstRecordIndex_ = 0;
    // With the sample count just cleared this uses the header's first sample time, so the early
    // returns below also leave a usable bias. It is worked out again once the samples are known.
    localBias_ = GetPcTimeZoneAtStart();
    launchTimeZone_ = GetLaunchTimeZone();
    interval_ = GetInterval();
    startBit_ = std::uint64_t{GetDataStart()} * 8;
    endBit_ = std::uint64_t{GetMemorySize()} * 8;
    // The area's end comes from the memory size in the header, but a shorter image can be read
    // only up to its own end; the two limits are kept apart for that reason.
    readableEndBit_ = std::min<std::uint64_t>(endBit_, std::uint64_t{GetImageLength()} * 8);
    oldestBit_ = startBit_;
    endPatternBit_ = 0;
    wrapCount_ = 0;
    if (patternWidth_ == 0) return 0;
    // No room for a single end pattern: nothing was or could be logged.
    if (endBit_ <= startBit_ || endBit_ - startBit_ < patternWidth_ || recordWidth_ == 0) return 0;
    const std::uint64_t area = endBit_ - startBit_;
    if (IsWrapEnabled()) wrapCount_ = GetWrapCount();
    // A memory that went round must be there whole to be read.
    if (wrapCount_ > 0 && readableEndBit_ < endBit_) return kTagParseError;

    const std::uint64_t pattern = AllOnes(patternWidth_);
    // Records run on across the end of the area, so after a wrap the first whole record need not
    // begin at its start. With an area of 1000 bits, records of 30 and one lap, 10 bits of a
    // record were written before the end and its other 20 lie at the start, so the search begins
    // at bit 20. The outer remainder turns a skip of a whole record into 0.
    const std::uint64_t skip =
        wrapCount_ > 0
            ? (recordWidth_ - (std::uint64_t{wrapCount_} * area) % recordWidth_) % recordWidth_
            : 0;
    bool found = false;
    std::uint64_t end = 0;
    for (std::uint64_t p = startBit_ + skip; p < endBit_; p += recordWidth_) {
        if (p + patternWidth_ <= endBit_) {
            // Past the image's last byte nothing more was saved.
            if (p + patternWidth_ > readableEndBit_) break;
            // Only the first field of each record is compared, and the first one that is all ones
            // is taken as the end.
            if (GetBits(patternWidth_, p) == pattern) {
                end = p;
                found = true;
                break;
            }
        } else if (wrapCount_ > 0) {
            // An end pattern that runs over the area's end goes on at its start.
            const std::uint64_t tail = endBit_ - p;
            // With a 12-bit pattern and 5 bits left in the area, 5 bits are tested here and the
            // other 7 at the start of the area.
            if (AllOnesAt(p, static_cast<std::uint32_t>(tail)) &&
                AllOnesAt(startBit_, static_cast<std::uint32_t>(patternWidth_ - tail))) {
                end = p;
                found = true;
            }
        }
    }

    // Without a wrap the records begin at the start of the area. They end at the pattern, or at
    // the last whole record of a shortened image, or at the last whole record of a full memory.
    if (wrapCount_ == 0) {
        std::uint64_t count = 0;
        if (found)
            count = (end - startBit_) / recordWidth_;
        else if (readableEndBit_ < endBit_)
            count = (readableEndBit_ - startBit_) / recordWidth_;
        else
            count = area / recordWidth_;
        sampleCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
    } else {
        // After a wrap the end pattern is the only mark between the newest and the oldest record,
        // so nothing can be put in order without it.
        if (!found) return kTagNoEndPattern;
        const std::uint64_t count = (area - patternWidth_) / recordWidth_;
        // Goes back count records from the end pattern, around the area. With 1000 bits, a 12-bit
        // pattern and 30-bit records, count is 988 / 30 = 32; an end at bit 980 gives 980 + 1000 -
        // 960 = 1020, which becomes bit 20.
        std::uint64_t oldest = end + area - count * recordWidth_;
        if (oldest >= endBit_) oldest -= area;
        if (oldest >= endBit_ || oldest < startBit_) return kTagBadEndPattern;
        oldestBit_ = oldest;
        sampleCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
        // The records the logger wrote before the end pattern, all laps counted.
        const std::uint64_t written =
            (std::uint64_t{wrapCount_} * area + (end - startBit_)) / recordWidth_;
        // Overwritten records still count towards time. In the same example (1000 + 980) / 30 = 66
        // records were written and 32 remain, so sample 0 is record 34.
        firstRecordIndex_ = written >= count ? written - count : 0;
    }
    endPatternBit_ = end;
    // Sample 0 may now be much later than the header's first sample time, possibly on the other
    // side of a daylight saving change.
    localBias_ = GetPcTimeZoneAtStart();
    return 0;
}

// Seconds since the first record ever logged, not since the oldest one left: with record 34 as
// sample 0 and an interval of 10, sample 0 lies at 340.
std::int64_t TaggedFile::GetSampleOffset(std::uint32_t i) const {
    return static_cast<std::int64_t>((firstRecordIndex_ + i) * interval_);
}

CalTime TaggedFile::GetSampleUtcTime(std::uint32_t i) const {
    return firstSampleTime_ + GetSampleOffset(i);
}

// Applies the same shift as GetLaunchTime, but with the bias at the time of the samples, so that
// all samples are moved by one constant amount.
CalTime TaggedFile::GetSampleLocalTime(std::uint32_t i) const {
    return GetSampleOffset(i) + (CalTime{launchTimeZone_} + localBias_) * 60 + firstSampleTime_;
}

void TaggedFile::GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const {
    t = GetSampleLocalTime(i);
    // Times here are whole seconds, because the interval is, so there is never a half to report.
    half = 0;
}

std::uint32_t TaggedFile::GetSensorRaw(std::uint32_t i, int sensor) const {
    if (sensor < 0 || sensor >= GetSensorCount() || i >= sampleCount_) return 0;
    const LXLite& item = sensors_[static_cast<std::size_t>(sensor)];
    const std::uint32_t width = item.GetBitWidth();
    if (width == 0 || width > 32) return 0;
    std::uint64_t d = std::uint64_t{i} * recordWidth_ + item.GetBitOffset() + oldestBit_;
    // One subtraction is enough, since a valid sample lies less than one full area behind the
    // oldest record.
    if (d >= endBit_) d = d - endBit_ + startBit_;
    if (d + width <= endBit_) return GetBits(width, d);
    // The field runs over the end of the area and goes on at its start. For 12 bits with 5 left,
    // the 5 are the upper part, shifted up by 7, and the other 7 are read from the start.
    const auto high = static_cast<std::uint32_t>(endBit_ - d);
    const std::uint32_t low = width - high;
    return static_cast<std::uint32_t>(std::uint64_t{GetBits(high, d)} << low |
                                      GetBits(low, startBit_));
}

// The missing code is the value just below all ones, which is itself the end pattern: 4094 for a
// 12-bit field.
bool TaggedFile::IsMissingRaw(std::uint32_t raw, std::uint32_t width) const {
    // A one-bit reading has no room for a missing code.
    return width > 1 && width <= 32 && raw == AllOnes(width) - 1;
}

// The index must be below the sample count: beyond it GetSensorRaw returns 0, which is converted
// like a real reading. A reading that cannot be converted gives the missing value.
double TaggedFile::GetSensorValue(std::uint32_t i, int sensor) const {
    if (sensor < 0 || sensor >= GetSensorCount()) return kMissingValue;
    const std::uint32_t raw = GetSensorRaw(i, sensor);
    const LXLite& item = sensors_[static_cast<std::size_t>(sensor)];
    if (userArea_ && IsMissingRaw(raw, item.GetBitWidth())) return kMissingValue;
    double value = 0;
    return item.ConvertRaw(raw, value, false) == 0 ? value : kMissingValue;
}

int TaggedFile::GetMeasurementCount() const { return measurements_.GetSeriesCount(); }

std::string TaggedFile::GetMeasurementName(int m) const {
    return m >= 0 && m < GetMeasurementCount() ? measurements_.GetSeries(m).property
                                               : std::string();
}

std::string TaggedFile::GetMeasurementUnit(int m) const {
    return m >= 0 && m < GetMeasurementCount() ? measurements_.GetSeries(m).unit : std::string();
}

// A measurement made from several sensors takes its location from the first of them; the serial
// text below does the same.
std::string TaggedFile::GetMeasurementLocation(int m) const {
    if (m < 0 || m >= GetMeasurementCount()) return {};
    const auto& entry = measurements_.GetSeries(m);
    if (entry.inputCount < 1) return {};
    const int s = entry.inputs[0].sensor;
    return s >= 0 && s < GetSensorCount() ? sensors_[static_cast<std::size_t>(s)].GetLocation()
                                          : std::string();
}

std::string TaggedFile::GetMeasurementSerialText(int m) const {
    if (m < 0 || m >= GetMeasurementCount()) return {};
    const auto& entry = measurements_.GetSeries(m);
    if (entry.inputCount < 1) return {};
    const int s = entry.inputs[0].sensor;
    return s >= 0 && s < GetSensorCount() ? sensors_[static_cast<std::size_t>(s)].GetIdentifier()
                                          : std::string();
}

// Converts in two steps, raw number to sensor value and then to the measurement, without rounding.
// It works only for a measurement with one input, as a single raw number cannot stand for several
// sensors.
int TaggedFile::ConvertMeasurementRaw(int m, std::uint32_t raw, double& value) const {
    if (m < 0 || m >= GetMeasurementCount()) return kTransferMisc;
    const auto& entry = measurements_.GetSeries(m);
    if (entry.inputCount != 1) return kTransferMisc;
    const int s = entry.inputs[0].sensor;
    if (s < 0 || s >= GetSensorCount()) return kTransferMisc;
    double x = 0;
    if (const int code = sensors_[static_cast<std::size_t>(s)].ConvertRawUnrounded(raw, x);
        code != 0)
        return code;
    return entry.Convert({&x, 1}, value);
}

double TaggedFile::GetMeasurementValue(std::uint32_t i, int m) const {
    if (m < 0 || m >= GetMeasurementCount()) return 0.0;
    const auto& entry = measurements_.GetSeries(m);
    if (entry.inputCount < 1) return 0.0;
    const int inputs = std::min(entry.inputCount, 4);
    double values[4] = {};
    std::uint32_t raws[4] = {};
    // One input that is missing or fails to convert makes the whole measurement missing. The
    // sensor values stay unrounded here, so rounding happens once, on the final result.
    for (int k = 0; k < inputs; ++k) {
        const int s = entry.inputs[k].sensor;
        if (s < 0 || s >= GetSensorCount()) return kMissingValue;
        const LXLite& item = sensors_[static_cast<std::size_t>(s)];
        raws[k] = GetSensorRaw(i, s);
        if (userArea_ && IsMissingRaw(raws[k], item.GetBitWidth())) return kMissingValue;
        if (item.ConvertRawUnrounded(raws[k], values[k]) != 0) return kMissingValue;
    }
    double v = 0;
    if (entry.Convert({values, static_cast<std::size_t>(inputs)}, v) != 0) return kMissingValue;
    // A measurement of several inputs has no single sensor whose resolution could apply, so it is
    // rounded to 0.01. With one input the sensor's own resolution is used, if it has one.
    if (inputs > 1) return RoundToResolution(v, 0.01);
    const LXLite& item = sensors_[static_cast<std::size_t>(entry.inputs[0].sensor)];
    if (item.GetResolution() != 0) return RoundToResolution(v, item.GetResolution());
    // Rounded to what one step of the raw reading means; a neighbour that fails to
    // convert is left out rather than spoiling the reading.
    const std::uint32_t raw = raws[0];
    const auto neighbour = [&](std::uint32_t r) -> std::optional<double> {
        double x = 0;
        if (ConvertMeasurementRaw(m, r, x) != 0) return std::nullopt;
        return x;
    };
    // At either end of the raw range the reading stands in for the neighbour it lacks, so no
    // number outside the range is converted.
    const std::uint32_t below = raw == 0 ? raw : raw - 1;
    const std::uint32_t above = raw >= item.GetRawMax() ? raw : raw + 1;
    return RoundToResolution(v, LXLite::RoundingStep(neighbour(below), v, neighbour(above)));
}

void TaggedFile::GetMeasurementMinMax(std::uint32_t first, std::uint32_t last, int m,
                                      double& minimum, double& maximum) const {
    // The outputs are left untouched when the range starts beyond the last sample, so the caller
    // must set them beforehand. This test also keeps the subtraction below from going under zero
    // when there are no samples.
    if (first >= sampleCount_) return;
    last = std::min(last, sampleCount_ - 1);
    minimum = maximum = GetMeasurementValue(first, m);
    for (std::uint32_t i = first + 1; i <= last; ++i) {
        const double v = GetMeasurementValue(i, m);
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
}

// ---- sensor locations

const SensorLoc* TaggedFile::FindSensorLoc(std::uint32_t serial, std::uint16_t channel) const {
    for (const SensorLoc& loc : locations_)
        if (loc.serialNumber == serial && loc.channel == channel) return &loc;
    return nullptr;
}

// Serial number and channel together identify an entry. Setting an existing pair replaces its
// text, so when a user area holds the same pair twice the later record wins.
void TaggedFile::SetSensorLoc(std::uint32_t serial, std::uint16_t channel,
                              const std::string& text) {
    for (SensorLoc& loc : locations_)
        if (loc.serialNumber == serial && loc.channel == channel) {
            loc.location = text;
            return;
        }
    locations_.push_back({text, serial, channel});
}

}  // namespace pallix
