/*
 * Tests the data file object that keeps a logger's raw bytes beside the image parsed from them.
 * Bytes arrive from memory, a path, an open stream or an already parsed image; the family is
 * recognised from the first bytes, and that family then parses the whole. The raw bytes are what
 * gets saved, so edits to the image do not reach the disk. A failed fill leaves the object empty
 * with an error code, and the constructors throw where the other calls return false. Most tests
 * pin the time zone, as the images hold launch times.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/LoggerFamilies.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/ReadoutJotbook.h"
#include "datamodel/VexoFile.h"
#include "platform/FileIO.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::ClassicImage;

// An ASSERT cannot stand in a function that returns a value, so a failed read is recorded by
// EXPECT and the caller's comparison still runs.
std::vector<std::uint8_t> ReadBack(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
    return bytes;
}

TEST(LoggerDatafile, RecognisesTheFamilyByMagicThenTypeByte) {
    test::TzGuard tz("UTC0");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint16_t family;  // the recognised family's type code, 0 for none
        bool parsed;
        // Code 10 goes with the rows where no family was recognised. The other codes come from a
        // family that took the bytes and then refused them, as the checksum row shows: family 1,
        // error 7.
        int error;
        const char* model;
    };
    auto tagged = ClassicImage(1).Samples({1}).Build();
    auto shortHeader = ClassicImage(2).Samples({1}).Build();
    shortHeader.resize(100);
    // Overwrites the start of a sound type 1 image with the magic, so both ways of recognising it
    // apply and the order decides.
    std::copy_n("VEXO", 4, tagged.begin());
    const Case cases[] = {
        {"type 1", ClassicImage(1).Samples({1}).Build(), 1, true, 0, "Vexo"},
        {"type 2", ClassicImage(2).Samples({1}).Build(), 2, true, 0, "Lurkit"},
        {"type 3", ClassicImage(3).Samples({1}).Build(), 3, true, 0, "Optic Lurkit"},
        {"type 5", ClassicImage(5).Samples({1}).Build(), 5, true, 0, "Nibblo"},
        {"type 6", test::TimeStampImage(6).Records({test::TimeStampImage::Record(2)}).Build(), 6,
         true, 0, "M29"},
        {"type 7", test::TimeStampImage(7).Records({test::TimeStampImage::Record(2)}).Build(), 7,
         true, 0, "Event"},
        {"type 8", test::PlusImage().Deployment(9).Records({{1, 2, 3, 4}}).Build(), 8, true, 0,
         "M41"},
        {"type 8 of a version its family refuses", ClassicImage(8).Samples({1}).Build(), 8, false,
         25, ""},
        // A classic memory behind the magic is read as a tagged header, and is none.
        {"magic wins over a good type byte", tagged, 11, false, 1201, ""},
        {"tagged", test::TaggedImage().Deployment(9).RampRecords(2).Build(), 11, true, 0,
         "QBUS Device"},
        {"3 bytes of magic", {'V', 'E', 'X'}, 0, false, 10, ""},
        {"7 bytes", {0, 0, 0, 0, 0, 0, 0}, 0, false, 10, ""},
        {"type 4", ClassicImage(4).Samples({1}).Build(), 0, false, 10, ""},
        {"type 0", ClassicImage(0).Samples({1}).Build(), 0, false, 10, ""},
        {"type 200", ClassicImage(200).Samples({1}).Build(), 0, false, 10, ""},
        // Transfer-device images are never data files; a tagged file needs its magic.
        {"type 9", ClassicImage(9).Samples({1}).Build(), 0, false, 10, ""},
        {"type 11 without magic", ClassicImage(11).Samples({1}).Build(), 0, false, 10, ""},
        {"checksum", ClassicImage(1).Samples({1}).BreakChecksum().Build(), 1, false, 7, "Vexo"},
        {"short header", shortHeader, 2, false, 26, "Lurkit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LoggerFamily* family = CLoggerDatafile::Recognize(c.bytes);
        EXPECT_EQ(family ? family->type : 0, c.family);
        CLoggerDatafile file;
        // A marker that is none of the expected numbers: a successful fill has to replace it, with
        // -1 where the image has no deployment number.
        file.SetDeployment(42);
        EXPECT_EQ(file.SetFromBytes(c.bytes), c.parsed);
        EXPECT_EQ(file.IsParsed(), c.parsed);
        EXPECT_EQ(file.GetParseError(), c.error);
        EXPECT_EQ(file.GetLoggerFile() != nullptr, c.parsed);
        if (c.parsed) {
            EXPECT_EQ(file.GetModelName(), c.model);
            if (c.family == 6 || c.family == 7)
                EXPECT_EQ(file.GetDeployment(), 0) << "the image's deployment number";
            else if (c.family == 8 || c.family == 11)
                EXPECT_EQ(file.GetDeployment(), 9) << "the image's deployment number";
            else
                EXPECT_EQ(file.GetDeployment(), -1) << "a classic image has no deployment number";
            // The file keeps the bytes exactly as given, not a version rebuilt from the parsed
            // image.
            EXPECT_EQ(file.GetRawBytes(), c.bytes);
        } else {
            EXPECT_TRUE(file.GetRawBytes().empty()) << "a failed fill leaves an empty object";
        }
    }
}

TEST(LoggerDatafile, TimeStampFilesCarryTheirDeploymentNumber) {
    test::TzGuard tz("UTC0");
    CLoggerDatafile file;
    file.SetDeployment(-1);
    ASSERT_TRUE(file.SetFromBytes(test::TimeStampImage(7)
                                      .Deployment(513)
                                      .Records({test::TimeStampImage::Record(4)})
                                      .Build()));
    // 513 is 0x0201, with two different bytes that are not zero, so a number cut to one byte or
    // read in the wrong byte order would show.
    EXPECT_EQ(file.GetDeployment(), 513);
}

TEST(LoggerDatafile, EmptyBytesLeaveAnEmptyObject) {
    CLoggerDatafile file;
    EXPECT_FALSE(file.SetFromBytes({}));
    EXPECT_FALSE(file.IsParsed());
    // No bytes at all leave the error code at 0, unlike the 10 for bytes too few to recognise. A
    // code of 0 alone therefore does not mean a parsed file; IsParsed does.
    EXPECT_EQ(file.GetParseError(), 0);
    EXPECT_EQ(file.GetCarrierSerial(), -1);
    EXPECT_EQ(file.GetDeployment(), -1);
}

TEST(LoggerDatafile, OpensFromDiskAndSavesBackByteForByte) {
    test::TzGuard tz("UTC0");
    test::TempDir dir;
    const auto bytes = ClassicImage(2, 2).Description("Dock").Wrapped(1, 9000).Build();
    const std::string original = dir.File("original.dtf");
    ASSERT_TRUE(platform::WriteFileAtomically(original, bytes));

    CLoggerDatafile file(original);
    ASSERT_TRUE(file.IsParsed());
    EXPECT_EQ(file.GetPathName(), original);
    // The memory has wrapped, so all of its 16384 bytes after the first 248 hold samples: 16136.
    EXPECT_EQ(file.GetLoggerFile()->GetSampleCount(), 16384u - 248);

    // Changing the image does not change what is saved.
    static_cast<LurkitFile*>(file.GetLoggerFile())->SetDescription("Changed");
    const std::string copy = dir.File("copy.dtf");
    ASSERT_TRUE(file.SaveAs(copy));
    // A successful save moves the object to the new path; a failed one leaves the path as it was.
    EXPECT_EQ(file.GetPathName(), copy);
    EXPECT_EQ(ReadBack(copy), bytes);

    std::FILE* out = std::fopen(dir.File("stream.dtf").c_str(), "wb");
    ASSERT_TRUE(file.WriteToFile(out, dir.File("stream.dtf")));
    // The caller opened the stream and closes it. Closing also flushes it, which must come before
    // the file is read back.
    std::fclose(out);
    EXPECT_EQ(ReadBack(dir.File("stream.dtf")), bytes);

    std::FILE* in = std::fopen(copy.c_str(), "rb");
    CLoggerDatafile reopened;
    ASSERT_TRUE(reopened.OpenFile(in, copy));
    std::fclose(in);
    EXPECT_EQ(reopened.GetRawBytes(), bytes);
}

TEST(LoggerDatafile, UnreadablePathsAndBadFilesThrowOrFail) {
    test::TzGuard tz("UTC0");
    test::TempDir dir;
    EXPECT_THROW(CLoggerDatafile(dir.File("missing.dtf")), CDfException);
    EXPECT_THROW(CLoggerDatafile(dir.path()), CDfException) << "a folder is not a data file";
    const std::string bad = dir.File("bad.dtf");
    ASSERT_TRUE(platform::WriteFileAtomically(bad, ClassicImage(4).Samples({1}).Build()));
    try {
        CLoggerDatafile file(bad);
        FAIL() << "no exception";
    } catch (const CDfException& e) {
        EXPECT_STREQ(e.what(), "Failure initializing datafile object!");
    }
    // The same bad file through OpenPath: no exception, but false, with the error code kept for
    // the caller and no path taken over.
    CLoggerDatafile file;
    EXPECT_FALSE(file.OpenPath(bad));
    EXPECT_EQ(file.GetParseError(), 10);
    EXPECT_TRUE(file.GetPathName().empty());

    // A read that fails part way through is a failed open, not a short file.
    std::FILE* folder = std::fopen(dir.path().c_str(), "rb");
    // On Linux a folder can be opened for reading and only the read itself fails, which gives a
    // stream that opens well and then breaks.
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(file.OpenFile(folder, dir.path()));
    std::fclose(folder);
    EXPECT_TRUE(file.GetRawBytes().empty());
    EXPECT_TRUE(file.GetPathName().empty());
}

TEST(LoggerDatafile, AFailedSaveLeavesTheOldFileAlone) {
    test::TzGuard tz("UTC0");
    test::TempDir dir;
    CLoggerDatafile file;
    ASSERT_TRUE(file.SetFromBytes(ClassicImage(1).Samples({1, 2}).Build()));

    // The target's folder does not exist: nothing is written, and the save says so.
    EXPECT_FALSE(file.SaveAs(dir.File("no/such/folder/x.dtf")));
    EXPECT_TRUE(file.GetPathName().empty());

    // The disk takes only part of the file: the old file stays whole and no stray
    // file is left beside it.
    const std::string target = dir.File("keep.dtf");
    const std::vector<std::uint8_t> old = {1, 2, 3};
    ASSERT_TRUE(platform::WriteFileAtomically(target, old));
    {
        // The image is longer than 100 bytes, so the write breaks off part way. The block ends the
        // limit before the checks that follow.
        test::FileSizeLimit limit(100);
        EXPECT_FALSE(file.SaveAs(target));
    }
    EXPECT_EQ(ReadBack(target), old);
    // Counts the entries in the folder: keep.dtf alone gives 1, and a temporary file left behind
    // would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(LoggerDatafile, FillsTheReadoutRecordFromTheParsedFile) {
    test::TzGuard tz("UTC0");
    test::TempDir dir;
    const std::string path = dir.File("cooler.dtf");
    // Launch 1000 s after the 1980 epoch, one sample a minute.
    ASSERT_TRUE(platform::WriteFileAtomically(path, ClassicImage(1)
                                                        .Serial(4242)
                                                        .Model("Vexo Temp")
                                                        .Description("Cooler")
                                                        .StoredInterval(120)
                                                        .LaunchSeconds(1000)
                                                        .Samples({5, 6, 7})
                                                        .Build()));
    const CalTime fileTime = 1'600'000'000;
    // Sets both the access and the modification time, so that the file's date is known and differs
    // from now.
    const timespec times[2] = {{fileTime, 0}, {fileTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    CLoggerDatafile file(path);
    // The carrier's serial number is not in the image; the caller sets it and the record takes it
    // over as 99.
    file.SetCarrierSerial(99);
    CReadoutJotbook record;
    file.FillReadoutRecord(record, true);
    // 315532800 s lie between 1970 and 1980. The stored interval of 120 half-seconds is 60 s, and
    // the first of the three samples falls on the launch, so the last comes two intervals, 120 s,
    // later. The -1 is the missing deployment number.
    const CalTime launch = 315532800 + 1000;
    EXPECT_EQ(record, CReadoutJotbook(path, "Vexo Temp", 4242, -1, "Cooler", launch, launch + 120,
                                      3, 99, fileTime));

    // Without the file's date the save date is now.
    const CalTime before = platform::TimeNow();
    // The time was taken before this call, so a save date of now cannot lie before it.
    file.FillReadoutRecord(record, false);
    EXPECT_GE(record.GetSaveDate().days, OleDateTime(before).days);
    EXPECT_TRUE(file.IsParsed());
}

TEST(LoggerDatafile, ReadoutRecordOfAnEmptyMemoryAndOfAnUnparsedFile) {
    test::TzGuard tz("UTC0");
    CLoggerDatafile empty;
    ASSERT_TRUE(empty.SetFromBytes(ClassicImage(2).LaunchSeconds(50).Samples({}).Build()));
    CReadoutJotbook record;
    empty.FillReadoutRecord(record, false);
    // No samples: the launch stands for the first and the last time.
    EXPECT_EQ(record.GetPoints(), 0u);
    EXPECT_EQ(record.GetStart(), OleDateTime(315532800 + 50));
    EXPECT_EQ(record.GetEnd(), record.GetStart());

    CLoggerDatafile unparsed;
    unparsed.SetFromBytes(ClassicImage(4).Samples({1}).Build());
    // Fills every field first, so that the blank record below shows they were cleared and not just
    // left alone.
    record = CReadoutJotbook("x", "y", 1, 2, "z", 0, 0, 3, 4, 0);
    unparsed.FillReadoutRecord(record, false);
    EXPECT_EQ(record, CReadoutJotbook());
}

TEST(LoggerDatafile, WrapsAReceivedImage) {
    test::TzGuard tz("UTC0");
    auto bytes = ClassicImage(1).Samples({7, 8, 9}).Build();
    const auto copy = bytes;
    // Trailing bytes beyond the image length are not part of the data file.
    bytes.resize(2048, 0xEE);
    VexoFile received;
    // ParseImage accepts the longer buffer and returns 0, the code for success.
    ASSERT_EQ(received.ParseImage(bytes), 0);
    CLoggerDatafile file(&received);
    EXPECT_EQ(file.GetRawBytes(), copy);
    EXPECT_TRUE(file.IsParsed());
    // The cast picks the constructor that takes an image; a bare nullptr could also be meant for
    // another one.
    EXPECT_THROW(CLoggerDatafile(static_cast<const LoggerFile*>(nullptr)), CDfException);
    VexoFile empty;
    // An image that was never parsed has no bytes to take, so this throws as well. The braces are
    // needed: with round brackets the statement would declare a reference named empty instead of
    // building an object.
    EXPECT_THROW(CLoggerDatafile{&empty}, CDfException);

    // Refilling from the file's own image: the image is read before it is replaced.
    ASSERT_TRUE(file.SetFromLoggerFile(file.GetLoggerFile()));
    EXPECT_EQ(file.GetRawBytes(), copy);
    EXPECT_TRUE(file.IsParsed());
}

}  // namespace
}  // namespace pallix
