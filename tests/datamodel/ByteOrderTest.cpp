/*
 * Checks the big-endian byte helpers against fixed byte patterns, then checks how the logger
 * epoch, local midnight of 1980-01-01, becomes calendar time in several time zones. The byte tests
 * work on local buffers and need no set-up. The time tests put a TzGuard in place before the first
 * conversion, because their expected instants hold for that zone alone. The shared constants are
 * instants in the US Eastern zone, picked so that one calendar rule change, the spring switch of
 * 2021, can be tested to the second.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "datamodel/ByteOrder.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::kEastern;
// 1980-01-01 00:00 UTC is 315532800, and five hours west adds 5 * 3600 = 18000.
constexpr CalTime kEasternEpoch = 315550800;   // 1980-01-01 00:00 at UTC-5
constexpr CalTime kJanuary = 1610730000;       // 2021-01-15 12:00 EST
constexpr CalTime kJuly = 1625155200;          // 2021-07-01 12:00 EDT
constexpr CalTime kLastStandard = 1615705199;  // 2021-03-14 01:59:59 EST, then 03:00 EDT

TEST(ByteOrderTest, ReadsAreUnsignedAndBigEndian) {
    const std::uint8_t ff[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t seq[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(GetU8(ff), 255u);
    EXPECT_EQ(GetU16BE(ff), 65535u);
    EXPECT_EQ(GetU24BE(ff), 16777215u);
    EXPECT_EQ(GetU32BE(ff), 0xFFFFFFFFu);
    EXPECT_EQ(GetU16BE(seq), 0x1234u);
    EXPECT_EQ(GetU24BE(seq), 0x123456u);
    EXPECT_EQ(GetU32BE(seq), 0x12345678u);
}

TEST(ByteOrderTest, GetUIntBEBySizeCode) {
    const std::uint8_t seq[] = {0x12, 0x34, 0x56, 0x78};
    const std::uint32_t expected[] = {0, 0x12, 0x1234, 0x123456, 0x12345678};
    // The size code doubles as the index into expected, so entry 0 is just a placeholder that
    // keeps the two aligned.
    for (unsigned size = 1; size <= 4; ++size) EXPECT_EQ(GetUIntBE(size, seq), expected[size]);
    // Other codes read nothing at all.
    EXPECT_EQ(GetUIntBE(0, nullptr), 0u);
    EXPECT_EQ(GetUIntBE(5, nullptr), 0u);
}

// Each write starts at the second byte of a buffer filled with 0xEE, so a helper that touches a
// byte before or after its field changes the filler and fails the comparison.
TEST(ByteOrderTest, WritesAreBigEndianAndStayInTheirField) {
    std::array<std::uint8_t, 6> buf;
    const auto written = [&](auto put) {
        buf.fill(0xEE);
        put(buf.data() + 1);
        return buf;
    };
    using B = std::array<std::uint8_t, 6>;
    EXPECT_EQ(written([](std::uint8_t* p) { PutU8(0xAB, p); }),
              (B{0xEE, 0xAB, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(written([](std::uint8_t* p) { EXPECT_EQ(PutU16BE(0x1234, p), 0x1234); }),
              (B{0xEE, 0x12, 0x34, 0xEE, 0xEE, 0xEE}));
    // The value is wider than the field: 24 bits keep 0x345678 and the top byte 0x12 is dropped,
    // not written into a neighbour.
    EXPECT_EQ(written([](std::uint8_t* p) { PutU24BE(0x12345678, p); }),
              (B{0xEE, 0x34, 0x56, 0x78, 0xEE, 0xEE}));
    EXPECT_EQ(written([](std::uint8_t* p) { PutU32BE(0x12345678, p); }),
              (B{0xEE, 0x12, 0x34, 0x56, 0x78, 0xEE}));
    EXPECT_EQ(written([](std::uint8_t* p) { PutFloatBE(-2.5f, p); }),
              (B{0xEE, 0xC0, 0x20, 0x00, 0x00, 0xEE}));
}

TEST(ByteOrderTest, FloatsAreBigEndianSingles) {
    const struct {
        std::array<std::uint8_t, 4> bytes;
        float value;
    } cases[] = {{{0x3F, 0x80, 0x00, 0x00}, 1.0f},
                 {{0x42, 0xC8, 0x00, 0x00}, 100.0f},
                 {{0xC0, 0x20, 0x00, 0x00}, -2.5f}};
    for (const auto& c : cases) {
        // Exact comparison is fine here because 1, 100 and -2.5 have no rounding error in a
        // single.
        EXPECT_EQ(GetFloatBE(c.bytes.data()), c.value);
        std::array<std::uint8_t, 4> out{};
        PutFloatBE(c.value, out.data());
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(ByteOrderTest, GetBit) {
    EXPECT_EQ(GetBit(0x80, 7), 1u);
    EXPECT_EQ(GetBit(0x80, 6), 0u);
    EXPECT_EQ(GetBit(0x01, 0), 1u);
    // A bit number past the byte gives 0 even when every bit is set.
    EXPECT_EQ(GetBit(0xFF, 8), 0u);
    EXPECT_EQ(GetBit(0xFF, 31), 0u);
}

TEST(ByteOrderTest, LoggerEpochWithoutDaylightTime) {
    {
        // The inner block ends this guard before the UTC one below is created. EST5 names no
        // daylight rule, so even a July instant gets the standard epoch.
        test::TzGuard tz("EST5");
        EXPECT_EQ(GetStandardLoggerEpoch(), kEasternEpoch);
        EXPECT_EQ(GetLoggerEpoch(), kEasternEpoch);
        EXPECT_EQ(GetLoggerEpochAt(kJuly), kEasternEpoch);
    }
    test::TzGuard tz("UTC0");
    EXPECT_EQ(GetLoggerEpoch(), 315532800);
}

// While daylight time is in force, local midnight of 1980-01-01 is taken at UTC-4, which puts the
// epoch 3600 seconds earlier. The standard epoch must not move with it.
TEST(ByteOrderTest, LoggerEpochAtFollowsDaylightTimeAtThatInstant) {
    test::TzGuard tz(kEastern);
    const struct {
        const char* what;
        CalTime at;
        CalTime epoch;
    } cases[] = {
        {"January", kJanuary, kEasternEpoch},
        {"July", kJuly, kEasternEpoch - 3600},
        {"last standard second", kLastStandard, kEasternEpoch},
        {"first daylight second", kLastStandard + 1, kEasternEpoch - 3600},
    };
    for (const auto& c : cases) EXPECT_EQ(GetLoggerEpochAt(c.at), c.epoch) << c.what;
    EXPECT_EQ(GetStandardLoggerEpoch(), kEasternEpoch);
}

TEST(ByteOrderTest, MakeTimeStandardAndAutoDst) {
    test::TzGuard tz(kEastern);
    EXPECT_EQ(MakeTimeYMDHMS(2021, 1, 15, 12, 0, 0), kJanuary);
    EXPECT_EQ(MakeTimeYMDHMSAutoDst(2021, 1, 15, 12, 0, 0), kJanuary);
    EXPECT_EQ(MakeTimeYMDHMSAutoDst(2021, 7, 1, 12, 0, 0), kJuly);
    // Without the automatic rule the fields are read as standard time. Noon EST in July is 13:00
    // EDT, one hour after kJuly.
    EXPECT_EQ(MakeTimeYMDHMS(2021, 7, 1, 12, 0, 0), kJuly + 3600);
}

}  // namespace
}  // namespace pallix
