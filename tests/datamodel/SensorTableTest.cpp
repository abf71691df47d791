/*
 * Parses compact byte descriptions of sensor channels and checks which sensors, choices and
 * measurements come out, and how inputs are evaluated. A description lists a version, a
 * measurement group and one reference per channel, followed by the items it defines for itself.
 * Parse combines these with the channel settings passed alongside, so the same bytes can give
 * different measurements. OwnItems supplies one rich description, used whole in one test and cut
 * at each length in another. A refused description leaves the table empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/SensorTable.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The selectable flag changes how the channel's byte is read: 0x81 names built-in sensor 1 for a
// fixed channel and built-in choice group 1 for a selectable one. The code then picks the member
// of that group.
SensorChannelInput Logged(bool selectable = false, std::uint16_t code = 0) {
    return {.available = true, .logged = true, .selectable = selectable, .sensorCode = code};
}

Bytes Floats(std::initializer_list<float> values) {
    Bytes bytes;
    for (float v : values) {
        std::uint8_t b[4];
        PutFloatBE(v, b);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The part of a measurement that the tests compare; the order of inputs counts.
struct Listed {
    std::string name, units;
    std::vector<int> inputs;
    bool operator==(const Listed&) const = default;
};

std::vector<Listed> List(const SensorTable& table) {
    std::vector<Listed> list;
    for (int m = 0; m < table.GetMeasurementCount(); ++m)
        list.push_back({table.GetMeasurementName(m), table.GetMeasurementUnits(m),
                        table.GetMeasurement(m)->inputChannels});
    return list;
}

// Carries an item of every kind of its own, and each two-byte encoding once:
//   channel 0 chooses from its own group {built-in Temperature, own sensor 0};
//   channel 1 is fixed on own sensor 1, a CO cell;
//   the own measurement group lists an own definition (°F of own sensor 0's type) and
//   built-in definition 22 (CO ppm).
Bytes OwnItems() {
    // In a reference the high bit marks a built-in item, so 0x96 is built-in 22 and 0x00 is own
    // item 0; 0xC0 0x17 is the long form of built-in 23. In a plain number a high bit starts a
    // two-byte form, so 0x80 0x24 is 36. The header counts just the own definitions. No count
    // stands before the own sensors or texts, so references and items must be kept in step when
    // this is changed.
    return Cat({
        {0x01, 0x01, 0x00},  // version 1, one own definition, own measurement group
        {0x00, 0x01},        // channel 0: own group 0; channel 1: own sensor 1
        {0x02, 0x81, 0x00},  // own group 0: built-in sensor 1, own sensor 0
        // own sensor 0: type 36 as a two-byte number, own name 0, built-in part number 0
        {0x80, 0x24, 0x00, 0x80, 0x0C},
        Floats({0.0f, 100.0f, 0.5f}),
        // own sensor 1: type 37, built-in name 23 as a two-byte reference, own part number 0
        {0x25, 0xC0, 0x17, 0x00, 0x0C},
        Floats({0.0f, 125.0f, 0.1f}),
        {'P', 'r', 'o', 'b', 'e', ' ', 'X', 0},  // own sensor name
        {'P', 'N', '-', '7', 0},                 // own part number
        {0x02, 0x00, 0x96},                      // own measurement group
        // own definition 0: one input of type 36, own name 0, own unit 0, routine 13, no data
        {0x01, 0x24, 0x00, 0x00, 0x0D, 0x00},
        {'P', 'r', 'o', 'b', 'e', 0},  // own measurement name
        {'*', 'F', 0},                 // own unit
    });
}

TEST(SensorTable, BatteryDescription) {
    SensorTable table;
    const SensorChannelInput battery = Logged();
    ASSERT_EQ(table.ParseBuiltIn(SensorTable::kBatteryDescription, {&battery, 1}, 1), 0);
    EXPECT_EQ(table.GetBytesUsed(), 6u);
    EXPECT_EQ(table.GetChannelCount(), 1);
    ASSERT_EQ(table.GetMeasurementCount(), 1);
    EXPECT_EQ(table.GetMeasurementName(0), "Battery");
    EXPECT_EQ(table.GetMeasurementUnits(0), "%");
    const SensorTable::Measurement& m = *table.GetMeasurement(0);
    EXPECT_EQ(m.function, 6u);
    EXPECT_EQ(m.params, Floats({-587.0f, 527.0f, 1.0f}));
    EXPECT_EQ(m.inputChannels, std::vector<int>{0});
    EXPECT_EQ(table.GetChoiceName(0, 0), "Onboard Battery");
    // -587 + 1114 × input / 65536 to whole percent.
    for (auto [input, level] : {std::pair{32640, -32.f}, {65408, 525.f}, {40000, 93.f}}) {
        // The factor 1114 is 527 + 587. Input 40000 gives -587 + 679.93 = 92.93, rounded to 93.
        // Results below 0 or above 100 are returned as they are.
        float value = 0;
        const auto in = static_cast<std::uint16_t>(input);
        EXPECT_EQ(table.Evaluate(0, {&in, 1}, value), 0);
        EXPECT_EQ(value, level) << input;
    }
    // A failed parse also clears the measurements of the successful one before it.
    EXPECT_EQ(table.ParseBuiltIn(8, {&battery, 1}, 1), SensorTable::kDescriptionError);
    EXPECT_EQ(table.GetMeasurementCount(), 0);
}

TEST(SensorTable, TemperatureThenHumidityGiveTheirMeasurementsInCandidateOrder) {
    SensorTable table;
    const SensorChannelInput channels[] = {Logged(), Logged()};
    // Version 1, no own definitions, built-in measurement group 1, then built-in sensors 1 and 2
    // for the two channels.
    ASSERT_EQ(table.Parse(Bytes{0x01, 0x00, 0x81, 0x81, 0x82}, channels, 1), 0);
    // Sorted by the first input channel, then by the order of definitions in the group. This is
    // why "Uncomp RH", which needs channel 1 alone, comes after the pairs that start at channel 0.
    const std::vector<Listed> expected = {
        {"Temperature", "*F", {0}},  {"Temperature", "*C", {0}},  {"RH", "%", {0, 1}},
        {"Dew Point", "*F", {0, 1}}, {"Dew Point", "*C", {0, 1}}, {"Abs Humidity", "gm/M3", {0, 1}},
        {"Uncomp RH", "%", {1}},
    };
    EXPECT_EQ(List(table), expected);
    // Sensor blocks in input order, then the definition's own byte: thermistor (13),
    // humidity resolution (4) and the dew point's °F mode.
    EXPECT_EQ(table.GetMeasurement(3)->params,
              Cat({Floats({10000.0f, 0.0f, 0.01f}), {0}, Floats({0.1f}), {1}}));
    // Measurement 2 is RH, which takes the temperature channel as its first input; measurement 0
    // is the temperature alone.
    EXPECT_TRUE(table.MeasurementUsesChannel(2, 1));
    EXPECT_FALSE(table.MeasurementUsesChannel(0, 1));
}

TEST(SensorTable, APairFormsOnlyBeforeTheNextChannelOfTheFirstType) {
    struct Case {
        const char* what;
        Bytes description;
        std::vector<SensorChannelInput> channels;
        std::vector<Listed> expected;
    };
    // Available but not logged, which is enough to keep the channel out of the measurements.
    const SensorChannelInput off{.available = true};
    // For a pair, the search goes forward from the first channel and ends at the next logged
    // channel of that same type. With temperatures on 0 and 1 and humidity on 2, the pairs are {1,
    // 2} and not {0, 2}. If channel 1 is not logged, it no longer stands in the way and {0, 2}
    // forms.
    const Case cases[] = {
        {"a second temperature channel stops the walk",
         {0x01, 0x00, 0x81, 0x81, 0x81, 0x82},
         {Logged(), Logged(), Logged()},
         {{"Temperature", "*F", {0}},
          {"Temperature", "*C", {0}},
          {"Temperature", "*F", {1}},
          {"Temperature", "*C", {1}},
          {"RH", "%", {1, 2}},
          {"Dew Point", "*F", {1, 2}},
          {"Dew Point", "*C", {1, 2}},
          {"Abs Humidity", "gm/M3", {1, 2}},
          {"Uncomp RH", "%", {2}}}},
        {"other sensors are passed over",
         {0x01, 0x00, 0x81, 0x81, 0x84, 0x82},
         {Logged(), Logged(), Logged()},
         {{"Temperature", "*F", {0}},
          {"Temperature", "*C", {0}},
          {"RH", "%", {0, 2}},
          {"Dew Point", "*F", {0, 2}},
          {"Dew Point", "*C", {0, 2}},
          {"Abs Humidity", "gm/M3", {0, 2}},
          {"Voltage", "V", {1}},
          {"Uncomp RH", "%", {2}}}},
        {"a channel not logged neither forms nor stops",
         {0x01, 0x00, 0x81, 0x81, 0x81, 0x82},
         {Logged(), off, Logged()},
         {{"Temperature", "*F", {0}},
          {"Temperature", "*C", {0}},
          {"RH", "%", {0, 2}},
          {"Dew Point", "*F", {0, 2}},
          {"Dew Point", "*C", {0, 2}},
          {"Abs Humidity", "gm/M3", {0, 2}},
          {"Uncomp RH", "%", {2}}}},
        {"built-in group 0 selects nothing", {0x01, 0x00, 0x80, 0x81}, {Logged()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SensorTable table;
        ASSERT_EQ(table.Parse(c.description, c.channels, 1), 0);
        EXPECT_EQ(List(table), c.expected);
    }
}

TEST(SensorTable, ChoiceGroupResolvesTheStoredCode) {
    struct Case {
        std::uint16_t code;
        int index;
        const char* name;
    };
    // A code can be in the short form (0x88 is built-in 8) or the long form (0xC000 + 14 is
    // built-in 14). 0x82 names a built-in sensor outside the group and 0x05 an own sensor, so both
    // fall back to index 0.
    const Case cases[] = {
        {0x88, 1, "-40 F to +212 F"},
        {0x8F, 7, "4-20mA Input Cable"},
        {0xC000 + 14, 12, "0-600 Amp AC"},
        // Not in group 1: its first member.
        {0x82, 0, "Temperature"},
        {0x05, 0, "Temperature"},
        {0x1234, 0, "Temperature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SensorTable table;
        // Both channels are described by one byte each: 0x81 is choice group 1 here, because
        // channel 0 is selectable, and 0x84 is the fixed sensor 4.
        const SensorChannelInput channels[] = {Logged(true, c.code), Logged()};
        ASSERT_EQ(table.Parse(Bytes{0x01, 0x00, 0x81, 0x81, 0x84}, channels, 1), 0);
        EXPECT_EQ(table.GetChoiceCount(0), 13);
        EXPECT_EQ(table.GetChoiceIndex(0), c.index);
        EXPECT_EQ(table.GetChoiceName(0, c.index), c.name);
        EXPECT_EQ(table.GetChannelSensor(0)->name, c.name);
    }
    SensorTable table;
    const SensorChannelInput channels[] = {Logged(true, 0x88), Logged()};
    ASSERT_EQ(table.Parse(Bytes{0x01, 0x00, 0x81, 0x81, 0x84}, channels, 1), 0);
    // Group 1 in order: sensors 1, 8, 9, 16, 21, 17, 4, 15, 10 ...; out of range: the first.
    for (auto [k, code] :
         {std::pair{0, 0x81}, {2, 0x89}, {6, 0x84}, {12, 0x8E}, {13, 0x81}, {-1, 0x81}})
        EXPECT_EQ(table.GetChoiceCode(0, k), code) << k;
    // A fixed channel has one choice, its sensor.
    EXPECT_EQ(table.GetChoiceCount(1), 1);
    EXPECT_EQ(table.GetChoiceIndex(1), 0);
    // The choice index has no effect on a fixed channel: 5 still gives its sensor.
    EXPECT_EQ(table.GetChoiceCode(1, 5), 0x84);
    EXPECT_EQ(table.GetChoiceName(1, 0), "Voltage");
    EXPECT_EQ(table.GetChoicePartNumber(1, 0), "");
    // Beyond the channels: nothing, and no fault.
    EXPECT_EQ(table.GetChoiceCount(7), 1);
    EXPECT_EQ(table.GetChoiceName(-1, 0), "");
}

TEST(SensorTable, OwnItemsOfEveryKind) {
    const Bytes description = OwnItems();
    SensorTable table;
    // Code 0x00 is own sensor 0, the second member of the own group, hence choice index 1 below.
    const SensorChannelInput channels[] = {Logged(true, 0x00), Logged()};
    ASSERT_EQ(table.Parse(description, channels, 3), 0);
    // Equality shows that the parser consumed every item, the last text with its terminator
    // included.
    EXPECT_EQ(table.GetBytesUsed(), description.size());

    EXPECT_EQ(table.GetChoiceCount(0), 2);
    EXPECT_EQ(table.GetChoiceIndex(0), 1);
    EXPECT_EQ(table.GetChoiceName(0, 0), "Temperature");
    EXPECT_EQ(table.GetChoiceName(0, 1), "Probe X");
    EXPECT_EQ(table.GetChoiceCode(0, 0), 0x81);
    EXPECT_EQ(table.GetChoiceCode(0, 1), 0x00);
    EXPECT_EQ(table.GetChoiceName(1, 0), "CO 0-125");
    EXPECT_EQ(table.GetChoicePartNumber(1, 0), "PN-7");
    EXPECT_EQ(table.GetChannelSensor(0)->type, 36);

    const std::vector<Listed> expected = {{"Probe", "*F", {0}}, {"CO", "ppm", {1}}};
    EXPECT_EQ(List(table), expected);
    EXPECT_EQ(table.GetMeasurement(0)->params, Floats({0.0f, 100.0f, 0.5f}));
    // 50 °C in °F, to the half degree; 125 ppm × 40000 / 65536 to the tenth.
    for (auto [m, input, reading] : {std::tuple{0, 32768, 122.0f}, {1, 40000, 76.3f}}) {
        float value = 0;
        const auto in = static_cast<std::uint16_t>(input);
        EXPECT_EQ(table.Evaluate(m, {&in, 1}, value), 0);
        EXPECT_FLOAT_EQ(value, reading) << m;
    }
    float value = 0;
    // Two measurements exist, so index 2 is one past the last.
    EXPECT_EQ(table.Evaluate(2, {}, value), SensorTable::kDescriptionError);
}

TEST(SensorTable, EveryReadStopsAtTheDescriptionsEnd) {
    // A truncated copy on the heap: reading one byte past it is caught.
    const Bytes description = OwnItems();
    const SensorChannelInput channels[] = {Logged(true, 0x00), Logged()};
    // Starts with no bytes at all and ends one byte short of the whole, so each item is cut at
    // least once.
    for (std::size_t n = 0; n < description.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes cut(description.begin(), description.begin() + static_cast<long>(n));
        SensorTable table;
        EXPECT_EQ(table.Parse(cut, channels, 1), SensorTable::kDescriptionError);
        // What was read before the cut must not remain: neither channels nor measurements.
        EXPECT_EQ(table.GetMeasurementCount(), 0);
        EXPECT_EQ(table.GetChannelCount(), 0);
    }
}

TEST(SensorTable, RefusedDescriptions) {
    struct Case {
        const char* what;
        Bytes description;
        int code;
        bool secondChooses = false;  // channel 1 refers to a choice group
    };
    // A block of 13 bytes, three floats and one more, which is why the rows using it give 0x0D as
    // the length.
    const Bytes thermistor = Cat({Floats({10000.0f, 0.0f, 0.01f}), {0}});
    // A version that is not supported gives 29, a fault in the contents 28. Several rows sit just
    // past a limit: built-in definition 22 is accepted in OwnItems and 23 is refused here, and
    // with one own definition index 1 is already too high. The last three rows differ in the
    // routine byte (0x07, 0x04, 0x0C) and are refused for the measurement that their own
    // definition forms.
    const Case cases[] = {
        {"version 4", {0x04, 0x00, 0x81, 0x81, 0x81}, 29},
        {"version 4 as a two-byte number", {0x80, 0x04, 0x00, 0x81, 0x81, 0x81}, 29},
        {"selector built-in 2", {0x01, 0x00, 0x82, 0x81, 0x81}, 28},
        {"selector own 1", {0x01, 0x00, 0x01, 0x81, 0x81}, 28},
        {"fixed channel on built-in sensor 0", {0x01, 0x00, 0x81, 0x80, 0x81}, 28},
        {"fixed channel on built-in sensor 22", {0x01, 0x00, 0x81, 0x96, 0x81}, 28},
        {"fixed channel on built-in sensor 22, long form",
         {0x01, 0x00, 0x81, 0xC0, 0x16, 0x81},
         28},
        {"choice group built-in 2", {0x01, 0x00, 0x81, 0x81, 0x82}, 28, true},
        {"own group member built-in 22", {0x01, 0x00, 0x81, 0x81, 0x00, 0x01, 0x96}, 28, true},
        {"own group without members", {0x01, 0x00, 0x81, 0x81, 0x00, 0x00}, 28, true},
        {"own sensor name built-in 26",
         Cat({{0x01, 0x00, 0x81, 0x00, 0x81, 0x01, 0x9A, 0x80, 0x0D}, thermistor}), 28},
        {"own sensor part number built-in 19",
         Cat({{0x01, 0x00, 0x81, 0x00, 0x81, 0x01, 0x81, 0x93, 0x0D}, thermistor}), 28},
        {"own sensor block longer than the bytes",
         {0x01, 0x00, 0x81, 0x00, 0x81, 0x01, 0x81, 0x80, 0xFF, 0xFF, 0x00},
         28},
        {"own text without its terminator",
         Cat({{0x01, 0x00, 0x81, 0x00, 0x81, 0x01, 0x00, 0x80, 0x0D}, thermistor, {'A', 'B'}}), 28},
        {"own group lists own definition 1 of 1",
         {0x01, 0x01, 0x00, 0x81, 0x81, 0x01, 0x01, 0x01, 0x01, 0x81, 0x81, 0x02, 0x01, 0x01},
         28},
        {"own group lists built-in definition 23", {0x01, 0x00, 0x00, 0x81, 0x81, 0x01, 0x97}, 28},
        {"own definition name built-in 13",
         {0x01, 0x01, 0x81, 0x81, 0x81, 0x01, 0x01, 0x8D, 0x81, 0x02, 0x01, 0x01},
         28},
        {"own definition unit built-in 10",
         {0x01, 0x01, 0x81, 0x81, 0x81, 0x01, 0x01, 0x81, 0x8A, 0x02, 0x01, 0x01},
         28},
        {"a formed measurement without a routine",
         {0x01, 0x01, 0x81, 0x81, 0x81, 0x01, 0x01, 0x81, 0x81, 0x07, 0x00},
         28},
        {"a formed measurement whose routine takes two inputs",
         {0x01, 0x01, 0x81, 0x81, 0x81, 0x01, 0x01, 0x81, 0x81, 0x04, 0x00},
         28},
        {"a formed measurement with too few parameter bytes",
         {0x01, 0x01, 0x81, 0x81, 0x81, 0x01, 0x01, 0x81, 0x81, 0x0C, 0x00},
         28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SensorTable table;
        // Channel 0 is fixed in each row. Channel 1 becomes selectable where a row tests choice
        // groups, so its byte is then read as a group.
        const SensorChannelInput channels[] = {Logged(), Logged(c.secondChooses, 0x81)};
        EXPECT_EQ(table.Parse(c.description, channels, 1), c.code);
        EXPECT_EQ(table.GetMeasurementCount(), 0);
    }
    SensorTable table;
    const SensorChannelInput one = Logged();
    EXPECT_EQ(table.Parse(Bytes{0x01, 0x00, 0x81, 0x81}, {&one, 1}, 4), 29);
    EXPECT_EQ(table.Parse(Bytes{0x03, 0x00, 0x81, 0x81}, {&one, 1}, 3), 0);
}

TEST(SensorTable, AvailableAndSelectedFollowTheInputChannels) {
    SensorTable table;
    // The second channel is logged but not available: the internal channel's case.
    const SensorChannelInput channels[] = {Logged(), {.logged = true}};
    ASSERT_EQ(table.Parse(Bytes{0x01, 0x00, 0x81, 0x81, 0x82}, channels, 1), 0);
    ASSERT_EQ(table.GetMeasurementCount(), 7);
    // Selection follows logged and availability follows available, for all inputs of a
    // measurement. Measurements 0 and 1 use channel 0 alone and are available; 2 to 6 use channel
    // 1 and are not, yet all seven are selected.
    for (int m = 0; m < 7; ++m) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(table.IsMeasurementSelected(m));
        EXPECT_EQ(table.IsMeasurementAvailable(m), !table.MeasurementUsesChannel(m, 1));
    }
    // An index on either side of the range answers false.
    EXPECT_FALSE(table.IsMeasurementAvailable(7));
    EXPECT_FALSE(table.IsMeasurementSelected(-1));
}

}  // namespace
}  // namespace pallix
