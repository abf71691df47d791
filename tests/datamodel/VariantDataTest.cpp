/*
 * Exercises CVariantData, a name and a value held under a numeric type code, through construction,
 * comparison, copying and clearing. Make and MakeText build values with exact lengths, while tests
 * of partial or excessive lengths call the constructor directly. Many expected results are
 * themselves values built this way and compared with IsEqual, so the copy, set and clear tests
 * lean on the equality tests. RefusesSet adds a subclass whose Set does nothing, to show that
 * copying works without it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "datamodel/VariantData.h"

namespace pallix {
namespace {

// Reads up to the first zero byte, so it fits the text types 2 and 3, whose stored text must end
// in a terminator that GetDataSize does not count. A value without data must not come here, since
// a std::string cannot be made from a null pointer.
std::string Text(const CVariantData& v) { return static_cast<const char*>(v.GetData()); }

// The byte count comes from T, so T has to have the width of the type code: std::int16_t for code
// 4, double for 11. Callers name T because a plain literal would deduce int and pass four bytes
// whatever the code.
template <typename T>
CVariantData Make(std::uint32_t type, const char* name, T value) {
    return CVariantData(type, name, static_cast<std::uint32_t>(std::strlen(name)), &value,
                        sizeof value);
}

// Passes the length without the terminator, so "abc" must come back with a data size of 3.
CVariantData MakeText(std::uint32_t type, const char* name, const char* text) {
    return CVariantData(type, name, static_cast<std::uint32_t>(std::strlen(name)), text,
                        static_cast<std::uint32_t>(std::strlen(text)));
}

TEST(VariantDataTest, EmptyValueHasNoTypeNameOrData) {
    CVariantData v;
    EXPECT_EQ(v.GetType(), 0u);
    EXPECT_STREQ(v.GetName(), "");
    EXPECT_EQ(v.GetDataSize(), 0u);
    EXPECT_EQ(v.GetData(), nullptr);
}

// Each fixed-size type copies exactly its width from a source of exactly that width,
// so the sanitizer catches a copy of the wrong size.
TEST(VariantDataTest, FixedTypesKeepTheirWidth) {
    const struct {
        std::uint32_t type;
        std::size_t width;
    } cases[] = {{4, 2},  {5, 2},  {6, 4},  {7, 4},  {10, 4}, {11, 8}, {12, 8}, {13, 1},
                 {14, 1}, {15, 1}, {16, 4}, {17, 4}, {18, 4}, {19, 8}, {20, 8}, {21, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<std::uint8_t> source(c.width);
        // Distinct bytes, 0xA0 to 0xA7 for a width of 8, make a shifted or reordered copy show up
        // in the comparison.
        for (std::size_t i = 0; i < c.width; ++i) source[i] = static_cast<std::uint8_t>(0xA0 + i);
        CVariantData v(c.type, "x", 1, source.data(), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(v.GetType(), c.type);
        ASSERT_NE(v.GetData(), nullptr);
        EXPECT_EQ(std::memcmp(v.GetData(), source.data(), c.width), 0);
    }
}

TEST(VariantDataTest, UnknownTypesKeepNoValue) {
    const std::uint32_t value = 42;
    // These codes have no fixed width in the table above: the code itself is remembered, yet the
    // four bytes offered with it are dropped.
    for (std::uint32_t type : {0u, 22u, 1000u}) {
        CVariantData v(type, "x", 1, &value, sizeof value);
        EXPECT_EQ(v.GetType(), type);
        EXPECT_EQ(v.GetData(), nullptr);
    }
}

TEST(VariantDataTest, RawBytesKeepDataSizeBytesIncludingZeros) {
    const std::uint8_t bytes[] = {0x07, 0x00, 0xFF};
    CVariantData v(1, "Blob", 4, bytes, sizeof bytes);
    // The zero in the middle must not end the value as it would end a text.
    EXPECT_EQ(v.GetDataSize(), 3u);
    EXPECT_EQ(std::memcmp(v.GetData(), bytes, sizeof bytes), 0);
}

TEST(VariantDataTest, ShorterLengthsKeepOnlyThePrefix) {
    // Keeps 6 of the name's 13 characters and 3 of the text's 6. Both prefixes need a terminator
    // added, because the sources have none at those places.
    CVariantData v(3, "Serial Number", 6, "Logger", 3);
    EXPECT_STREQ(v.GetName(), "Serial");
    EXPECT_EQ(v.GetDataSize(), 3u);
    EXPECT_EQ(Text(v), "Log");
}

// Stated lengths beyond the texts: only the texts themselves are read and kept. The
// sources are heap buffers of exactly their size so that an over-read is caught.
TEST(VariantDataTest, LongerLengthsStopAtTheSourcesEnd) {
    const std::vector<char> name = {'I', 'D', '\0'};
    const std::vector<char> text = {'a', 'b', 'c', '\0'};
    for (std::uint32_t type : {2u, 3u}) {
        CVariantData v(type, name.data(), 64, text.data(), 100);
        EXPECT_STREQ(v.GetName(), "ID");
        EXPECT_EQ(v.GetDataSize(), 3u);
        EXPECT_EQ(Text(v), "abc");
        // Equality with a value built from exact lengths shows that the stated 64 and 100 leave no
        // trace in what is stored.
        EXPECT_TRUE(v.IsEqual(MakeText(type, "ID", "abc")));
    }
}

TEST(VariantDataTest, SameValueFollowsTheTypesEquality) {
    const std::uint8_t twoBytes[] = {1, 2};
    const std::uint8_t threeBytes[] = {1, 2, 0};
    // All names are "n", so one expected result serves both IsSameValue and IsEqual. Floating
    // types compare as numbers: 0.0 equals -0.0 despite different bits, and NaN differs from
    // itself. Type 13 compares its byte, so 1 and 2 differ though both are nonzero. Code 99 keeps
    // no value, which leaves 1 and 2 nothing to differ in.
    const struct {
        const char* what;
        CVariantData a, b;
        bool same;
    } cases[] = {
        {"same int32", Make<std::int32_t>(6, "n", 5), Make<std::int32_t>(6, "n", 5), true},
        {"types 6 and 8", Make<std::int32_t>(6, "n", 5), Make<std::int32_t>(8, "n", 5), false},
        {"different uint16", Make<std::uint16_t>(5, "n", 1), Make<std::uint16_t>(5, "n", 2), false},
        {"float zeros", Make<float>(10, "n", 0.0f), Make<float>(10, "n", -0.0f), true},
        {"double zeros", Make<double>(11, "n", 0.0), Make<double>(11, "n", -0.0), true},
        {"double NaN", Make<double>(19, "n", NAN), Make<double>(19, "n", NAN), false},
        {"booleans by byte", Make<std::uint8_t>(13, "n", 1), Make<std::uint8_t>(13, "n", 2), false},
        {"raw sizes differ", CVariantData(1, "n", 1, twoBytes, 2),
         CVariantData(1, "n", 1, threeBytes, 3), false},
        {"texts differ", MakeText(2, "n", "abc"), MakeText(2, "n", "abd"), false},
        {"unknown code", Make<std::int32_t>(99, "n", 1), Make<std::int32_t>(99, "n", 2), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CVariantData::IsSameValue(c.a, c.b), c.same) << c.what;
        EXPECT_EQ(c.a.IsEqual(c.b), c.same) << c.what;
    }
}

TEST(VariantDataTest, EqualNeedsTheSameName) {
    EXPECT_FALSE(
        Make<std::int32_t>(6, "Interval", 5).IsEqual(Make<std::int32_t>(6, "interval", 5)));
    // A name that is a prefix of the other is still a different name, so comparing over the
    // shorter length would not do.
    EXPECT_FALSE(Make<std::int32_t>(6, "Interval", 5).IsEqual(Make<std::int32_t>(6, "Interva", 5)));
}

TEST(VariantDataTest, CopiesAreDeepAndIndependent) {
    CVariantData original = MakeText(2, "Title", "first");
    CVariantData copy(original);
    CVariantData assigned;
    assigned = original;
    // Changing the original after both copies exist would show through in them if a buffer were
    // shared.
    original.Set(2, "Other", 5, "second", 6);

    for (const CVariantData* v : {&copy, &assigned}) {
        EXPECT_STREQ(v->GetName(), "Title");
        EXPECT_EQ(Text(*v), "first");
        EXPECT_NE(v->GetName(), original.GetName());
        EXPECT_NE(v->GetData(), original.GetData());
    }
}

TEST(VariantDataTest, AssignCopiesEverythingAndSurvivesSelf) {
    CVariantData source = MakeText(3, "Model", "Lite 5");
    // Starting from another type and a shorter value forces Assign to replace type, name and
    // storage together.
    CVariantData target = Make<std::int16_t>(4, "x", -3);
    target.Assign(source);
    EXPECT_TRUE(target.IsEqual(source));

    // Releasing the old text before copying would destroy the source here, as both are the same
    // object.
    target.Assign(target);
    EXPECT_STREQ(target.GetName(), "Model");
    EXPECT_EQ(Text(target), "Lite 5");
}

TEST(VariantDataTest, SetNameAndSetDataChangeOnlyTheirPart) {
    CVariantData v = Make<std::uint32_t>(7, "Count", 12);
    v.SetName("Samples");
    EXPECT_STREQ(v.GetName(), "Samples");
    // IsSameValue ignores names, so the empty name on the right does not matter.
    EXPECT_TRUE(CVariantData::IsSameValue(v, Make<std::uint32_t>(7, "", 12)));

    const double seconds = 90.5;
    // The type goes from 7 to 20 and the width from 4 to 8 bytes, so the old storage is too small
    // for the new value.
    EXPECT_TRUE(v.SetData(20, &seconds, sizeof seconds));
    EXPECT_STREQ(v.GetName(), "Samples");
    EXPECT_TRUE(v.IsEqual(Make<double>(20, "Samples", 90.5)));
}

TEST(VariantDataTest, ClearLeavesAUsableEmptyValue) {
    CVariantData v = MakeText(2, "Name", "text");
    v.Clear();
    EXPECT_TRUE(v.IsEqual(CVariantData()));
    EXPECT_EQ(v.GetData(), nullptr);
    v.Set(6, "n", 1, nullptr, 4);  // a missing value is kept as zero
    EXPECT_TRUE(v.IsEqual(Make<std::int32_t>(6, "n", 0)));
}

// Series nodes refuse Set and store through the base; copies must not depend on Set.
class RefusesSet : public CVariantData {
  public:
    using CVariantData::CVariantData;
    bool Set(std::uint32_t, const char*, std::uint32_t, const void*, std::uint32_t) override {
        return false;
    }
    void Store(const char* name, std::int32_t value) {
        // The qualified call bypasses the override above; an unqualified one would reach the
        // refusing version and store nothing.
        CVariantData::Set(6, name, static_cast<std::uint32_t>(std::strlen(name)), &value,
                          sizeof value);
    }
};

TEST(VariantDataTest, DerivedClassThatRefusesSetStillCopies) {
    RefusesSet node;
    node.Store("Level", 2);
    EXPECT_FALSE(node.Set(6, "Other", 5, nullptr, 4));
    EXPECT_STREQ(node.GetName(), "Level");

    RefusesSet copy(node);
    RefusesSet assigned;
    // Assignment is the critical case: a virtual Set called from it would reach the refusing
    // override and leave the target empty, whereas during base construction the base's own Set
    // would still run.
    assigned = node;
    EXPECT_TRUE(copy.IsEqual(node));
    EXPECT_TRUE(assigned.IsEqual(node));
}

}  // namespace
}  // namespace pallix
