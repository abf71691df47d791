/*
 * Checks MeasArray, an array of measurement descriptors sized at construction, and the text
 * Describe builds from one: name, units in brackets and, if present, channels. Name and units are
 * limited to 63 characters by their setters, but the fields can also be written directly, so
 * Describe must not rely on a closing zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/MeasArray.h"

namespace pallix {
namespace {

TEST(MeasArrayTest, NewDescriptorsAreEmptyAndHidden) {
    const MeasArray array(3);
    ASSERT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.CountShown(), 0);
    for (std::uint16_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(array[i].name.data(), "");
        EXPECT_EQ(array[i].propCode, 0u);
        // The brackets stay even when name and units are both empty.
        EXPECT_EQ(array.Describe(i), " ()");
    }
    EXPECT_EQ(MeasArray(0).GetCount(), 0);
}

TEST(MeasArrayTest, DescribeAddsChannelsOnlyWhenThereAreSome) {
    MeasArray array(2);
    array[0].SetName("Temperature");
    array[0].SetUnits("*F");
    array[1].SetName("Dew Point");
    array[1].SetUnits("*C");
    array[1].SetChannels("1 *2 ");
    EXPECT_EQ(array.Describe(0), "Temperature (*F)");
    EXPECT_EQ(array.Describe(1), "Dew Point (*C)  Chans: 1 *2 ");
    // Each call gives its own text; an earlier one is not overwritten.
    const std::string first = array.Describe(0);
    array.Describe(1);
    EXPECT_EQ(first, "Temperature (*F)");
}

TEST(MeasArrayTest, DescribeBeyondTheArrayIsEmpty) {
    const MeasArray array(1);
    // Index 1 is the first one past a single descriptor, and 65535 is the largest 16-bit index.
    EXPECT_EQ(array.Describe(1), "");
    EXPECT_EQ(array.Describe(65535), "");
}

TEST(MeasArrayTest, TextsAreCutToSixtyThreeCharacters) {
    MeasArray array(1);
    const std::string longName(100, 'n');
    array[0].SetName(longName.c_str());
    // A null text counts as empty, which gives the " ()" below.
    array[0].SetUnits(nullptr);
    EXPECT_EQ(std::string(array[0].name.data()), std::string(63, 'n'));
    EXPECT_EQ(array.Describe(0), std::string(63, 'n') + " ()");

    // A field written directly to its end without a zero is still read within bounds.
    array[0].units.fill('u');
    EXPECT_EQ(array.Describe(0), std::string(63, 'n') + " (" + std::string(64, 'u') + ")");
}

TEST(MeasArrayTest, CountShownCountsAnyNonZeroFlag) {
    MeasArray array(4);
    array[0].shown = 1;
    // Any bit counts as shown, not just the value 1.
    array[2].shown = 0x80;
    EXPECT_EQ(array.CountShown(), 2);
    array[0].shown = 0;
    EXPECT_EQ(array.CountShown(), 1);
}

}  // namespace
}  // namespace pallix
