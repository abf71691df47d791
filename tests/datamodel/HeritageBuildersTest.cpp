/*
 * Checks the tree of names and values that BuildHeritageTree() makes from a parsed logger image.
 * Builders lay out an image in memory, Parse() or ParseClassic() turns it into a file object, and
 * Build() hangs the tree under a fresh root. Four tests compare the description of the whole tree
 * with a golden file; the others look at single nodes or the child count for edge cases such as no
 * samples, start delays, alarms, flag bits and types that add nothing. The fixture resets the
 * language state and pins the time zone before each test, as the texts may depend on both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/SeriesHeritageText.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFile.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/Golden.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::ClassicImage;
using test::TimeStampImage;

// Launch 2021-07-01 07:00:00 by the logger's clock, a summer day in the pinned zone.
constexpr std::uint32_t kSummerLaunch = 1309590000;

// Temp in *F with one decimal: (5 * raw - 100) / 10, so raw 100 is 40.0.
const std::vector<std::uint8_t> kTempProgram = {
    0x88, 'T',  'e',  'm', 'p' | 0x80, 0x9A, 0x01, 0x90, 0x00,       0x05, 0x8E,
    0x00, 0x64, 0x89, '*', 'F' | 0x80, 0xFF, 0x88, 'B',  't' | 0x80, 0xFF};
// value = -raw: raw 0 gives the largest value.
const std::vector<std::uint8_t> kDescendingProgram = {0x88,       'N' | 0x80, 0x8B, 0x89,
                                                      'u' | 0x80, 0xFF,       0xFF};

// A failed parse is reported with EXPECT because googletest's ASSERT macros cannot be used in a
// function that returns a value. The image is therefore returned even after a failure.
template <class Family, class Builder>
std::unique_ptr<Family> Parse(const Builder& builder) {
    auto image = std::make_unique<Family>();
    // ParseImage() takes a non-const reference, which cannot bind to the temporary that Build()
    // returns, so the bytes need a named buffer.
    auto bytes = builder.Build();
    EXPECT_EQ(image->ParseImage(bytes), 0);
    return image;
}

// Type 1 is parsed as a VexoFile and other types as a LurkitFile, so type has to match the one
// given to the builder. When an object's class and type disagree, BuildHeritageTree() adds
// nothing.
std::unique_ptr<LoggerFile> ParseClassic(const ClassicImage& builder, std::uint8_t type) {
    if (type == 1) return Parse<VexoFile>(builder);
    return Parse<LurkitFile>(builder);
}

// The root has a fixed name and an empty value, so whatever a test finds below it was added by
// BuildHeritageTree(). The caller owns the tree through the returned root.
std::unique_ptr<CNAryNode> Build(LoggerFile& image, int index = 0) {
    const char* name = "Series";
    auto root = std::make_unique<CNAryNode>(
        CSeriesHeritageData(0, 0, 1, 3, name, std::strlen(name), "", 0, 1));
    BuildHeritageTree(*root, image, index);
    return root;
}

// The first node named so, in walk order; a name pattern finds it.
const CSeriesHeritageData* Find(CNAryNode& root, const char* name) {
    // kMatchName limits the comparison to the name, so the zeros and the null value in this
    // pattern do not count.
    const CSeriesHeritageData pattern(0, 0, 0, 0, name, std::strlen(name), nullptr, 0,
                                      CSeriesHeritageData::kMatchName);
    CNAryTree tree(root);
    tree.StartWalk();
    // The result points into a node under root, so it may be used only while the root lives. A
    // name that is not found ends the walk and gives null.
    while (CNAryNode* node = tree.NextNode())
        if (node->GetValue().MatchesPattern(pattern)) return &node->GetValue();
    return nullptr;
}

// A missing node gives a text in place of a null pointer, so the check fails with a readable
// message and is not confused with a node that says No Data.
std::string ValueOf(CNAryNode& root, const char* name) {
    const CSeriesHeritageData* v = Find(root, name);
    return v ? v->GetValueText() : "(missing)";
}

class HeritageBuildersTest : public ::testing::Test {
  protected:
    // The language state is shared between tests, so it is reset first; otherwise the expected
    // English texts could depend on which test ran before.
    void SetUp() override { LiteLanguage::ResetState(); }
    test::TzGuard tz_{test::kEastern};
};

TEST_F(HeritageBuildersTest, ClassicTree) {
    ClassicImage b(1, 1);
    b.Serial(1234567).Version(0x0102).Model("Vexo 8K Temp").Description("Walk-in cooler");
    // 0x25 includes the bits that InstrumentFlagTexts below shows as Period (0x01) and Alarm
    // (0x04).
    b.InstrumentFlags(0x25).Program(kTempProgram).StoredInterval(121);
    b.LaunchSeconds(kSummerLaunch).LaunchFlags(0x11);
    b.HeaderByte(202, 0).HeaderByte(203, 1).HeaderByte(204, 2).HeaderByte(205, 3);
    // By kTempProgram these read as 40.0, 50.0, 35.0 and 60.0, so the minimum is neither the first
    // nor the last value.
    b.Samples({100, 120, 90, 140});
    auto image = ParseClassic(b, 1);
    // CompareWithGolden() gives an empty string on a match; any other text fails the check and is
    // printed with it.
    EXPECT_EQ(test::CompareWithGolden("heritage_type1.txt", DescribeTree(*Build(*image))), "");
}

TEST_F(HeritageBuildersTest, LurkitTree) {
    ClassicImage b(2, 0);
    b.Serial(7654321).Version(0x0004).Model("Lurkit Temp").Description("Truck 12");
    b.Program(kTempProgram).StoredInterval(1200).LaunchSeconds(kSummerLaunch);
    // 0x16 is 0x10 with sampling mode 3 in bits 1 and 2, and without the trigger bit 0x08. The
    // delay counts half seconds, so 240 is two minutes.
    b.LaunchFlags(0x16).StartDelay(240).Alarms(180, 60).Samples({100, 101});
    auto image = ParseClassic(b, 2);
    EXPECT_EQ(test::CompareWithGolden("heritage_type2.txt", DescribeTree(*Build(*image))), "");
}

TEST_F(HeritageBuildersTest, StateTree) {
    TimeStampImage b(6);
    b.Serial(445566).Version(0x0003).Model("State Logger").Deployment(12);
    b.LaunchSeconds(kSummerLaunch).StartDelay(120).StatusFlags(0xC0).Description("Door 2");
    b.OpenText("Open").CloseText("Shut");
    // Closed 10 s, open 10 s, closed 10.5 s, open 9.5 s.
    b.Records({TimeStampImage::Record(0, true), TimeStampImage::Record(20, false),
               TimeStampImage::Record(40, true), TimeStampImage::Record(61, false),
               TimeStampImage::Record(80, true)});
    // The logger is closed for 20.5 s of 40 s, or 51.25 percent, which leaves 48.75 percent open.
    // Unequal shares make a swap of the two visible.
    auto image = Parse<TimeStampStateFile>(b);
    EXPECT_EQ(test::CompareWithGolden("heritage_type6.txt", DescribeTree(*Build(*image))), "");
}

TEST_F(HeritageBuildersTest, EventTree) {
    TimeStampImage b(7);
    b.Serial(778899).Version(0x0003).Model("Event Logger").Deployment(3);
    b.LaunchSeconds(kSummerLaunch).Description("Rain gauge").EventName("Rain");
    b.EventValue(0.25f).Lockout(6);
    // A start record, three events, a closing record.
    b.Records({TimeStampImage::Record(0, false), TimeStampImage::Record(10, true),
               TimeStampImage::Record(30, true), TimeStampImage::Record(50, true),
               TimeStampImage::Record(70, false)});
    // The record flag marks an event here, where a state logger uses it for closed, so the first
    // and last records are not events.
    auto image = Parse<TimeStampEventFile>(b);
    EXPECT_EQ(test::CompareWithGolden("heritage_type7.txt", DescribeTree(*Build(*image))), "");
}

TEST_F(HeritageBuildersTest, ImagesWithoutSamplesShowNoData) {
    for (std::uint8_t type : {1, 2}) {
        SCOPED_TRACE(int{type});
        auto image = ParseClassic(ClassicImage(type).Samples({}), type);
        auto root = Build(*image);
        EXPECT_EQ(ValueOf(*root, "Points Used"), "0");
        for (const char* name :
             {"First Point", "Last Point", "Duration", "Max Value", "Min Value", "Avg Value"}) {
            const CSeriesHeritageData* v = Find(*root, name);
            // The nodes have to exist even without samples. A missing one stops the test here,
            // because v is read below.
            ASSERT_NE(v, nullptr) << name;
            // The type changes along with the text: No Data has type 3, where a date has 17 and a
            // duration 21 in the delay test below.
            EXPECT_EQ(v->GetType(), 3u) << name;
            EXPECT_EQ(v->GetValueText(), "No Data") << name;
        }
    }
    auto event = Parse<TimeStampEventFile>(TimeStampImage(7).Records({}));
    // Without records the sum is No Data, not 0, so it cannot be taken for a measured result.
    EXPECT_EQ(ValueOf(*Build(*event), "Event Sum"), "No Data");
}

// With no delay the node just shows the trigger bit as On or Off. With a delay, a triggered start
// shows the delay itself, and 245 half seconds is 00:02:02.5. An untriggered one shows the launch
// time, to which the delay is not added.
TEST_F(HeritageBuildersTest, LurkitDelayStartByDelayAndTrigger) {
    const struct {
        std::uint32_t delay;
        bool triggered;
        std::uint32_t type;
        const char* text;
    } cases[] = {
        {0, false, 14, "Off"},
        {0, true, 14, "On"},
        {245, true, 21, "00:02:02.5"},
        {245, false, 17, "07/01/21 07:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClassicImage b(3);
        // 0x08 is the trigger bit, so 0x18 and 0x10 differ in nothing else.
        b.LaunchSeconds(kSummerLaunch).StartDelay(c.delay).LaunchFlags(c.triggered ? 0x18 : 0x10);
        auto image = ParseClassic(b.Samples({5}), 3);
        auto root = Build(*image);
        const CSeriesHeritageData* v = Find(*root, "Delay Start");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetType(), c.type);
        EXPECT_EQ(v->GetValueText(), c.text);
        EXPECT_EQ(ValueOf(*root, "Triggered Start"), c.triggered ? "On" : "Off");
    }
}

// Raw alarm levels and the sampling mode are the logger's view; a descending
// conversion turns them round.
TEST_F(HeritageBuildersTest, LurkitDescendingConversionSwapsAlarmsAndSampling) {
    // With value = -raw, raw alarms 180 and 60 become -180 and -60. The raw low alarm is now the
    // larger value and is shown as Alarm High. In the same way the largest raw sample is the
    // smallest value, so modes 1 and 2 trade names, while Average stays.
    const struct {
        bool descending;
        std::uint8_t mode;
        const char* high;
        const char* low;
        const char* sampling;
    } cases[] = {
        {false, 0, "180.00", "60.00", "Off"},      {false, 1, "180.00", "60.00", "Maximum"},
        {false, 2, "180.00", "60.00", "Minimum"},  {false, 3, "180.00", "60.00", "Average"},
        {true, 1, "-60.00", "-180.00", "Minimum"}, {true, 2, "-60.00", "-180.00", "Maximum"},
        {true, 3, "-60.00", "-180.00", "Average"},
    };
    const std::vector<std::uint8_t> identity = ClassicImage::IdentityProgram();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampling);
        ClassicImage b(5);
        b.Program(c.descending ? kDescendingProgram : identity).Alarms(180, 60);
        // The shift binds tighter than the |, so the mode lands in bits 1 and 2: mode 3 gives 0x10
        // | 0x06 = 0x16.
        b.LaunchFlags(static_cast<std::uint8_t>(0x10 | c.mode << 1));
        auto image = ParseClassic(b.Samples({5}), 5);
        auto root = Build(*image);
        EXPECT_EQ(ValueOf(*root, "Alarm High"), c.high);
        EXPECT_EQ(ValueOf(*root, "Alarm Low"), c.low);
        EXPECT_EQ(ValueOf(*root, "Multiple Sampling"), c.sampling);
        EXPECT_EQ(ValueOf(*root, "Model Number"), "5");
    }
}

// A raw high alarm of 255 means off, and so does a raw low alarm of 0 or 1. Each side is judged by
// itself: with 255 and 60 the low alarm still shows 60.00.
TEST_F(HeritageBuildersTest, LurkitAlarmsOff) {
    for (auto [high, low] : {std::pair{255, 60}, std::pair{180, 1}, std::pair{180, 0}}) {
        SCOPED_TRACE(high * 1000 + low);
        ClassicImage b(2);
        b.Alarms(static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(low));
        // The parsed image is destroyed at the end of this statement, so the checks below rely on
        // the tree holding its own texts and not pointing into the image.
        auto root = Build(*ParseClassic(b.Samples({5}), 2));
        EXPECT_EQ(ValueOf(*root, "Alarm High"), high == 255 ? "Off" : "180.00");
        EXPECT_EQ(ValueOf(*root, "Alarm Low"), low < 2 ? "Off" : "60.00");
    }
}

TEST_F(HeritageBuildersTest, InstrumentFlagTexts) {
    // The two lowest bits choose the sampling type: 0 AtoD, 1 Period, 2 Count, 3 Invalid. Bit 0x04
    // makes the port Alarm instead of Trigger, so 0x06 is Count with Alarm.
    const struct {
        std::uint8_t flags;
        const char* sampling;
        const char* port;
    } cases[] = {
        {0x00, "AtoD", "Trigger"},
        {0x01, "Period", "Trigger"},
        {0x06, "Count", "Alarm"},
        {0x03, "Invalid", "Trigger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampling);
        auto root = Build(*ParseClassic(ClassicImage(1).InstrumentFlags(c.flags).Samples({5}), 1));
        EXPECT_EQ(ValueOf(*root, "Sampling Type"), c.sampling);
        EXPECT_EQ(ValueOf(*root, "Extra Port"), c.port);
    }
}

TEST_F(HeritageBuildersTest, StateShares) {
    using R = TimeStampImage;
    const struct {
        const char* what;
        std::vector<std::uint32_t> records;
        const char* closedTime;
        const char* closed;
        const char* open;
    } cases[] = {
        {"alternating every 10 s",
         {R::Record(0, true), R::Record(20), R::Record(40, true), R::Record(60), R::Record(80)},
         "00:00:20.0",
         "50.00",
         "50.00"},
        {"always closed", {R::Record(0, true), R::Record(7, true)}, "00:00:03.5", "100.00", "0.00"},
        // The closing record may repeat the last time: no time to share out.
        {"one instant", {R::Record(4, true), R::Record(4)}, "00:00:00.0", "No Data", "No Data"},
        {"one sample", {R::Record(4, true)}, "No Data", "No Data", "No Data"},
        {"no samples", {}, "No Data", "No Data", "No Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = Parse<TimeStampStateFile>(TimeStampImage(6).Records(c.records));
        auto root = Build(*image);
        EXPECT_EQ(ValueOf(*root, "Close Time (1)"), c.closedTime);
        EXPECT_EQ(ValueOf(*root, "% Closed (1)"), c.closed);
        EXPECT_EQ(ValueOf(*root, "% Open (0)"), c.open);
    }
}

// A LoggerFile that reports whatever type it is given but belongs to none of the real file
// classes, so type and class can be tested apart.
class FakeImage : public LoggerFile {
  public:
    explicit FakeImage(std::uint16_t type) : type_(type) {}
    int ParseImage(std::vector<std::uint8_t>&) override { return 0; }
    std::uint32_t GetSerialNumber() const override { return 1; }
    std::uint16_t GetVersion() const override { return 1; }
    std::uint16_t GetLoggerType() const override { return type_; }
    std::uint32_t GetMemorySize() const override { return 0; }

  private:
    std::uint16_t type_;
};

TEST_F(HeritageBuildersTest, OtherTypesAddNothing) {
    for (std::uint16_t type : {0, 4, 8, 9, 11, 300}) {
        FakeImage image(type);
        EXPECT_EQ(Build(image)->GetChildCount(), 0u) << type;
    }
    // A type byte that names another family than the image object's adds nothing either.
    FakeImage claimsVexo(1);
    EXPECT_EQ(Build(claimsVexo)->GetChildCount(), 0u);
    // Here a real event object holds an image of type 6, the state logger's type. It parses
    // without error, yet neither the state nor the event nodes are added.
    auto eventObject = Parse<TimeStampEventFile>(TimeStampImage(6).Records({}));
    EXPECT_EQ(Build(*eventObject)->GetChildCount(), 0u);
}

}  // namespace
}  // namespace pallix
