// The tagged image builder against bytes worked out by hand, so that the reader's tests
// rest on fixtures that are right in their own terms.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/TaggedImage.h"

namespace pallix {
namespace {

using test::TaggedImage;
using test::TaggedSensor;
using Bytes = std::vector<std::uint8_t>;

// The range is not checked: offset + count must stay within the image, or the iterators run past
// its end. Tests that slice near the end of a short image assert its size first.
Bytes Slice(const Bytes& image, std::size_t offset, std::size_t count) {
    return Bytes(image.begin() + static_cast<std::ptrdiff_t>(offset),
                 image.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// Sets the width alone; the other fields keep the defaults of TaggedSensor.
TaggedSensor Sensor(std::uint8_t bitWidth) {
    TaggedSensor sensor;
    sensor.bitWidth = bitWidth;
    return sensor;
}

// The top bits of the first byte give the length: 0 for one byte, 10 for two, 11 for three, and
// the rest is the value, high byte first. So 262, 0x106, becomes 0x8106. The cases sit on both
// sides of each limit, 127/128 and 16383/16384. 255 stands apart: it is the single byte FF, not 80
// FF.
TEST(TaggedImageTest, NumbersTakeTheirShortestForm) {
    const struct {
        std::uint32_t value;
        Bytes bytes;
    } cases[] = {
        {52, {0x34}},  {127, {0x7F}},       {128, {0x80, 0x80}},   {200, {0x80, 0xC8}},
        {255, {0xFF}}, {262, {0x81, 0x06}}, {16383, {0xBF, 0xFF}}, {16384, {0xC0, 0x40, 0x00}},
    };
    for (const auto& c : cases) EXPECT_EQ(TaggedImage::Number(c.value), c.bytes) << c.value;
}

TEST(TaggedImageTest, TinyImageIsMagicTagsDirectoryAndTerminator) {
    const Bytes image = TaggedImage::Bare()
                            .TagNumber(6, 1, 1)
                            .TagNumber(300, 7, 1)
                            .Filler()
                            .Interval(60)
                            .WrapOn(false)
                            .Build();
    // Tag 30 carries no ids of its own: its bytes are cut up by the id and length pairs of tag 29,
    // in the same order. Here 00 3C is the interval of 60 and the last 00 is the wrap flag.
    const Bytes header = {
        'V',  'E',  'X',  'O',               // magic
        0x06, 0x01, 0x01,                    // tag 6: 1 KB
        0x81, 0x2C, 0x01, 0x07,              // tag 300 in two bytes
        0x00,                                // filler
        0x1D, 0x04, 0x15, 0x02, 0x12, 0x01,  // tag 29: 21 of 2 bytes, 18 of 1
        0x1E, 0x03, 0x00, 0x3C, 0x00,        // tag 30: their data
        0xFF, 0xFF,                          // terminator
    };
    ASSERT_EQ(image.size(), 1024u);
    EXPECT_EQ(Slice(image, 0, header.size()), header);
    // The header takes 25 bytes, so the other 999 must be zero: a bare image has neither a user
    // area nor an end pattern.
    EXPECT_EQ(Slice(image, header.size(), 1024 - header.size()), Bytes(1024 - header.size(), 0));
}

TEST(TaggedImageTest, DataOf128BytesOrMoreTakesATwoByteLength) {
    TaggedImage builder = TaggedImage::Bare().Tag(51, Bytes(200, 0x41));
    const Bytes image = builder.Build();
    // The slices below count from this entry: one id byte, two length bytes and 200 of data put
    // the terminator at 207.
    ASSERT_EQ(builder.EntryOffset(51), 4u);
    EXPECT_EQ(Slice(image, 4, 4), (Bytes{0x33, 0x80, 0xC8, 0x41}));
    EXPECT_EQ(Slice(image, 4 + 3 + 200, 2), (Bytes{0xFF, 0xFF}));
}

TEST(TaggedImageTest, FieldsArePackedMostSignificantBitFirstAcrossBytes) {
    TaggedImage builder;
    // The widths add up to 24, so each record fills three whole bytes while the fields inside it
    // still cross byte borders.
    builder.Sensors({Sensor(12), Sensor(5), Sensor(7)})
        .Records({{0xABC, 0x15, 0x3F}, {0x123, 0x0A, 0x41}});
    const Bytes image = builder.Build();
    const std::uint32_t start = builder.DataStart();
    EXPECT_EQ(builder.RecordWidth(), 24u);
    // 101010111100 10101 0111111, 000100100011 01010 1000001, then twelve ones.
    EXPECT_EQ(Slice(image, start, 9),
              (Bytes{0xAB, 0xCA, 0xBF, 0x12, 0x35, 0x41, 0xFF, 0xF0, 0x00}));
    // Counted in bits from the start of the image, not of the data area: two records of 24 bits
    // precede it.
    EXPECT_EQ(builder.EndPatternBit(), start * 8ull + 48);
}

TEST(TaggedImageTest, WrappedMemoryGoesRoundTheAreaAndEndsInThePattern) {
    // 24 bytes of area (192 bits) and 17-bit records: record 11 straddles the end, the
    // 20 records end at bit 340, and the pattern lands at 148 in the second pass.
    std::vector<TaggedImage::Record> records(20, TaggedImage::Record{0, 0});
    // Record 11 starts at bit 11 * 17 = 187, which leaves 5 bits before the end at 192. Its
    // neighbours are all zeros, so any misplaced bit shows.
    records[11] = {0xABC, 0x13};
    // The last field ends in a 1, so the border between the last record and the ones of the
    // pattern can be checked to the bit.
    records[19] = {0, 0x11};
    TaggedImage builder = TaggedImage::Bare()
                              .MemoryKB(1, 1)
                              .DataStart(1000)
                              .WrapOn()
                              .Sensors({Sensor(12), Sensor(5)})
                              .Records(records);
    const Bytes image = builder.Build();
    // 340 bits written in an area of 192 make one whole lap, with 148 bits over.
    EXPECT_EQ(builder.StoredWrapCount(), 1);
    const std::uint32_t tag30 = *builder.EntryOffset(30);
    // The wrap flag takes one byte and the wrap count two, high byte first.
    EXPECT_EQ(Slice(image, tag30, 5), (Bytes{0x1E, 0x03, 0x01, 0x00, 0x01}));

    EXPECT_EQ(builder.RecordBit(11), 8000u + 187);
    // 0xABC: its first five bits 10101 end the area, the other seven 0111100 begin it,
    // followed by 10011.
    EXPECT_EQ(image[1023], 0x15);
    EXPECT_EQ(Slice(image, 1000, 2), (Bytes{0x79, 0x30}));

    // Record 19's 10001 ends at bit 147, and twelve ones follow.
    EXPECT_EQ(builder.EndPatternBit(), 8000u + 148);
    EXPECT_EQ(Slice(image, 1017, 4), (Bytes{0x01, 0x1F, 0xFF, 0x00}));
    // The pattern covers bits 148 to 159 and so damages record 9, which lies at 153 to 169. Record
    // 10 starts at 170 and is whole.
    EXPECT_EQ(builder.OldestIntactRecord(), 10u);
}

TEST(TaggedImageTest, UserAreaFollowsTheHeaderAndTheDataFollowsIt) {
    TaggedImage builder;
    builder.Sensors({Sensor(12), Sensor(8)})
        .SensorLocation(5001, 1, "Dock")
        .Notes("hi")
        .Records({{1, 2}});
    const Bytes image = builder.Build();
    const std::uint32_t user = builder.HeaderLength();
    // A pointer entry after its id: the length 4, the offset in three bytes, high byte first, and
    // a closing zero.
    const auto pointer = [](std::uint32_t offset) {
        return Bytes{0x04, static_cast<std::uint8_t>(offset >> 16),
                     static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset),
                     0x00};
    };
    // Lengths in this area take two bytes even when they are small: 10 is 80 0A, where the header
    // would write 0A. Both texts count their closing zero, so "hi" has length 3.
    const Bytes area = {
        0x81, 0x06, 0x80, 0x0A,                                   // 262, 10 bytes
        0x00, 0x00, 0x13, 0x89, 0x01, 'D',  'o', 'c', 'k', 0x00,  // 5001, channel 1
        0x34, 0x80, 0x03, 'h',  'i',  0x00,                       // 52, 3 bytes
        0xFF, 0xFF,
    };
    EXPECT_EQ(Slice(image, *builder.EntryOffset(11) + 1, 5), pointer(user));
    EXPECT_EQ(Slice(image, user, area.size()), area);
    EXPECT_EQ(builder.UserAreaEnd(), user + area.size());
    // With no data start set, the data begins right after the FF FF of the user area.
    EXPECT_EQ(builder.DataStart(), builder.UserAreaEnd());
    EXPECT_EQ(Slice(image, *builder.EntryOffset(12) + 1, 5), pointer(builder.DataStart()));
    // 000000000001 00000010, then the first field's twelve ones.
    EXPECT_EQ(Slice(image, builder.DataStart(), 5), (Bytes{0x00, 0x10, 0x2F, 0xFF, 0x00}));
}

TEST(TaggedImageTest, CresselFileCarriesTheLaunchBlockUnderTag30) {
    TaggedImage builder = TaggedImage::CresselFile();
    const Bytes image = builder.Build();
    // The readout stops 5 bytes past the end pattern, here the data start.
    ASSERT_EQ(image.size(), 405u);
    EXPECT_EQ(Slice(image, 400, 5), (Bytes{0xFF, 0xF0, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Slice(image, *builder.EntryOffset(12), 6),
              (Bytes{0x0C, 0x04, 0x00, 0x01, 0x90, 0x00}));
    // Skips the id and a one-byte length; the length of 67 is below 128, so it needs no second
    // byte.
    const std::uint32_t block = *builder.EntryOffset(30) + 2;
    EXPECT_EQ(image[block - 1], 67);
    EXPECT_EQ(Slice(image, block + 4, 4), Bytes(4, 0x00));                    // launched
    EXPECT_EQ(Slice(image, block + 12, 2), (Bytes{0x02, 0x58}));              // 600 s
    // No records were added, so the data end equals the data start, 400 or 0x190.
    EXPECT_EQ(Slice(image, block + 16, 4), (Bytes{0x00, 0x01, 0x90, 0x00}));  // data end
    EXPECT_EQ(Slice(image, block + 22, 8), (Bytes{'H', 'a', 'r', 'b', 'o', 'u', 'r', 0}));
    // The zone is two words, the first 0 and the second the minutes in two's complement: 65536 -
    // 300 = 0xFED4. These four bytes end the block, as 63 + 4 = 67.
    EXPECT_EQ(Slice(image, block + 63, 4), (Bytes{0x00, 0x00, 0xFE, 0xD4}));  // -300
}

}  // namespace
}  // namespace pallix
