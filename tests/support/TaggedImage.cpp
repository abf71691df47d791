/*
 * Assembles a logger memory image from lists of header tags, directory entries, sensors, user
 * texts and records. Setters only edit these lists; a value that depends on positions is kept as a
 * Source and worked out during encoding. ComputeLayout() sizes the header first, then places the
 * user area, the sensor area and the data area behind it, and Build() writes them all with that
 * layout. Tags keep the order in which they were added, and replacing one keeps its place. Sensors
 * define the record fields, so they must be set before RampRecords() reads their widths.
 */
#include "tests/support/TaggedImage.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace pallix::test {

namespace {

constexpr std::uint32_t kTerminator = 255;

// Uses the first four bytes at most: 01 00 gives 256, and no bytes give 0.
std::uint32_t ReadBigEndian(const std::vector<std::uint8_t>& data) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < data.size() && i < 4; ++i) value = (value << 8) | data[i];
    return value;
}

void Put(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Copies bytes to an offset, leaving out whatever would fall past the image.
void Place(std::vector<std::uint8_t>& image, std::uint64_t offset,
           const std::vector<std::uint8_t>& bytes) {
    // The offset is 64 bits wide, so adding i to a start near 2^32 cannot wrap round into the
    // image.
    for (std::size_t i = 0; i < bytes.size() && offset + i < image.size(); ++i) {
        image[offset + i] = bytes[i];
    }
}

// Bits count from the top of each byte: bit 10 is mask 0x20 in byte 1. A bit past the image makes
// at() throw.
void PutBit(std::vector<std::uint8_t>& image, std::uint64_t bit, bool one) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (bit % 8));
    std::uint8_t& byte = image.at(bit / 8);
    byte = one ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

// The 64-bit one lets a width of 32 work, giving 0xFFFFFFFF; the width must stay below 64.
std::uint64_t AllOnes(std::uint32_t width) { return (std::uint64_t{1} << width) - 1; }

}  // namespace

// Byte offsets of the areas in one image. A default Layout, all zero, stands for the sizing pass:
// a real header holds at least its four opening letters, so headerLength 0 cannot mean anything
// else.
struct TaggedImage::Layout {
    std::uint32_t headerLength = 0;
    std::uint32_t headerEnd = 0;
    bool userArea = false;
    std::uint32_t userStart = 0;
    std::uint32_t userEnd = 0;
    std::uint32_t dataStart = 0;
};

// ---- Encodings ----

TaggedImage::Bytes TaggedImage::Number(std::uint32_t value) {
    // The leading one bits of the first byte tell how many bytes follow: 5 is 05, 300 is 81 2C and
    // 20000 is C0 4E 20. 255 is the exception and stays a single FF, where the two-byte form would
    // give 80 FF.
    if (value < 0x80 || value == 0xFF) return {static_cast<std::uint8_t>(value)};
    if (value < (1u << 14)) {
        return {static_cast<std::uint8_t>(0x80 | (value >> 8)), static_cast<std::uint8_t>(value)};
    }
    if (value < (1u << 21)) {
        return {static_cast<std::uint8_t>(0xC0 | (value >> 16)),
                static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    }
    if (value < (1u << 28)) {
        return {static_cast<std::uint8_t>(0xE0 | (value >> 24)),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value)};
    }
    // From 2^28 up the first byte holds no part of the value, and all 32 bits follow it.
    Bytes bytes{0xF0};
    Put(bytes, BigEndian(value, 4));
    return bytes;
}

// Id, length and data in a row: id 1 with the four bytes of 1234 becomes 01 04 00 00 04 D2.
TaggedImage::Bytes TaggedImage::Entry(std::uint32_t id, const Bytes& data) {
    Bytes bytes = Number(id);
    Put(bytes, Number(static_cast<std::uint32_t>(data.size())));
    Put(bytes, data);
    return bytes;
}

TaggedImage::Bytes TaggedImage::BigEndian(std::uint32_t value, unsigned bytes) {
    Bytes out(bytes);
    for (unsigned i = 0; i < bytes; ++i) {
        const unsigned shift = 8 * (bytes - 1 - i);
        // Shifting a 32-bit value by 32 or more is undefined, so bytes beyond the fourth become
        // leading zeros. Fewer than four bytes keep the low end of the value.
        out[i] = shift < 32 ? static_cast<std::uint8_t>(value >> shift) : 0;
    }
    return out;
}

TaggedImage::Bytes TaggedImage::FloatBytes(float value) {
    return BigEndian(std::bit_cast<std::uint32_t>(value), 4);
}

TaggedImage::Bytes TaggedImage::TextBytes(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Seconds since 2000-01-01 00:00, with no time zone applied. That date itself counts as January of
// the year starting in March 1999: era 4, year 399 of the era, day 306, so 4 × 146097 + 146037 -
// 730425 = 0 days.
std::uint32_t TaggedImage::TagTime(int year, int month, int day, int hour, int minute, int second) {
    // Days from the civil date, counted in 400-year eras from 1 March of year 0.
    const int y = year - (month <= 2 ? 1 : 0);
    // Division rounds towards zero, so negative years are shifted first to land in the era below.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Months count from March, which puts the leap day at the end of the year, where it moves no
    // other date. The 153 is the length of five months from March on; 1 March gives 0.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 730425;  // 2000-01-01
    return static_cast<std::uint32_t>(days * 86400 + hour * 3600 + minute * 60 + second);
}

// ---- Construction ----

TaggedImage::TaggedImage(bool) {}

// The bool only selects the constructor that adds no tags; its value is not read.
TaggedImage TaggedImage::Bare() { return TaggedImage(true); }

TaggedSensor HumiditySensor(std::uint32_t serial, std::optional<std::uint8_t> position) {
    TaggedSensor humidity;
    humidity.serial = serial;
    humidity.position = position;
    humidity.bitWidth = 10;
    humidity.property = "RH";
    humidity.unit = "%";
    humidity.rangeMin = humidity.a = 0;
    humidity.rangeMax = humidity.b = 100;
    return humidity;
}

TaggedImage::TaggedImage() {
    Serial(1234);
    MemoryKB(1);
    // The user and data starts are not known yet, so tags 11 and 12 only name where their values
    // will come from.
    SourceTag(11, Source::kUserStart);
    SourceTag(12, Source::kDataStart);
    // Puts tags 29 and 30 ahead of the sensor's tag 39. The directory entries set below are
    // written inside these two tags, not at the header's end.
    EnsureDirectory();
    Sensors({TaggedSensor{}});
    LaunchedAt(0);
    Tag14Time(0);
    TimeZone(0);
    FirstSampleTime(TagTime(2024, 1, 1));
    WrapOn(false);
    SourceDir(19, Source::kWrapCount);
    Description("", 41);
    Interval(60);
    SourceDir(264, Source::kUserEnd);
}

TaggedImage TaggedImage::CresselFile() {
    TaggedSensor probe;
    probe.serial = 20051234;
    probe.position = 1;
    probe.rangeMin = -5.0f;
    probe.rangeMax = 40.0f;
    probe.function = 2;
    probe.a = 10000.0f;
    probe.b = 10000.0f;

    TaggedImage image = Bare();
    image.Serial(20051234).MemoryKB(32, 1).Deployment(3).DataStart(400).Tag24("Vexo");
    // The directory keeps the order of these calls: 14, 13, 16, 21, 18, 33, 17, 19, 20, 15.
    image.Tag14Time(TagTime(2024, 6, 3, 9, 0, 0))
        .LaunchedAt(0)
        .FirstSampleTime(TagTime(2024, 6, 3, 10, 0, 0))
        .Interval(600)
        .WrapOn(false)
        .Tag33(0)
        .DataEndPointer()
        .SourceDir(19, Source::kWrapCount)
        .Description("Harbour", 41)
        .TimeZone(-300);
    image.Sensors({probe}).PartNumber("M52-001").ProductName("Water Temp Logger");
    // The header is padded to the same 400 that DataStart() was given, so the samples follow it
    // directly. Wrap is off, so the image is cut shortly after the records.
    image.HeaderSize(400).ReadoutCut();
    return image;
}

// ---- Header tags ----

TaggedImage::HeaderEntry* TaggedImage::FindEntry(std::uint32_t id) {
    // Fillers and raw bytes carry no real id and are passed over. With a repeated id the first
    // entry is found. The pointer goes into header_, so adding or removing tags can invalidate it.
    for (HeaderEntry& e : header_) {
        if (!e.filler && !e.raw && e.id == id) return &e;
    }
    return nullptr;
}

const TaggedImage::HeaderEntry* TaggedImage::FindEntry(std::uint32_t id) const {
    return const_cast<TaggedImage*>(this)->FindEntry(id);
}

TaggedImage& TaggedImage::SourceTag(std::uint32_t id, Source source) {
    if (HeaderEntry* e = FindEntry(id)) {
        e->source = source;
        // The value now comes from DataOf(). A length or entry override set earlier stays with the
        // tag.
        e->data.clear();
    } else {
        HeaderEntry entry;
        entry.id = id;
        entry.source = source;
        header_.push_back(entry);
    }
    return *this;
}

// Turns a generated tag into a fixed one. Fixed data in tag 12, for example, changes the pointer
// written but not where the samples go, since the layout does not read that tag.
TaggedImage& TaggedImage::Tag(std::uint32_t id, const Bytes& data) {
    if (HeaderEntry* e = FindEntry(id)) {
        e->source = Source::kData;
        e->data = data;
        return *this;
    }
    return AddTag(id, data);
}

TaggedImage& TaggedImage::TagNumber(std::uint32_t id, std::uint32_t value, unsigned bytes) {
    return Tag(id, BigEndian(value, bytes));
}

TaggedImage& TaggedImage::TagText(std::uint32_t id, const std::string& text) {
    return Tag(id, TextBytes(text));
}

// Appends even when the id exists, so a test can write a tag twice; setters that look up an id
// then reach the first one only.
TaggedImage& TaggedImage::AddTag(std::uint32_t id, const Bytes& data) {
    HeaderEntry e;
    e.id = id;
    e.data = data;
    header_.push_back(e);
    return *this;
}

// Removes every tag with this id. Removing 39 also takes the header's sensors out of the records,
// because RecordedSensors() goes by the tags.
TaggedImage& TaggedImage::RemoveTag(std::uint32_t id) {
    std::erase_if(header_,
                  [id](const HeaderEntry& e) { return !e.filler && !e.raw && e.id == id; });
    return *this;
}

TaggedImage& TaggedImage::Filler(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        HeaderEntry e;
        e.filler = true;
        header_.push_back(e);
    }
    return *this;
}

// Written between the tags around it as given, with no id or length of its own.
TaggedImage& TaggedImage::RawBytes(const Bytes& bytes) {
    HeaderEntry e;
    e.raw = true;
    e.data = bytes;
    header_.push_back(e);
    return *this;
}

TaggedImage& TaggedImage::TagLength(std::uint32_t id, std::uint32_t length) {
    return TagLengthBytes(id, Number(length));
}

TaggedImage& TaggedImage::TagLengthBytes(std::uint32_t id, const Bytes& encoded) {
    // Replaces only the written length, so it can disagree with the data that follows. An id not
    // in the header is ignored, so the tag has to be added first.
    if (HeaderEntry* e = FindEntry(id)) e->lengthBytes = encoded;
    return *this;
}

TaggedImage& TaggedImage::TagEntryBytes(std::uint32_t id, const Bytes& entry) {
    // Stands in for the id, length and data together and wins over a length override. The tag's
    // own data still counts elsewhere, as in MemorySize().
    if (HeaderEntry* e = FindEntry(id)) e->entryBytes = entry;
    return *this;
}

TaggedImage& TaggedImage::NoTerminator() {
    terminator_ = false;
    return *this;
}

TaggedImage& TaggedImage::HeaderSize(std::uint32_t bytes) {
    // A minimum: ComputeLayout() uses the encoded length when that is longer.
    headerSize_ = bytes;
    return *this;
}

TaggedImage& TaggedImage::Serial(std::uint32_t serial) { return TagNumber(1, serial, 4); }

TaggedImage& TaggedImage::MemoryKB(std::uint32_t kb, unsigned bytes) {
    return TagNumber(6, kb, bytes);
}

TaggedImage& TaggedImage::Deployment(std::uint16_t number) { return TagNumber(10, number, 2); }
TaggedImage& TaggedImage::Tag24(const std::string& text) { return TagText(24, text); }
TaggedImage& TaggedImage::PartNumber(const std::string& text) { return TagText(50, text); }
TaggedImage& TaggedImage::ProductName(const std::string& text) { return TagText(51, text); }
TaggedImage& TaggedImage::StatusSupport(std::uint8_t value) { return TagNumber(307, value, 1); }
TaggedImage& TaggedImage::Position(std::uint8_t position) { return TagNumber(308, position, 1); }

// ---- Pointers ----

TaggedImage& TaggedImage::PointerBytes(unsigned bytes) {
    pointerBytes_ = std::clamp(bytes, 1u, 4u);
    return *this;
}

TaggedImage& TaggedImage::UserAreaStart(std::uint32_t offset) {
    userStart_ = offset;
    EnsureUserArea();
    return *this;
}

TaggedImage& TaggedImage::UserAreaEnd(std::uint32_t offset) {
    // Also moves the sensor area, which starts here, and the data area unless DataStart() has
    // fixed it.
    userEnd_ = offset;
    return SourceDir(264, Source::kUserEnd);
}

TaggedImage& TaggedImage::DataStart(std::uint32_t offset) {
    dataStart_ = offset;
    return SourceTag(12, Source::kDataStart);
}

TaggedImage::Bytes TaggedImage::Pointer(std::uint64_t offset, unsigned bitOffset) const {
    const auto address = static_cast<std::uint32_t>(offset);
    // Four bytes hold a 24-bit byte address and then the bit within that byte: byte 100, bit 3 is
    // 00 00 64 03. Shorter pointers have no room for the bit and leave it out.
    if (pointerBytes_ == 4) return BigEndian((address << 8) | (bitOffset & 0xFF), 4);
    return BigEndian(address, pointerBytes_);
}

// ---- Directory ----

void TaggedImage::EnsureDirectory() {
    // Tag 29 lists the ids and lengths and tag 30 holds the values in the same order, so both are
    // needed to read an entry. An existing tag is kept, even one with fixed data.
    if (!FindEntry(29)) SourceTag(29, Source::kDirList);
    if (!FindEntry(30)) SourceTag(30, Source::kDirData);
}

TaggedImage::DirEntry* TaggedImage::FindDir(std::uint32_t id) {
    for (DirEntry& d : dir_) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

TaggedImage& TaggedImage::SourceDir(std::uint32_t id, Source source) {
    EnsureDirectory();
    if (DirEntry* d = FindDir(id)) {
        d->source = source;
        d->data.clear();
    } else {
        dir_.push_back(DirEntry{id, {}, source, std::nullopt});
    }
    return *this;
}

TaggedImage& TaggedImage::Dir(std::uint32_t id, const Bytes& data) {
    if (DirEntry* d = FindDir(id)) {
        d->source = Source::kData;
        d->data = data;
        return *this;
    }
    return DirAppend(id, data);
}

TaggedImage& TaggedImage::DirNumber(std::uint32_t id, std::uint32_t value, unsigned bytes) {
    return Dir(id, BigEndian(value, bytes));
}

// Adds without looking for the id, as tags 27 and 34 occur once for each sensor that has such a
// value.
TaggedImage& TaggedImage::DirAppend(std::uint32_t id, const Bytes& data) {
    EnsureDirectory();
    dir_.push_back(DirEntry{id, data, Source::kData, std::nullopt});
    return *this;
}

TaggedImage& TaggedImage::RemoveDir(std::uint32_t id) {
    std::erase_if(dir_, [id](const DirEntry& d) { return d.id == id; });
    return *this;
}

TaggedImage& TaggedImage::DirLength(std::uint32_t id, std::uint32_t length) {
    // Changes the length listed in tag 29 only; tag 30 still holds the value's real bytes.
    if (DirEntry* d = FindDir(id)) d->length = length;
    return *this;
}

TaggedImage& TaggedImage::LaunchedAt(std::uint32_t tagTime) { return DirNumber(13, tagTime, 4); }
TaggedImage& TaggedImage::Tag14Time(std::uint32_t tagTime) { return DirNumber(14, tagTime, 4); }

TaggedImage& TaggedImage::TimeZone(std::int16_t minutes) {
    // Goes through 16 unsigned bits, so a negative zone is not sign-extended to four bytes: -300
    // is stored as 00 00 FE D4.
    return DirNumber(15, static_cast<std::uint16_t>(minutes), 4);
}

TaggedImage& TaggedImage::FirstSampleTime(std::uint32_t tagTime) {
    return DirNumber(16, tagTime, 4);
}

TaggedImage& TaggedImage::Tag17(std::uint32_t offset) {
    tag17_ = offset;
    return SourceDir(17, Source::kTag17);
}

TaggedImage& TaggedImage::DataEndPointer() {
    // Drops a fixed offset so that the pointer follows the end of the records again.
    tag17_.reset();
    return SourceDir(17, Source::kTag17);
}

TaggedImage& TaggedImage::WrapOn(bool on) {
    DirNumber(18, on ? 1 : 0, 1);
    // Adds the count's entry when it is missing. Switching wrap off leaves an existing one in
    // place.
    if (on && !FindDir(19)) SourceDir(19, Source::kWrapCount);
    return *this;
}

TaggedImage& TaggedImage::WrapCount(std::uint16_t count) {
    // Takes the place of the computed count, also where Build() uses it to decide whether the
    // readout is cut.
    wrapCount_ = count;
    return SourceDir(19, Source::kWrapCount);
}

TaggedImage& TaggedImage::Description(const std::string& text, std::size_t size) {
    Bytes field = TextBytes(text);
    // Pads with zeros, or cuts a longer text along with its terminator. Size 0 keeps the text's
    // own length plus one.
    if (size) field.resize(size, 0);
    return Dir(20, field);
}

TaggedImage& TaggedImage::Interval(std::uint16_t seconds) { return DirNumber(21, seconds, 2); }
TaggedImage& TaggedImage::Tag33(std::uint8_t value) { return DirNumber(33, value, 1); }
TaggedImage& TaggedImage::ButtonStart(std::uint8_t value) { return DirNumber(53, value, 1); }
TaggedImage& TaggedImage::BatteryType(std::uint8_t value) { return DirNumber(261, value, 1); }
TaggedImage& TaggedImage::Tag263(std::uint8_t value) { return DirNumber(263, value, 1); }
TaggedImage& TaggedImage::Tag288(std::uint8_t value) { return DirNumber(288, value, 1); }
TaggedImage& TaggedImage::SensorPresent(std::uint8_t value) { return DirAppend(27, {value}); }

TaggedImage& TaggedImage::HighLow(std::uint8_t high, std::uint8_t low) {
    return DirAppend(34, {high, low});
}

bool TaggedImage::WrapEnabled() const {
    for (const DirEntry& d : dir_) {
        // Reads the entry as it will be written, so a value set through Dir() counts too. Only the
        // first entry 18 and its first byte matter: 00 01 reads as off.
        if (d.id == 18) return !d.data.empty() && d.data[0] != 0;
    }
    return false;
}

// ---- Sensors ----

TaggedImage& TaggedImage::Sensors(const std::vector<TaggedSensor>& sensors) {
    // New sensor tags take the place of the first generated one, so the tags around them keep
    // their order. Tags 39 added as plain data are left alone.
    const auto first = std::find_if(header_.begin(), header_.end(), [](const HeaderEntry& e) {
        return e.source == Source::kSensor;
    });
    std::optional<std::size_t> at;
    // Kept as an index because the erase below invalidates the iterator. Nothing before this
    // position is erased, so the index still fits afterwards.
    if (first != header_.end()) at = static_cast<std::size_t>(first - header_.begin());
    std::erase_if(header_, [](const HeaderEntry& e) { return e.source == Source::kSensor; });
    // These entries go with the sensors by position, so old ones would be matched to the new
    // sensors. Ones added directly with SensorPresent() or HighLow() go as well.
    RemoveDir(27).RemoveDir(34);
    headerSensors_.clear();
    std::vector<HeaderEntry> entries;
    for (const TaggedSensor& s : sensors) {
        HeaderEntry e;
        e.id = 39;
        e.source = Source::kSensor;
        // Taken before the push below, so it is the index this sensor will get.
        e.sensor = headerSensors_.size();
        entries.push_back(e);
        headerSensors_.push_back(s);
        if (s.present) SensorPresent(*s.present);
        if (s.highLow) HighLow(s.highLow->first, s.highLow->second);
    }
    header_.insert(header_.begin() + static_cast<std::ptrdiff_t>(at.value_or(header_.size())),
                   entries.begin(), entries.end());
    return *this;
}

// Adds one sensor after all present tags, whereas Sensors() replaces the whole set in place.
TaggedImage& TaggedImage::HeaderSensor(const TaggedSensor& sensor) {
    HeaderEntry e;
    e.id = 39;
    e.source = Source::kSensor;
    e.sensor = headerSensors_.size();
    header_.push_back(e);
    headerSensors_.push_back(sensor);
    if (sensor.present) SensorPresent(*sensor.present);
    if (sensor.highLow) HighLow(sensor.highLow->first, sensor.highLow->second);
    return *this;
}

TaggedImage& TaggedImage::AreaSensor(const TaggedSensor& sensor) {
    // Written in the sensor area behind the user area. Its present and highLow values make no
    // directory entries.
    areaSensors_.push_back(sensor);
    return *this;
}

TaggedImage& TaggedImage::NoSensors() {
    // Bytes given to SensorAreaBytes() are not cleared and are still written.
    Sensors({});
    areaSensors_.clear();
    return *this;
}

TaggedImage& TaggedImage::SensorAreaBytes(const Bytes& bytes) {
    // Takes the place of the area sensors in the image. RecordedSensors() then leaves those out,
    // so they have no fields in the records.
    sensorAreaBytes_ = bytes;
    return *this;
}

TaggedImage::Bytes TaggedImage::SensorList(const TaggedSensor& s) {
    // Applies to the tags built here but not to the extra ones, so a test can omit a tag and
    // supply its own form of it.
    const auto omitted = [&s](std::uint32_t id) {
        return std::find(s.omit.begin(), s.omit.end(), id) != s.omit.end();
    };
    Bytes list;
    const auto add = [&](std::uint32_t id, const Bytes& data) {
        if (!omitted(id)) Put(list, Entry(id, data));
    };
    add(1, BigEndian(s.serial, 4));
    if (s.position) add(308, {*s.position});
    add(32, {s.bitWidth});
    add(38, {s.preconversion});
    Bytes range = FloatBytes(s.rangeMin);
    Put(range, FloatBytes(s.rangeMax));
    add(37, range);
    if (s.resolution) add(22, FloatBytes(*s.resolution));
    // One tag holds two zero-terminated texts, two single bytes and two floats, so its length
    // varies with the texts. The block length is written as given and not worked out from the
    // floats after it.
    Bytes block = TextBytes(s.property);
    Put(block, TextBytes(s.unit));
    block.push_back(s.function);
    block.push_back(s.blockLength);
    Put(block, FloatBytes(s.a));
    Put(block, FloatBytes(s.b));
    add(28, block);
    if (s.tag40) add(40, {*s.tag40});
    if (s.partNumber) add(50, TextBytes(*s.partNumber));
    if (s.productName) add(51, TextBytes(*s.productName));
    for (const auto& [id, data] : s.extra) Put(list, Entry(id, data));
    if (s.terminated) Put(list, {0xFF, 0xFF});
    return list;
}

TaggedImage::Bytes TaggedImage::SensorArea() const {
    if (sensorAreaBytes_) return *sensorAreaBytes_;
    Bytes area;
    for (const TaggedSensor& s : areaSensors_) Put(area, Entry(39, SensorList(s)));
    return area;
}

// The result is the field order of a record: the header's sensors in tag order, then the area's.
// The pointers go into the sensor lists and last only until those change.
std::vector<const TaggedSensor*> TaggedImage::RecordedSensors() const {
    // The k-th tag 39 of the header goes with the directory's k-th tag 27, when there is one.
    std::vector<const Bytes*> present;
    for (const DirEntry& d : dir_) {
        if (d.id == 27) present.push_back(&d.data);
    }
    std::vector<const TaggedSensor*> sensors;
    std::size_t k = 0;
    for (const HeaderEntry& e : header_) {
        // Goes by the id and not the source: a tag 39 with plain data uses up its tag 27 too,
        // though it adds no field.
        if (e.filler || e.raw || e.id != 39) continue;
        // Only a first byte of 0 means absent; a missing or empty tag 27 counts as present. With
        // values 1 and 0 and three sensors, the first and third are recorded.
        const bool absent = k < present.size() && !present[k]->empty() && (*present[k])[0] == 0;
        ++k;
        if (e.source == Source::kSensor && !absent) sensors.push_back(&headerSensors_[e.sensor]);
    }
    if (!sensorAreaBytes_) {
        for (const TaggedSensor& s : areaSensors_) sensors.push_back(&s);
    }
    return sensors;
}

// ---- User area ----

void TaggedImage::EnsureUserArea() {
    if (!FindEntry(11)) SourceTag(11, Source::kUserStart);
    if (!FindDir(264)) SourceDir(264, Source::kUserEnd);
}

TaggedImage& TaggedImage::SensorLocation(std::uint32_t serial, std::uint8_t channel,
                                         const std::string& text) {
    locations_.push_back(Location{serial, channel, text});
    EnsureUserArea();
    return *this;
}

TaggedImage& TaggedImage::Notes(const std::string& text) {
    notes_ = text;
    EnsureUserArea();
    return *this;
}

TaggedImage& TaggedImage::UserAreaBytes(const Bytes& bytes) {
    userAreaBytes_ = bytes;
    EnsureUserArea();
    return *this;
}

TaggedImage& TaggedImage::NoUserArea() {
    // Without tag 11 the layout has no user area. Locations and notes are kept, so a later Notes()
    // call brings the area back with the old locations in it.
    RemoveTag(11);
    RemoveDir(264);
    userStart_.reset();
    userEnd_.reset();
    return *this;
}

TaggedImage::Bytes TaggedImage::UserArea() const {
    if (userAreaBytes_) return *userAreaBytes_;
    Bytes locations;
    for (const Location& l : locations_) {
        Put(locations, BigEndian(l.serial, 4));
        locations.push_back(l.channel);
        Put(locations, TextBytes(l.text));
    }
    const auto notesLength = static_cast<std::uint32_t>(notes_.size() + 1);
    // The fixed two-byte form below has 14 bits for the length.
    if (locations.size() >= (1u << 14) || notesLength >= (1u << 14)) {
        throw std::invalid_argument("the user area's lengths take two bytes at most");
    }
    // These two bytes are tag id 262 as Number() would write it.
    Bytes area{0x81, 0x06};
    // Uses the two-byte length even for small values, where Number() would take one: 5 is written
    // as 80 05. The notes' length below does the same and counts the terminator, so empty notes
    // have length 1.
    Put(area, BigEndian(0x8000u + static_cast<std::uint32_t>(locations.size()), 2));
    Put(area, locations);
    area.push_back(52);
    Put(area, BigEndian(0x8000u + notesLength, 2));
    Put(area, TextBytes(notes_));
    Put(area, {0xFF, 0xFF});
    return area;
}

// ---- Samples ----

TaggedImage& TaggedImage::Records(const std::vector<Record>& records) {
    records_ = records;
    return *this;
}

TaggedImage& TaggedImage::RampRecords(std::uint32_t count) {
    // Takes the sensors as they are now. If their number changes later, Build() throws because the
    // field counts no longer agree.
    const std::vector<std::uint32_t> widths = FieldWidths();
    std::vector<Record> records(count, Record(widths.size()));
    for (std::uint32_t k = 0; k < count; ++k) {
        for (std::size_t s = 0; s < widths.size(); ++s) {
            const std::uint32_t w = std::min(widths[s], 32u);
            // Below the missing value, 2^w - 2; a first field of one bit can only be 0.
            const std::uint64_t span = w >= 2 ? AllOnes(w) - 1 : (s == 0 ? 1 : 2);
            // A 10-bit field has span 1022 and so holds 0 to 1021. Record 0 has 1 in its first
            // field and 4 in its second, and each record adds one until the value starts again at
            // 0.
            records[k][s] = static_cast<std::uint32_t>((k + 3 * s + 1) % span);
        }
    }
    records_ = records;
    return *this;
}

TaggedImage& TaggedImage::NoEndPattern() {
    endPattern_ = false;
    return *this;
}

TaggedImage& TaggedImage::DataFill(std::uint8_t value) {
    dataFill_ = value;
    return *this;
}

std::vector<std::uint32_t> TaggedImage::FieldWidths() const {
    std::vector<std::uint32_t> widths;
    for (const TaggedSensor* s : RecordedSensors()) widths.push_back(s->bitWidth);
    return widths;
}

std::uint32_t TaggedImage::RecordWidth() const {
    std::uint32_t width = 0;
    for (std::uint32_t w : FieldWidths()) width += w;
    return width;
}

// The end pattern is as wide as the first field, so it reads like a record whose first field is
// all ones. Without sensors there is no width, and front() must not be called.
std::uint32_t TaggedImage::PatternWidth() const {
    const std::vector<std::uint32_t> widths = FieldWidths();
    return widths.empty() ? 0 : widths.front();
}

std::uint64_t TaggedImage::AreaBits() const {
    const std::uint64_t memory = MemorySize();
    const std::uint64_t start = DataStart();
    // A start at or past the end of memory gives 0; the unsigned subtraction would wrap. 1024
    // bytes with data from 200 give 824 × 8 = 6592 bits.
    return start < memory ? (memory - start) * 8 : 0;
}

// Counts the bits written as if the area never wrapped; the callers reduce this to a position or a
// wrap count.
std::uint64_t TaggedImage::EndGlobalBit() const {
    return static_cast<std::uint64_t>(records_.size()) * RecordWidth();
}

bool TaggedImage::EndPatternWritten() const {
    const std::uint32_t pattern = PatternWidth();
    const std::uint64_t area = AreaBits();
    if (!endPattern_ || pattern < 1 || pattern > 32 || pattern > area) return false;
    // With wrap on the pattern may overwrite old samples. With wrap off it is left out when the
    // records leave too little room for it.
    return WrapEnabled() || EndGlobalBit() + pattern <= area;
}

std::uint64_t TaggedImage::RecordBit(std::uint64_t k) const {
    const std::uint64_t area = AreaBits();
    const std::uint64_t global = k * RecordWidth();
    // Position from the start of the image, not of the area. With 6592 area bits and 10-bit
    // records, record 660 begins at bit 6600 and lands 8 bits after the data start. An empty area
    // skips the modulo, which would divide by zero.
    return std::uint64_t{DataStart()} * 8 + (area ? global % area : global);
}

std::optional<std::uint64_t> TaggedImage::EndPatternBit() const {
    if (!EndPatternWritten()) return std::nullopt;
    return RecordBit(records_.size());
}

std::uint16_t TaggedImage::StoredWrapCount() const {
    if (wrapCount_) return *wrapCount_;
    const std::uint64_t area = AreaBits();
    if (!WrapEnabled() || area == 0) return 0;
    // Counts how often the writing position has passed the end: 6600 bits written in an area of
    // 6592 give 1.
    return static_cast<std::uint16_t>(EndGlobalBit() / area);
}

std::uint64_t TaggedImage::OldestIntactRecord() const {
    const std::uint64_t width = RecordWidth();
    const std::uint64_t area = AreaBits();
    const std::uint64_t last = EndGlobalBit() + (EndPatternWritten() ? PatternWidth() : 0);
    if (width == 0 || last <= area) return 0;
    // Bits before last - area have been overwritten, by the end pattern as well, and rounding up
    // skips a record that was only partly hit. With 6592 area bits and 670 records of 10 bits plus
    // the pattern, last is 6710, and (118 + 9) / 10 makes record 12 the oldest.
    return (last - area + width - 1) / width;
}

// ---- Layout and building ----

TaggedImage::Bytes TaggedImage::DirData(const DirEntry& d, const Layout& layout) const {
    switch (d.source) {
        case Source::kUserEnd:
            return Pointer(layout.userEnd, 0);
        case Source::kTag17: {
            if (tag17_) return Pointer(*tag17_, 0);
            // Computed from the layout passed in, which is zero while the header is sized.
            if (layout.headerLength == 0) return Pointer(0, 0);
            const std::uint64_t bit = RecordBit(records_.size());
            return Pointer(bit / 8, static_cast<unsigned>(bit % 8));
        }
        case Source::kWrapCount:
            // The count also depends on the data start, so the sizing pass must write 0 and not
            // ask for it.
            return BigEndian(layout.headerLength ? StoredWrapCount() : 0, 2);
        default:
            return d.data;
    }
}

TaggedImage::Bytes TaggedImage::DataOf(const HeaderEntry& e, const Layout& layout) const {
    switch (e.source) {
        case Source::kUserStart:
            return Pointer(layout.userStart, 0);
        case Source::kDataStart:
            return Pointer(layout.dataStart, 0);
        case Source::kDirList: {
            Bytes list;
            for (const DirEntry& d : dir_) {
                Put(list, Number(d.id));
                // An override goes into the list alone, so later values may appear shifted to a
                // reader that trusts the lengths.
                Put(list, Number(d.length ? *d.length
                                          : static_cast<std::uint32_t>(DirData(d, layout).size())));
            }
            return list;
        }
        case Source::kDirData: {
            Bytes data;
            for (const DirEntry& d : dir_) Put(data, DirData(d, layout));
            return data;
        }
        case Source::kSensor:
            return SensorList(headerSensors_.at(e.sensor));
        default:
            return e.data;
    }
}

TaggedImage::Bytes TaggedImage::EncodeHeader(const Layout& layout,
                                             std::vector<std::uint32_t>* offsets) const {
    Bytes header{'V', 'E', 'X', 'O'};
    for (const HeaderEntry& e : header_) {
        // One offset for every entry, fillers and raw bytes included, so that EntryOffset() can
        // use the same index in both lists.
        if (offsets) offsets->push_back(static_cast<std::uint32_t>(header.size()));
        if (e.filler) {
            header.push_back(0);
        } else if (e.raw) {
            Put(header, e.data);
        } else if (e.entryBytes) {
            Put(header, *e.entryBytes);
        } else {
            const Bytes data = DataOf(e, layout);
            Put(header, Number(e.id));
            Put(header,
                e.lengthBytes ? *e.lengthBytes : Number(static_cast<std::uint32_t>(data.size())));
            Put(header, data);
        }
    }
    if (terminator_) Put(header, {0xFF, kTerminator});
    return header;
}

TaggedImage::Layout TaggedImage::ComputeLayout() const {
    // Every generated value has a fixed width, so a header sized with zeros is as long as
    // the real one.
    Layout layout;
    layout.headerLength = static_cast<std::uint32_t>(EncodeHeader(layout, nullptr).size());
    layout.headerEnd = std::max(layout.headerLength, headerSize_);
    // Tag 11 alone decides this. Without it the user area has size 0, and the sensor area normally
    // follows the header.
    layout.userArea = FindEntry(11) != nullptr;
    layout.userStart = userStart_.value_or(layout.headerEnd);
    const auto userSize = layout.userArea ? static_cast<std::uint32_t>(UserArea().size()) : 0;
    layout.userEnd = userEnd_.value_or(layout.userStart + userSize);
    // A fixed start is taken as it is, even when it lies inside an earlier area.
    layout.dataStart =
        dataStart_.value_or(layout.userEnd + static_cast<std::uint32_t>(SensorArea().size()));
    return layout;
}

std::uint32_t TaggedImage::MemorySize() const {
    const HeaderEntry* e = FindEntry(6);
    // Tag 6 counts in units of 1024 bytes. Without it the memory is 0, so there is no data area
    // and records cannot be written.
    return e ? ReadBigEndian(e->data) * 1024 : 0;
}

std::uint32_t TaggedImage::HeaderLength() const { return ComputeLayout().headerLength; }

// Gives the first tag with this id, measured to the start of its encoded id and not its data.
std::optional<std::uint32_t> TaggedImage::EntryOffset(std::uint32_t id) const {
    std::vector<std::uint32_t> offsets;
    EncodeHeader(ComputeLayout(), &offsets);
    for (std::size_t i = 0; i < header_.size(); ++i) {
        if (!header_[i].filler && !header_[i].raw && header_[i].id == id) return offsets[i];
    }
    return std::nullopt;
}

std::uint32_t TaggedImage::UserAreaStart() const { return ComputeLayout().userStart; }
std::uint32_t TaggedImage::UserAreaEnd() const { return ComputeLayout().userEnd; }
std::uint32_t TaggedImage::DataStart() const { return ComputeLayout().dataStart; }

TaggedImage& TaggedImage::Poke(std::uint32_t offset, std::uint8_t value) {
    // Kept in call order, so the last value given for an offset wins.
    pokes_.emplace_back(offset, value);
    return *this;
}

TaggedImage& TaggedImage::Truncate(std::uint32_t length) {
    truncate_ = length;
    return *this;
}

TaggedImage& TaggedImage::Append(const Bytes& bytes) {
    Put(append_, bytes);
    return *this;
}

TaggedImage& TaggedImage::ReadoutCut(bool on) {
    readoutCut_ = on;
    return *this;
}

TaggedImage::Bytes TaggedImage::Build() const {
    const Layout layout = ComputeLayout();
    const Bytes header = EncodeHeader(layout, nullptr);
    const std::uint32_t memory = MemorySize();
    // At least as long as the padded header, so that the header fits even when the memory is
    // smaller.
    Bytes image(std::max(memory, layout.headerEnd), 0);

    // The data area first, so that a pointer into the header cannot spoil the header.
    const std::uint64_t area = AreaBits();
    if (area) std::fill(image.begin() + layout.dataStart, image.begin() + memory, dataFill_);
    const std::vector<std::uint32_t> widths = FieldWidths();
    const std::uint64_t recordWidth = RecordWidth();
    if (!records_.empty()) {
        // Positions below are taken modulo the area, so it must not be 0.
        if (area == 0) throw std::invalid_argument("records without a data area");
        for (std::uint32_t w : widths) {
            if (w < 1 || w > 32) throw std::invalid_argument("a field width outside 1 to 32");
        }
        // Records may fill the area exactly; the end pattern is then left out.
        if (!WrapEnabled() && EndGlobalBit() > area) {
            throw std::invalid_argument("records pass the end of the area with wrap off");
        }
    }
    const std::uint64_t startBit = std::uint64_t{layout.dataStart} * 8;
    const auto putField = [&](std::uint64_t global, std::uint32_t width, std::uint64_t value) {
        // Writes the top bit first and wraps bit by bit, so a field may begin at the end of the
        // area and finish at its start.
        for (std::uint32_t i = 0; i < width; ++i) {
            PutBit(image, startBit + (global + i) % area, (value >> (width - 1 - i)) & 1);
        }
    };
    // Oldest first, so that newer records overwrite older ones once the area has wrapped.
    for (std::size_t k = 0; k < records_.size(); ++k) {
        const Record& record = records_[k];
        if (record.size() != widths.size()) {
            throw std::invalid_argument("a record's field count differs from the sensors'");
        }
        std::uint64_t global = k * recordWidth;
        for (std::size_t s = 0; s < widths.size(); ++s) {
            if (record[s] > AllOnes(widths[s])) {
                throw std::invalid_argument("a field value wider than its sensor");
            }
            putField(global, widths[s], record[s]);
            global += widths[s];
        }
    }
    if (EndPatternWritten()) {
        // Written after the records because, in a wrapped area, it replaces the oldest samples
        // still there.
        putField(EndGlobalBit(), PatternWidth(), AllOnes(PatternWidth()));
    }

    std::copy(header.begin(), header.end(), image.begin());
    if (layout.userArea) Place(image, layout.userStart, UserArea());
    Place(image, layout.userEnd, SensorArea());

    // Applied before any cut, so offsets refer to the whole image; one past its end makes at()
    // throw.
    for (const auto& [offset, value] : pokes_) image.at(offset) = value;
    // A wrapped memory is kept whole, since older samples lie after the end position.
    if (readoutCut_ && StoredWrapCount() == 0) {
        const std::uint64_t bit = RecordBit(records_.size());
        // Rounds the records' end up to whole bytes and adds five: an end at bit 803 gives 100 + 1
        // + 5 = 106 bytes. The result is held to the memory and the image size.
        const std::uint64_t length = bit / 8 + (bit % 8 ? 1 : 0) + 5;
        image.resize(std::min<std::uint64_t>(length, std::min<std::size_t>(memory, image.size())));
    }
    // Only shortens; a longer length leaves the image as it is. Appended bytes come after this, so
    // they are never cut off.
    if (truncate_ && *truncate_ < image.size()) image.resize(*truncate_);
    Put(image, append_);
    return image;
}

}  // namespace pallix::test
