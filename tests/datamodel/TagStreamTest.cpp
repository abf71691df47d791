/*
 * Feeds hand-written bytes to the readers of tag streams and command lists and checks the codes,
 * identifiers and texts that come back. The fixture loads the tag catalogue afresh for each test
 * and resets it afterwards, because it is state shared by all streams. Its Parse builds a stream,
 * runs Init and goes on to the stream's own Parse only if Init returned 0. Tests then look tags up
 * by identifier and ask them for their text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/CommandList.h"
#include "datamodel/TagCatalogue.h"
#include "datamodel/TagStream.h"
#include "datamodel/XML.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;

class TagStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The path comes first, because the load after the reset reads the file it names. If the
        // load fails, ASSERT_EQ keeps the test body from running.
        SetTagCataloguePath(PALLIX_TAGLIST_FILE);
        ResetTagCatalogue();
        ASSERT_EQ(EnsureTagCatalogue(), 0);
    }
    void TearDown() override {
        SetTagCataloguePath({});
        ResetTagCatalogue();
    }
    // Parses bytes with the flags; the stream keeps pointing at the bytes.
    int Parse(const Bytes& bytes, std::uint32_t flags) {
        bytes_ = bytes;
        stream_ =
            std::make_unique<TagStream>(static_cast<std::uint32_t>(bytes_.size()), bytes_.data());
        if (const int code = stream_->Init(flags); code != 0) return code;
        return stream_->Parse();
    }
    // Declared before stream_, and so destroyed after the stream that points into it.
    Bytes bytes_;
    std::unique_ptr<TagStream> stream_;
    test::TzGuard tz_{test::kEastern};
};

TEST_F(TagStreamTest, NumbersTakeTheirLeadingOnesForTheirLength) {
    struct Case {
        Bytes bytes;
        int code;
        std::uint32_t value;
        std::uint32_t next;
    };
    // The number of leading ones in the first byte is the number of bytes that follow. 0x81 has
    // one, so 0x81 0x06 is 1 * 256 + 6 = 262; 0xC0 has two, so three bytes give 256. 0xFF is the
    // exception and stands for 255 by itself. 0x80 alone and 0xC1 0x00 end before their last byte
    // and are errors.
    const Case cases[] = {
        {{0x34}, 0, 52, 1},
        {{0x81, 0x06}, 0, 262, 2},
        {{0x80, 0xC8}, 0, 200, 2},
        {{0x80, 0x05}, 0, 5, 2},
        {{0xFF}, 0, 255, 1},
        {{0xC0, 0x01, 0x00}, 0, 256, 3},
        {{0xF8, 0x12, 0x34, 0x56, 0x78, 0x9A}, 0, 0x3456789A, 6},  // the last 32 bits
        {{0x80}, kTagParseError, 0, 0},
        {{0xC1, 0x00}, kTagParseError, 0, 0},
        {{}, kTagParseError, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::uint32_t position = 0, value = 0;
        EXPECT_EQ(ReadTagNumber(c.bytes.data(), position,
                                static_cast<std::uint32_t>(c.bytes.size()), value),
                  c.code);
        if (c.code == 0) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(position, c.next);
        }
    }
}

TEST_F(TagStreamTest, StreamsReadByTheirFlags) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint32_t flags;
        int code;
        std::vector<std::uint32_t> ids;
    };
    // In the flags, 1 asks for the magic, 2 for lengths and 4 for data in the stream. With lengths
    // on, 255 is a valid length only for the terminator, however it is encoded. In the wrapping
    // case the data starts at 6 and the length is 0xFFFFFFFE, so a 32-bit sum would be 4, inside
    // the 7 bytes.
    const Case cases[] = {
        {"an empty range without magic", {}, 6, 0, {}},
        {"an empty range with magic", {}, 7, kTagParseError, {}},
        {"magic alone", {'V', 'E', 'X', 'O'}, 7, kTagParseError, {}},
        {"magic and terminator", {'V', 'E', 'X', 'O', 0xFF, 0xFF}, 7, 0, {255}},
        {"wrong magic", {'V', 'E', 'X', 'A', 0xFF, 0xFF}, 7, kTagParseError, {}},
        {"a filler is one byte with lengths", {0x00, 0x15, 0x02, 0x00, 0x3C}, 6, 0, {0, 21}},
        {"bytes after the terminator are not read", {0xFF, 0xFF, 0x80}, 6, 0, {255}},
        {"a terminator with another length", {0x15, 0x01, 0x00, 0xFF, 0x02}, 6, kTagParseError, {}},
        {"a tag of length 255", {0x15, 0xFF}, 6, kTagParseError, {}},
        {"a tag of length 255 in two bytes", {0x15, 0x80, 0xFF}, 6, kTagParseError, {}},
        // With 32-bit arithmetic position + length wraps past the range.
        {"a length that would wrap the sum",
         {0x15, 0xF0, 0xFF, 0xFF, 0xFF, 0xFE, 0x00},
         6,
         kTagParseError,
         {}},
        {"data past the range", {0x15, 0x03, 0x00}, 6, kTagParseError, {}},
        {"identifiers only", {0x15, 0x81, 0x06, 0xFF}, 0, 0, {21, 262, 255}},
        {"lengths without data", {0x15, 0x02, 0x14, 0x01}, 2, 0, {21, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.bytes, c.flags), c.code);
        if (c.code != 0) continue;
        std::vector<std::uint32_t> ids;
        for (const auto& tag : stream_->GetTags()) ids.push_back(tag->id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(TagStreamTest, DataKeptElsewhereMustFitWhereItIsKept) {
    bytes_ = {0x14, 0x29, 0x15, 0x02};
    TagStream stream(4, bytes_.data());
    // The limit covers the lengths added up: tag 20 takes 0x29 = 41 bytes and tag 21 takes 2, so
    // 43 is just enough. Under 42 each would fit alone, but not both.
    stream.SetOutsideDataLimit(43);
    ASSERT_EQ(stream.Init(TagStream::kLengths), 0);
    EXPECT_EQ(stream.Parse(), 0);
    EXPECT_EQ(stream.GetTags()[0]->data.size(), 41u);
    stream.SetOutsideDataLimit(42);
    EXPECT_EQ(stream.Parse(), kTagParseError);
    // A length announced by a stranger's bytes never allocates more than the area holds.
    bytes_ = {0x14, 0xF0, 0x7F, 0xFF, 0xFF, 0xFF};
    // The first stream still points at the old contents of bytes_, so it must not be parsed again
    // after the assignment above.
    TagStream huge(6, bytes_.data());
    ASSERT_EQ(huge.Init(TagStream::kLengths), 0);
    EXPECT_EQ(huge.Parse(), kTagParseError);
}

TEST_F(TagStreamTest, TheCatalogueDecodesAndNamesEveryTag) {
    // Tags 1 (4 bytes), 20 (a text), 37 (two floats), 15 (a zone), 13 (a time), 34, 27,
    // 18 (a boolean), an unknown 100, a three-byte 21 its sizes refuse.
    const Bytes data = {0x01, 0x04, 0x00, 0x12, 0xD6, 0x87,                          //
                        0x14, 0x05, 'D',  'o',  'c',  'k',  0x00,                    //
                        0x25, 0x08, 0xC2, 0x20, 0x00, 0x00, 0x42, 0xAA, 0x00, 0x00,  //
                        0x0F, 0x04, 0x00, 0x00, 0xFE, 0xD4,                          //
                        0x0D, 0x04, 0x2D, 0x37, 0xDA, 0xC0,                          //
                        0x22, 0x02, 0xC8, 0x0A,                                      //
                        0x1B, 0x01, 0x07,                                            //
                        0x12, 0x01, 0x01,                                            //
                        0x64, 0x01, 0x00,                                            //
                        0x15, 0x03, 0x00, 0x00, 0x3C,                                //
                        0xFF, 0xFF};
    // Numbers are stored high byte first: 0x0012D687 is 1234567, and 0xC2200000 as a float is -40.
    // The zone's 0xFED4 is -300 as a signed 16-bit value. The time 0x2D37DAC0 is 758635200 seconds
    // counted from the start of 2000 in UTC, which gives noon on 01/15/2024.
    ASSERT_EQ(Parse(data, TagStream::kAreaFlags), 0);
    const auto text = [&](std::uint32_t id) { return stream_->FindTag(id)->GetValueText(); };
    EXPECT_EQ(text(1), "1234567");
    EXPECT_EQ(stream_->FindTag(1)->kind, kTagUnsigned32);
    EXPECT_EQ(text(20), "Dock");
    EXPECT_EQ(text(37), "-40 .. 85");
    EXPECT_EQ(text(15), "GMT-300 Minutes TZ set on Launch");
    EXPECT_EQ(text(13), "01/15/2024 12:00:00 GMT   01/15/2024 07:00:00 Local");
    EXPECT_EQ(text(34), "High: 0xC8 Low: 0x0A");
    EXPECT_EQ(text(27), "7");
    EXPECT_EQ(text(18), "1 = (TRUE/ON/CLOSED/TYPE 1)");
    EXPECT_EQ(text(100), "<UNKNOWN>");
    EXPECT_EQ(text(21), "INVALID");
    EXPECT_EQ(text(255), "N/A");
    EXPECT_EQ(stream_->FindTag(20)->GetTitle(),
              stream_->FindTagByName(stream_->FindTag(20)->name)->GetTitle());
    // Rules out that the two titles above agree only because both lookups fell back to Unknown.
    EXPECT_NE(stream_->FindTag(20)->GetTitle(), "Unknown");
}

TEST_F(TagStreamTest, BytesOfAKnownLayoutShorterThanItAreShownAsBytes) {
    // A catalogue that lets these through must not have their texts read past the data.
    for (const std::uint32_t id : {37u, 15u, 34u, 27u, 12u}) {
        Tag tag;
        tag.id = id;
        tag.decoded = true;
        tag.kind = id == 12 ? kTagPointer : kTagBytes;
        tag.length = 1;
        tag.SetData(nullptr);
        // One byte is already a full value for tag 27, as the test above shows with 7, so only an
        // empty one is too short.
        if (id == 27) tag.length = 0, tag.data.clear();
        EXPECT_EQ(tag.GetValueText(), "<Byte Stream>") << id;
    }
}

TEST_F(TagStreamTest, NestedListsAreFoundOneLevelDownAndNotTooDeep) {
    // Tag 29 holding 20 and 21 with lengths; a later top-level 21.
    const Bytes data = {0x1D, 0x04, 0x14, 0x05, 0x15, 0x02, 0x15, 0x02, 0x00, 0x3C, 0xFF, 0xFF};
    ASSERT_EQ(Parse(data, TagStream::kAreaFlags), 0);
    // The list inside tag 29 holds only identifiers and lengths. It comes before the top-level 21,
    // and the search returns the 21 inside it, with length 2 and no data of its own in the list.
    const Tag* found = stream_->FindTagDeep(21);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, stream_->FindTag(21)) << "the directory's tag comes first";
    EXPECT_EQ(found->length, 2u);
    EXPECT_EQ(stream_->FindTag(21)->GetNumber(), 60u);

    // Sensor lists (39) nested in one another past any sensible depth.
    Bytes deep = {0x01, 0x01, 0x05};
    // Two levels more than the limit, so that the loop below stops at the limit and not at the end
    // of the data.
    for (int level = 0; level < TagStream::kMaxDepth + 2; ++level) {
        Bytes outer = {0x27};
        // From 128 on, the length takes two bytes, as in 0x80 0xC8 for 200. This form holds sizes
        // below 16384, since a larger one would set another leading bit.
        const Bytes length = deep.size() < 128
                                 ? Bytes{static_cast<std::uint8_t>(deep.size())}
                                 : Bytes{static_cast<std::uint8_t>(0x80 | deep.size() >> 8),
                                         static_cast<std::uint8_t>(deep.size())};
        outer.insert(outer.end(), length.begin(), length.end());
        outer.insert(outer.end(), deep.begin(), deep.end());
        deep = outer;
    }
    // Nesting that is too deep is not an error for the stream as a whole.
    ASSERT_EQ(Parse(deep, TagStream::kAreaFlags), 0);
    // Each level is read down to the limit, where the list is left undecoded.
    int levels = 0;
    const TagStream* list = stream_.get();
    while (list && !list->GetTags().empty() && list->GetTags().front()->decoded) {
        list = list->GetTags().front()->GetNestedList();
        ++levels;
    }
    EXPECT_EQ(levels, TagStream::kMaxDepth);
}

TEST_F(TagStreamTest, CatalogueSizesAndIdentifiersAreReadAsWritten) {
    EXPECT_TRUE(CXML::CheckSizes("Variable", 999));
    EXPECT_TRUE(CXML::CheckSizes("2,4", 2));
    EXPECT_TRUE(CXML::CheckSizes("2,4", 4));
    EXPECT_FALSE(CXML::CheckSizes("2,4", 3));
    // An empty size list accepts no length, not even 0.
    EXPECT_FALSE(CXML::CheckSizes("", 0));
    EXPECT_EQ(ParseHexId("0x15"), 21u);
    EXPECT_EQ(ParseHexId("21"), 0u);
    EXPECT_EQ(ParseHexId(nullptr), 0u);
}

TEST_F(TagStreamTest, TheCatalogueLoadsOnceWhenThreadsAskFirstTogether) {
    // Undoes the load made by SetUp, so that the eight threads compete for the first one. Each
    // writes only its own slot in texts, which needs no lock.
    ResetTagCatalogue();
    const Bytes data = {0x14, 0x05, 'D', 'o', 'c', 'k', 0x00, 0xFF, 0xFF};
    std::vector<std::string> texts(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < texts.size(); ++t)
        threads.emplace_back([&, t] {
            TagStream stream(static_cast<std::uint32_t>(data.size()), data.data());
            if (stream.Init(TagStream::kAreaFlags) == 0 && stream.Parse() == 0)
                texts[t] = stream.FindTag(20)->GetValueText();
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::string& text : texts) EXPECT_EQ(text, "Dock");
}

TEST_F(TagStreamTest, CommandListsGiveEachCommandTheNextCharacter) {
    const Bytes data = {0x41, 0x01, 0x05, 0x0A};
    CMDStream list(4, data.data());
    // The first byte is the base character and the rest are commands. Characters go by position,
    // not by command number: 1, 5 and 10 get A, B and C. An absent command gives 0.
    ASSERT_EQ(list.Parse(), 0);
    ASSERT_EQ(list.GetCommands().size(), 3u);
    EXPECT_EQ(list.GetCommandIndex(1), 'A');
    EXPECT_EQ(list.GetCommandIndex(5), 'B');
    EXPECT_EQ(list.GetCommandIndex(10), 'C');
    EXPECT_EQ(list.GetCommandIndex(7), 0);
    EXPECT_TRUE(list.HasCommand(10));
    EXPECT_FALSE(list.HasCommand(7));

    const Bytes one = {0x41};
    CMDStream base(1, one.data());
    EXPECT_EQ(base.Parse(), 0);
    EXPECT_TRUE(base.GetCommands().empty());
    EXPECT_EQ(base.GetBaseCharacter(), 'A');
    CMDStream empty(0, nullptr);
    EXPECT_EQ(empty.Parse(), 0);
    EXPECT_TRUE(empty.GetCommands().empty());
    // 0xC0 announces two more bytes and only one is left.
    const Bytes cut = {0x41, 0x01, 0xC0, 0x01};
    CMDStream broken(4, cut.data());
    EXPECT_EQ(broken.Parse(), kTagParseError);
}

}  // namespace
}  // namespace pallix
