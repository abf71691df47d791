/*
 * Checks the text class LString: empty forms, deep copies, assignment and self-assignment. Texts
 * are compared through the conversion to a C string, and buffer identity through the address that
 * Text() returns.
 */
#include <gtest/gtest.h>

#include "datamodel/LString.h"

namespace pallix {
namespace {

TEST(LStringTest, EmptyIsAnEmptyTextNeverNull) {
    for (const LString& s : {LString(), LString(nullptr), LString("")}) {
        EXPECT_EQ(s.GetLength(), 0u);
        ASSERT_NE(s.Text(), nullptr);
        EXPECT_STREQ(s.Text(), "");
    }
}

TEST(LStringTest, CopiesAreDeep) {
    char source[] = "Temperature";
    LString s(source);
    // Changing the source afterwards shows that s holds its own characters.
    source[0] = 'X';
    EXPECT_STREQ(s, "Temperature");
    EXPECT_EQ(s.GetLength(), 11u);

    const LString copy(s);
    EXPECT_STREQ(copy, "Temperature");
    EXPECT_NE(copy.Text(), s.Text());
}

TEST(LStringTest, AssignmentReusesTheBufferOnlyForEqualLengths) {
    LString target("abc");
    // Kept only as an address to compare, not to read: assigning "longer" goes from 3 to 6
    // characters and may free this buffer.
    const char* buffer = target.Text();

    target = LString("xyz");
    EXPECT_EQ(target.Text(), buffer);
    EXPECT_STREQ(target, "xyz");

    target = LString("longer");
    EXPECT_NE(target.Text(), buffer);
    EXPECT_STREQ(target, "longer");
    EXPECT_EQ(target.GetLength(), 6u);

    target = LString();
    EXPECT_STREQ(target, "");
    EXPECT_EQ(target.GetLength(), 0u);
}

TEST(LStringTest, SelfAssignmentKeepsTheText) {
    LString s("unit");
    const LString& same = s;
    s = same;
    EXPECT_STREQ(s, "unit");
    EXPECT_EQ(s.GetLength(), 4u);
}

}  // namespace
}  // namespace pallix
