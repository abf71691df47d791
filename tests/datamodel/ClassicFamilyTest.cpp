/*
 * Builds synthetic logger memory images, parses them through the two logger families and checks
 * the decoded fields, samples, times and values. A builder sets header fields and samples, its
 * bytes go to ParseImage, and the resulting object is queried; launch tests skip the parse and
 * work on a fresh object's header. Sample data starts at byte 247 and a zero byte marks where it
 * ends or, in wrapped memory, where the oldest sample follows. Two pieces of state reach beyond
 * one image: the time zone, held by a guard, and the conversion interpreter's registers, which
 * tests reset when they depend on them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "datamodel/LurkitFile.h"
#include "datamodel/VexoFile.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::ClassicImage;

// Type 1 is read by VexoFile and each other number by LurkitFile. An unsuitable number is not
// refused here, so tests can hand a family an image it must reject.
std::unique_ptr<StdLoggerFile> MakeFamily(std::uint8_t type) {
    if (type == 1) return std::make_unique<VexoFile>();
    return std::make_unique<LurkitFile>();
}

// Parses a copy and returns the image, failing the test on a non-zero code.
std::unique_ptr<StdLoggerFile> Parse(const ClassicImage& builder, std::uint8_t type) {
    auto image = MakeFamily(type);
    auto bytes = builder.Build();
    // These are non-fatal checks, so the object is returned even when parsing failed and the
    // calling test goes on with it.
    EXPECT_EQ(image->ParseImage(bytes), 0);
    EXPECT_TRUE(bytes.empty()) << "a parsed image takes the caller's bytes";
    return image;
}

// Runs each test once per logger type. The guard is a member, so the zone is set before SetUp
// runs, and the reset keeps registers left by an earlier test out of the values.
class ClassicFamilyTest : public ::testing::TestWithParam<std::uint8_t> {
  protected:
    void SetUp() override { LiteLanguage::ResetState(); }
    test::TzGuard tz_{"UTC0"};
};

TEST_P(ClassicFamilyTest, HeaderFieldsAndUnwrappedSamples) {
    const std::uint8_t type = GetParam();
    ClassicImage b(type, 1);
    b.Serial(0xA1B2C3D4).Version(0x0203).Model("Vexo 8K Temp").Description("Cooler 3");
    b.StoredInterval(120).LaunchSeconds(1000).Samples({10, 20, 255, 1});
    auto image = Parse(b, type);

    EXPECT_EQ(image->GetSerialNumber(), 0xA1B2C3D4u);
    EXPECT_EQ(image->GetVersion(), 0x0203);
    EXPECT_EQ(image->GetLoggerType(), type);
    EXPECT_EQ(image->GetModelName(), "Vexo 8K Temp");
    EXPECT_EQ(image->GetDescription(), "Cooler 3");
    EXPECT_EQ(image->GetMemorySize(), 8192u);
    // Of the memory, 247 bytes are header and one cell is always given up to the marker, hence
    // 248.
    EXPECT_EQ(image->GetSampleCapacity(), 8192u - 248);
    EXPECT_FALSE(image->IsWrapped());
    // Header, four samples and the marker byte give 252, so the marker itself sits at index 251.
    EXPECT_EQ(image->GetImageLength(), 247u + 4 + 1);
    EXPECT_EQ(image->GetWrapIndex(), 251u);
    ASSERT_EQ(image->GetSampleCount(), 4u);
    // 255 is an ordinary sample; it is the value 0 that cannot be one, as it marks the end.
    EXPECT_EQ(image->GetRawSample(2), 255);
    EXPECT_FLOAT_EQ(image->GetValue(1, 0), 20.0f);
    EXPECT_EQ(image->GetChannelCount(), 1);
    EXPECT_STREQ(image->GetChannelInfo(0).label, "T  (C)");
    EXPECT_EQ(image->GetStoredChecksum(), static_cast<std::uint16_t>(image->ComputeChecksum()));

    // Epoch 1980-01-01 00:00 UTC = 315532800; interval 120 half-seconds = 60 s.
    CalTime t;
    std::uint8_t half;
    image->GetSampleTime(3, t, half);
    EXPECT_EQ(t, 315532800 + 1000 + 180);
    EXPECT_EQ(half, 0);
}

// Wrapped memory is a ring of 1801 cells, 247 to 2047, in which one cell is the marker. The three
// cases put the marker in the first cell, in the middle and in the last cell, so both ends of the
// ring are crossed.
TEST_P(ClassicFamilyTest, WrappedMemoryStartsAfterTheMarker) {
    const std::uint8_t type = GetParam();
    struct Case {
        std::uint16_t wrapCount;
        std::uint32_t marker;
    };
    for (const Case c : {Case{1, 247}, Case{1, 1000}, Case{3, 2047}}) {
        SCOPED_TRACE(c.marker);
        ClassicImage b(type, 0);
        // The filler depends on the position and runs from 1 to 200. It never yields 0, which
        // would be a second marker, and it lets a raw value tell which cell it was read from.
        b.Wrapped(c.wrapCount, c.marker,
                  [](std::uint32_t p) { return static_cast<std::uint8_t>(p % 200 + 1); });
        auto image = Parse(b, type);
        const std::uint32_t capacity = 2048 - 248;
        ASSERT_TRUE(image->IsWrapped());
        EXPECT_EQ(image->GetImageLength(), 2048u);
        EXPECT_EQ(image->GetWrapIndex(), c.marker);
        ASSERT_EQ(image->GetSampleCount(), capacity);
        // Oldest sample right after the marker, newest right before it.
        const std::uint32_t first = c.marker + 1 < 2048 ? c.marker + 1 : 247;
        const std::uint32_t last = c.marker > 247 ? c.marker - 1 : 2047;
        EXPECT_EQ(image->GetRawSample(0), first % 200 + 1);
        EXPECT_EQ(image->GetRawSample(capacity - 1), last % 200 + 1);
        // Each completed lap beyond the first lost all 1801 cells. The current lap has overwritten
        // marker - 247 cells, plus the one now holding the marker. For wrap count 3 and marker
        // 2047 that is 2 * 1801 + 1800 + 1 = 5403.
        EXPECT_EQ(image->GetSkippedSamples(),
                  std::uint64_t{c.wrapCount - 1u} * (capacity + 1) + (c.marker - 247) + 1);
    }
}

// Type 1 exercises VexoFile, the other three LurkitFile.
INSTANTIATE_TEST_SUITE_P(Types, ClassicFamilyTest, ::testing::Values(1, 2, 3, 5));

// Each refusal has its own code: 7 for the checksum, 10 for a type of the other family or of
// neither, 12 for a second marker, 21 for a program without a channel and 26 for a missing marker.
// After a refusal the caller's vector is unchanged and the object holds no image.
TEST(ClassicImageParse, RefusesBadImagesAndLeavesTheBytesWithTheCaller) {
    test::TzGuard tz("UTC0");
    // The family is separate from the builder's type so that a case can pair an image with the
    // wrong parser.
    struct Case {
        const char* what;
        ClassicImage builder;
        std::uint8_t family;
        int code;
    };
    const Case cases[] = {
        {"checksum", ClassicImage(1).Samples({5}).BreakChecksum(), 1, 7},
        {"type 4 to Vexo", ClassicImage(4).Samples({5}), 1, 10},
        {"type 6 to Lurkit", ClassicImage(6).Samples({5}), 2, 10},
        {"type 1 to Lurkit", ClassicImage(1).Samples({5}), 2, 10},
        {"type 3 to Vexo", ClassicImage(3).Samples({5}), 1, 10},
        {"two markers when wrapped", ClassicImage(1).Wrapped(1, 500).Poke(900, 0), 1, 12},
        {"wrapped without marker", ClassicImage(2).Wrapped(1, 500).Poke(500, 7), 2, 26},
        {"no channel", ClassicImage(1).Program({0xFF, 0xFF}).Samples({5}), 1, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = MakeFamily(c.family);
        auto bytes = c.builder.Build();
        const auto copy = bytes;
        EXPECT_EQ(image->ParseImage(bytes), c.code);
        EXPECT_EQ(bytes, copy);
        EXPECT_FALSE(image->HasImage());
    }
}

TEST(ClassicImageParse, EveryTruncationIsRefused) {
    test::TzGuard tz("UTC0");
    for (const std::uint8_t type : {1, 2}) {
        // An unwrapped image loses its marker with its last byte; a wrapped one must be whole.
        for (const auto& full : {ClassicImage(type).Samples({1, 2, 3}).Build(),
                                 ClassicImage(type).Wrapped(2, 700).Build()}) {
            // The loop starts with no bytes at all and stops one short of the full length, which
            // would parse. With three samples the image has 251 bytes, and already the 250-byte
            // prefix lacks the marker.
            for (std::size_t n = 0; n < full.size(); ++n) {
                std::vector<std::uint8_t> bytes(full.begin(), full.begin() + n);
                auto image = MakeFamily(type);
                ASSERT_EQ(image->ParseImage(bytes), 26) << "length " << n;
            }
        }
    }
}

TEST(ClassicImageParse, EmptyMemoryAndFullUnwrappedMemory) {
    test::TzGuard tz("UTC0");
    auto empty = Parse(ClassicImage(1).Samples({}), 1);
    // With no samples the marker directly follows the 247 header bytes.
    EXPECT_EQ(empty->GetImageLength(), 248u);
    EXPECT_EQ(empty->GetSampleCount(), 0u);

    // Filled to the last cell without wrap-around: no marker within the memory.
    std::vector<std::uint8_t> all(2048 - 247, 9);
    auto bytes = ClassicImage(2).Samples(all).Build();
    // Drops that marker and leaves exactly 2048 bytes.
    bytes.pop_back();
    auto full = MakeFamily(2);
    ASSERT_EQ(full->ParseImage(bytes), 0);
    // The count stops at the capacity of 1800 although 1801 cells are filled, and a wrap index of
    // 0 stands for no marker found.
    EXPECT_EQ(full->GetSampleCount(), 2048u - 248);
    EXPECT_EQ(full->GetWrapIndex(), 0u);

    // A data file may carry bytes past the marker; they are not samples.
    auto longer = ClassicImage(1).Samples({4, 5}).Poke(260, 0x33).Build();
    auto image = MakeFamily(1);
    ASSERT_EQ(image->ParseImage(longer), 0);
    EXPECT_EQ(image->GetSampleCount(), 2u);
}

// The overwritten sample still counts in the timing. Sample 0 is therefore one interval after the
// launch, 3 half-seconds, which splits into 1 second and a half flag of 1; sample 1 is at 6
// half-seconds, or 3 seconds and 0.
TEST(ClassicImageParse, HalfSecondIntervalsAndSkippedSamples) {
    test::TzGuard tz("UTC0");
    // Wrap count 1 with the marker at the first cell: one sample was overwritten.
    auto image = Parse(ClassicImage(1).StoredInterval(3).LaunchSeconds(0).Wrapped(1, 247), 1);
    ASSERT_EQ(image->GetSkippedSamples(), 1u);
    CalTime t;
    std::uint8_t half;
    image->GetSampleTime(0, t, half);
    EXPECT_EQ(t - image->GetLaunchTime(), 1);
    EXPECT_EQ(half, 1);
    image->GetSampleTime(1, t, half);
    EXPECT_EQ(t - image->GetLaunchTime(), 3);
    EXPECT_EQ(half, 0);
    EXPECT_EQ(image->GetSampleRelTime(1), 6u);
}

// Relative and absolute times have different origins. Relative ones start at the launch command
// and so include the start delay and, with multiple sampling on, the interval needed before the
// first result. Absolute ones start at the stored launch time.
TEST(ClassicImageParse, RelativeTimesCountFromTheLaunchCommand) {
    test::TzGuard tz("UTC0");
    // Interval 10 half-seconds, averaging (mode 3), and a start delay of 20 half-seconds
    // that only the Lurkit family has.
    for (const std::uint8_t type : {1, 2}) {
        SCOPED_TRACE(int{type});
        auto image = Parse(
            ClassicImage(type).StoredInterval(10).LaunchFlags(0x16).StartDelay(20).Samples({1, 2}),
            type);
        const std::uint64_t delay = type == 1 ? 0 : 20;
        EXPECT_EQ(image->GetSampleRelTime(0), delay + 10);
        EXPECT_EQ(image->GetSampleRelTime(1), delay + 20);
        // The stored launch already holds the delay and the first interval.
        CalTime t;
        std::uint8_t half;
        image->GetSampleTime(1, t, half);
        // Sample 1 is one interval of 10 half-seconds after the launch, in both families.
        EXPECT_EQ(t - image->GetLaunchTime(), 5);
    }
}

TEST(ClassicImageParse, LargestIntervalKeepsItsValue) {
    test::TzGuard tz("UTC0");
    // Stored 0xFF00 means 65536 half-seconds, which needs more than 16 bits.
    auto image = Parse(ClassicImage(2).StoredInterval(0xFF00).Samples({1, 2, 3}), 2);
    EXPECT_EQ(image->GetInterval(), 65536u);
    CalTime t0, t2;
    std::uint8_t half;
    image->GetSampleTime(0, t0, half);
    image->GetSampleTime(2, t2, half);
    // Two intervals of 65536 half-seconds are 65536 whole seconds. Cut to 16 bits the interval
    // would be 0 and both samples would share one time.
    EXPECT_EQ(t2 - t0, 65536);
}

// Setters return the value as it reads back, which can differ from the one passed in. The checks
// on header bytes pin the stored form as well, since a setter and getter with the same mistake
// would still agree with each other.
TEST(ClassicLaunchFields, IntervalUnitAndFlagEncodings) {
    VexoFile v;
    struct Interval {
        std::uint32_t set, stored, readBack;
    };
    // An interval whose low byte is 0 is stored with its high byte one lower: 512 is 0x0200 and is
    // stored as 0x0100, and 65536 is stored as 0xFF00. By that rule 256 would be stored as 0,
    // which reads as 65535, so 256 cannot be represented. An interval of 0 is stored as 0xFFFF.
    for (const auto c :
         {Interval{512, 0x0100, 512}, Interval{0, 0xFFFF, 65535}, Interval{256, 0, 65535},
          Interval{65536, 0xFF00, 65536}, Interval{3, 3, 3}}) {
        EXPECT_EQ(v.SetInterval(c.set), c.readBack) << c.set;
        EXPECT_EQ(GetU16BE(v.GetHeader() + 193), c.stored) << c.set;
    }

    // The unit choice is kept plus one in the upper four bits, so choice 0 is stored as 1 and a
    // stored 0 has no valid choice.
    v.SetLaunchFlags(0x00);
    EXPECT_EQ(v.GetUnitChoice(), 255) << "a stored 0 reads as 255";
    EXPECT_EQ(v.SetUnitChoice(0), 0);
    EXPECT_EQ(v.GetLaunchFlags() >> 4, 1);
    EXPECT_EQ(v.SetUnitChoice(14), 255) << "choice 14 wraps to a stored 0";

    // The sampling mode takes bits 1 and 2, which are clear in 0xF9. Setting mode 1 and then 0
    // must bring back 0xF9 exactly, which shows that the neighbouring bits survive.
    v.SetLaunchFlags(0xF9);
    EXPECT_EQ(v.SetMultipleSampling(1), 1);
    EXPECT_EQ(v.SetMultipleSampling(0), 0);
    EXPECT_EQ(v.GetLaunchFlags(), 0xF9);
    EXPECT_EQ(v.SetMultipleSampling(4), 0) << "outside 1..3 clears the mode";
    EXPECT_TRUE(v.SetTriggeredStart(true));
    EXPECT_FALSE(v.SetWrapEnabled(false));
    EXPECT_EQ(v.GetLaunchFlags(), 0xF8);

    EXPECT_EQ(v.SetConversionVariables(0x01020304), 0x01020304u);
    EXPECT_EQ(GetU32BE(v.GetHeader() + 202), 0x01020304u);
    v.SetModelName("Vexo");
    v.StoreChecksum();
    // Just the low 16 bits of the sum are stored, high byte first at offset 191.
    const auto sum = static_cast<std::uint16_t>(v.ComputeChecksum());
    EXPECT_EQ(v.GetHeader()[191], sum >> 8);
    EXPECT_EQ(v.GetHeader()[192], sum & 0xFF);

    LurkitFile l;
    l.SetAlarmHigh(0);
    // A high alarm of 0 is raised to 1 when stored, whereas the low alarm below is corrected when
    // read.
    EXPECT_EQ(l.GetHeader()[201], 1);
    l.GetHeader()[202] = 0;
    EXPECT_EQ(l.GetAlarmLow(), 1) << "a stored 0 reads as 1";
    l.SetStartDelay(0x12345678);
    // The delay field has three bytes, so 0x12 is lost from 0x12345678.
    EXPECT_EQ(l.GetStartDelay(), 0x345678u);
    EXPECT_EQ(GetU24BE(l.GetHeader() + 203), 0x345678u);
}

TEST(ClassicLaunchFields, TextsAreCutToFortyCharacters) {
    VexoFile v;
    const std::string text45(45, 'x');
    EXPECT_EQ(v.SetDescription(text45.c_str()), std::string(40, 'x'));
    v.SetModelName(text45.c_str());
    EXPECT_EQ(v.GetModelName(), std::string(40, 'x'));
    // A shorter text must replace the 40 characters already there without leaving any of them
    // behind.
    EXPECT_EQ(v.SetDescription("short"), "short");
}

// Flags of 0 decode to unit choice 255, which is no channel of this image. Parsing replaces it
// with 0, so later code can use the choice as a channel index.
TEST(ClassicLaunchFields, UnitChoiceBeyondTheChannelsIsReset) {
    test::TzGuard tz("UTC0");
    auto image = Parse(ClassicImage(1).LaunchFlags(0x00).Samples({1}), 1);
    EXPECT_EQ(image->GetUnitChoice(), 0);
}

TEST(ClassicLaunch, PrepareLaunchSetsTheStart) {
    test::TzGuard tz("UTC0");
    const CalTime now = 1'700'000'000;

    VexoFile v;
    v.SetWrapCount(5);
    // 0x1F switches on triggered start, multiple sampling mode 3 and wrap-around. For this family
    // preparing a launch clears the first two and keeps the third, and it also sets the wrap count
    // back to 0.
    v.SetLaunchFlags(0x1F);
    v.PrepareLaunchAt(7, now);
    EXPECT_EQ(v.GetLaunchTime(), now + 7);
    EXPECT_EQ(v.GetWrapCount(), 0);
    EXPECT_FALSE(v.IsTriggeredStart());
    EXPECT_EQ(v.GetMultipleSampling(), 0);
    EXPECT_TRUE(v.IsWrapEnabled());

    // Delay 20 and interval 10 half-seconds with multiple sampling: start after 5 + 15 s.
    LurkitFile l;
    l.SetStartDelay(20);
    l.SetInterval(10);
    l.SetMultipleSampling(3);
    // A start in the past must not be kept; the computed one replaces it.
    l.SetLaunchTime(now - 1000);
    l.PrepareLaunchAt(5, now);
    EXPECT_EQ(l.GetLaunchTime(), now + 5 + 15);

    // A start the dialog chose within the latency of the computed one is kept exactly.
    LurkitFile keep;
    keep.SetStartDelay(20);
    keep.SetInterval(10);
    // Without multiple sampling the interval is not added, so the computed start is now + 5 + 10.
    // The chosen one is 2 seconds later, less than the latency of 5.
    keep.SetLaunchTime(now + 5 + 10 + 2);
    keep.PrepareLaunchAt(5, now);
    EXPECT_EQ(keep.GetLaunchTime(), now + 17);
}

// The stored launch is a count of seconds from an epoch that depends on whether daylight time was
// in force at the launch. Parsing must choose the epoch by the launch instant, not by the present
// date; with the standard epoch the July launch would come out 3600 seconds late.
TEST(ClassicLaunch, LaunchTimeFollowsTheDaylightStateAtTheLaunch) {
    test::TzGuard tz(test::kEastern);
    const CalTime standardEpoch = GetStandardLoggerEpoch();
    ASSERT_EQ(standardEpoch, 315550800);
    const CalTime january = MakeTimeYMDHMSAutoDst(2024, 1, 15, 12, 0, 0);
    const CalTime july = MakeTimeYMDHMSAutoDst(2024, 7, 15, 12, 0, 0);
    struct Case {
        CalTime launch;
        CalTime epochThen;
    };
    for (const Case c : {Case{january, standardEpoch}, Case{july, standardEpoch - 3600}}) {
        // The logger counted from the epoch in force when it was launched.
        const auto stored = static_cast<std::uint32_t>(c.launch - c.epochThen);
        auto image = Parse(ClassicImage(1).LaunchSeconds(stored).Samples({1}), 1);
        EXPECT_EQ(image->GetLaunchTime(), c.launch);
    }
}

// The value is (5 * raw - 100) / 10, so raw 20 gives 0.0, raw 100 gives 40.0 and raw 1 gives -9.5.
// Programs are written into the image and evaluated by the interpreter, whose state is reset
// first.
TEST(ClassicValues, ConversionProgramThroughTheImage) {
    test::TzGuard tz("UTC0");
    LiteLanguage::ResetState();
    // Temp in *F: (5 * raw - 100) with one decimal; a second-section label "Bat  (V)".
    const std::vector<std::uint8_t> program = {
        0x88, 'T',  'e',  'm',  'p' | 0x80, 0x9A, 0x01,       0x90,
        0x00, 0x05, 0x8E, 0x00, 0x64,       0x89, '*',        'F' | 0x80,
        0xFF, 0x88, 'B',  'a',  't' | 0x80, 0x89, 'V' | 0x80, 0xFF};
    auto image = Parse(ClassicImage(3).Program(program).Samples({20, 100, 1}), 3);
    ASSERT_EQ(image->GetChannelCount(), 1);
    EXPECT_STREQ(image->GetChannelInfo(0).label, "Temp  (*F)");
    // The second section's label can be read at index 1 although the channel count is 1, so the
    // count says nothing about this entry.
    EXPECT_STREQ(image->GetChannelInfo(1).label, "Bat  (V)");
    EXPECT_FLOAT_EQ(image->GetValue(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(image->GetValue(1, 0), 40.0f);
    EXPECT_EQ(image->GetSampleDecimals(0, 1), 1);
    EXPECT_EQ(image->FormatRaw(0, 100), "40.0");
    EXPECT_EQ(image->FormatRaw(0, 1), "-9.5");
    EXPECT_FALSE(image->IsDescending(0));

    float min, max;
    std::uint8_t minRaw, maxRaw;
    // The sample range includes both ends: the minimum comes from the last sample, index 2.
    image->GetMinMaxRaw(0, 2, 0, min, max, minRaw, maxRaw);
    EXPECT_FLOAT_EQ(min, -9.5f);
    EXPECT_FLOAT_EQ(max, 40.0f);
    EXPECT_EQ(minRaw, 1);
    EXPECT_EQ(maxRaw, 100);
}

// minRaw is the raw value that gives the smallest converted value, not the smallest raw value. On
// a falling channel the two ends swap, so samples 30, 10, 20 give a minimum of -30 from raw 30.
TEST(ClassicValues, DescendingChannelMinMax) {
    test::TzGuard tz("UTC0");
    LiteLanguage::ResetState();
    // value = -raw: raw 0 gives the largest value.
    const std::vector<std::uint8_t> program = {0x88,       'N' | 0x80, 0x8B, 0x89,
                                               'u' | 0x80, 0xFF,       0xFF};
    auto image = Parse(ClassicImage(1).Program(program).Samples({30, 10, 20}), 1);
    ASSERT_TRUE(image->IsDescending(0));
    float min, max;
    std::uint8_t minRaw, maxRaw;
    image->GetMinMaxRaw(0, 2, 0, min, max, minRaw, maxRaw);
    EXPECT_FLOAT_EQ(min, -30.0f);
    EXPECT_FLOAT_EQ(max, -10.0f);
    EXPECT_EQ(minRaw, 30);
    EXPECT_EQ(maxRaw, 10);

    // A constant channel counts as descending.
    const std::vector<std::uint8_t> constant = {0x88,       'K' | 0x80, 0x8A, 0x89,
                                                'u' | 0x80, 0xFF,       0xFF};
    EXPECT_TRUE(Parse(ClassicImage(1).Program(constant).Samples({1}), 1)->IsDescending(0));
}

// The interpreter's registers outlive a parse. Loggers' programs seen so far set a
// register before reading it, but the carry-over is kept and pinned here.
TEST(ClassicValues, RegistersCarryOverBetweenImages) {
    test::TzGuard tz("UTC0");
    LiteLanguage::ResetState();
    // First program: R3 = raw (the last evaluation leaves 255 there).
    const std::vector<std::uint8_t> sets = {0x88, 'S' | 0x80, 0x03, 0x89, 'u' | 0x80, 0xFF, 0xFF};
    // Second program: A = R3, never set by itself.
    const std::vector<std::uint8_t> reads = {0x88, 'R' | 0x80, 0x13, 0x89, 'u' | 0x80, 0xFF, 0xFF};
    Parse(ClassicImage(1).Program(sets).Samples({1}), 1);
    auto after = Parse(ClassicImage(1).Program(reads).Samples({1}), 1);
    EXPECT_FLOAT_EQ(after->GetValue(0, 0), 255.0f);

    // After a reset the same program reads 0, which proves that the 255 above came from the
    // earlier image.
    LiteLanguage::ResetState();
    auto fresh = Parse(ClassicImage(1).Program(reads).Samples({1}), 1);
    EXPECT_FLOAT_EQ(fresh->GetValue(0, 0), 0.0f);
}

// Encoding and decoding must be exact inverses, up to 400 days, 23:59:59 and a half, or 69292799
// half-seconds, far beyond 16 bits.
TEST(LoggerFileBase, DurationsAndHeaderType) {
    for (std::uint16_t d : {0, 1, 400})
        for (std::uint16_t h : {0, 23})
            for (std::uint16_t m : {0, 59})
                for (std::uint16_t s : {0, 59})
                    for (std::uint16_t half : {0, 1}) {
                        const DurationRecord r{half, s, m, h, d};
                        EXPECT_EQ(LoggerFile::DecodeDuration(LoggerFile::EncodeDuration(r)), r);
                    }
    // One day is 86400 seconds or 172800 half-seconds, which leaves one half over.
    EXPECT_EQ(LoggerFile::DecodeDuration(172801), (DurationRecord{1, 0, 0, 0, 1}));

    // The version is found in byte 5 and the type in byte 7, so a buffer of 7 bytes is too short
    // and must be refused.
    std::uint8_t header[8] = {0, 0, 0, 0, 0, 0x07, 0, 0xFF};
    std::uint16_t type = 0, version = 0;
    ASSERT_TRUE(LoggerFile::GetHeaderTypeAndVersion(header, 8, type, version));
    EXPECT_EQ(type, 255);
    EXPECT_EQ(version, 7);
    EXPECT_FALSE(LoggerFile::GetHeaderTypeAndVersion(header, 7, type, version));
}

TEST(LoggerFileBase, DefaultsOfAFamilyThatOverridesNothing) {
    // Overrides what the test needs to create an object, so each other answer comes from the base
    // class.
    struct Bare : LoggerFile {
        int ParseImage(std::vector<std::uint8_t>&) override { return 10; }
        std::uint32_t GetSerialNumber() const override { return 0; }
        std::uint16_t GetVersion() const override { return 0; }
        std::uint16_t GetLoggerType() const override { return 0; }
        std::uint32_t GetMemorySize() const override { return 16; }
    } bare;
    EXPECT_EQ(bare.GetSampleCount(), 0u);
    EXPECT_EQ(bare.GetLaunchTime(), 0);
    EXPECT_EQ(bare.GetDescription(), "-");
    EXPECT_EQ(bare.GetModelName(), "-");
    // Allocation takes its size from GetMemorySize, here 16 bytes, and must come before
    // SetImageLength, which caps the length at the size of that buffer: 100 becomes 16.
    EXPECT_EQ(bare.AllocateImage(), 0);
    EXPECT_EQ(bare.GetImage().size(), 16u);
    bare.SetImageLength(100);
    EXPECT_EQ(bare.GetImageLength(), 16u) << "the length never exceeds the buffer";
}

}  // namespace
}  // namespace pallix
