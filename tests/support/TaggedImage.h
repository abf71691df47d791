// Builds memory images of the tagged-format loggers for tests: the "VEXO" header with its
// tags and directory, sensors in the header or in a sensor area, the user area with
// sensor locations and notes, and bit-packed sample records in the circular data area,
// with knobs for the broken inputs a reader must refuse.
//
// Written from the byte format alone, never from the program's reader, so that the two
// check each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pallix::test {

// One sensor's tag 39 (a nested list of tags with lengths and data).
struct TaggedSensor {
    std::uint32_t serial = 5001;           // tag 1, four bytes
    std::optional<std::uint8_t> position;  // tag 308, one byte
    std::uint8_t bitWidth = 12;            // tag 32
    std::uint8_t preconversion = 1;        // tag 38
    float rangeMin = -40.0f;               // tag 37, first float
    float rangeMax = 85.0f;                // tag 37, second float
    std::optional<float> resolution;       // tag 22
    // Tag 28: property, unit, the transfer function's type and block length, then A and
    // B. A block length other than 8 is written as given, with A and B still following.
    std::string property = "Temperature";
    std::string unit = "*C";
    std::uint8_t function = 1;  // 1 linear, 2 thermistor
    std::uint8_t blockLength = 8;
    float a = -40.0f;
    float b = 85.0f;
    std::optional<std::uint8_t> tag40;
    std::optional<std::string> partNumber;   // tag 50
    std::optional<std::string> productName;  // tag 51
    // Directory tags 27 and 34, appended when the sensor goes into the header. They pair
    // by order (the k-th tag 39 with the k-th 27 and 34), so give every sensor one or none.
    std::optional<std::uint8_t> present;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> highLow;
    // Tags left out (1202 cases) and tags added after the others, data as given.
    std::vector<std::uint32_t> omit;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> extra;
    bool terminated = false;  // FF FF after the nested list
};

// A 10-bit relative-humidity sensor, 0 to 100 %, of the given serial and position.
TaggedSensor HumiditySensor(std::uint32_t serial = 5001, std::optional<std::uint8_t> position = {});

class TaggedImage {
  public:
    using Bytes = std::vector<std::uint8_t>;
    using Record = std::vector<std::uint32_t>;  // raw fields, one per recorded sensor

    // A small valid image: 1 KB of memory; tags 1, 6, 11, 12, 29, 30 and one sensor (39)
    // in the header; directory fields 13, 14, 15, 16, 18, 19, 20 (41 bytes), 21 (60 s)
    // and 264; an empty user area; no samples, so the end pattern sits at the data start.
    TaggedImage();
    // "VEXO" and the terminator only: no tags, no memory size, no areas.
    static TaggedImage Bare();
    // A water-temperature logger's file as its applet saves it: a 400-byte header with
    // tags 1, 6 (one byte, 32 KB), 10, 12, 24, 29, 30 (the 67-byte launch block: 14, 13,
    // 16, 21, 18, 33, 17, 19, 20, 15), 39 (a 12-bit thermistor), 50 "M52-001" and 51;
    // no user area; tag 17 follows the end pattern; the image cut as the readout cuts it.
    static TaggedImage CresselFile();

    // Encodings, for tests that write entries by hand.
    static Bytes Number(std::uint32_t value);  // the shortest variable-length form
    static Bytes Entry(std::uint32_t id, const Bytes& data);
    static Bytes BigEndian(std::uint32_t value, unsigned bytes);
    static Bytes FloatBytes(float value);
    static Bytes TextBytes(const std::string& text);  // with its terminating zero
    // Seconds since 1 January 2000 00:00 UTC.
    static std::uint32_t TagTime(int year, int month, int day, int hour = 0, int minute = 0,
                                 int second = 0);

    // Header tags. A tag already there keeps its place and takes the new data; a new one
    // goes after everything added so far (the terminator always comes last).
    TaggedImage& Tag(std::uint32_t id, const Bytes& data);
    TaggedImage& TagNumber(std::uint32_t id, std::uint32_t value, unsigned bytes);
    TaggedImage& TagText(std::uint32_t id, const std::string& text);
    TaggedImage& AddTag(std::uint32_t id, const Bytes& data);  // always a new entry
    TaggedImage& RemoveTag(std::uint32_t id);                  // every entry of that id
    TaggedImage& Filler(unsigned count = 1);
    TaggedImage& RawBytes(const Bytes& bytes);  // into the header, in order
    // Knobs on the first entry of an id: its length written in place of its data's size
    // (in the shortest form, or encoded exactly as given), or the whole entry as given.
    TaggedImage& TagLength(std::uint32_t id, std::uint32_t length);
    TaggedImage& TagLengthBytes(std::uint32_t id, const Bytes& encoded);
    TaggedImage& TagEntryBytes(std::uint32_t id, const Bytes& entry);
    TaggedImage& NoTerminator();
    // Pads the header with zeros after its terminator up to this size.
    TaggedImage& HeaderSize(std::uint32_t bytes);

    TaggedImage& Serial(std::uint32_t serial);                    // 1
    TaggedImage& MemoryKB(std::uint32_t kb, unsigned bytes = 2);  // 6
    TaggedImage& Deployment(std::uint16_t number);                // 10
    TaggedImage& Tag24(const std::string& text);                  // 24
    TaggedImage& PartNumber(const std::string& text);             // 50
    TaggedImage& ProductName(const std::string& text);            // 51
    TaggedImage& StatusSupport(std::uint8_t value);               // 307
    TaggedImage& Position(std::uint8_t position);                 // 308

    // The offsets in tags 11, 12, 17 and 264 are memory pointers: a 24-bit address and,
    // with four bytes (the default), a bit-offset byte 0. Unless set here, tag 11 is the
    // end of the header, 264 the end of the user area, 12 the end of the sensor area;
    // the areas are written where their tags point, and not past the memory.
    TaggedImage& PointerBytes(unsigned bytes);
    TaggedImage& UserAreaStart(std::uint32_t offset);  // 11
    TaggedImage& UserAreaEnd(std::uint32_t offset);    // 264
    TaggedImage& DataStart(std::uint32_t offset);      // 12

    // The directory: (identifier, length) pairs in tag 29, their data in tag 30. Adds
    // tags 29 and 30 to the header when it has none.
    TaggedImage& Dir(std::uint32_t id, const Bytes& data);  // replaces or appends
    TaggedImage& DirNumber(std::uint32_t id, std::uint32_t value, unsigned bytes);
    TaggedImage& DirAppend(std::uint32_t id, const Bytes& data);
    TaggedImage& RemoveDir(std::uint32_t id);
    // The length listed in tag 29 for the first entry of an id; tag 30 keeps the data.
    TaggedImage& DirLength(std::uint32_t id, std::uint32_t length);

    TaggedImage& LaunchedAt(std::uint32_t tagTime);       // 13
    TaggedImage& Tag14Time(std::uint32_t tagTime);        // 14
    TaggedImage& TimeZone(std::int16_t minutes);          // 15: 0, minutes
    TaggedImage& FirstSampleTime(std::uint32_t tagTime);  // 16
    TaggedImage& Tag17(std::uint32_t offset);             // 17, a pointer
    // 17 := where the end pattern begins, to the bit, as the logger keeps its data end.
    TaggedImage& DataEndPointer();
    TaggedImage& WrapOn(bool on = true);          // 18; turned on, 19 follows
    TaggedImage& WrapCount(std::uint16_t count);  // 19; else counted by Records
    // 20: the text and a zero, in a field of size bytes (0: just big enough).
    TaggedImage& Description(const std::string& text, std::size_t size = 0);
    TaggedImage& Interval(std::uint16_t seconds);               // 21
    TaggedImage& Tag33(std::uint8_t value);                     // 33
    TaggedImage& ButtonStart(std::uint8_t value);               // 53
    TaggedImage& BatteryType(std::uint8_t value);               // 261
    TaggedImage& Tag263(std::uint8_t value);                    // 263
    TaggedImage& Tag288(std::uint8_t value);                    // 288
    TaggedImage& SensorPresent(std::uint8_t value);             // appends a 27
    TaggedImage& HighLow(std::uint8_t high, std::uint8_t low);  // appends a 34

    // Sensors: the header's tags 39 replaced by these, where the first one was; one more
    // at the end of the header; one more in the sensor area (after the header's sensors
    // in the record). NoSensors removes them all and the directory's 27 and 34.
    TaggedImage& Sensors(const std::vector<TaggedSensor>& sensors);
    TaggedImage& HeaderSensor(const TaggedSensor& sensor);
    TaggedImage& AreaSensor(const TaggedSensor& sensor);
    TaggedImage& NoSensors();
    TaggedImage& SensorAreaBytes(const Bytes& bytes);  // in place of the area's sensors

    // The user area as a launch writes it: tag 262 (0x81 0x06) and tag 52, both lengths
    // in the two-byte form, then FF FF. Adds tag 11 (and 264) when missing.
    TaggedImage& SensorLocation(std::uint32_t serial, std::uint8_t channel,
                                const std::string& text);
    TaggedImage& Notes(const std::string& text);
    TaggedImage& UserAreaBytes(const Bytes& bytes);  // the whole area, FF FF included
    TaggedImage& NoUserArea();                       // removes tags 11 and 264

    // Samples: the records the logger wrote since the launch, oldest first, packed most
    // significant bit first from the data start and round the data area. The end pattern
    // (the first field's width of ones) follows the last record when it fits, and always
    // in a memory that wraps. Records that pass the end need WrapOn; the wrap count is
    // then the number of times the writing reached the end before the end pattern began.
    TaggedImage& Records(const std::vector<Record>& records);
    // That many records whose fields climb and never hold all ones or the missing value;
    // after the sensors are set.
    TaggedImage& RampRecords(std::uint32_t count);
    TaggedImage& NoEndPattern();
    TaggedImage& DataFill(std::uint8_t value);  // the data area before any record

    // Applied in this order after everything else. ReadoutCut cuts as the applet's
    // readout does: without wraps, the bytes up to the end pattern and 5 more.
    TaggedImage& Poke(std::uint32_t offset, std::uint8_t value);
    TaggedImage& ReadoutCut(bool on = true);
    TaggedImage& Truncate(std::uint32_t length);
    TaggedImage& Append(const Bytes& bytes);

    Bytes Build() const;

    // What Build writes.
    std::uint32_t MemorySize() const;
    std::uint32_t HeaderLength() const;  // through the terminator, before the padding
    std::optional<std::uint32_t> EntryOffset(std::uint32_t id) const;  // first such tag
    std::uint32_t UserAreaStart() const;
    std::uint32_t UserAreaEnd() const;
    std::uint32_t DataStart() const;
    std::vector<std::uint32_t> FieldWidths() const;  // recorded sensors, in record order
    std::uint32_t RecordWidth() const;
    std::uint32_t PatternWidth() const;
    const std::vector<Record>& WrittenRecords() const { return records_; }
    std::uint64_t RecordBit(std::uint64_t k) const;  // image bit where record k begins
    std::optional<std::uint64_t> EndPatternBit() const;
    std::uint16_t StoredWrapCount() const;
    // The first record no later write has touched.
    std::uint64_t OldestIntactRecord() const;

  private:
    enum class Source {
        kData,
        kUserStart,
        kDataStart,
        kUserEnd,
        kTag17,
        kWrapCount,
        kDirList,
        kDirData,
        kSensor
    };
    struct HeaderEntry {
        bool filler = false;
        bool raw = false;  // data is written as it stands
        std::uint32_t id = 0;
        Bytes data;
        Source source = Source::kData;
        std::size_t sensor = 0;
        std::optional<Bytes> lengthBytes;
        std::optional<Bytes> entryBytes;
    };
    struct DirEntry {
        std::uint32_t id;
        Bytes data;
        Source source = Source::kData;
        std::optional<std::uint32_t> length;
    };
    struct Location {
        std::uint32_t serial;
        std::uint8_t channel;
        std::string text;
    };
    struct Layout;

    explicit TaggedImage(bool bare);
    HeaderEntry* FindEntry(std::uint32_t id);
    const HeaderEntry* FindEntry(std::uint32_t id) const;
    DirEntry* FindDir(std::uint32_t id);
    TaggedImage& SourceTag(std::uint32_t id, Source source);
    TaggedImage& SourceDir(std::uint32_t id, Source source);
    void EnsureDirectory();
    void EnsureUserArea();
    std::vector<const TaggedSensor*> RecordedSensors() const;
    bool WrapEnabled() const;
    std::uint64_t AreaBits() const;
    std::uint64_t EndGlobalBit() const;
    bool EndPatternWritten() const;
    Bytes Pointer(std::uint64_t offset, unsigned bitOffset) const;
    Bytes DataOf(const HeaderEntry& entry, const Layout& layout) const;
    Bytes DirData(const DirEntry& entry, const Layout& layout) const;
    Bytes EncodeHeader(const Layout& layout, std::vector<std::uint32_t>* offsets) const;
    Bytes UserArea() const;
    Bytes SensorArea() const;
    Layout ComputeLayout() const;
    static Bytes SensorList(const TaggedSensor& sensor);

    std::vector<HeaderEntry> header_;
    std::vector<DirEntry> dir_;
    std::vector<TaggedSensor> headerSensors_;
    std::vector<TaggedSensor> areaSensors_;
    std::optional<Bytes> sensorAreaBytes_;
    std::vector<Location> locations_;
    std::string notes_;
    std::optional<Bytes> userAreaBytes_;
    bool terminator_ = true;
    std::uint32_t headerSize_ = 0;
    unsigned pointerBytes_ = 4;
    std::optional<std::uint32_t> userStart_, userEnd_, dataStart_, tag17_;
    std::optional<std::uint16_t> wrapCount_;
    std::vector<Record> records_;
    bool endPattern_ = true;
    std::uint8_t dataFill_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> pokes_;
    std::optional<std::uint32_t> truncate_;
    Bytes append_;
    bool readoutCut_ = false;
};

}  // namespace pallix::test
