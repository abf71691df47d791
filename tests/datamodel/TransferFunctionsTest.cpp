/*
 * Checks the numbered routines that turn one or two 16-bit inputs and a block of parameter bytes
 * into a sensor reading. Block assembles the bytes, small functions give the blocks of typical
 * sensors, and Convert looks up a number and runs its routine. Tables of worked values pin the
 * results. Sweeps over the numbers from Numbered() compare the length and input count in
 * TransferFunctionInfo with what the routine does. A refusal must return kTransferBadParameter and
 * leave the output untouched, so those tests preset the output and look for the same value
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/TransferFunctions.h"

namespace pallix {
namespace {

// Parameter bytes as the sensor table assembles them: sensor blocks, then the
// measurement's own bytes.
struct Block {
    std::vector<std::uint8_t> bytes;
    // Appends the float as four bytes, high byte first. Returning the block lets calls be chained,
    // and their order is the order of the bytes in the result.
    Block& F(float v) {
        std::uint8_t b[4];
        PutFloatBE(v, b);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    Block& B(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // The routine finds its values by position, so the sensors must be joined in the order it
    // reads them. The other block must not be this one, as insert doesn't allow a range from the
    // same vector.
    Block& Then(const Block& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
};

// Built-in sensors of the multichannel family.
Block Thermistor() { return Block().F(10000).F(0).F(0.01f).B(0); }
// Laid out like Thermistor(): three floats, the last being the resolution, and a flag byte, 13
// bytes together.
Block BridgedThermistor() { return Block().F(12100).F(16528.923828125f).F(0.01f).B(0); }
Block ResistiveHumidity() { return Block().F(0.1f); }
// Two floats and the resolution, 12 bytes without a flag byte.
Block CapacitiveHumidity() { return Block().F(130).F(1070).F(0.1f); }
Block Linear(float low, float high, float resolution) {
    return Block().F(low).F(high).F(resolution);
}

// A logged sample byte as the image hands it to a transfer function.
std::uint16_t Raw(std::uint8_t b) {
    // Puts the byte at the middle of its span of 256: 1 becomes 128 and 200 becomes 51072. Byte 0
    // would come out as -128 and wrap to 65408 in 16 bits, so it is given the same 128 as byte 1.
    return b == 0 ? 128 : static_cast<std::uint16_t>(b * 256 - 128);
}

int Convert(unsigned number, const Block& params, std::uint16_t u, std::uint16_t w, float& value) {
    TransferFunctionInfo info;
    const int rc = GetTransferFunction(number, info);
    // On a refusal info.routine is null, so the code must be returned before the call.
    if (rc != 0) return rc;
    return info.routine(value, params.bytes, u, w);
}

// A row for Convert. The refusal tests use it too; their rows put 0 in expected and don't read it.
struct Case {
    const char* what;
    unsigned number;
    Block params;
    std::uint16_t u;
    std::uint16_t w;
    double expected;
};

TEST(TransferFunctionsTest, WorkedValues) {
    // The linear rows can be checked by hand. Light intensity is 750 * 32768 / 65536 = 375.
    // "linear *F below zero" has Raw(50) = 12672, which gives -40 + 100 * 12672 / 65536 = -20.664
    // *C or -5.195 *F, rounded to -5.2. Rounding comes after the change of unit, as -20.7 *C would
    // have given -5.26.
    const Case cases[] = {
        {"thermistor 10k at mid-scale", 1, Thermistor(), 32768, 0, 24.97984},
        {"thermistor in a bridge", 1, BridgedThermistor(), Raw(100), 0, 25.2667635},
        {"temperature *C", 2, Thermistor().B(0), 32768, 0, 24.98},
        {"temperature *F", 2, Thermistor().B(1), 32768, 0, 76.96},
        {"bridged temperature *C", 2, BridgedThermistor().B(0), Raw(100), 0, 25.27},
        {"uncompensated RH at mid-scale", 3, ResistiveHumidity(), 32768, 0, 45.1},
        {"uncompensated RH of input 0 clamps", 3, ResistiveHumidity(), 0, 0, 100},
        {"uncompensated RH at full scale", 3, ResistiveHumidity(), 65535, 0, 58.1},
        {"uncompensated RH of byte 40", 3, ResistiveHumidity(), Raw(40), 0, 62.7},
        {"compensated RH at mid-scale", 4, Thermistor().Then(ResistiveHumidity()), 32768, 32768,
         44.1},
        {"compensated RH", 4, Thermistor().Then(ResistiveHumidity()), Raw(150), Raw(90), 52.5},
        {"dew point *C at mid-scale", 5, Thermistor().Then(ResistiveHumidity()).B(0), 32768, 32768,
         11.93},
        {"dew point *C", 5, Thermistor().Then(ResistiveHumidity()).B(0), Raw(150), Raw(90), 7.01},
        {"dew point *F at twice the resolution", 5, Thermistor().Then(ResistiveHumidity()).B(1),
         32768, 32768, 53.46},
        {"dew point *F", 5, Thermistor().Then(ResistiveHumidity()).B(1), Raw(150), Raw(90), 44.62},
        {"absolute humidity at mid-scale", 5, Thermistor().Then(ResistiveHumidity()).B(2), 32768,
         32768, 10.1},
        {"absolute humidity", 5, Thermistor().Then(ResistiveHumidity()).B(2), Raw(150), Raw(90),
         7.5},
        {"light intensity", 6, Linear(0, 750, 1), 32768, 0, 375},
        {"linear input 0 stays 0", 6, Linear(0, 750, 1), 0, 0, 0},
        {"onboard battery", 6, Linear(-587, 527, 1), Raw(200), 0, 281},
        {"voltage", 6, Linear(0, 2.5f, 0.001f), Raw(77), 0, 0.747},
        {"high-res temperature *C", 9, Thermistor().B(0), Raw(129), Raw(128), 24.79},
        {"high-res temperature *F", 9, Thermistor().B(1), Raw(120), Raw(200), 82.75},
        {"capacitive RH", 10, CapacitiveHumidity(), Raw(100), 0, 32.5},
        {"capacitive RH high", 10, CapacitiveHumidity(), Raw(200), 0, 82.4},
        {"raw byte", 11, Block(), Raw(200), 0, 200},
        {"raw byte 0", 11, Block(), Raw(0), 0, 1},
        {"capacitive dew point *C", 12, Thermistor().Then(CapacitiveHumidity()).B(0), 32768,
         Raw(150), 16.09},
        {"capacitive dew point *F", 12, Thermistor().Then(CapacitiveHumidity()).B(1), 32768,
         Raw(150), 60.96},
        {"capacitive absolute humidity", 12, Thermistor().Then(CapacitiveHumidity()).B(2), 32768,
         Raw(150), 13.3},
        {"linear *F", 13, Linear(0, 100, 0.01f), 32768, 0, 122},
        {"linear *F below zero", 13, Linear(-40, 60, 0.1f), Raw(50), 0, -5.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float value = -1;
        ASSERT_EQ(Convert(c.number, c.params, c.u, c.w, value), 0);
        // The tolerance is a tenth of the finest resolution in the table, 0.001, so a result one
        // step off still fails.
        EXPECT_NEAR(value, c.expected, 1e-4);
    }
}

TEST(TransferFunctionsTest, HighResolutionJoinsTwoBytes) {
    // Bytes 129 and 128 make 129 × 256 + 128 − 256 for the temperature routine.
    float joined = 0, direct = 1;
    ASSERT_EQ(Convert(9, Thermistor().B(0), Raw(129), Raw(128), joined), 0);
    // The sum is 32896, which is also Raw(129): a second byte of 128 lands on the middle of the
    // first byte's span. Exact equality is expected because both calls then convert the same
    // input.
    ASSERT_EQ(Convert(2, Thermistor().B(0), 129 * 256 + 128 - 256, 0, direct), 0);
    EXPECT_EQ(joined, direct);
}

TEST(TransferFunctionsTest, InputZeroCountsAsOneWhereALogarithmFollows) {
    float zero = 0, one = 1;
    ASSERT_EQ(Convert(1, Thermistor(), 0, 0, zero), 0);
    ASSERT_EQ(Convert(1, Thermistor(), 1, 0, one), 0);
    EXPECT_EQ(zero, one);
    // Guards against both calls agreeing on an infinite value.
    EXPECT_TRUE(std::isfinite(zero));

    // Here the zero is the second input, the humidity, while the temperature stays at mid-scale.
    const Block rh = Thermistor().Then(ResistiveHumidity()).B(0);
    ASSERT_EQ(Convert(5, rh, 32768, 0, zero), 0);
    ASSERT_EQ(Convert(5, rh, 32768, 1, one), 0);
    EXPECT_EQ(zero, one);
}

// The numbers 1 to 255 that have a routine.
std::vector<unsigned> Numbered() {
    std::vector<unsigned> numbers;
    // Collected by asking for each number, so a routine added to the table is covered by the
    // sweeps without a change here.
    for (unsigned number = 1; number < 256; ++number) {
        TransferFunctionInfo info;
        if (GetTransferFunction(number, info) == 0) numbers.push_back(number);
    }
    return numbers;
}

TEST(TransferFunctionsTest, ANumberHasARoutineOfOneOrTwoInputsOrIsRefused) {
    for (unsigned number = 0; number < 300; ++number) {
        SCOPED_TRACE(number);
        TransferFunctionInfo info{};
        // Fills info with a valid routine first, so a refusal that failed to clear the fields
        // would leave them visible.
        GetTransferFunction(1, info);
        if (GetTransferFunction(number, info) == 0) {
            EXPECT_NE(info.routine, nullptr);
            EXPECT_TRUE(info.inputCount == 1 || info.inputCount == 2) << info.inputCount;
        } else {
            EXPECT_EQ(GetTransferFunction(number, info), kTransferBadParameter);
            EXPECT_EQ(info.routine, nullptr);
            EXPECT_EQ(info.paramLength, 0);
            EXPECT_EQ(info.inputCount, 0);
        }
    }
    // Worked numbers: the two gaps in the middle of the table and its ends.
    TransferFunctionInfo info;
    for (unsigned number : {0u, 7u, 8u, 14u}) EXPECT_NE(GetTransferFunction(number, info), 0);
    for (unsigned number : {1u, 6u, 9u, 13u}) EXPECT_EQ(GetTransferFunction(number, info), 0);
}

// Parameter bytes that every routine accepts: a temperature block, then zeros wherever a
// unit, mode, resolution or second sensor may sit (0 is allowed in each of them).
std::vector<std::uint8_t> AcceptedByEveryRoutine(std::size_t length) {
    std::vector<std::uint8_t> bytes = Thermistor().bytes;
    // resize cuts as well as pads. For a length below the thermistor's 13 bytes only its leading
    // bytes remain, and a length of 0 gives an empty vector.
    bytes.resize(length, 0);
    return bytes;
}

TEST(TransferFunctionsTest, ParameterLengthIsExactlyWhatTheRoutineReads) {
    for (unsigned number : Numbered()) {
        SCOPED_TRACE(number);
        TransferFunctionInfo info;
        ASSERT_EQ(GetTransferFunction(number, info), 0);
        // Exactly as long as the table says, on the heap, so that a read past it is caught.
        const std::vector<std::uint8_t> bytes = AcceptedByEveryRoutine(info.paramLength);
        const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        float value = -7;
        EXPECT_EQ(info.routine(value, {exact.get(), bytes.size()}, 32768, Raw(12)), 0);
        // Without parameters there is no shorter block to try, and bytes.size() - 1 would wrap
        // round to a huge length.
        if (info.paramLength == 0) continue;
        // One byte short is refused, though every byte there is one the routine accepts.
        value = -7;
        // The length must be checked before the output is written, hence the reset above, as the
        // accepted call has already changed the value.
        EXPECT_EQ(info.routine(value, {exact.get(), bytes.size() - 1}, 32768, Raw(12)),
                  kTransferBadParameter);
        EXPECT_EQ(value, -7);
    }
}

TEST(TransferFunctionsTest, OnlyTwoInputRoutinesDependOnTheSecondInput) {
    for (unsigned number : Numbered()) {
        SCOPED_TRACE(number);
        TransferFunctionInfo info;
        ASSERT_EQ(GetTransferFunction(number, info), 0);
        const std::vector<std::uint8_t> bytes = AcceptedByEveryRoutine(info.paramLength);
        float first = 0, second = 0;
        // The second inputs, 2688 and 51072, lie far apart so that rounding to a resolution
        // doesn't hide their effect.
        ASSERT_EQ(info.routine(first, bytes, 32768, Raw(11)), 0);
        ASSERT_EQ(info.routine(second, bytes, 32768, Raw(200)), 0);
        // Works both ways: a routine listed with two inputs must react to the second, and one
        // listed with a single input must give exactly the same value.
        EXPECT_EQ(first != second, info.inputCount == 2) << first << " " << second;
    }
}

TEST(TransferFunctionsTest, OutOfRangeFlagAndModeBytesAreRefused) {
    // Each block has the right length, so only the flag or mode byte can be the cause. The worked
    // values use modes 0 to 2, which makes 3 the first one refused. The rows over a flagged
    // thermistor have a valid unit byte or humidity block behind it, so the refusal must come from
    // the temperature part.
    const Case cases[] = {
        {"thermistor flag", 1, Block().F(10000).F(0).F(0.01f).B(1), 32768, 0, 0},
        {"temperature over a flagged thermistor", 2, Block().F(10000).F(0).F(0.01f).B(2).B(0),
         32768, 0, 0},
        {"compensated RH over a flagged thermistor", 4,
         Block().F(10000).F(0).F(0.01f).B(1).Then(ResistiveHumidity()), 32768, 32768, 0},
        {"dew point mode 3", 5, Thermistor().Then(ResistiveHumidity()).B(3), 32768, 32768, 0},
        {"dew point mode 255", 5, Thermistor().Then(ResistiveHumidity()).B(255), 32768, 32768, 0},
        {"high-res over a flagged thermistor", 9, Block().F(10000).F(0).F(0.01f).B(1).B(0), 32768,
         32768, 0},
        {"capacitive dew point mode 3", 12, Thermistor().Then(CapacitiveHumidity()).B(3), 32768,
         Raw(150), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float value = -7;
        EXPECT_EQ(Convert(c.number, c.params, c.u, c.w, value), kTransferBadParameter);
        EXPECT_EQ(value, -7);
    }
}

TEST(TransferFunctionsTest, CoefficientsWithoutAFiniteValueAreRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    // Lengths are right and flag and unit bytes are 0, so the refusal has to come from the
    // coefficients: a resistance of zero or less, a divisor that comes out as zero, or an infinite
    // value.
    const Case cases[] = {
        {"zero resistance", 1, Block().F(0).F(0).F(0.01f).B(0), 32768, 0, 0},
        {"negative resistance", 1, Block().F(-10000).F(0).F(0.01f).B(0), 32768, 0, 0},
        {"bridge with a zero divisor", 2, Block().F(10000).F(-20000).F(0.01f).B(0).B(0), 32768, 0,
         0},
        {"capacitive with a zero divisor", 10, Block().F(0).F(-10).F(0.1f), Raw(100), 0, 0},
        {"infinite resolution", 6, Linear(0, 750, inf), 32768, 0, 0},
        {"infinite range", 13, Linear(0, inf, 1), 32768, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float value = -7;
        EXPECT_EQ(Convert(c.number, c.params, c.u, c.w, value), kTransferBadParameter);
        EXPECT_EQ(value, -7);
    }
}

TEST(TransferFunctionsTest, ZeroResolutionLeavesTheValueUnrounded) {
    float value = 0;
    // The third float is the resolution. With 0.01 the same input gives 24.98 in the worked
    // values; with 0 the digits stay.
    ASSERT_EQ(Convert(2, Block().F(10000).F(0).F(0).B(0).B(0), 32768, 0, value), 0);
    EXPECT_NEAR(value, 24.97984, 1e-4);
    // One step of the input is about 0.0114, which a resolution of 1 would round away to 0.
    ASSERT_EQ(Convert(6, Linear(0, 750, 0), 1, 0, value), 0);
    EXPECT_FLOAT_EQ(value, 750.0f / 65536);
}

TEST(TransferFunctionsTest, RoundToResolutionTakesHalvesAwayFromZero) {
    struct Row {
        double value, step, expected;
    };
    // The value is divided by the step, rounded and multiplied back: -7.5 / 5 = -1.5 goes to -2
    // and so to -10, and 7 / 5 = 1.4 goes to 1 and so to 5. A step of 0 returns the value
    // unchanged.
    const Row rows[] = {
        {-2.5, 1, -3},      {2.5, 1, 3}, {-2.4, 1, -2},  {0.24, 0.1, 0.2},
        {-0.25, 0.1, -0.3}, {7, 5, 5},   {-7.5, 5, -10}, {1234.5678, 0, 1234.5678},
        {0, 0.01, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // Steps such as 0.1 have no exact binary form, so multiplying back may miss the decimal
        // value by a last digit.
        EXPECT_NEAR(RoundToResolution(row.value, row.step), row.expected, 1e-12);
    }
}

}  // namespace
}  // namespace pallix
