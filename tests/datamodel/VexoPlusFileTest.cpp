/*
 * Checks how VexoPlusFile turns a logger memory image into samples, times and converted readings,
 * and how header edits reach the image again. PlusImage assembles an image, Parse hands it to
 * ParseImage, and the tests then ask for slot bytes, sample times or values derived through the
 * sensor table. Setters change a working header, and WriteHeaderBack must run before the image
 * bytes show those changes. Some tests fill the header directly, without parsing, to examine
 * present ports and launch preparation. The last one looks at the description tree built from a
 * parsed image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/HeritageBuilders.h"
#include "datamodel/NAryTree.h"
#include "datamodel/TransferFunctions.h"
#include "datamodel/VexoPlusFile.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::PlusImage;
using Bytes = std::vector<std::uint8_t>;
using Slots = VexoPlusFile::SlotBytes;

// The standard description's measurements with every port logged.
enum StandardMeasurement {
    // The enumerators are used directly as measurement indexes, so their order must be the order
    // in which the sensor table lists the measurements.
    kTempF,
    kTempC,
    kDewF,
    kDewC,
    kAbsHumidity,
    kRH,
    kVoltage,
    kCurrent,
    kBattery,
    // Doubles as the first index past the list, for the out-of-range checks.
    kStandardCount
};

// A refused image is reported through EXPECT, which does not stop the test, so the caller still
// gets an object, only one without an image. Tests of refusal call ParseImage themselves.
std::unique_ptr<VexoPlusFile> Parse(const PlusImage& builder) {
    auto image = std::make_unique<VexoPlusFile>();
    Bytes bytes = builder.Build();
    EXPECT_EQ(image->ParseImage(bytes), 0);
    return image;
}

// Lays the floats end to end, four big-endian bytes each, as the parameters of a transfer function
// are stored.
Bytes Floats(std::initializer_list<float> values) {
    Bytes bytes;
    for (float v : values) {
        std::uint8_t b[4];
        PutFloatBE(v, b);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

// Port 0 holds an own thermistor whose coefficients give no reading for sample bytes
// below 86 or above 170; ports 1-3 a voltage input.
Bytes PartialThermistorDescription() {
    Bytes d = {0x01, 0x00, 0x81, 0x00, 0x84, 0x84, 0x84, 0x85, 0x01, 0x81, 0x80, 0x0D};
    const Bytes block = Floats({10000.0f, -30000.0f, 0.01f});
    d.insert(d.end(), block.begin(), block.end());
    d.push_back(0);
    return d;
}

// "label=value" lines of a description tree, one blank of indent per level.
std::vector<std::string> TreeLines(const CNAryNode& root) {
    // Walks depth first, a parent before its children, and leaves out the root itself: the root's
    // children have no indent, their children one blank. The walk is a std::function because a
    // lambda held in an auto variable could not call itself by name.
    std::vector<std::string> lines;
    std::function<void(const CNAryNode&, const std::string&)> walk = [&](const CNAryNode& n,
                                                                         const std::string& in) {
        for (std::size_t i = 0; i < n.GetChildCount(); ++i) {
            const CSeriesHeritageData& d = n.GetChild(i).GetValue();
            lines.push_back(in + d.GetLabel() + "=" + d.GetValueText());
            walk(n.GetChild(i), in + " ");
        }
    };
    walk(root, "");
    return lines;
}

// Compares whole lines including the indent, so a match also proves the node's depth in the tree.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class VexoPlusFileTest : public ::testing::Test {
  protected:
    // A member of the fixture, which GoogleTest builds anew for each test, so the guard is in
    // force for the whole test body and gone after it.
    test::TzGuard tz_{test::kEastern};
};

TEST_F(VexoPlusFileTest, SampleAreaByMemorySize) {
    struct Case {
        std::uint8_t code;
        std::uint32_t memory, dataStart;
    };
    // The data starts at 248 or 244 so that the sample area is a multiple of 12, which records of
    // 1, 2, 3 and 4 bytes all divide evenly. For 8192 bytes that is 7944 = 12 × 662.
    for (const Case c : {Case{0, 8192, 248}, {1, 16384, 244}, {2, 32768, 248}, {3, 65536, 244}}) {
        SCOPED_TRACE(c.memory);
        auto image = Parse(PlusImage(c.code).Records({{1, 2, 3, 4}, {5, 6, 7, 8}}));
        EXPECT_EQ(image->GetMemorySize(), c.memory);
        EXPECT_EQ((c.memory - c.dataStart) % 12, 0u);
        // Capacity is one record less than the area could hold, because the end marker needs a
        // place: 7944 / 4 - 1 = 1985 four-byte records in the smallest memory.
        for (int length = 1; length <= 4; ++length)
            EXPECT_EQ(image->GetCapacityFor(length), (c.memory - c.dataStart) / length - 1);
        // A record length of 0 must give 0 rather than a division by zero.
        EXPECT_EQ(image->GetCapacityFor(0), 0u);
        EXPECT_EQ(image->GetSampleCapacity(), (c.memory - c.dataStart) / 4 - 1);
        // The first record is read from the data start.
        ASSERT_EQ(image->GetSampleCount(), 2u);
        EXPECT_EQ(image->GetSlotBytes(0), (Slots{1, 2, 3, 4, 0}));
        EXPECT_EQ(image->GetSlotBytes(1), (Slots{5, 6, 7, 8, 0}));
        // Eight sample bytes and the zero marker make 9. The wrap index below is the marker's own
        // position, so it is one less than the length.
        EXPECT_EQ(image->GetImageLength(), c.dataStart + 9);
        EXPECT_EQ(image->GetWrapIndex(), c.dataStart + 8);
    }
}

TEST_F(VexoPlusFileTest, RecordSpreadsOverTheLoggedPorts) {
    // Mask 0b0101 logs ports 0 and 2, so a record is two bytes, which go to slots 0 and 2; the
    // slots of ports not logged read 0.
    auto image = Parse(PlusImage().LoggedPorts(0b0101).Records({{5, 9}, {7, 11}, {13, 17}}));
    EXPECT_EQ(image->GetRecordLength(), 2);
    ASSERT_EQ(image->GetSampleCount(), 3u);
    EXPECT_EQ(image->GetSlotBytes(0), (Slots{5, 0, 9, 0, 0}));
    EXPECT_EQ(image->GetSlotBytes(2), (Slots{13, 0, 17, 0, 0}));
    // Nothing logged: no records.
    auto none = Parse(PlusImage().LoggedPorts(0).SampleBytes({}));
    EXPECT_EQ(none->GetSampleCount(), 0u);
    EXPECT_EQ(none->GetSampleCapacity(), 0u);
}

TEST_F(VexoPlusFileTest, AnEndMarkerInsideARecordEndsTheData) {
    // The first four bytes form a whole record. The second record has only 5 and 6 before the zero
    // at offset 6, so it is dropped, and the 8 and 9 after the marker are never taken as samples.
    auto image = Parse(PlusImage().SampleBytes({1, 2, 3, 4, 5, 6, 0, 8, 9}));
    EXPECT_EQ(image->GetSampleCount(), 1u);
    EXPECT_EQ(image->GetWrapIndex(), 248u + 6);
    EXPECT_EQ(image->GetImageLength(), 248u + 7);
}

TEST_F(VexoPlusFileTest, AFullMemoryWithoutAMarkerHoldsItsCapacity) {
    auto image = Parse(PlusImage(1).LoggedPorts(0b0111).FullWithoutMarker(0x44));
    EXPECT_EQ(image->GetImageLength(), 16384u);
    // The area has room for 16140 / 3 = 5380 records, yet 5379 count: the place kept for the
    // marker is left out even when no marker was found. The wrap index is then 0.
    EXPECT_EQ(image->GetSampleCount(), (16384u - 244) / 3 - 1);
    EXPECT_EQ(image->GetWrapIndex(), 0u);
    EXPECT_EQ(image->GetSlotBytes(image->GetSampleCount() - 1), (Slots{0x44, 0x44, 0x44, 0, 0}));
}

TEST_F(VexoPlusFileTest, WrappedMemoryStartsAfterTheMarker) {
    PlusImage b(1);
    // Ports 1 and 3 are logged, two bytes a record, with the marker in the place of record 10 at
    // 244 + 20 = 264.
    b.LoggedPorts(0b1010).Interval(3).LaunchSeconds(1000).Wrapped(3, 10);
    auto image = Parse(b);
    const std::uint32_t capacity = (16384 - 244) / 2 - 1;
    EXPECT_TRUE(image->IsWrapped());
    EXPECT_EQ(image->GetSampleCount(), capacity);
    EXPECT_EQ(image->GetWrapIndex(), 244u + 2 * 10);
    // With 16140 / 2 = 8070 record places this is 2 × 8070 + 10 = 16150 samples that were
    // overwritten before the oldest one still held.
    EXPECT_EQ(image->GetSkippedSamples(), 2u * (capacity + 1) + 10);
    // Sample 0 lies in record place 11, right after the marker. Sample capacity - 11 = 8058 is
    // therefore in the last place, 8069, and capacity - 10 is the first one read from the data
    // start again, so the pair brackets the jump.
    for (std::uint32_t k : {0u, 1u, capacity - 11, capacity - 10, capacity - 1}) {
        SCOPED_TRACE(k);
        // The builder's pattern runs from 10 to 209 and so never contains a zero that would pass
        // for a marker. Sample 0 has 13 on port 1 and 19 on port 3.
        const auto port1 = static_cast<std::uint8_t>(10 + (k + 3) % 200);
        const auto port3 = static_cast<std::uint8_t>(10 + (k + 9) % 200);
        EXPECT_EQ(image->GetSlotBytes(k), (Slots{0, port1, 0, port3, 0}));
        // Relative time counts half-seconds from the launch and includes the overwritten samples,
        // so sample 0 is at 3 × 16150 = 48450.
        EXPECT_EQ(image->GetSampleRelTime(k), 3u * (k + image->GetSkippedSamples()));
    }
    // Every 1.5 s: the odd half-seconds fall between whole seconds.
    CalTime t0, t1;
    std::uint8_t h0, h1;
    image->GetSampleTime(0, t0, h0);
    image->GetSampleTime(1, t1, h1);
    EXPECT_EQ(h0 + h1, 1);
    EXPECT_EQ(static_cast<double>(t1 - t0) + 0.5 * (h1 - h0), 1.5);
    // Sample 0 falls 1.5 × 16150 = 24225 s after the launch, a whole second, which leaves the half
    // to sample 1.
    EXPECT_EQ(static_cast<double>(t0) + (h0 ? 0.5 : 0.0),
              static_cast<double>(image->GetLaunchTime()) + 1.5 * (2.0 * (capacity + 1) + 10));
}

TEST_F(VexoPlusFileTest, ARecordCutByTheEndOfAWrappedMemoryGoesOnAtTheDataStart) {
    // A marker off the record grid leaves the newest record straddling the end.
    PlusImage b;
    // Moves the marker from 248 to 249. The oldest record starts one record length after it, at
    // 253, so sample 1984, the newest, starts at 253 + 4 × 1984 = 8189. Three of its bytes fit
    // before 8192 and the fourth is the 0x33 at 248.
    b.Wrapped(1, 0).Poke(248, 0x33).Poke(249, 0);
    auto image = Parse(b);
    const std::uint32_t last = image->GetSampleCount() - 1;
    const auto byte = [](std::uint32_t k, int port) {
        return static_cast<std::uint8_t>(10 + (k + 3u * static_cast<std::uint32_t>(port)) % 200);
    };
    // Bytes 8189-8191 hold what was laid out as the last record's ports 1-3.
    EXPECT_EQ(image->GetSlotBytes(last),
              (Slots{byte(last, 1), byte(last, 2), byte(last, 3), 0x33, 0}));
}

TEST_F(VexoPlusFileTest, RefusedImages) {
    // 131 bytes whose own sensor (of a type no definition takes) has a name that runs to
    // the field's end without a terminator.
    Bytes overlong = {0x01, 0x00, 0x81, 0x00, 0x81, 0x81, 0x81, 0x85, 0x63, 0x00, 0x80, 0x00};
    // Fills the rest with letters, so the name finds no zero inside the 131 bytes.
    overlong.resize(131, 'A');
    struct Case {
        const char* what;
        std::function<Bytes()> bytes;
        int code;
    };
    // Takes the builder by value and shortens only the finished bytes, so the header still
    // describes the full image.
    const auto cut = [](PlusImage b, std::size_t n) {
        Bytes bytes = b.Build();
        bytes.resize(n);
        return bytes;
    };
    // Each entry expects a specific code, so the order of the checks matters where an image could
    // fail more than one. The wrapped images have their marker at 248 + 5 × 4 = 268: a further
    // zero at 289 gives 12, and overwriting the only marker with 0x33 gives 26.
    const Case cases[] = {
        {"type 7",
         [] {
             return PlusImage().HeaderByte(7, 7).Records({{1, 2, 3, 4}}).Build();
         },
         10},
        {"version byte 3",
         [] {
             return PlusImage().Version(3).Records({{1, 2, 3, 4}}).Build();
         },
         25},
        {"checksum",
         [] {
             return PlusImage().BreakChecksum().Records({{1, 2, 3, 4}}).Build();
         },
         7},
        {"sensor description error",
         [] {
             return PlusImage().SensorDescription({0x01, 0x00, 0x82}).Build();
         },
         28},
        {"sensor description for a newer parser",
         [] {
             return PlusImage().SensorDescription({0x04, 0x00, 0x81}).Build();
         },
         29},
        {"sensor description running past its 131 bytes",
         [&] { return PlusImage().SensorDescription(overlong).Build(); }, 28},
        {"second marker in a wrapped memory",
         [] { return PlusImage().Wrapped(1, 5).Poke(248 + 41, 0).Build(); }, 12},
        {"interval 0 with two samples",
         [] {
             // With an interval of 0 both samples would have the same time.
             return PlusImage().Interval(0).Records({{1, 2, 3, 4}, {5, 6, 7, 8}}).Build();
         },
         26},
        {"cut inside the header",
         [&] {
             // The header takes 244 bytes, so 243 leaves it one byte short.
             return cut(PlusImage().Records({{1, 2, 3, 4}}), 243);
         },
         26},
        {"cut before the marker",
         [&] {
             // 252 is 248 plus one record: the cut falls on a record boundary, so only the absence
             // of the marker can give the image away.
             return cut(PlusImage().Records({{1, 2, 3, 4}, {5, 6, 7, 8}}), 252);
         },
         26},
        {"wrapped memory cut short", [&] { return cut(PlusImage().Wrapped(1, 5), 8191); }, 26},
        {"wrapped memory without a marker",
         [] { return PlusImage().Wrapped(1, 5).Poke(248 + 20, 0x33).Build(); }, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VexoPlusFile image;
        Bytes bytes = c.bytes();
        // ParseImage gets a named vector it could alter or move from, so a copy is kept to prove
        // that a refusal leaves it alone.
        const Bytes copy = bytes;
        EXPECT_EQ(image.ParseImage(bytes), c.code);
        EXPECT_EQ(bytes, copy) << "the caller keeps its bytes";
        EXPECT_FALSE(image.HasImage());
    }
    // The same 131 bytes with the terminator as their last byte fit.
    overlong.back() = 0;
    auto fits = Parse(PlusImage().SensorDescription(overlong).Records({{1, 2, 3, 4}}));
    ASSERT_TRUE(fits->HasSensorTable());
    EXPECT_EQ(fits->GetSensorTable()->GetBytesUsed(), 131u);
    // One sample needs no time order.
    EXPECT_EQ(Parse(PlusImage().Interval(0).Records({{1, 2, 3, 4}}))->GetSampleCount(), 1u);
}

TEST_F(VexoPlusFileTest, ValuesComeThroughTheSensorTable) {
    auto image = Parse(PlusImage().Records({{120, 140, 128, 64}, {100, 200, 255, 1}}));
    ASSERT_EQ(image->GetMeasurementCount(), kStandardCount);
    const char* const names[] = {"Temperature", "Temperature",  "Dew Point",
                                 "Dew Point",   "Abs Humidity", "RH",
                                 "Voltage",     "Current",      "Battery"};
    for (int m = 0; m < kStandardCount; ++m) {
        EXPECT_EQ(image->GetMeasurementName(m), names[m]) << m;
        EXPECT_EQ(image->IsMeasurementAvailable(m), m != kBattery) << m;
    }
    EXPECT_EQ(image->GetMeasurementUnits(kDewF), "*F");
    EXPECT_TRUE(image->MeasurementUsesChannel(kDewF, 1));
    // Slot 4 is the internal channel, the fifth byte of a SlotBytes.
    EXPECT_TRUE(image->MeasurementUsesChannel(kBattery, 4));

    // 2.5 V × (b·256 − 128) / 65536 to the millivolt; 20.16 mA over the range to 0.01.
    EXPECT_FLOAT_EQ(image->GetValue(0, kVoltage), 1.245f);
    // Byte 255 gives 2.5 × 65152 / 65536 = 2.48535, rounded to 2.485.
    EXPECT_FLOAT_EQ(image->GetValue(1, kVoltage), 2.485f);
    EXPECT_FLOAT_EQ(image->GetValue(0, kCurrent), 5.0f);
    // Byte 1 gives 20.16 × 128 / 65536 = 0.039375, rounded to 0.04.
    EXPECT_FLOAT_EQ(image->GetValue(1, kCurrent), 0.04f);
    // The internal channel is never in a record: the battery has no reading in the
    // memory, and no end of a range; the status answer's five bytes do carry it.
    EXPECT_TRUE(std::isnan(image->GetValue(0, kBattery)));
    EXPECT_TRUE(std::isnan(image->GetValue(1, kBattery)));
    float low = 0, high = 0;
    image->GetMinMax(0, 1, kBattery, low, high);
    EXPECT_TRUE(std::isnan(low) && std::isnan(high));
    EXPECT_FALSE(std::isnan(image->ConvertInputs(kBattery, {0, 0, 0, 0, 200})));

    // The dew point takes port 0 as temperature and port 1 as humidity.
    TransferFunctionInfo info;
    // The expected dew point comes from calling routine 12 directly with hand-built parameters,
    // which checks that the table passes the right inputs in the right order rather than the
    // formula itself.
    ASSERT_EQ(GetTransferFunction(12, info), 0);
    Bytes params = Floats({10000.0f, 0.0f, 0.01f});
    params.push_back(0);
    const Bytes humidity = Floats({130.0f, 1070.0f, 0.1f});
    params.insert(params.end(), humidity.begin(), humidity.end());
    params.push_back(1);
    float expected = 0;
    // The bytes 120 and 140 enter as 30592 and 35712, the same scaling as for the voltage. Same
    // routine and same inputs allow an exact comparison below.
    ASSERT_EQ(info.routine(expected, params, 120 * 256 - 128, 140 * 256 - 128), 0);
    EXPECT_EQ(image->GetValue(0, kDewF), expected);

    float min, max;
    image->GetMinMax(0, 1, kVoltage, min, max);
    EXPECT_FLOAT_EQ(min, 1.245f);
    EXPECT_FLOAT_EQ(max, 2.485f);
    // Starting at 9 makes sure that the zero sum below can only come from both flags having been
    // written.
    std::uint8_t minRaw = 9, maxRaw = 9;
    image->GetMinMaxRaw(0, 1, kCurrent, min, max, minRaw, maxRaw);
    EXPECT_FLOAT_EQ(min, 0.04f);
    EXPECT_EQ(minRaw + maxRaw, 0);

    // Live readings on bytes the caller supplies.
    EXPECT_FLOAT_EQ(image->ConvertInputs(kBattery, {0, 0, 0, 0, 200}), 281.0f);
    // A byte of 0 reads as byte 1 would, 2.5 × 128 / 65536 = 0.00488, and not as a negative
    // voltage.
    EXPECT_FLOAT_EQ(image->ConvertInputs(kVoltage, {0, 0, 0, 0, 0}), 0.005f);
    EXPECT_EQ(image->FormatInputs(kVoltage, {0, 0, 128, 0, 0}), "1.245");
    EXPECT_EQ(image->FormatInputs(kBattery, {0, 0, 0, 0, 200}), "281");
    // A measurement the table does not have reads nothing.
    EXPECT_TRUE(std::isnan(image->GetValue(0, kStandardCount)));
    // An index below the list must be caught as well as one past it, and formatting then gives an
    // empty text.
    EXPECT_EQ(image->FormatInputs(-1, {}), "");
}

TEST_F(VexoPlusFileTest, AReadingItsRoutineRefusesIsMissing) {
    PlusImage b;
    b.SensorDescription(PartialThermistorDescription()).LoggedPorts(0b0001);
    // One-byte records: 50 and 200 lie outside the thermistor's range of 86 to 170, while 128 and
    // 100 lie inside.
    b.Records({{50}, {128}, {100}, {200}});
    auto image = Parse(b);
    ASSERT_EQ(image->GetMeasurementName(0), "Temperature");
    EXPECT_TRUE(std::isnan(image->GetValue(0, 0)));
    EXPECT_FALSE(std::isnan(image->GetValue(1, 0)));
    EXPECT_TRUE(std::isnan(image->GetValue(3, 0)));
    EXPECT_EQ(image->FormatInputs(0, {50, 0, 0, 0, 0}), "");
    // Missing readings take no part in the extremes.
    float min, max;
    image->GetMinMax(0, 3, 0, min, max);
    // Only samples 1 and 2 have readings. Taking their min and max here avoids assuming whether
    // the temperature rises or falls with the byte.
    const float a = image->GetValue(1, 0), c = image->GetValue(2, 0);
    EXPECT_EQ(min, std::min(a, c));
    EXPECT_EQ(max, std::max(a, c));
    // A range holding nothing but a refused sample has no extremes, so both come back as NaN.
    image->GetMinMax(3, 3, 0, min, max);
    EXPECT_TRUE(std::isnan(min) && std::isnan(max));
}

TEST_F(VexoPlusFileTest, ASensorChoiceIsWrittenBackAndParsesAgain) {
    PlusImage b;
    // Flag bit 0 makes port 0 the only port whose sensor can be chosen, and code 0x81 is its
    // choice 0.
    b.SelectSensorFlags(0b0001).SensorCode(0, 0x81).Records({{120, 140, 128, 64}});
    auto image = Parse(b);
    EXPECT_TRUE(image->IsChannelSelectable(0));
    EXPECT_FALSE(image->IsChannelSelectable(1));
    EXPECT_FALSE(image->IsChannelSelectable(4));
    EXPECT_EQ(image->GetChannelChoiceCount(0), 13);
    EXPECT_EQ(image->GetChannelChoice(0), 0);
    EXPECT_EQ(image->GetChannelChoiceName(0, 1), "-40 F to +212 F");
    EXPECT_EQ(image->GetChannelChoiceUnits(0, 1), "");
    // A port that is not selectable still reports one choice, the sensor it has, so its name can
    // be asked for in the same way.
    EXPECT_EQ(image->GetChannelChoiceCount(1), 1);
    EXPECT_EQ(image->GetChannelChoiceName(1, 0), "Humidity");

    const std::uint16_t checksum = image->GetStoredChecksum();
    EXPECT_EQ(image->SetChannelChoice(0, 2), 2);
    EXPECT_EQ(image->GetSensorCode(0), 0x89);
    // A choice changes the port's sensor code in the header, yet the stored and the recomputed
    // checksum both stay as they were, so the edited image can be written back and parsed again
    // without repairing it.
    EXPECT_EQ(image->GetStoredChecksum(), checksum);
    EXPECT_EQ(static_cast<std::uint16_t>(image->ComputeChecksum()), checksum);
    // Not selectable: nothing changes.
    EXPECT_EQ(image->SetChannelChoice(1, 3), 0);
    // Byte 198 follows port 0's sensor code at 197; the refused choice for port 1 must leave it at
    // 0.
    EXPECT_EQ(image->GetHeader()[198], 0);

    // Choice 6 is a voltage input: the list follows at once.
    EXPECT_EQ(image->SetChannelChoice(0, 6), 6);
    EXPECT_EQ(image->GetMeasurementName(0), "Voltage");
    EXPECT_FLOAT_EQ(image->GetValue(0, 0), 1.167f);  // 2.5 × (120·256 − 128) / 65536
    EXPECT_EQ(image->SetChannelChoice(0, 2), 2);

    // Until this call the choice exists only in the working header, and the copy saved next would
    // still have the old code.
    image->WriteHeaderBack();
    // Saves just the used part, up to and including the marker, as a file would hold it.
    Bytes saved(image->GetImage().begin(), image->GetImage().begin() + image->GetImageLength());
    EXPECT_EQ(saved[197], 0x89);
    VexoPlusFile again;
    ASSERT_EQ(again.ParseImage(saved), 0);
    EXPECT_EQ(again.GetChannelChoice(0), 2);
    EXPECT_EQ(again.GetChannelChoiceName(0, again.GetChannelChoice(0)), "+32 F to +110 F");
    EXPECT_EQ(again.GetSlotBytes(0), (Slots{120, 140, 128, 64, 0}));
}

TEST_F(VexoPlusFileTest, WriteHeaderBackCopiesTheHeaderOnly) {
    // Memories whose samples start at 248 keep bytes 244-247, which the parse never read.
    PlusImage b;
    b.Records({{1, 2, 3, 4}}).Poke(244, 0xA1).Poke(245, 0xA2).Poke(246, 0xA3).Poke(247, 0xA4);
    auto image = Parse(b);
    image->SetDescription("changed");
    image->WriteHeaderBack();
    const Bytes& raw = image->GetImage();
    // The range runs from the four untouched bytes at 244 over the one record at 248 to its marker
    // at 252.
    EXPECT_EQ(Bytes(raw.begin() + 244, raw.begin() + 253),
              (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 1, 2, 3, 4, 0}));
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 244),
              Bytes(image->GetHeader(), image->GetHeader() + 244));
    EXPECT_EQ(raw[201], 'c');

    // An image of no samples is shorter than the 256-byte working header.
    auto empty = Parse(PlusImage(1).SampleBytes({}));
    // The 244 header bytes and the marker: with memory code 1 the data starts right after the
    // header.
    ASSERT_EQ(empty->GetImage().size(), 245u);
    empty->SetDescription("x");
    empty->WriteHeaderBack();
    EXPECT_EQ(empty->GetImage().size(), 245u);
    EXPECT_EQ(empty->GetImage()[201], 'x');
    // The marker at 244 is the first byte past the header and has to survive the write.
    EXPECT_EQ(empty->GetImage()[244], 0);
}

TEST_F(VexoPlusFileTest, HeaderFields) {
    PlusImage b;
    b.Serial(4100200).Deployment(77).Model("M41 Four Port").Description("Boiler room");
    b.PresentPorts(0b1011).StartDelay(40).Records({{9, 9, 9, 9}});
    auto image = Parse(b);
    EXPECT_EQ(image->GetSerialNumber(), 4100200u);
    EXPECT_EQ(image->GetLoggerType(), 8);
    EXPECT_EQ(image->GetVersion(), 4);
    EXPECT_EQ(image->GetDeployment(), 77);
    EXPECT_EQ(image->GetModelName(), "M41 Four Port");
    EXPECT_EQ(image->GetDescription(), "Boiler room");
    EXPECT_EQ(image->GetStartDelay(), 40u);
    EXPECT_EQ(image->GetPresentPortCount(), 3);
    EXPECT_EQ(image->GetChannelSlotCount(), 5);
    // Available follows the present mask 0b1011 and enabled follows the logged mask, which is why
    // port 2 can be enabled without being available.
    EXPECT_TRUE(image->IsChannelAvailable(3));
    EXPECT_FALSE(image->IsChannelAvailable(2));
    EXPECT_TRUE(image->IsChannelEnabled(2));

    EXPECT_EQ(image->SetInterval(10), 10);
    // The interval is stored negated in 16 bits: 0x10000 - 10 = 0xFFF6.
    EXPECT_EQ(GetU16BE(image->GetHeader() + 194), 0xFFF6);
    EXPECT_EQ(image->SetStartDelay(7), 7u);
    // The start delay is stored differently, as the 24-bit complement: 0xFFFFFF - 7 = 0xFFFFF8.
    EXPECT_EQ(GetU24BE(image->GetHeader() + 190), 0xFFFFFFu - 7);
    // 41 characters lose the last to the terminator at 241.
    const std::string long41(41, 'd');
    EXPECT_EQ(image->SetDescription(long41.c_str()), std::string(40, 'd'));
    EXPECT_EQ(image->GetHeader()[241], 0);
    EXPECT_TRUE(image->SetWrapEnabled(true));
    // Bit 7 is the wrap-around option and the low four bits are the logged ports, so setting one
    // must keep the other.
    EXPECT_EQ(image->GetEnabledOptions(), 0x8F);
    image->SetWrapCount(0x0102);
    EXPECT_EQ(image->GetWrapCount(), 0x0102);

    // The result is the port's new logged state, 0 or 1, unless rebuilding the sensor table fails,
    // when it is the error code, as in AFailedRebuildLeavesNoTableUntilOneSucceeds.
    EXPECT_EQ(image->SetPortLogged(3, false), 0);
    EXPECT_EQ(image->GetRecordLength(), 3);
    // Port 3's current measurement goes with it.
    EXPECT_EQ(image->GetMeasurementCount(), kStandardCount - 1);
    EXPECT_EQ(image->SetPortLogged(3, true), 1);
    EXPECT_EQ(image->GetMeasurementCount(), kStandardCount);
    // Only ports 0 to 3 can be logged; the internal channel in slot 4 cannot be switched on.
    EXPECT_EQ(image->SetPortLogged(4, true), 0);
}

TEST_F(VexoPlusFileTest, PresentSlots) {
    // Slot 4 is present when the low bit of the memory size code (bit 4) is set.
    struct Case {
        std::uint8_t flags;
        // A slot's index is the number of present slots up to and including it, less one. With
        // 0x0B, ports 0, 1 and 3, the absent slot 2 shares index 1 with slot 1 and slot 3 gets 2.
        // Before the first present slot the index is -1, and slot 5, which does not exist, gives
        // 6.
        std::vector<int> enabledIndex;  // slots 0 to 5
        // The reverse lookup: the k-th present slot, or 6 once there are no more. Flags 0x1A give
        // 1, 3, 4 and then 6.
        std::vector<int> byIndex;       // k = 0 to 4
    };
    const Case cases[] = {
        {0x0B, {0, 1, 1, 2, 2, 6}, {0, 1, 3, 6, 6}},
        {0x1A, {-1, 0, 0, 1, 2, 6}, {1, 3, 4, 6, 6}},
        {0x00, {-1, -1, -1, -1, -1, 6}, {6, 6, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.flags});
        VexoPlusFile image;
        // Both lookups need just header byte 8, so no image is parsed.
        image.GetHeader()[8] = c.flags;
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_EQ(image.GetEnabledChannelIndex(slot), c.enabledIndex[slot]) << slot;
        for (int k = 0; k < 5; ++k) EXPECT_EQ(image.GetPresentPortByIndex(k), c.byIndex[k]) << k;
    }
}

TEST_F(VexoPlusFileTest, AFailedRebuildLeavesNoTableUntilOneSucceeds) {
    // An own definition on the voltage input names routine 7, which does not exist; it
    // forms only while port 2 is logged.
    PlusImage b;
    b.SensorDescription(
        {0x01, 0x01, 0x81, 0x81, 0x87, 0x84, 0x8F, 0x85, 0x01, 0x04, 0x81, 0x81, 0x07, 0x00});
    b.LoggedPorts(0b1011).Records({{120, 140, 64}});
    auto image = Parse(b);
    // The new port brings the unusable definition into play, and the rebuild reports the same code
    // 28 as a parse would.
    EXPECT_EQ(image->SetPortLogged(2, true), 28);
    EXPECT_FALSE(image->HasSensorTable());
    // With the table gone the getters must fall back to 0, empty text or NaN instead of reaching
    // into it.
    EXPECT_EQ(image->GetMeasurementCount(), 0);
    EXPECT_EQ(image->GetMeasurementName(0), "");
    EXPECT_TRUE(std::isnan(image->GetValue(0, 0)));
    EXPECT_EQ(image->GetChannelChoiceName(0, 0), "");
    // Taking the port out again removes the cause, so the next rebuild restores the table.
    EXPECT_EQ(image->SetPortLogged(2, false), 0);
    EXPECT_TRUE(image->HasSensorTable());
    EXPECT_EQ(image->GetMeasurementName(0), "Temperature");
}

TEST_F(VexoPlusFileTest, PrepareLaunch) {
    const CalTime now = MakeTimeYMDHMSAutoDst(2024, 6, 3, 9, 0, 0);
    VexoPlusFile f;
    f.GetHeader()[8] = 0x07;  // ports 0-2 present, 8K
    f.GetHeader()[50] = 0x01;
    const Bytes description = PlusImage::StandardDescription();
    // The sensor description goes to byte 51 of the header. PrepareLaunchAt builds the sensor
    // table from there, with no image parsed before.
    std::copy(description.begin(), description.end(), f.GetHeader() + 51);
    f.SetEnabledOptions(0x8E);  // ports 1-3 logged, wrap-around on
    f.SetStatusByte(9);
    f.SetStartDelay(0);
    f.PrepareLaunchAt(7, now);
    // Logged 1110 and present 0111 leave 0110, and the wrap bit 0x80 stays, which makes 0x86.
    EXPECT_EQ(f.GetEnabledOptions(), 0x86) << "only ports both logged and present";
    EXPECT_EQ(f.GetStatusByte(), 0);
    EXPECT_EQ(f.GetLaunchTime(), now + 7);
    EXPECT_TRUE(f.HasSensorTable());

    struct Case {
        const char* what;
        std::uint32_t delay;
        CalTime old;
        CalTime expected;
    };
    // With a latency of 5 s and a delay of 10 s the computed start is now + 15. An earlier choice
    // is kept if it lies less than 5 s before that: now + 12 is, now + 10 is exactly 5 s before
    // and is replaced, and now + 17 is later and is replaced. Without a delay the start is now +
    // 5, even though now + 3 is close to it.
    const Case cases[] = {
        {"a delay of 20 half-seconds starts 10 s later", 20, now - 1000, now + 15},
        {"a chosen start just before the computed one is kept", 20, now + 12, now + 12},
        {"only strictly within the latency", 20, now + 10, now + 15},
        {"a chosen start after the computed one is not", 20, now + 17, now + 15},
        {"only for a delayed start", 0, now + 3, now + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VexoPlusFile image;
        image.SetStartDelay(c.delay);
        image.SetLaunchTime(c.old);
        image.PrepareLaunchAt(5, now);
        EXPECT_EQ(image.GetLaunchTime(), c.expected);
    }
}

TEST_F(VexoPlusFileTest, DescriptionTree) {
    PlusImage b;
    // Port 3 is present but not logged and port 2 is absent, so the available and enabled lists
    // below have to differ.
    b.SelectSensorFlags(0b0001).SensorCode(0, 0x88).PresentPorts(0b1011).LoggedPorts(0b0011);
    b.Deployment(12).Records({{120, 140}, {121, 141}});
    auto image = Parse(b);
    CNAryNode root(CSeriesHeritageData{});
    BuildHeritageTree(root, *image, 0);
    const std::vector<std::string> lines = TreeLines(root);
    EXPECT_TRUE(Has(lines, " Deployment=12"));
    EXPECT_TRUE(Has(lines, "Launch Parameters=Mirrors the launch dialog settings"));
    EXPECT_TRUE(Has(lines, " Channel Info=[On/Off] Sensor [Part Number]"));
    // Channels are numbered from 1 in the tree, so this is port 0. Being selectable, it shows its
    // chosen range and a pair of brackets for the part number, empty here; the other channels show
    // just the sensor's name.
    EXPECT_TRUE(Has(lines, "  Channel 1=[On] -40 F to +212 F []"));
    EXPECT_TRUE(Has(lines, "  Channel 2=[On] Humidity"));
    EXPECT_TRUE(Has(lines, "  Channel 3=[Off] 4-20mA Input Cable"));
    EXPECT_TRUE(Has(lines, " Available Channels=[1][2][4]"));
    EXPECT_TRUE(Has(lines, " Enabled Channels=[1][2]"));
    EXPECT_TRUE(Has(lines, " Selectable Sensor Channels=[1]"));

    // Statistics skip missing readings; none present shows "No Data".
    PlusImage missing;
    // Both bytes, 50 and 60, lie below 86, so no sample has a reading and there is nothing to
    // average.
    missing.SensorDescription(PartialThermistorDescription()).LoggedPorts(1).Records({{50}, {60}});
    auto refused = Parse(missing);
    CNAryNode stats(CSeriesHeritageData{});
    BuildHeritageTree(stats, *refused, 0);
    const std::vector<std::string> statLines = TreeLines(stats);
    EXPECT_TRUE(Has(statLines, " Max Value=No Data"));
    EXPECT_TRUE(Has(statLines, " Avg Value=No Data"));
}

}  // namespace
}  // namespace pallix
