/*
 * Makes logger files in memory with the image builders, parses them into their family classes and
 * runs the graph builders on the result. The path under test goes from a parsed file to its list
 * of measurements, from a measurement index to a series, and from the marked entries to a view
 * with axes, legend and title. Expected readings are worked out by hand from the raw bytes. The
 * fixture resets the language, fills the measurement registry and pins the time zone before a test
 * body runs, because names, codes and times depend on them. Near the end the views are drawn and
 * searched for the series' colour.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LoggerFamilies.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/MeasRegistry.h"
#include "datamodel/TaggedFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFile.h"
#include "datamodel/VexoPlusFile.h"
#include "graph/AxisScaling.h"
#include "graph/GraphBuilders.h"
#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/TextStyle.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::ClassicImage;
using test::ConversionProgram;
using test::TimeStampImage;
using test::WeatherProgram;

// 2021-07-01 by the logger's clock, a summer day in the pinned zone.
constexpr std::uint32_t kLaunch = 1309590000;
// The letters are packed with the first in the highest byte: 0x44 is D, 0x45 is E, 0x47 is G and
// 0x46 is F.
constexpr std::uint32_t kDegF = 0x44454746;  // "DEGF"
constexpr std::uint32_t kPerc = 0x50455243;  // "PERC"

// Depth in ft = -raw: a descending conversion.
std::vector<std::uint8_t> DepthProgram() {
    ConversionProgram p;
    p.Channel("Depth").Op(0x9A, 0).Op(0x8B).Unit("ft");
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    return p.Data();
}

// Only the family is named by the caller; the builder type is deduced. The function returns a
// value, so it uses EXPECT and not ASSERT, which can only leave a void function. After a failed
// parse the image is therefore still returned.
template <class Family, class Builder>
std::unique_ptr<LoggerFile> Parse(const Builder& builder) {
    auto image = std::make_unique<Family>();
    // A named variable is needed because ParseImage takes a reference it may write through, which
    // a temporary cannot bind to.
    auto bytes = builder.Build();
    EXPECT_EQ(image->ParseImage(bytes), 0);
    return image;
}

// A cooler logged every 1.5 s, so every other sample falls on a half second; the unit
// choice is RH.
std::unique_ptr<LoggerFile> ClassicFile() {
    // The stored interval counts half seconds, so 3 is 1.5 s. With this program a raw byte becomes
    // temperature as raw × 0.5 − 10 and humidity as raw × 0.4: 120 gives 50 and 48.
    ClassicImage b(1, 1);
    b.Description("Cooler 3").Program(WeatherProgram(false)).StoredInterval(3);
    b.LaunchSeconds(kLaunch).LaunchFlags(0x20).Samples({120, 101, 22, 140, 60});
    return Parse<VexoFile>(b);
}

// Returns the builder, not a parsed file, so that tests can choose the logger type and samples and
// still share the program and the alarms. Alarm bytes 140 and 60 convert to 60 and 20 degrees.
ClassicImage LurkitBuilder(std::uint8_t type, std::vector<std::uint8_t> samples) {
    ClassicImage b(type, 1);
    b.Description("Greenhouse").Program(WeatherProgram(true)).StoredInterval(120);
    b.LaunchSeconds(kLaunch).Alarms(140, 60).Samples(samples);
    return b;
}

std::unique_ptr<LoggerFile> LurkitFileOf(std::vector<std::uint8_t> samples) {
    return Parse<LurkitFile>(LurkitBuilder(2, std::move(samples)));
}

// Ticks are half seconds after launch: tick 5 is 2.5 s and tick 121 is 60.5 s.
std::uint32_t Rec(std::uint32_t ticks, bool state) { return TimeStampImage::Record(ticks, state); }

// The states alternate, so the series must read 0, 1, 0, 1, with the open text standing for 0 and
// the close text for 1.
std::unique_ptr<LoggerFile> StateFile() {
    TimeStampImage b(6, 0);
    b.Description("Back door").LaunchSeconds(kLaunch).OpenText("Open").CloseText("Shut");
    b.Records({Rec(0, false), Rec(5, true), Rec(64, false), Rec(121, true)});
    return Parse<TimeStampStateFile>(b);
}

// Each event stands for 0.01 in of rain, which no float holds exactly.
std::unique_ptr<LoggerFile> EventFile() {
    TimeStampImage b(7, 0);
    b.Description("Rain gauge").LaunchSeconds(kLaunch).EventName("Rain").EventValue(0.01f);
    // The record at tick 0 adds nothing and the three after it add one event each, so the running
    // total is 0, 0.01, 0.02, 0.03.
    b.Records({Rec(0, false), Rec(5, true), Rec(64, true), Rec(121, true)});
    return Parse<TimeStampEventFile>(b);
}

// A four-port logger every 1.5 s: a thermistor chosen for port 1 (sensor choice 2 of its
// group), a humidity sensor, a voltage input and a 4-20 mA input.
std::unique_ptr<LoggerFile> PlusFileOf(const std::vector<std::vector<std::uint8_t>>& records,
                                       std::uint16_t interval = 3) {
    // A record holds one byte for each port in use. The interval is in half seconds, as in the
    // other builders, so the default of 3 is 1.5 s.
    test::PlusImage b;
    b.Description("Plant room").SelectSensorFlags(0b0001).SensorCode(0, 0x88);
    b.Interval(interval).LaunchSeconds(kLaunch).Records(records);
    return Parse<VexoPlusFile>(b);
}

std::unique_ptr<LoggerFile> PlusFile() {
    // The third column is what the voltage case reads. Its bytes 128, 64, 200, 255 and 1 include
    // both ends of the scale: 255 gives 2.485 V and 1 gives 0.005 V.
    return PlusFileOf({{120, 140, 128, 64},
                       {121, 150, 64, 100},
                       {119, 160, 200, 128},
                       {118, 170, 255, 200},
                       {117, 180, 1, 255}});
}

// A day of readings every 5 minutes on all four ports.
std::unique_ptr<LoggerFile> PlusWeatherFile() {
    std::vector<std::vector<std::uint8_t>> records;
    for (int i = 0; i < 200; ++i) {
        // The middle and swing of each port keep the result inside a byte, the widest being 128 ±
        // 90, or 38 to 218. This matters because converting a double outside the range of the
        // integer type is undefined.
        const auto at = [&](double mid, double swing, double phase) {
            return static_cast<std::uint8_t>(mid + swing * std::sin(i / 30.0 + phase));
        };
        records.push_back({at(115, 12, 0), at(160, 60, 2), at(128, 70, 1), at(128, 90, 4)});
    }
    // 600 half seconds are the 5 minutes between readings.
    return PlusFileOf(records, 600);
}

// Gives a plain text when there is no tree or no root, so that a missing description shows as a
// failed comparison and not as a crash.
std::string RootText(const LGSeries& s) {
    CNAryNode* root = s.GetHeritageTree() ? s.GetHeritageTree()->GetRoot() : nullptr;
    if (!root) return "(no tree)";
    return std::string(root->GetValue().GetLabel()) + "=" + root->GetValue().GetValueText();
}

// A day's swing with a short ripple on it, raw 30 to 170.
std::vector<std::uint8_t> WeatherSamples() {
    // The two waves together stay within 100 ± 70, which fits a byte. 200 samples at i / 30 cover
    // 6.6 radians, a little over one full swing.
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < 200; ++i)
        raw.push_back(
            static_cast<std::uint8_t>(100 + 60 * std::sin(i / 30.0) + 10 * std::sin(i / 3.0)));
    return raw;
}

// googletest makes a new fixture object for each test, so a zone or language changed by one test
// does not reach the next.
class GraphBuildersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LiteLanguage::ResetState();
        MeasRegistry::Init();
    }
    // As a member it is constructed before SetUp runs and destroyed after the test body, so the
    // zone is pinned for the whole of both.
    test::TzGuard tz_{test::kEastern};
};

// Compares two yes-or-no answers, so it fails in both directions: a family that can make an image
// but has no graph builders, and one with builders but no image.
TEST_F(GraphBuildersTest, EveryFamilyWithAnImageHasGraphBuilders) {
    for (const LoggerFamily& family : AllLoggerFamilies()) {
        SCOPED_TRACE(family.type);
        EXPECT_EQ(FindGraphFamily(family.type) != nullptr, family.makeImage != nullptr);
    }
}

TEST_F(GraphBuildersTest, MeasurementArrayOfEachFamily) {
    // One expected line of the list. The shown mark tells which measurement is plotted when the
    // user has chosen nothing: RH for the classic file by its unit choice, the temperature for the
    // Lurkit.
    struct Entry {
        std::string name, units;
        std::uint32_t propCode, unitCode;
        std::uint8_t shown;
    };
    struct Case {
        const char* family;
        std::function<std::unique_ptr<LoggerFile>()> make;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        // The name keeps the label's blanks before "("; the battery channel is left out.
        {"classic", ClassicFile, {{"Temp  ", "*F", 0, kDegF, 0}, {"RH  ", "%", 0, kPerc, 1}}},
        {"Lurkit",
         [] { return LurkitFileOf({120}); },
         {{"Temp  ", "*F", 0, kDegF, 1}, {"Dew  ", "*F", 0, kDegF, 0}, {"RH  ", "%", 0, kPerc, 0}}},
        {"state", StateFile, {{"Open/Shut", "State", 0, 0, 1}}},
        {"event", EventFile, {{"Event", "Rain", 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        auto image = c.make();
        const std::unique_ptr<MeasArray> array = BuildMeasArray(*image);
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(array->GetCount(), c.entries.size());
        for (std::uint16_t i = 0; i < array->GetCount(); ++i) {
            const MeasDescriptor& d = (*array)[i];
            // The expected name is a std::string, so this compares the text and not the two
            // addresses.
            EXPECT_EQ(d.name.data(), c.entries[i].name);
            EXPECT_EQ(d.units.data(), c.entries[i].units);
            // The port text is filled only for multichannel loggers; these four families leave it
            // empty.
            EXPECT_STREQ(d.channels.data(), "");
            EXPECT_EQ(d.propCode, c.entries[i].propCode);
            EXPECT_EQ(d.unitCode, c.entries[i].unitCode);
            EXPECT_EQ(d.shown, c.entries[i].shown);
        }
    }
}

TEST_F(GraphBuildersTest, AnImageOfAnotherClassThanItsTypeGivesNoArray) {
    // A time-stamp parse accepts either type; the builders must not take it for the other.
    TimeStampImage b(7, 0);
    b.Records({Rec(0, false), Rec(5, true)});
    auto image = Parse<TimeStampStateFile>(b);
    // Makes sure the file really reports the event type while its class is the state one. Without
    // that mismatch the two checks below would prove nothing.
    ASSERT_EQ(image->GetLoggerType(), 7);
    EXPECT_EQ(BuildMeasArray(*image), nullptr);
    EXPECT_EQ(MakeGraphView(*image), nullptr);
}

// An image of a type whose family measures nothing (transfer devices) or is not built.
class OtherImage : public LoggerFile {
  public:
    explicit OtherImage(std::uint16_t type) : type_(type) {}
    int ParseImage(std::vector<std::uint8_t>&) override { return 0; }
    std::uint32_t GetSerialNumber() const override { return 1; }
    std::uint16_t GetVersion() const override { return 1; }
    std::uint16_t GetLoggerType() const override { return type_; }
    std::uint32_t GetMemorySize() const override { return 0; }
    // Reports samples on purpose, so that an empty series below can only come from the type and
    // not from an empty logger.
    std::uint32_t GetSampleCount() const override { return 10; }

  private:
    std::uint16_t type_;
};

TEST_F(GraphBuildersTest, ATypeWithoutMeasurementsGivesNoArrayAndASeriesWithoutPoints) {
    for (std::uint16_t type : {4, 9, 10, 11}) {
        SCOPED_TRACE(type);
        OtherImage image(type);
        EXPECT_EQ(BuildMeasArray(image), nullptr);
        EXPECT_EQ(MakeGraphView(image), nullptr);
        // Unlike the list and the view, a series is still returned here. Its name is the pattern
        // "%s (%s)" filled with two empty texts, which leaves " ()".
        std::unique_ptr<LGSeries> s = BuildSeries(&image, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetPointCount(), 0);
        EXPECT_STREQ(s->GetName(), " ()");
        EXPECT_STREQ(s->GetAxisTitle(), "");
    }
}

TEST_F(GraphBuildersTest, SeriesOfEachFamily) {
    struct Case {
        const char* family;
        std::function<std::unique_ptr<LoggerFile>()> make;
        // The index of the measurement in the file, which is not always a position in the list: 2
        // is the battery channel that the classic list leaves out.
        int k;
        const char* name;
        const char* axisTitle;
        int flag;  // the one channel flag set, -1 for none
        std::vector<double> values;
    };
    const char* const kStates = "Open (0)   /   Shut (1)";
    const Case cases[] = {
        // The label's two blanks and the one of "%s (%s)".
        {"classic Temp", ClassicFile, 0, "Temp   (*F)", "*F", -1, {50, 40.5, 1, 60, 20}},
        // Tenths kept as floats come back as the decimal values.
        {"classic RH", ClassicFile, 1, "RH   (%)", "%", -1, {48, 40.4, 8.8, 56, 24}},
        // The channel no entry offers can still be built.
        {"classic Batt", ClassicFile, 2, "Batt   (V)", "V", -1, {1.2, 1.01, 0.22, 1.4, 0.6}},
        {"state", StateFile, 0, kStates, kStates, 0, {0, 1, 0, 1}},
        {"event", EventFile, 0, "Event (Rain)", "Rain", 1, {0, 0.01, 0.02, 0.03}},
        // 2.5 V × (b·256 − 128) / 65536 to the millivolt, from port 3.
        {"multichannel Voltage",
         PlusFile,
         6,
         "Voltage (V) c:3",
         "V",
         -1,
         {1.245, 0.62, 1.948, 2.485, 0.005}},
        // The chosen sensor's port is marked.
        {"multichannel Temperature",
         PlusFile,
         1,
         "Temperature (*C) c:*1",
         "*C",
         -1,
         {28.31, 27.91, 28.7, 29.1, 29.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        auto image = c.make();
        // Launch time is the origin of the time channel; the offsets in after are added to it.
        const double launch = static_cast<double>(image->GetLaunchTime());
        // Every 1.5 s; the time-stamp records at 0, 5, 64 and 121 half-seconds.
        const bool timeStamped = image->GetLoggerType() == TimeStampFile::kStateType ||
                                 image->GetLoggerType() == TimeStampFile::kEventType;
        const std::vector<double> after = timeStamped ? std::vector<double>{0, 2.5, 32, 60.5}
                                                      : std::vector<double>{0, 1.5, 3, 4.5, 6};
        std::unique_ptr<LGSeries> s = BuildSeries(image.get(), c.k);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->GetName(), c.name);
        EXPECT_STREQ(s->GetAxisTitle(), c.axisTitle);
        // With a flag of -1 no index matches, so the three flags must then be 0.
        for (int f = 0; f < 3; ++f) EXPECT_EQ(s->GetChannelFlag(f), f == c.flag) << "flag " << f;
        ASSERT_EQ(s->GetPointCount(), static_cast<std::int32_t>(c.values.size()));
        for (std::int32_t i = 0; i < s->GetPointCount(); ++i) {
            EXPECT_EQ(s->GetTime(i), launch + after[i]) << i;
            // Allows only a few units in the last place. A reading left as a float, such as 40.4,
            // would differ from the decimal value by far more and fail.
            EXPECT_DOUBLE_EQ(s->GetValue(i, 1), c.values[i]) << i;
        }
        // The interval field of these series holds the launch time, not the spacing of the
        // samples. It is also where the range of an empty series begins.
        EXPECT_EQ(s->GetInterval(), launch);
        double xMin, xMax, yMin, yMax;
        s->GetSavedRange(xMin, xMax, yMin, yMax);
        EXPECT_EQ(xMin, launch);
        EXPECT_EQ(xMax, launch + after.back());
        // A two-state series' range is widened by 1 below and above.
        const double widen = c.flag == 0 ? 1 : 0;
        EXPECT_DOUBLE_EQ(yMin, *std::min_element(c.values.begin(), c.values.end()) - widen);
        EXPECT_DOUBLE_EQ(yMax, *std::max_element(c.values.begin(), c.values.end()) + widen);

        // The root names the series; below it the family's description of measurement k.
        EXPECT_EQ(RootText(*s), std::string("Series=") + c.name);
        const CNAryNode& root = *s->GetHeritageTree()->GetRoot();
        EXPECT_EQ(root.GetValue().GetCategory(), 1);
        EXPECT_EQ(root.GetValue().GetLevel(), 1);
        // Starts from the root's value alone, without its children, so that BuildHeritageTree
        // fills an empty node and the result can be set against the tree the series carries.
        CNAryNode expected(root.GetValue());
        BuildHeritageTree(expected, *image, c.k);
        // Guards the loop below: two empty trees would match without anything being compared.
        ASSERT_GT(expected.GetChildCount(), 0u);
        ASSERT_EQ(root.GetChildCount(), expected.GetChildCount());
        for (std::size_t i = 0; i < root.GetChildCount(); ++i)
            EXPECT_STREQ(root.GetChild(i).GetValue().GetLabel(),
                         expected.GetChild(i).GetValue().GetLabel());
    }
}

// A null file and a bad index are treated differently. The first gives no series at all, the
// second a series without points that can still be asked for its range.
TEST_F(GraphBuildersTest, NoImageGivesNoSeriesAndAnUnmeasuredIndexNoPoints) {
    EXPECT_EQ(BuildSeries(nullptr, 0), nullptr);
    auto classic = ClassicFile();
    auto state = StateFile();
    // The classic file has measurements 0 to 2 and the state file only 0, so 3 and 1 are the first
    // indexes past the end, and -1 lies before the start.
    for (auto [image, k] :
         {std::pair{classic.get(), 3}, std::pair{classic.get(), -1}, std::pair{state.get(), 1}}) {
        SCOPED_TRACE(k);
        std::unique_ptr<LGSeries> s = BuildSeries(image, k);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetPointCount(), 0);
        double xMin, xMax, yMin, yMax;
        s->GetSavedRange(xMin, xMax, yMin, yMax);
        EXPECT_EQ(xMin, static_cast<double>(image->GetLaunchTime()));
        // The range is kept 1 wide so that an axis made from it has some length.
        EXPECT_EQ(xMax, xMin + 1);
    }
}

// Alarm bytes go through the same conversion as samples: 140 gives 140 × 0.5 − 10 = 60. If one
// alarm is off and the other on, both bytes are still converted, so 255 gives 117.5. Only with
// both off, here 255 and 1, do the limits fall back to 100 and 0. For a falling conversion the two
// results change places, so that the high limit stays the greater.
TEST_F(GraphBuildersTest, LurkitAlarmsBecomeTheLoggersLimits) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> program;
        std::uint8_t high, low;
        bool fromLogger;
        double highLimit, lowLimit;
    };
    const Case cases[] = {
        {"on", WeatherProgram(true), 140, 60, true, 60, 20},
        {"high off, low on", WeatherProgram(true), 255, 2, true, 117.5, -9},
        {"both off", WeatherProgram(true), 255, 1, false, 100, 0},
        // -raw: the high alarm byte gives the lower value.
        {"descending", DepthProgram(), 200, 50, true, -50, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassicImage b(5, 1);
        b.Program(c.program).Alarms(c.high, c.low).Samples({120, 121});
        auto image = Parse<LurkitFile>(b);
        std::unique_ptr<LGSeries> s = BuildSeries(image.get(), 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetChannelFlag(2), c.fromLogger ? 1 : 0);
        EXPECT_DOUBLE_EQ(s->GetHighLimit(), c.highLimit);
        EXPECT_DOUBLE_EQ(s->GetLowLimit(), c.lowLimit);
        // Copying a series must carry the limits along, including the defaults used when the
        // logger has none.
        const LGSeries copy(*s);
        EXPECT_DOUBLE_EQ(copy.GetHighLimit(), c.highLimit);
        EXPECT_DOUBLE_EQ(copy.GetLowLimit(), c.lowLimit);
    }
    // A classic logger has no alarms: its header bytes there mean something else.
    ClassicImage classic(1, 1);
    classic.Program(WeatherProgram(true)).HeaderByte(201, 140).HeaderByte(202, 60).Samples({9});
    // The parsed file is a temporary that lasts until the end of the statement, long enough for
    // the series to be built from it and its flag read.
    EXPECT_EQ(BuildSeries(Parse<VexoFile>(classic).get(), 0)->GetChannelFlag(2), 0);
}

// Index 0 is the time axis and index 1 the value axis. The result may be null for a series not yet
// placed in a view.
LGAxis* ValueAxis(const LGSeries& s) { return s.GetAxis(1); }

// The panes are of several classes, so the legend is found by its type. Gives null if the view has
// none; callers check for that first.
LGLegend* LegendOf(const LGView& view) {
    for (int i = 0; i < view.GetPaneCount(); ++i)
        if (auto* legend = dynamic_cast<LGLegend*>(view.GetPaneAt(i))) return legend;
    return nullptr;
}

// Follows one view through both states. Alone, a series needs no legend, because the value axis
// carries its full name. When a second joins, names move to the legend and the new axis shows only
// its unit.
TEST_F(GraphBuildersTest, OneMeasurementHidesTheLegendAndNamesItsAxisASecondShowsIt) {
    auto image = ClassicFile();
    std::unique_ptr<LGView> view = MakeGraphView(*image);
    ASSERT_NE(view, nullptr);
    std::vector<LGSeries*> series = view->Series();
    ASSERT_EQ(series.size(), 1u);
    LGSeries& rh = *series[0];
    EXPECT_STREQ(rh.GetName(), "RH   (%)");
    EXPECT_FALSE(view->GetShowLegend());
    ASSERT_NE(LegendOf(*view), nullptr);
    // The legend pane exists from the start and is only hidden, which is why it can come back
    // later without being built again.
    EXPECT_TRUE(LegendOf(*view)->IsHidden());
    ASSERT_NE(ValueAxis(rh), nullptr);
    EXPECT_STREQ(ValueAxis(rh)->GetName(), "RH   (%)");
    EXPECT_EQ(ValueAxis(rh)->GetSide(), kSideLeft);
    ASSERT_NE(rh.GetAxis(0), nullptr);
    EXPECT_STREQ(rh.GetAxis(0)->GetName(), "");
    EXPECT_EQ(rh.GetAxis(0)->GetSide(), kSideBottom);
    // Five points are few enough for markers, and a classic logger has no alarms, so no limit
    // lines are drawn.
    EXPECT_TRUE(rh.GetShowMarkers());
    EXPECT_FALSE(rh.GetShowSteps());
    EXPECT_FALSE(rh.GetShowLimitLines());
    // The title is the description.
    bool titled = false;
    // The result is overwritten for each title pane met, so it reflects the last one. Both the
    // text and the position at the top must match.
    for (int i = 0; i < view->GetPaneCount(); ++i)
        if (auto* t = dynamic_cast<LGTitle*>(view->GetPaneAt(i)))
            titled = std::strcmp(t->GetName(), "Cooler 3") == 0 && t->GetSide() == kSideTop;
    EXPECT_TRUE(titled);

    // Inserted later: the legend comes back and the time axis is shared.
    LGSeries* temp = BuildSeries(image.get(), 0).release();
    ASSERT_TRUE(AttachSeriesToView(temp, view.get()));
    EXPECT_TRUE(view->GetShowLegend());
    EXPECT_FALSE(LegendOf(*view)->IsHidden());
    EXPECT_EQ(temp->GetAxis(0), rh.GetAxis(0));
    ASSERT_NE(ValueAxis(*temp), nullptr);
    // Degrees and percent cannot share a scale, so a second value axis is expected beside the
    // shared time axis.
    EXPECT_NE(ValueAxis(*temp), ValueAxis(rh));
    EXPECT_STREQ(ValueAxis(*temp)->GetName(), "*F");
    // Colour and marker shape must both differ, so the two lines can be told apart on screen and
    // also on a print without colour.
    EXPECT_NE(temp->GetColor(), rh.GetColor());
    EXPECT_NE(temp->GetMarkerShape(), rh.GetMarkerShape());

    // A null series is refused with false and is not attached.
    EXPECT_FALSE(AttachSeriesToView(nullptr, view.get()));
}

TEST_F(GraphBuildersTest, EqualUnitsShareAnAxisAndAnotherUnitGoesToTheSideWithFewer) {
    auto image = LurkitFileOf({120, 130, 125, 90});
    std::unique_ptr<MeasArray> array = BuildMeasArray(*image);
    ASSERT_EQ(array->GetCount(), 3);
    // The marks in the list choose what is plotted. Setting them by hand stands for a user ticking
    // the three measurements.
    for (std::uint16_t i = 0; i < 3; ++i) (*array)[i].shown = 1;
    std::unique_ptr<LGView> view = BuildGraphView(*image, *array);
    std::vector<LGSeries*> series = view->Series();
    ASSERT_EQ(series.size(), 3u);
    LGSeries& temp = *series[0];
    LGSeries& dew = *series[1];
    LGSeries& rh = *series[2];
    EXPECT_TRUE(view->GetShowLegend());
    ASSERT_NE(ValueAxis(temp), nullptr);
    EXPECT_EQ(ValueAxis(temp), ValueAxis(dew));
    EXPECT_STREQ(ValueAxis(temp)->GetName(), "*F");
    EXPECT_EQ(ValueAxis(temp)->GetSide(), kSideLeft);
    ASSERT_NE(ValueAxis(rh), nullptr);
    EXPECT_STREQ(ValueAxis(rh)->GetName(), "%");
    EXPECT_EQ(ValueAxis(rh)->GetSide(), kSideRight);
    EXPECT_EQ(temp.GetAxis(0), rh.GetAxis(0));
    // Three axes for three series: one for time, one shared by the two in degrees and one for
    // percent.
    EXPECT_EQ(view->Axes().size(), 3u);

    // The shared axis spans both series, widened to whole steps.
    double tMin, tMax, tLo, tHi, dLo, dHi;
    temp.GetSavedRange(tMin, tMax, tLo, tHi);
    // The time bounds from the line above are overwritten; only the two value ranges are needed.
    dew.GetSavedRange(tMin, tMax, dLo, dHi);
    double lo = std::min(tLo, dLo), hi = std::max(tHi, dHi);
    // Changes lo and hi in place. Using the same function as the axis allows an exact comparison,
    // without repeating the rounding rule here.
    RoundValueRange(lo, hi);
    double axisMin, axisMax;
    ValueAxis(temp)->GetRange(axisMin, axisMax);
    EXPECT_EQ(axisMin, lo);
    EXPECT_EQ(axisMax, hi);
    double xMin, xMax, yMin, yMax;
    // GetSavedRange gives the series' own data, while GetRange gives what it is drawn against.
    // After sharing, the dew series therefore reports the bounds of the common axis.
    dew.GetRange(xMin, xMax, yMin, yMax);
    EXPECT_EQ(yMin, lo);
    EXPECT_EQ(yMax, hi);

    // Alarms on: the limit lines show, for every series of the logger.
    for (LGSeries* s : series) EXPECT_TRUE(s->GetShowLimitLines());
}

// An entry carries the measurement it lists, so a list that leaves some out still
// plots the right ones.
TEST_F(GraphBuildersTest, AnEntryPlotsTheMeasurementItLists) {
    auto image = LurkitFileOf({120, 130, 125, 90});
    std::unique_ptr<MeasArray> full = BuildMeasArray(*image);
    ASSERT_EQ(full->GetCount(), 3);
    for (std::uint16_t i = 0; i < 3; ++i) EXPECT_EQ((*full)[i].measurement, i);
    MeasArray onlyRh(1);
    // The entry now sits at position 0 but still says measurement 2. Had the position been used as
    // the index, the temperature in *F would be plotted instead of the humidity.
    onlyRh[0] = (*full)[2];
    onlyRh[0].shown = 1;
    LGView view;
    AddSeriesToView(*image, onlyRh, view);
    ASSERT_EQ(view.Series().size(), 1u);
    EXPECT_STREQ(view.Series()[0]->GetAxisTitle(), "%");
}

// The list skips index 2, so positions and measurement numbers part from there on: the entry at
// position 2 is measurement 3. Code that plots from this list must use the stored number.
TEST_F(GraphBuildersTest, MultichannelArrayListsTheAvailableMeasurementsWithTheirPorts) {
    struct Entry {
        const char* name;
        const char* units;
        const char* channels;
        std::uint16_t measurement;
    };
    // An own definition on port 1 and the internal channel comes before the other ports'
    // measurements; the internal channel is not available, so neither is it.
    test::PlusImage b;
    // Three bits are set in both port masks, and a record below has three bytes to match. The
    // ports listed run from 1 to 3.
    b.SelectSensorFlags(0b0001).SensorCode(0, 0x88).PresentPorts(0b1101).LoggedPorts(0b1101);
    b.SensorDescription(
        {0x01, 0x01, 0x81, 0x81, 0x87, 0x84, 0x8F, 0x85, 0x02, 0x01, 0x05, 0x81, 0x81, 0x04, 0x00});
    b.Records({{120, 128, 64}});
    auto image = Parse<VexoPlusFile>(b);
    const Entry expected[] = {
        {"Temperature", "*F", "*1 ", 0},
        {"Temperature", "*C", "*1 ", 1},
        {"Voltage", "V", "2 ", 3},
        {"Current", "mA", "3 ", 4},
    };
    const std::unique_ptr<MeasArray> array = BuildMeasArray(*image);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetCount(), std::size(expected));
    for (std::uint16_t i = 0; i < array->GetCount(); ++i) {
        SCOPED_TRACE(i);
        const MeasDescriptor& d = (*array)[i];
        EXPECT_STREQ(d.name.data(), expected[i].name);
        EXPECT_STREQ(d.units.data(), expected[i].units);
        EXPECT_STREQ(d.channels.data(), expected[i].channels);
        EXPECT_EQ(d.measurement, expected[i].measurement);
        // The codes are looked up by name, so the loop only shows that the list and the registry
        // agree with each other.
        EXPECT_EQ(d.propCode, MeasRegistry::GetPropCode(expected[i].name));
        EXPECT_EQ(d.unitCode, MeasRegistry::GetUnitCode(expected[i].units));
        EXPECT_EQ(d.shown, i == 0 ? 1 : 0);
    }
    // Ties one of those codes to a fixed number, so that a registry returning the same wrong code
    // for everything would not pass.
    EXPECT_EQ((*array)[0].unitCode, kDegF);
    // The unavailable measurement can still be built by its index.
    std::unique_ptr<LGSeries> own = BuildSeries(image.get(), 2);
    EXPECT_STREQ(own->GetName(), "Temperature (*C) c:*1");
    EXPECT_EQ(own->GetPointCount(), 1);
    // Entries plot the measurements they list.
    for (std::uint16_t i = 0; i < array->GetCount(); ++i) (*array)[i].shown = 1;
    std::unique_ptr<LGView> view = BuildGraphView(*image, *array);
    ASSERT_EQ(view->Series().size(), 4u);
    // The last series comes from the entry at position 3, which holds measurement 4.
    EXPECT_STREQ(view->Series()[3]->GetName(), "Current (mA) c:3");
}

// Tests both sides of the limit: 60 points still get markers and 61 do not. The point count is
// checked too, so that a lost sample could not hide a shifted limit.
TEST_F(GraphBuildersTest, MarkersUpToSixtyPoints) {
    for (std::uint32_t n : {60u, 61u}) {
        SCOPED_TRACE(n);
        auto image = Parse<LurkitFile>(LurkitBuilder(3, test::RampSamples(n)));
        std::unique_ptr<LGView> view = MakeGraphView(*image);
        ASSERT_EQ(view->Series().size(), 1u);
        EXPECT_EQ(view->Series()[0]->GetPointCount(), static_cast<std::int32_t>(n));
        EXPECT_EQ(view->Series()[0]->GetShowMarkers(), n == 60);
    }
}

// A state holds until the next record, so the line must run level and then jump, not slope. The
// axis is fixed a little beyond 0 and 1, with ticks only at whole numbers, and locked so that it
// keeps those bounds. Event totals are also steps, but their axis stays free to grow with the
// count.
TEST_F(GraphBuildersTest, StateAndEventSeriesAreStepsAndStatesSitOnALockedAxis) {
    auto state = StateFile();
    std::unique_ptr<LGView> view = MakeGraphView(*state);
    ASSERT_EQ(view->Series().size(), 1u);
    LGSeries& s = *view->Series()[0];
    EXPECT_TRUE(s.GetShowSteps());
    EXPECT_TRUE(s.GetShowMarkers());
    LGAxis* axis = ValueAxis(s);
    ASSERT_NE(axis, nullptr);
    double min, max;
    axis->GetRange(min, max);
    EXPECT_DOUBLE_EQ(min, -0.1);
    EXPECT_DOUBLE_EQ(max, 1.1);
    EXPECT_TRUE(axis->GetLockBounds());
    EXPECT_TRUE(axis->HasCustomTicks());
    EXPECT_EQ(axis->GetMinorInterval(), 1.0);
    EXPECT_EQ(axis->GetMajorInterval(), 1.0);
    double xMin, xMax, yMin, yMax;
    // The saved range of a state series is wider, from -1 to 2, but what counts for drawing is the
    // axis, so -0.1 to 1.1 is expected here.
    s.GetRange(xMin, xMax, yMin, yMax);
    EXPECT_DOUBLE_EQ(yMin, -0.1);
    EXPECT_DOUBLE_EQ(yMax, 1.1);

    auto events = EventFile();
    std::unique_ptr<LGView> eventView = MakeGraphView(*events);
    ASSERT_EQ(eventView->Series().size(), 1u);
    EXPECT_TRUE(eventView->Series()[0]->GetShowSteps());
    EXPECT_FALSE(ValueAxis(*eventView->Series()[0])->GetLockBounds());
}

// Each family's preview as a person sees it, saved to look at.
TEST_F(GraphBuildersTest, EachFamilysViewDrawsOnAPage) {
    // Every measurement the file lists, not only the default one.
    auto everySeries = [](std::unique_ptr<LoggerFile> image) {
        std::unique_ptr<MeasArray> array = BuildMeasArray(*image);
        for (std::uint16_t i = 0; i < array->GetCount(); ++i) (*array)[i].shown = 1;
        // std::move only casts. The pointer leaves image when the pair is constructed, after both
        // elements in the braces have been evaluated, so *image is still valid for BuildGraphView.
        return std::pair{std::move(image), BuildGraphView(*image, *array)};
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LoggerFile>()> make;
        // Left out in most cases, which then show the family's default choice of measurement.
        bool everySeries = false;
    };
    const Case cases[] = {
        {"graph_builders_classic", ClassicFile},
        {"graph_builders_lurkit", [] { return LurkitFileOf(WeatherSamples()); }},
        {"graph_builders_state", StateFile},
        {"graph_builders_event", EventFile},
        {"graph_builders_lurkit_three", [] { return LurkitFileOf(WeatherSamples()); }, true},
        {"graph_builders_multichannel", PlusWeatherFile},
        {"graph_builders_multichannel_all", PlusWeatherFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LoggerFile> image;
        std::unique_ptr<LGView> view;
        if (!c.everySeries) {
            image = c.make();
            view = MakeGraphView(*image);
        } else {
            // Assigns both halves of the returned pair to the variables declared outside the
            // branch, so the file and its view live until the end of this round.
            std::tie(image, view) = everySeries(c.make());
        }
        ASSERT_NE(view, nullptr);
        test::Canvas canvas(1000, 700);
        view->SetDC(&canvas.painter);
        // The rectangle names 700 before 1000 and the canvas 1000 before 700: the two take their
        // sizes in opposite order but describe the same page.
        view->SetRect({0, 0, 700, 1000});
        view->Draw();
        // Drawing is finished before the picture is saved and its pixels are read.
        canvas.End();
        test::SaveImage(canvas.image, c.name);
        // The series' colour inside the plot.
        const LGRect plot = view->GetPlotRect();
        // rgb() gives full opacity, so only pixels of exactly this colour are counted. Pixels
        // blended with the background at a line's edge do not match.
        const QRgb colour = ToQColor(view->Series()[0]->GetColor()).rgb();
        int inked = 0;
        // With no pane on the right the plot reaches one pixel past the page.
        const QRect inside = QRect(QPoint(plot.left, plot.top), QPoint(plot.right, plot.bottom))
                                 .intersected(canvas.image.rect());
        // A QRect made from two corner points includes both, hence the comparison with <=. Reading
        // a pixel outside the image is not allowed, which is why the rectangle was cut to the page
        // first.
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                inked += canvas.image.pixel(x, y) == colour;
        EXPECT_GT(inked, 20);
    }
}

// A tagged sensor's alarm bytes become its series' limits, the higher value the high
// limit whether its conversion climbs or falls with the raw reading.
TEST_F(GraphBuildersTest, TaggedAlarmBytesBecomeLimitsInTheOrderOfTheirValues) {
    // The values the conversion runs between, from a to b. Exchanging them turns a climbing
    // conversion into a falling one with the same span.
    const struct {
        const char* what;
        float a, b;
    } slopes[] = {{"climbing", 0, 100}, {"falling", 100, 0}};
    // One alarm set is enough for the limit lines; 255 and 0 are the bytes of an alarm off.
    const struct {
        std::uint8_t high, low;
        bool fromLogger;
    } alarms[] = {{200, 50, true}, {200, 0, true}, {255, 50, true}, {255, 0, false}};
    for (const auto& c : slopes) {
        for (const auto& alarm : alarms) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(alarm.high) + "/" +
                         std::to_string(alarm.low));
            test::TaggedSensor sensor;
            sensor.bitWidth = 8;
            sensor.rangeMin = 0;
            sensor.rangeMax = 100;
            sensor.a = c.a;
            sensor.b = c.b;
            sensor.highLow = {{alarm.high, alarm.low}};
            const std::vector<std::uint8_t> bytes =
                test::TaggedImage().Sensors({sensor}).Records({{10}, {20}}).Build();
            // Declared after bytes, so the buffer outlives the file that was given a pointer to
            // it.
            TaggedFile image;
            ASSERT_EQ(image.SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
            // The expected limits come from the file's own conversion, so the test checks which
            // value becomes high and which low without depending on the formula.
            double atHighByte = 0, atLowByte = 0;
            ASSERT_EQ(image.ConvertMeasurementRaw(0, alarm.high, atHighByte), 0);
            ASSERT_EQ(image.ConvertMeasurementRaw(0, alarm.low, atLowByte), 0);
            std::unique_ptr<LGSeries> s = BuildSeries(&image, 0);
            ASSERT_NE(s, nullptr);
            // With both alarms off only this flag changes. The limits checked below are still the
            // converted bytes.
            EXPECT_EQ(s->GetChannelFlag(2), alarm.fromLogger ? 1 : 0);
            const bool climbing = c.b > c.a;
            EXPECT_DOUBLE_EQ(s->GetHighLimit(), climbing ? atHighByte : atLowByte);
            EXPECT_DOUBLE_EQ(s->GetLowLimit(), climbing ? atLowByte : atHighByte);
            // Must hold strictly for both slopes. Limits taken in byte order would come out
            // reversed for the falling one.
            EXPECT_GT(s->GetHighLimit(), s->GetLowLimit());
        }
    }
}

}  // namespace
}  // namespace pallix
