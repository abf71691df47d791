/*
 * Checks the text dump of logger memories against golden files. Builders assemble each image in
 * code, Dump runs it through the dump tool and returns text and code together, and one loop
 * compares both with the table's entry. The table mixes classic, time stamp, plus and tagged
 * images with two that are refused, whose text is compared as well. Time zone and language state
 * are fixed by the test, since the output must not depend on the machine or on the image dumped
 * before.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "datamodel/LiteLanguage.h"
#include "datamodel/TimeStampFile.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/Golden.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"
#include "tools/DtfDump.h"

namespace pallix {
namespace {

// Temp in *C from a raw byte: (raw - 40) / 2 with one decimal; a battery label in
// the second section.
const std::vector<std::uint8_t> kProgram = {
    0x88, 'T',  'e',  'm',        'p' | 0x80, 0x9A,       0x01,       0x8E, 0x00,
    0x28, 0x90, 0x00, 0x05,       0x89,       '*',        'C' | 0x80, 0xFF, 0x88,
    'B',  'a',  't',  't' | 0x80, 0x89,       'V' | 0x80, 0xFF};

// Shortens the table's record lists; the state is left out where it is false.
std::uint32_t Record(std::uint32_t ticks, bool state = false) {
    return test::TimeStampImage::Record(ticks, state);
}

// The text and the code the dump returns, which dtfdump's exit status follows.
std::pair<std::string, int> Dump(const std::vector<std::uint8_t>& bytes) {
    std::ostringstream out;
    // The dump has to run in its own statement: braces evaluate left to right, so inside the
    // return's list out.str() would be taken before anything was written.
    const int code = tools::DumpImage(bytes, out, 6);
    return {out.str(), code};
}

// Two sensors of a roof station, one wrapped memory with missing readings, notes and
// locations: every part of a tagged image that the dump shows.
std::vector<std::uint8_t> TaggedWeather() {
    // Both sensors carry the serial 904417 and differ by position, 1 and 2. The location "Mast"
    // below names serial and position, and so belongs to this one.
    test::TaggedSensor temperature;
    temperature.serial = 904417;
    temperature.position = 1;
    const test::TaggedSensor humidity = test::HumiditySensor(904417, 2);
    std::vector<test::TaggedImage::Record> records;
    // Raw values climb by 7 in the first column and 11 in the second, from 1300 and 700 up to 1377
    // and 821, so swapped columns or a shifted record would change the dump.
    for (std::uint32_t i = 0; i < 12; ++i) records.push_back({1300 + 7 * i, 700 + 11 * i});
    // Replaces the 744 that the ramp put there (700 + 11 * 4); the same record's temperature,
    // 1328, stays, so one record has a reading and a gap side by side.
    records[4][1] = 1022;  // missing
    return test::TaggedImage()
        .Serial(904417)
        .ProductName("Weather Station")
        .PartNumber("W12-002")
        .Deployment(3)
        .Description("Roof")
        .Interval(600)
        .FirstSampleTime(test::TaggedImage::TagTime(2026, 11, 2, 13, 0, 0))
        .TimeZone(-300)
        .WrapOn()
        .DataStart(1000)
        .Sensors({temperature, humidity})
        .SensorLocation(904417, 1, "Mast")
        .Notes("North side")
        .Records(records)
        .Build();
}

TEST(DtfDump, HandMadeImages) {
    // Holds for the whole test, so that local times in the golden files come out the same on a
    // machine set to another zone.
    test::TzGuard tz(test::kEastern);
    struct Case {
        // Name of the golden file, also printed on a failure to tell which entry it was.
        const char* golden;
        std::vector<std::uint8_t> bytes;
        int code = 0;  // the refusal code, 0 for an image that was read
    };
    // Launched 2024-03-10 01:59:00 EST, 60 s before the change to daylight time.
    const std::uint32_t launch = 1710053940 - 315550800;
    // Values are chosen so that the output can be worked out by hand. With kProgram, the raw
    // samples 40, 41 and 60 stand for 0.0, 0.5 and 10.0 *C. In the plus image the mask 0b1011 has
    // bits 0, 1 and 3 set, hence three values in each record, and a change to the mask needs a
    // matching change to the records. The refused entries give their code as the last value: 7 for
    // the broken checksum and 1201 for the eight-byte tagged image.
    const Case cases[] = {
        {"dtfdump_vexo.txt", test::ClassicImage(1)
                                 .Serial(4100123)
                                 .Version(3)
                                 .Model("Vexo Temp 2K")
                                 .Description("Walk-in cooler")
                                 .Program(kProgram)
                                 .StoredInterval(61)
                                 .LaunchSeconds(launch)
                                 .Samples({40, 41, 60, 255, 1})
                                 .Build()},
        {"dtfdump_lurkit_wrapped.txt", test::ClassicImage(5)
                                           .Serial(77)
                                           .Model("Lurkit Optic")
                                           .Description("Truck 12")
                                           .Program(kProgram)
                                           .StoredInterval(20)
                                           .LaunchSeconds(launch)
                                           .StartDelay(4)
                                           .Alarms(200, 10)
                                           .Wrapped(2, 2040)
                                           .Build()},
        {"dtfdump_refused.txt", test::ClassicImage(2).Samples({1}).BreakChecksum().Build(), 7},
        {"dtfdump_state.txt",
         test::TimeStampImage(6)
             .Serial(600123)
             .Model("M29 State")
             .Description("Freezer door")
             .Deployment(7)
             .LaunchSeconds(launch)
             .StatusFlags(TimeStampFile::kStealthFlag)  // and not wrapped
             .OpenText("Open")
             .CloseText("Closed")
             .Records({Record(0), Record(61, true), Record(7300), Record(7301, true)})
             .Build()},
        {"dtfdump_event.txt",
         test::TimeStampImage(7)
             .Serial(700456)
             .Model("Event Rain")
             .Description("Rain gauge")
             .LaunchSeconds(launch)
             .EventName("Tip")
             .EventValue(0.25f)
             .Lockout(4)
             .Records({Record(0), Record(10, true), Record(11, true), Record(200, true)})
             .Build()},
        {"dtfdump_plus.txt", test::PlusImage()
                                 .Serial(4100777)
                                 .Model("M41 Four Port")
                                 .Description("Server room")
                                 .Deployment(3)
                                 .PresentPorts(0b1011)
                                 .LoggedPorts(0b1011)
                                 .SelectSensorFlags(0b0001)
                                 .SensorCode(0, 0x88)
                                 .Interval(120)
                                 .LaunchSeconds(launch)
                                 .Records({{120, 140, 64},
                                           {121, 150, 66},
                                           {119, 160, 70},
                                           {118, 170, 74},
                                           {117, 180, 78},
                                           {116, 190, 82},
                                           {115, 200, 86},
                                           {114, 210, 90},
                                           {113, 220, 94},
                                           {112, 230, 98},
                                           {111, 240, 102},
                                           {110, 250, 106},
                                           {109, 1, 110}})
                                 .Build()},
        {"dtfdump_tagged_refused.txt", {'V', 'E', 'X', 'O', 1, 2, 3, 4}, 1201},
        {"dtfdump_tagged.txt", TaggedWeather()},
        {"dtfdump_tagged_applet.txt", test::TaggedImage::CresselFile().RampRecords(5).Build()},
    };
    for (const auto& c : cases) {
        // Language state outlives a dump, so it is reset before each image; otherwise a golden
        // text could depend on the order of the table.
        LiteLanguage::ResetState();
        const auto [text, code] = Dump(c.bytes);
        // The comparison returns an empty string on a match, so a mismatch prints what it
        // returned. EXPECT lets the loop go on, and one run reports all entries that differ.
        EXPECT_EQ(test::CompareWithGolden(c.golden, text), "") << c.golden;
        EXPECT_EQ(code, c.code) << c.golden;
    }
}

}  // namespace
}  // namespace pallix
