/*
 * Decodes a compact byte description of a logger's channels into sensors, sensor choices and the
 * measurements they yield, then answers queries about them. Items are either built in or carried
 * by the description, and Parse gives both one combined numbering, built-in items first. Sections
 * must be read in sequence, because the references in earlier ones determine how many items later
 * ones hold. Results are stored only after the last check, so a failed Parse leaves the table
 * empty. Evaluate runs the routine of a measurement on raw inputs from the caller.
 */
#include "datamodel/SensorTable.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "datamodel/ByteOrder.h"

namespace pallix {

namespace {

constexpr int kOk = 0;
constexpr int kError = SensorTable::kDescriptionError;
// Marks the last row of each table. ItemCount leaves that row out, so no reference can reach it.
constexpr std::string_view kTableEnd = "EOF";

// ---- built-in tables; each ends with the closing text, which every parse checks

constexpr std::string_view kSensorNames[] = {
    "",
    "Temperature",
    "Humidity",
    "Light Intensity",
    "Voltage",
    "Onboard Battery",
    "CO Electrochemical",
    "Added Resolution",
    "-40 F to +212 F",
    "+32 F to +110 F",
    "0-20 Amp AC",
    "0-50 Amp AC",
    "0-100 Amp AC",
    "0-200 Amp AC",
    "0-600 Amp AC",
    "4-20mA Input Cable",
    "1T Thermistor Adapter",
    "J-Type TC 0-250C",
    "J-Type TC 0-750C",
    "K-Type TC 0-500C",
    "K-Type TC 0-1250C",
    "T-Type -200-50C",
    "T-Type -70-180C",
    "CO 0-125",
    "CO 0-500",
    "CO 0-2000",
    kTableEnd,
};

// The accessories' part numbers are not known to this build; they show empty.
constexpr std::string_view kPartNumbers[] = {
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", kTableEnd,
};

// Definitions name their measurement by position here, so an entry inserted in the middle would
// shift the later references, both in kDefinitions and in descriptions. The same holds for the
// units.
constexpr std::string_view kMeasNames[] = {
    "",        "Temperature", "Intensity",    "RH",       "Voltage",       "Dew Point",
    "Battery", "Uncomp RH",   "Abs Humidity", "Raw AtoD", "High-Res Temp", "Current",
    "CO",      kTableEnd,
};

constexpr std::string_view kUnits[] = {
    "", "*C", "*F", "%", "lum/sqf", "V", "gm/M3", "mA", "Amps", "ppm", kTableEnd,
};

// A parameter block: big-endian floats, then an optional flag byte.
struct ParamSpec {
    std::array<float, 3> floats{};
    int floatCount = 0;
    // Negative means that no flag byte follows the floats; 0 is a real flag value and is written.
    int flag = -1;
};

constexpr ParamSpec kNoParams{};
constexpr ParamSpec kThermistor{{10000.0f, 0.0f, 0.01f}, 3, 0};
constexpr ParamSpec Linear(float low, float high, float step) { return {{low, high, step}, 3, -1}; }

// The type is what definitions match on, and several sensors may share it; the name is a position
// in kSensorNames.
struct BuiltInSensor {
    std::uint16_t type;
    std::uint16_t name;
    ParamSpec params;
    std::string_view closing = {};
};

// The row is the sensor's number in references and in the choice groups. Row 8, for example, has
// type 1 and the name "-40 F to +212 F".
constexpr BuiltInSensor kSensors[] = {
    {32767, 0, kNoParams},
    {1, 1, kThermistor},
    {2, 2, {{0.1f}, 1, -1}},
    {3, 3, Linear(0.0f, 750.0f, 1.0f)},
    {4, 4, Linear(0.0f, 2.5f, 0.001f)},
    {5, 5, Linear(-587.0f, 527.0f, 1.0f)},
    {6, 7, kNoParams},
    {8, 2, Linear(130.0f, 1070.0f, 0.1f)},
    {1, 8, kThermistor},
    {1, 9, {{12100.0f, 16528.923828125f, 0.01f}, 3, 0}},
    {10, 10, Linear(0.0f, 20.0f, 0.01f)},
    {10, 11, Linear(0.0f, 50.0f, 0.01f)},
    {10, 12, Linear(0.0f, 100.0f, 0.1f)},
    {10, 13, Linear(0.0f, 200.0f, 0.1f)},
    {10, 14, Linear(0.0f, 600.0f, 1.0f)},
    {9, 15, Linear(0.0f, 20.161298751831055f, 0.01f)},
    {1, 8, kThermistor},
    {1, 16, kThermistor},
    {37, 23, Linear(0.0f, 125.0f, 0.1f)},
    {37, 24, Linear(0.0f, 500.0f, 0.1f)},
    {37, 25, Linear(0.0f, 2000.0f, 1.0f)},
    {1, 8, kThermistor},
    {0, 0, kNoParams, kTableEnd},
};

// The array pads unused places with 0, which is also a valid sensor number, so only count tells
// where the members end.
struct BuiltInGroup {
    std::array<std::uint8_t, 13> members;
    int count;
    std::string_view closing = {};
};

// Members are rows of kSensors. The first one matters most: Parse falls back on it when a
// channel's sensor code names no member.
constexpr BuiltInGroup kChoiceGroups[] = {
    {{0}, 1},
    {{1, 8, 9, 16, 21, 17, 4, 15, 10, 11, 12, 13, 14}, 13},
    {{}, 0, kTableEnd},
};

constexpr BuiltInGroup kMeasGroups[] = {
    {{}, 0},
    {{}, 0},
    {{}, 0, kTableEnd},
};

// Inputs are sensor types, not sensor numbers, so one definition serves each sensor of that type.
// Name and unit are positions in kMeasNames and kUnits.
struct BuiltInDefinition {
    std::array<std::uint16_t, 2> inputs;
    int inputCount;
    std::uint16_t name;
    std::uint16_t unit;
    unsigned function;
    int data;  // the definition's one parameter byte, -1 for none
    std::string_view closing = {};
};

// Row 4, for instance, takes a type 1 and a type 2 sensor and gives "Dew Point" in "*F" through
// function 5 with parameter byte 1.
constexpr BuiltInDefinition kDefinitions[] = {
    {{}, 0, 0, 0, 0, -1},     {{1}, 1, 1, 2, 2, 1},     {{1}, 1, 1, 1, 2, 0},
    {{1, 2}, 2, 3, 3, 4, -1}, {{1, 2}, 2, 5, 2, 5, 1},  {{1, 2}, 2, 5, 1, 5, 0},
    {{3}, 1, 2, 4, 6, -1},    {{4}, 1, 4, 5, 6, -1},    {{5}, 1, 6, 3, 6, -1},
    {{2}, 1, 7, 3, 3, -1},    {{1, 2}, 2, 8, 6, 5, 2},  {{1, 6}, 2, 10, 2, 9, 1},
    {{1, 6}, 2, 10, 1, 9, 0}, {{7}, 1, 9, 0, 10, -1},   {{8}, 1, 3, 3, 10, -1},
    {{9}, 1, 11, 7, 6, -1},   {{10}, 1, 11, 8, 6, -1},  {{1, 8}, 2, 5, 2, 12, 1},
    {{1, 8}, 2, 5, 1, 12, 0}, {{1, 8}, 2, 8, 6, 12, 2}, {{36}, 1, 1, 2, 13, -1},
    {{36}, 1, 1, 1, 6, -1},   {{37}, 1, 12, 9, 6, -1},  {{}, 0, 0, 0, 0, -1, kTableEnd},
};

// Descriptions the system carries. Entry 2 converts a transfer device's battery byte;
// the others are test sets.
const std::vector<std::uint8_t> kBuiltInDescriptions[SensorTable::kBuiltInDescriptionCount] = {
    {0x01, 0x00, 0x81, 0x81},
    {0x01, 0x00, 0x81, 0x81, 0x82},
    {0x01, 0x00, 0x00, 0x85, 0x01, 0x88},
    {0x01, 0x00, 0x81, 0x81, 0x82, 0x84, 0x85},
    {0x01, 0x00, 0x81, 0x81, 0x87},
    {0x01, 0x00, 0x81, 0x8F},
    {0x01, 0x00, 0x81, 0x92},
    {0x01, 0x00, 0x81, 0x81, 0x86},
};

template <class Table>
constexpr std::size_t ItemCount(const Table& table) {
    return std::size(table) - 1;
}

// The header's counts are the offsets at which own items start in the combined numbering. If a
// table and its count disagreed, own references would land on the wrong items, so the build stops
// instead.
static_assert(ItemCount(kChoiceGroups) == SensorTable::kBuiltInChoiceGroups);
static_assert(ItemCount(kSensors) == SensorTable::kBuiltInSensors);
static_assert(ItemCount(kSensorNames) == SensorTable::kBuiltInSensorNames);
static_assert(ItemCount(kPartNumbers) == SensorTable::kBuiltInPartNumbers);
static_assert(ItemCount(kMeasGroups) == SensorTable::kBuiltInMeasGroups);
static_assert(ItemCount(kDefinitions) == SensorTable::kBuiltInMeasDefs);
static_assert(ItemCount(kMeasNames) == SensorTable::kBuiltInMeasNames);
static_assert(ItemCount(kUnits) == SensorTable::kBuiltInUnits);

bool Closed(std::string_view last) { return last == kTableEnd; }

bool BuiltInTablesClosed() {
    return Closed(std::end(kSensorNames)[-1]) && Closed(std::end(kPartNumbers)[-1]) &&
           Closed(std::end(kMeasNames)[-1]) && Closed(std::end(kUnits)[-1]) &&
           Closed(std::end(kSensors)[-1].closing) && Closed(std::end(kChoiceGroups)[-1].closing) &&
           Closed(std::end(kMeasGroups)[-1].closing) && Closed(std::end(kDefinitions)[-1].closing);
}

// Lays the parameters out as bytes, so that built-in sensors feed a routine in the same form as
// sensors read from a description. A Linear block has 12 bytes; kThermistor has 13 with its flag.
std::vector<std::uint8_t> Assemble(const ParamSpec& params) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < params.floatCount; ++i) {
        std::uint8_t b[4];
        PutFloatBE(params.floats[static_cast<std::size_t>(i)], b);
        bytes.insert(bytes.end(), b, b + 4);
    }
    if (params.flag >= 0) bytes.push_back(static_cast<std::uint8_t>(params.flag));
    return bytes;
}

// ---- reading a description; every read is bounded by the description's bytes

struct Reference {
    // True for an item the description carries itself, false for a built-in one.
    bool own = false;
    unsigned index = 0;
};

// A cursor over the description. pos_ never passes the end, so the differences bytes_.size() -
// pos_ below cannot wrap. A read that returns false makes Parse give up, so the position after a
// failure does not matter.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Position() const { return pos_; }

    bool Byte(std::uint8_t& b) {
        if (pos_ >= bytes_.size()) return false;
        b = bytes_[pos_++];
        return true;
    }

    bool Word(std::uint16_t& w) {
        if (bytes_.size() - pos_ < 2) return false;
        w = GetU16BE(&bytes_[pos_]);
        pos_ += 2;
        return true;
    }

    // Values below 0x80 take one byte. Otherwise the byte is the high half of a big-endian word
    // whose top bit is dropped: 0x81 0x2C is 0x812C - 0x8000 = 300. The largest value is thus
    // 0x7FFF.
    bool Number(unsigned& value) {
        std::uint8_t b;
        if (!Byte(b)) return false;
        if (b < 0x80) {
            value = b;
            return true;
        }
        // The first byte belongs to the word, so it is read again.
        --pos_;
        std::uint16_t w;
        if (!Word(w)) return false;
        value = w - 0x8000u;
        return true;
    }

    // The first byte selects the form: 0x05 is own item 5, 0x85 is built-in item 5, and 0xC1 0x00
    // is built-in item 0x100. Own items can therefore be numbered only up to 127.
    bool Ref(Reference& ref) {
        std::uint8_t b;
        if (!Byte(b)) return false;
        if (b < 0x80) {
            ref = {true, b};
        } else if (b < 0xC0) {
            ref = {false, b - 0x80u};
        } else {
            --pos_;
            std::uint16_t w;
            if (!Word(w)) return false;
            ref = {false, w - 0xC000u};
        }
        return true;
    }

    // Needs the closing zero byte, which is consumed but not stored; an empty text is valid and
    // takes one byte.
    bool Text(std::string& text) {
        const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(pos_);
        const auto end = std::find(begin, bytes_.end(), std::uint8_t{0});
        if (end == bytes_.end()) return false;
        text.assign(begin, end);
        pos_ += static_cast<std::size_t>(end - begin) + 1;
        return true;
    }

    bool Block(std::vector<std::uint8_t>& block) {
        unsigned length;
        // Number moves the position, so the remaining size has to be compared after it; the order
        // of the two conditions matters.
        if (!Number(length) || bytes_.size() - pos_ < length) return false;
        const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(pos_);
        block.assign(begin, begin + length);
        pos_ += length;
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The own items of one kind: as many as the largest own reference made, plus one.
struct OwnCount {
    unsigned count = 0;
    // Gaps count as well: references to own items 0 and 3 mean that four items follow in the
    // description.
    void Saw(unsigned index) { count = std::max(count, index + 1); }
};

// A reference in the combined numbering (built-in items first), checked against the
// built-in table's size; nullopt when out of range.
std::optional<unsigned> Combine(const Reference& ref, unsigned builtIns, unsigned builtInLimit,
                                OwnCount& own) {
    // Registers the own item as a side effect, so references must be combined before the section
    // with those items is read. With 22 built-in sensors, own sensor 0 becomes number 22. No upper
    // limit is needed here, since the count grows to fit.
    if (ref.own) {
        own.Saw(ref.index);
        return builtIns + ref.index;
    }
    if (ref.index >= builtInLimit) return std::nullopt;
    return ref.index;
}

struct Definition {
    std::vector<unsigned> inputs;  // sensor types
    unsigned name = 0;             // combined numbering
    unsigned unit = 0;
    unsigned function = 0;
    std::vector<std::uint8_t> data;
};

// Name and part number stay combined numbers for now, because the texts they point to come later
// in the description than the sensors.
struct OwnSensor {
    unsigned type = 0;
    unsigned name = 0;
    unsigned partNumber = 0;
    std::vector<std::uint8_t> params;
};

}  // namespace

SensorTable::SensorTable() = default;

void SensorTable::Clear() {
    bytesUsed_ = 0;
    selector_ = 0;
    channels_.clear();
    groups_.clear();
    sensors_.clear();
    measurements_.clear();
}

int SensorTable::ParseBuiltIn(unsigned index, std::span<const SensorChannelInput> channels,
                              int requiredVersion) {
    if (index >= kBuiltInDescriptionCount) {
        // An index out of range also drops the result of an earlier parse, as a failure inside
        // Parse does.
        Clear();
        return kError;
    }
    return Parse(kBuiltInDescriptions[index], channels, requiredVersion);
}

// The bytes hold, in order: version, number of own definitions, selector, one reference per
// channel, own choice groups, own sensors, their names and part numbers, the candidate list if the
// selector is own, own definitions, then measurement names and units. For one fixed channel, 01 00
// 81 81 reads as version 1, no own definitions, selector built-in 1 and built-in sensor 1; its
// type 1 matches definitions 1 and 2.
int SensorTable::Parse(std::span<const std::uint8_t> description,
                       std::span<const SensorChannelInput> channels, int requiredVersion) {
    Clear();
    if (!BuiltInTablesClosed()) return kError;
    Reader in(description);

    unsigned version, ownDefinitions;
    if (!in.Number(version)) return kError;
    // Tested before anything else is read, because a newer version may arrange the remaining bytes
    // differently.
    if (version > kParserVersion || requiredVersion > kParserVersion) return kNeedsNewerParser;
    Reference selector;
    if (!in.Number(ownDefinitions) || !in.Ref(selector)) return kError;
    // Built-in 1: every definition; built-in 0: built-in group 0; own 0: the group carried.
    if (selector.index > (selector.own ? 0u : 1u)) return kError;

    // These grow while references are combined. Each must have its final value when its own
    // section is reached: own sensors, for instance, are referred to by channels and by groups, so
    // they are read after both.
    OwnCount ownGroups, ownSensors, ownSensorNames, ownPartNumbers, ownMeasNames, ownUnits;
    std::vector<Channel> parsedChannels(channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c) {
        Channel& channel = parsedChannels[c];
        channel.input = channels[c];
        channel.hasChoice = channels[c].selectable;
        Reference ref;
        if (!in.Ref(ref)) return kError;
        std::optional<unsigned> combined;
        // A selectable channel refers to a choice group, a fixed one directly to a sensor.
        if (channel.hasChoice) {
            combined = Combine(ref, kBuiltInChoiceGroups, kBuiltInChoiceGroups, ownGroups);
        } else if (ref.own || ref.index >= 1) {
            combined = Combine(ref, kBuiltInSensors, kBuiltInSensors, ownSensors);
        }
        // Still empty when a fixed channel names built-in sensor 0, or when a built-in reference
        // lies past its table.
        if (!combined) return kError;
        channel.reference = *combined;
    }

    std::vector<std::vector<unsigned>> groups;
    // Built-in groups go in first, so that a position in the list equals the combined number
    // stored in the channel.
    for (const BuiltInGroup& g : std::span(kChoiceGroups, ItemCount(kChoiceGroups)))
        groups.emplace_back(g.members.begin(), g.members.begin() + g.count);
    for (unsigned g = 0; g < ownGroups.count; ++g) {
        unsigned count;
        if (!in.Number(count)) return kError;
        std::vector<unsigned> members;
        // Each member takes at least one byte, so an exaggerated count ends with the description
        // rather than filling memory.
        for (unsigned k = 0; k < count; ++k) {
            Reference ref;
            if (!in.Ref(ref)) return kError;
            const auto sensor = Combine(ref, kBuiltInSensors, kBuiltInSensors, ownSensors);
            if (!sensor) return kError;
            members.push_back(*sensor);
        }
        groups.push_back(std::move(members));
    }

    std::vector<OwnSensor> ownSensorItems(ownSensors.count);
    for (OwnSensor& s : ownSensorItems) {
        Reference name, part;
        if (!in.Number(s.type) || !in.Ref(name) || !in.Ref(part)) return kError;
        const auto n = Combine(name, kBuiltInSensorNames, kBuiltInSensorNames, ownSensorNames);
        const auto p = Combine(part, kBuiltInPartNumbers, kBuiltInPartNumbers, ownPartNumbers);
        if (!n || !p || !in.Block(s.params)) return kError;
        s.name = *n;
        s.partNumber = *p;
    }
    std::vector<std::string> sensorNames(kSensorNames, kSensorNames + kBuiltInSensorNames);
    std::vector<std::string> partNumbers(kPartNumbers, kPartNumbers + kBuiltInPartNumbers);
    // The counts are final only now that the own sensors have been read. Names come before part
    // numbers, as in the bytes, so the two pairs must keep this order.
    for (auto [texts, own] : {std::pair{&sensorNames, ownSensorNames.count},
                              std::pair{&partNumbers, ownPartNumbers.count}}) {
        for (unsigned i = 0; i < own; ++i) {
            if (!in.Text(texts->emplace_back())) return kError;
        }
    }

    // Candidate definitions in the combined numbering.
    std::vector<unsigned> candidates;
    const unsigned definitionCount = kBuiltInMeasDefs + ownDefinitions;
    if (!selector.own && selector.index == 1) {
        for (unsigned d = 0; d < definitionCount; ++d) candidates.push_back(d);
    } else if (!selector.own) {
        const BuiltInGroup& g = kMeasGroups[selector.index];
        // Built-in group 0 has no members, so this selector gives a valid table without
        // measurements.
        candidates.assign(g.members.begin(), g.members.begin() + g.count);
    } else {
        unsigned count;
        if (!in.Number(count)) return kError;
        for (unsigned k = 0; k < count; ++k) {
            Reference ref;
            if (!in.Ref(ref)) return kError;
            // Own definitions are counted explicitly at the start of the description instead of by
            // the references to them, so the limit is checked here and Combine is not used.
            if (ref.own ? ref.index >= ownDefinitions : ref.index >= kBuiltInMeasDefs)
                return kError;
            candidates.push_back(ref.own ? kBuiltInMeasDefs + ref.index : ref.index);
        }
    }

    // Built-in definitions first, then own ones, to agree with the numbers in candidates. They are
    // read in full even if no candidate names them, since the texts after them can only be found
    // that way.
    std::vector<Definition> definitions;
    for (const BuiltInDefinition& d : std::span(kDefinitions, ItemCount(kDefinitions))) {
        Definition& def = definitions.emplace_back();
        def.inputs.assign(d.inputs.begin(), d.inputs.begin() + d.inputCount);
        def.name = d.name;
        def.unit = d.unit;
        def.function = d.function;
        if (d.data >= 0) def.data.push_back(static_cast<std::uint8_t>(d.data));
    }
    for (unsigned i = 0; i < ownDefinitions; ++i) {
        Definition& def = definitions.emplace_back();
        unsigned inputs;
        if (!in.Number(inputs)) return kError;
        for (unsigned k = 0; k < inputs; ++k) {
            // Inputs are plain numbers because they are sensor types, which have no built-in or
            // own form.
            if (!in.Number(def.inputs.emplace_back())) return kError;
        }
        Reference name, unit;
        if (!in.Ref(name) || !in.Ref(unit)) return kError;
        const auto n = Combine(name, kBuiltInMeasNames, kBuiltInMeasNames, ownMeasNames);
        const auto u = Combine(unit, kBuiltInUnits, kBuiltInUnits, ownUnits);
        if (!n || !u || !in.Number(def.function) || !in.Block(def.data)) return kError;
        def.name = *n;
        def.unit = *u;
    }
    // Read last, since the definitions just parsed decide how many own names and units there are.
    std::vector<std::string> measNames(kMeasNames, kMeasNames + kBuiltInMeasNames);
    std::vector<std::string> units(kUnits, kUnits + kBuiltInUnits);
    for (auto [texts, own] :
         {std::pair{&measNames, ownMeasNames.count}, std::pair{&units, ownUnits.count}}) {
        for (unsigned i = 0; i < own; ++i) {
            if (!in.Text(texts->emplace_back())) return kError;
        }
    }

    // Resolve the sensors and the channels.
    std::vector<Sensor> sensors;
    // Pushed in combined order, so that channel references and group members index the list
    // directly. The names can be looked up now because all texts have been read.
    for (const BuiltInSensor& s : std::span(kSensors, ItemCount(kSensors)))
        sensors.push_back({s.type, sensorNames[s.name], partNumbers[0], Assemble(s.params)});
    for (const OwnSensor& s : ownSensorItems) {
        // Number gives at most 0x7FFF, so the cast loses nothing.
        sensors.push_back({static_cast<std::uint16_t>(s.type), sensorNames[s.name],
                           partNumbers[s.partNumber], s.params});
    }
    for (Channel& channel : parsedChannels) {
        if (!channel.hasChoice) {
            channel.sensor = channel.reference;
            continue;
        }
        const std::vector<unsigned>& members = groups[channel.reference];
        // A choice group without members leaves its channel without a sensor.
        if (members.empty()) return kError;
        const std::uint16_t code = channel.input.sensorCode;
        // The code uses the same ranges as a reference: 0 is own sensor 0, number 22 here, and
        // 0x88 is built-in sensor 8. Codes from 0xC0 to 0xBFFF mean nothing and leave this empty.
        std::optional<unsigned> wanted;
        if (code < 0x80)
            wanted = kBuiltInSensors + code;
        else if (code < 0xC0)
            wanted = code - 0x80u;
        else if (code >= 0xC000)
            wanted = code - 0xC000u;
        // No member has the number ~0u, so an empty code ends up, like a sensor outside the group,
        // on the first member.
        const auto found = std::find(members.begin(), members.end(), wanted.value_or(~0u));
        channel.sensor = found != members.end() ? *found : members.front();
    }

    // Each candidate forms a measurement from a logged channel of its first input type
    // and the following logged channels of its further types, until the next channel of
    // the first type.
    std::vector<Measurement> measurements;
    // Measurements come out ordered by first channel, then by candidate order. With channel types
    // 1, 1, 2 and a definition for types 1 and 2, the search from the first channel stops at the
    // second one, which then pairs with the third. Channels that are not logged are passed over as
    // if absent.
    for (std::size_t i = 0; i < parsedChannels.size(); ++i) {
        if (!parsedChannels[i].input.logged) continue;
        const unsigned type = sensors[parsedChannels[i].sensor].type;
        for (const unsigned d : candidates) {
            const Definition& def = definitions[d];
            if (def.inputs.empty() || def.inputs[0] != type) continue;
            std::vector<int> taken;
            for (std::size_t j = i; j < parsedChannels.size() && taken.size() < def.inputs.size();
                 ++j) {
                if (!parsedChannels[j].input.logged) continue;
                const unsigned t = sensors[parsedChannels[j].sensor].type;
                if (t == def.inputs[taken.size()])
                    taken.push_back(static_cast<int>(j));
                else if (t == def.inputs[0])
                    break;
            }
            // An incomplete match is normal and only skipped, while the failures below reject the
            // whole description.
            if (taken.size() != def.inputs.size()) continue;
            Measurement& m = measurements.emplace_back();
            m.inputChannels = std::move(taken);
            m.name = measNames[def.name];
            m.units = units[def.unit];
            m.function = def.function;
            // Looked up only for measurements that form, so an unknown function in a definition
            // nothing matches does no harm.
            if (GetTransferFunction(def.function, m.info) != kOk) return kError;
            if (m.info.inputCount != def.inputs.size()) return kError;
            // The routine gets one parameter block: the sensors' blocks in input order, then the
            // definition's data. For definition 1 on built-in sensor 1 that is 13 + 1 = 14 bytes.
            for (const int c : m.inputChannels) {
                const auto& block = sensors[parsedChannels[static_cast<std::size_t>(c)].sensor];
                m.params.insert(m.params.end(), block.params.begin(), block.params.end());
            }
            m.params.insert(m.params.end(), def.data.begin(), def.data.end());
            // Checked once here, so that Evaluate can pass the block on without measuring it
            // again; a longer one is accepted.
            if (m.params.size() < m.info.paramLength) return kError;
        }
    }

    // Nothing can fail from here on. Bytes after the last section are not an error; this position
    // tells where the description ended.
    bytesUsed_ = in.Position();
    selector_ = selector.own ? 0 : selector.index;
    channels_ = std::move(parsedChannels);
    groups_ = std::move(groups);
    sensors_ = std::move(sensors);
    measurements_ = std::move(measurements);
    return kOk;
}

// Null stands for both a channel out of range and a fixed channel, so callers that need the
// difference test the range themselves. The pointer leads into groups_ and is good only until the
// next parse or clear.
const std::vector<unsigned>* SensorTable::GroupOf(int channel) const {
    if (channel < 0 || channel >= GetChannelCount()) return nullptr;
    const Channel& c = channels_[static_cast<std::size_t>(channel)];
    return c.hasChoice ? &groups_[c.reference] : nullptr;
}

int SensorTable::GetChoiceCount(int channel) const {
    const auto* group = GroupOf(channel);
    // A fixed channel counts as having one choice, its own sensor; a channel out of range gives 1
    // as well.
    return group ? static_cast<int>(group->size()) : 1;
}

int SensorTable::GetChoiceIndex(int channel) const {
    const auto* group = GroupOf(channel);
    if (!group) return 0;
    const unsigned sensor = channels_[static_cast<std::size_t>(channel)].sensor;
    const auto found = std::find(group->begin(), group->end(), sensor);
    return found != group->end() ? static_cast<int>(found - group->begin()) : 0;
}

// An index outside the group falls back on the first member, which exists because Parse refuses a
// selectable channel whose group is empty. A fixed channel ignores k, and a channel out of range
// gives sensor 0.
unsigned SensorTable::ChoiceSensor(int channel, int k) const {
    if (const auto* group = GroupOf(channel)) {
        return k >= 0 && static_cast<std::size_t>(k) < group->size()
                   ? (*group)[static_cast<std::size_t>(k)]
                   : group->front();
    }
    if (channel < 0 || channel >= GetChannelCount()) return 0;
    return channels_[static_cast<std::size_t>(channel)].sensor;
}

// The inverse of the code reading in Parse: sensor 8 becomes 0x88 and sensor 22, the first own
// one, becomes 0. Built-in numbers stay below 0x40, so 0x80 + sensor never leaves the one-byte
// built-in range.
std::uint16_t SensorTable::GetChoiceCode(int channel, int k) const {
    const unsigned sensor = ChoiceSensor(channel, k);
    return static_cast<std::uint16_t>(sensor < kBuiltInSensors ? 0x80 + sensor
                                                               : sensor - kBuiltInSensors);
}

std::string SensorTable::GetChoiceName(int channel, int k) const {
    // The list is empty only without a successful parse; afterwards it holds at least the built-in
    // sensors, so the fallback number 0 is a valid index. GetChoicePartNumber relies on the same
    // rule.
    if (sensors_.empty()) return {};
    return sensors_[ChoiceSensor(channel, k)].name;
}

std::string SensorTable::GetChoicePartNumber(int channel, int k) const {
    if (sensors_.empty()) return {};
    return sensors_[ChoiceSensor(channel, k)].partNumber;
}

// The pointer refers into sensors_, which the next parse replaces, so it must not be kept across
// one.
const SensorTable::Sensor* SensorTable::GetChannelSensor(int channel) const {
    if (channel < 0 || channel >= GetChannelCount()) return nullptr;
    return &sensors_[channels_[static_cast<std::size_t>(channel)].sensor];
}

const SensorTable::Measurement* SensorTable::GetMeasurement(int m) const {
    if (m < 0 || m >= GetMeasurementCount()) return nullptr;
    return &measurements_[static_cast<std::size_t>(m)];
}

std::string SensorTable::GetMeasurementName(int m) const {
    const Measurement* measurement = GetMeasurement(m);
    return measurement ? measurement->name : std::string();
}

std::string SensorTable::GetMeasurementUnits(int m) const {
    const Measurement* measurement = GetMeasurement(m);
    return measurement ? measurement->units : std::string();
}

bool SensorTable::MeasurementUsesChannel(int m, int c) const {
    const Measurement* measurement = GetMeasurement(m);
    if (!measurement) return false;
    const auto& inputs = measurement->inputChannels;
    return std::find(inputs.begin(), inputs.end(), c) != inputs.end();
}

// One unavailable input makes the whole measurement unavailable. Parse forms no measurement
// without inputs, so all_of never succeeds merely for want of channels.
bool SensorTable::IsMeasurementAvailable(int m) const {
    const Measurement* measurement = GetMeasurement(m);
    if (!measurement) return false;
    return std::all_of(
        measurement->inputChannels.begin(), measurement->inputChannels.end(),
        [&](int c) { return channels_[static_cast<std::size_t>(c)].input.available; });
}

bool SensorTable::IsMeasurementSelected(int m) const {
    const Measurement* measurement = GetMeasurement(m);
    if (!measurement) return false;
    return std::all_of(measurement->inputChannels.begin(), measurement->inputChannels.end(),
                       [&](int c) { return channels_[static_cast<std::size_t>(c)].input.logged; });
}

// Expects the raw readings in the order of the measurement's inputChannels, not by channel number.
// At most the first two reach the routine, and a missing second is passed as 0. The routine's own
// return code is handed back as it is.
int SensorTable::Evaluate(int m, std::span<const std::uint16_t> inputs, float& value) const {
    const Measurement* measurement = GetMeasurement(m);
    // Parse does not look at the routine, so a measurement can be listed and still have none to
    // run.
    if (!measurement || !measurement->info.routine ||
        inputs.size() < measurement->inputChannels.size())
        return kError;
    const std::uint16_t first = inputs.empty() ? 0 : inputs[0];
    const std::uint16_t second = inputs.size() > 1 ? inputs[1] : 0;
    return measurement->info.routine(value, measurement->params, first, second);
}

}  // namespace pallix
