/*
 * Checks the readout log from its binary form up to its files and its text listing. Records go
 * into a CReadoutLog, which Serialize reads back from an ArchiveReader; SaveFile and LoadFile
 * carry the same bytes to and from disk, and ExportText prints fixed-width columns. Several tests
 * compare against bytes or text written out by hand, so a mistake made alike in reading and
 * writing still shows. The dates depend on the process's time zone only where they are made from
 * time values, and those tests set the zone first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "datamodel/ReadoutLog.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogFileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Spaces are dropped before the digits are paired, so the constants can be grouped by field: "0141
// 0142" gives the four bytes 01 41 01 42. A lone digit at the end is ignored.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

using test::FileBytes;
using test::PutFile;

Bytes Write(const CReadoutLog& log) { return test::LogBytes(log); }

// The record of the file format's worked example, with dates that need no time zone.
CReadoutJotbook ExampleRecord() {
    // The three dates carry the three statuses 0, 1 and 2, and the point count 0x01020304 has four
    // different bytes, so a wrong byte order cannot go unnoticed.
    return CReadoutJotbook("A", "B", 5, -1, "", OleDateTime(0, 36526.5), OleDateTime(1, 36526.75),
                           0x01020304, 7, OleDateTime(2, 0.0));
}

// Numbers are little-endian, so 0x01020304 appears as 04030201. A text is a length byte followed
// by its characters, and a date is a 4-byte status followed by an 8-byte double.
const char* const kExampleLog =
    "01000000"                    // count
    "0141 0142"                   // path "A", model "B"
    "05000000 ffffffff 00"        // serial, deployment -1, description
    "00000000 00000000d0d5e140"   // start: valid, 2000-01-01 12:00
    "01000000 00000000d8d5e140"   // end: invalid, 2000-01-01 18:00
    "04030201 07000000"           // points, transfer-device serial
    "02000000 0000000000000000";  // save date: null

TEST(ReadoutLogFormat, ExampleRecordIsWrittenByteForByteAndReadsBack) {
    CReadoutLog log;
    log.AddEntry(ExampleRecord());
    const Bytes written = Write(log);
    EXPECT_EQ(written, FromHex(kExampleLog));

    CReadoutLog back;
    ArchiveReader ar(written.data(), written.size());
    ASSERT_TRUE(back.Serialize(ar));
    // Nothing may be left over: the reader has to take exactly the bytes the writer produced.
    EXPECT_EQ(ar.Remaining(), 0u);
    ASSERT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(*back.begin(), ExampleRecord());
}

TEST(ReadoutLogFormat, EmptyLogIsFourZeroBytes) {
    EXPECT_EQ(Write(CReadoutLog()), FromHex("00000000"));
}

TEST(ReadoutLogFormat, CountOfZeroOrBelowReadsEmptyWhateverFollows) {
    // The count is a signed 32-bit number: ffffffff is -1 and 00000080 is the lowest value there
    // is. Such a log is read successfully as empty, and the reader stops right after the four
    // count bytes.
    for (const char* hex : {"00000000 ffff", "ffffffff 0141", "00000080"}) {
        SCOPED_TRACE(hex);
        const Bytes bytes = FromHex(hex);
        ArchiveReader ar(bytes.data(), bytes.size());
        CReadoutLog log;
        EXPECT_TRUE(log.Serialize(ar));
        EXPECT_TRUE(log.IsEmpty());
        EXPECT_EQ(ar.Position(), 4u);
    }
}

TEST(ReadoutLogFormat, TextLengthPrefixesByLength) {
    // One byte holds lengths up to 254, and ff announces a 16-bit length. There fffe is taken as
    // the mark of wide text and ffff announces a 32-bit length, so 65533 is the longest text with
    // a 16-bit prefix. 70000 is 0x11170, written as 70110100.
    const struct {
        std::size_t length;
        const char* prefix;
    } cases[] = {
        {0, "00"},
        {254, "fe"},
        {255, "ff ff00"},
        {65533, "ff fdff"},
        {65534, "ff ffff feff0000"},
        {70000, "ff ffff 70110100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        ArchiveWriter w;
        w.WriteString(text);
        const Bytes prefix = FromHex(c.prefix);
        // The size is asserted first because the comparison below reads prefix.size() bytes from
        // the writer's buffer.
        ASSERT_EQ(w.Bytes().size(), prefix.size() + c.length);
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), w.Bytes().begin()));

        ArchiveReader r(w.Bytes().data(), w.Bytes().size());
        std::string back;
        ASSERT_TRUE(r.ReadString(back));
        EXPECT_EQ(back, text);
    }
}

TEST(ReadoutLogFormat, TextsKeepTheirBytes) {
    // The length is given because the text holds a zero byte; without it the string would end
    // after six of the eight characters.
    const std::string text("Caf\xe9 \x80\x00z", 8);
    ArchiveWriter w;
    w.WriteString(text);
    ArchiveReader r(w.Bytes().data(), w.Bytes().size());
    std::string back;
    ASSERT_TRUE(r.ReadString(back));
    EXPECT_EQ(back, text);
}

TEST(ReadoutLogFormat, WideTextsBecomeWindows1252) {
    // The marker ff feff is followed by a second length prefix, which counts 16-bit units and not
    // bytes: 04 stands for eight bytes. A character the code page lacks becomes a question mark,
    // so the text keeps one byte for each of these units.
    const struct {
        const char* hex;
        std::string text;
    } cases[] = {
        // "A", euro sign, Cyrillic De (not in the code page), e acute
        {"fffeff 04 4100 ac20 1404 e900", "A\x80?\xe9"},
        // the wide marker followed by a 16-bit length
        {"fffeff ff 0200 4100 4200", "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const Bytes bytes = FromHex(c.hex);
        ArchiveReader r(bytes.data(), bytes.size());
        std::string text;
        ASSERT_TRUE(r.ReadString(text));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

TEST(ReadoutLogFormat, HostileLengthsAndCountsAreRefused) {
    // Each input promises more than it holds, and reading has to fail on the bytes that are really
    // there, not rely on the stated size. Three wide units need six bytes where five remain, and
    // 0xffffffff units doubled into bytes no longer fit 32 bits.
    const struct {
        const char* what;
        const char* hex;
    } cases[] = {
        {"no count", ""},
        {"cut count", "010000"},
        {"count of two billion, nothing after", "ffffff7f"},
        {"count of two billion, one record",
         "ffffff7f 0141 0142 05000000 ffffffff 00"
         "00000000 00000000d0d5e140 00000000 00000000d8d5e140"
         "04030201 07000000 02000000 0000000000000000"},
        {"16-bit length beyond the end", "01000000 ff ff7f 41"},
        {"32-bit length of 4 GiB", "01000000 ff ffff ffffffff 41"},
        {"wide length of 4 Gi units", "01000000 ff feff ff ffff ffffffff 4100"},
        {"wide text of 3 units in 5 bytes", "01000000 ff feff 03 4100 4200 43"},
        {"record cut in its save date",
         "01000000 0141 0142 05000000 ffffffff 00"
         "00000000 00000000d0d5e140 00000000 00000000d8d5e140"
         "04030201 07000000 02000000 00000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = FromHex(c.hex);
        ArchiveReader ar(bytes.data(), bytes.size());
        CReadoutLog log;
        EXPECT_FALSE(log.Serialize(ar));
        // At most the one complete record may be in the log, however large the count was.
        EXPECT_LE(log.GetCount(), 1u);
    }
}

TEST(ReadoutLogFormat, ShortLogKeepsTheRecordsReadBeforeTheEnd) {
    CReadoutLog log;
    log.AddEntry(ExampleRecord());
    log.AddEntry(ExampleRecord());
    Bytes bytes = Write(log);
    // The lowest byte of the count comes first, so this turns 2 into 3 while the file still holds
    // two records. Reading the third runs into the end: the call fails, but the two complete
    // records stay in the log.
    bytes[0] = 3;
    ArchiveReader ar(bytes.data(), bytes.size());
    CReadoutLog back;
    EXPECT_FALSE(back.Serialize(ar));
    EXPECT_EQ(back.GetCount(), 2u);
}

// Equality takes in the letter case of the path and the status of a date, and RemoveEntry goes by
// that equality. From the paths A, a, A it takes the first A and leaves a, A in their order.
TEST(ReadoutLogEntries, AddRemoveAndClear) {
    const CReadoutJotbook first = ExampleRecord();
    CReadoutJotbook otherCase = first;
    otherCase.SetPath("a");
    EXPECT_FALSE(otherCase == first);
    CReadoutJotbook otherDate = first;
    otherDate.SetSaveDate(OleDateTime(0, 0.0));  // same day count, other status
    EXPECT_FALSE(otherDate == first);

    CReadoutLog log;
    CReadoutJotbook added = first;
    log.AddEntry(added);
    added.SetPath("changed after adding");  // the log holds its own copy
    log.AddEntry(otherCase);
    log.AddEntry(first);
    ASSERT_EQ(log.GetCount(), 3u);
    EXPECT_EQ(log.begin()->GetPath(), "A");

    log.RemoveEntry(first);  // only the first of the two equal records goes
    ASSERT_EQ(log.GetCount(), 2u);
    EXPECT_EQ(log.begin()->GetPath(), "a");
    EXPECT_EQ(std::next(log.begin())->GetPath(), "A");

    log.RemoveEntry(otherDate);  // nothing equal: nothing removed
    EXPECT_EQ(log.GetCount(), 2u);

    log.RemoveAll();
    EXPECT_TRUE(log.IsEmpty());
}

TEST(ReadoutLogDates, DefaultRecordTakesTimeZeroInLocalTime) {
    const struct {
        const char* zone;
        double days;
    } cases[] = {
        {"UTC0", 25569.0}, {test::kEastern, 25568.0 + 19.0 / 24.0},  // 31 December 1969, 19:00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone must be in force before the record is built, since the constructor turns time 0
        // into local time there and then. Day 25569 is 1 January 1970; five hours west of UTC it
        // is still 19:00 on day 25568.
        test::TzGuard tz(c.zone);
        const CReadoutJotbook record;
        for (const OleDateTime& d : {record.GetStart(), record.GetEnd(), record.GetSaveDate()}) {
            EXPECT_EQ(d.status, OleDateTime::kValid);
            EXPECT_DOUBLE_EQ(d.days, c.days);
        }
        EXPECT_EQ(record.GetSerial(), 0u);
        EXPECT_EQ(record.GetDeployment(), 0);
        EXPECT_TRUE(record.GetPath().empty() && record.GetModel().empty());
    }
}

TEST(ReadoutLogDates, TimeValuesBecomeLocalWallClock) {
    test::TzGuard tz(test::kEastern);
    // The first two instants are one second apart, yet the wall clock moves from 01:59:59 to
    // 03:00:00. The last one is 23:00 UTC, five hours ahead of the local 18:00.
    const struct {
        CalTime t;
        const char* text;
    } cases[] = {
        {1615705199, "2021-03-14 01:59:59"},  // last second of standard time
        {1615705200, "2021-03-14 03:00:00"},  // first of daylight time
        {1625155200, "2021-07-01 12:00:00"},
        {253402297200, "9999-12-31 18:00:00"},  // late on the last day dates can hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const OleDateTime d(c.t);
        EXPECT_EQ(d.status, OleDateTime::kValid);
        EXPECT_EQ(d.Format("%Y-%m-%d %H:%M:%S"), c.text);
    }
}

TEST(ReadoutLogDates, DayCountsFormatRoundedToTheSecond) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Day 36526 is 1 January 2000. The whole part picks the day and the fraction counts forward
    // from its midnight even below zero, so -657434.5 is noon of the first day and not a time
    // before it. A date that is not valid, not a number or out of range after rounding gives empty
    // text.
    const struct {
        OleDateTime date;
        const char* format;
        const char* text;
    } cases[] = {
        {{0, 36526.5}, "%m/%d/%y %H:%M:%S", "01/01/00 12:00:00"},
        {{0, 36526.5}, "%#m/%#d/%Y %a", "1/1/2000 Sat"},
        {{0, 36526.5 + 0.6 / 86400}, "%H:%M:%S", "12:00:01"},
        {{0, 36526.5 + 0.4 / 86400}, "%H:%M:%S", "12:00:00"},
        {{0, 36526.0 + 86399.6 / 86400}, "%Y-%m-%d %H:%M:%S", "2000-01-02 00:00:00"},
        {{0, -1.25}, "%Y-%m-%d %H:%M", "1899-12-29 06:00"},  // the fraction counts forward
        {{0, -657434.0}, "%Y-%m-%d", "0100-01-01"},
        {{0, 2958465.0}, "%Y-%m-%d", "9999-12-31"},
        // The first and last days hold their whole 24 hours.
        {{0, -657434.5}, "%Y-%m-%d %H:%M", "0100-01-01 12:00"},
        {{0, 2958465.5}, "%Y-%m-%d %H:%M", "9999-12-31 12:00"},
        {{0, 2958465.0 + 86399.4 / 86400}, "%H:%M:%S", "23:59:59"},
        {{0, 2958465.0 + 86399.6 / 86400}, "%Y", ""},  // rounds into the year 10000
        {{0, 2958466.0}, "%Y", ""},
        {{0, -657435.0}, "%Y", ""},
        {{0, nan}, "%Y", ""},
        {{OleDateTime::kInvalid, 36526.5}, "%Y", ""},
        {{OleDateTime::kNull, 36526.5}, "%Y", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.date.Format(c.format), c.text);
    }
}

std::string ReadBack(std::FILE* f) {
    // Going back to the start is also what C requires between writing to a stream and reading from
    // it.
    std::rewind(f);
    std::string out;
    // The character is kept as an int so that a byte of ff is not mistaken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
    return out;
}

CReadoutLog ListingLog() {
    // The two records are chosen to strain the columns: numbers and a description wider than their
    // fields, values of -1 and -2, an end date that is not valid and the largest 32-bit point
    // count.
    CReadoutLog log;
    log.AddEntry(CReadoutJotbook("C:\\Data\\one.dtf", "Vexo", 1234567, -1, "Freezer",
                                 OleDateTime(0, 36526.5), OleDateTime(0, 36527.25), 42, -1,
                                 OleDateTime(0, 36528.0)));
    log.AddEntry(CReadoutJotbook("/data/two.dtf", "M41", 77, -2,
                                 "Walk-in cooler, north wall, lower shelf, probe B",
                                 OleDateTime(0, 36892.0), OleDateTime(OleDateTime::kInvalid, 0.0),
                                 4294967295u, 123, OleDateTime(0, 36893.0)));
    return log;
}

const std::string kListingHeader =
    "File    S/N Description                              Start Date         End Date        "
    "   #ofPoints  Ferrix S/N  Deployment\r\n" +
    std::string(124, '-') + "\r\n";
// A value too wide for its column loses its last characters, so serial 1234567 prints as 123456.
// The transfer-device serial and the deployment are both -1 here and print as blanks.
const std::string kListingFirst =
    "C:\\Data\\one.dtf\r\n"
    "     123456 Freezer                                  01/01/00 12:00:00  01/02/00 06:00:00 "
    "        42                        \r\n";
// The description is cut after 40 characters and 4294967295 points after nine digits. The end date
// that is not valid leaves its column blank. Only -1 blanks a deployment: -2 prints as the
// unsigned 4294967294.
const std::string kListingSecond =
    "/data/two.dtf\r\n"
    "         77 Walk-in cooler, north wall, lower shelf, 01/01/01 00:00:00                    "
    " 429496729         123  4294967294\r\n";

TEST(ReadoutLogListing, FixedWidthColumnsWithCrLf) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(ListingLog().ExportText(f, "%m/%d/%y %H:%M:%S"));
    EXPECT_EQ(ReadBack(f), kListingHeader + kListingFirst + kListingSecond);
    std::fclose(f);
}

// A stream that refuses its n-th write, to show how the listing carries on.
struct FailingSink {
    std::string data;
    int writes = 0;
    // Writes are counted from 1, so the default 0 matches none and the sink accepts everything.
    int failAt = 0;
};

TEST(ReadoutLogListing, FileErrorsAreReported) {
    // The header cannot be written: nothing more is tried.
    if (std::FILE* full = std::fopen("/dev/full", "w")) {
        // Short texts wait in the stream's buffer and the device refuses them only when they are
        // flushed, so ExportText has to flush before it can return false here.
        EXPECT_FALSE(ListingLog().ExportText(full, "%m/%d/%y %H:%M:%S"));
        std::fclose(full);
    }

    // The first record's path line fails: that record stays incomplete, the next one is
    // written and the listing still reports the failure.
    FailingSink sink;
    // The header is the first write, so the second is the first record's path line.
    sink.failAt = 2;
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* buf, std::size_t size) -> ssize_t {
        auto* s = static_cast<FailingSink*>(cookie);
        if (++s->writes == s->failAt) return 0;  // how a cookie stream reports an error
        s->data.append(buf, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE* f = fopencookie(&sink, "w", io);
    ASSERT_NE(f, nullptr);
    // Without buffering each output call reaches the sink as a write of its own. With it, several
    // lines would be joined into one write and the failure would not hit a single line.
    std::setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_FALSE(ListingLog().ExportText(f, "%m/%d/%y %H:%M:%S"));
    std::fclose(f);
    // The first record's column line is missing too: once its path line fails, the rest of that
    // record is skipped.
    EXPECT_EQ(sink.data, kListingHeader + kListingSecond);
}

// Gives each test a new temporary folder. Counting the folder's entries after a save shows whether
// a temporary file was left next to the log.
class ReadoutLogFile : public ::testing::Test {
  protected:
    std::size_t Entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    // Must be declared before dir_, which is initialised from it; members are built in the order
    // of their declaration.
    test::TempDir temp_;
    fs::path dir_{temp_.path()};
};

TEST_F(ReadoutLogFile, SavedLogLoadsBackEqual) {
    const fs::path path = dir_ / "Readout.log";
    const CReadoutLog log = ListingLog();
    ASSERT_TRUE(log.SaveFile(path.string()));
    // The file holds the serialized log and nothing else, with no header or trailer around it.
    EXPECT_EQ(FileBytes(path), Write(log));
    EXPECT_EQ(Entries(), 1u);  // no temporary file left behind

    CReadoutLog back;
    ASSERT_TRUE(back.LoadFile(path.string()));
    // Asserted before the comparison, which walks both logs over the length of the loaded one.
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), log.begin()));
}

TEST_F(ReadoutLogFile, ReplacementKeepsAccessRights) {
    const fs::path path = dir_ / "Readout.log";
    PutFile(path, FromHex("00000000"));
    // The rights are set on the existing file, so finding the same ones after the save shows that
    // they were carried over to the new content.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ListingLog().SaveFile(path.string()));
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ReadoutLogFile, LoadFailuresAreTold) {
    CReadoutLog log;
    const ArchiveStatus missing = log.LoadFile((dir_ / "none.log").string());
    EXPECT_EQ(missing.error, ArchiveError::kFileError);
    // The message has to name the file, as the error code alone does not say which one failed.
    EXPECT_NE(missing.text.find("none.log"), std::string::npos);

    EXPECT_EQ(log.LoadFile(dir_.string()).error, ArchiveError::kFileError);

    const fs::path cut = dir_ / "cut.log";
    // The count says two records, but the data ends after the first path. The file opened and was
    // read, so this is reported as an early end and not as a file error.
    PutFile(cut, FromHex("02000000 0141"));
    EXPECT_EQ(log.LoadFile(cut.string()).error, ArchiveError::kEndOfFile);
}

TEST_F(ReadoutLogFile, FailedSaveLeavesTheTargetAsItWas) {
    // The target is a folder: the rename over it fails.
    const fs::path folder = dir_ / "Readout.log";
    // A regular file cannot be renamed over a folder, not even an empty one.
    fs::create_directory(folder);
    const ArchiveStatus status = ListingLog().SaveFile(folder.string());
    EXPECT_EQ(status.error, ArchiveError::kFileError);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    // Only the folder itself is left, so the failed save has removed its temporary file.
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(ReadoutLogFile, ShortWriteLeavesTheOldLogIntact) {
    const fs::path path = dir_ / "Readout.log";
    CReadoutLog old;
    old.AddEntry(ExampleRecord());
    ASSERT_TRUE(old.SaveFile(path.string()));
    const Bytes before = FileBytes(path);

    CReadoutLog bigger = ListingLog();
    // One such record takes 57 bytes, so these five alone need 285, well past the limit set below.
    // The old log, with its count and one record, is 61 bytes and was saved before the limit
    // applies.
    for (int i = 0; i < 5; ++i) bigger.AddEntry(ExampleRecord());

    // Files may grow no further than 100 bytes while saving: the write comes up short.
    ArchiveStatus status;
    {
        // The limit lasts only for this block, so the checks after it run without it.
        test::FileSizeLimit limit(100);
        status = bigger.SaveFile(path.string());
    }

    EXPECT_EQ(status.error, ArchiveError::kFileError);
    EXPECT_FALSE(status.text.empty());
    // The old bytes are unchanged because the new content never reached the target's name.
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
}  // namespace pallix
