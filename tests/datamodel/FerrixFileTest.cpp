/*
 * Checks how a Ferrix memory image is split into the separate logger files stored in it. Builders
 * make the bytes of small data files, FerrixImage packs them behind a header and directory, and
 * ReadDevice brings that memory into a VexoFerrixFile in order: header, BuildDirectory,
 * AllocateData, memory, ExtractAll. The tests then look at the directory's offsets and lengths,
 * the result kept for a file, and the extracted images, which a caller may detach and own. The
 * last test uses OpticFerrixFile as a plain holder for values and files that are set by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/OpticFerrixFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFerrixFile.h"
#include "datamodel/VexoPlusFile.h"
#include "tests/support/FerrixImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::FerrixImage;
using test::PlusImage;
using test::TimeStampImage;
using Bytes = std::vector<std::uint8_t>;

constexpr int kNoSuchFile = FerrixFile::kNoSuchFile;

// A logger's memory as the device stores it: the bytes its own data file would hold.
template <class Family>
Bytes Stored(Bytes bytes) {
    Family image;
    // ParseImage takes its buffer by non-const reference, so it gets a copy; bytes must still hold
    // the builder's content when it is returned.
    Bytes copy = bytes;
    EXPECT_EQ(image.ParseImage(copy), 0);
    // Parsing tells where the image ends. Cutting to that length drops whatever follows it, so
    // later comparisons can be made byte for byte.
    bytes.resize(image.GetImageLength());
    return bytes;
}

// The serial number tells the state files of one device apart and can be checked after extraction,
// as with 607 in the last test.
Bytes StateFile(std::uint32_t serial) {
    return Stored<TimeStampStateFile>(
        TimeStampImage(6)
            .Serial(serial)
            .Records({TimeStampImage::Record(0), TimeStampImage::Record(9, true),
                      TimeStampImage::Record(40)})
            .Build());
}

Bytes EventFile() {
    return Stored<TimeStampEventFile>(
        TimeStampImage(7).Serial(700).Records({TimeStampImage::Record(3, true)}).Build());
}

Bytes PlusFile() {
    return Stored<VexoPlusFile>(PlusImage().Serial(800).Records({{120, 140, 128, 64}}).Build());
}

// A file of the given kind whose bytes are never extracted.
Bytes Filler(std::size_t n) { return Bytes(n, 0x11); }

// What the link does: header, directory, then the memory and the extraction.
std::unique_ptr<VexoFerrixFile> ReadDevice(const FerrixImage& device, int* directoryCode = nullptr,
                                           int* extractCode = nullptr) {
    auto image = std::make_unique<VexoFerrixFile>();
    const Bytes header = device.Header();
    // The directory is read from the header buffer, so the header has to be in place before
    // BuildDirectory() runs.
    std::copy(header.begin(), header.end(), image->GetHeader().begin());
    const int code = image->BuildDirectory();
    if (directoryCode) *directoryCode = code;
    // A refused directory gives no layout to read the memory by, so the image comes back without
    // it and extractCode keeps the caller's value.
    if (code != 0) return image;
    // The length comes from the directory just built, and the buffer must have its size before
    // copy_n writes to it.
    EXPECT_EQ(image->AllocateData(image->GetImageLength()), 0);
    const Bytes memory = device.Build();
    // The copy stops at the shorter of the two lengths, so it neither reads past the device's
    // bytes nor writes past the buffer.
    std::copy_n(memory.begin(), std::min<std::size_t>(memory.size(), image->GetImageLength()),
                image->GetImage().begin());
    const int extracted = image->ExtractAll();
    if (extractCode) *extractCode = extracted;
    return image;
}

class FerrixFileTest : public ::testing::Test {
  protected:
    // googletest makes a new fixture for each test, so the zone is pinned before the test body
    // starts and time conversions do not depend on the machine's own zone.
    test::TzGuard tz_{test::kEastern};
};

// The first lower-bank file starts at 512, and the next start is rounded up to a multiple of 256:
// 512 + 300 = 812 becomes 1024, and 1024 + 256 gives the length 1280. Flag 0x80 moves a file to
// the upper bank, at 0x6D000 for type 9 and 0x65000 for type 10. A file without the flag that
// follows it goes on from there: 0x6D000 + 300 rounds up to 0x6D200.
TEST_F(FerrixFileTest, DirectoryLayout) {
    struct Case {
        const char* what;
        FerrixImage device;
        std::vector<std::uint32_t> starts;
        std::uint32_t imageLength;
    };
    const Case cases[] = {
        {"an end mark first", FerrixImage(), {}, 512},
        {"files start at multiples of 256",
         FerrixImage().AddFile(Filler(8), 0, 0, 6, 300).AddFile(Filler(8), 0, 0, 7, 256),
         {512, 1024},
         1280},
        {"a stored length of 0 is 65536",
         FerrixImage().AddFile(Filler(8), 0, 0, 8, 65536).AddFile(Filler(8), 0, 0, 6, 1),
         {512, 512 + 65536},
         512 + 65536 + 256},
        {"the upper bank of type 9",
         FerrixImage(9)
             .AddFile(Filler(8), 0, 0, 6, 10)
             .AddFile(Filler(8), 0, 0x80, 6, 300)
             .AddFile(Filler(8), 0, 0, 7, 10),
         {512, 0x6D000, 0x6D200},
         0x6D300},
        {"the upper bank of type 10",
         FerrixImage(10).AddFile(Filler(8), 0, 0x80, 8, 256),
         {0x65000},
         0x65100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value other than success, so the check below fails if ReadDevice() never
        // sets it.
        int code = -1;
        auto image = ReadDevice(c.device, &code);
        ASSERT_EQ(code, 0);
        ASSERT_EQ(image->GetFileCount(), c.starts.size());
        for (std::uint32_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(image->GetFileOffset(i), c.starts[i]);
        EXPECT_EQ(image->GetImageLength(), c.imageLength);
        EXPECT_EQ(image->GetImage().size(), c.imageLength);
        // An index at or past the file count answers with the end of the image, so the end of the
        // last file's space can be read as the offset of the next index.
        EXPECT_EQ(image->GetFileOffset(image->GetFileCount()), c.imageLength);
        EXPECT_EQ(image->GetFileOffset(120), c.imageLength);
        // Entries after the end mark start at the end and name no file.
        const std::uint32_t after = image->GetFileCount();
        EXPECT_EQ(image->GetDirectoryRecord(after)->start, c.imageLength);
        EXPECT_EQ(image->GetFileResult(after), kNoSuchFile);
        EXPECT_EQ(image->GetFileResult(119), kNoSuchFile);
        // The buffer starts with the header.
        EXPECT_TRUE(std::equal(image->GetHeader().begin(), image->GetHeader().end(),
                               image->GetImage().begin()));
    }
    FerrixImage two;
    // The directory byte joins flags and kind: 0x70 | 6 is 0x76, which sets bits 4, 5 and 6 and
    // leaves bit 7, the upper bank, clear.
    two.AddFile(Filler(8), 0x20, 0x70, 6, 300);
    auto image = ReadDevice(two);
    EXPECT_EQ(image->GetFileLength(0), 300u);
    EXPECT_EQ(image->GetFileKind(0), 6);
    EXPECT_EQ(image->GetFileFlags(0), 0x76);
    EXPECT_TRUE(image->GetFileFlag4(0) && image->GetFileFlag5(0) && image->GetFileFlag6(0));
    EXPECT_FALSE(image->IsInUpperBank(0));
    EXPECT_EQ(image->GetFileLength(200), 0u);
}

// One bad entry refuses the whole directory: in the first case the valid file before the kind 5
// entry is not counted either.
TEST_F(FerrixFileTest, RefusedDirectories) {
    struct Case {
        const char* what;
        FerrixImage device;
    };
    FerrixImage full;
    // 512 + 8 × 65536 = 524,800 bytes, more than the 479,232 of the memory, although each entry is
    // valid by itself.
    for (int i = 0; i < 8; ++i) full.AddFile(Filler(8), 0, 0, 8, 65536);
    const Case cases[] = {
        {"kind 5", FerrixImage().AddFile(Filler(8), 0, 0, 6, 10).AddFile(Filler(8), 0, 0, 5, 10)},
        {"kind 0", FerrixImage().AddFile(Filler(8), 0, 0, 0, 10)},
        {"kind 9", FerrixImage().AddFile(Filler(8), 0, 0, 9, 10)},
        {"kind 14", FerrixImage().AddFile(Filler(8), 0, 0, 14, 10)},
        // 0x6D000 + 65536 ends past the 479,232-byte memory.
        {"a full upper-bank file", FerrixImage(9).AddFile(Filler(8), 0, 0x80, 8, 0)},
        {"eight files of 64K", full},
        {"an upper bank on a device of unknown type",
         FerrixImage(11).AddFile(Filler(8), 0, 0x80, 6, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int code = -1;
        auto image = ReadDevice(c.device, &code);
        EXPECT_EQ(code, kHeaderCorrupted);
        EXPECT_EQ(image->GetFileCount(), 0);
        // With no files to go through, extraction has nothing to do and reports success.
        EXPECT_EQ(image->ExtractAll(), 0);
    }
    // Seven of them fit below the end.
    FerrixImage seven;
    // 512 + 7 × 65536 = 459,264, which still ends below 479,232.
    for (int i = 0; i < 7; ++i) seven.AddFile(Filler(8), 0, 0, 8, 65536);
    int code = -1;
    EXPECT_EQ(ReadDevice(seven, &code)->GetFileCount(), 7);
    EXPECT_EQ(code, 0);
}

TEST_F(FerrixFileTest, BatteryLevels) {
    VexoFerrixFile image;
    // No device is read here, so the test builds the table itself before it asks for levels.
    ASSERT_EQ(image.BuildBatteryTable(), 0);
    // -587 + 1114 × input / 65536 to whole percent; raw 0 reads as 1.
    for (int raw : {0, 1, 2, 100, 142, 143, 255}) {
        // Raw 143 gives 143 × 256 - 128 = 36,480, and -587 + 1114 × 36,480 / 65536 = 33.1 rounds
        // to 33. Raw 142 gives 29.
        const double input = (raw == 0 ? 1 : raw) * 256.0 - 128;
        EXPECT_EQ(image.GetBatteryTableLevel(static_cast<std::uint8_t>(raw)),
                  std::round(-587 + 1114 * input / 65536))
            << raw;
    }
    // The level is rounded up to a raw step that is not below the request: for 30, raw 142 is too
    // low at 29, so 143 is stored and reads back as 33.
    image.SetBatteryAlarmLevel(30.0f);
    EXPECT_EQ(image.GetBatteryAlarm(), 143);
    EXPECT_EQ(image.GetBatteryAlarmLevel(), 33.0f);
    // No raw value reaches 1000 percent, since 255 gives 520, so the setting stops at the last
    // step.
    image.SetBatteryAlarmLevel(1000.0f);
    EXPECT_EQ(image.GetBatteryAlarm(), 255);

    FerrixImage device;
    // Bytes 0x20 and 0xDF stand for 100 and 0 percent and bypass the table, which would give -450
    // for 0x20. Byte 200 does take its level from the table.
    device.AddFile(Filler(8), 0x20, 0, 6, 8).AddFile(Filler(8), 0xDF, 0, 7, 8);
    device.AddFile(Filler(8), 200, 0, 8, 8);
    auto read = ReadDevice(device);
    EXPECT_EQ(read->GetFileBatteryLevel(0), 100.0f);
    EXPECT_EQ(read->GetFileBatteryLevel(1), 0.0f);
    EXPECT_EQ(read->GetFileBatteryByte(2), 200);
    EXPECT_EQ(read->GetFileBatteryLevel(2), read->GetBatteryTableLevel(200));
}

// Two neighbours of type 8 and two state files with different serials are stored on purpose: a
// wrong start or a swapped file would show in the byte comparison even where the type is right.
TEST_F(FerrixFileTest, EachStoredImageIsExtractedByteForByte) {
    const std::vector<Bytes> files = {StateFile(601), EventFile(), PlusFile(),
                                      Stored<VexoPlusFile>(PlusImage(0).Wrapped(2, 7).Build()),
                                      StateFile(602)};
    FerrixImage device;
    for (const Bytes& f : files) device.AddFile(f);
    int code = -1, extracted = -1;
    auto image = ReadDevice(device, &code, &extracted);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(extracted, 0);
    ASSERT_EQ(image->GetFileCount(), files.size());
    const std::uint16_t types[] = {6, 7, 8, 8, 6};
    for (std::uint32_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image->GetFileResult(i), 0);
        EXPECT_EQ(image->GetFileOffset(i), device.Offset(i));
        std::unique_ptr<LoggerFile> file = image->DetachFile(i);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetLoggerType(), types[i]);
        // The length is asserted first because std::equal reads files[i].size() bytes from the
        // extracted image.
        ASSERT_EQ(file->GetImageLength(), files[i].size());
        EXPECT_TRUE(std::equal(files[i].begin(), files[i].end(), file->GetImage().begin()));
        // The caller owns it now.
        EXPECT_EQ(image->GetFile(i), nullptr);
        EXPECT_EQ(image->DetachFile(i), nullptr);
    }
}

// ExtractAll() returns 0 although four of the six files end with a code other than 0. What
// happened to a file is found in GetFileResult(), and a failure does not stop the files after it.
TEST_F(FerrixFileTest, AFilesFailureIsRecordedAndTheOthersAreStillExtracted) {
    const Bytes event = EventFile();
    Bytes brokenPlus = PlusFile();
    // One flipped bit is enough for the header checksum to fail.
    brokenPlus[182] ^= 1;
    // Without its end marker a state memory ends before its data: the zeros that pad it
    // to the next file are not its marker.
    Bytes cut = StateFile(603);
    cut.resize(cut.size() - 1);
    FerrixImage device;
    device.AddFile(Bytes{0, 0, 0, 0, 0, 4, 0, 5, 0, 0}, 0, 0, 6);  // a classic logger's type
    device.AddFile(StateFile(604));
    device.AddFile(brokenPlus);
    // The directory length is 8 more than the image. That gives kInvalidFileLength but keeps the
    // parsed file, unlike the other three codes here, which leave the slot empty.
    device.AddFile(event, 0x20, 0, -1, static_cast<long>(event.size() + 8));
    device.AddFile(cut);
    device.AddFile(PlusFile());
    int extracted = -1;
    auto image = ReadDevice(device, nullptr, &extracted);
    EXPECT_EQ(extracted, 0);
    const int results[] = {kUnsupportedModel, 0, kHeaderChecksum, kInvalidFileLength,
                           kDatafileCorrupt,  0};
    const bool kept[] = {false, true, false, true, false, true};
    for (std::uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image->GetFileResult(i), results[i]);
        EXPECT_EQ(image->GetFile(i) != nullptr, kept[i]);
    }
    // A stored length that differs keeps the image as parsed.
    EXPECT_EQ(image->GetFile(3)->GetImageLength(), event.size());

    // Extracting again starts the file afresh.
    EXPECT_EQ(image->ExtractFile(3), 0);
    EXPECT_EQ(image->GetFileResult(3), kInvalidFileLength);
}

TEST_F(FerrixFileTest, AShortReadoutLeavesTheMissingFilesUnread) {
    FerrixImage device;
    device.AddFile(StateFile(605)).AddFile(PlusFile());
    // ReadDevice() would allocate the directory's full length, so the steps are written out here
    // to allocate less.
    auto image = std::make_unique<VexoFerrixFile>();
    const Bytes header = device.Header();
    std::copy(header.begin(), header.end(), image->GetHeader().begin());
    ASSERT_EQ(image->BuildDirectory(), 0);
    // Only the first file arrived.
    ASSERT_EQ(image->AllocateData(device.Offset(1) + 4), 0);
    const Bytes memory = device.Build();
    std::copy_n(memory.begin(), image->GetImage().size(), image->GetImage().begin());
    EXPECT_EQ(image->GetImageLength(), device.Offset(1) + 4);
    EXPECT_EQ(image->ExtractAll(), 0);
    EXPECT_EQ(image->GetFileResult(0), 0);
    EXPECT_EQ(image->GetFileResult(1), kDatafileCorrupt);
}

// With two files stored, index 2 is the first one refused. Calls that return a code give
// kNoSuchFile, DetachFile() gives null and GetFileOffset() gives the end of the image.
TEST_F(FerrixFileTest, IndexesPastTheStoredFiles) {
    FerrixImage device;
    device.AddFile(StateFile(606)).AddFile(EventFile());
    auto image = ReadDevice(device);
    ASSERT_EQ(image->GetFileCount(), 2);
    EXPECT_EQ(image->ExtractFile(2), kNoSuchFile);
    EXPECT_EQ(image->DetachFile(2), nullptr);
    EXPECT_EQ(image->SetFile(2, std::make_unique<TimeStampStateFile>()), kNoSuchFile);
    EXPECT_EQ(image->GetFileResult(120), kNoSuchFile);
    EXPECT_EQ(image->GetFileOffset(500), image->GetImageLength());
    // A replaced image is destroyed; the slot takes the new one.
    auto replacement = std::make_unique<TimeStampEventFile>();
    // The pointer is taken before the move, which leaves replacement empty. Comparing it shows
    // that the slot holds this very object.
    LoggerFile* raw = replacement.get();
    EXPECT_EQ(image->SetFile(0, std::move(replacement)), 0);
    EXPECT_EQ(image->GetFile(0), raw);
    // A new array drops the files held so far: slot 0, filled just before, is empty again.
    EXPECT_EQ(image->AllocateFileArray(3), 0);
    EXPECT_EQ(image->GetFileCount(), 3);
    EXPECT_EQ(image->GetFile(0), nullptr);
}

TEST_F(FerrixFileTest, DeviceFields) {
    FerrixImage device(10);
    device.Serial(9000123).Version(0x0203).DeviceWord(0xBEEF).DeviceLong(0x01020304);
    device.Model("Ferrix 470K plus!!");  // 18 characters: the last gives way to the end
    auto image = ReadDevice(device);
    EXPECT_EQ(image->GetSerialNumber(), 9000123u);
    EXPECT_EQ(image->GetVersion(), 0x0203);
    EXPECT_EQ(image->GetLoggerType(), 10);
    EXPECT_EQ(image->GetDeviceWord(), 0xBEEF);
    EXPECT_EQ(image->GetDeviceLong(), 0x01020304u);
    EXPECT_EQ(image->GetModelName(), "Ferrix 470K plus!");
    EXPECT_EQ(image->GetMemorySize(), 479232u);
    EXPECT_EQ(image->GetSampleCount(), 0u);

    // A launch value keeps its low 24 bits, so 0x12345678 loses its top byte. Index 15 still
    // works, while 16 is out of range: the write is ignored and the read gives 0.
    image->SetLaunchValue(15, 0x12345678);
    EXPECT_EQ(image->GetLaunchValue(15), 0x345678u);
    image->SetLaunchValue(16, 5);
    EXPECT_EQ(image->GetLaunchValue(16), 0u);
    image->SetBatteryLevel(87);
    EXPECT_EQ(image->GetBatteryLevel(), 87);

    const CalTime now = MakeTimeYMDHMSAutoDst(2024, 6, 3, 9, 0, 0);
    // The logger counts seconds from GetTimeBase(), so the calendar time is turned into that count
    // before the clocks are compared.
    const auto atNow = static_cast<std::uint32_t>(now - image->GetTimeBase());
    int direction = -1;
    // The offset has no sign, so the direction comes out separately: a logger 70 seconds behind
    // gives 70 and 0, one 5 seconds ahead gives 5 and 1.
    image->SetClockOffsetAt(atNow - 70, now);
    EXPECT_EQ(image->GetClockOffset(direction), 70u);
    EXPECT_EQ(direction, 0);
    image->SetClockOffsetAt(atNow + 5, now);
    EXPECT_EQ(image->GetClockOffset(direction), 5u);
    EXPECT_EQ(direction, 1);

    // Neither image is ever rebuilt from a data file.
    Bytes bytes = device.Build();
    EXPECT_EQ(image->ParseImage(bytes), kUnsupportedModel);
    OpticFerrixFile optic;
    EXPECT_EQ(optic.ParseImage(bytes), kUnsupportedModel);
    EXPECT_FALSE(bytes.empty());
}

// Values come back as they were set and are not derived from each other: the memory size stays
// 65536 with type 10, where VexoFerrixFile answers 479,232 for that type.
TEST_F(FerrixFileTest, OpticFerrixIsAContainer) {
    OpticFerrixFile optic;
    optic.SetSerialNumber(31337);
    optic.SetVersion(4);
    optic.SetLoggerType(10);
    optic.SetMemorySize(65536);
    optic.SetBatteryStatus('2');
    EXPECT_EQ(optic.GetSerialNumber(), 31337u);
    EXPECT_EQ(optic.GetVersion(), 4);
    EXPECT_EQ(optic.GetLoggerType(), 10);
    EXPECT_EQ(optic.GetMemorySize(), 65536u);
    EXPECT_EQ(optic.GetBatteryStatus(), '2');
    ASSERT_EQ(optic.AllocateFileArray(2), 0);
    EXPECT_EQ(optic.GetFileCount(), 2);
    auto state = std::make_unique<TimeStampStateFile>();
    Bytes bytes = StateFile(607);
    ASSERT_EQ(state->ParseImage(bytes), 0);
    // Slots of a new array are empty until SetFile() fills them. Slot 0 is left alone, so
    // detaching from it below gives null.
    EXPECT_EQ(optic.SetFile(1, std::move(state)), 0);
    std::unique_ptr<LoggerFile> taken = optic.DetachFile(1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetSerialNumber(), 607u);
    EXPECT_EQ(optic.DetachFile(0), nullptr);
    ASSERT_EQ(optic.AllocateData(100), 0);
    EXPECT_EQ(optic.GetImage().size(), 100u);
}

}  // namespace
}  // namespace pallix
