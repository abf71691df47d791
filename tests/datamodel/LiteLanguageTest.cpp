/*
 * Builds small byte programs with ConversionProgram, runs them through LiteLanguage and checks the
 * returned code, the channel labels and the tables of values and decimals indexed by raw byte 0 to
 * 255. A program has two sections, each closed by 0xFF: channels of the first get values, those of
 * the second only labels. The code works on a 16-bit accumulator, called A below, which starts as
 * the raw byte, and on sixteen registers that outlive the interpreter object. The tests go from
 * labels and carried state through arithmetic and tables to control flow and refused programs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/LiteLanguage.h"
#include "datamodel/ThermistorTables.h"
#include "tests/support/ConversionProgram.h"

namespace pallix {
namespace {

using test::ConversionProgram;

// One byte long, so PadTo can reach any exact size; inside the data of a table it merely serves as
// value bytes.
constexpr std::uint8_t kNoOp = 0x70;

class LiteLanguageTest : public ::testing::Test {
  protected:
    void SetUp() override { LiteLanguage::ResetState(); }
    // Reset after the test too, because other suites in the same process may run programs and
    // would start with the registers this test left.
    void TearDown() override { LiteLanguage::ResetState(); }

    // Runs the program from header offset 50. Bytes 247..255 hold section ends and
    // text terminators, as unfilled sample bytes might, so that a program reaching
    // past offset 246 would not fail by chance.
    int Run(const ConversionProgram& program) {
        std::array<std::uint8_t, 256> header{};
        const auto& data = program.Data();
        // Offsets 50 to 246 give room for 197 bytes. This check does not stop the test, so the
        // copy below is capped as well and cannot overrun the header.
        EXPECT_LE(data.size(), 197u);
        std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 197), header.begin() + 50);
        std::fill(header.begin() + 247, header.end(), 0xFF);
        // Each run gets a new interpreter, so whatever a later run still sees must be shared state
        // and not a member of the old object.
        LiteLanguage interpreter;
        return interpreter.Run(header.data(), channels_, count_);
    }

    // Value of a one-channel program whose code is body, for raw byte 0.
    float ValueOf(const std::function<void(ConversionProgram&)>& body) {
        ConversionProgram p;
        p.Channel("T");
        body(p);
        p.Unit("u").SectionEnd().SectionEnd();
        EXPECT_EQ(Run(p), kDeviceOk);
        // If the run left no values, the sentinel makes the caller's comparison fail instead of
        // dereferencing null; -99999 lies outside the 16-bit range of results.
        return channels_[0].values ? channels_[0].values[0] : -99999.0f;
    }

    std::string Label(int c) const { return channels_[c].label; }

    ChannelRecords channels_;
    // Starts at 99 so that a test expecting 0 or 1 also proves that Run wrote it.
    std::uint16_t count_ = 99;
};

// Appends no-ops until the program holds size bytes.
void PadTo(ConversionProgram& p, std::size_t size) {
    while (p.Data().size() < size) p.Op(kNoOp);
}

TEST_F(LiteLanguageTest, ChannelWithoutArithmeticGivesTheRawByte) {
    ConversionProgram p;
    // Written out by hand: 0x88 opens a name and 0x89 a unit, the top bit marks the last character
    // of a text, and each 0xFF closes a section.
    p.Raw({0x88, 'T' | 0x80, 0x89, 'C' | 0x80, 0xFF, 0xFF});
    ASSERT_EQ(Run(p), kDeviceOk);
    EXPECT_EQ(count_, 1);
    EXPECT_EQ(Label(0), "T  (C)");
    for (int j = 0; j < 256; ++j) {
        EXPECT_EQ(channels_[0].values[j], static_cast<float>(j));
        EXPECT_EQ(channels_[0].decimals[j], 0);
    }
}

TEST_F(LiteLanguageTest, LabelSeparatesNameAndUnitWithTwoSpaces) {
    ConversionProgram p;
    // Raw 7 times 3 is 21, and one decimal turns it into 2.1.
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 3).Unit("*F").SectionEnd().SectionEnd();
    ASSERT_EQ(Run(p), kDeviceOk);
    EXPECT_EQ(Label(0), "Temp  (*F)");
    EXPECT_FLOAT_EQ(channels_[0].values[7], 2.1f);
    EXPECT_EQ(channels_[0].decimals[7], 1);
}

TEST_F(LiteLanguageTest, SecondSectionChannelsGetLabelsOnly) {
    ConversionProgram p;
    p.Channel("A")
        .Unit("u")
        .SectionEnd()
        .Channel("B")
        .Unit("v")
        .Channel("C")
        .Unit("w")
        .SectionEnd();
    ASSERT_EQ(Run(p), kDeviceOk);
    // The count covers the first section only, so it is 1 although three labels are filled in.
    EXPECT_EQ(count_, 1);
    EXPECT_EQ(Label(0), "A  (u)");
    EXPECT_EQ(Label(1), "B  (v)");
    EXPECT_EQ(Label(2), "C  (w)");
    EXPECT_TRUE(channels_[0].values);
    EXPECT_FALSE(channels_[1].values);
    EXPECT_FALSE(channels_[1].decimals);
}

TEST_F(LiteLanguageTest, EightLabelsAcrossBothSectionsFitAndANinthIsRefused) {
    ConversionProgram eight;
    // The limit of eight counts both sections together: 5 + 3 labels fill records 0 to 7, while
    // count_ stays at 5.
    for (int c = 0; c < 5; ++c) eight.Channel(std::string(1, 'a' + c)).Unit("u");
    eight.SectionEnd();
    for (int c = 0; c < 3; ++c) eight.Channel(std::string(1, 'x' + c)).Unit("u");
    eight.SectionEnd();
    ASSERT_EQ(Run(eight), kDeviceOk);
    EXPECT_EQ(count_, 5);
    EXPECT_EQ(Label(7), "z  (u)");

    ConversionProgram nine;
    for (int c = 0; c < 9; ++c) nine.Channel(std::string(1, 'a' + c)).Unit("u");
    nine.SectionEnd().SectionEnd();
    EXPECT_EQ(Run(nine), kLLBadOpcode);
}

TEST_F(LiteLanguageTest, LabelMayHoldThirtyOneCharacters) {
    ConversionProgram fits;
    // 26 name characters, two spaces and "(u)" make 31. With 27 the label would need 32, and the
    // program is refused rather than the label cut.
    fits.Channel(std::string(26, 'n')).Unit("u").SectionEnd().SectionEnd();
    ASSERT_EQ(Run(fits), kDeviceOk);
    EXPECT_EQ(Label(0).size(), 31u);

    ConversionProgram tooLong;
    tooLong.Channel(std::string(27, 'n')).Unit("u").SectionEnd().SectionEnd();
    EXPECT_EQ(Run(tooLong), kLLBadOpcode);
}

TEST_F(LiteLanguageTest, FirstSectionWithoutChannelFails) {
    ConversionProgram p;
    // The first section holds code but no name. The named channel in the second section does not
    // make up for that, and count_ is still written, as 0.
    p.Imm(0x8C, 1).SectionEnd().Channel("B").Unit("v").SectionEnd();
    EXPECT_EQ(Run(p), kLLNoChannels);
    EXPECT_EQ(count_, 0);
}

TEST_F(LiteLanguageTest, DecimalsScaleTheValue) {
    ConversionProgram p;
    // Channel a divides 123 by 10^2; channel b multiplies it to 12300 first and divides by 10^4.
    // Both give 1.23, but each keeps its own number of decimals.
    p.Channel("a").Op(0x9A, 2).Unit("u").Channel("b").Imm(0x90, 100).Op(0x9A, 4).Unit("u");
    p.SectionEnd().SectionEnd();
    ASSERT_EQ(Run(p), kDeviceOk);
    EXPECT_EQ(channels_[0].values[123], static_cast<float>(1.23));
    EXPECT_EQ(channels_[0].decimals[123], 2);
    EXPECT_EQ(channels_[1].values[123], static_cast<float>(1.23));
    EXPECT_EQ(channels_[1].decimals[123], 4);
}

TEST_F(LiteLanguageTest, ResultAndDecimalsCarryIntoAChannelThatSetsNeither) {
    ConversionProgram p;
    // 0xAF leaves the stored result alone. The first channel goes through all 256 raw bytes before
    // the second starts, so its last result, 255 with one decimal, is what the second channel
    // shows whatever its own raw byte is.
    p.Channel("a").Op(0x9A, 1).Unit("u").Channel("b").Op(0xAF).Unit("u").SectionEnd().SectionEnd();
    ASSERT_EQ(Run(p), kDeviceOk);
    for (int j : {0, 200}) {
        EXPECT_FLOAT_EQ(channels_[1].values[j], 25.5f);  // raw 255 of the first channel
        EXPECT_EQ(channels_[1].decimals[j], 1);
    }
}

TEST_F(LiteLanguageTest, RegistersCarryOverToTheNextRun) {
    ConversionProgram load;
    // 0x13 loads register 3 into A; 0x03 in the second program stores A there.
    load.Channel("L").Op(0x13).Unit("u").SectionEnd().SectionEnd();
    ASSERT_EQ(Run(load), kDeviceOk);
    EXPECT_EQ(channels_[0].values[9], 0.0f);  // fresh state

    ConversionProgram store;
    store.Channel("S").Op(0x03).Unit("u").SectionEnd().SectionEnd();
    ASSERT_EQ(Run(store), kDeviceOk);
    ASSERT_EQ(Run(load), kDeviceOk);
    EXPECT_EQ(channels_[0].values[9], 255.0f);  // R3 as the last raw byte left it
}

// The code runs with A = a and register 5 = r5. Its bytes include the operands, and expected is
// the signed 16-bit A afterwards, unscaled because no decimals are set.
struct ArithmeticCase {
    const char* name;
    int a;
    int r5;
    std::vector<std::uint8_t> code;
    int expected;
};

// Products and sums are cut to 16 bits: 300 * 300 = 90000, less 65536, is 24464. Fraction
// operations scale by 32768, so 1 / 2 gives 16384, and -3 times 0x4000 gives -1.5, truncated
// toward zero to -1. Division by zero gives the limit with the sign of the dividend, except that
// the whole-number immediate form 0x94 gives 32767 for a negative one.
TEST_F(LiteLanguageTest, Arithmetic) {
    // The log cases follow 16 * log2(A): 100 gives 106.3, cut to 106, and 32767 falls just short
    // of 240. 0xD0 is the inverse, 2^(A / 16): 100 gives 76.1, and 240 would give 32768 but is
    // held at 32767. Sine and cosine take degrees and scale by 32767, so the sine of 30 is
    // 16383.5, cut to 16383. The angle cases move A to register 6 and register 5 to register 7
    // before 0xD1, which answers in whole degrees, 359 for an angle just below zero.
    const ArithmeticCase cases[] = {
        {"negative by zero register", -5, 0, {0x95, 5}, -32768},
        {"negative by zero immediate", -5, 0, {0x94, 0, 0}, 32767},
        {"positive by zero register", 5, 0, {0x95, 5}, 32767},
        {"divide immediate truncates", -7, 0, {0x94, 0, 2}, -3},
        {"divide register truncates", -7, 2, {0x95, 5}, -3},
        {"fraction divide by zero immediate", -100, 0, {0x96, 0, 0}, -32768},
        {"fraction divide by zero register", 100, 0, {0x97, 5}, 32767},
        {"fraction divide immediate", 1, 0, {0x96, 0, 2}, 16384},
        {"fraction divide register", -3, 4, {0x97, 5}, -24576},
        {"fraction multiply truncates", -3, 0, {0x92, 0x40, 0x00}, -1},
        {"fraction multiply wraps", -32768, -32768, {0x93, 5}, -32768},
        {"multiply wraps", 300, 0, {0x90, 0x01, 0x2C}, 24464},
        {"multiply register", -200, 3, {0x91, 5}, -600},
        {"add wraps", 32767, 0, {0x8C, 0, 1}, -32768},
        {"add register", 10, -30, {0x8D, 5}, -20},
        {"subtract", 10, 0, {0x8E, 0, 3}, 7},
        {"subtract register", 10, 30, {0x8F, 5}, -20},
        {"negate wraps", -32768, 0, {0x8B}, -32768},
        {"zero", 77, 0, {0x8A}, 0},
        {"store and load", 42, 0, {0x0C, 0x8A, 0x1C}, 42},
        {"square", 16384, 0, {0xCD}, 8192},
        {"square wraps", -32768, 0, {0xCD}, -32768},
        {"root of negative", -1, 0, {0xCE}, 0},
        {"root", 8192, 0, {0xCE}, 16383},
        {"log of zero", 0, 0, {0xCF}, 0},
        {"log", 100, 0, {0xCF}, 106},
        {"log of largest", 32767, 0, {0xCF}, 239},
        {"power at 240", 240, 0, {0xD0}, 32767},
        {"power at 0", 0, 0, {0xD0}, 1},
        {"power of negative", -1, 0, {0xD0}, 0},
        {"power", 100, 0, {0xD0}, 76},
        {"power at 239", 239, 0, {0xD0}, 31378},
        {"sine", 90, 0, {0x9B}, 32767},
        {"sine truncates", 30, 0, {0x9B}, 16383},
        {"sine negative", -90, 0, {0x9B}, -32767},
        {"cosine", 180, 0, {0x9C}, -32767},
        {"cosine at right angle", 90, 0, {0x9C}, 0},
        // Angle of (x = R5, y = A).
        {"angle zero", 0, 32767, {0x06, 0x15, 0x07, 0xD1}, 0},
        {"angle just below zero", -1, 32767, {0x06, 0x15, 0x07, 0xD1}, 359},
        {"angle right", 32767, 0, {0x06, 0x15, 0x07, 0xD1}, 90},
        {"angle straight", 0, -32767, {0x06, 0x15, 0x07, 0xD1}, 180},
        {"angle down", -32767, 0, {0x06, 0x15, 0x07, 0xD1}, 269},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases store into registers 6, 7 or 12; the reset keeps those values out of the next
        // case.
        LiteLanguage::ResetState();
        const float v = ValueOf([&](ConversionProgram& p) {
            // Constants are loaded by clearing A with 0x8A and adding with 0x8C; 0x05 then stores
            // A in register 5. A itself is set last, since the code under test starts from it.
            p.Op(0x8A).Imm(0x8C, c.r5).Op(0x05).Op(0x8A).Imm(0x8C, c.a);
            for (std::uint8_t b : c.code) p.Op(b);
        });
        EXPECT_EQ(v, static_cast<float>(c.expected));
    }
}

TEST_F(LiteLanguageTest, ThermistorTablesFollowTheirKnownPoints) {
    const std::pair<const ThermistorTable*, std::array<int, 9>> curves[] = {
        {&kFirstThermistorTable, {14943, 8067, 5445, 3811, 2500, 1275, -37, -1769, -7571}},
        {&kSecondThermistorTable, {30098, 17720, 13000, 10061, 7700, 5495, 3132, 15, -10428}},
    };
    const int knots[] = {0, 64, 128, 192, 256, 320, 384, 448, 511};
    for (const auto& [table, points] : curves) {
        for (int i = 0; i < 9; ++i) EXPECT_EQ(table->t[knots[i]], points[i]);
        // The curve is flat at its upper end: entries 0 to 12 all hold the first point.
        for (int k = 0; k <= 12; ++k) EXPECT_EQ(table->t[k], points[0]);
        for (int k = 0; k + 1 < ThermistorTable::kSize; ++k) {
            // Below k = 12 the next entry may equal this one, hence the + 1; from 12 on each entry
            // must be strictly lower.
            EXPECT_LT(table->t[k + 1], k < 12 ? table->t[k] + 1 : table->t[k]) << k;
            EXPECT_EQ(table->delta[k], table->t[k] - table->t[k + 1]) << k;
        }
    }
}

TEST_F(LiteLanguageTest, ThermistorOpcodesLookUpAndSetTwoDecimals) {
    ConversionProgram p;
    // Multiplying by 64 puts the raw byte into the index bits: A >> 6 is the entry k and the low
    // six bits are the fraction. Raw 64 gives A = 4096, so k = 64 with fraction 0, and the entry
    // 8067 shows as 80.67.
    p.Channel("a").Imm(0x90, 64).Op(0x98).Unit("C");
    p.Channel("b").Imm(0x90, 64).Op(0x99).Unit("C").SectionEnd().SectionEnd();
    ASSERT_EQ(Run(p), kDeviceOk);
    EXPECT_EQ(channels_[0].values[0], static_cast<float>(149.43));
    EXPECT_EQ(channels_[0].values[64], static_cast<float>(80.67));  // k = 64
    EXPECT_EQ(channels_[0].decimals[64], 2);
    EXPECT_EQ(channels_[1].values[64], static_cast<float>(177.20));
    // Half-way between k = 64 and 65.
    const ThermistorTable& t = kFirstThermistorTable;
    // A = 64 * 64 + 32 keeps k = 64 with fraction 32 of 64. The delta is subtracted because it
    // holds the drop to the next entry.
    const int half = t.t[64] - ((t.delta[64] * 32) >> 6);
    ConversionProgram q;
    q.Channel("a").Imm(0x90, 64).Imm(0x8C, 32).Op(0x98).Unit("C").SectionEnd().SectionEnd();
    ASSERT_EQ(Run(q), kDeviceOk);
    EXPECT_EQ(channels_[0].values[64], static_cast<float>(half / 100.0));
}

// The values are the points of the table, spread evenly over A from 0 to 32768; expected is the
// interpolated A.
struct TableCase {
    const char* name;
    std::vector<int> values;
    int a;
    int expected;
};

TEST_F(LiteLanguageTest, TableInterpolation) {
    // With n points, A lies at position A * (n - 1) / 32768. Two or three points give a straight
    // line from first to last. The longer tables use a cubic through four points that starts at
    // the left end of the segment: in "inner window" 12000 lies at 2.197 and uses points 2 to 5.
    // Near the end the window moves back to stay inside: with five points 20000 lies at 2.441 and
    // uses points 1 to 4, giving 1024 * 2.441 = 2500. Outside the table the end segment's curve is
    // continued.
    const TableCase cases[] = {
        {"two points", {0, 1000}, 16384, 500},
        {"two points below the first", {0, 1000}, -3277, -99},  // truncates -99.5
        {"three points ignore the middle", {0, 9999, 1000}, 16384, 500},
        {"value 32768 stays positive", {32768, 32768}, 0, -32768},  // 32768 cut to 16 bits
        {"larger values are negative", {0x8001, 0x8001}, 0, -32766},
        // 100k^3 - 600k^2 + 1000 at the seven points: a cubic is met exactly anywhere.
        {"cubic before the table", {1000, 500, -600, -1700, -2200, -1500, 1000}, -1000, 979},
        {"cubic first segment", {1000, 500, -600, -1700, -2200, -1500, 1000}, 1200, 972},
        {"cubic inner segment", {1000, 500, -600, -1700, -2200, -1500, 1000}, 10000, -397},
        {"cubic inner segment near the end",
         {1000, 500, -600, -1700, -2200, -1500, 1000},
         20000,
         -2134},
        {"cubic next to last segment", {1000, 500, -600, -1700, -2200, -1500, 1000}, 25000, -1980},
        {"cubic last segment", {1000, 500, -600, -1700, -2200, -1500, 1000}, 31000, -42},
        // Only the four points that matter lie on a line.
        {"inner window", {7777, 7777, 2000, 3000, 4000, 5000, 7777}, 12000, 2197},
        {"next to last segment stays inside", {5000, 1024, 2048, 3072, 4096}, 20000, 2500},
        {"last segment", {5000, 1024, 2048, 3072, 4096}, 30000, 3750},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        LiteLanguage::ResetState();
        const float v = ValueOf([&](ConversionProgram& p) {
            p.Op(0x8A).Imm(0x8C, c.a).Op(0xFE, static_cast<std::uint8_t>(c.values.size()));
            // The points follow the count, high byte first.
            for (int y : c.values)
                p.Op(static_cast<std::uint8_t>(y >> 8), static_cast<std::uint8_t>(y));
        });
        EXPECT_EQ(v, static_cast<float>(c.expected));
    }
}

TEST_F(LiteLanguageTest, TableCountsOutsideTwoToSixtyFourFail) {
    for (int count : {0, 1, 65, 255}) {
        SCOPED_TRACE(count);
        ConversionProgram p;
        p.Channel("T").Op(0xFE, static_cast<std::uint8_t>(count));
        // Two bytes of name, two of opcode and count, then two per point. Up to count 65 all
        // claimed points are present, so only the count can cause the refusal. For 255 the fill
        // stops at 65 points to stay within 197 bytes, and the count error must still be the one
        // reported.
        PadTo(p, 2 + 2 + 2 * std::min(count, 65));
        p.Unit("u").SectionEnd().SectionEnd();
        EXPECT_EQ(Run(p), kLLBadTableCount);
    }
    ConversionProgram full;
    full.Channel("T").Op(0xFE, 64);
    // The 130 bytes are opcode and count plus 64 points of two bytes, the largest table accepted.
    PadTo(full, 2 + 130);
    full.Unit("u").SectionEnd().SectionEnd();
    EXPECT_EQ(Run(full), kDeviceOk);
}

TEST_F(LiteLanguageTest, EightTablesFitInEveryRunAndANinthFails) {
    ConversionProgram eight;
    eight.Channel("T");
    // Two equal points make a table constant whatever A is, so A ends up as 7, the value of the
    // last table.
    for (int t = 0; t < 8; ++t) eight.Table({t, t});
    eight.Unit("u").SectionEnd().SectionEnd();
    ASSERT_EQ(Run(eight), kDeviceOk);
    EXPECT_EQ(channels_[0].values[100], 7.0f);
    EXPECT_EQ(Run(eight), kDeviceOk);  // the tables of the previous run are given back

    ConversionProgram nine;
    nine.Channel("T");
    for (int t = 0; t < 9; ++t) nine.Table({t, t});
    nine.Unit("u").SectionEnd().SectionEnd();
    EXPECT_EQ(Run(nine), kLLTooManyTables);
}

TEST_F(LiteLanguageTest, CallsAreCopiedInAndJumpsCountExpandedPositions) {
    // Source: 0 name, 2 call 13, 4 jump, 6 add 100, 9 unit, 11 ends, 13 add 10, 16 return.
    // Expanded: 0 name, 2 add 10, 5 jump, 7 add 100, 10 unit.
    ConversionProgram p;
    // The three bytes of the subroutine replace the two of the call and its return is dropped,
    // which moves the unit from 9 to 10. The jump to 10 therefore skips adding 100, and raw 5
    // gives 5 + 10 = 15.
    p.Channel("T").Op(0xB5, 13).Op(0xB4, 10).Imm(0x8C, 100).Unit("u").SectionEnd().SectionEnd();
    p.Imm(0x8C, 10).Op(0xB6);
    ASSERT_EQ(Run(p), kDeviceOk);
    EXPECT_EQ(channels_[0].values[5], 15.0f);
}

TEST_F(LiteLanguageTest, RepeatedCallsExpandUpToTheNodeArray) {
    // Subroutine k expands to 16 << k no-ops.
    auto program = [](int depth) {
        ConversionProgram p;
        // The target of this call is not known yet; its operand sits at position 3 and is patched
        // once the outermost subroutine is laid down.
        p.Channel("T").Op(0xB5, 0).Unit("u").SectionEnd().SectionEnd();
        std::uint8_t sub = p.Pos();
        for (int i = 0; i < 16; ++i) p.Op(kNoOp);
        p.Op(0xB6);
        for (int k = 1; k <= depth; ++k) {
            const std::uint8_t at = p.Pos();
            // Calling the previous subroutine twice doubles the length: depth 4 gives 16 * 2^4 =
            // 256 no-ops, and depth 12 would give 65536 from a program of only 85 bytes.
            p.Op(0xB5, sub).Op(0xB5, sub).Op(0xB6);
            sub = at;
        }
        p.Patch(3, sub);
        return p;
    };
    ASSERT_EQ(Run(program(4)), kDeviceOk);  // 256 no-ops
    EXPECT_EQ(channels_[0].values[77], 77.0f);
    EXPECT_EQ(Run(program(5)), kLLBadOpcode);  // nodes past 511
    EXPECT_EQ(Run(program(7)), kLLBadOpcode);  // past the 2048-byte buffer
    EXPECT_EQ(Run(program(12)), kLLBadOpcode);
}

TEST_F(LiteLanguageTest, ConditionalJumpsTurnAtZero) {
    // A = j - 100; the jump skips adding 1000, which changes every A, 0 included.
    auto program = [](std::uint8_t jump) {
        ConversionProgram p;
        p.Channel("T").Imm(0x8E, 100).Op(jump, 0);
        // Position of the jump's operand, 6 here, to be filled in when the place after the add is
        // known.
        const std::uint8_t target = p.Pos() - 1;
        // Since C++17 the object expression is evaluated before the arguments, so Pos() is read
        // after the add has been appended and gives 10, the place of the unit. Without calls,
        // source and expanded positions are the same.
        p.Imm(0x8C, 1000).Patch(target, p.Pos()).Unit("u").SectionEnd().SectionEnd();
        return p;
    };
    // 0xBB jumps when A is zero or above, 0xBC when it is below zero. At raw 100, A is 0: 0xBB
    // skips the add and gives 0, while 0xBC does not jump and gives 1000.
    struct {
        std::uint8_t jump;
        int raw;
        float expected;
    } cases[] = {
        {0xBB, 0, 900},  {0xBB, 99, 999}, {0xBB, 100, 0},    {0xBB, 101, 1},    {0xBB, 255, 155},
        {0xBC, 0, -100}, {0xBC, 99, -1},  {0xBC, 100, 1000}, {0xBC, 101, 1001}, {0xBC, 255, 1155},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "opcode 0x" << std::hex << int{c.jump} << std::dec << ", raw " << c.raw);
        ASSERT_EQ(Run(program(c.jump)), kDeviceOk);
        EXPECT_EQ(channels_[0].values[c.raw], c.expected);
    }
}

TEST_F(LiteLanguageTest, Loops) {
    // The operand of 0xB7 is the number of passes up to the matching 0xB8, with 0 meaning 256.
    // From raw 9, three passes adding 10 give 39, and the nested loops add 1 in 2 * 3 passes to
    // give 15.
    struct {
        const char* name;
        std::function<void(ConversionProgram&)> body;
        int raw;
        float expected;
    } cases[] = {
        {"count 0 runs 256 times",
         [](ConversionProgram& p) { p.Op(0x8A).Op(0xB7, 0).Imm(0x8C, 1).Op(0xB8); }, 9, 256},
        {"count 3", [](ConversionProgram& p) { p.Op(0xB7, 3).Imm(0x8C, 10).Op(0xB8); }, 9, 39},
        {"nested",
         [](ConversionProgram& p) { p.Op(0xB7, 2).Op(0xB7, 3).Imm(0x8C, 1).Op(0xB8).Op(0xB8); }, 9,
         15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionProgram p;
        p.Channel("T");
        c.body(p);
        p.Unit("u").SectionEnd().SectionEnd();
        ASSERT_EQ(Run(p), kDeviceOk);
        EXPECT_EQ(channels_[0].values[c.raw], c.expected);
    }
}

TEST_F(LiteLanguageTest, ChannelEndingInsideALoopLeavesNothingBehind) {
    ConversionProgram p;
    // The unit ends the channel before 0xB8 is reached, so every raw byte leaves a loop open. If
    // these were kept they would pile up, and raw 255, the last one, would show it.
    p.Channel("T").Op(0xB7, 5).Unit("u").Op(0xB8).SectionEnd().SectionEnd();
    ASSERT_EQ(Run(p), kDeviceOk);
    EXPECT_EQ(channels_[0].values[255], 255.0f);
}

// Ends the channel and both sections.
void Close(ConversionProgram& p) { p.Unit("u").SectionEnd().SectionEnd(); }

TEST_F(LiteLanguageTest, HostileProgramsAreRefused) {
    using Build = void (*)(ConversionProgram&);
    // Programs that would never end must be refused, not hang. Positions count from offset 50, so
    // a call to 200 means offset 250, beyond the limit of 246. The unterminated text and the
    // missing section end would both find an end mark in the 0xFF bytes from 247 on if reading
    // went too far. In "jump into a text", position 2 is the x of the name.
    const std::pair<const char*, Build> cases[] = {
        {"jump to itself", [](ConversionProgram& p) { Close(p.Channel("T").Op(0xB4, 2)); }},
        {"loop start jumped to again",
         [](ConversionProgram& p) { Close(p.Channel("T").Op(0xB7, 1).Op(0xB4, 2)); }},
        {"loop end without start", [](ConversionProgram& p) { Close(p.Channel("T").Op(0xB8)); }},
        {"return on empty stack", [](ConversionProgram& p) { Close(p.Channel("T").Op(0xB6)); }},
        {"call to itself", [](ConversionProgram& p) { Close(p.Op(0xB5, 0)); }},
        {"call past the header", [](ConversionProgram& p) { Close(p.Channel("T").Op(0xB5, 200)); }},
        // Zeros follow up to offset 246.
        {"unterminated text",
         [](ConversionProgram& p) {
             p.Raw({0x88, 'a', 'b'});
         }},
        {"no second section end",
         [](ConversionProgram& p) { p.Channel("T").Unit("u").SectionEnd(); }},
        {"table past offset 246",
         [](ConversionProgram& p) {
             p.Channel("T");
             PadTo(p, 193);
             p.Raw({0xFE, 2, 0, 1});  // the values would end at offset 248
         }},
        {"register above 15", [](ConversionProgram& p) { Close(p.Channel("T").Op(0x8D, 16)); }},
        {"decimals above 4", [](ConversionProgram& p) { Close(p.Channel("T").Op(0x9A, 5)); }},
        {"jump into a text", [](ConversionProgram& p) { Close(p.Channel("Tx").Op(0xB4, 2)); }},
        {"jump past the program",
         [](ConversionProgram& p) { Close(p.Channel("T").Op(0xB4, 255)); }},
        {"thermistor below zero",
         [](ConversionProgram& p) { Close(p.Channel("T").Imm(0x8E, 1).Op(0x98)); }},
        {"class 13",
         [](ConversionProgram& p) {
             Close(p.Channel("T").Raw({0x81, 0, 0, 0, 0, 0, 0}));
         }},
        {"class 9", [](ConversionProgram& p) { Close(p.Channel("T").Op(0x82, 0)); }},
        {"class 17", [](ConversionProgram& p) { Close(p.Channel("T").Op(0x83, 0)); }},
        {"class 18", [](ConversionProgram& p) { Close(p.Channel("T").Op(0x86, 0)); }},
        {"class 12",
         [](ConversionProgram& p) {
             Close(p.Channel("T").Raw({0xA2, 0, 0, 0, 0}));
         }},
        {"class 10",
         [](ConversionProgram& p) {
             Close(p.Channel("T").Raw({0xB3, 0, 0}));
         }},
    };
    for (const auto& [name, build] : cases) {
        SCOPED_TRACE(name);
        ConversionProgram p;
        build(p);
        EXPECT_EQ(Run(p), kLLBadOpcode);
        // A refusal leaves no partial result, even where the first section was complete, as in the
        // case without a second section end.
        for (const ChannelRecord& record : channels_) EXPECT_FALSE(record.values);
    }
}

TEST_F(LiteLanguageTest, OnlyOpcodesThatUseARegisterAreBoundToSixteenRegisters) {
    for (const std::uint8_t op : {0x8D, 0x8F, 0x91, 0x93, 0x95, 0x97}) {
        SCOPED_TRACE(op);
        ConversionProgram beyond;
        // 16 is the first number beyond registers 0 to 15; below, the same opcodes accept 15.
        Close(beyond.Channel("T").Op(op, 16));
        EXPECT_EQ(Run(beyond), kLLBadOpcode);
        ConversionProgram last;
        Close(last.Channel("T").Op(op, 15));
        EXPECT_EQ(Run(last), kDeviceOk);
    }
    // Two-byte opcodes without effect: their operand is no register number.
    for (const std::uint8_t op : {0xCB, 0x80, 0x9E, 0xA1, 0xC8, 0xC9, 0xA9, 0xAA, 0xA8, 0x50}) {
        SCOPED_TRACE(op);
        ConversionProgram p;
        // 68 would be refused as a register number; here the run succeeds and raw 200 comes out
        // unchanged.
        Close(p.Channel("T").Op(op, 68));
        ASSERT_EQ(Run(p), kDeviceOk);
        EXPECT_EQ(channels_[0].values[200], 200.0f);
    }
}

TEST_F(LiteLanguageTest, ProgramMayContinueUpToOffset246) {
    ConversionProgram p;
    p.Channel("T").Unit("u").SectionEnd();
    // Fills up to index 195, so the closing section end lands on index 196, the last of the 197
    // usable bytes.
    PadTo(p, 196);
    p.SectionEnd();  // offset 246
    EXPECT_EQ(Run(p), kDeviceOk);
    EXPECT_EQ(channels_[0].values[3], 3.0f);
}

}  // namespace
}  // namespace pallix
