/*
 * Builds sensor descriptors from tag lists made in memory and checks what they report, how they
 * turn raw readings into values, and which series a set of sensors yields. The helpers form a
 * chain: SensorFields feeds SensorTags, Set and Drop alter the resulting list, Stream turns it
 * into a TagStream, and Sensor parses that into an LXLite. The later tests hand such sensors to an
 * LXAuxList, which matches them to its conversions by property and unit. Many tests are tables of
 * cases, so a new rule can often be covered by a new row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/SensorDescriptor.h"
#include "datamodel/TagStream.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using TagList = std::vector<std::pair<std::uint32_t, Bytes>>;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Writes the low bytes of v, highest first: 0x10008 in 3 bytes gives 01 00 08. Bytes above the
// width are dropped. The width must not exceed 4, because shifting a 32-bit value by 32 or more
// bits is undefined.
Bytes Number(std::uint32_t v, int width) {
    Bytes b;
    for (int i = width - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}

// Each value adds four big-endian bytes, so a pair of coefficients makes a block of 8.
Bytes Floats(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) {
        std::uint8_t f[4];
        PutFloatBE(v, f);
        b.insert(b.end(), f, f + 4);
    }
    return b;
}

// The zero byte ends the text inside a tag; in tag 28 it is what separates the property from the
// unit.
Bytes Text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Tag 28: property, unit, function type, block length, coefficients.
Bytes TransferBody(const std::string& property, const std::string& unit, std::uint8_t type,
                   const Bytes& coefficients) {
    // The block length is a single byte, so the coefficients must stay below 256 bytes.
    // "Temperature", "*C" and two floats make a body of 12 + 3 + 2 + 8 = 25 bytes.
    return Cat({Text(property),
                Text(unit),
                {type, static_cast<std::uint8_t>(coefficients.size())},
                coefficients});
}

// A test names just the fields it changes. With the defaults, raw 10 reads (10 + 0.5) / 256 × 256
// = 10.5.
struct SensorFields {
    std::string property = "Temperature";
    std::string unit = "*C";
    std::uint8_t type = 1;
    float a = 0;
    float b = 256;
    std::uint32_t width = 8;
    std::uint32_t preconversion = 1;
};

// Holds the four tags that parsing cannot do without (32, 38, 37 and 28) and the serial number in
// tag 1. Width and preconversion are cut to one byte here; longer encodings are put in with Set.
TagList SensorTags(const SensorFields& s) {
    return {
        {1, Number(1234, 4)},
        {32, Number(s.width, 1)},
        {38, Number(s.preconversion, 1)},
        {37, Floats({-40, 85.5f})},
        {28, TransferBody(s.property, s.unit, s.type, Floats({s.a, s.b}))},
    };
}

// Works on a copy, so one good list can serve many cases. The first tag with this id gets the new
// data; if there is none, a tag is appended.
TagList Set(TagList tags, std::uint32_t id, Bytes data) {
    auto it = std::find_if(tags.begin(), tags.end(), [id](const auto& t) { return t.first == id; });
    if (it == tags.end()) {
        tags.emplace_back(id, std::move(data));
    } else {
        it->second = std::move(data);
    }
    return tags;
}

// Also works on a copy. An id that is not in the list leaves it unchanged.
TagList Drop(TagList tags, std::uint32_t id) {
    std::erase_if(tags, [id](const auto& t) { return t.first == id; });
    return tags;
}

std::unique_ptr<Tag> MakeTag(std::uint32_t id, const Bytes& data) {
    auto tag = std::make_unique<Tag>();
    tag->id = id;
    // The length is stored apart from the data, which lets a test shorten it while the bytes
    // behind it stay in place.
    tag->length = static_cast<std::uint32_t>(data.size());
    tag->data = data;
    return tag;
}

std::unique_ptr<TagStream> Stream(const TagList& tags) {
    auto stream = std::make_unique<TagStream>(0, nullptr);
    for (const auto& [id, data] : tags) stream->AddTag(MakeTag(id, data));
    return stream;
}

// EXPECT is used because ASSERT works only in functions returning void. After a failed parse the
// test goes on with the descriptor as it is.
LXLite Sensor(const TagList& tags) {
    LXLite s;
    EXPECT_EQ(s.SetFromTags(*Stream(tags)), 0);
    return s;
}

LXLite Sensor(const SensorFields& fields) { return Sensor(SensorTags(fields)); }

TEST(SensorDescriptorTest, ReadsItsTags) {
    TagList tags = SensorTags({});
    tags = Set(tags, 308, Number(2, 1));
    tags = Set(tags, 22, Floats({0.5f}));
    tags = Set(tags, 50, Text("PN-7"));
    tags = Set(tags, 51, Text("Probe"));
    tags = Set(tags, 40, {0});
    const LXLite s = Sensor(tags);

    EXPECT_TRUE(s.IsValid());
    EXPECT_FALSE(s.IsPlaceholder());
    EXPECT_EQ(s.GetProperty(), "Temperature");
    EXPECT_EQ(s.GetUnit(), "*C");
    EXPECT_EQ(s.GetSerialNumber(), 1234u);
    EXPECT_EQ(s.GetPosition(), 2);
    // The position from tag 308 follows the serial number after a dash. Without that tag the
    // identifier is the serial number alone, as the last check of this test shows.
    EXPECT_EQ(s.GetIdentifier(), "1234-2");
    EXPECT_EQ(s.GetBitWidth(), 8);
    EXPECT_EQ(s.GetRawMax(), 255u);
    EXPECT_EQ(s.GetPreconversion(), 1);
    EXPECT_EQ(s.GetRangeMin(), -40);
    EXPECT_EQ(s.GetRangeMax(), 85.5);
    EXPECT_EQ(s.GetRangeText(), "-40 to 85.5");
    EXPECT_EQ(s.GetResolution(), 0.5f);
    EXPECT_EQ(s.GetPartNumber(), "PN-7");
    EXPECT_EQ(s.GetProductName(), "Probe");
    EXPECT_EQ(s.GetFunctionType(), 1);
    EXPECT_EQ(s.GetBlockLength(), 8);
    // The block keeps its type and length bytes in front, so it holds 10 bytes, while
    // GetBlockLength counts the 8 bytes of coefficients.
    const Bytes block(s.GetTransferBlock().begin(), s.GetTransferBlock().end());
    EXPECT_EQ(block, Cat({{1, 8}, Floats({0, 256})}));

    EXPECT_EQ(Sensor(SensorTags({})).GetIdentifier(), "1234");
}

TEST(SensorDescriptorTest, KeepsWhatTheOwnerSet) {
    LXLite s;
    s.SetLocation("Roof");
    s.SetFileWord(7);
    s.SetBitOffset(24);
    s.SetHighLowBytes(0xA0, 0x05);
    // The first list brings a resolution and a unit that has an alternate, the second brings
    // neither. A value left over from the first parse would therefore show in the last two checks.
    ASSERT_EQ(s.SetFromTags(*Stream(Set(SensorTags({}), 22, Floats({0.5f})))), 0);
    ASSERT_EQ(s.SetFromTags(*Stream(SensorTags({.property = "RH", .unit = "%"}))), 0);

    EXPECT_EQ(s.GetLocation(), "Roof");
    EXPECT_EQ(s.GetFileWord(), 7);
    EXPECT_EQ(s.GetBitOffset(), 24u);
    EXPECT_TRUE(s.HasHighLowBytes());
    EXPECT_EQ(s.GetHighByte(), 0xA0);
    EXPECT_EQ(s.GetLowByte(), 0x05);
    // Nothing of the earlier tags lingers.
    EXPECT_EQ(s.GetResolution(), 0);
    EXPECT_EQ(s.GetAltUnit(), "%");
}

TEST(SensorDescriptorTest, RefusesBrokenTagLists) {
    const TagList good = SensorTags({});
    // A complete body of 25 bytes. Its row cuts the tag's length to 5, which covers "Tempe" and no
    // zero byte.
    Bytes cut = TransferBody("Temperature", "*C", 1, Floats({0, 256}));
    struct Case {
        const char* what;
        TagList tags;
        int expected;
        std::uint32_t shortenTransferTo = 0;
    };
    // A value that is present but malformed counts as missing, such as a range of one float.
    // Widths 1 and 32 are the accepted ends. 0x10008 has 8 in its low 16 bits, so the width must
    // be checked before it is narrowed. For tag 40 the first byte decides: {1, 0} disables, {0, 1}
    // does not. The block length must equal the bytes that follow it, so both 8 with 2 present and
    // 2 with 3 present fail.
    const Case cases[] = {
        {"complete", good, 0},
        {"no bit width", Drop(good, 32), kTagMissing},
        {"no preconversion", Drop(good, 38), kTagMissing},
        {"no range", Drop(good, 37), kTagMissing},
        {"range of one float", Set(good, 37, Floats({-40})), kTagMissing},
        {"no transfer tag", Drop(good, 28), kTagMissing},
        {"width 0", Set(good, 32, Number(0, 1)), kTagMissing},
        {"width 33", Set(good, 32, Number(33, 1)), kTagMissing},
        {"width that wraps a 16-bit field to 8", Set(good, 32, Number(0x10008, 3)), kTagMissing},
        {"width of an empty tag", Set(good, 32, {}), kTagMissing},
        {"width 1", Set(good, 32, Number(1, 1)), 0},
        {"width 32 in two bytes", Set(good, 32, Number(32, 2)), 0},
        {"disabled", Set(good, 40, {1, 0}), kTagSensorDisabled},
        {"enabled", Set(good, 40, {0, 1}), 0},
        {"unterminated property", Set(good, 28, Bytes{'T', 'e', 'm', 'p'}), kTransferMisc},
        {"unterminated unit", Set(good, 28, Cat({Text("Temperature"), {'*', 'C'}})), kTransferMisc},
        {"no type and length bytes", Set(good, 28, Cat({Text("Temperature"), Text("*C")})),
         kTransferMisc},
        {"block longer than the tag", Set(good, 28, Cat({Text("T"), Text("C"), {1, 8}, {0, 0}})),
         kTransferMisc},
        {"tag longer than the block", Set(good, 28, Cat({Text("T"), Text("C"), {1, 2}, {0, 0, 0}})),
         kTransferMisc},
        {"empty transfer tag", Set(good, 28, {}), kTransferMisc},
        // The zeros after the tag's length are not the tag's.
        {"terminator only past the tag's length", Set(good, 28, cut), kTransferMisc, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stream = Stream(c.tags);
        // Zero stands for leaving the length as it was built.
        if (c.shortenTransferTo != 0) stream->FindTag(28)->length = c.shortenTransferTo;
        LXLite s;
        EXPECT_EQ(s.SetFromTags(*stream), c.expected);
        // A descriptor is valid exactly when its parse returned 0; each refusal leaves it invalid.
        EXPECT_EQ(s.IsValid(), c.expected == 0);
    }
}

TEST(SensorDescriptorTest, AlternateUnits) {
    struct Case {
        const char* property;
        const char* unit;
        const char* altUnit;
        int code;
    };
    // Property and unit must both match, including case. A pair without an alternate keeps its own
    // unit and gets code 0, so callers can use the alternate unit without checking for one.
    const Case cases[] = {
        {"Temperature", "*C", "*F", 1},
        {"temperature", "*C", "*C", 0},
        {"Temperature", "*F", "*F", 0},
        {"Wind Speed", "m/s", "mph", 2},
        {"Gust Speed", "m/s", "mph", 2},
        {"Wind Speed", "km/h", "km/h", 0},
        {"Pressure", "mbar", "in Hg", 3},
        {"Rain", "mm", "in", 4},
        {"RH", "%", "%", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.unit);
        const LXLite s = Sensor(SensorFields{.property = c.property, .unit = c.unit});
        EXPECT_EQ(s.GetAltProperty(), c.property);
        EXPECT_EQ(s.GetAltUnit(), c.altUnit);
        EXPECT_EQ(s.GetAltCode(), c.code);
    }
}

TEST(SensorDescriptorTest, ConvertsToAlternateUnits) {
    struct Case {
        int code;
        double x;
        double expected;
    };
    // Code 1 is x × 1.8 + 32, code 2 is x × 2.2369, code 3 is x × 0.0295 and code 4 is x / 25.4.
    // Codes outside 1 to 4 return the value unchanged.
    const Case cases[] = {{1, 100, 212}, {1, -40, -40},   {2, 10, 22.369}, {3, 1000, 29.5},
                          {4, 254, 10},  {0, 7.25, 7.25}, {5, 7.25, 7.25}, {-1, 7.25, 7.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_NEAR(LXAuxList::ConvertToAlternateUnit(c.code, c.x), c.expected, 1e-9);
    }
}

TEST(SensorDescriptorTest, ConvertsRawReadings) {
    // The preconversion turns the raw reading into a fraction: 1 takes (raw + 0.5) / 2^width, 2
    // takes raw / (2^width - 1) and 3 takes raw / 2^width. With raw 10, 8 bits and coefficients 0
    // and 100 they give 4.1015625, 3.9215686 and 3.90625.
    const SensorFields linear8{};
    const SensorFields percent{.property = "Level", .unit = "%", .a = 0, .b = 100};
    SensorFields percent2 = percent;
    percent2.preconversion = 2;
    SensorFields percent3 = percent;
    percent3.preconversion = 3;
    // The full 32 bits test the neighbours used for rounding: raw + 1 would wrap to 0 at the top,
    // and raw - 1 to 0xFFFFFFFF at the bottom.
    const SensorFields wide{
        .property = "Level", .unit = "%", .a = 0, .b = 1, .width = 32, .preconversion = 2};
    const SensorFields thermistor{
        .type = 2, .a = 10000, .b = static_cast<float>(kInf), .preconversion = 3};
    // At raw 128 the fraction is 128 / 256 = 0.5, where this sensor and the one with an infinite
    // second coefficient must give the same temperature.
    const SensorFields bridged{.type = 2, .a = 10000, .b = 10000, .preconversion = 3};
    // With preconversion 2, raw 255 reaches a fraction of exactly 1, which has no temperature.
    // With preconversion 3 it would stop at 255 / 256.
    const SensorFields thermistorFull{
        .type = 2, .a = 10000, .b = static_cast<float>(kInf), .preconversion = 2};
    struct Case {
        const char* what;
        SensorFields fields;
        std::uint32_t raw;
        bool alternate;
        int expected;
        // Rounded by the distance to the neighbouring readings: steps of 0.390625 round to 0.01,
        // so 4.1015625 becomes 4.10. For the alternate unit this is 10.5 × 1.8 + 32 = 50.9, while
        // the unrounded value stays in the sensor's own unit.
        double value = 0;  // rounded
        double unrounded = 0;
    };
    const Case cases[] = {
        {"linear, neighbours a whole unit apart", linear8, 10, false, 0, 10.5, 10.5},
        {"below", linear8, 9, false, 0, 9.5, 9.5},
        {"above", linear8, 11, false, 0, 11.5, 11.5},
        {"alternate unit", linear8, 10, true, 0, 50.9, 10.5},
        {"preconversion 1 rounds to the step", percent, 10, false, 0, 4.10, 4.1015625},
        {"preconversion 2", percent2, 10, false, 0, 3.92, 1000.0 / 255},
        {"preconversion 3", percent3, 10, false, 0, 3.91, 3.90625},
        {"32 bits at the top", wide, 0xFFFFFFFFu, false, 0, 1, 1},
        {"32 bits at the bottom", wide, 0, false, 0, 0, 0},
        {"thermistor", thermistor, 128, false, 0, 24.98, 24.97984},
        {"thermistor in a bridge", bridged, 128, false, 0, 24.98, 24.97984},
        {"thermistor at zero", thermistor, 0, false, kTransferMisc},
        {"thermistor at full scale", thermistorFull, 255, false, kTransferMisc},
        // A neighbour that cannot convert leaves the reading next to it alone.
        {"thermistor next to full scale", thermistorFull, 254, false, 0, -74.2, -74.1757313},
        {"thermistor next to zero", thermistorFull, 1, false, 0, 244.0, 244.0157651},
        {"thermistor of a negative resistance", SensorFields{.type = 2, .a = -10000, .b = 0}, 128,
         false, kTransferMisc},
        {"preconversion 4", SensorFields{.preconversion = 4}, 10, false,
         kTransferUnknownPreconversion},
        {"preconversion 0", SensorFields{.preconversion = 0}, 10, false,
         kTransferUnknownPreconversion},
        {"block type 3", SensorFields{.type = 3}, 10, false, kTransferUnknownFunction},
        {"block type 0", SensorFields{.type = 0}, 10, false, kTransferUnknownFunction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LXLite s = Sensor(c.fields);
        // A value that no case produces, so the checks after a refusal can tell that the outputs
        // were left untouched.
        double value = -1234.5;
        double unrounded = -1234.5;
        EXPECT_EQ(s.ConvertRaw(c.raw, value, c.alternate), c.expected);
        EXPECT_EQ(s.ConvertRawUnrounded(c.raw, unrounded), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(value, -1234.5);
            EXPECT_EQ(unrounded, -1234.5);
            continue;
        }
        EXPECT_NEAR(value, c.value, 1e-9);
        EXPECT_NEAR(unrounded, c.unrounded, 1e-6);
    }
}

TEST(SensorDescriptorTest, RefusesABlockOtherThanTwoCoefficients) {
    // Three floats make a block of 12 bytes with a matching length byte, so the parse accepts it.
    // The number of coefficients is judged on conversion.
    const TagList tags =
        Set(SensorTags({}), 28, TransferBody("Temperature", "*C", 1, Floats({0, 256, 1})));
    const LXLite s = Sensor(tags);
    double value = 0;
    EXPECT_EQ(s.ConvertRaw(10, value, false), kTransferMisc);
}

TEST(SensorDescriptorTest, RoundingStep) {
    struct Case {
        // Empty when the neighbouring reading does not exist or cannot be converted.
        std::optional<double> lower;
        double value;
        std::optional<double> upper;
        double expected;
    };
    // The step is a tenth of the power of ten at or below the smaller distance: 0.5 lies above 0.1
    // and gives 0.01, 1 gives 0.1 and 0.03 gives 0.001. It is capped at 0.1, and without a usable
    // distance it is 0.00001.
    const Case cases[] = {
        {20.0, 20.5, 21.0, 0.01},
        {9.5, 10.5, 11.5, 0.1},
        {std::nullopt, 10.5, 11.5, 0.1},
        {10.45, 10.5, std::nullopt, 0.001},
        {std::nullopt, 10.5, std::nullopt, 0.00001},
        {5, 5, 5, 0.00001},
        {5, 5, 7, 0.1},       // the smaller distance is 0: the larger counts
        {0, 500, 1000, 0.1},  // never coarser than a tenth
        {1, 1.03, 1.09, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The tolerance scales with the step, because the expected steps run from 0.1 down to
        // 0.00001.
        EXPECT_NEAR(LXLite::RoundingStep(c.lower, c.value, c.upper), c.expected, c.expected * 1e-9);
    }
}

TEST(SensorDescriptorTest, DewPoint) {
    struct Case {
        double t;
        double rh;
        double expected;
    };
    // Negative humidity gives the same result as zero. At 100 % the formula comes close to the air
    // temperature without meeting it exactly.
    const Case cases[] = {
        {25, 50, 13.8743893},
        {0, 100, -0.0049801},
        {25, 0, -92.5940753},  // no humidity still gives a number
        {25, -5, -92.5940753},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rh);
        EXPECT_NEAR(LXAuxList::DewPoint(c.t, c.rh), c.expected, 1e-6);
    }
}

TEST(SensorDescriptorTest, BuiltInConversions) {
    const LXAuxList list;
    // Twelve conversions with one input, listed below, and the two dew points at 12 and 13. The
    // assertion also guards the fixed indexes that follow.
    ASSERT_EQ(list.GetConversionCount(), 14);
    // The table says "MPH" where the sensor's own alternate unit says "mph".
    EXPECT_EQ(list.GetConversion(3).unit, "MPH");
    EXPECT_EQ(list.GetConversion(11).unit, "in");
    EXPECT_EQ(list.GetConversion(12).inputCount, 2);
    EXPECT_EQ(list.GetConversion(13).unit, "*F");

    // What each one-input series shows for a reading of 10 in the sensor's own unit.
    const struct {
        const char* property;
        const char* from;
        const char* to;
        double value;
    } cases[] = {
        {"Temperature", "*C", "*F", 50},        {"Wind Speed", "m/s", "KPH", 36},
        {"Gust Speed", "m/s", "KPH", 36},       {"Wind Speed", "m/s", "MPH", 22.369},
        {"Gust Speed", "m/s", "MPH", 22.369},   {"Wind Speed", "m/s", "Knots", 19.438},
        {"Gust Speed", "m/s", "Knots", 19.438}, {"Pressure", "mbar", "in Hg", 0.295},
        {"Pressure", "mbar", "mm Hg", 7.5006},  {"Pressure", "mbar", "Pascals", 1000},
        {"Pressure", "mbar", "KPascals", 1},    {"Rain", "mm", "in", 0.3937007874015748},
    };
    // The values are plain factors that can be checked by hand: 10 m/s × 3.6 = 36 KPH, 10 mbar ×
    // 100 = 1000 Pascals, 10 mm / 25.4 = 0.3937 in.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " in " + c.to);
        const LXAuxEntry* entry = nullptr;
        for (int i = 0; i < list.GetConversionCount(); ++i) {
            const LXAuxEntry& e = list.GetConversion(i);
            if (e.inputCount == 1 && e.inputs[0].property == c.property &&
                e.inputs[0].unit == c.from && e.unit == c.to)
                entry = &e;
        }
        // The search leaves a null pointer when nothing matches, so the test has to end here
        // before the entry is used.
        ASSERT_NE(entry, nullptr);
        const double x = 10;
        double v = 0;
        ASSERT_EQ(entry->Convert({&x, 1}, v), 0);
        EXPECT_NEAR(v, c.value, 1e-9);
    }
}

// The part of an LXAuxEntry that can be compared: what is shown, and the indexes of the sensors
// that feed it, in input order.
struct Series {
    std::string property;
    std::string unit;
    std::vector<int> sensors;
    bool operator==(const Series&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and prints readable series when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Series& s) {
    os << s.property << " / " << s.unit << " of";
    for (int i : s.sensors) os << ' ' << i;
    return os;
}

std::vector<Series> SeriesOf(const LXAuxList& list) {
    std::vector<Series> out;
    for (int i = 0; i < list.GetSeriesCount(); ++i) {
        const LXAuxEntry& e = list.GetSeries(i);
        Series s{e.property, e.unit, {}};
        // Just the first inputCount inputs are in use; the remaining slots of the array must not
        // enter the comparison.
        for (int k = 0; k < e.inputCount; ++k) s.sensors.push_back(e.inputs[k].sensor);
        out.push_back(s);
    }
    return out;
}

std::vector<LXLite> Sensors(std::initializer_list<std::pair<const char*, const char*>> kinds) {
    std::vector<LXLite> sensors;
    for (const auto& [property, unit] : kinds) {
        sensors.push_back(Sensor(SensorFields{.property = property, .unit = unit}));
    }
    return sensors;
}

TEST(SensorDescriptorTest, SeriesOfAFile) {
    struct Case {
        const char* what;
        std::vector<LXLite> sensors;
        std::vector<Series> expected;
    };
    // Each sensor gives its own series first, then the conversions that start with it, in table
    // order. Further inputs are sought among later sensors, so humidity followed by temperature
    // forms no dew point. The placeholder still gets a series although it is not valid.
    const Case cases[] = {
        {"temperature then humidity",
         Sensors({{"Temperature", "*C"}, {"RH", "%"}}),
         {{"Temperature", "*C", {0}},
          {"Temperature", "*F", {0}},
          {"Dew Point", "*C", {0, 1}},
          {"Dew Point", "*F", {0, 1}},
          {"RH", "%", {1}}}},
        {"humidity then temperature",
         Sensors({{"RH", "%"}, {"Temperature", "*C"}}),
         {{"RH", "%", {0}}, {"Temperature", "*C", {1}}, {"Temperature", "*F", {1}}}},
        {"temperature last",
         Sensors({{"Temperature", "*C"}}),
         {{"Temperature", "*C", {0}}, {"Temperature", "*F", {0}}}},
        {"wind",
         Sensors({{"Wind Speed", "m/s"}}),
         {{"Wind Speed", "m/s", {0}},
          {"Wind Speed", "KPH", {0}},
          {"Wind Speed", "MPH", {0}},
          {"Wind Speed", "Knots", {0}}}},
        {"case matters",
         Sensors({{"temperature", "*C"}, {"RH", "%"}}),
         {{"temperature", "*C", {0}}, {"RH", "%", {1}}}},
        {"no sensors", {}, {}},
        {"placeholder", {LXLite::MakePlaceholder()}, {{"No Sensors Found", "N/A", {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LXAuxList list;
        // With no sensors, data() may be null; the count of 0 goes with it.
        list.AddSensorConversions(c.sensors.data(), static_cast<int>(c.sensors.size()));
        EXPECT_EQ(SeriesOf(list), c.expected);
    }
}

TEST(SensorDescriptorTest, SeriesConvertTheirInputs) {
    const std::vector<LXLite> sensors = Sensors({{"Temperature", "*C"}, {"RH", "%"}});
    LXAuxList list;
    list.AddSensorConversions(sensors.data(), 2);
    // Temperature in *C and *F, the dew point in both, then RH. The indexes below rely on this
    // order.
    ASSERT_EQ(list.GetSeriesCount(), 5);
    const double t = 25;
    const double rh = 50;
    const double both[] = {t, rh};
    double v = 0;
    ASSERT_EQ(list.GetSeries(0).Convert({&t, 1}, v), 0);
    EXPECT_EQ(v, 25);
    ASSERT_EQ(list.GetSeries(1).Convert({&t, 1}, v), 0);
    EXPECT_DOUBLE_EQ(v, 77);
    ASSERT_EQ(list.GetSeries(2).Convert(both, v), 0);
    EXPECT_NEAR(v, 13.8743893, 1e-6);
    ASSERT_EQ(list.GetSeries(3).Convert(both, v), 0);
    // The dew point of the previous check in *F: 13.8743893 × 1.8 + 32 = 56.9739007.
    EXPECT_NEAR(v, 56.9739007, 1e-6);

    v = -1;
    // One value for a conversion of two inputs is refused, and the output keeps what it held.
    EXPECT_EQ(list.GetSeries(2).Convert({&t, 1}, v), kTransferMisc);
    EXPECT_EQ(v, -1);
}

TEST(SensorDescriptorTest, ConversionsOfMoreInputs) {
    LXAuxList list;
    LXAuxEntry sum;
    sum.property = "Total";
    sum.unit = "mm";
    sum.inputCount = 3;
    // All three inputs ask for the same kind of sensor, so each must be given a different one.
    for (int k = 0; k < 3; ++k) sum.inputs[k] = {"Rain", "mm"};
    sum.conversion = [](std::span<const double> x) { return x[0] + x[1] + x[2]; };
    // New conversions have to be in the table before the sensors are added, because the series are
    // formed from it at that point.
    list.AddEntry(sum);
    list.AddUnitEntry("Level", "%", "Level", "ratio", [](double) { return kInf; });

    const std::vector<LXLite> sensors =
        Sensors({{"Rain", "mm"}, {"Rain", "mm"}, {"Rain", "mm"}, {"Level", "%"}});
    list.AddSensorConversions(sensors.data(), 4);
    // The total forms once, at sensor 0. Sensor 1 has one Rain sensor after it and sensor 2 has
    // none, too few for three inputs. It follows "in" because added conversions come after the
    // built-in ones.
    const std::vector<Series> expected = {
        {"Rain", "mm", {0}}, {"Rain", "in", {0}}, {"Total", "mm", {0, 1, 2}},
        {"Rain", "mm", {1}}, {"Rain", "in", {1}}, {"Rain", "mm", {2}},
        {"Rain", "in", {2}}, {"Level", "%", {3}}, {"Level", "ratio", {3}},
    };
    EXPECT_EQ(SeriesOf(list), expected);

    const double x[] = {1, 2, 3.5};
    double v = 0;
    ASSERT_EQ(list.GetSeries(2).Convert(x, v), 0);
    EXPECT_EQ(v, 6.5);
    v = -1;
    // This conversion returns infinity, which is reported as a failure and not passed on as a
    // value.
    EXPECT_EQ(list.GetSeries(8).Convert({x, 1}, v), kTransferMisc);
    EXPECT_EQ(v, -1);
}

// Each list stops at its limit rather than growing.
TEST(SensorDescriptorTest, ListsStopAtTheirLimit) {
    // Each of these sensors yields two series, so 60 of them ask for 120.
    const std::vector<LXLite> sensors(60, Sensor(SensorFields{}));
    LXAuxList list;
    list.AddSensorConversions(sensors.data(), 60);
    ASSERT_EQ(list.GetSeriesCount(), LXAuxList::kMaxEntries);
    const Series last = SeriesOf(list).back();
    // With two series per sensor, sensor 49 in *F is series number 100, where the list is full.
    // Sensors 50 to 59 get none.
    EXPECT_EQ(last, (Series{"Temperature", "*F", {49}}));

    // These come on top of the 14 built-in conversions; those beyond the limit are dropped without
    // an error.
    for (int i = 0; i < 200; ++i) list.AddUnitEntry("A", "x", "A", "y", [](double v) { return v; });
    EXPECT_EQ(list.GetConversionCount(), LXAuxList::kMaxEntries);
}

TEST(SensorDescriptorTest, Placeholder) {
    const LXLite s = LXLite::MakePlaceholder();
    EXPECT_EQ(s.GetProperty(), "No Sensors Found");
    EXPECT_EQ(s.GetUnit(), "N/A");
    // A width of 56 lies outside the 1 to 32 that parsing accepts, so no parsed sensor can have
    // it.
    EXPECT_EQ(s.GetBitWidth(), 56);
    EXPECT_FALSE(s.IsValid());
    EXPECT_TRUE(s.IsPlaceholder());
    double v = -1;
    EXPECT_NE(s.ConvertRaw(0, v, false), 0);
    EXPECT_EQ(v, -1);
}

}  // namespace
}  // namespace pallix
