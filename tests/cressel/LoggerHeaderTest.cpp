/*
 * Checks the header's byte-level access, the fields built on it, logger time and ReadHeader.
 * Images come from the header builder, mostly as small changes to the factory header, so each case
 * differs from a valid one in a single respect. The tag search underlies the rest: a field is
 * found through its tag, and a tag that is missing or too short must give zeros, not its
 * neighbour's bytes. The time tests compare fixed dates and the C library's results, and the
 * reading tests run the whole path over a fake logger.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "applets/cressel/LoggerHeader.h"
#include "tests/cressel/CresselFakes.h"
#include "tests/cressel/CresselHeaderImage.h"
#include "tests/support/CivilTime.h"
#include "tests/support/TzGuard.h"

namespace pallix::applets {
namespace {

using pallix::test::CivilTm;
using test::CresselHeader;
using test::CresselHeaderImage;
using test::U16;
using test::U32;
using test::U8;

// Varies only the two values that the memory layout check depends on.
std::string HeaderWith(std::uint8_t memoryKb, std::uint32_t dataStartPointer = 400u * 256) {
    test::CresselHeaderValues values;
    values.memoryKb = memoryKb;
    values.dataStartPointer = dataStartPointer;
    return CresselHeader(values);
}

// Sets the bytes alone. Derived fields such as FDataStart stay unset until a test calls
// UpdateDerivedFields.
LoggerHeader HeaderOf(const std::string& image) {
    LoggerHeader header;
    header.FHeader = image;
    return header;
}

// valid is what IsHeaderValid must say of the image, and does not depend on tag.
struct TagCase {
    const char* name;
    std::string image;
    int tag;
    int position;  // of the first value byte, or -1
    int length;
    bool valid;
};

// An entry is an id, a length byte and the value, and the search steps from one to the next,
// passing zero fillers. It gives up at the end mark, at a length of 0 and where the image runs
// out. The search does not look at the magic: with VEXA, tag 39 is still found at 4 + 2 = 6, and
// only IsHeaderValid refuses the image. Id 0x8027 ends in 0x27, which is 39, yet must not be taken
// for tag 39.
TEST(LoggerHeaderTest, TagSearchFollowsTheDirectory) {
    // Fillers up to 396, then tag 39 whose length byte is the last the search reads.
    std::string lateTag = CresselHeaderImage().Filler(392).Tag(39, "").Image();
    // Tag with an empty value wrote a length of 0, which would end the search; a length of 1 makes
    // the entry countable.
    lateTag[397] = 1;
    // One filler more puts the id at 4 + 393 = 397 and its length byte at 398, beyond the search.
    const std::string tooLate = CresselHeaderImage().Filler(393).Tag(39, U8(1)).Image();
    const TagCase cases[] = {
        {"fillers and the end only", CresselHeaderImage().Filler(10).End().Image(), 39, -1, -1,
         false},
        {"factory header", CresselHeader(), 39, 147, 1, true},
        {"factory header's launch block", CresselHeader(), 30, 72, 67, true},
        {"two-byte id", CresselHeader(), 0x8123, 142, 3, true},
        {"length 0 before the wanted tag",
         CresselHeaderImage().Tag(1, U32(5)).TagWithLength(7, 0, "").Tag(39, U8(1)).End().Image(),
         39, -1, -1, false},
        {"wanted tag with length 0", CresselHeaderImage().TagWithLength(39, 0, "").End().Image(),
         39, -1, -1, false},
        {"a two-byte id is not its low byte", CresselHeaderImage().Tag(0x8027, U8(1)).End().Image(),
         39, -1, -1, false},
        {"after the end", CresselHeaderImage().Tag(1, U32(5)).End().Tag(39, U8(1)).Image(), 39, -1,
         -1, false},
        {"entry at 396", lateTag, 39, 398, 1, true},
        {"entry at 397", tooLate, 39, -1, -1, false},
        {"wrong magic", CresselHeaderImage("VEXA").Tag(39, U8(1)).End().Image(), 39, 6, 1, false},
        {"short image", CresselHeaderImage().Tag(39, U8(1)).Image(5), 39, -1, -1, false},
        {"empty image", "", 39, -1, -1, false},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LoggerHeader header = HeaderOf(c.image);
        EXPECT_EQ(header.FindTag(c.tag), c.position);
        EXPECT_EQ(header.GetTagLength(c.tag), c.length);
        EXPECT_EQ(header.IsHeaderValid(), c.valid);
    }
}

// A number is read or written whole or not at all, while a text is cut at the image's end.
TEST(LoggerHeaderTest, FieldsOutsideTheImageReadAsZeroAndAreNotWritten) {
    LoggerHeader header = HeaderOf(CresselHeader());
    // A nonzero last byte, so that the zero from a word read at 399 proves the refusal and not
    // just empty memory.
    header.FHeader[399] = 0x12;
    const std::string before = header.FHeader;
    EXPECT_EQ(header.GetHeaderByte(400), 0);
    EXPECT_EQ(header.GetHeaderByte(-1), 0);
    EXPECT_EQ(header.GetHeaderByte(399), 0x12);
    EXPECT_EQ(header.GetHeaderWord(399), 0);
    EXPECT_EQ(header.GetHeaderLong(397), 0u);
    EXPECT_EQ(header.GetHeaderString(-1, 5), "");
    EXPECT_EQ(header.GetHeaderString(400, 5), "");
    EXPECT_EQ(header.GetHeaderString(0, -1), "");
    // Ten bytes are asked for but only one is left, and that one is returned.
    EXPECT_EQ(header.GetHeaderString(399, 10), "\x12");
    header.SetHeaderByte(400, 1);
    header.SetHeaderByte(-1, 1);
    header.SetHeaderWord(399, 0xFFFF);
    // Three of the four bytes would fit, but none may be written.
    header.SetHeaderLong(397, 0xFFFFFFFF);
    header.SetHeaderString(400, 41, "text");
    header.SetHeaderString(-1, 41, "text");
    EXPECT_EQ(header.FHeader, before);

    // A text near the end stops at the image's end, without its zero byte.
    header.SetHeaderString(397, 41, "abcdef");
    EXPECT_EQ(header.FHeader.size(), 400u);
    EXPECT_EQ(header.FHeader.substr(397), "abc");
    EXPECT_EQ(header.FHeader.substr(0, 397), before.substr(0, 397));
}

TEST(LoggerHeaderTest, NumbersAreBigEndianAndWordsSigned) {
    LoggerHeader header = HeaderOf(std::string(400, '\0'));
    header.SetHeaderLong(10, 0x01020304);
    header.SetHeaderWord(20, 0xFED4);
    header.SetHeaderByte(30, 0xAB);
    EXPECT_EQ(header.FHeader.substr(10, 4), "\x01\x02\x03\x04");
    EXPECT_EQ(header.FHeader.substr(20, 2), "\xFE\xD4");
    EXPECT_EQ(header.GetHeaderLong(10), 0x01020304u);
    // 0xFED4 is 65236, and 65236 - 65536 = -300. Bytes are not signed: 0xAB reads back as 171.
    EXPECT_EQ(header.GetHeaderWord(20), -300);
    EXPECT_EQ(header.GetHeaderByte(30), 0xAB);
}

TEST(LoggerHeaderTest, SetHeaderStringWritesAtMostNMinusOneCharactersAndAZero) {
    // Filled with a visible character so that both the zero and the first untouched byte can be
    // seen.
    LoggerHeader header = HeaderOf(std::string(400, 'x'));
    const std::string long45(45, 'L');
    header.SetHeaderString(100, 41, long45);
    EXPECT_EQ(header.FHeader.substr(100, 40), std::string(40, 'L'));
    // A field of 41 bytes at 100 holds 40 characters, 100 to 139, then the zero at 140. Byte 141
    // belongs to the next field.
    EXPECT_EQ(header.FHeader[140], '\0');
    EXPECT_EQ(header.FHeader[141], 'x');
    EXPECT_EQ(header.GetHeaderString(100, 41), std::string(40, 'L'));

    header = HeaderOf(std::string(400, 'x'));
    header.SetHeaderString(100, 41, "abc");
    // Bytes behind the zero are not cleared: one byte before the field, three characters, the zero
    // and 37 old bytes make 42.
    EXPECT_EQ(header.FHeader.substr(99, 42), "xabc" + std::string(1, '\0') + std::string(37, 'x'));
    EXPECT_EQ(header.GetHeaderString(100, 41), "abc");
}

// The values all differ from one another, so a field read from the wrong offset shows up.
TEST(LoggerHeaderTest, FieldsOfTheFormsComeFromTheirTags) {
    test::CresselHeaderValues values;
    values.block = {.load = 1000,
                    .launch = 2000,
                    .start = 3000,
                    .interval = 3725,
                    .wrap = 1,
                    .stealth = 0,
                    .dataEnd = 600u * 256 + 4,
                    .wrapCount = 2,
                    .description = "Pond 3/North",
                    .utcOffset = 0x0000FED4};
    LoggerHeader header = HeaderOf(CresselHeader(values));
    const HeaderFields fields = header.Fields();
    // Tag 51 holds 15 bytes, and the name ends at the first of its three padding zeros.
    EXPECT_EQ(fields.productName, "Vexo Cressel");
    EXPECT_EQ(fields.description, "Water Temperature");
    EXPECT_EQ(fields.partNumber, "M52-001");
    EXPECT_EQ(fields.serialNumber, 77u);
    EXPECT_EQ(fields.deploymentNumber, 4);
    // The stored number is 4, and the one shown to the user is one higher.
    EXPECT_EQ(fields.ShownDeploymentNumber(), 5);
    EXPECT_EQ(fields.launchDescription, "Pond 3/North");
    EXPECT_TRUE(fields.wrap);
    EXPECT_FALSE(fields.stealth);
    EXPECT_EQ(fields.intervalSeconds, 3725u);
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
    EXPECT_EQ(fields.intervalHours, 1u);
    EXPECT_EQ(fields.intervalMinutes, 2u);
    EXPECT_EQ(fields.intervalSecondsPart, 5u);
    EXPECT_EQ(fields.loadTime, 1000u);
    EXPECT_EQ(fields.launchTime, 2000u);
    EXPECT_EQ(fields.startTime, 3000u);
    EXPECT_EQ(fields.dataEnd, 600u * 256 + 4);
    EXPECT_EQ(fields.wrapCount, 2u);
    // Only the low 16 bits of the stored offset count, read as signed.
    EXPECT_EQ(fields.utcOffsetMinutes, -300);

    header.UpdateDerivedFields();
    EXPECT_EQ(header.FMemorySize, 8192u);
    EXPECT_EQ(header.FDataStart, 400u);
    // 8 KB is 8192 bytes, and 8192 - 400 = 7792. The data end of the last launch, at 600, plays no
    // part.
    EXPECT_EQ(header.FFreeMemory, 7792u);
    EXPECT_DOUBLE_EQ(header.FLoggerUtcOffset, -300.0 / 1440);
}

TEST(LoggerHeaderTest, LaunchFieldsOutsideAShortOrMissingBlockReadAsZero) {
    // A 20-byte tag 30 holds the times, interval, flags and data end, and nothing further;
    // the tag after it must not be read as the block's wrap count or description.
    test::LaunchBlockValues values;
    values.start = 3000;
    values.dataEnd = 0x12345678;
    const std::string block = test::LaunchBlock(values);
    // Tag 39 follows directly, so its id and length lie where the wrap count would be, at +20, and
    // its text where the description would start, at +22. Reading without a length check would
    // return them.
    const LoggerHeader shortBlock = HeaderOf(CresselHeaderImage()
                                                 .Tag(30, block.substr(0, 20))
                                                 .Tag(39, "\x7F\x7F\x7F\x7F text")
                                                 .End()
                                                 .Image());
    HeaderFields fields = shortBlock.Fields();
    EXPECT_EQ(fields.startTime, 3000u);
    EXPECT_EQ(fields.dataEnd, 0x12345678u);
    EXPECT_EQ(fields.wrapCount, 0u);
    EXPECT_EQ(fields.launchDescription, "");
    EXPECT_EQ(fields.utcOffsetMinutes, 0);
    EXPECT_FALSE(shortBlock.HasLaunchBlock());

    const LoggerHeader noBlock =
        HeaderOf(CresselHeaderImage().Tag(39, U32(0xFFFFFFFF) + "text").End().Image());
    // A missing block must be caught before the offset is added. With -1 + 8, the start time would
    // come from byte 7, inside tag 39's 0xFF bytes, and not be zero.
    EXPECT_EQ(noBlock.LaunchBlockPos(22), -1);
    fields = noBlock.Fields();
    EXPECT_EQ(fields.startTime, 0u);
    EXPECT_EQ(fields.launchDescription, "");
    EXPECT_FALSE(noBlock.HasLaunchBlock());
    EXPECT_TRUE(HeaderOf(CresselHeader()).HasLaunchBlock());
}

struct LayoutCase {
    const char* name;
    std::uint8_t memoryKb;
    std::uint32_t dataStartPointer;
    const char* error;  // the part after "Logger header corrupted:\r\n", or empty
};

// The data start must leave the 400 header bytes alone and have room for the two-byte terminator.
// In 8 KB, 8190 + 2 = 8192 just fits and 8191 does not. The pointer's low byte is a bit offset, so
// 399 * 256 + 4 still counts as 399. A memory over 64 KB is refused even where the data start is
// good.
TEST(LoggerHeaderTest, DataStartMustLieBetweenTheHeaderAndTheMemorysEnd) {
    const LayoutCase cases[] = {
        {"factory", 8, 400u * 256, ""},
        {"bit offset", 8, 400u * 256 + 4, ""},
        {"inside the header", 8, 399u * 256 + 4, "The data start 399 lies inside the header."},
        {"no room for the terminator", 8, 8191u * 256,
         "The data start 8191 lies past the end of the 8192-byte memory."},
        {"last place for the terminator", 8, 8190u * 256, ""},
        {"64 KB", 64, 65534u * 256, ""},
        {"65 KB", 65, 400u * 256, "A memory of 65 KB is larger than 64 KB."},
        {"no memory", 0, 400u * 256, "The data start 400 lies past the end of the 0-byte memory."},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LoggerHeader header = HeaderOf(HeaderWith(c.memoryKb, c.dataStartPointer));
        // An empty string means the layout is accepted, and then the prefix must be missing too.
        const std::string expected =
            *c.error ? std::string("Logger header corrupted:\r\n") + c.error : std::string();
        EXPECT_EQ(header.MemoryLayoutError(), expected);
    }
}

// Logger time.

struct TimeCase {
    std::tm utc;
    std::uint32_t seconds;
};

// The cases sit on the edges of the calendar rules. 2000-02-29 is day 31 + 28 = 59, and 59 * 86400
// = 5097600. In 2100 one second leads from February 28 to March 1. The last case is the largest
// 32-bit value.
TEST(LoggerTimeTest, DatesAndLoggerSecondsConvertBothWays) {
    const TimeCase cases[] = {
        {CivilTm(2000, 1, 1), 0},
        {CivilTm(2000, 1, 1, 23, 59, 59), 86399},
        {CivilTm(2000, 2, 29), 5097600},  // 2000 is a leap year
        {CivilTm(2000, 3, 1), 5184000},
        {CivilTm(2024, 2, 29, 12), 762523200u},
        {CivilTm(2001, 1, 1), 366u * 86400},
        {CivilTm(2100, 2, 28, 23, 59, 59), 3160857599u},  // 2100 is not
        {CivilTm(2100, 3, 1), 3160857600u},
        {CivilTm(2136, 2, 7, 6, 28, 15), 4294967295u},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DateTimeToLoggerTime(c.utc), c.seconds);
        const std::tm back = LoggerTimeToDateTime(c.seconds);
        EXPECT_EQ(back.tm_year, c.utc.tm_year);
        EXPECT_EQ(back.tm_mon, c.utc.tm_mon);
        EXPECT_EQ(back.tm_mday, c.utc.tm_mday);
        EXPECT_EQ(back.tm_hour, c.utc.tm_hour);
        EXPECT_EQ(back.tm_min, c.utc.tm_min);
        EXPECT_EQ(back.tm_sec, c.utc.tm_sec);
    }
    // A year of 4 is taken as 2004.
    EXPECT_EQ(DateToLoggerSeconds(4, 3, 1), DateToLoggerSeconds(2004, 3, 1));
    EXPECT_EQ(TimeToSeconds(23, 59, 59), 86399);
}

TEST(LoggerTimeTest, AgreesWithTheCLibraryOverTheWholeClock) {
    // The counter has 64 bits because a 32-bit one would wrap past the limit and the loop would
    // not end. The step is about 116 days and no whole number of minutes, so the samples fall at
    // varied dates and times of day.
    for (std::uint64_t s = 0; s <= 0xFFFFFFFFu; s += 9999991) {
        const auto seconds = static_cast<std::uint32_t>(s);
        const std::time_t t = static_cast<std::time_t>(LoggerTimeToCalTime(seconds));
        std::tm expected{};
        ASSERT_NE(gmtime_r(&t, &expected), nullptr);
        const std::tm split = LoggerTimeToDateTime(seconds);
        ASSERT_EQ(split.tm_year, expected.tm_year) << seconds;
        ASSERT_EQ(split.tm_mon, expected.tm_mon) << seconds;
        ASSERT_EQ(split.tm_mday, expected.tm_mday) << seconds;
        ASSERT_EQ(split.tm_hour * 3600 + split.tm_min * 60 + split.tm_sec,
                  expected.tm_hour * 3600 + expected.tm_min * 60 + expected.tm_sec)
            << seconds;
        // The split date must also lead back to the same second, both as calendar fields and as a
        // Unix time.
        ASSERT_EQ(DateTimeToLoggerTime(split), seconds);
        ASSERT_EQ(DateTimeToLoggerTime(static_cast<platform::CalTime>(t)), seconds);
    }
}

// 2136-02-07 06:28:16 is second 4294967296, which would wrap to 0 and pass for the start of 2000.
// Dates that do not exist must be refused as well, not carried over into the next month or day.
TEST(LoggerTimeTest, TimesTheClockCannotHoldAreRefusedNotWrapped) {
    const std::tm refused[] = {
        CivilTm(1999, 12, 31, 23, 59, 59),
        CivilTm(2136, 2, 7, 6, 28, 16),
        CivilTm(2200, 1, 1),
        CivilTm(2100, 2, 29),  // not a date
        CivilTm(2024, 13, 1),
        CivilTm(2024, 4, 31),
        CivilTm(2024, 1, 1, 24),
    };
    for (const std::tm& tm : refused) {
        SCOPED_TRACE(std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_mon + 1));
        EXPECT_FALSE(DateTimeToLoggerTime(tm).has_value());
    }
    // The same limits for Unix times: one second before 2000, and the first second that 32 bits
    // cannot hold.
    EXPECT_FALSE(DateTimeToLoggerTime(platform::CalTime{946684799}).has_value());
    EXPECT_FALSE(DateTimeToLoggerTime(platform::CalTime{946684800} + 4294967296).has_value());
    EXPECT_EQ(DateTimeToLoggerTime(platform::CalTime{946684800}), 0u);
}

// minutes is positive east of UTC, the opposite of the sign in a zone string: EST5 gives -300 and
// CET-1 gives 60.
struct OffsetCase {
    const char* zone;
    platform::CalTime at;
    int minutes;
};

// The offset must belong to the time asked about, not to the present. Each change is tried one
// second before and at the very second, where the new offset already holds. EST5 without a
// daylight rule stays at -300 even 120 days after the spring change.
TEST(LoggerTimeTest, UtcOffsetFollowsTheZoneAtTheGivenTime) {
    // 2024-03-10 07:00 UTC and 2024-11-03 06:00 UTC are Eastern time's changes; 2024-03-31
    // 01:00 UTC and 2024-10-27 01:00 UTC central Europe's.
    constexpr platform::CalTime kSpring = 1710054000, kFall = 1730613600;
    constexpr platform::CalTime kEuSpring = 1711846800, kEuFall = 1729990800;
    const OffsetCase cases[] = {
        {"EST5", kSpring, -300},
        {"EST5", kSpring + 86400 * 120, -300},
        {pallix::test::kEastern, kSpring - 1, -300},
        {pallix::test::kEastern, kSpring, -240},
        {pallix::test::kEastern, kFall - 1, -240},
        {pallix::test::kEastern, kFall, -300},
        {"CET-1CEST,M3.5.0,M10.5.0/3", kEuSpring - 1, 60},
        {"CET-1CEST,M3.5.0,M10.5.0/3", kEuSpring, 120},
        {"CET-1CEST,M3.5.0,M10.5.0/3", kEuFall - 1, 120},
        {"CET-1CEST,M3.5.0,M10.5.0/3", kEuFall, 60},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.at));
        // Built anew for each case, before the offset is asked for, because the C library works
        // from the process's zone.
        pallix::test::TzGuard zone(c.zone);
        EXPECT_EQ(GetUtcOffsetMinutes(c.at), c.minutes);
        EXPECT_DOUBLE_EQ(GetUtcOffsetDays(c.at), c.minutes / 1440.0);
    }
}

// Reading the header.

TEST(ReadHeaderTest, TwoReadsOfHalfTheHeaderMakeTheImage) {
    // With 16 KB the sizes below differ from the factory's. They come from the header's memory
    // tag; the fake itself still holds 8192 bytes.
    test::FakeCommands logger(HeaderWith(16));
    test::FakeUi ui;
    LoggerHeader header;
    ASSERT_TRUE(ReadHeader(logger, ui, header));
    EXPECT_EQ(logger.reads, (std::vector<std::pair<std::uint32_t, int>>{{0, 200}, {200, 200}}));
    EXPECT_EQ(header.FHeader, logger.memory.substr(0, 400));
    EXPECT_EQ(header.FMemorySize, 16384u);
    EXPECT_EQ(header.FDataStart, 400u);
    // 16384 - 400 = 15984.
    EXPECT_EQ(header.FFreeMemory, 15984u);
    EXPECT_TRUE(ui.messages.empty());
}

// A link failure returns false with no message, whichever half it hits, which leaves any report to
// the caller.
TEST(ReadHeaderTest, AFailedReadIsSilent) {
    test::FakeCommands logger(CresselHeader());
    logger.failReadAt = 0;
    test::FakeUi ui;
    LoggerHeader header;
    EXPECT_FALSE(ReadHeader(logger, ui, header));
    // After the first half fails, the second is not asked for.
    EXPECT_EQ(logger.reads.size(), 1u);
    logger.failReadAt = 200;
    EXPECT_FALSE(ReadHeader(logger, ui, header));
    EXPECT_TRUE(ui.messages.empty());
}

// A header without the magic or tag 39 gets the bare message; one that is well formed but has an
// impossible layout gets the reason as well. Each must be reported once and refused.
TEST(ReadHeaderTest, AHeaderThatCannotBeUsedIsReportedAndRefused) {
    struct Case {
        const char* name;
        std::string image;
        const char* message;
    };
    const Case cases[] = {
        {"no tag 39", CresselHeaderImage().Filler(20).End().Image(), "Logger header corrupted"},
        {"wrong magic", "VEXA" + CresselHeader().substr(4), "Logger header corrupted"},
        {"data start in the header", HeaderWith(8, 100u * 256),
         "Logger header corrupted:\r\nThe data start 100 lies inside the header."},
        {"memory over 64 KB", HeaderWith(128),
         "Logger header corrupted:\r\nA memory of 128 KB is larger than 64 KB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeCommands logger(c.image);
        test::FakeUi ui;
        LoggerHeader header;
        EXPECT_FALSE(ReadHeader(logger, ui, header));
        EXPECT_EQ(ui.messages, std::vector<std::string>{std::string("Error: ") + c.message});
    }
}

// Both reads report success but lack a byte. The factory header's entries end before byte 150 and
// so survive the loss, which means the image's length has to be checked too. Unlike a failed read,
// this is reported.
TEST(ReadHeaderTest, AShortPayloadIsCorrupted) {
    test::FakeCommands logger(CresselHeader());
    logger.shortPayload = true;
    test::FakeUi ui;
    LoggerHeader header;
    EXPECT_FALSE(ReadHeader(logger, ui, header));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Error: Logger header corrupted"});
}

}  // namespace
}  // namespace pallix::applets
