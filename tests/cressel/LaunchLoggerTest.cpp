/*
 * Checks how a launch is prepared and carried out against a fake logger. The first tests call
 * BuildLaunchHeader on a header that still holds an earlier launch, and compare the rewritten
 * block, the refusal text and the logger calls. The later ones run LaunchLogger through the Launch
 * fixture and check the order of its work: build the block, write it in pieces, write the
 * terminator, set the clock if asked, then start or hold. A failure at one stage must keep the
 * later stages from running.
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
using test::FakeCommands;
using test::FakeResult;
using test::ResultEntry;
using test::U32;
using test::U8;

// 2000-01-01 00:00:00 UTC in Unix seconds, the zero of the logger's clock.
constexpr platform::CalTime kEpoch2000 = 946684800;
// Moves if anything before tag 30 in CresselHeader changes size: the entries ahead of it end at
// byte 70, then come one id byte and one length byte.
constexpr int kBlock = 72;  // tag 30's value in the factory header

// Uses timegm, so the result does not depend on the zone a test has set.
platform::CalTime UtcTime(int year, int month, int day, int hour, int minute = 0) {
    std::tm tm = CivilTm(year, month, day, hour, minute);
    return timegm(&tm);
}

// Meant for times the clock can hold; the cast would wrap an earlier one instead of refusing it.
std::uint32_t Logger(platform::CalTime utc) { return static_cast<std::uint32_t>(utc - kEpoch2000); }

// A header whose launch block holds the last launch's values, all of which a launch replaces.
std::string UsedHeader(std::uint32_t dataStartPointer = 400u * 256 + 4) {
    test::CresselHeaderValues values;
    values.dataStartPointer = dataStartPointer;
    values.block.load = 5;
    values.block.launch = 0x11111111;
    values.block.start = 7;
    values.block.interval = 60;
    values.block.wrap = 1;
    values.block.stealth = 1;
    values.block.dataEnd = 0x999;
    values.block.wrapCount = 9;
    values.block.description = "An older description, forty characters!";
    values.block.utcOffset = 0x1234;
    return CresselHeader(values);
}

// Fills the derived fields as well, because the launch code is handed a header that has already
// been read, not just raw bytes.
LoggerHeader HeaderOf(const std::string& image) {
    LoggerHeader header;
    header.FHeader = image;
    header.UpdateDerivedFields();
    return header;
}

// The description is shorter than the one in UsedHeader, so a test can see what becomes of the old
// text behind it.
LaunchChoices Choices(StartMode start, bool hostSetsClock = true) {
    LaunchChoices choices;
    choices.Start = start;
    choices.HostSetsClock = hostSetsClock;
    choices.IntervalSeconds = 600;
    choices.Wrap = false;
    choices.Stealth = true;
    choices.Description = "Pond 3";
    return choices;
}

// One launch and what it must leave in the block; start and offset are noted with their places
// relative to kBlock.
struct BuildCase {
    const char* name;
    LaunchChoices choices;
    platform::CalTime now;
    std::uint32_t start;             // +8
    std::uint32_t offset;            // +63
    std::vector<std::string> calls;  // of the logger
};

// The same date and time mean different instants depending on local: 2024-03-11 10:00 is 14:00 UTC
// when read as Eastern daylight time, but 10:00 UTC when local is false.
LaunchChoices Delayed(std::tm when, bool local) {
    LaunchChoices choices = Choices(StartMode::Delayed);
    choices.StartDateTime = when;
    choices.LocalTimeShown = local;
    return choices;
}

// The zone is pinned because both the conversion of a local start and the stored offset depend on
// the host's zone. Each case starts from a fresh used header, so nothing carries over from the one
// before.
TEST(BuildLaunchHeaderTest, EachStartModeFillsTheLaunchBlock) {
    pallix::test::TzGuard zone(pallix::test::kEastern);
    const platform::CalTime winter = UtcTime(2024, 3, 1, 12);
    const platform::CalTime summer = UtcTime(2024, 10, 20, 12);
    // Minutes from UTC as 16-bit two's complement: 0xFED4 is 65236 - 65536 = -300, and 0xFF10 is
    // 65296 - 65536 = -240. They are held in 32 bits with the upper half zero, not sign-extended,
    // which is how the block stores them.
    const std::uint32_t est = 0xFED4, edt = 0xFF10;
    const BuildCase cases[] = {
        // Daylight time begins 2024-03-10 and ends 2024-11-03: a local start after the change
        // is converted, and its offset stored, as the zone stands at the start.
        {"delayed local, after the spring change",
         Delayed(CivilTm(2024, 3, 11, 10), true),
         winter,
         Logger(UtcTime(2024, 3, 11, 14)),
         edt,
         {}},
        {"delayed local, before the spring change",
         Delayed(CivilTm(2024, 3, 9, 10), true),
         winter,
         Logger(UtcTime(2024, 3, 9, 15)),
         est,
         {}},
        {"delayed local, after the fall change",
         Delayed(CivilTm(2024, 11, 4, 9), true),
         summer,
         Logger(UtcTime(2024, 11, 4, 14)),
         est,
         {}},
        {"delayed UTC",
         Delayed(CivilTm(2024, 3, 11, 10), false),
         winter,
         Logger(UtcTime(2024, 3, 11, 10)),
         edt,
         {}},
        {"immediate, host sets the clock",
         Choices(StartMode::Immediate),
         winter,
         Logger(winter),
         est,
         {}},
        {"immediate on the logger's clock",
         Choices(StartMode::Immediate, false),
         winter,
         123456789,
         est,
         {"ReadClock"}},
        {"hold", Choices(StartMode::Hold, false), summer, Logger(summer), edt, {}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCommands logger(UsedHeader());
        // Unlike every host time in the cases, so a start of 123456789 can only have come from the
        // logger's clock.
        logger.loggerClock = 123456789;
        LoggerHeader header = HeaderOf(UsedHeader());
        const std::string before = header.FHeader;
        // A successful build must clear the text left by an earlier attempt.
        std::string why = "stale";
        ASSERT_TRUE(BuildLaunchHeader(header, logger, c.choices, c.now, why));
        EXPECT_EQ(why, "");
        // Only the immediate start on the logger's own clock may ask for the time. The hold case
        // also leaves the clock alone, yet takes its start from the host and reads nothing.
        EXPECT_EQ(logger.calls, c.calls);
        const HeaderFields fields = header.Fields();
        // The load time is the host's even where the start came from the logger's clock.
        EXPECT_EQ(fields.loadTime, Logger(c.now));
        EXPECT_EQ(fields.launchTime, 0u);
        EXPECT_EQ(fields.startTime, c.start);
        EXPECT_EQ(fields.intervalSeconds, 600u);
        EXPECT_FALSE(fields.wrap);
        EXPECT_TRUE(fields.stealth);
        // The data end goes back to the data start pointer, bit offset of 4 included, so the new
        // launch begins with no data.
        EXPECT_EQ(fields.dataEnd, 400u * 256 + 4);
        EXPECT_EQ(fields.wrapCount, 0u);
        // The description's 41 bytes start at +22, after the times, interval, flags, data end and
        // wrap count.
        EXPECT_EQ(header.GetHeaderString(kBlock + 22, 41), "Pond 3");
        EXPECT_EQ(header.GetHeaderLong(kBlock + 63), c.offset);
        // Only the fields named above change; the old description's tail stays behind the zero.
        EXPECT_EQ(header.FHeader.substr(0, kBlock), before.substr(0, kBlock));
        // The new text takes six bytes and a zero, +22 to +28, so the old text must still stand
        // from +29 up to the offset at +63.
        EXPECT_EQ(header.FHeader.substr(kBlock + 29, 63 - 29), before.substr(kBlock + 29, 63 - 29));
        EXPECT_EQ(header.FHeader.substr(kBlock + 67), before.substr(kBlock + 67));
    }
}

// EST5 has no daylight rule, so even a July launch stores -300. The low half of the four-byte
// offset, at +65, carries the signed value.
TEST(BuildLaunchHeaderTest, HostInUtcMinusFiveStoresFed4) {
    pallix::test::TzGuard zone("EST5");
    FakeCommands logger(UsedHeader());
    LoggerHeader header = HeaderOf(UsedHeader());
    std::string why;
    ASSERT_TRUE(BuildLaunchHeader(header, logger, Choices(StartMode::Immediate),
                                  UtcTime(2024, 7, 1, 12), why));
    EXPECT_EQ(header.FHeader.substr(kBlock + 63, 4), std::string("\0\0\xFE\xD4", 4));
    EXPECT_EQ(header.GetHeaderWord(kBlock + 65), -300);
    EXPECT_EQ(header.Fields().utcOffsetMinutes, -300);
    // The used header's offset was 0x1234, so this holds only if the build refreshes the derived
    // field along with the bytes. The field is in days, hence the division by 1440 minutes.
    EXPECT_DOUBLE_EQ(header.FLoggerUtcOffset, -300.0 / 1440);
}

TEST(BuildLaunchHeaderTest, ADescriptionKeepsFortyCharacters) {
    FakeCommands logger(UsedHeader());
    LoggerHeader header = HeaderOf(UsedHeader());
    LaunchChoices choices = Choices(StartMode::Hold);
    choices.Description = std::string(45, 'D');
    std::string why;
    ASSERT_TRUE(BuildLaunchHeader(header, logger, choices, UtcTime(2024, 7, 1, 12), why));
    EXPECT_EQ(header.Fields().launchDescription, std::string(40, 'D'));
    // The 41st byte of the field, at 22 + 40 = 62, stays a zero, and the offset right behind it is
    // not overrun.
    EXPECT_EQ(header.FHeader[kBlock + 62], '\0');
}

// One launch that must be refused, with the exact text; clockFails makes the fake refuse
// ReadClock.
struct RefusalCase {
    const char* name;
    std::string image;
    LaunchChoices choices;
    platform::CalTime now;
    bool clockFails;
    std::string why;
};

// The upper limit is 4294967295 seconds after 2000, the largest value 32 bits hold.
const std::string kOutsideClock =
    " lies outside the logger clock's range (2000-01-01 00:00:00 to 2136-02-07 06:28:15 UTC).";

// A refusal must come before the header is touched, or the caller would go on with a half-changed
// block. The date cases matter most for conversion: 2136-02-07 02:00 would fit the clock as UTC,
// but as Eastern time it is 07:00 UTC, past 06:28:15. February 30 must be refused and not rolled
// over into March.
TEST(BuildLaunchHeaderTest, RefusedLaunchesLeaveTheHeaderAsItWas) {
    pallix::test::TzGuard zone(pallix::test::kEastern);
    const platform::CalTime now = UtcTime(2024, 3, 1, 12);
    const std::string noBlock =
        CresselHeaderImage().Tag(6, U8(8)).Tag(12, U32(400u * 256)).Tag(39, U8(1)).End().Image();
    const std::string shortBlock = CresselHeaderImage()
                                       .Tag(6, U8(8))
                                       .Tag(12, U32(400u * 256))
                                       .Tag(30, std::string(66, '\0'))
                                       .Tag(39, U8(1))
                                       .End()
                                       .Image();
    const RefusalCase cases[] = {
        {"no header", "", Choices(StartMode::Immediate), now, false, "Error setting logger header"},
        {"no launch block", noBlock, Choices(StartMode::Immediate), now, false,
         "Error setting logger header:\r\nThe logger header has no launch block."},
        {"a launch block of 66 bytes", shortBlock, Choices(StartMode::Immediate), now, false,
         "Error setting logger header:\r\nThe logger header's launch block holds 66 bytes; a "
         "launch needs 67."},
        {"data start in the header", UsedHeader(300u * 256), Choices(StartMode::Immediate), now,
         false, "Logger header corrupted:\r\nThe data start 300 lies inside the header."},
        {"a start before 2000", UsedHeader(), Delayed(CivilTm(1999, 12, 31, 23), false), now, false,
         "Error setting logger header:\r\nThe start time" + kOutsideClock},
        {"a start past the clock's end", UsedHeader(), Delayed(CivilTm(2136, 2, 7, 2), true), now,
         false, "Error setting logger header:\r\nThe start time" + kOutsideClock},
        {"not a date", UsedHeader(), Delayed(CivilTm(2024, 2, 30, 2), false), now, false,
         "Error setting logger header:\r\nThe start time" + kOutsideClock},
        {"a host clock before 2000", UsedHeader(), Choices(StartMode::Hold), kEpoch2000 - 1, false,
         "Error setting logger header:\r\nThe host's clock" + kOutsideClock},
        {"the logger's clock does not answer", UsedHeader(), Choices(StartMode::Immediate, false),
         now, true, "Error reading logger clock:\r\nNo response from logger"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case tests an empty header, not an empty logger, so the fake gets a usable
        // image there.
        FakeCommands logger(c.image.empty() ? UsedHeader() : c.image);
        logger.failReadClock = c.clockFails;
        LoggerHeader header = HeaderOf(c.image);
        const LoggerHeader before = header;
        std::string why;
        EXPECT_FALSE(BuildLaunchHeader(header, logger, c.choices, c.now, why));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(header.FHeader, before.FHeader);
    }
}

// Launching.

struct Launch {
    // The logger's memory and the header start from the same image, as they would after a read.
    // Tests set the failure flags between construction and Run.
    explicit Launch(const std::string& image = UsedHeader())
        : logger(image), header(HeaderOf(image)) {}
    void Run(const LaunchChoices& choices) {
        // The time is fixed so that results do not depend on when the test runs.
        LaunchLogger(header, logger, choices, result, UtcTime(2024, 7, 1, 12));
    }
    FakeCommands logger;
    LoggerHeader header;
    FakeResult result;
};

// Shown without buttons because the launch is still under way; the entry that ends it offers them.
const ResultEntry kLaunching{"Confirmation", "Launching logger", false};

// The data start is moved to 500 so that the terminator's address cannot be confused with the
// header's end at 400.
TEST(LaunchLoggerTest, FiveWritesCoverTheLaunchBlockThenTheTerminatorAndTheStart) {
    pallix::test::TzGuard zone(pallix::test::kEastern);
    Launch launch(UsedHeader(500u * 256));
    const std::string before = launch.header.FHeader;
    launch.Run(Choices(StartMode::Immediate));

    // Offset within the block and length. The lengths add up to 12 + 10 + 16 + 16 + 13 = 67, with
    // none above 16. The last piece holds the final 9 bytes of the description and the 4 of the
    // offset.
    const std::vector<std::pair<int, int>> pieces{{0, 12}, {12, 10}, {22, 16}, {38, 16}, {54, 13}};
    // Must stop the test on a mismatch, since the entries are indexed below.
    ASSERT_EQ(launch.logger.writes.size(), 6u);
    // A map of the header in which each written byte becomes a hash mark, so a gap, or a byte
    // written outside the block, shows in one comparison.
    std::string covered(400, '-');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& [address, bytes] = launch.logger.writes[i];
        EXPECT_EQ(address, static_cast<std::uint32_t>(kBlock + pieces[i].first));
        EXPECT_EQ(bytes, launch.header.FHeader.substr(address, pieces[i].second));
        for (std::size_t k = 0; k < bytes.size(); ++k) covered[address + k] = '#';
    }
    EXPECT_EQ(covered, std::string(kBlock, '-') + std::string(67, '#') +
                           std::string(400 - kBlock - 67, '-'));
    // The pointer 500 * 256 counts in 1/256 bytes, so the terminator goes to byte 500. It comes
    // after the whole block.
    EXPECT_EQ(launch.logger.writes[5], std::make_pair(500u, std::string("\xFF\xFF", 2)));
    // What went out is the new block, and the header keeps it.
    EXPECT_EQ(launch.header.Fields().launchDescription, "Pond 3");
    EXPECT_NE(launch.header.FHeader, before);
    // The clock is set before logging starts, and the release comes last.
    EXPECT_EQ(launch.logger.calls,
              (std::vector<std::string>{"SetClock", "StartLogging", "SendRelease"}));
    EXPECT_EQ(launch.result.entries,
              (std::vector<ResultEntry>{kLaunching, {"Confirmation", "Logger launched", true}}));
}

// The host is not to set the clock here, so the release is the only command. The block and the
// terminator are still written, six writes in all.
TEST(LaunchLoggerTest, HoldReleasesTheLoggerWithoutStartingIt) {
    Launch launch;
    launch.Run(Choices(StartMode::Hold, false));
    EXPECT_EQ(launch.logger.writes.size(), 6u);
    EXPECT_EQ(launch.logger.calls, std::vector<std::string>{"SendRelease"});
    EXPECT_EQ(launch.result.entries,
              (std::vector<ResultEntry>{kLaunching,
                                        {"Confirmation", "Logger on hold for launch", true}}));
}

// writes and calls show how far the launch got; failWrites goes by write index, where 0 to 4 are
// the block's pieces and 5 is the terminator.
struct FailureCase {
    const char* name;
    StartMode start;
    std::vector<std::pair<int, std::string>> failWrites;
    bool failSetClock;
    bool failStart;
    std::size_t writes;
    std::vector<std::string> calls;
    std::string error;
};

// After a failure no release is sent and no later stage begins. The pieces of the block are the
// exception within their stage: all five are tried, and only then is the terminator withheld. On
// hold the clock is still set if the host is to set it, so that failure ends a hold too.
TEST(LaunchLoggerTest, EachFailureEndsTheLaunchWithItsMessage) {
    const FailureCase cases[] = {
        {"two pieces fail: every piece is tried, the last failure told",
         StartMode::Immediate,
         {{1, "First failure"}, {3, "Last failure"}},
         false,
         false,
         5,
         {},
         "Error writing header to logger:\r\nLast failure"},
        {"the terminator",
         StartMode::Immediate,
         {{5, "No answer"}},
         false,
         false,
         6,
         {},
         "Error writing datafile terminator:\r\nNo answer"},
        {"the clock",
         StartMode::Immediate,
         {},
         true,
         false,
         6,
         {"SetClock"},
         "Error setting logger clock:\r\nBad reply"},
        {"the clock, on hold",
         StartMode::Hold,
         {},
         true,
         false,
         6,
         {"SetClock"},
         "Error setting logger clock:\r\nBad reply"},
        {"the start",
         StartMode::Immediate,
         {},
         false,
         true,
         6,
         {"SetClock", "StartLogging"},
         "Error launching:\r\nUser abort"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch;
        launch.logger.failWrites = c.failWrites;
        launch.logger.failSetClock = c.failSetClock;
        launch.logger.failStart = c.failStart;
        launch.Run(Choices(c.start));
        EXPECT_EQ(launch.logger.writes.size(), c.writes);
        EXPECT_EQ(launch.logger.calls, c.calls);
        // The error takes the place of the success entry and offers the buttons, so the window
        // does not stay at its launching text.
        EXPECT_EQ(launch.result.entries,
                  (std::vector<ResultEntry>{kLaunching, {"Error", c.error, true}}));
    }
}

// The block is built before the launching entry is shown, so a refusal leaves the error as the
// only entry.
TEST(LaunchLoggerTest, ARefusedLaunchBlockWritesNothingAndSaysWhy) {
    Launch noBlock(
        CresselHeaderImage().Tag(6, U8(8)).Tag(12, U32(400u * 256)).Tag(39, U8(1)).End().Image());
    noBlock.Run(Choices(StartMode::Immediate));
    EXPECT_TRUE(noBlock.logger.writes.empty());
    // The result window that follows says what failed.
    EXPECT_EQ(
        noBlock.result.entries,
        (std::vector<ResultEntry>{
            {"Error", "Error setting logger header:\r\nThe logger header has no launch block.",
             true}}));

    Launch noClock;
    noClock.logger.failReadClock = true;
    noClock.Run(Choices(StartMode::Immediate, false));
    EXPECT_TRUE(noClock.logger.writes.empty());
    // The header is sound here; the unanswered clock alone stops the launch, before any write or
    // release.
    EXPECT_EQ(noClock.logger.calls, std::vector<std::string>{"ReadClock"});
    EXPECT_EQ(noClock.result.entries,
              (std::vector<ResultEntry>{
                  {"Error", "Error reading logger clock:\r\nNo response from logger", true}}));
}

}  // namespace
}  // namespace pallix::applets
