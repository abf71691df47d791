/*
 * Checks how attribute values turn into text, copy and match patterns, and how trees of them are
 * walked and printed. Make builds the values, with MakeValue and MakeText working out the size,
 * and the tests compare what the getters return with literal text. Larger sets of cases are tables
 * run in one loop, where SCOPED_TRACE helps to tell which row failed. The tree tests put the same
 * values into nodes: SmallTree builds a fixed tree and Walk collects its labels in visiting order.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "datamodel/NAryTree.h"
#include "datamodel/SeriesHeritageData.h"
#include "datamodel/SeriesHeritageText.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using H = CSeriesHeritageData;

// Level is fixed at 1, so the tree dump shows level 1 throughout. The name must be zero-terminated
// because strlen measures it; the value is raw bytes counted by size, and may be null with size 0.
H Make(std::int32_t category, std::int32_t code, std::uint32_t type, const char* name,
       const void* value, std::uint32_t size, std::uint32_t flags = 1) {
    return H(category, code, 1, type, name, static_cast<std::uint32_t>(std::strlen(name)), value,
             size, flags);
}

template <typename T>
H MakeValue(std::uint32_t type, T value) {
    // The size is that of T, so T has to fit the type code. The parameter is gone after the
    // return, so the tests count on H keeping its own copy of the bytes.
    return Make(3, 0, type, "x", &value, sizeof value);
}

H MakeText(std::int32_t category, std::int32_t code, const char* name, const char* text,
           std::uint32_t flags = 1) {
    // The size leaves out the ending zero: "Vexo 8K" is passed as 7 bytes, and an empty text as 0.
    return Make(category, code, 3, name, text, static_cast<std::uint32_t>(std::strlen(text)),
                flags);
}

TEST(SeriesHeritageTest, ValueTextByType) {
    const std::uint8_t twoBytes[] = {1, 2};
    const std::uint8_t oneByte = 0x07;
    // Type 20 takes seconds and type 21 half seconds, so 3.5 and 7 give the same text. A quarter
    // second rounds up: 172800.25 is 345600.5 halves, taken as 345601, which shows 2 Days
    // 00:00:00.5. For types 13 to 15 a byte need not be 1 to count as true: 2 gives On and 9 gives
    // 1.
    const struct {
        H value;
        const char* text;
    } cases[] = {
        {Make(3, 0, 1, "x", &oneByte, 1), "[0x07]"},
        {Make(3, 0, 1, "x", twoBytes, 2), "[Binary Object]"},
        {Make(3, 0, 2, "x", "abc", 3), "abc"},
        {MakeText(3, 0, "x", "Vexo 8K"), "Vexo 8K"},
        {MakeValue<std::int16_t>(4, -5), "-5"},
        {MakeValue<std::uint16_t>(5, 65535), "65535"},
        {MakeValue<std::int32_t>(6, -7), "-7"},
        {MakeValue<std::uint32_t>(7, 4000000000u), "4000000000"},
        {MakeValue<std::int32_t>(8, std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {MakeValue<std::uint32_t>(9, 4294967295u), "4294967295"},
        {MakeValue<float>(10, 2.5f), "2.50"},
        // Rounded from the exact binary value, as printf rounds: 1.005 is 1.00499...
        {MakeValue<double>(11, 1.005), "1.00"},
        {MakeValue<double>(12, -1234.567), "-1234.57"},
        {MakeValue<std::uint8_t>(13, 1), "Yes"},
        {MakeValue<std::uint8_t>(13, 0), "No"},
        {MakeValue<std::uint8_t>(14, 2), "On"},
        {MakeValue<std::uint8_t>(14, 0), "Off"},
        {MakeValue<std::uint8_t>(15, 9), "1"},
        {MakeValue<std::uint8_t>(15, 0), "0"},
        {MakeValue<std::int32_t>(16, -3), "-3"},
        {MakeValue<std::uint32_t>(18, 3000000000u), "3000000000"},
        {MakeValue<double>(20, 3.5), "00:00:03.5"},
        {MakeValue<double>(20, 90061.0), "1 Day 01:01:01.0"},
        {MakeValue<double>(20, 172800.25), "2 Days 00:00:00.5"},
        {MakeValue<std::uint32_t>(21, 7), "00:00:03.5"},
        {MakeValue<std::uint32_t>(22, 7), ""},
        {H(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.GetType());
        EXPECT_EQ(c.value.GetValueText(), c.text);
    }
}

TEST(SeriesHeritageTest, TimesInLocalTime) {
    test::TzGuard tz(test::kEastern);
    // 1610712000 and 1625140800 are both 12:00 UTC, so five hours come off in January and four in
    // July. 2147483748 is 2^31 + 100, more than a signed 32-bit count holds; it is 03:15:48 UTC on
    // January 19, still the 18th here. NaN gives empty text.
    const struct {
        H value;
        const char* text;
    } cases[] = {
        {MakeValue<std::uint32_t>(17, 1610712000u), "01/15/21 07:00:00"},  // EST
        {MakeValue<std::uint32_t>(17, 1625140800u), "07/01/21 08:00:00"},  // EDT
        // Launch times keep reading right past 2038.
        {MakeValue<std::uint32_t>(17, 2147483748u), "01/18/38 22:15:48"},
        {MakeValue<double>(19, 1625140800.5), "07/01/21 08:00:00.5"},
        {MakeValue<double>(19, 1625140800.0), "07/01/21 08:00:00.0"},
        {MakeValue<double>(19, std::numeric_limits<double>::quiet_NaN()), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.GetValueText(), c.text);
    }
}

TEST(SeriesHeritageTest, DurationText) {
    EXPECT_EQ(DurationText(0), "00:00:00.0");
    EXPECT_EQ(DurationText(7), "00:00:03.5");
    EXPECT_EQ(DurationText(2 * 86400 + 1), "1 Day 00:00:00.5");
    EXPECT_EQ(DurationText(2 * 86400 * 3 + 2 * 3661), "3 Days 01:01:01.0");
    // The argument counts half seconds, so 4294967295 is 2147483647.5 seconds. 24855 days use up
    // 2147472000 of them, and the remaining 11647.5 are 03:14:07.5.
    EXPECT_EQ(DurationText(std::numeric_limits<std::uint32_t>::max()), "24855 Days 03:14:07.5");
}

// A span that is negative or too long for a duration code shows the nearest one.
TEST(SeriesHeritageTest, DurationsBeyondTheCodesRange) {
    EXPECT_EQ(MakeValue<double>(20, -5.0).GetValueText(), "00:00:00.0");
    // Converting a double this large to a 32-bit unsigned integer is undefined in C++, so the
    // limit has to apply before the conversion.
    EXPECT_EQ(MakeValue<double>(20, 1e300).GetValueText(), "24855 Days 03:14:07.5");
}

TEST(SeriesHeritageTest, NumbersIgnoreTheProcessLocale) {
    std::string text, durations;
    {
        test::CommaLocale comma;
        // Without this check the test could pass where the comma locale is not available, having
        // proved nothing.
        ASSERT_TRUE(comma.Active());
        text = MakeValue<double>(11, 3.25).GetValueText();
        durations = MakeValue<double>(20, 3.5).GetValueText();
    }
    EXPECT_EQ(text, "3.25");
    EXPECT_EQ(durations, "00:00:03.5");
}

TEST(SeriesHeritageTest, TextJoinsLabelAndValue) {
    const std::uint32_t points = 42;
    const H v = Make(3, 7, 9, "Points Used", &points, sizeof points);
    EXPECT_STREQ(v.GetLabel(), "Points Used");
    EXPECT_EQ(v.GetText(), "Points Used: 42");
}

TEST(SeriesHeritageTest, SetIsRefusedSetHeritageAndAssignCopyEverything) {
    const std::uint32_t points = 42;
    H v = Make(3, 7, 9, "Points Used", &points, sizeof points);
    CVariantData& base = v;
    EXPECT_FALSE(base.Set(3, "Other", 5, "zz", 2));
    EXPECT_STREQ(v.GetName(), "Points Used");
    EXPECT_EQ(v.GetValueText(), "42");

    // A plain value carries no attributes: assigning it changes nothing.
    base.Assign(CVariantData(3, "Other", 5, "zz", 2));
    EXPECT_EQ(v.GetText(), "Points Used: 42");

    const H heading = MakeText(4, 1, "Hidden", "Internal info", 0x40);
    // This argument does carry attributes, so they are all taken over: category 3 becomes 4, code
    // 7 becomes 1 and flags 1 become 0x40.
    base.Assign(heading);
    EXPECT_EQ(v.GetText(), "Hidden: Internal info");
    EXPECT_EQ(v.GetCategory(), 4);
    EXPECT_EQ(v.GetItemCode(), 1);
    EXPECT_EQ(v.GetFlags(), 0x40u);

    const H copy(v);
    EXPECT_EQ(copy.GetText(), "Hidden: Internal info");
    EXPECT_EQ(copy.GetCategory(), 4);
    EXPECT_EQ(copy.GetItemCode(), 1);
    EXPECT_EQ(copy.GetLevel(), 1);
    EXPECT_EQ(copy.GetFlags(), 0x40u);
}

TEST(SeriesHeritageTest, PatternMatch) {
    const std::uint32_t points = 42, other = 43;
    const H item = Make(3, 7, 9, "Points Used", &points, sizeof points);
    const H heading = MakeText(4, 0, "Stats", "Calculated from the series");
    // The pattern's own flags choose the mode, which decides what is compared: 0x10 finds code 7
    // although category, type and name differ. Both values have flags 1, so the rows with 0x02 and
    // 0x04, where flags count, fail. 0x10000001 contains the 0x01 bit yet matches neither value,
    // so modes are not tested bit by bit.
    const struct {
        const char* what;
        H pattern;
        bool matchesItem;
        bool matchesHeading;
    } cases[] = {
        {"headings", MakeText(4, 0, "", "", 0x08), false, true},
        {"everything alike", Make(3, 7, 9, "Points Used", &points, 4, 0x01), true, false},
        {"another value", Make(3, 7, 9, "Points Used", &other, 4, 0x01), false, false},
        {"name differs in case", Make(3, 7, 9, "Points used", &points, 4, 0x01), false, false},
        {"another category", Make(4, 7, 9, "Points Used", &points, 4, 0x01), false, false},
        {"alike but flags differ", Make(3, 7, 9, "Points Used", &points, 4, 0x02), false, false},
        {"flags", MakeText(0, 0, "", "", 0x04), false, false},
        {"item code", Make(0, 7, 0, "", nullptr, 0, 0x10), true, false},
        {"type", Make(0, 0, 3, "", "", 0, 0x20), false, true},
        {"name", MakeText(0, 0, "Stats", "", 0x40), false, true},
        {"value under any name", Make(0, 0, 9, "n", &points, 4, 0x80), true, false},
        {"no mode", Make(3, 7, 9, "Points Used", &points, 4, 0x00), false, false},
        {"mode out of range", Make(3, 7, 9, "Points Used", &points, 4, 0x10000001), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(item.MatchesPattern(c.pattern), c.matchesItem);
        EXPECT_EQ(heading.MatchesPattern(c.pattern), c.matchesHeading);
        EXPECT_EQ(static_cast<const CVariantData&>(item).IsEqual(c.pattern), c.matchesItem);
    }

    // Mode 2 compares the value's own flags with the mode.
    const H flagged = Make(3, 7, 9, "Points Used", &points, sizeof points, 0x02);
    EXPECT_TRUE(flagged.MatchesPattern(Make(3, 7, 9, "Points Used", &points, 4, 0x02)));
    const H four = MakeText(3, 0, "x", "", 0x04);
    EXPECT_TRUE(four.MatchesPattern(MakeText(0, 0, "", "", 0x04)));
}

// root
//   a
//     a1
//     a2
//   b
//     b1
std::unique_ptr<CNAryNode> SmallTree() {
    auto root = std::make_unique<CNAryNode>(MakeText(0, 0, "root", ""));
    // AddChild returns the new node, so children can be added through a reference, or by chaining
    // as for b1.
    CNAryNode& a = root->AddChild(MakeText(4, 0, "a", "A"));
    a.AddChild(MakeText(3, 1, "a1", "1"));
    a.AddChild(MakeText(3, 2, "a2", "2"));
    root->AddChild(MakeText(4, 0, "b", "B")).AddChild(MakeText(3, 3, "b1", "3"));
    return root;
}

std::vector<std::string> Walk(CNAryTree& tree) {
    std::vector<std::string> names;
    tree.StartWalk();
    while (CNAryNode* node = tree.NextNode()) names.push_back(node->GetValue().GetLabel());
    return names;
}

TEST(NAryTreeTest, WalkVisitsEachNodeBeforeItsChildrenInOrder) {
    CNAryTree tree(SmallTree());
    const std::vector<std::string> order = {"root", "a", "a1", "a2", "b", "b1"};
    EXPECT_EQ(Walk(tree), order);
    EXPECT_EQ(tree.NextNode(), nullptr);
    // A new walk starts over, also after one left half-way.
    tree.StartWalk();
    tree.NextNode();
    EXPECT_EQ(Walk(tree), order);
}

TEST(NAryTreeTest, TreeOverABorrowedRoot) {
    CNAryNode root(MakeText(0, 0, "only", ""));
    {
        // Given a reference, the tree only borrows its root, while a unique_ptr hands the root
        // over. The inner block destroys the tree before the label is read again.
        CNAryTree tree(root);
        EXPECT_EQ(Walk(tree), std::vector<std::string>{"only"});
    }
    EXPECT_STREQ(root.GetValue().GetLabel(), "only");  // still alive
    CNAryTree empty(std::unique_ptr<CNAryNode>{});
    empty.StartWalk();
    EXPECT_EQ(empty.NextNode(), nullptr);
}

TEST(NAryTreeTest, NodesOwnCopiesAndMatchPatterns) {
    H value = MakeText(4, 0, "Stats", "Calculated from the series");
    CNAryNode node(value);
    CNAryNode& child = node.AddChild(value);
    // Both nodes were made from value before this change and still read Stats, so each holds its
    // own copy. value is now in category 3, so a node made from it below fails the heading
    // pattern.
    value.CopyFrom(MakeText(3, 0, "changed", ""));
    EXPECT_STREQ(node.GetValue().GetLabel(), "Stats");
    EXPECT_STREQ(child.GetValue().GetLabel(), "Stats");

    const CNAryNode headings(MakeText(4, 0, "", "", 0x08));
    EXPECT_TRUE(child.Matches(headings));
    EXPECT_FALSE(CNAryNode(value).Matches(headings));
}

TEST(NAryTreeTest, DescribeTreeIndentsChildren) {
    // Each depth adds two spaces. The root's empty value leaves three spaces before its bracket:
    // one after the colon and two ahead of the bracket.
    EXPECT_EQ(DescribeTree(*SmallTree()),
              "root:   [category 0, code 0, level 1, type 3]\n"
              "  a: A  [category 4, code 0, level 1, type 3]\n"
              "    a1: 1  [category 3, code 1, level 1, type 3]\n"
              "    a2: 2  [category 3, code 2, level 1, type 3]\n"
              "  b: B  [category 4, code 0, level 1, type 3]\n"
              "    b1: 3  [category 3, code 3, level 1, type 3]\n");
}

}  // namespace
}  // namespace pallix
