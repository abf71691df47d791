// The tagged logger's status report as it reads for each state of the logger.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/TaggedFile.h"
#include "devices/QPTLogger.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::TaggedImage;

// A value-returning function cannot use ASSERT_EQ, so a rejected image is reported as a test
// failure here but the file is still handed back and the calling test runs on. The builder is
// taken by value, which lets a caller pass a chained temporary.
std::unique_ptr<TaggedFile> Station(TaggedImage builder) {
    auto file = std::make_unique<TaggedFile>();
    const auto bytes = builder.Build();
    EXPECT_EQ(file->SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    return file;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(QPTLoggerStatus, IntervalsAreWordedPartByPart) {
    // Zero has its own wording, with no trailing space. Otherwise parts that are zero are dropped,
    // each remaining part ends in a space, and a count of one takes the singular. As soon as there
    // are two parts, as in 90 = 60 + 30, the text starts on a new line indented by 14 spaces, the
    // width of "Logger Clock: ".
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0 Secs"},
        {1, "1 Second "},
        {45, "45 Seconds "},
        {60, "1 Minute "},
        {90, "\r\n              1 Minute 30 Seconds "},
        {7200, "2 Hours "},
        {3661, "\r\n              1 Hour 1 Minute 1 Second "},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CQPTLogger::IntervalText(seconds), text);
}

TEST(QPTLoggerStatus, AnIdleLoggerShowsNoLaunchMemoryOrValues) {
    // The report prints local time beside UTC, so the zone is pinned for the whole test. In
    // January it is five hours behind, which turns 12:00:00 into 07:00:00.
    test::TzGuard tz(test::kEastern);
    TaggedImage builder;
    builder.ProductName("Weather Station").PartNumber("W12-002").Serial(904417).BatteryType(1);
    // Both texts are stored in the image on purpose: their absence from the report below then
    // comes from the idle state, not from missing data.
    builder.Description("Roof").Notes("north mast");
    const std::unique_ptr<TaggedFile> station = Station(builder);
    const TaggedFile& image = *station;
    const std::string report = CQPTLogger::BuildStatusReport(
        image, 0, "Good", 0, TaggedImage::TagTime(2024, 1, 15, 12, 0, 0), {});
    EXPECT_TRUE(report.starts_with("              Weather Station W12-002 (SN:904417)\r\n"));
    EXPECT_TRUE(Has(report, "      Status: Idle and awaiting Launch or Readout command.\r\n"));
    EXPECT_TRUE(Has(report, "     Battery: Good (Lithium)\r\n"));
    EXPECT_TRUE(Has(report, "Logger Clock: 01/15/2024 12:00:00   01/15/2024 07:00:00\r\n"));
    for (const char* absent : {"Description", "Memory", "Launched At", "First Sample",
                               "Last Logged Values", "User Notes"})
        EXPECT_FALSE(Has(report, absent)) << absent;
}

TEST(QPTLoggerStatus, ALoggingLoggerShowsItsMemoryValuesAndNotes) {
    test::TzGuard tz(test::kEastern);
    TaggedImage builder;
    builder.Interval(90).Deployment(4).Description("Roof").Notes("north mast").Tag288(1);
    builder.SensorLocation(5001, 0, "Mast").DataStart(1000);
    const std::unique_ptr<TaggedFile> station = Station(builder);
    const TaggedFile& image = *station;
    // The pointers are built from the start the image itself reports. With the area running from
    // 1000 to 1024 it holds 24 bytes, so 12 bytes past the start is 50%.
    const std::uint32_t dataStart = image.GetDataStart();
    struct Case {
        std::uint32_t pointer;
        const char* memory;
    };
    const Case cases[] = {
        {dataStart, "      Memory: 0% Full (Wrap around when full OFF)\r\n"},
        {dataStart + 12, "      Memory: 50% Full (Wrap around when full OFF)\r\n"},
        // A full memory is 100, never "1e+02".
        {1024, "      Memory: 100% Full (Wrap around when full OFF)\r\n"},
    };
    for (const Case& c : cases) {
        const std::string report =
            CQPTLogger::BuildStatusReport(image, 1, "64%", c.pointer, 0, {"21.5"});
        EXPECT_TRUE(Has(report, c.memory)) << report;
        // An interval of 90 seconds has two parts, so its text brings its own line break after
        // "every " and leaves a space before the closing one.
        EXPECT_TRUE(Has(report,
                        "Launched & logging data every \r\n              1 Minute 30 "
                        "Seconds \r\n"));
        EXPECT_TRUE(Has(report, " Description: \"Roof\"\r\n  Deployment: 4\r\n"));
        EXPECT_TRUE(Has(report, " 1)       5001 \"Mast\" Temperature 21.5 (*C)\r\n"));
        EXPECT_TRUE(Has(report, "\r\n  User Notes:\r\n---"));
        EXPECT_TRUE(Has(report, "north mast\r\n"));
    }
    // A data area of no size divides by nothing.
    const std::unique_ptr<TaggedFile> none = Station(TaggedImage().DataStart(1024));
    // Start and pointer are both 1024, so used and total bytes are both zero; the report must
    // settle on full.
    EXPECT_TRUE(Has(CQPTLogger::BuildStatusReport(*none, 1, "Good", 1024, 0, {}), "100% Full"));
}

// The launch and the first sample are two times of their own, each on its own line, UTC
// then local, in the order launch, first sample, clock.
TEST(QPTLoggerStatus, TheLaunchAndTheFirstSampleShowTheirOwnTimes) {
    test::TzGuard tz(test::kEastern);
    TaggedImage builder;
    // The two times differ, so a report that printed one in place of the other would fail.
    builder.LaunchedAt(TaggedImage::TagTime(2024, 1, 15, 11, 58, 10))
        .FirstSampleTime(TaggedImage::TagTime(2024, 1, 15, 12, 30, 0))
        .Description("Roof");
    const std::unique_ptr<TaggedFile> station = Station(builder);
    const std::uint32_t clock = TaggedImage::TagTime(2024, 1, 16, 9, 14, 27);
    const std::string launched = " Launched At: 01/15/2024 11:58:10   01/15/2024 06:58:10\r\n";
    const std::string first = "First Sample: 01/15/2024 12:30:00   01/15/2024 07:30:00\r\n";
    const std::string clockLine = "Logger Clock: 01/16/2024 09:14:27   01/16/2024 04:14:27\r\n";
    const std::string logging = CQPTLogger::BuildStatusReport(*station, 1, "Good", 0, clock, {});
    // Searching for the joined lines checks their order and that nothing stands between them,
    // which three separate searches would miss.
    ASSERT_TRUE(Has(logging, launched + first + clockLine)) << logging;
    // Waiting for its delayed start, it has launched but sampled nothing yet.
    const std::string waiting = CQPTLogger::BuildStatusReport(*station, 5, "Good", 0, clock, {});
    // In state 5 the clock line must follow the launch line directly, so a "First Sample" line
    // between them fails the search.
    EXPECT_TRUE(Has(waiting, launched + clockLine)) << waiting;
    // The stored first sample time, 12:30:00 UTC, now appears as the delayed start, in local time
    // only.
    EXPECT_TRUE(Has(waiting, "Delayed start at\r\n              01/15/2024 07:30:00 (Local Time)"));
}

}  // namespace
}  // namespace pallix
