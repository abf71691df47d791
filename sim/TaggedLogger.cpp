/*
 * Simulates a logger whose memory opens with a magic text and a list of tagged entries, and
 * answers packet commands from that memory. The constructor sizes the memory, plugs in the sensors
 * it describes and finds where its records end. A launch matches the memory to the bus, fixes the
 * record layout in fields_ and starts or delays logging. Records are not written by a timer: Idle
 * and Respond call CatchUp, which writes those due by the clock. Positions in the record area are
 * bits counted from areaStart_, and written_, the count of records, gives the end of the data.
 */
#include "sim/TaggedLogger.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <numbers>

namespace pallix::sim {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

// The memory's own reading of the tagged encoding, apart from the data model's, so that
// the two check each other. Offsets are from the start of the bytes walked.
struct Entry {
    std::uint32_t id;
    std::size_t start;  // of the identifier
    std::size_t data;   // of the data
    std::size_t length;
};

constexpr std::size_t kMostMemory = std::size_t{1} << 24;  // what 24-bit addresses reach
constexpr std::size_t kLongestDescription = 250;           // with its framing, one length byte
constexpr std::uint32_t kSensorTag = 39;

// The leading one bits of the first byte say how many bytes follow, and the bits left over are the
// top of the value. 0x81 0x08 has one leading one, so the value is 1 * 256 + 8 = 264. A first byte
// below 0x80, or 0xFF, stands for itself. False means the number runs past end; pos may have moved
// by then.
bool ReadNumber(Span bytes, std::size_t& pos, std::size_t end, std::uint32_t& value) {
    if (pos >= end) return false;
    const std::uint8_t first = bytes[pos++];
    const int more = std::countl_one(first);
    if (more == 0 || more == 8) {
        value = first;
        return true;
    }
    if (end - pos < static_cast<std::size_t>(more)) return false;
    std::uint32_t v = first & (0xFFu >> more);
    for (int i = 0; i < more; ++i) v = v << 8 | bytes[pos++];
    value = v;
    return true;
}

// Writes the one-byte or two-byte form that ReadNumber takes back: 200 becomes 0x80 0xC8. The
// value must stay below 0x4000, or the first byte would gain another leading one and read as a
// longer number.
void WriteNumber(Bytes& out, std::size_t value) {
    if (value < 0x80) {
        out.push_back(static_cast<std::uint8_t>(value));
    } else {
        out.push_back(static_cast<std::uint8_t>(0x80 | value >> 8));
        out.push_back(static_cast<std::uint8_t>(value));
    }
}

// The entries of a tag list in [begin, end) up to its terminator; with inline data, or
// identifiers and lengths alone. None when an entry runs past the end.
std::optional<std::vector<Entry>> Entries(Span bytes, std::size_t begin, std::size_t end,
                                          bool inlineData = true) {
    // Offsets in the result count from the start of bytes, not from begin, so a caller walking
    // part of the memory can use them as memory addresses.
    std::vector<Entry> entries;
    std::size_t pos = begin;
    while (pos < end) {
        const std::size_t start = pos;
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        if (!ReadNumber(bytes, pos, end, id)) return std::nullopt;
        // An identifier of 0 is a single byte of filler without a length, which is why a whole
        // entry can be blanked by writing zeros over it.
        if (id == 0) continue;
        if (!ReadNumber(bytes, pos, end, length)) return std::nullopt;
        // Two 0xFF bytes end the list. Reaching end without them is accepted as well, and gives
        // the entries found so far.
        if (id == 255 && length == 255) break;
        if (inlineData && length > end - pos) return std::nullopt;
        entries.push_back({id, start, pos, length});
        if (inlineData) pos += length;
    }
    return entries;
}

// Stops at the end of bytes instead of reading beyond it, so a cut-off number comes out as if it
// had fewer bytes. With a count above 4 the leading bytes are shifted out.
std::uint32_t BigEndian(Span bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count && at + i < bytes.size(); ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

std::uint32_t AllOnes(std::uint32_t width) {
    // Shifting a 32-bit value by 32 is undefined in C++, so the full width has its own case.
    return width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
}

// The first match wins. The pointer leads into entries and holds only as long as that vector is
// neither changed nor destroyed.
const Entry* Find(const std::vector<Entry>& entries, std::uint32_t id) {
    for (const Entry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

// The bit width a sensor's tags give (tag 32); 0 when missing or outside 1 to 32.
std::uint32_t WidthOf(Span description) {
    // A description is itself a tag list with inline data, so one that cannot be walked to its end
    // gives 0, just as one without the tag does.
    const auto entries = Entries(description, 0, description.size());
    const Entry* width = entries ? Find(*entries, 32) : nullptr;
    if (!width || width->length < 1 || width->length > 4) return 0;
    const std::uint32_t value = BigEndian(description, width->data, width->length);
    return value >= 1 && value <= 32 ? value : 0;
}

// The top-level entries of a memory's header.
std::optional<std::vector<Entry>> HeaderOf(Span memory) {
    static constexpr std::uint8_t kMagic[] = {'V', 'E', 'X', 'O'};
    if (memory.size() < 4 || !std::equal(std::begin(kMagic), std::end(kMagic), memory.begin()))
        return std::nullopt;
    return Entries(memory, 4, memory.size());
}

// A tag time: seconds since the tags' epoch.
std::uint32_t TagTimeNow() {
    return static_cast<std::uint32_t>(std::time(nullptr) - TaggedLogger::kTagTimeEpoch);
}

}  // namespace

// Holds offsets, not copies of the data: numbers read through it are what memory holds at that
// moment, so a value rewritten in place is seen. A change to the tags themselves needs a new
// ReadLayout.
struct TaggedLogger::Layout {
    struct Field {
        std::uint32_t id;
        std::size_t at;
        std::size_t length;
    };
    std::vector<Entry> header;
    std::vector<Field> directory;  // where each directory tag's data lies in memory

    const Field* Dir(std::uint32_t id) const {
        for (const Field& f : directory)
            if (f.id == id) return &f;
        return nullptr;
    }
    // A memory pointer's address: the first three bytes of its data.
    std::optional<std::uint32_t> Pointer(Span memory, std::size_t at, std::size_t length) const {
        if (length < 3) return std::nullopt;
        return BigEndian(memory, at, 3);
    }
    std::optional<std::uint32_t> TopPointer(Span memory, std::uint32_t id) const {
        const Entry* e = Find(header, id);
        return e ? Pointer(memory, e->data, e->length) : std::nullopt;
    }
    std::optional<std::uint32_t> DirPointer(Span memory, std::uint32_t id) const {
        const Field* f = Dir(id);
        return f ? Pointer(memory, f->at, f->length) : std::nullopt;
    }
    // A missing tag reads as 0, which callers cannot tell from a tag that holds 0. Of a tag longer
    // than four bytes, the first four count.
    std::uint32_t DirNumber(Span memory, std::uint32_t id) const {
        const Field* f = Dir(id);
        return f ? BigEndian(memory, f->at, std::min<std::size_t>(f->length, 4)) : 0;
    }
};

TaggedLogger::TaggedLogger(Link link, std::vector<std::uint8_t> memory, PacketFaults faults,
                           TaggedFaults taggedFaults)
    : PacketLogger(link, std::move(faults)),
      memory_(std::move(memory)),
      taggedFaults_(taggedFaults),
      clockBase_(TagTimeNow()) {
    // The fill is all ones, which FindEnd recognises as an end pattern, so a memory given only up
    // to its last record reads as ending there.
    if (const auto size = MemorySizeOf(memory_)) memory_.resize(*size, 0xFF);
    const auto layout = ReadLayout();
    if (!layout) return;
    int address = 1;
    // Addresses are handed out without gaps: a description PlugSensor refuses uses none up, and
    // the next one is tried at the same address.
    for (Bytes& description : DescribedSensors(*layout))
        if (address <= kBusSize && PlugSensor(address, std::move(description))) ++address;
    // Arrange must come after the sensors are plugged in, since it takes the record's fields from
    // the bus, and before FindEnd, which needs the record width and area it sets.
    Arrange(*layout);
    FindEnd(*layout);
}

std::optional<std::size_t> TaggedLogger::MemorySizeOf(std::span<const std::uint8_t> memory) {
    const auto header = HeaderOf(memory);
    const Entry* kb = header ? Find(*header, 6) : nullptr;
    // The tag gives the size in units of 1024 bytes, in one or two bytes: 0x40 means 65536 bytes.
    // Zero, or more than a 24-bit address can reach, counts as no size.
    if (!kb || kb->length < 1 || kb->length > 2) return std::nullopt;
    const std::size_t size = std::size_t{BigEndian(memory, kb->data, kb->length)} * 1024;
    if (size == 0 || size > kMostMemory) return std::nullopt;
    return size;
}

std::optional<TaggedLogger::Layout> TaggedLogger::ReadLayout() const {
    auto header = HeaderOf(memory_);
    if (!header) return std::nullopt;
    Layout layout;
    layout.header = std::move(*header);
    const Entry* list = Find(layout.header, 29);
    const Entry* data = Find(layout.header, 30);
    if (list && data) {
        // Tag 29 lists identifiers and lengths, and tag 30 holds the data back to back in the same
        // order. With tag 30's data at 100, a list of tag 18 with length 1 and tag 19 with length
        // 2 puts them at 100 and 101.
        const auto tags = Entries(memory_, list->data, list->data + list->length, false);
        std::size_t offset = 0;
        // A directory tag that runs past tag 30's data ends the directory.
        for (const Entry& tag : tags.value_or(std::vector<Entry>{})) {
            // Since each length is checked before it is added, offset never passes data->length
            // and the subtraction cannot wrap.
            if (tag.length > data->length - offset) break;
            layout.directory.push_back({tag.id, data->data + offset, tag.length});
            offset += tag.length;
        }
    }
    return layout;
}

std::vector<std::vector<std::uint8_t>> TaggedLogger::DescribedSensors(const Layout& layout) const {
    std::vector<Bytes> sensors;
    // The directory's tags 27 pair with the header's tags 39 in order; 0 marks one absent.
    std::vector<const Layout::Field*> present;
    for (const Layout::Field& f : layout.directory)
        if (f.id == 27) present.push_back(&f);
    std::size_t k = 0;
    for (const Entry& e : layout.header) {
        if (e.id != kSensorTag) continue;
        const Layout::Field* flag = k < present.size() ? present[k] : nullptr;
        // The count moves on for an absent sensor too; otherwise each later sensor would be judged
        // by its neighbour's flag. A sensor without a flag counts as present.
        ++k;
        if (flag && flag->length > 0 && memory_[flag->at] == 0) continue;
        sensors.emplace_back(memory_.begin() + static_cast<std::ptrdiff_t>(e.data),
                             memory_.begin() + static_cast<std::ptrdiff_t>(e.data + e.length));
    }
    // More sensors may stand between the address in directory tag 264 and the start of the records
    // in tag 12. They follow the header's own in the result, and the order matters because the
    // constructor turns it into bus addresses.
    const auto from = layout.DirPointer(memory_, 264);
    const auto to = layout.TopPointer(memory_, 12);
    if (from && to && *from < *to && *to <= memory_.size()) {
        for (const Entry& e : Entries(memory_, *from, *to).value_or(std::vector<Entry>{}))
            if (e.id == kSensorTag)
                sensors.emplace_back(
                    memory_.begin() + static_cast<std::ptrdiff_t>(e.data),
                    memory_.begin() + static_cast<std::ptrdiff_t>(e.data + e.length));
    }
    return sensors;
}

void TaggedLogger::Arrange(const Layout& layout) {
    // The area is reset first, so that a missing or out-of-range start leaves it at zero bits, on
    // which no record is written.
    areaStart_ = 0;
    areaBits_ = 0;
    fields_.clear();
    recordWidth_ = 0;
    // A record is one field per plugged sensor, in address order and without padding: widths of
    // 12, 12 and 8 make a record of 32 bits. fields_ stays as it is when sensors are swapped
    // later, until the next launch.
    for (int a = 1; a <= kBusSize; ++a)
        if (bus_[a]) {
            fields_.push_back({a, bus_[a]->width});
            recordWidth_ += bus_[a]->width;
        }
    wrap_ = layout.DirNumber(memory_, 18) != 0;
    const auto start = layout.TopPointer(memory_, 12);
    if (!start || *start >= memory_.size()) return;
    areaStart_ = std::uint64_t{*start} * 8;
    areaBits_ = memory_.size() * std::uint64_t{8} - areaStart_;
}

// Where the records of the memory as given end, so that "M" answers it: the end pattern
// on the record grid of the current lap, or a full memory without one.
void TaggedLogger::FindEnd(const Layout& layout) {
    written_ = 0;
    if (recordWidth_ == 0 || areaBits_ < recordWidth_) return;
    const std::uint64_t r = recordWidth_;
    // The end pattern is as wide as the record's first field and all ones, a value Raw never gives
    // that field. That lets it be told from a record by looking at the grid positions alone.
    const std::uint32_t pattern = fields_.front().width;
    const std::uint64_t laps = wrap_ ? layout.DirNumber(memory_, 19) : 0;
    const auto ones = [&](std::uint64_t at) {
        for (std::uint32_t i = 0; i < pattern; ++i) {
            const std::uint64_t bit = areaStart_ + at + i;
            if (!((memory_[bit / 8] >> (7 - bit % 8)) & 1)) return false;
        }
        return true;
    };
    // When the area is no whole number of records, each lap's grid starts at another bit. With
    // 1000 bits, 24-bit records and one lap done, 1000 % 24 is 16, so the first boundary is at bit
    // 8, and a pattern there means (1000 + 8) / 24 = 42 records.
    for (std::uint64_t p = (r - laps * areaBits_ % r) % r; p + pattern <= areaBits_; p += r)
        if (ones(p)) {
            written_ = (laps * areaBits_ + p) / r;
            return;
        }
    // Without a pattern the current lap counts as full: 1000 bits and 24-bit records give 41
    // without wrapping.
    written_ = ((wrap_ ? laps + 1 : 1) * areaBits_) / r;
}

std::uint64_t TaggedLogger::EndBit() const {
    if (areaBits_ == 0) return areaStart_;
    const std::uint64_t end = written_ * recordWidth_;
    return areaStart_ + (wrap_ ? end % areaBits_ : std::min(end, areaBits_));
}

// A refused call leaves the bus as it was. A successful one also drops the address's last reading,
// which belonged to the sensor before; without a reading function, Raw makes up values.
bool TaggedLogger::PlugSensor(int address, std::vector<std::uint8_t> description, Reading reading) {
    if (address < 1 || address > kBusSize || description.size() > kLongestDescription) return false;
    const std::uint32_t width = WidthOf(description);
    if (width == 0) return false;
    bus_[address] = Sensor{std::move(description), width, std::move(reading)};
    readings_[address].reset();
    return true;
}

void TaggedLogger::UnplugSensor(int address) {
    if (address < 1 || address > kBusSize) return;
    bus_[address].reset();
    readings_[address].reset();
}

void TaggedLogger::SetReading(int address, Reading reading) {
    if (address >= 1 && address <= kBusSize && bus_[address])
        bus_[address]->reading = std::move(reading);
}

std::uint16_t TaggedLogger::SensorMask() const {
    // Bit a stands for address a, so bit 0 stays clear: sensors at 1 and 3 give 0x000A.
    std::uint16_t mask = 0;
    for (int a = 1; a <= kBusSize; ++a)
        if (bus_[a]) mask |= static_cast<std::uint16_t>(1u << a);
    return mask;
}

std::uint32_t TaggedLogger::ClockNow() const {
    // Only whole seconds count, so 2500 ms after the anchor the clock is 2 ahead of its base.
    // Without an anchor it stands still at the base.
    const std::uint64_t passed = clockAnchorMs_ ? (NowMs() - *clockAnchorMs_) / 1000 : 0;
    return clockBase_ + static_cast<std::uint32_t>(passed);
}

void TaggedLogger::SetClock(std::uint32_t tagTime) {
    clockBase_ = tagTime;
    // Before the line has told the time, the clock starts when it first does.
    clockAnchorMs_ = KnowsTime() ? std::optional(NowMs()) : std::nullopt;
}

void TaggedLogger::PressButton() {
    if (state_ == kWaitingForButton) StartLogging(ClockNow());
}

std::uint32_t TaggedLogger::WritePointer() const {
    return static_cast<std::uint32_t>(EndBit() / 8);
}

void TaggedLogger::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    PacketLogger::Idle(ms, answer);
    // The first call starts the clock running, unless SetClock has already anchored it.
    if (!clockAnchorMs_) clockAnchorMs_ = NowMs();
    CatchUp();
}

bool TaggedLogger::Respond(std::uint8_t command, std::span<const std::uint8_t> request,
                           std::vector<std::uint8_t>& reply) {
    // Records due by now are written before the command is looked at, so reads, pointers and the
    // state agree with the clock. Returning false refuses the request.
    CatchUp();
    const auto address = [&] { return BigEndian(request, 0, 3); };
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            reply.push_back(static_cast<std::uint8_t>(value >> 8 * i));
    };
    switch (command) {
        case 'E': {
            if (request.size() != 4) return false;
            const std::size_t from = address();
            // One byte cannot hold 256, so a count of 0 asks for it.
            const std::size_t count = request[3] ? request[3] : 256;
            if (from + count > memory_.size()) return false;
            reply.assign(memory_.begin() + static_cast<std::ptrdiff_t>(from),
                         memory_.begin() + static_cast<std::ptrdiff_t>(from + count));
            return true;
        }
        case 'B': {
            // At most one 16-byte page at a time.
            if (request.size() < 4) return false;
            const std::size_t to = address();
            const std::size_t count = request[3];
            // The zero test comes first, keeping to + count - 1 from wrapping at address 0. The
            // page test compares first and last byte: four bytes at 30 run from page 1 into page 2
            // and are refused.
            if (count == 0 || count > 16 || request.size() != 4 + count ||
                to / 16 != (to + count - 1) / 16 || to + count > memory_.size())
                return false;
            std::copy(request.begin() + 4, request.end(),
                      memory_.begin() + static_cast<std::ptrdiff_t>(to));
            return true;
        }
        case 'L':
            if (request.size() != 4) return false;
            SetClock(BigEndian(request, 0, 4));
            return true;
        case 'F':
            return Launch();
        case 'D':
            StopLogging(kStopped);
            return true;
        case 'H':
            return true;
        case 'O':
            reply = {state_};
            return true;
        case 'M': {
            std::uint32_t pointer = WritePointer();
            // The first pointer is answered as it is; the fault sets later ones back, but not
            // below 0.
            if (pointersAnswered_++ > 0) pointer -= std::min(pointer, taggedFaults_.pointerBack);
            put(pointer, 3);
            return true;
        }
        case 'K':
            put(ClockNow(), 4);
            return true;
        case 'G':
            reply = {battery_};
            return true;
        case 'Q': {
            std::uint16_t mask = SensorMask();
            // Every second mask loses its highest sensor: 0x000A has bit_floor 0x0008 and goes out
            // as 0x0002.
            if (taggedFaults_.maskFlickers && ++masksAnswered_ % 2 == 0 && mask != 0)
                mask &= static_cast<std::uint16_t>(~std::bit_floor(mask));
            put(mask, 2);
            return true;
        }
        case 'R':
            readings_.fill(std::nullopt);
            return true;
        case 'C': {
            if (request.size() != 1) return false;
            const int n = request[0];
            // Address 0 takes a reading of the whole bus and answers nothing itself; the host then
            // asks for each address. The answer is the width in bits and the value in whole bytes,
            // two for 12 bits, or a single 0 where there is no sensor or no reading.
            if (n == 0) {
                TakeReadings();
                return true;
            }
            if (n > kBusSize || !bus_[n] || !readings_[n]) {
                reply = {0};
                return true;
            }
            const std::uint32_t width = bus_[n]->width;
            reply = {static_cast<std::uint8_t>(width)};
            put(*readings_[n], static_cast<int>((width + 7) / 8));
            return true;
        }
        case 'P': {
            if (request.size() != 1) return false;
            const int n = request[0];
            if (n < 1 || n > kBusSize || !bus_[n]) {
                reply = {0};
                return true;
            }
            const Bytes& description = bus_[n]->description;
            // The first byte is a placeholder until the size is known; it counts the bytes after
            // it. A description of 10 bytes gives 39, its length, the 10 bytes and a 0, so 13. At
            // the longest, 250, the length takes two bytes and the count is 254, still one byte.
            reply = {0, static_cast<std::uint8_t>(kSensorTag)};
            WriteNumber(reply, description.size());
            reply.insert(reply.end(), description.begin(), description.end());
            reply.push_back(0);
            reply[0] = static_cast<std::uint8_t>(reply.size() - 1);
            return true;
        }
        default:
            return PacketLogger::Respond(command, request, reply);
    }
}

// What the host wrote for the launch is in memory now: the directory, the user area.
bool TaggedLogger::Launch() {
    auto layout = ReadLayout();
    if (!layout) return false;
    // This may blank header entries and move the start of the records, so the layout is read again
    // before anything is taken from it.
    DescribeBus(*layout);
    layout = ReadLayout();
    state_ = kIdle;
    written_ = 0;
    Arrange(*layout);
    // An interval of 0 would keep CatchUp at the same record time forever, so the least is one
    // second.
    interval_ = std::max<std::uint32_t>(1, layout->DirNumber(memory_, 21));
    PutDirectory(13, ClockNow());
    PutDirectory(19, 0);
    CountDeployment(*layout);
    // The end pattern at bit 0 marks the log as empty until the first record overwrites it.
    if (!fields_.empty() && fields_.front().width <= areaBits_)
        PutBits(0, AllOnes(fields_.front().width), fields_.front().width);
    const std::uint32_t firstSample = layout->DirNumber(memory_, 16);
    // The button takes precedence over a start time. A start time that is not in the future,
    // including 0 or a missing tag, starts logging at once.
    if (layout->DirNumber(memory_, 53) != 0) {
        state_ = kWaitingForButton;
    } else if (firstSample > ClockNow()) {
        state_ = kWaitingForStart;
        nextRecord_ = firstSample;
    } else {
        StartLogging(ClockNow());
    }
    return true;
}

void TaggedLogger::StartLogging(std::uint32_t firstSample) {
    state_ = kLogging;
    // Tag 16 is overwritten with the time logging really starts, which after a button press is the
    // time of the press.
    PutDirectory(16, firstSample);
    nextRecord_ = firstSample;
    CatchUp();
}

void TaggedLogger::StopLogging(State stopped) {
    // A logger that is already stopped or full keeps its state, so a late "D" does not turn kFull
    // into kStopped or rewrite the data's end.
    if (state_ != kLogging && state_ != kWaitingForButton && state_ != kWaitingForStart) return;
    state_ = stopped;
    PutDataEnd();
}

void TaggedLogger::CatchUp() {
    if (state_ == kWaitingForStart && nextRecord_ <= ClockNow()) StartLogging(nextRecord_);
    // Each record gets the time it was due, not the time of this call. With an interval of 60 and
    // 150 seconds gone since the next one was due, three are written, for 0, 60 and 120. The state
    // is tested every round because WriteRecord may stop the logging.
    while (state_ == kLogging && nextRecord_ <= ClockNow()) {
        WriteRecord(nextRecord_);
        nextRecord_ += interval_;
    }
}

void TaggedLogger::WriteRecord(std::uint32_t tagTime) {
    const std::uint64_t r = recordWidth_;
    if (r == 0 || areaBits_ < r) return;
    // This position keeps growing over the laps; PutBits brings it back into the area, so a record
    // may run over the end and continue at the start.
    std::uint64_t at = written_ * r;
    bool first = true;
    for (const Field& field : fields_) {
        const std::uint32_t raw = Raw(field.address, field.width, first, tagTime);
        PutBits(at, raw, field.width);
        readings_[field.address] = raw;
        at += field.width;
        first = false;
    }
    ++written_;
    const std::uint32_t pattern = fields_.front().width;
    // The pattern follows the newest record and is overwritten by the next one. In a memory that
    // does not wrap it is left out if it would not fit, since PutBits would carry it round onto
    // the first record.
    if (wrap_ || at + pattern <= areaBits_) PutBits(at, AllOnes(pattern), pattern);
    if (wrap_)
        PutDirectory(19,
                     static_cast<std::uint32_t>(std::min<std::uint64_t>(at / areaBits_, 0xFFFF)));
    // A full memory that does not wrap ends the logging.
    if (!wrap_ && at + r > areaBits_) StopLogging(kFull);
}

std::uint32_t TaggedLogger::Raw(int address, std::uint32_t width, bool first,
                                std::uint32_t tagTime) const {
    // All ones would end the data in the first field; two below all ones is a missing
    // reading, which a 1-bit field has no room for.
    const std::uint32_t ones = AllOnes(width);
    const std::uint32_t missing = width >= 2 ? ones - 1 : 0;
    const std::uint32_t highest = width >= 2 ? ones - 2 : (first ? 0 : 1);
    const Sensor* sensor = bus_[address] ? &*bus_[address] : nullptr;
    // The field keeps the width it had at launch, so an unplugged sensor, or one of another width
    // put in its place, logs as missing.
    if (!sensor || sensor->width != width) return missing;
    std::optional<std::uint32_t> raw;
    if (sensor->reading) {
        raw = sensor->reading(tagTime);
    } else {
        constexpr double kTurn = 2 * std::numbers::pi;
        // A daily wave and a ten-minute wave around the middle, shifted by address so that sensors
        // differ. The fraction stays between 0.33 and 0.67, so a 12-bit field runs from about 1350
        // to 2742.
        const double fraction = 0.5 + 0.15 * std::sin(kTurn * tagTime / 86400 + address) +
                                0.02 * std::sin(kTurn * tagTime / 600 + 2 * address);
        raw = static_cast<std::uint32_t>(fraction * highest);
    }
    return raw ? std::min(*raw, highest) : missing;
}

void TaggedLogger::TakeReadings() {
    // These readings go to readings_ alone, not to the log. No field here is a record's first, so
    // a 1-bit sensor may read 1.
    for (int a = 1; a <= kBusSize; ++a)
        if (bus_[a]) readings_[a] = Raw(a, bus_[a]->width, false, ClockNow());
}

void TaggedLogger::DescribeBus(const Layout& layout) {
    std::vector<Bytes> bus;
    for (int a = 1; a <= kBusSize; ++a)
        if (bus_[a]) bus.push_back(bus_[a]->description);
    // When the memory already describes the bus, in the same order and byte for byte, nothing is
    // rewritten.
    if (bus == DescribedSensors(layout)) return;
    // The bus's sensors go into the sensor area after the user area, the data area after
    // them; the header's own sensors become filler.
    const auto from = layout.DirPointer(memory_, 264);
    const Entry* dataStart = Find(layout.header, 12);
    if (!from || !dataStart || dataStart->length < 3) return;
    Bytes area;
    for (const Bytes& description : bus) {
        area.push_back(static_cast<std::uint8_t>(kSensorTag));
        WriteNumber(area, description.size());
        area.insert(area.end(), description.begin(), description.end());
    }
    area.insert(area.end(), {0xFF, 0xFF});
    // One 20-byte description takes 22 bytes with its tag and length, and the terminator 2 more,
    // so from 0x200 the records start at 0x218. This check comes before the first write, so an
    // area that does not fit leaves the memory unchanged.
    const std::size_t to = *from + area.size();
    if (to >= memory_.size()) return;
    for (const Entry& e : layout.header)
        if (e.id == kSensorTag)
            std::fill(memory_.begin() + static_cast<std::ptrdiff_t>(e.start),
                      memory_.begin() + static_cast<std::ptrdiff_t>(e.data + e.length), 0);
    std::copy(area.begin(), area.end(), memory_.begin() + *from);
    // The address goes in high byte first, 0x218 as 00 02 18; a fourth byte, if the tag has one,
    // is set to 0.
    for (std::size_t i = 0; i < dataStart->length && i < 4; ++i)
        memory_[dataStart->data + i] = i < 3 ? static_cast<std::uint8_t>(to >> 8 * (2 - i)) : 0;
}

void TaggedLogger::PutBits(std::uint64_t at, std::uint32_t value, std::uint32_t width) {
    if (areaBits_ == 0) return;
    // The value's highest bit goes first, into the highest free bit of the byte: 5 in 3 bits at
    // bit 6 sets bit 6, clears bit 7 and sets the next byte's first bit. Other bits of these bytes
    // are kept.
    for (std::uint32_t i = 0; i < width; ++i) {
        const std::uint64_t bit = areaStart_ + (at + i) % areaBits_;
        const auto mask = static_cast<std::uint8_t>(0x80 >> bit % 8);
        if ((value >> (width - 1 - i)) & 1)
            memory_[bit / 8] |= mask;
        else
            memory_[bit / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

void TaggedLogger::PutDirectory(std::uint32_t id, std::uint32_t value) {
    // The layout is read afresh on each call, since the host can rewrite the tags with "B". A
    // missing tag, or one over four bytes, is passed over; a narrower one keeps the value's low
    // bytes.
    const auto layout = ReadLayout();
    const Layout::Field* field = layout ? layout->Dir(id) : nullptr;
    if (!field || field->length > 4) return;
    for (std::size_t i = 0; i < field->length; ++i)
        memory_[field->at + i] = static_cast<std::uint8_t>(value >> 8 * (field->length - 1 - i));
}

// The logger counts its launches in tag 10, round at the tag's width.
void TaggedLogger::CountDeployment(const Layout& layout) {
    const Entry* deployment = Find(layout.header, 10);
    if (!deployment || deployment->length < 1 || deployment->length > 4) return;
    std::uint32_t count = BigEndian(memory_, deployment->data, deployment->length) + 1;
    // Filled from the last byte forward, so a carry out of the top is dropped: 0xFFFF in two bytes
    // becomes 0.
    for (std::size_t i = deployment->length; i-- > 0; count >>= 8)
        memory_[deployment->data + i] = static_cast<std::uint8_t>(count);
}

// Tag 17: where the end pattern begins, to the bit.
void TaggedLogger::PutDataEnd() {
    const auto layout = ReadLayout();
    const Layout::Field* field = layout ? layout->Dir(17) : nullptr;
    if (!field || field->length < 3) return;
    const std::uint64_t bit = EndBit();
    const auto address = static_cast<std::uint32_t>(bit / 8);
    // Bit 4105 is byte 513, bit 1, stored as 00 02 01 01; a three-byte tag has no place for the
    // bit.
    for (std::size_t i = 0; i < field->length && i < 4; ++i)
        memory_[field->at + i] = i < 3 ? static_cast<std::uint8_t>(address >> 8 * (2 - i))
                                       : static_cast<std::uint8_t>(bit % 8);
}

}  // namespace pallix::sim
