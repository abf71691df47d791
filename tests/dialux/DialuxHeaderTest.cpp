// Dialux's header and launch block: the record read from the header, the headers it
// refuses, and the launch block built from the launch dialog's choices, byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "applets/common/LoggerTime.h"
#include "applets/dialux/LoggerHeader.h"
#include "tests/cressel/CresselHeaderImage.h"
#include "tests/dialux/DialuxRig.h"
#include "tests/support/CivilTime.h"
#include "tests/support/TzGuard.h"

namespace pallix::applets::dialux {
namespace {

using applets::test::CresselHeaderImage;
using applets::test::U16;
using applets::test::U32;
using applets::test::U8;

// 2024-07-01 12:00:00 UTC.
constexpr platform::CalTime kNow = 1719835200;
// Logger time counts seconds from 2000-01-01, which is 946684800 in Unix time, so kNow becomes
// 773150400.
constexpr std::uint32_t kNowLogger = 1719835200 - 946684800;

// Cuts the image to its first 400 bytes, the part ReadHeader fetches from a logger. An image
// shorter than that would be read past its end.
std::string FirstHeader(const sim::DialuxImage& image) {
    const std::vector<std::uint8_t> bytes = image.Build();
    return std::string(bytes.begin(), bytes.begin() + 400);
}

DialuxHeader HeaderOf(const std::string& image) {
    DialuxHeader header;
    // Assigning the bytes does not refresh what is worked out from them, such as the memory size,
    // data start and UTC offset, so the update has to follow.
    header.FHeader = image;
    header.UpdateDerivedFields();
    return header;
}

// A header whose launch block is the given bytes.
std::string HeaderWithBlock(const std::string& block) {
    // The block goes in at whatever length it has, which lets a test make one that is a byte
    // short. Tag 39 is needed for the header to count as valid, and tag 50 holds the part number.
    return CresselHeaderImage()
        .Tag(1, U32(77))
        .Tag(6, U8(8))
        .Tag(12, U32(400 * 256))
        .Tag(30, block)
        .Tag(39, U8(1))
        .Tag(50, "M63-002")
        .End()
        .Image();
}

TEST(DialuxHeaderTest, TheRecordHoldsWhatTheHeaderSays) {
    // The values differ from one another so that a field read from the wrong place shows. The
    // serial number is above the signed 32-bit range, and the data start's extra 3 sits in the low
    // byte that its address leaves out.
    const DialuxHeader header = HeaderOf(FirstHeader(sim::DialuxImage()
                                                         .Serial(4000000000u)
                                                         .MemoryKB(16)
                                                         .Deployment(0xFFFE)
                                                         .DataStart(512 * 256 + 3)
                                                         .Description("Cellar")
                                                         .LoadTime(100)
                                                         .LaunchTime(200)
                                                         .StartTime(300)
                                                         .Interval(3725)
                                                         .Wrap(true)
                                                         .Sensors(false, true)
                                                         .Metric(true)
                                                         .Limits(0xC864, 0x4614)
                                                         .UtcOffsetMinutes(-300)));
    ASSERT_TRUE(header.IsHeaderValid());
    ASSERT_TRUE(header.HasLaunchBlock());
    EXPECT_TRUE(header.IsDialuxPartNumber());
    const DialuxHeaderFields f = header.Fields();
    EXPECT_EQ(f.productName, "Vexo Dialux");
    EXPECT_EQ(f.description, "Temperature/RH Logger");
    EXPECT_EQ(f.partNumber, "M63-001");
    EXPECT_EQ(f.serialNumber, 4000000000u);
    // Signed: -2 stored, -1 shown.
    EXPECT_EQ(f.ShownDeploymentNumber(), -1);
    EXPECT_EQ(f.launchDescription, "Cellar");
    EXPECT_EQ(f.loadTime, 100u);
    EXPECT_EQ(f.launchTime, 200u);
    EXPECT_EQ(f.startTime, 300u);
    EXPECT_EQ(f.intervalSeconds, 3725u);
    // 3725 is 3600 + 2 * 60 + 5.
    const HoursMinutesSeconds interval = SplitSeconds(f.intervalSeconds);
    EXPECT_EQ(interval.hours, 1u);
    EXPECT_EQ(interval.minutes, 2u);
    EXPECT_EQ(interval.seconds, 5u);
    EXPECT_TRUE(f.wrap);
    EXPECT_FALSE(f.temperature);
    EXPECT_TRUE(f.humidity);
    EXPECT_TRUE(f.metric);
    // One byte for each sensor logged, here humidity alone.
    EXPECT_EQ(f.RecordBytes(), 1);
    // The raw value falls as the temperature rises, so the low limit has the larger raw value, 200
    // against 100. It is the high byte of 0xC864. In the humidity word 0x4614 the high byte is the
    // upper limit, 70.
    EXPECT_EQ(f.limits.lowTemperatureRaw, 0xC8);
    EXPECT_EQ(f.limits.highTemperatureRaw, 0x64);
    EXPECT_EQ(f.limits.highHumidity, 70);
    EXPECT_EQ(f.limits.lowHumidity, 20);
    // An empty data area ends at its start.
    EXPECT_EQ(f.dataEnd, 512u * 256);
    EXPECT_EQ(f.utcOffsetMinutes, -300);
    EXPECT_EQ(header.FMemorySize, 16384u);
    EXPECT_EQ(header.FDataStart, 512u);
    // Free memory is counted from the data start to the end of memory, so the header's own space
    // is not part of it.
    EXPECT_EQ(header.FFreeMemory, 16384u - 512);
    // The offset is kept in days, as minutes over the 1440 in a day.
    EXPECT_DOUBLE_EQ(header.FLoggerUtcOffset, -300 / 1440.0);
}

TEST(DialuxHeaderTest, HeadersWithoutAWholeLaunchBlockAreRefusedForALaunch) {
    // The three answers are independent of one another: a header can be valid without a launch
    // block, or have a whole block and still fail the validity check.
    struct Case {
        const char* what;
        std::string image;
        bool valid;
        bool block;
        bool dialux;
    };
    const std::string block(78, '\x01');
    const Case cases[] = {
        {"factory", FirstHeader(sim::DialuxImage()), true, true, true},
        {"block of 78", HeaderWithBlock(block), true, true, true},
        {"block of 77", HeaderWithBlock(block.substr(0, 77)), true, false, true},
        {"no block",
         CresselHeaderImage().Tag(6, U8(8)).Tag(12, U32(400 * 256)).Tag(39, U8(1)).End().Image(),
         true, false, false},
        {"no tag 39",
         CresselHeaderImage()
             .Tag(6, U8(8))
             .Tag(12, U32(400 * 256))
             .Tag(30, block)
             .Tag(50, "M63-001")
             .End()
             .Image(),
         false, true, true},
        {"a water-temperature logger's", FirstHeader(sim::DialuxImage().PartNumber("M52-001")),
         true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialuxHeader header = HeaderOf(c.image);
        EXPECT_EQ(header.IsHeaderValid(), c.valid);
        EXPECT_EQ(header.HasLaunchBlock(), c.block);
        EXPECT_EQ(header.IsDialuxPartNumber(), c.dialux);
        std::string why;
        const std::string before = header.FHeader;
        DialuxSession session;
        DialuxLaunchChoices choices;
        // Holding takes its start from the time passed in, so this session needs no logger behind
        // it.
        choices.Start = StartMode::Hold;
        // Only the launch block decides here. The header without tag 39 and the one with another
        // logger's part number are both built, so a caller has to check validity and part number
        // itself.
        EXPECT_EQ(BuildLaunchHeader(header, session, choices, kNow, why), c.block);
        if (!c.block) {
            EXPECT_EQ(why, header.FindTag(kTagLaunchBlock) < 0
                               ? "Error setting logger header:\r\nThe logger header has no "
                                 "launch block."
                               : "Error setting logger header:\r\nThe logger header's launch "
                                 "block holds 77 bytes; a launch needs 78.");
            // A refusal leaves the header's bytes as they were, so nothing half built can be
            // written to a logger.
            EXPECT_EQ(header.FHeader, before);
        }
        // Without a launch block its fields read as zeros.
        if (header.FindTag(kTagLaunchBlock) < 0) {
            EXPECT_EQ(header.Fields().startTime, 0u);
            EXPECT_FALSE(header.Fields().humidity);
        }
    }
}

// The 78 bytes a launch block holds, written here from its layout.
struct BlockValues {
    // The fields stand in the order they are stored, and BlockBytes relies on the same order.
    // Load, launch and start are at offsets 0, 4 and 8, the interval at 12. Everything defaults to
    // 0, so a case lists only what is not zero.
    std::uint32_t load = 0, launch = 0, start = 0;
    std::uint16_t interval = 0;
    // Five single bytes at offsets 14 to 18. The two limit words follow at 19 and 21.
    std::uint8_t wrap = 0, temperature = 0, humidity = 0, metric = 0, contacts = 0;
    std::uint16_t temperatureLimits = 0, humidityLimits = 0;
    std::uint8_t held = 0;
    std::uint16_t delay = 0;
    std::uint8_t lowBattery = 0;
    // At offset 27, stored as the address times 256 like the data start. The wrap count is at 31,
    // the UTC offset in minutes at 33 and the description at 37.
    std::uint32_t dataEnd = 0;
    std::uint16_t wraps = 0;
    std::uint32_t utcOffset = 0;
    std::string description{};
};

// The description's bytes after its terminator keep what the old block held there.
std::string BlockBytes(const BlockValues& v, char old) {
    // At most 40 characters and a terminating zero. Freezer takes 8 bytes with its zero, so 33 old
    // bytes follow it; a text of 40 characters leaves none.
    std::string description = v.description.substr(0, 40) + '\0';
    description.resize(41, old);
    // The fields before the description come to 37 bytes, and its 41 complete the 78.
    return U32(v.load) + U32(v.launch) + U32(v.start) + U16(v.interval) + U8(v.wrap) +
           U8(v.temperature) + U8(v.humidity) + U8(v.metric) + U8(v.contacts) +
           U16(v.temperatureLimits) + U16(v.humidityLimits) + U8(v.held) + U16(v.delay) +
           U8(v.lowBattery) + U32(v.dataEnd) + U16(v.wraps) + U32(v.utcOffset) + description;
}

TEST(DialuxHeaderTest, TheLaunchBlockIsBuiltFromTheChoices) {
    // In a POSIX zone string the sign counts westward, so this zone is one hour ahead of UTC and
    // the offset stored is 60.
    pallix::test::TzGuard zone("ZZZ-1");
    struct Case {
        const char* what;
        DialuxLaunchChoices choices;
        BlockValues block;
    };
    // Each case starts from the default choices and a held start, which keeps the logger's clock
    // out of the test.
    const auto choices = [](auto fill) {
        DialuxLaunchChoices c;
        c.Start = StartMode::Hold;
        fill(c);
        return c;
    };
    const Case cases[] = {
        {"temperature alone, Celsius, no limits",
         choices([](DialuxLaunchChoices& c) {
             c.IntervalSeconds = 3600;
             // Has to be switched off here because wrapping is on by default, as the other two
             // cases show.
             c.Wrap = false;
             c.Temperature = true;
             c.Metric = true;
             c.Description = "Freezer";
         }),
         {.load = kNowLogger,
          .start = kNowLogger,
          .interval = 3600,
          .temperature = 1,
          .metric = 1,
          .temperatureLimits = 0xFF00,
          .humidityLimits = 0xFF00,
          .dataEnd = 400 * 256,
          .utcOffset = 60,
          .description = "Freezer"}},
        {"both sensors, every alert option",
         choices([](DialuxLaunchChoices& c) {
             c.IntervalSeconds = 32400;
             c.Temperature = true;
             c.Humidity = true;
             // The order is low and high raw temperature, then upper and lower humidity. 200 and
             // 100 pack into 0xC864, 60 and 40 into 0x3C28.
             c.Limits = {200, 100, 60, 40};
             c.NormallyClosed = true;
             c.AlertHeldUntilContact = true;
             c.AlertDelaySeconds = 5400;
             c.LowBatteryAlert = true;
             // Five characters more than the block can hold, so the stored text must be cut to 40.
             c.Description = std::string(45, 'D');
         }),
         {.load = kNowLogger,
          .start = kNowLogger,
          .interval = 32400,
          .wrap = 1,
          .temperature = 1,
          .humidity = 1,
          .contacts = 1,
          .temperatureLimits = 0xC864,
          .humidityLimits = 0x3C28,
          .held = 1,
          .delay = 5400,
          .lowBattery = 1,
          .dataEnd = 400 * 256,
          .utcOffset = 60,
          .description = std::string(40, 'D')}},
        {"humidity alone with only its upper limit",
         choices([](DialuxLaunchChoices& c) {
             c.IntervalSeconds = 60;
             c.Humidity = true;
             // 85 is 0x55 in the high byte. The lower limit keeps its off value 0, and the
             // untouched temperature limits pack as 0xFF00, which is both off.
             c.Limits.highHumidity = 85;
         }),
         {.load = kNowLogger,
          .start = kNowLogger,
          .interval = 60,
          .wrap = 1,
          .humidity = 1,
          .temperatureLimits = 0xFF00,
          .humidityLimits = 0x5500,
          .dataEnd = 400 * 256,
          .utcOffset = 60}},
    };
    // In every case the data end goes back to the data start and the wrap count and launch time to
    // 0, whatever the old block held.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A used logger: its old block's bytes must all be replaced.
        DialuxHeader header = HeaderOf(HeaderWithBlock(std::string(78, '\x5A')));
        DialuxSession session;
        std::string why;
        ASSERT_TRUE(BuildLaunchHeader(header, session, c.choices, kNow, why)) << why;
        // LaunchBlockPos(0) is the offset of the block's first byte in the header, so exactly the
        // 78 stored bytes are compared.
        EXPECT_EQ(header.FHeader.substr(static_cast<std::size_t>(header.LaunchBlockPos(0)), 78),
                  BlockBytes(c.block, '\x5A'));
        // Read back, the record gives the choices.
        const DialuxHeaderFields f = header.Fields();
        EXPECT_EQ(f.temperature, c.choices.Temperature);
        EXPECT_EQ(f.humidity, c.choices.Humidity);
        EXPECT_EQ(f.limits, c.choices.Limits);
        EXPECT_EQ(f.utcOffsetMinutes, 60);
        EXPECT_DOUBLE_EQ(header.FLoggerUtcOffset, 60 / 1440.0);
    }
}

TEST(DialuxHeaderTest, TheSlidersMapToTheLimitsAndBack) {
    // The launch dialog's sliders: humidity 0 to 101, temperature -251 to -16.
    constexpr int kHumidityMax = 101, kTemperatureMin = -251, kTemperatureMax = -16;
    AlertLimits limits;
    // The first value is the upper thumb, the second the lower. The upper one at the track's end,
    // 101, means no limit and is stored as 0xFF; 40 is stored as 0x28.
    SetHumidityLimits(limits, {101, 40}, kHumidityMax);
    // The track holds negated raw values, so a higher temperature is a larger number although its
    // raw value is smaller. -100 becomes the high limit 0x64, and the lower thumb at its end,
    // -251, switches the low limit off as 0xFF.
    SetTemperatureLimits(limits, {-100, -251}, kTemperatureMin, kTemperatureMax);
    EXPECT_EQ(limits.HumidityWord(), 0xFF28);
    EXPECT_EQ(limits.TemperatureWord(), 0xFF64);
    const AlertLimits read =
        AlertLimits::FromWords(limits.TemperatureWord(), limits.HumidityWord());
    const RangeTrackValues humidity = HumidityTrackValues(read, kHumidityMax);
    EXPECT_EQ(humidity.valueA, 101);
    EXPECT_EQ(humidity.valueB, 40);
    const RangeTrackValues temperature =
        TemperatureTrackValues(read, kTemperatureMin, kTemperatureMax);
    EXPECT_EQ(temperature.valueA, -100);
    EXPECT_EQ(temperature.valueB, -251);

    // Both temperature thumbs at their ends, humidity's lower at 0: every limit off.
    SetTemperatureLimits(limits, {-16, -251}, kTemperatureMin, kTemperatureMax);
    SetHumidityLimits(limits, {60, 0}, kHumidityMax);
    EXPECT_EQ(limits.TemperatureWord(), 0xFF00);
    EXPECT_EQ(limits.HumidityWord(), 0x3C00);
    // A limit that is off is stored as 0, which is no place on this track, so it has to come back
    // as the track's end.
    EXPECT_EQ(TemperatureTrackValues(limits, kTemperatureMin, kTemperatureMax).valueA, -16);
    // One step in from either end is already a real limit: 250 is 0xFA and 17 is 0x11.
    SetTemperatureLimits(limits, {-17, -250}, kTemperatureMin, kTemperatureMax);
    EXPECT_EQ(limits.TemperatureWord(), 0xFA11);
}

class DialuxLaunchStartTest : public test::DialuxRig {};

TEST_F(DialuxLaunchStartTest, TheStartComesFromTheChosenMode) {
    pallix::test::TzGuard zone(pallix::test::kEastern);
    // The logger runs 42 seconds behind the host, so the start time tells which of the two clocks
    // was used.
    logger->SetClock(kNowLogger - 42);
    struct Case {
        const char* what;
        StartMode mode;
        bool hostSetsClock;
        std::uint32_t start;
        int offset;
    };
    // 2024-12-24 18:30 local: standard time, five hours behind UTC.
    const std::uint32_t christmasEve = kNowLogger + (176 * 86400) + 11 * 3600 + 30 * 60;
    // The offset is the one in force at the start, not at the launch: a launch in July for a start
    // in December stores -300, while the other starts, in July, store -240.
    const Case cases[] = {
        {"immediate with the host's clock", StartMode::Immediate, true, kNowLogger, -240},
        {"immediate with the logger's clock", StartMode::Immediate, false, kNowLogger - 42, -240},
        {"hold", StartMode::Hold, false, kNowLogger, -240},
        {"delayed, local time", StartMode::Delayed, true, christmasEve, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialuxHeader header = HeaderOf(FirstHeader(sim::DialuxImage()));
        DialuxLaunchChoices choices;
        choices.Start = c.mode;
        choices.HostSetsClock = c.hostSetsClock;
        // Set in every case, though only the delayed start may use it. The other expected starts
        // would fail if it leaked into them.
        choices.StartDateTime = pallix::test::CivilTm(2024, 12, 24, 18, 30);
        std::string why;
        ASSERT_TRUE(BuildLaunchHeader(header, session, choices, kNow, why)) << why;
        EXPECT_EQ(header.Fields().startTime, c.start);
        // The load time is the host's time even when the start is taken from the logger's clock.
        EXPECT_EQ(header.Fields().loadTime, kNowLogger);
        EXPECT_EQ(header.Fields().utcOffsetMinutes, c.offset);
    }
    // The logger's clock cannot be read: no launch block.
    logger->SetFaults({.silent = true});
    DialuxHeader header = HeaderOf(FirstHeader(sim::DialuxImage()));
    const std::string before = header.FHeader;
    DialuxLaunchChoices choices;
    // With the start mode left at its default, this makes the builder ask the logger for the time,
    // which the silent logger does not answer.
    choices.HostSetsClock = false;
    std::string why;
    EXPECT_FALSE(BuildLaunchHeader(header, session, choices, kNow, why));
    // The second line of the message is the link's own error text for the failed request.
    EXPECT_EQ(why, "Error reading logger clock:\r\nTimeout error");
    EXPECT_EQ(header.FHeader, before);
}

class DialuxReadHeaderTest : public test::DialuxRig {};

TEST_F(DialuxReadHeaderTest, TheHeaderIsReadInTwoHalvesAndChecked) {
    // The logger is replaced before the session sends its first request, so the whole exchange is
    // with the new one.
    logger = test::MakeLogger(sim::DialuxImage().MemoryKB(32).Serial(63077));
    DialuxHeader header;
    ASSERT_TRUE(ReadHeader(session, ui, header));
    EXPECT_EQ(header.FHeader, Memory().substr(0, 400));
    EXPECT_EQ(header.Fields().serialNumber, 63077u);
    EXPECT_EQ(header.FMemorySize, 32768u);
    EXPECT_EQ(header.FFreeMemory, 32768u - 400);
    // Each request is the letter, a three-byte address and a count: 200 bytes from 0, then 200
    // from 200. The length 5 is given because the zero bytes would otherwise end the literal.
    EXPECT_EQ(Heard(), (std::vector<std::string>{std::string("E\0\0\0\xC8", 5),
                                                 std::string("E\0\0\xC8\xC8", 5)}));
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(DialuxReadHeaderTest, AHeaderThatIsNotValidIsReportedAndAFailedReadIsSilent) {
    // The ids of the sensors' tags 39 spoilt in the logger's memory.
    std::vector<std::uint8_t> spoilt = sim::DialuxImage().Build();
    int spoiltTags = 0;
    // Walks the tags from just after the four magic letters until the 0xFF that ends them. Zero
    // bytes between tags are stepped over singly.
    for (std::size_t at = 4; at + 1 < 400 && spoilt[at] != 0xFF;) {
        if (spoilt[at] == 0) {
            ++at;
            continue;
        }
        // An id whose first byte is 0x80 or more takes two bytes. Without this the length would be
        // read from the wrong place and the walk would lose its step.
        const std::size_t idBytes = spoilt[at] >= 0x80 ? 2 : 1;
        if (idBytes == 1 && spoilt[at] == 39) spoilt[at] = 40, ++spoiltTags;
        // Steps over the id, the length byte and as many value bytes as it says: a one-byte id
        // with a one-byte value moves on by 3.
        at += idBytes + 1 + spoilt[at + idBytes];
    }
    // Makes sure the walk found both tags. If the image's layout changed, the header might stay
    // valid and the test would fail for an unclear reason.
    ASSERT_EQ(spoiltTags, 2);
    logger = std::make_unique<sim::DialuxLogger>(*sim::DialuxMemory::From(spoilt));
    DialuxHeader header;
    EXPECT_FALSE(ReadHeader(session, ui, header));
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Logger header corrupted"});

    ui.errors.clear();
    // A read that fails returns false without showing a message, so an empty error list does not
    // mean that the header was read.
    logger->SetFaults({.silent = true});
    EXPECT_FALSE(ReadHeader(session, ui, header));
    EXPECT_TRUE(ui.errors.empty());
}

}  // namespace
}  // namespace pallix::applets::dialux
