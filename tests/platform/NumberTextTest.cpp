#include <gtest/gtest.h>

#include <string>

#include "platform/NumberText.h"
#include "tests/support/CommaLocale.h"

namespace pallix::platform {
namespace {

// Axis labels, tag values and readings are written with the default: six significant
// digits, as "%g" writes them, so a whole 123456 keeps every digit and one more goes to
// an exponent.
TEST(NumberText, GeneralTextWritesSixSignificantDigitsUnlessTold) {
    const struct {
        double value;
        int precision;  // 0: the default
        const char* text;
    } cases[] = {
        {123456.0, 0, "123456"},
        {1234567.0, 0, "1.23457e+06"},
        {-12.34567, 0, "-12.3457"},
        {0.0001, 0, "0.0001"},
        {0.00001, 0, "1e-05"},
        {2.5, 0, "2.5"},
        {0.0, 0, "0"},
        {0.1, 15, "0.1"},
        {static_cast<double>(0.1f), 9, "0.100000001"},
        {1234.5, 3, "1.23e+03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.precision ? GeneralText(c.value, c.precision) : GeneralText(c.value), c.text);
    }
}

TEST(NumberText, FixedTextWritesTheDecimalsAsked) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {100.0, 2, "100.00"}, {3.14159, 3, "3.142"}, {1.25, 1, "1.2"},
        {-7.5, 0, "-8"},      {0.05, 0, "0"},        {-40.0, 1, "-40.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FixedText(c.value, c.decimals), c.text);
    }
}

// The callers put in the user's separator themselves; the process's locale must not.
TEST(NumberText, APointWhateverTheProcessLocale) {
    test::CommaLocale locale;
    ASSERT_TRUE(locale.Active());
    EXPECT_EQ(GeneralText(1234.5), "1234.5");
    EXPECT_EQ(FixedText(-0.25, 2), "-0.25");
}

}  // namespace
}  // namespace pallix::platform
