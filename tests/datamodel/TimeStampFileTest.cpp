/*
 * Checks how the event and state images are parsed, refused, timed, counted and prepared for
 * launch. Most tests chain settings on a TimeStampImage builder, pass the bytes from Build() to
 * ParseImage and compare the getters. Parse handles images that must be accepted and ExpectRefused
 * those that must not, and both check who is left holding the bytes. Tests of the header setters
 * work on a fresh object without parsing. The fixture fixes the time zone at UTC, so launch times
 * can be compared with a constant epoch, while the daylight test sets a zone of its own.
 */
#include <gtest/gtest.h>

#include <memory>

#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::TimeStampImage;
// Ticks are half-seconds counted from the launch, so Rec(8) lies 4 s after it.
std::uint32_t Rec(std::uint32_t ticks, bool state = false) {
    return TimeStampImage::Record(ticks, state);
}
// 3652 days of 86400 s: ten years with the leap days of 1972 and 1976.
constexpr CalTime kUtcEpoch = 315532800;  // 1980-01-01 00:00 UTC

// Uses EXPECT rather than ASSERT because an ASSERT can't be used in a function that returns a
// value. After a failed parse the object is still returned, and the caller's own checks run on it.
template <class Family = TimeStampEventFile>
std::unique_ptr<Family> Parse(const TimeStampImage& builder) {
    auto image = std::make_unique<Family>();
    auto bytes = builder.Build();
    EXPECT_EQ(image->ParseImage(bytes), 0);
    EXPECT_TRUE(bytes.empty()) << "a parsed image takes the caller's bytes";
    return image;
}

// Parses and expects a refusal that leaves the caller's bytes as they were.
void ExpectRefused(const TimeStampImage& builder, int code) {
    TimeStampEventFile image;
    auto bytes = builder.Build();
    // ParseImage empties the vector it accepts, so the comparison needs a copy taken before the
    // call.
    const auto copy = bytes;
    EXPECT_EQ(image.ParseImage(bytes), code);
    EXPECT_EQ(bytes, copy);
    EXPECT_FALSE(image.HasImage());
}

class TimeStampFileTest : public ::testing::Test {
  protected:
    // Built before each test body and destroyed after it. "UTC0" has no daylight rule, so local
    // time and UTC agree all year.
    test::TzGuard tz_{"UTC0"};
};

TEST_F(TimeStampFileTest, StateImageHeaderAndRecords) {
    // The second argument sets the memory size: 1 gives 16384 bytes here and 3 gives 65536 in the
    // next test, which is 8192 shifted left by it.
    TimeStampImage b(6, 1);
    b.Serial(0x01020304).Version(0x0102).Model("State 16K").Description("Door 4").Deployment(41);
    b.LaunchSeconds(1000).OpenText("Open").CloseText("Shut");
    // The first record is written as a literal, so the stored layout is pinned independently of
    // the builder's Record().
    b.Records({0x80000005, Rec(8, true), Rec(21, false)});
    auto image = Parse<TimeStampStateFile>(b);

    EXPECT_EQ(image->GetSerialNumber(), 0x01020304u);
    EXPECT_EQ(image->GetVersion(), 0x0102);
    EXPECT_EQ(image->GetLoggerType(), 6);
    EXPECT_EQ(image->GetModelName(), "State 16K");
    EXPECT_EQ(image->GetDescription(), "Door 4");
    EXPECT_EQ(image->GetOpenText(), "Open");
    EXPECT_EQ(image->GetCloseText(), "Shut");
    EXPECT_EQ(image->GetDeployment(), 41);
    EXPECT_EQ(image->GetMemorySize(), 16384u);
    // The header takes 160 bytes, each record 4, and one slot is kept for the end marker: 16224 /
    // 4 - 1 = 4055.
    EXPECT_EQ(image->GetSampleCapacity(), (16384u - 160) / 4 - 1);
    EXPECT_EQ(image->GetStoredChecksum(), static_cast<std::uint16_t>(image->ComputeChecksum()));
    EXPECT_FALSE(image->IsWrapped());
    EXPECT_EQ(image->GetSkippedSamples(), 0u);
    // The marker follows the three records, at 160 + 3 * 4 = 172. The image length of 173 takes in
    // just the marker's first byte.
    EXPECT_EQ(image->GetWrapIndex(), 172u);
    EXPECT_EQ(image->GetImageLength(), 173u);
    ASSERT_EQ(image->GetSampleCount(), 3u);
    EXPECT_EQ(image->GetLaunchTime(), kUtcEpoch + 1000);
    // Byte 160 is the first one after the header proper. It reads 0x80 because records are stored
    // with the high byte first.
    EXPECT_EQ(image->GetHeader()[160], 0x80) << "the header copy holds the first records";

    // 0x80000005: 5 half-seconds, so launch + 2 s on a half second, state 0.
    CalTime t;
    std::uint8_t half;
    EXPECT_EQ(image->GetRecord(0), 0x80000005u);
    EXPECT_EQ(image->GetSampleRelTime(0), 5u);
    image->GetSampleTime(0, t, half);
    EXPECT_EQ(t, image->GetLaunchTime() + 2);
    EXPECT_EQ(half, 1);
    EXPECT_EQ(image->GetStateFlag(0), 0);
    EXPECT_EQ(image->GetStateBit(0), 0.0f);

    // An even tick count leaves no half: 8 ticks are 4 s exactly.
    image->GetSampleTime(1, t, half);
    EXPECT_EQ(t, image->GetLaunchTime() + 4);
    EXPECT_EQ(half, 0);
    EXPECT_EQ(image->GetStateBit(1), 1.0f);
    EXPECT_EQ(image->GetSampleRelTime(2), 21u);

    // Samples carry no raw bytes or converted values.
    EXPECT_EQ(image->GetRawSample(1), 0);
    EXPECT_EQ(image->GetValue(1, 0), 0.0f);
}

TEST_F(TimeStampFileTest, EventImageFields) {
    TimeStampImage b(7, 3);
    b.EventName("Tips").EventValue(0.25f).Lockout(6).StartDelay(30).Records({Rec(4, true)});
    auto image = Parse(b);
    EXPECT_EQ(image->GetLoggerType(), 7);
    EXPECT_EQ(image->GetMemorySize(), 65536u);
    EXPECT_EQ(image->GetEventName(), "Tips");
    EXPECT_FLOAT_EQ(image->GetEventValue(), 0.25f);
    EXPECT_EQ(image->GetLockout(), 6);
    EXPECT_EQ(image->GetStartDelay(), 30u);
}

TEST_F(TimeStampFileTest, CumulativeCounts) {
    struct Case {
        const char* what;
        float eventValue;
        std::vector<bool> states;
        std::vector<double> counts;
    };
    // A record adds to the count if its bit is set, and an event value of 0 counts as 1. With 2.5
    // and the states true, true, false the running count goes 2.5, 5, 5; with 0 and false, true,
    // true it goes 0, 1, 2.
    const Case cases[] = {
        {"first record opens the log", 0.0f, {false, true, true}, {0, 1, 2}},
        {"last record without the bit closes it", 2.5f, {true, true, false}, {2.5, 5, 5}},
        {"both ends", 0.0f, {false, true, false}, {0, 1, 1}},
        {"a lone open record counts nothing", 0.0f, {false}, {0}},
        {"a lone event counts one", 3.0f, {true}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> records;
        // The ticks rise by one from record to record, so the time order check can't refuse these
        // images.
        for (std::size_t k = 0; k < c.states.size(); ++k)
            records.push_back(Rec(static_cast<std::uint32_t>(10 + k), c.states[k]));
        auto image = Parse(TimeStampImage(7).EventValue(c.eventValue).Records(records));
        ASSERT_EQ(image->GetSampleCount(), c.counts.size());
        for (std::uint32_t i = 0; i < c.counts.size(); ++i)
            EXPECT_DOUBLE_EQ(image->GetCumulativeCount(i), c.counts[i]) << i;
    }
}

TEST_F(TimeStampFileTest, TimeOrder) {
    struct Case {
        std::vector<std::uint32_t> ticks;
        int code;
    };
    // Equal times are allowed in the last pair alone. That is why {10, 10} parses, its only pair
    // being the last, while {10, 10, 12} gives 26. A step back is refused even at the end, as in
    // {10, 12, 11}.
    const Case cases[] = {
        {{10, 12, 12}, 0},   // the last pair may share a time
        {{10, 10, 12}, 26},  // no other pair may
        {{10, 10}, 0},      {{12, 10}, 26}, {{10, 12, 11}, 26}, {{7}, 0}, {{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ticks));
        std::vector<std::uint32_t> records;
        for (const auto t : c.ticks) records.push_back(Rec(t));
        TimeStampImage b(7);
        b.Records(records);
        if (c.code == 0) {
            EXPECT_EQ(Parse(b)->GetSampleCount(), c.ticks.size());
        } else {
            ExpectRefused(b, c.code);
        }
    }
    // Order is checked from the oldest sample round the wrap.
    ExpectRefused(TimeStampImage(6).Wrapped(
                      1, 1000, [](std::uint32_t k) { return Rec(k == 1500 ? 3 : 10 + k); }),
                  26);
}

TEST_F(TimeStampFileTest, RefusesBadImagesAndLeavesTheBytesWithTheCaller) {
    struct Case {
        const char* what;
        TimeStampImage builder;
        int code;
    };
    // The row with both a wrong version and a broken checksum must give 25, not 7, so the version
    // is judged first. A marker is a slot whose first byte is 0: writing 0 at 2000 makes a second
    // one beside that at 400, and writing 0x80 at 400 removes the only one.
    const Case cases[] = {
        {"version byte 1", TimeStampImage(6).HeaderByte(5, 1).Records({Rec(1)}), 25},
        {"version byte 1 with a bad checksum", TimeStampImage(6).HeaderByte(5, 1).BreakChecksum(),
         25},
        {"type 5", TimeStampImage(5).Records({Rec(1)}), 10},
        {"type 8", TimeStampImage(8).Records({Rec(1)}), 10},
        {"checksum", TimeStampImage(7).Records({Rec(1)}).BreakChecksum(), 7},
        {"two markers when wrapped", TimeStampImage(7).Wrapped(1, 400).Poke(2000, 0x00), 12},
        {"wrapped without marker", TimeStampImage(7).Wrapped(1, 400).Poke(400, 0x80), 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.builder, c.code);
    }
}

TEST_F(TimeStampFileTest, EveryTruncationGivesACode) {
    // An unwrapped image parses once its marker's first byte is present.
    const auto full = TimeStampImage(6).Records({Rec(1), Rec(3, true), Rec(3)}).Build();
    // 172 here, so lengths 0 to 172 are refused with 26 and 173 is the first that parses. The last
    // two records share tick 3, which the time order allows.
    const std::size_t marker = 160 + 3 * 4;
    for (std::size_t n = 0; n <= full.size(); ++n) {
        std::vector<std::uint8_t> bytes(full.begin(), full.begin() + n);
        TimeStampStateFile image;
        ASSERT_EQ(image.ParseImage(bytes), n > marker ? 0 : 26) << "length " << n;
    }
    // A wrapped memory must be whole.
    const auto wrapped = TimeStampImage(7).Wrapped(2, 700).Build();
    // Stops one short of the full size: even a memory lacking just its last byte is refused,
    // because the records run on round its end.
    for (std::size_t n = 0; n < wrapped.size(); ++n) {
        std::vector<std::uint8_t> bytes(wrapped.begin(), wrapped.begin() + n);
        TimeStampEventFile image;
        ASSERT_EQ(image.ParseImage(bytes), 26) << "length " << n;
    }
}

TEST_F(TimeStampFileTest, WrappedMemoryStartsAfterTheMarker) {
    struct Case {
        std::uint16_t wrapCount;
        std::uint32_t marker;
    };
    // 8032 / 4 - 1 = 2007 samples in 2008 slots, the remaining slot being the marker's.
    const std::uint32_t capacity = (8192 - 160) / 4 - 1;
    // The marker is tried in the first slot, in slot 10 and in the last slot, as 160 + 2007 * 4 =
    // 8188. In the last case the oldest sample is back at the start of the records.
    for (const Case c : {Case{1, 160}, Case{1, 200}, Case{3, 8188}}) {
        SCOPED_TRACE(c.marker);
        auto image = Parse(TimeStampImage(7).Wrapped(c.wrapCount, c.marker));
        ASSERT_TRUE(image->IsWrapped());
        EXPECT_EQ(image->GetImageLength(), 8192u);
        EXPECT_EQ(image->GetWrapIndex(), c.marker);
        ASSERT_EQ(image->GetSampleCount(), capacity);
        // The builder puts sample k at 10 + 2k ticks.
        EXPECT_EQ(image->GetSampleRelTime(0), 10u);
        EXPECT_EQ(image->GetSampleRelTime(capacity - 1), 10u + 2 * (capacity - 1));
        // Each completed pass before the current one lost 2008 slots, and the current pass has
        // overwritten those before the marker. {1, 160} gives 0, {1, 200} gives 10, and {3, 8188}
        // gives 2 * 2008 + 2007 = 6023.
        EXPECT_EQ(image->GetSkippedSamples(),
                  std::uint64_t{c.wrapCount - 1u} * (capacity + 1) + (c.marker - 160) / 4);
        // Sample 0 has no state bit, and neither has the last (capacity - 1 is even).
        const double skipped = static_cast<double>(image->GetSkippedSamples());
        EXPECT_DOUBLE_EQ(image->GetCumulativeCount(0), skipped);
        EXPECT_DOUBLE_EQ(image->GetCumulativeCount(capacity - 1), skipped + capacity - 2);
    }

    // Wrap-around needs both the flag and a wrap count; either alone stops at the
    // first marker.
    auto countOnly = Parse(TimeStampImage(6).WrapCount(2).Records({Rec(1), Rec(2)}));
    EXPECT_FALSE(countOnly->IsWrapped());
    EXPECT_EQ(countOnly->GetSampleCount(), 2u);
    // The zero byte at 400 would be a second marker in a wrapped memory. Here reading has already
    // ended at the marker after the single record, so it is ignored.
    auto flagOnly = Parse(TimeStampImage(6).StatusFlags(0x80).Records({Rec(1)}).Poke(400, 0));
    EXPECT_FALSE(flagOnly->IsWrapped());
    EXPECT_EQ(flagOnly->GetSampleCount(), 1u);
}

TEST_F(TimeStampFileTest, EmptyAndFullMemories) {
    auto empty = Parse(TimeStampImage(6).Records({}));
    EXPECT_EQ(empty->GetSampleCount(), 0u);
    // No records, so the marker's first byte comes directly after the 160 header bytes.
    EXPECT_EQ(empty->GetImageLength(), 161u);
    EXPECT_EQ(empty->GetWrapIndex(), 160u);

    // Filled to the last slot without wrap-around: no marker within the memory.
    TimeStampImage b(6);
    std::vector<std::uint32_t> all;
    // The loop runs through Capacity() itself, which makes 2008 records and fills even the slot
    // normally kept for the marker.
    for (std::uint32_t k = 0; k <= b.Capacity(); ++k) all.push_back(Rec(k));
    auto bytes = b.Records(all).Build();
    // Cuts the image to the size of the memory, so nothing after the last slot can serve as a
    // marker.
    bytes.resize(8192);
    TimeStampStateFile full;
    ASSERT_EQ(full.ParseImage(bytes), 0);
    // The record in the marker's slot isn't counted, so 2007 samples remain. A wrap index of 0
    // says that no marker was found; a real one would be at least 160.
    EXPECT_EQ(full.GetSampleCount(), b.Capacity());
    EXPECT_EQ(full.GetWrapIndex(), 0u);

    // A data file may carry bytes past the marker; they are not records.
    auto longer = Parse(TimeStampImage(6).Records({Rec(4)}).Poke(180, 0x11));
    EXPECT_EQ(longer->GetSampleCount(), 1u);
}

TEST_F(TimeStampFileTest, StealthAndWrapFlagsAreIndependent) {
    TimeStampStateFile f;
    // Bits 0 and 2 stand for flags that neither setter may touch. Once stealth mode is off again
    // and wrap-around is on, 0x05 has become 0x05 | 0x80 = 0x85.
    f.SetStatusFlags(0x05);
    EXPECT_TRUE(f.SetStealthMode(true));
    EXPECT_FALSE(f.IsWrapEnabled());
    EXPECT_TRUE(f.SetWrapEnabled(true));
    EXPECT_FALSE(f.SetStealthMode(false)) << "reports stealth mode, not wrap-around";
    EXPECT_TRUE(f.IsWrapEnabled());
    EXPECT_EQ(f.GetStatusFlags(), 0x85);
}

TEST_F(TimeStampFileTest, StoredComplements) {
    // The header holds these fields inverted, while the getters and return values use the plain
    // number. In 24 bits 10 is stored as 0xFFFFF5, in 16 bits 4 as 0xFFFB, and 0 sets every bit.
    TimeStampEventFile f;
    EXPECT_EQ(f.SetStartDelay(0), 0u);
    EXPECT_EQ(GetU24BE(f.GetHeader() + 58), 0xFFFFFFu);
    EXPECT_EQ(f.SetStartDelay(10), 10u);
    EXPECT_EQ(GetU24BE(f.GetHeader() + 58), 0xFFFFF5u);
    f.SetLockout(0);
    EXPECT_EQ(GetU16BE(f.GetHeader() + 62), 0xFFFF);
    f.SetLockout(4);
    EXPECT_EQ(f.GetLockout(), 4);
    EXPECT_EQ(GetU16BE(f.GetHeader() + 62), 0xFFFB);
}

TEST_F(TimeStampFileTest, TextsAreCutToTheirFields) {
    const std::string text45(45, 'x');
    TimeStampEventFile e;
    // Set before the long name, so a name running past its field would show up as a changed value.
    e.SetEventValue(1.5f);
    EXPECT_EQ(e.SetDescription(text45.c_str()), std::string(40, 'x'));
    e.SetEventName(text45.c_str());
    EXPECT_EQ(e.GetEventName(), std::string(40, 'x'));
    EXPECT_FLOAT_EQ(e.GetEventValue(), 1.5f) << "the name stops before the value";
    // A shorter text over a longer one must end properly, with no x left from the 40 written
    // before.
    EXPECT_EQ(e.SetDescription("short"), "short");

    TimeStampStateFile s;
    s.SetOpenText(text45.c_str());
    s.SetCloseText("Closed");
    EXPECT_EQ(s.GetOpenText(), std::string(20, 'x'));
    EXPECT_EQ(s.GetCloseText(), "Closed");
    s.SetCloseText(text45.c_str());
    EXPECT_EQ(s.GetCloseText(), std::string(20, 'x'));

    // A model name that fills its 41 bytes reads as its first 40 characters.
    auto image = Parse(TimeStampImage(7).Model(std::string(41, 'M')).Records({}));
    EXPECT_EQ(image->GetModelName(), std::string(40, 'M'));
}

TEST_F(TimeStampFileTest, PrepareLaunch) {
    const CalTime now = 1'700'000'000;
    TimeStampEventFile f;
    // 0xE5 has the low six bits 0x25. Bits 6 and 7 must come from the status flags instead, here
    // 0x80, so the result is 0x25 | 0x80 = 0xA5.
    f.GetHeader()[8] = 0xE5;  // instrument flags with bits 6 and 7 set
    f.SetStatusFlags(0x80);   // wrap-around on, stealth off
    // The wrap count and status byte start non-zero, so that the zeros expected afterwards prove
    // they were cleared.
    f.SetWrapCount(5);
    f.SetStatusByte(9);
    f.SetStartDelay(0);
    // The first argument is the latency in seconds. Without a start delay the launch falls at now
    // + 7.
    f.PrepareLaunchAt(7, now);
    EXPECT_EQ(f.GetStatusFlags(), 0xA5) << "bits 0-5 from the instrument flags";
    EXPECT_EQ(f.GetWrapCount(), 0);
    EXPECT_EQ(f.GetStatusByte(), 0);
    EXPECT_EQ(f.GetLaunchTime(), now + 7);

    // A start delay of 20 half-seconds starts 10 s later.
    TimeStampEventFile delayed;
    delayed.SetStartDelay(20);
    // Lies far from the computed start, so it is replaced by now + 5 s latency + 10 s delay.
    delayed.SetLaunchTime(now - 1000);
    delayed.PrepareLaunchAt(5, now);
    EXPECT_EQ(delayed.GetLaunchTime(), now + 15);

    // A start the dialog chose within the latency of the computed one is kept.
    TimeStampStateFile keep;
    keep.SetStartDelay(20);
    // The computed start is now + 15. The chosen one is 2 s away, less than the 5 s latency, and
    // therefore stands.
    keep.SetLaunchTime(now + 17);
    keep.PrepareLaunchAt(5, now);
    EXPECT_EQ(keep.GetLaunchTime(), now + 17);
    // Only strictly within it, and only for a delayed start.
    TimeStampStateFile edge;
    edge.SetStartDelay(20);
    // Exactly 5 s from the computed now + 15, which is no longer within the latency.
    edge.SetLaunchTime(now + 20);
    edge.PrepareLaunchAt(5, now);
    EXPECT_EQ(edge.GetLaunchTime(), now + 15);
    TimeStampStateFile undelayed;
    undelayed.SetStartDelay(0);
    // Only 1 s from the computed now + 5, yet replaced, because there is no start delay.
    undelayed.SetLaunchTime(now + 6);
    undelayed.PrepareLaunchAt(5, now);
    EXPECT_EQ(undelayed.GetLaunchTime(), now + 5);
}

// Stands outside the fixture, which would set UTC. The guard must come first, since the epoch and
// both dates below are worked out in the zone it sets.
TEST(TimeStampDaylight, LaunchTimeFollowsTheDaylightStateAtTheLaunch) {
    test::TzGuard tz(test::kEastern);
    const CalTime standardEpoch = GetStandardLoggerEpoch();
    const CalTime january = MakeTimeYMDHMSAutoDst(2024, 1, 15, 12, 0, 0);
    const CalTime july = MakeTimeYMDHMSAutoDst(2024, 7, 15, 12, 0, 0);
    struct Case {
        CalTime launch;
        CalTime epochThen;
    };
    // The logger's epoch is a local time, so under daylight time it falls 3600 s earlier. The
    // stored seconds are counted from the epoch that matches the launch date, and parsing must
    // choose the same one to get the launch back.
    for (const Case c : {Case{january, standardEpoch}, Case{july, standardEpoch - 3600}}) {
        const auto stored = static_cast<std::uint32_t>(c.launch - c.epochThen);
        auto image = Parse(TimeStampImage(6).LaunchSeconds(stored).Records({Rec(8)}));
        EXPECT_EQ(image->GetLaunchTime(), c.launch);
        CalTime t;
        std::uint8_t half;
        image->GetSampleTime(0, t, half);
        // 8 ticks after the launch are 4 s, in winter and summer alike.
        EXPECT_EQ(t, c.launch + 4);
    }
}

}  // namespace
}  // namespace pallix
