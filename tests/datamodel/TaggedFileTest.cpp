#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LoggerDatafile.h"
#include "datamodel/TagCatalogue.h"
#include "datamodel/TagStream.h"
#include "datamodel/TaggedFile.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::TaggedImage;
using test::TaggedSensor;
using Bytes = std::vector<std::uint8_t>;

constexpr double kMissing = TaggedFile::kMissingValue;

class TaggedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetTagCataloguePath(PALLIX_TAGLIST_FILE);
        ResetTagCatalogue();
    }
    void TearDown() override {
        SetTagCataloguePath({});
        ResetTagCatalogue();
    }
    static int Open(TaggedFile& file, const Bytes& bytes) {
        return file.SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data());
    }
    test::TzGuard tz_{test::kEastern};
};

// The default sensor: 12 bits, (r + 0.5) / 4096 across -40 to 85.
double Linear12(std::uint32_t raw) { return -40 + 125 * (raw + 0.5) / 4096; }

TaggedSensor Sensor(std::uint8_t width, std::uint8_t preconversion, std::uint32_t serial = 5001) {
    TaggedSensor s;
    s.bitWidth = width;
    s.preconversion = preconversion;
    s.serial = serial;
    s.a = 0;
    s.b = 100;
    return s;
}

// Records k = 0 … n - 1 of one sensor, each holding k + 1.
std::vector<TaggedImage::Record> Ramp(std::uint32_t n) {
    std::vector<TaggedImage::Record> records;
    for (std::uint32_t k = 0; k < n; ++k) records.push_back({k + 1});
    return records;
}

// What a table case opens and what it must find.
struct Case {
    const char* what;
    std::function<TaggedImage()> image;
    int code;
    std::uint32_t samples;
    // Raw fields of sample 0 and the last sample, sensor by sensor; empty to skip.
    std::vector<std::uint32_t> firstRaw = {};
    std::vector<std::uint32_t> lastRaw = {};
};

TEST_F(TaggedFileTest, ImagesOpenWithTheSamplesTheirMemoryHolds) {
    const Case cases[] = {
        {"no records: the end pattern at the data start", [] { return TaggedImage(); }, 0, 0},
        {"three records",
         [] {
             return TaggedImage().Records({{5}, {6}, {7}});
         },
         0,
         3,
         {5},
         {7}},
        {"full without an end pattern",
         [] { return TaggedImage().DataStart(1000).NoEndPattern().RampRecords(16); }, 0, 16},
        {"cut after its data as a readout saves it",
         [] { return TaggedImage().RampRecords(20).ReadoutCut(); }, 0, 20},
        {"cut inside its records: the whole ones count",
         [] {
             TaggedImage image;
             image.RampRecords(30).NoEndPattern();
             return image.Truncate(image.DataStart() + 15);
         },
         0, 10},
        {"wrapped once",
         [] { return TaggedImage().WrapOn().DataStart(1000).Records(Ramp(20)); },
         0,
         15,
         {6},
         {20}},
        {"wrapped with the end pattern straddling the area's end",
         [] {
             // 17-bit records in 192 bits: after 22 of them the end pattern runs over the
             // area's end into its start.
             return TaggedImage()
                 .WrapOn()
                 .DataStart(1000)
                 .Sensors({Sensor(17, 1)})
                 .Records(Ramp(22));
         },
         0,
         10,
         {13},
         {22}},
        {"wrapped with the pattern in the first slot after whole laps",
         [] {
             // 8-bit records fill 24 bytes exactly: 48 records end where they began.
             return TaggedImage()
                 .WrapOn()
                 .DataStart(1000)
                 .Sensors({Sensor(8, 1)})
                 .Records(Ramp(48));
         },
         0,
         23,
         {26},
         {48}},
        {"wrapped without its end pattern",
         [] {
             TaggedImage image;
             image.WrapOn().DataStart(1000).Records(Ramp(20));
             // Overwrite the end pattern's bytes: nothing says where the data ends.
             const auto bit = *image.EndPatternBit();
             return image.Poke(static_cast<std::uint32_t>(bit / 8), 0)
                 .Poke(static_cast<std::uint32_t>(bit / 8 + 1), 0);
         },
         kTagNoEndPattern, 0},
        {"wrapped but cut short",
         [] { return TaggedImage().WrapOn().DataStart(1000).Records(Ramp(20)).Truncate(1010); },
         kTagParseError, 0},
        {"a data area too small for one end pattern", [] { return TaggedImage().DataStart(1023); },
         0, 0},
        {"no sensors: a placeholder and no samples", [] { return TaggedImage().NoSensors(); }, 0,
         0},
        {"a sensor in the sensor area after the header's",
         [] {
             return TaggedImage().AreaSensor(Sensor(8, 2, 7002)).Records({{100, 50}});
         },
         0,
         1,
         {100, 50}},
        {"an absent sensor is skipped",
         [] {
             TaggedSensor absent = Sensor(8, 1, 7003);
             absent.present = 0;
             TaggedSensor here = Sensor(12, 1, 7004);
             here.present = 1;
             return TaggedImage().Sensors({absent, here}).Records({{77}});
         },
         0,
         1,
         {77}},
        {"truncated inside the header", [] { return TaggedImage().Truncate(40); }, kTagParseError,
         0},
        // Read on into the data area, whose end pattern is no terminator.
        {"a header without its terminator",
         [] { return TaggedImage().NoUserArea().NoTerminator(); }, kTagParseError, 0},
        {"a directory longer than its data", [] { return TaggedImage().DirLength(20, 200); },
         kTagParseError, 0},
        {"a data area past the image", [] { return TaggedImage().DataStart(5000); }, kTagParseError,
         0},
        {"no directory", [] { return TaggedImage().RemoveTag(29); }, kTagMissing, 0},
        {"a sensor without its bit width",
         [] {
             TaggedSensor s;
             s.omit = {32};
             return TaggedImage().Sensors({s});
         },
         kTagMissing, 0},
        {"a sensor of 33 bits", [] { return TaggedImage().Sensors({Sensor(33, 1)}); }, kTagMissing,
         0},
        {"a sensor area beyond the data area",
         [] { return TaggedImage().UserAreaEnd(900).DataStart(800); }, kTagBadSensorHeader, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaggedImage builder = c.image();
        TaggedFile file;
        ASSERT_EQ(Open(file, builder.Build()), c.code);
        if (c.code != 0) continue;
        EXPECT_EQ(file.GetSampleCount(), c.samples);
        for (std::size_t s = 0; s < c.firstRaw.size(); ++s)
            EXPECT_EQ(file.GetSensorRaw(0, static_cast<int>(s)), c.firstRaw[s]) << "sensor " << s;
        for (std::size_t s = 0; s < c.lastRaw.size(); ++s)
            EXPECT_EQ(file.GetSensorRaw(c.samples - 1, static_cast<int>(s)), c.lastRaw[s])
                << "sensor " << s;
    }
}

TEST_F(TaggedFileTest, EveryRecordKeepsTheTimeItWasWrittenAt) {
    // 20 records wrapped round 16 slots: the oldest kept is the sixth written.
    TaggedImage builder;
    builder.WrapOn().DataStart(1000).Interval(600).TimeZone(-300).Records(Ramp(20));
    builder.FirstSampleTime(TaggedImage::TagTime(2024, 1, 15, 12, 0, 0));
    TaggedFile file;
    ASSERT_EQ(Open(file, builder.Build()), 0);
    ASSERT_EQ(file.GetSampleCount(), 15u);
    const CalTime launch = TaggedImage::TagTime(2024, 1, 15, 12, 0, 0) + TagTimeEpoch;
    EXPECT_EQ(file.GetSampleUtcTime(0), launch + 5 * 600);
    EXPECT_EQ(file.GetSampleUtcTime(14), launch + 19 * 600);
    // Shown in the launch zone's clock: the computer (Eastern, 300 minutes west) shows
    // UTC - 5 h, which is what the logger's zone of -300 minutes reads too.
    EXPECT_EQ(file.GetLocalBiasMinutes(), 300);
    EXPECT_EQ(file.GetSampleLocalTime(0), launch + 5 * 600);
    // A zone chosen in the selection moves the shown times, not the records.
    file.SetTimeOffsets(60, 300);
    EXPECT_EQ(file.GetSampleLocalTime(0), launch + 5 * 600 + 6 * 3600);

    // Many laps of a large memory: the count of records before the oldest passes 32 bits,
    // and the times still follow from the records written. Laps that differ by the record
    // width's multiple leave the records where they are.
    TaggedImage laps;
    laps.MemoryKB(64).WrapOn().Interval(3600).RampRecords(40000);
    const std::uint32_t wraps = laps.StoredWrapCount() + 12 * 4000;
    laps.WrapCount(static_cast<std::uint16_t>(wraps));
    TaggedFile big;
    ASSERT_EQ(Open(big, laps.Build()), 0);
    const std::uint64_t area = (64 * 1024 - std::uint64_t{laps.DataStart()}) * 8;
    const std::uint64_t endBit = *laps.EndPatternBit() - std::uint64_t{laps.DataStart()} * 8;
    const std::uint64_t written = (wraps * area + endBit) / 12;
    EXPECT_GT(written * 3600, std::uint64_t{UINT32_MAX});
    EXPECT_EQ(big.GetSampleOffset(0),
              static_cast<std::int64_t>((written - big.GetSampleCount()) * 3600));
}

TEST_F(TaggedFileTest, ReadingsConvertByWidthAndPreconversion) {
    struct Reading {
        std::uint8_t width;
        std::uint8_t preconversion;
        std::uint32_t raw;
        double value;  // A = 0, B = 100
    };
    const Reading readings[] = {
        {1, 1, 0, 25.0},           {7, 1, 64, 50.390625}, {12, 1, 2047, 49.987792},
        {16, 2, 65533, 99.996948}, {24, 2, 0, 0.0},       {32, 2, 0xFFFFFFFD, 100.0},
        {32, 3, 0x80000000, 50.0}, {12, 3, 1024, 25.0},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(std::to_string(r.width) + " bits, preconversion " +
                     std::to_string(r.preconversion) + ", raw " + std::to_string(r.raw));
        TaggedImage builder;
        builder.NoUserArea().Sensors({Sensor(r.width, r.preconversion)}).Records({{r.raw}});
        TaggedFile file;
        ASSERT_EQ(Open(file, builder.Build()), 0);
        ASSERT_EQ(file.GetSampleCount(), 1u);
        EXPECT_EQ(file.GetSensorRaw(0, 0), r.raw);
        // Rounded to a tenth of the decade of one raw step.
        const double step = 100.0 / std::pow(2.0, r.width);
        EXPECT_NEAR(file.GetMeasurementValue(0, 0), r.value, std::max(step, 1e-3));
    }
}

TEST_F(TaggedFileTest, MeasurementsRoundAndMissingReadingsAreMarked) {
    TaggedSensor humidity = Sensor(10, 1, 5002);
    humidity.property = "RH";
    humidity.unit = "%";
    TaggedSensor flag = Sensor(1, 1, 5003);
    flag.property = "Door";
    flag.unit = "state";
    const auto build = [&](bool userArea) {
        TaggedImage builder;
        builder.Sensors({TaggedSensor{}, humidity, flag});
        if (!userArea) builder.NoUserArea();
        return builder.Records({{1000, 512, 0}, {4094, 1022, 1}}).Build();
    };
    TaggedFile file;
    ASSERT_EQ(Open(file, build(true)), 0);
    // Temperature, its *F form, both dew points, RH and the flag.
    ASSERT_EQ(file.GetMeasurementCount(), 6);
    EXPECT_EQ(file.GetMeasurementName(1), "Temperature");
    EXPECT_EQ(file.GetMeasurementUnit(1), "*F");
    EXPECT_EQ(file.GetMeasurementName(2), "Dew Point");
    // One step of a 12-bit reading is 0.0305 °C: rounded to thousandths.
    EXPECT_DOUBLE_EQ(file.GetMeasurementValue(0, 0), std::round(Linear12(1000) * 1000) / 1000);
    EXPECT_DOUBLE_EQ(file.GetMeasurementValue(0, 1),
                     std::round((Linear12(1000) * 1.8 + 32) * 1000) / 1000);
    // Two inputs round to hundredths.
    const double dew = file.GetMeasurementValue(0, 2);
    EXPECT_DOUBLE_EQ(dew, std::round(dew * 100) / 100);
    // The missing code of each sensor's width, with a user area; a 1-bit field has none.
    EXPECT_EQ(file.GetMeasurementValue(1, 0), kMissing);
    EXPECT_EQ(file.GetMeasurementValue(1, 2), kMissing);
    EXPECT_EQ(file.GetSensorValue(1, 1), kMissing);
    EXPECT_NE(file.GetSensorValue(0, 2), kMissing);
    EXPECT_NE(file.GetSensorValue(1, 2), kMissing);
    // Without a user area the same raw values are readings.
    TaggedFile bare;
    ASSERT_EQ(Open(bare, build(false)), 0);
    EXPECT_NE(bare.GetMeasurementValue(1, 0), kMissing);
    // The minimum and maximum take missing readings like any value.
    double low = 0, high = 0;
    file.GetMeasurementMinMax(0, 1, 0, low, high);
    EXPECT_EQ(low, kMissing);
    EXPECT_DOUBLE_EQ(high, file.GetMeasurementValue(0, 0));
}

TEST_F(TaggedFileTest, HeaderTextsAndNumbersReadWithinTheirTags) {
    TaggedImage builder;
    builder.Serial(1234).Position(2).ProductName("Shore Station").PartNumber("Q10-3");
    builder.Deployment(7).StatusSupport(3).Tag24("Vexo").MemoryKB(1, 1);
    builder.Description(std::string(80, 'd'), 81).SensorLocation(5001, 0, "Pier 4");
    TaggedFile file;
    ASSERT_EQ(Open(file, builder.Build()), 0);
    EXPECT_EQ(file.GetSerialText(), "1234-2");
    EXPECT_EQ(file.GetModelName(), "Shore Station [Q10-3]");
    EXPECT_EQ(file.GetDescription(), std::string(67, 'd'));
    EXPECT_EQ(file.GetDescriptionText(), std::string(80, 'd'));
    EXPECT_EQ(file.GetDeployment(), 7);
    EXPECT_EQ(file.GetDeploymentNumber(), 7);
    EXPECT_EQ(file.GetStatusSupport(), 3);
    EXPECT_EQ(file.GetTag24Text(), "Vexo");
    // A one-byte memory size is read as one byte, not with the next tag's bytes.
    EXPECT_EQ(file.GetMemoryKB(), 1);
    EXPECT_EQ(file.GetMemorySize(), 1024u);
    EXPECT_EQ(file.GetMeasurementLocation(0), "Pier 4");
    EXPECT_EQ(file.GetMeasurementSerialText(0), "5001");

    TaggedImage plain;
    plain.RemoveTag(308).RemoveTag(1);
    ASSERT_EQ(Open(file, plain.Build()), 0);
    EXPECT_EQ(file.GetSerialText(), "");

    // A zone whose first word is not 0 is none.
    TaggedImage zone;
    zone.Dir(15, {0, 1, 0xFE, 0xD4});
    ASSERT_EQ(Open(file, zone.Build()), 0);
    EXPECT_EQ(file.GetLaunchTimeZone(), 0);
    zone.TimeZone(-300);
    ASSERT_EQ(Open(file, zone.Build()), 0);
    EXPECT_EQ(file.GetLaunchTimeZone(), -300);

    // A description field with no room keeps its nothing.
    TaggedImage empty;
    empty.Description("", 0).Dir(20, {});
    ASSERT_EQ(Open(file, empty.Build()), 0);
    file.SetDescription("Harbour");
    EXPECT_EQ(file.GetDescriptionText(), "");
}

TEST_F(TaggedFileTest, TheUserAreaIsWrittenAsItIsRead) {
    TaggedFile file;
    ASSERT_EQ(Open(file, TaggedImage().DataStart(900).Records({{5}}).Build()), 0);
    file.SetSensorLoc(5001, 0, "Pier 4");
    file.SetSensorLoc(5002, 3, "Boathouse");
    file.SetSensorLoc(5001, 0, "Pier 5");  // replaces
    const std::string notes(254, 'n');     // a length of 255 once its zero is added
    file.SetUserNotes(notes);
    std::vector<std::uint8_t> block;
    ASSERT_EQ(file.BuildUserArea(block), 0);
    EXPECT_EQ(block[0], 0x81);
    EXPECT_EQ(block[1], 0x06);
    block.push_back(0xFF);
    block.push_back(0xFF);

    TaggedImage again;
    again.UserAreaBytes(block).DataStart(900).Records({{5}});
    TaggedFile reread;
    ASSERT_EQ(Open(reread, again.Build()), 0);
    EXPECT_EQ(reread.GetOpenWarning(), 0);
    EXPECT_EQ(reread.GetUserNotes(), notes);
    ASSERT_EQ(reread.GetSensorLocs().size(), 2u);
    EXPECT_EQ(reread.FindSensorLoc(5001, 0)->location, "Pier 5");
    EXPECT_EQ(reread.FindSensorLoc(5002, 3)->location, "Boathouse");
    EXPECT_EQ(reread.GetMeasurementLocation(0), "Pier 5");

    // Locations whose records make the one length a reader takes for the terminator, and
    // a block that would run into the data area, are not written.
    file.ClearSensorLocs();
    file.SetSensorLoc(1, 1, std::string(249, 'x'));
    file.SetUserNotes("");
    EXPECT_EQ(file.BuildUserArea(block), kTagBadUserArea);
    file.ClearSensorLocs();
    file.SetUserNotes(std::string(2000, 'n'));
    EXPECT_EQ(file.BuildUserArea(block), kTagBadUserArea);
    EXPECT_TRUE(block.empty());
}

TEST_F(TaggedFileTest, AnUnreadableUserAreaOpensTheFileAndIsTold) {
    TaggedImage builder;
    builder.UserAreaBytes({0x81, 0x06, 0x90, 0x00, 1, 2}).Records({{5}, {4094}});
    TaggedFile file;
    ASSERT_EQ(Open(file, builder.Build()), 0);
    EXPECT_EQ(file.GetOpenWarning(), kTagParseError);
    EXPECT_EQ(file.GetSampleCount(), 2u);
    EXPECT_TRUE(file.GetUserNotes().empty());
}

TEST_F(TaggedFileTest, TheLaunchPreparationWritesTheDirectoryBack) {
    TaggedImage builder;
    builder.LaunchedAt(1000).WrapCount(3).WrapOn().Tag17(900).Records({{5}});
    TaggedFile file;
    ASSERT_EQ(Open(file, builder.Build()), 0);
    file.SetUserNotes("abc");
    file.SetDescription("Quay");
    file.SetInterval(900);
    ASSERT_EQ(file.PrepareLaunch(), 0);
    EXPECT_EQ(file.GetLaunchedAt(), 0u);
    EXPECT_EQ(file.GetWrapCount(), 0);
    EXPECT_EQ(file.GetTag17(), 0u);
    EXPECT_EQ(file.GetUserAreaEnd(), file.GetUserAreaStart() + 4 + 0 + 3 + 4);
    EXPECT_EQ(file.GetLaunchTimeZone(), -file.GetPcTimeZoneNow());
    EXPECT_NEAR(static_cast<double>(file.GetTag14Time()), static_cast<double>(TagTimeNow()), 5);
    // Tag 30's data now holds the new values where the directory lays them out.
    const Tag* data = file.GetDirectoryData();
    ASSERT_NE(data, nullptr);
    const Tag* interval = file.FindDirectoryTag(nullptr, 21);
    ASSERT_NE(interval, nullptr);
    const std::size_t at = interval->dataOffset - data->dataOffset;
    EXPECT_EQ(data->data[at] << 8 | data->data[at + 1], 900);
    // The image bytes are not touched: the launch writes them.
    EXPECT_EQ(file.GetImage()[interval->dataOffset], 0);
}

TEST_F(TaggedFileTest, AHeaderAloneGivesAnImageOfTheMemorySize) {
    const Bytes image = TaggedImage().Build();
    TaggedImage builder;
    const Bytes header(image.begin(), image.begin() + builder.HeaderLength());
    TaggedFile file;
    ASSERT_EQ(file.SetImageHeader(static_cast<std::uint32_t>(header.size()), header.data()), 0);
    EXPECT_EQ(file.GetImageLength(), 1024u);
    EXPECT_EQ(file.GetImage().size(), 1024u);
    // A header that does not fit the memory it states is refused.
    Bytes longer = header;
    longer.resize(2000, 0);
    TaggedFile other;
    EXPECT_EQ(other.SetImageHeader(static_cast<std::uint32_t>(longer.size()), longer.data()),
              kTagAllocation);
    const Bytes noSize = TaggedImage().RemoveTag(6).Build();
    EXPECT_EQ(other.SetImageHeader(static_cast<std::uint32_t>(noSize.size()), noSize.data()),
              kTagMissing);
}

TEST_F(TaggedFileTest, ADataFileKeepsItsBytesAndItsLength) {
    const Bytes bytes = TaggedImage().Deployment(12).Records({{5}, {6}}).ReadoutCut().Build();
    CLoggerDatafile file;
    ASSERT_TRUE(file.SetFromBytes(bytes));
    EXPECT_EQ(file.GetModelName(), "QBUS Device");
    EXPECT_EQ(file.GetDeployment(), 12);
    EXPECT_EQ(file.GetRawBytes(), bytes);
    EXPECT_EQ(file.GetLoggerFile()->GetImageLength(), bytes.size());
    CLoggerDatafile copy;
    ASSERT_TRUE(copy.SetFromLoggerFile(file.GetLoggerFile()));
    EXPECT_EQ(copy.GetRawBytes(), bytes);
}

TEST_F(TaggedFileTest, AMissingOrBrokenCatalogueRefusesEveryFileUntilItIsThere) {
    test::TempDir dir;
    const Bytes bytes = TaggedImage().Records({{5}}).Build();
    TaggedFile file;
    SetTagCataloguePath(dir.File("Taglist.xml"));
    ResetTagCatalogue();
    EXPECT_EQ(Open(file, bytes), kTagNoCatalogue);
    std::ofstream(dir.File("Taglist.xml")) << "<TAGLIST><TAG ID=\"0x01\"/></TAGLIST>";
    EXPECT_EQ(Open(file, bytes), kTagCatalogueBroken);
    std::filesystem::copy_file(PALLIX_TAGLIST_FILE, dir.File("Taglist.xml"),
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Open(file, bytes), 0);
}

// Raw fields that run over the end of the data area go on at its start: every record kept
// reads back as it was written, whichever of its fields straddles.
TEST_F(TaggedFileTest, FieldsRunningOverTheAreasEndReadBackWhole) {
    const std::vector<std::vector<std::uint8_t>> layouts = {{12, 5}, {5, 12}, {3, 9, 7}, {32, 1}};
    int straddlingFirst = 0;
    int straddlingLater = 0;
    for (const auto& widths : layouts)
        for (const std::uint32_t written : {30u, 40u, 46u}) {
            SCOPED_TRACE(std::to_string(widths.size()) + " fields, " + std::to_string(written));
            std::vector<TaggedSensor> sensors;
            for (const std::uint8_t w : widths)
                sensors.push_back(Sensor(w, 1, 6000 + static_cast<std::uint32_t>(sensors.size())));
            std::vector<TaggedImage::Record> records;
            for (std::uint32_t k = 0; k < written; ++k) {
                TaggedImage::Record record;
                for (std::size_t s = 0; s < widths.size(); ++s) {
                    // Never all ones, so that no first field reads as the end.
                    const std::uint64_t ones = (std::uint64_t{1} << widths[s]) - 1;
                    record.push_back(static_cast<std::uint32_t>((k * 2654435761u + s * 40503u) %
                                                                std::max<std::uint64_t>(ones, 1)));
                }
                records.push_back(record);
            }
            TaggedImage builder;
            builder.WrapOn().DataStart(1000).Sensors(sensors).Records(records);
            TaggedFile file;
            ASSERT_EQ(Open(file, builder.Build()), 0);
            const std::uint32_t count = file.GetSampleCount();
            ASSERT_GT(count, 0u);
            const std::uint64_t start = 1000 * 8, end = 1024 * 8;
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint64_t k = records.size() - count + i;
                std::uint64_t bit = builder.RecordBit(k);
                for (std::size_t s = 0; s < widths.size(); ++s) {
                    SCOPED_TRACE("sample " + std::to_string(i) + ", field " + std::to_string(s));
                    EXPECT_EQ(file.GetSensorRaw(i, static_cast<int>(s)), records[k][s]);
                    if (bit < end && bit + widths[s] > end)
                        ++(s == 0 ? straddlingFirst : straddlingLater);
                    bit += widths[s];
                    if (bit >= end) bit = bit - end + start;
                }
            }
        }
    // The layouts put a record's first field and a later one over the end.
    EXPECT_GT(straddlingFirst, 0);
    EXPECT_GT(straddlingLater, 0);
}

// An end pattern is found over the area's end only when its part at the area's start is
// all ones too; ones at the end alone are the last record's bits.
TEST_F(TaggedFileTest, AnEndPatternOverTheAreasEndNeedsItsPartAtTheStart) {
    // 17-bit records in 192 bits: after 22 of them the pattern's first 10 bits end the
    // area and its last 7 begin it.
    TaggedImage builder;
    builder.WrapOn().DataStart(1000).Sensors({Sensor(17, 1)}).Records(Ramp(22));
    ASSERT_EQ(*builder.EndPatternBit(), 8000u + 182);
    TaggedFile file;
    ASSERT_EQ(Open(file, builder.Build()), 0);
    EXPECT_EQ(file.GetSampleCount(), 10u);
    // Its 7 bits at the area's start cleared: no record slot holds an end pattern.
    ASSERT_EQ(Open(file, builder.Poke(1000, 0x00).Build()), kTagNoEndPattern);
}

// The details tree shows the launch parameters; pointers of three bytes are 24-bit
// numbers, shown as unsigned decimals.
TEST_F(TaggedFileTest, ThreeBytePointersShowAsNumbersInTheDetails) {
    TaggedImage builder;
    builder.PointerBytes(3).DataEndPointer().Notes("on the mast").Records({{5}, {6}});
    TaggedFile file;
    ASSERT_EQ(Open(file, builder.Build()), 0);
    CNAryNode root(CSeriesHeritageData(0, 0, 1, 3, "Series", 6, "", 0, 1));
    BuildHeritageTree(root, file, 0);
    std::map<std::string, std::string> launch;
    for (std::size_t i = 0; i < root.GetChildCount(); ++i) {
        const CNAryNode& heading = root.GetChild(i);
        if (std::string(heading.GetValue().GetLabel()) != "Launch Parameters") continue;
        for (std::size_t j = 0; j < heading.GetChildCount(); ++j)
            launch[heading.GetChild(j).GetValue().GetLabel()] =
                heading.GetChild(j).GetValue().GetValueText();
    }
    EXPECT_EQ(launch["User Area End"], std::to_string(builder.UserAreaEnd()));
    EXPECT_EQ(launch["Data End"], std::to_string(*builder.EndPatternBit() / 8));
}

// The notes in the details: a line for each line of the notes, and a long one goes on in
// a new line after every 80 characters.
TEST_F(TaggedFileTest, LongDeploymentNoteLinesGoOnAfterEightyCharacters) {
    const std::string a(80, 'a'), b(161, 'b');
    TaggedImage builder;
    builder.Notes(a + "\r\n" + b + "\r\nend").DataStart(900).Records({{5}});
    TaggedFile file;
    ASSERT_EQ(Open(file, builder.Build()), 0);
    CNAryNode root(CSeriesHeritageData(0, 0, 1, 3, "Series", 6, "", 0, 1));
    BuildHeritageTree(root, file, 0);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < root.GetChildCount(); ++i) {
        const CNAryNode& heading = root.GetChild(i);
        if (std::string(heading.GetValue().GetLabel()) != "Deployment Notes") continue;
        for (std::size_t j = 0; j < heading.GetChildCount(); ++j)
            lines.push_back(heading.GetChild(j).GetValue().GetValueText());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{a, b.substr(0, 80), b.substr(80, 80), "b", "end"}));
}

// The dialog shows the number the logger gives its next deployment; the launch
// preparation leaves the count to the logger.
TEST_F(TaggedFileTest, TheNextDeploymentIsShownButLeftToTheLogger) {
    const struct {
        const char* what;
        std::uint32_t value;
        unsigned bytes;
        std::uint32_t next;
    } cases[] = {
        {"two bytes", 3, 2, 4},
        {"one byte, counting round", 255, 1, 0},
        {"two bytes, counting round", 65535, 2, 0},
        {"four bytes", 41, 4, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TaggedImage builder;
        builder.TagNumber(10, c.value, c.bytes).Records({{5}});
        TaggedFile file;
        ASSERT_EQ(Open(file, builder.Build()), 0);
        EXPECT_EQ(file.GetDeployment(), c.value);
        EXPECT_EQ(file.GetNextDeployment(), c.next);
        const Tag* tag = file.GetDeploymentTag();
        ASSERT_NE(tag, nullptr);
        const std::vector<std::uint8_t> before = tag->data;
        ASSERT_EQ(file.PrepareLaunch(), 0);
        EXPECT_EQ(file.GetDeployment(), c.value);
        EXPECT_EQ(tag->data, before);
    }
    TaggedFile none;
    ASSERT_EQ(Open(none, TaggedImage().Records({{5}}).Build()), 0);
    EXPECT_EQ(none.GetDeploymentTag(), nullptr);
    EXPECT_EQ(none.GetNextDeployment(), 1u);
}

// What a launch's user area needs beyond its room, counted as BuildUserArea refuses it.
TEST_F(TaggedFileTest, TheUserAreaOverrunIsWhatTheBlockNeedsBeyondItsRoom) {
    TaggedImage builder;
    builder.Records({{5}});
    const std::uint32_t start = builder.UserAreaStart();
    // Locations 4 + (4 + 6), notes 3 + n + 1, and FF FF: n = 100 fits exactly.
    builder.DataStart(start + 4 + 10 + 3 + 101 + 2);
    TaggedFile file;
    ASSERT_EQ(Open(file, builder.Build()), 0);
    EXPECT_EQ(file.GetUserAreaRoom(), 120u);
    const std::vector<SensorLoc> locations = {{"Mast", 5001, 1}};
    for (const std::uint32_t n : {0u, 99u, 100u, 101u, 110u}) {
        SCOPED_TRACE(n);
        const std::string notes(n, 'n');
        const std::uint32_t over = n > 100 ? n - 100 : 0;
        EXPECT_EQ(file.UserAreaOverrun(locations, notes), over);
        file.ClearSensorLocs();
        file.SetSensorLoc(5001, 1, "Mast");
        file.SetUserNotes(notes);
        std::vector<std::uint8_t> block;
        EXPECT_EQ(file.BuildUserArea(block), over ? kTagBadUserArea : 0);
    }
}

}  // namespace
}  // namespace pallix
