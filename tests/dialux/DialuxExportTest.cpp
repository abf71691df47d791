// Dialux's text export: the records of a data file and their times, straight and wrapped,
// the files it refuses, and the text, the status window and the chart of a conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "applets/common/LoggerTime.h"
#include "applets/dialux/DataExport.h"
#include "applets/dialux/LoggerFunctions.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxMemory.h"
#include "tests/applets/ScriptedUi.h"
#include "tests/support/Ends.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace pallix::applets::dialux {
namespace {

using sim::DialuxImage;
using sim::DialuxRecord;

// 2024-03-05 13:45:00 in logger seconds.
const std::uint32_t kStart =
    static_cast<std::uint32_t>(DateToLoggerSeconds(2024, 3, 5) + TimeToSeconds(13, 45, 0));

// A data file: the image's memory with these bytes from the data start (400) on.
std::string FileWith(const DialuxImage& image, const std::string& data) {
    const std::vector<std::uint8_t> bytes = image.Build();
    std::string file(bytes.begin(), bytes.end());
    // The replacement covers exactly data.size() bytes, so the file keeps the image's length, its
    // header stays as built, and the image's own bytes follow the data. The data must therefore
    // bring its own 0xFF terminator.
    file.replace(400, data.size(), data);
    return file;
}

// Expected texts go through the converter the export's readings are compared with, so these tests
// check the unit, column and layout. The converter's own numbers are checked in
// DialuxConversionTest.
std::string Temperature(std::uint8_t raw, bool fahrenheit) {
    return RawToTemperature(raw, fahrenheit);
}

// The lines of a file's export, heading first.
std::vector<std::string> Lines(const std::string& file, std::string* error = nullptr,
                               const ExportSeparators& separators = {}) {
    DialuxHeader header;
    ExportData data;
    const std::string why = ReadExportData(file, header, data);
    // The message is stored on success too, as an empty string, so a caller may reuse one string
    // over several files without clearing it.
    if (error) *error = why;
    // A refused file gives no lines at all, not even the heading, which sets it apart from a valid
    // file without records.
    if (!why.empty()) return {};
    std::vector<std::string> lines = {ExportHeading(data)};
    for (const ExportRecord& record : data.records)
        lines.push_back(ExportLine(data, record, separators));
    return lines;
}

// One unwrapped file: the bytes put at the data start and the whole export expected from them,
// heading first, each line with its CR LF.
struct StraightCase {
    const char* what;
    DialuxImage image;
    std::string data;
    std::vector<std::string> lines;
};

TEST(DialuxExportTest, RecordsUpToTheTerminatorWithTheirTimes) {
    // With 600 seconds between records, record 0 is at 13:45 and record 1 at 13:55. Both sensors
    // and Fahrenheit are the image's defaults, so a case names only what differs.
    const DialuxImage base = DialuxImage().StartTime(kStart).Interval(600);
    // A record is the temperature byte, then the humidity byte, with a sensor that is not logged
    // left out: 80 32 is raw temperature 128 and 50 %. In the cut-short case 0xFF stands where the
    // humidity of the second record belongs, and that half record is dropped. An offset of -300
    // minutes moves 13:45 back to 08:45. With no sensor a record has no bytes, and the export must
    // still end, after its heading.
    const StraightCase cases[] = {
        {"both sensors in °F",
         DialuxImage(base),
         "\x80\x32\x81\x33\xFF",
         {"Date_Time\tTemp_(F)\tRH_(%)\r\n",
          "3/05/2024 13:45:00\t" + Temperature(0x80, true) + "\t50\r\n",
          "3/05/2024 13:55:00\t" + Temperature(0x81, true) + "\t51\r\n"}},
        {"temperature alone in °C",
         DialuxImage(base).Sensors(true, false).Metric(true),
         "\x80\x81\xFF",
         {"Date_Time\tTemp_(C)\r\n", "3/05/2024 13:45:00\t" + Temperature(0x80, false) + "\r\n",
          "3/05/2024 13:55:00\t" + Temperature(0x81, false) + "\r\n"}},
        {"a record cut short by the terminator",
         DialuxImage(base),
         "\x80\x32\x81\xFF",
         {"Date_Time\tTemp_(F)\tRH_(%)\r\n",
          "3/05/2024 13:45:00\t" + Temperature(0x80, true) + "\t50\r\n"}},
        {"humidity alone",
         DialuxImage(base).Sensors(false, true),
         "\x32\x33\xFF",
         {"Date_Time\tRH_(%)\r\n", "3/05/2024 13:45:00\t50\r\n", "3/05/2024 13:55:00\t51\r\n"}},
        {"shown in the launch's local time",
         DialuxImage(base).Sensors(false, true).UtcOffsetMinutes(-300),
         "\x32\xFF",
         {"Date_Time\tRH_(%)\r\n", "3/05/2024 08:45:00\t50\r\n"}},
        {"no sensor logged",
         DialuxImage(base).Sensors(false, false),
         "\x32\xFF",
         {"Date_Time\r\n"}},
    };
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(Lines(FileWith(c.image, c.data), &error), c.lines);
        EXPECT_EQ(error, "");
    }
    // The system's separators.
    const std::vector<std::string> comma =
        Lines(FileWith(DialuxImage(base).Sensors(true, false).Metric(true), "\x80\xFF"), nullptr,
              {'.', '.', ','});
    // Stops the test before comma[1] is read if the file was refused, since Lines then returns an
    // empty list.
    ASSERT_EQ(comma.size(), 2u);
    // The first two separators replace the slash and the colon in the date and time, and the third
    // the decimal point of the reading, so 24.8 becomes 24,8.
    EXPECT_EQ(comma[1], "3.05.2024 13.45.00\t24,8\r\n");
}

TEST(DialuxExportTest, FilesThatAreNotDialuxFilesAreRefused) {
    std::string error;
    // The lines are not needed here, only the message. The part number alone decides this refusal,
    // as the header is otherwise the image's usual one.
    Lines(FileWith(DialuxImage().PartNumber("M52-001"), "\xFF"), &error);
    EXPECT_EQ(error, "This datafile was not created by a Vexo Dialux Logger");
    Lines(FileWith(DialuxImage().PartNumber("M63-002"), "\xFF"), &error);
    EXPECT_EQ(error, "");
    std::string noMagic = FileWith(DialuxImage(), "\xFF");
    // The header begins with VEXO. One wrong letter there is enough to refuse the file, even
    // though all its tags are still whole.
    noMagic[0] = 'W';
    Lines(noMagic, &error);
    EXPECT_EQ(error, "Datafile header corrupted");
    // The right first four letters do not save a file that ends before its header does.
    Lines("VEXO", &error);
    EXPECT_EQ(error, "Datafile header corrupted");
}

// A wrapped 1 KB memory of both sensors: 312 record slots from byte 400 to its end, or 624
// of humidity alone. Record i holds (10 + i / 100, i % 100), so that each is known by its
// readings.
DialuxImage Wrapped(std::size_t records, bool humidityAlone = false) {
    std::vector<DialuxRecord> list;
    // Neither byte can come out as 0xFF for the counts used here: 999 gives 19 and 99. So no
    // reading can be mistaken for the terminator.
    for (std::size_t i = 0; i < records; ++i)
        list.push_back(
            {static_cast<std::uint8_t>(10 + i / 100), static_cast<std::uint8_t>(i % 100)});
    return DialuxImage()
        .MemoryKB(1)
        .Wrap(true)
        .StartTime(kStart)
        .Interval(60)
        .Metric(true)
        .Sensors(!humidityAlone, true)
        .Records(list);
}

// One wrapped memory: how many records were written in all, more than the slots can hold, and
// which of them must come out first.
struct WrappedCase {
    const char* what;
    std::size_t written;
    std::size_t oldest;  // the index of the first record exported
    bool humidityAlone = false;
};

TEST(DialuxExportTest, AWrappedMemoryStartsAfterItsTerminatorAtTheTrueTime) {
    // The terminator takes one of the 312 slots, so 311 records survive and the oldest is written
    // - 311: 412 gives 101. It stands in slot written % 312, which is 100 for 412, 311 for 623 and
    // 0 for 624. Humidity alone has 624 slots, so 724 records leave 623, again from record 101.
    const WrappedCase cases[] = {
        {"terminator in the middle", 412, 101},
        {"terminator in the last slot", 623, 312},
        {"terminator in the first slot", 624, 313},
        {"wrapped twice", 1000, 1000 - 311},
        // No temperature byte can stop it at the terminator's slot.
        {"humidity alone", 724, 101, true},
    };
    for (const WrappedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The image is used as built, without FileWith, because it is the image that lays the
        // records round the memory and sets the terminator.
        const std::vector<std::uint8_t> bytes = Wrapped(c.written, c.humidityAlone).Build();
        DialuxHeader header;
        ExportData data;
        ASSERT_EQ(ReadExportData(std::string(bytes.begin(), bytes.end()), header, data), "");
        // Every slot but the terminator's, oldest first.
        ASSERT_EQ(data.records.size(), c.humidityAlone ? 623u : 311u);
        for (std::size_t k = 0; k < data.records.size(); ++k) {
            const std::size_t i = c.oldest + k;
            const ExportRecord& r = data.records[k];
            // The header's start time belongs to record 0, which has been overwritten. The export
            // has to count the lost records too: with 412 written, its first record is 101, at
            // 6060 seconds after the start.
            ASSERT_EQ(r.loggerSeconds, kStart + 60 * static_cast<std::int64_t>(i)) << k;
            if (c.humidityAlone)
                ASSERT_EQ(r.temperature, std::nullopt) << k;
            else
                ASSERT_EQ(r.temperature, 10 + i / 100) << k;
            ASSERT_EQ(r.humidity, i % 100) << k;
        }
    }
}

// Wrapped files whose header does not fit their bytes end with a message, never in a loop.
TEST(DialuxExportTest, ACorruptWrappedFileEndsWithItsMessage) {
    const std::vector<std::uint8_t> good = Wrapped(412).Build();
    const std::string file(good.begin(), good.end());
    std::string error;
    // A memory whose every slot holds a record: no terminator.
    std::string noTerminator = file;
    // Only bytes from the data start on are changed, so the header still reads as a valid one and
    // the failure comes from the search for the terminator.
    for (std::size_t i = 400; i < noTerminator.size(); ++i)
        if (noTerminator[i] == '\xFF') noTerminator[i] = '\x20';
    // The 0xFF added here lies just past the memory the header describes. It must not be taken for
    // the terminator, so the search has to stop at the end of memory.
    Lines(noTerminator + "\xFF", &error);
    EXPECT_EQ(error, "Error finding datafile terminator");
    // A file that ends before the memory its header describes.
    Lines(file.substr(0, 900), &error);
    EXPECT_EQ(error, "Datafile corrupted");
    // A data start past the end of memory.
    std::string startPastEnd = file;
    DialuxHeader header;
    header.FHeader = startPastEnd.substr(0, 400);
    // The data start is stored high byte first as the address times 256, so 400 is 00 01 90 00.
    // Putting 0x10 in the second byte makes it 4240, far beyond the 1024 bytes of memory.
    const int start = header.FindTag(kTagDataStart);
    startPastEnd[static_cast<std::size_t>(start) + 1] = '\x10';
    Lines(startPastEnd, &error);
    EXPECT_EQ(error, "Datafile corrupted");
}

// Keeps every call to the status window as one entry in a single list, so that comparing the list
// checks the texts and their order together.
class RecordingStatus : public ExportStatus {
  public:
    void ShowText(const std::string& text, bool withOk) override {
        shown.push_back(text + (withOk ? " [OK]" : ""));
    }
    // Returns at once where a real window would wait for the user, so a conversion runs through
    // without anyone to close it.
    void WaitUntilClosed() override { shown.push_back("wait"); }
    void HideWindow() override { shown.push_back("hide"); }
    std::vector<std::string> shown;
};

// Keeps the chart's calls for comparison. The points go to lists of their own, so the calls list
// shows that the reset came before the show, but not where the points fell between them.
class RecordingChart : public ExportChart {
  public:
    void ResetChart(const std::string& title, const std::string& left,
                    const std::string& right) override {
        calls.push_back(title + "|" + left + "|" + right);
    }
    void AddPoint(double value, platform::CalTime time) override {
        temperatures.emplace_back(value, time);
    }
    void AddHumidityPoint(double value, platform::CalTime time) override {
        humidities.emplace_back(value, time);
    }
    void ShowChart() override { calls.push_back("show"); }
    std::vector<std::string> calls;
    std::vector<std::pair<double, platform::CalTime>> temperatures;
    std::vector<std::pair<double, platform::CalTime>> humidities;
};

// Binary mode keeps each CR LF as it was written. A file that cannot be opened reads as an empty
// string, so existence has to be tested separately.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DialuxConvertTest : public ::testing::Test {
  protected:
    DialuxConvertTest() {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the source is complete before a test body starts.
        std::ofstream(source, std::ios::binary)
            << FileWith(DialuxImage().StartTime(kStart).Interval(600).Metric(true),
                        std::string("\x80\x32\x81\x33\xFF", 5));
    }
    // Must stay above source and target, which are made from it: members are initialised in the
    // order of their declaration.
    pallix::test::TempDir dir;
    const std::string source = dir.File("shed.dtf");
    const std::string target = dir.File("shed.txt");
    applets::test::ScriptedUi ui;
    RecordingStatus status;
    DialuxHeader header;
};

TEST_F(DialuxConvertTest, TheTextTheStatusAndTheChart) {
    // The target already exists, so the comparison below fails if the conversion appends to it or
    // leaves old text behind.
    std::ofstream(target) << "an older export";
    RecordingChart chart;
    ASSERT_TRUE(ConvertDataFileToText(source, target, header, ui, status, &chart));
    EXPECT_EQ(ReadAll(target),
              "Date_Time\tTemp_(C)\tRH_(%)\r\n"
              "3/05/2024 13:45:00\t24.8\t50\r\n"
              "3/05/2024 13:55:00\t" +
                  Temperature(0x81, false) + "\t51\r\n");
    EXPECT_EQ(status.shown,
              (std::vector<std::string>{"Reading data file", "Converting",
                                        "Data successfully exported [OK]", "wait", "hide"}));
    EXPECT_EQ(chart.calls,
              (std::vector<std::string>{"shed.dtf|Degrees, C|Relative Humidity, %", "show"}));
    ASSERT_EQ(chart.temperatures.size(), 2u);
    // The chart gets the value as the text shows it, with one decimal. The unrounded conversion of
    // raw 128 is about 24.786 and would fail here.
    EXPECT_DOUBLE_EQ(chart.temperatures[0].first, 24.8);
    EXPECT_EQ(chart.temperatures[1].second - chart.temperatures[0].second, 600);
    ASSERT_EQ(chart.humidities.size(), 2u);
    EXPECT_EQ(chart.humidities[1].first, 51);
    // The dialogs show the file's header.
    EXPECT_EQ(header.Fields().startTime, kStart);
    EXPECT_EQ(header.FMemorySize, 8192u);
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(DialuxConvertTest, AnExportIntoItsOwnSourceIsRefused) {
    const std::string before = ReadAll(source);
    // The second path names the same file in another spelling, so comparing the two path strings
    // would not be enough to notice it.
    for (const std::string& same : {source, dir.path() + "/./shed.dtf"}) {
        SCOPED_TRACE(same);
        ui.errors.clear();
        EXPECT_FALSE(ConvertDataFileToText(source, same, header, ui, status, nullptr));
        ASSERT_EQ(ui.errors.size(), 1u);
        // A search that may match only at position 0 tests for a prefix, which leaves the rest of
        // the message open.
        EXPECT_EQ(ui.errors[0].rfind("Error opening file " + same, 0), 0u);
        EXPECT_EQ(ReadAll(source), before);
    }
    EXPECT_EQ(pallix::test::Last(status.shown), "hide");
}

TEST_F(DialuxConvertTest, FailuresShowTheirOneMessage) {
    // A source that cannot be opened: nothing shown.
    EXPECT_FALSE(ConvertDataFileToText(dir.File("none.dtf"), target, header, ui, status, nullptr));
    EXPECT_TRUE(ui.errors.empty());
    // A target that cannot be made, and one whose text does not fit on the disk.
    const std::string nowhere = dir.File("missing/shed.txt");
    // The folder of this target does not exist, so the file cannot be created. The source has been
    // opened by then, and the window must be hidden again.
    EXPECT_FALSE(ConvertDataFileToText(source, nowhere, header, ui, status, nullptr));
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Error opening file " + nowhere});
    EXPECT_EQ(pallix::test::Last(status.shown), "hide");
    ui.errors.clear();
    {
        // The heading alone takes 27 bytes, so a limit of 30 leaves no room for the first record's
        // line. The limit holds only to the end of this block.
        const pallix::test::FileSizeLimit full(30);
        EXPECT_FALSE(ConvertDataFileToText(source, target, header, ui, status, nullptr));
    }
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Error writing to file " + target});
    // A text that could not be written whole is removed, so a partial export is never left looking
    // like a finished one.
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace pallix::applets::dialux
