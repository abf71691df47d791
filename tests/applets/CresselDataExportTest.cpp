// Cressel's text export of data files made by the suite's simulated logger memory: the
// samples' decoding, the range of a wrapped and of an unwrapped memory, the sample times
// at the launch site, the text as Python's csv module reads it, and each failure's message.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "applets/cressel/DataExport.h"
#include "applets/cressel/LoggerFunctions.h"
#include "sim/CresselImage.h"
#include "sim/CresselMemory.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"

namespace pallix::applets {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::CresselImage;
using sim::CresselMemory;

// 2026-03-08 06:59:30 UTC in logger seconds; 01:59:30 at a launch site five hours behind,
// whose stored offset holds on the day the host's zone changes to daylight time.
constexpr std::uint32_t kStart = 826268370;
// In minutes, negative to the west, so kOffset * 60 added to a count of UTC seconds gives the
// launch site's clock: 06:59:30 less 18000 seconds is 01:59:30.
constexpr std::int16_t kOffset = -300;
// 2000-01-01 00:00 UTC in seconds since 1970; added to logger seconds it gives Unix seconds.
constexpr std::int64_t kLoggerEpoch = 946684800;
// The default memory: 8 KB, data from byte 400; its 7792 free bytes hold 5194 samples and
// four bits over.
constexpr std::size_t kSlots = 5194;
// 1 KB with data from byte 401: 623 free bytes, 415 samples and four bits over.
constexpr std::size_t kSmallSlots = 415;

// The one-minute interval puts reading k exactly k minutes after kStart, which the expected times
// below rely on.
CresselImage Launched() {
    return CresselImage().Serial(4242).StartTime(kStart).Interval(60).UtcOffsetMinutes(kOffset);
}

// DataStart takes the byte address times 256. A ring this small can be filled or wrapped with a
// few hundred readings.
CresselImage Small() { return Launched().MemoryKB(1).DataStart(401 * 256); }

// Distinct readings: reading k is 0x100 + k mod 3000, left-aligned.
std::vector<std::uint16_t> Readings(std::size_t count) {
    std::vector<std::uint16_t> raw;
    // The largest value is 0x100 + 2999 = 0xCB7, so the shift stays within 16 bits and no reading
    // has all twelve bits set, which would be the terminator. Readings 3000 apart are equal.
    for (std::size_t k = 0; k < count; ++k)
        raw.push_back(static_cast<std::uint16_t>((0x100 + k % 3000) << 4));
    return raw;
}

// The expected text comes from the session's own conversion, so comparisons with it check which
// sample was decoded and where it went. The literal 24.97 and 76.94 in the cases pin the
// conversion itself.
std::string Text(std::uint16_t raw, bool fahrenheit = false) {
    return CresselSession::RawToTemperatureText(raw, fahrenheit);
}

// The 12 bits at a bit address, most significant first.
void PutSample(Bytes& bytes, std::uint64_t bit, std::uint16_t value) {
    // The value is right-aligned here, unlike the readings, which are left-aligned. Bits are
    // cleared as well as set, so whatever stood there is replaced. Bit address 13, for example, is
    // byte 1 with mask 0x80 >> 5 = 0x04. All twelve bits must lie inside the vector.
    for (int i = 0; i < 12; ++i) {
        const std::uint64_t at = bit + static_cast<std::uint64_t>(i);
        const auto mask = static_cast<std::uint8_t>(0x80 >> at % 8);
        if (value >> (11 - i) & 1)
            bytes[at / 8] |= mask;
        else
            bytes[at / 8] &= static_cast<std::uint8_t>(~mask);
    }
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // anything reads it. Binary mode keeps bytes that look like line ends unchanged.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    // Binary mode leaves CR LF visible to the comparisons. A file that does not exist reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each line keeps its CR LF, so a missing or different line end fails a comparison. A tail without
// CR LF becomes the last line, and a text that ends in CR LF adds no empty line after it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end + 2 - at));
        at = end + 2;
    }
    return lines;
}

// What the export showed and fed to the chart.
class RecordingWindows : public ExportWindows {
  public:
    void ShowProgress(const std::string& text) override { progress.push_back(text); }
    // Just the two sizes are kept: the one the header states and the one of the data handed over,
    // which a test can hold against each other.
    void HeaderLoaded(const LoggerHeader& header, const std::string& data) override {
        memorySize = header.FMemorySize;
        dataSize = data.size();
    }
    // Starting a chart drops the earlier points, so points holds what was fed since the last
    // reset.
    void ResetChart(const std::string& title, const std::string& axis) override {
        chartTitle = title;
        axisTitle = axis;
        points.clear();
    }
    void AddPoint(double days, double degrees) override { points.push_back({days, degrees}); }

    std::vector<std::string> progress;
    std::uint32_t memorySize = 0;
    std::size_t dataSize = 0;
    std::string chartTitle;
    std::string axisTitle;
    std::vector<std::pair<double, double>> points;
};

class DataExportTest : public ::testing::Test {
  protected:
    // The default name is reused, so a second call in one test overwrites the first file.
    std::string Source(const Bytes& bytes, const std::string& name = "pond.dtf") {
        const std::string path = dir.File(name);
        WriteFile(path, bytes);
        return path;
    }
    ExportResult Convert(const std::string& source, bool fahrenheit = false) {
        return ConvertDataFileToText(source, target, fahrenheit, windows);
    }

    // Declared before target, whose initializer asks it for a path.
    test::TempDir dir;
    std::string target = dir.File("pond.txt");
    RecordingWindows windows;
};

// A sample comes back left-aligned with its low four bits clear, and as nullopt when its twelve
// bits reach past the data. The bits around a sample are set in several cases (the A of A8, the
// last 3 of F3, the 3F) to show that neighbours do not leak in.
TEST(DecodeSampleTest, TwelveBitsAtEachAlignment) {
    const struct {
        const char* name;
        // The cases give the length explicitly because a zero byte would otherwise end the string.
        std::string bytes;
        std::uint64_t bit;
        // The terminator is a value and the end of the bytes is nullopt, so the two ways a scan
        // can end stay distinct.
        std::optional<std::uint16_t> sample;
    } cases[] = {
        {"80 00 at a byte", std::string("\x80\x00", 2), 0, 0x8000},
        {"x8 00 at a nibble", std::string("\xA8\x00", 2), 4, 0x8000},
        {"the terminator at a byte", std::string("\xFF\xF3", 2), 0, kEndOfData},
        {"the terminator at a nibble", std::string("\x3F\xFF", 2), 4, kEndOfData},
        {"the high nibble of the second byte", std::string("\x12\x34", 2), 0, 0x1230},
        {"bits 2 to 13", std::string("\x20\x00\x00", 3), 2, 0x8000},
        {"bits 6 to 17 over three bytes", std::string("\x02\x00\x3F", 3), 6, 0x8000},
        {"the second byte past the data", std::string("\x80", 1), 0, std::nullopt},
        {"a nibble with its byte past the data", std::string("\x80\x00", 2), 12, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeSample(c.bytes, c.bit), c.sample);
    }
}

TEST_F(DataExportTest, TheEdgeCasesOfTheDataFiles) {
    // A wrapped logger's memory without its terminator.
    Bytes noTerminator = Small().Wrap(true).Samples(Readings(kSmallSlots + 5)).Build();
    // The 420 readings go once round 415 slots and leave the terminator at slot 5. EndBit finds
    // it, and an ordinary value written over it leaves a ring with no end mark.
    PutSample(noTerminator, CresselMemory::From(noTerminator)->EndBit(), 0x123);
    Bytes notVexo = Launched().Samples({0x8000}).Build();
    // Everything but the first byte stays valid, so the failure can come from nothing else.
    notVexo[0] = 'X';
    // Tag 6's value, the memory size, at byte 12.
    Bytes noSize = Launched().Wrap(true).Samples(Readings(kSlots + 5)).Build();
    noSize[12] = 0;
    // An unwrapped memory is read from the data start to the terminator, so the same missing size
    // does no harm here and both samples are still expected.
    Bytes noSizeUnwrapped = Launched().Samples({0x8000, 0x7FF0}).Build();
    noSizeUnwrapped[12] = 0;
    // 829 readings, numbered 0 to 828. The terminator falls on slot 829 - 415 = 414, the last one,
    // in place of reading 414, so 415 to 828 remain: 414 samples, or 415 lines with the title.
    const std::vector<std::uint16_t> twice = Readings(2 * kSmallSlots - 1);

    struct Case {
        const char* name;
        Bytes image;
        bool fahrenheit;
        // An empty text means the export must succeed; the head and the line count are checked
        // just in that case.
        const char* error;
        // The first lines and their count, with the title.
        std::vector<std::string> head;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {"not VEXO", notVexo, false, kHeaderCorruptedText, {}, 0},
        {"another model", Launched().PartNumber("M63-001").Build(), false, kNotCresselText, {}, 0},
        {"wrapped without a terminator", noTerminator, false, kNoTerminatorText, {}, 0},
        // Without the ring's end the ring cannot be gone round.
        {"wrapped, of no memory size", noSize, false, kNoTerminatorText, {}, 0},
        {"unwrapped, of no memory size",
         noSizeUnwrapped,
         false,
         "",
         {"Date_Time\tTemp_(C)\r\n"},
         3},
        {"the terminator third",
         Launched().Samples({0x8000, 0x7FF0}).Build(),
         false,
         "",
         {"Date_Time\tTemp_(C)\r\n", "3/08/2026 01:59:30\t24.97\r\n",
          "3/08/2026 02:00:30\t" + Text(0x7FF0) + "\r\n"},
         3},
        {"in Fahrenheit",
         Launched().Samples({0x8000, 0x7FF0}).Build(),
         true,
         "",
         {"Date_Time\tTemp_(F)\r\n", "3/08/2026 01:59:30\t76.94\r\n",
          "3/08/2026 02:00:30\t" + Text(0x7FF0, true) + "\r\n"},
         3},
        {"no samples yet", Launched().Build(), false, "", {"Date_Time\tTemp_(C)\r\n"}, 1},
        // Full without wrapping: no room for a terminator; every slot is exported.
        {"full and stopped",
         Small().Samples(Readings(kSmallSlots + 3)).Build(),
         false,
         "",
         {"Date_Time\tTemp_(C)\r\n", "3/08/2026 01:59:30\t" + Text(Readings(1)[0]) + "\r\n"},
         1 + kSmallSlots},
        // Readings 415 to 828 are kept, from the data start; the first was taken 415
        // minutes after the start.
        {"wrapped with the terminator in the last slot",
         Small().Wrap(true).Samples(twice).Build(),
         false,
         "",
         {"Date_Time\tTemp_(C)\r\n", "3/08/2026 08:54:30\t" + Text(twice[kSmallSlots]) + "\r\n",
          "3/08/2026 08:55:30\t" + Text(twice[kSmallSlots + 1]) + "\r\n"},
         kSmallSlots},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the old text and resetting the windows keeps a case from passing on what the
        // one before it left behind.
        std::filesystem::remove(target);
        windows = {};
        const ExportResult result = Convert(Source(c.image), c.fahrenheit);
        EXPECT_EQ(result.ok, std::string(c.error).empty());
        EXPECT_EQ(result.error, c.error);
        if (!result.ok) continue;
        const std::vector<std::string> lines = Lines(ReadFile(target));
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(result.samples, c.lines - 1);
        // The line count above is an EXPECT and does not stop the test, so the prefix is cut to
        // the lines there are, lest a short text be read past its end.
        EXPECT_EQ(std::vector<std::string>(lines.begin(),
                                           lines.begin() + std::min(lines.size(), c.head.size())),
                  c.head);
        EXPECT_EQ(windows.points.size(), c.lines - 1);
    }
}

// Every sample a wrapped memory keeps comes out once, oldest first, with its own time,
// though the free memory is no whole number of samples.
TEST_F(DataExportTest, AWrappedMemoryExportsEveryKeptSampleInTimeOrder) {
    // The terminator takes one slot and with it the oldest reading, so kSlots - 1 samples remain
    // each time. With 5294 written, it sits at slot 100 over reading 100, and 101 to 5293 are
    // kept: 5193 samples.
    const struct {
        const char* name;
        std::size_t written;
        // The index of the oldest sample kept.
        std::size_t oldest;
    } cases[] = {
        {"wrapped once, the terminator at slot 100", kSlots + 100, 101},
        {"wrapped twice, the terminator at the data start", 2 * kSlots, kSlots + 1},
        {"wrapped once, the terminator in the last slot", 2 * kSlots - 1, kSlots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint16_t> raw = Readings(c.written);
        const Bytes image = Launched().Wrap(true).Samples(raw).Build();
        // kSlots holds for an 8 KB memory; another default size would make the numbers below
        // meaningless.
        ASSERT_EQ(image.size(), 8192u);
        const ExportResult result = Convert(Source(image));
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(result.samples, kSlots - 1);
        const std::vector<std::string> lines = Lines(ReadFile(target));
        ASSERT_EQ(lines.size(), kSlots);
        ASSERT_EQ(windows.points.size(), kSlots - 1);
        // The assertions stop at the first wrong sample instead of reporting thousands that follow
        // from it.
        for (std::size_t i = 0; i < kSlots - 1; ++i) {
            const std::size_t k = c.oldest + i;
            // Seconds since 2000 on the launch site's clock. For k = 101 this is 101 minutes after
            // 01:59:30, or 03:40:30.
            const std::int64_t local =
                kStart + std::int64_t{60} * static_cast<std::int64_t>(k) + kOffset * 60;
            const std::string value = Text(raw[k]);
            // Compared from the tab on; the time is checked through the chart's day number
            // instead.
            ASSERT_EQ(lines[1 + i].substr(lines[1 + i].find('\t')), "\t" + value + "\r\n") << i;
            // 36526 is 2000-01-01 counted in days from 1899-12-30, and the rest is the days since
            // then with their fraction.
            ASSERT_DOUBLE_EQ(windows.points[i].first, 36526 + local / 86400.0) << i;
            ASSERT_DOUBLE_EQ(windows.points[i].second,
                             CresselSession::RawToTemperature(raw[k], false));
        }
    }
}

TEST_F(DataExportTest, TheSinkGetsEachLineTheChartEachSampleInTheRegionsSeparators) {
    class Sink : public ExportSink {
      public:
        // The line is recorded before the answer is given, so a refused line counts too. With
        // failAt 3 the first two calls succeed and the third fails; 0 never fails.
        bool WriteLine(const std::string& line) override {
            lines.push_back(line);
            return failAt == 0 || lines.size() < failAt;
        }
        void ResetChart(const std::string& axis) override { axes.push_back(axis); }
        void AddPoint(double days, double degrees) override { points.push_back({days, degrees}); }
        std::string Path() const override { return "out.txt"; }
        std::size_t failAt = 0;
        std::vector<std::string> lines;
        std::vector<std::string> axes;
        std::vector<std::pair<double, double>> points;
    };
    const Bytes image = Launched().Samples({0x8000, 0x7FF0, 0x8000}).Build();
    const std::string data(image.begin(), image.end());
    LoggerHeader header;
    // The header is the part before the data start, 400 bytes in the default memory. It has to be
    // in place before the derived fields are worked out from it, while data stays the whole
    // memory.
    header.FHeader = data.substr(0, 400);
    header.UpdateDerivedFields();

    Sink sink;
    // The separators are for the date, the time and the decimals, in that order, as the expected
    // lines show.
    const ExportResult result = ExportDataAsText(header, data, true, sink, {'.', '-', ','});
    ASSERT_TRUE(result.ok);
    // The replace at position 2 relies on a reading with two digits before the decimal point.
    EXPECT_EQ(sink.lines,
              (std::vector<std::string>{
                  "Date_Time\tTemp_(F)\r\n", "3.08.2026 01-59-30\t76,94\r\n",
                  "3.08.2026 02-00-30\t" + Text(0x7FF0, true).replace(2, 1, ",") + "\r\n",
                  "3.08.2026 02-01-30\t76,94\r\n"}));
    EXPECT_EQ(sink.axes, std::vector<std::string>{"Degrees, F"});
    ASSERT_EQ(sink.points.size(), 3u);
    // 2026-03-08 01:59:30 is day 46089 after 1899-12-30, and 7170 seconds.
    EXPECT_DOUBLE_EQ(sink.points[0].first, 46089 + 7170 / 86400.0);
    // Both day numbers are near 46089, so their difference loses digits and needs a tolerance;
    // 1e-9 of a day is about 0.09 milliseconds.
    EXPECT_NEAR(sink.points[2].first - sink.points[0].first, 120 / 86400.0, 1e-9);
    EXPECT_DOUBLE_EQ(sink.points[0].second, CresselSession::RawToTemperature(0x8000, true));

    // The title is the first line, so 1 refuses the title and 3 the second sample. The count of
    // lines then shows that nothing more was written after the refusal, though a third sample was
    // waiting.
    for (const std::size_t failAt : {1u, 3u}) {
        SCOPED_TRACE(failAt);
        Sink failing;
        failing.failAt = failAt;
        const ExportResult failed = ExportDataAsText(header, data, false, failing);
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.error, "Error writing to file out.txt");
        EXPECT_EQ(failing.lines.size(), failAt);
    }
}

// The text is the same whatever zone the host is in: the launch site's offset counts.
TEST_F(DataExportTest, TheHostsZoneDoesNotMoveTheTimes) {
    const std::string source = Source(Launched().Samples({0x8000, 0x7FF0}).Build());
    std::vector<std::string> texts;
    // The samples fall at 01:59:30 and 02:00:30, either side of 02:00, when US daylight time
    // begins that day, so a conversion through the host's zone would show. In these zone strings
    // the sign is reversed: -12 is twelve hours ahead of UTC.
    for (const char* zone : {test::kEastern, "UTC0", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
        test::TzGuard tz(zone);
        ASSERT_TRUE(Convert(source).ok);
        texts.push_back(ReadFile(target));
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0], texts[2]);
}

TEST_F(DataExportTest, TheFileExportShowsItsProgressAndNamesTheChart) {
    const std::string source = Source(Launched().Samples({0x8000}).Build(), "Trout pond.dtf");
    // The exact comparison at the end fails if the new text is appended to this one.
    std::ofstream(target) << "an older export that goes";
    ASSERT_TRUE(Convert(source, true).ok);
    EXPECT_EQ(windows.progress, (std::vector<std::string>{"Reading data file", "Converting"}));
    EXPECT_EQ(windows.memorySize, 8192u);
    // The data handed over is the whole memory with its header, not just the part from byte 400.
    EXPECT_EQ(windows.dataSize, 8192u);
    EXPECT_EQ(windows.chartTitle, "Trout pond.dtf");
    EXPECT_EQ(windows.axisTitle, "Degrees, F");
    EXPECT_EQ(ReadFile(target), "Date_Time\tTemp_(F)\r\n3/08/2026 01:59:30\t76.94\r\n");
}

TEST_F(DataExportTest, EachFileFailureHasItsMessage) {
    const Bytes image = Launched().Samples({0x8000, 0x7FF0}).Build();
    const std::string source = Source(image);
    // It serves as a source that is no file, and it must exist for the path through folder/..
    // below to resolve.
    std::filesystem::create_directory(dir.File("folder"));
    struct Case {
        const char* name;
        std::string source;
        std::string target;
        std::string error;
        // A limit on the size of the files written.
        std::size_t limit = 0;
    };
    const std::string missingFolder = dir.File("missing/pond.txt");
    // The spelling differs from source though the file is the same, so comparing the two strings
    // would not catch it.
    const std::string sameByAnotherName = dir.path() + "/./folder/../pond.dtf";
    const std::vector<Case> cases = {
        // Nothing is shown for a source that cannot be opened.
        {"no source", dir.File("none.dtf"), target, ""},
        {"a folder for a source", dir.File("folder"), target,
         "Error reading file " + dir.File("folder")},
        {"a target that cannot be made", source, missingFolder,
         "Error opening file " + missingFolder},
        {"the source as the target", source, source, kExportOntoSource + source},
        {"the source by another name", source, sameByAnotherName,
         kExportOntoSource + sameByAnotherName},
        {"a full disk", source, target, "Error writing to file " + target, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportResult result;
        {
            // The limit lives in this inner block, so it is lifted before the checks and the next
            // case. At 30 bytes the 20-byte title fits and the first sample's 26-byte line does
            // not, so the write fails with part of the text already out.
            std::optional<test::FileSizeLimit> limit;
            if (c.limit) limit.emplace(c.limit);
            result = ConvertDataFileToText(c.source, c.target, false, windows);
        }
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        // The data file is never touched, and no half-written text is left.
        EXPECT_EQ(ReadFile(source), std::string(image.begin(), image.end()));
        // These two targets are the data file itself, which must still exist. For the full disk
        // this check shows that the partial text was removed.
        if (c.target != source && c.target != sameByAnotherName) {
            EXPECT_FALSE(std::filesystem::exists(c.target));
        }
    }
}

// The text as another program reads it: Python's csv module, tab-separated.
struct CsvRead {
    std::vector<std::string> head;
    // Counted in the raw bytes, since the csv reader drops the line ends; the title's is included.
    std::size_t crlf = 0;
    struct Row {
        std::size_t fields;
        std::int64_t seconds;  // the date and time as UTC seconds since 1970
        // Kept as text, so the digits are compared exactly as they were written.
        std::string value;
    };
    std::vector<Row> rows;
};

// The script prints the CR LF count, then the titles joined by bars, then one line for each row
// with its field count, seconds and last field. The code below reads them back in that order, so
// the two must change together.
CsvRead ReadWithPython(const test::TempDir& dir, const std::string& path) {
    const std::string script = dir.File("read.py");
    std::ofstream(script) << R"PY(import calendar, csv, datetime, sys
raw = open(sys.argv[1], 'rb').read()
print(raw.count(b'\r\n'))
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    reader = csv.reader(f, delimiter='\t')
    print('|'.join(next(reader)))
    for row in reader:
        t = datetime.datetime.strptime(row[0], '%m/%d/%Y %H:%M:%S')
        print(len(row), calendar.timegm(t.timetuple()), row[-1])
)PY";
    CsvRead read;
    // The quotes keep a path with spaces in one argument.
    std::FILE* python = ::popen(("python3 '" + script + "' '" + path + "'").c_str(), "r");
    if (!python) {
        ADD_FAILURE() << "python3 did not start";
        return read;
    }
    std::string output;
    char buffer[4096];
    // The pipe is read to its end before pclose, so the script can finish writing. A missing
    // python3 or a date that strptime rejects then shows up as a nonzero exit status.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, python)) > 0;)
        output.append(buffer, got);
    EXPECT_EQ(::pclose(python), 0) << "python3 could not read " << path;
    std::istringstream in(output);
    std::string head;
    in >> read.crlf;
    // Reading the count leaves its newline behind; without std::ws, getline would return an empty
    // line instead of the titles.
    std::getline(in >> std::ws, head);
    // The bound includes head.size(), so an empty title after a last bar is still counted. For the
    // 18 characters of "Date_Time|Temp_(F)" the cuts are 0 to 9 and 10 to 18, where min turns "not
    // found" into the length, and at becomes 19.
    for (std::size_t at = 0; at <= head.size();) {
        const std::size_t bar = std::min(head.find('|', at), head.size());
        read.head.push_back(head.substr(at, bar - at));
        at = bar + 1;
    }
    // Filled anew by each pass of the loop, which ends at the first field that does not parse;
    // lost rows then show in the caller's row count.
    CsvRead::Row row;
    while (in >> row.fields >> row.seconds >> row.value) read.rows.push_back(row);
    return read;
}

TEST_F(DataExportTest, PythonsCsvModuleReadsTheColumns) {
    const std::vector<std::uint16_t> raw = Readings(kSlots + 100);
    ASSERT_TRUE(Convert(Source(Launched().Wrap(true).Samples(raw).Build()), true).ok);
    const CsvRead read = ReadWithPython(dir, target);
    EXPECT_EQ(read.head, (std::vector<std::string>{"Date_Time", "Temp_(F)"}));
    // One line end for the title and one for each of the kSlots - 1 samples.
    EXPECT_EQ(read.crlf, kSlots);
    ASSERT_EQ(read.rows.size(), kSlots - 1);
    for (std::size_t i = 0; i < read.rows.size(); ++i) {
        // With 100 readings past a full ring the terminator covers reading 100, so the oldest kept
        // is 101.
        const std::size_t k = 101 + i;
        // The script reads the launch site's clock time as if it were UTC, so the expected seconds
        // carry the offset too.
        const std::int64_t local =
            kLoggerEpoch + kStart + 60 * static_cast<std::int64_t>(k) + kOffset * 60;
        ASSERT_EQ(read.rows[i].fields, 2u) << i;
        ASSERT_EQ(read.rows[i].seconds, local) << i;
        ASSERT_EQ(read.rows[i].value, Text(raw[k], true)) << i;
    }
}

}  // namespace
}  // namespace pallix::applets
