// A readout of the simulated temperature/humidity logger is a tagged file that the suite's
// reader opens, so that the applet's hand-back opens as a graph.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "datamodel/TagStream.h"
#include "datamodel/TaggedFile.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxLogger.h"
#include "tools/DtfDump.h"

namespace pallix {
namespace {

using sim::DialuxImage;
using sim::DialuxRecord;

// 2024-01-15 12:00:00 UTC in logger seconds.
constexpr std::uint32_t kNoon = 758635200;

int Measurement(const TaggedFile& file, const std::string& name) {
    for (int m = 0; m < file.GetMeasurementCount(); ++m)
        if (file.GetMeasurementName(m) == name) return m;
    ADD_FAILURE() << "no measurement " << name;
    return 0;
}

// The memory as far as a readout of the stopped logger reads it: to three bytes past its
// data end.
std::vector<std::uint8_t> ReadOut(const DialuxImage& image, std::size_t records,
                                  std::size_t width) {
    std::vector<std::uint8_t> bytes = image.Build();
    bytes.resize(400 + records * width + 3);
    return bytes;
}

TEST(DialuxImage, AReadoutOpensAsATaggedFileWithTemperaturesAndHumidities) {
    const std::vector<double> degrees = {10, 20, 30};
    const std::vector<std::uint8_t> humidities = {35, 50, 65};
    std::vector<DialuxRecord> records;
    for (std::size_t i = 0; i < degrees.size(); ++i)
        records.push_back({sim::DialuxLogger::RawForCelsius(degrees[i]), humidities[i]});
    const DialuxImage image = DialuxImage()
                                  .Serial(77)
                                  .StartTime(kNoon)
                                  .Interval(600)
                                  .Description("Office 2")
                                  .UtcOffsetMinutes(-300)
                                  .Metric(true)
                                  .Limits(0xFF00, 0x4614)
                                  .Records(records);
    const std::vector<std::uint8_t> bytes = ReadOut(image, 3, 2);
    TaggedFile file;
    ASSERT_EQ(file.SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(file.GetSerialNumber(), 77u);
    EXPECT_EQ(file.GetPartNumber(), "M63-001");
    EXPECT_EQ(file.GetDescriptionText(), "Office 2");
    EXPECT_EQ(file.GetInterval(), 600);
    EXPECT_EQ(file.GetFirstSampleTime(), kNoon);
    EXPECT_EQ(file.GetLaunchTimeZone(), -300);
    EXPECT_EQ(file.GetTag288(), 1);  // metric
    ASSERT_EQ(file.GetSensorCount(), 2);
    // The humidity's alarm bytes: an upper limit of 70 %, a lower one of 20 %.
    EXPECT_TRUE(file.GetSensorItems()[1].HasHighLowBytes());
    EXPECT_EQ(file.GetSensorItems()[1].GetHighByte(), 0x46);
    EXPECT_EQ(file.GetSensorItems()[1].GetLowByte(), 0x14);
    ASSERT_EQ(file.GetSampleCount(), 3u);
    const int t = Measurement(file, "Temperature");
    const int rh = Measurement(file, "RH");
    EXPECT_EQ(file.GetMeasurementUnit(rh), "%");
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(file.GetMeasurementValue(i, t), degrees[i], 0.3) << i;
        EXPECT_EQ(file.GetMeasurementValue(i, rh), humidities[i]) << i;
    }

    // The suite's dump tool takes it the same way.
    std::ostringstream dump;
    EXPECT_EQ(tools::DumpImage(bytes, dump), 0);
    EXPECT_NE(dump.str().find("samples: 3\n"), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find("sensor 1: RH (%) 8 bits at 8"), std::string::npos) << dump.str();
}

// Each logger setting the file may hold: humidity alone, and a memory that wrapped, read
// whole, whose records start after the terminator at their true times.
TEST(DialuxImage, HumidityAloneAndWrappedMemoriesOpen) {
    std::vector<DialuxRecord> records;
    for (std::size_t i = 0; i < 400; ++i)
        records.push_back(
            {static_cast<std::uint8_t>(60 + i % 150), static_cast<std::uint8_t>(i % 101)});

    const std::vector<std::uint8_t> humid =
        ReadOut(DialuxImage()
                    .Sensors(false, true)
                    .StartTime(kNoon)
                    .Records({records.begin(), records.begin() + 5}),
                5, 1);
    TaggedFile alone;
    ASSERT_EQ(alone.SetImage(static_cast<std::uint32_t>(humid.size()), humid.data()), 0);
    ASSERT_EQ(alone.GetSensorCount(), 1);
    ASSERT_EQ(alone.GetSampleCount(), 5u);
    EXPECT_EQ(alone.GetMeasurementValue(4, Measurement(alone, "RH")), records[4].humidity);

    // 1 KB: 312 slots of two bytes; 400 records went round once and left 311.
    const std::vector<std::uint8_t> wrapped =
        DialuxImage().MemoryKB(1).Wrap(true).StartTime(kNoon).Interval(60).Records(records).Build();
    TaggedFile ring;
    ASSERT_EQ(ring.SetImage(static_cast<std::uint32_t>(wrapped.size()), wrapped.data()), 0);
    ASSERT_EQ(ring.GetSampleCount(), 311u);
    const int rh = Measurement(ring, "RH");
    EXPECT_EQ(ring.GetMeasurementValue(0, rh), records[89].humidity);
    EXPECT_EQ(ring.GetMeasurementValue(310, rh), records[399].humidity);
    EXPECT_EQ(ring.GetSampleUtcTime(0), TagTimeEpoch + kNoon + 89 * 60);
}

}  // namespace
}  // namespace pallix
