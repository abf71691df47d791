// The tagged logger's command layer over a link that answers each command from a script.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datamodel/SensorDescriptor.h"
#include "datamodel/TagStream.h"
#include "devices/QPacketIO.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The defaulted comparison covers command and data, so a test can compare a whole list of
// requests, order included, in one expectation.
struct Request {
    std::uint8_t command;
    Bytes data;
    bool operator==(const Request&) const = default;
};

// Replaces only the exchange with the device, so the command methods of QPacketIO run for real. A
// test scripts either fixed replies per command or a function that computes them, then inspects
// the recorded requests.
class ScriptedPacketIO : public QPacketIO {
  public:
    std::map<std::uint8_t, Bytes> replies;
    std::function<Bytes(const Request&)> answer;
    std::vector<Request> requests;
    int failCode = 0;

  protected:
    // The request is stored first because the answer function is given that stored copy. When set,
    // that function takes precedence over the map. A command absent from the map gets an empty
    // reply with code 0, so any refusal then comes from the method under test.
    int Transact(std::uint8_t command, const std::uint8_t* data, std::uint16_t length) override {
        requests.push_back({command, Bytes(data, data + length)});
        if (failCode) return failCode;
        const Bytes reply = answer ? answer(requests.back()) : replies[command];
        SetReply(reply.data(), reply.size());
        return 0;
    }
};

TEST(QPacketIO, TheIdentityNamesATaggedLoggerWithAStandardHeader) {
    struct Case {
        Bytes reply;
        int code;
    };
    // Each refused row changes one thing in the accepted reply. A wrong first byte or a missing
    // last byte makes the response invalid, while a 10 in the second byte or a 0 in the third
    // makes the format unsupported.
    const Case cases[] = {
        {{4, 11, 2, 0, 1}, 0},
        {{3, 11, 2, 0, 1}, kLinkResponseInvalid},
        {{4, 11, 2, 0}, kLinkResponseInvalid},  // shorter than its fields
        {{4, 10, 2, 0, 1}, kUnsupportedDataFormat},
        {{4, 11, 0, 0, 1}, kUnsupportedDataFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        ScriptedPacketIO link;
        EXPECT_EQ(link.Identify(c.reply.data(), c.reply.size()), c.code);
        // An image must exist exactly when identification succeeded.
        EXPECT_EQ(link.GetImage() != nullptr, c.code == 0);
    }
}

TEST(QPacketIO, MemoryIsReadInChunksAndWrittenInPages) {
    ScriptedPacketIO link;
    link.answer = [](const Request& r) {
        if (r.command != 'E') return Bytes{};
        // The count travels in one byte, which cannot hold 256, so 0 stands for it. Filling the
        // reply with the middle address byte marks which chunk the bytes came from.
        const std::uint32_t count = r.data[3] == 0 ? 256 : r.data[3];
        return Bytes(count, static_cast<std::uint8_t>(r.data[1]));
    };
    Bytes memory(512);
    ASSERT_EQ(link.ReadMemory(0, 512, memory.data()), 0);
    EXPECT_EQ(link.requests, (std::vector<Request>{{'E', {0, 0, 0, 0}}, {'E', {0, 1, 0, 0}}}));
    // The last byte holds 1, the mark of the chunk at 0x100, so the second chunk landed behind the
    // first instead of over it.
    EXPECT_EQ(memory[511], 1);
    link.requests.clear();
    // The end address is exclusive: 0x10A - 0x100 asks for 10 bytes.
    ASSERT_EQ(link.ReadMemory(0x100, 0x10A, memory.data()), 0);
    EXPECT_EQ(link.requests, (std::vector<Request>{{'E', {0, 1, 0, 10}}}));

    link.requests.clear();
    const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes from 0x1C would cross 0x20, so they go out as four up to that boundary and four
    // from it. Each request carries a three-byte address, high byte first, then the count and the
    // data.
    ASSERT_EQ(link.WriteMemory(0x1C, 0x24, source.data()), 0);
    EXPECT_EQ(link.requests, (std::vector<Request>{{'B', {0, 0, 0x1C, 4, 1, 2, 3, 4}},
                                                   {'B', {0, 0, 0x20, 4, 5, 6, 7, 8}}}));

    // A logger that sends fewer bytes than were asked for gave no memory.
    link.answer = [](const Request&) { return Bytes(10, 0); };
    EXPECT_EQ(link.ReadMemory(0, 256, memory.data()), kLinkResponseInvalid);
}

TEST(QPacketIO, BatteryBytesBecomeTheirTexts) {
    // Below 0x80 the byte is a percentage, so 0x40 reads as 64%. With the top bit set, the rest is
    // a code: 0x83 has a word of its own, while 0x90 leaves 0x10, which is printed as a number.
    // The line breaks in some texts are part of the expected result.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x40, "64%"},         {0x00, "0%"},         {0x80, "Empty"},
        {0x83, "Good"},        {0x87, "Charging\n"}, {0x89, "Unknown Type\n"},
        {0x90, "Code 0x10\n"},
    };
    for (const auto& [byte, text] : cases) {
        ScriptedPacketIO link;
        link.replies['G'] = {byte};
        std::string battery;
        ASSERT_EQ(link.GetBatteryText(battery), 0);
        EXPECT_EQ(battery, text);
    }
    ScriptedPacketIO empty;
    std::string battery;
    EXPECT_EQ(empty.GetBatteryText(battery), kLinkResponseInvalid);
}

TEST(QPacketIO, RepliesShorterThanTheirFieldsAreRefused) {
    ScriptedPacketIO link;
    std::uint8_t state = 0;
    std::uint32_t value = 0;
    std::uint16_t mask = 0;
    // Every reply is one byte short of its field: one byte is needed for 'O', three for 'M', four
    // for 'K' and two for 'Q'.
    link.replies = {{'O', {}}, {'M', {1, 2}}, {'K', {1, 2, 3}}, {'Q', {1}}};
    EXPECT_EQ(link.GetState(state), kLinkResponseInvalid);
    EXPECT_EQ(link.GetMemoryPointer(value), kLinkResponseInvalid);
    EXPECT_EQ(link.GetClock(value), kLinkResponseInvalid);
    EXPECT_EQ(link.GetSensorMask(mask), kLinkResponseInvalid);
    // Fields arrive high byte first, so {0, 0, 1, 0} is 256 and {0x80, 0x06} is 0x8006.
    link.replies = {{'O', {5}}, {'M', {1, 2, 3}}, {'K', {0, 0, 1, 0}}, {'Q', {0x80, 0x06}}};
    ASSERT_EQ(link.GetState(state), 0);
    EXPECT_EQ(state, 5);
    ASSERT_EQ(link.GetMemoryPointer(value), 0);
    EXPECT_EQ(value, 0x010203u);
    ASSERT_EQ(link.GetClock(value), 0);
    EXPECT_EQ(value, 256u);
    ASSERT_EQ(link.GetSensorMask(mask), 0);
    EXPECT_EQ(mask, 0x8006);
}

TEST(QPacketIO, ReadingsTakeTheirWidthsBitsAndRefuseWhatCannotBeOne) {
    // A sensor of 12 bits from 0 to 100.
    TagStream tags(0, nullptr);
    const auto add = [&](std::uint32_t id, Bytes data) {
        auto tag = std::make_unique<Tag>();
        tag->id = id;
        // The length must be taken before the data is moved out, or it would be read from an
        // emptied vector.
        tag->length = static_cast<std::uint32_t>(data.size());
        tag->data = std::move(data);
        tags.AddTag(std::move(tag));
    };
    add(1, {0, 0, 0x13, 0x89});
    add(32, {12});
    add(38, {3});
    // The bytes 0x42 0xC8 0 0 are 100.0 as a big-endian float, following a 0.0: the two ends of
    // the range.
    add(37, {0, 0, 0, 0, 0x42, 0xC8, 0, 0});
    add(28, {'T', 0, '%', 0, 1, 8, 0, 0, 0, 0, 0x42, 0xC8, 0, 0});
    LXLite sensor;
    ASSERT_EQ(sensor.SetFromTags(tags), 0);

    struct Case {
        Bytes reply;
        int code;
        bool valid;
        double value;
    };
    // The first byte gives the width in bits and the reading follows, high byte first. 0xF800
    // keeps only its low 12 bits, 0x800 or 2048, about half of 4095 and so 50. Width 0 succeeds
    // without a value, and width 33 is refused although its five bytes could hold it.
    const Case cases[] = {
        {{12, 0x08, 0x00}, 0, true, 50.0},  // 2048 in the low 12 bits of two bytes
        {{12, 0xF8, 0x00}, 0, true, 50.0},  // bits above the width are not the reading's
        {{12, 0x0F, 0xFF}, 0, true, 100.0},
        {{0}, 0, false, 0},  // no reading yet
        {{12, 0x08}, kLinkResponseInvalid, false, 0},
        {{33, 1, 2, 3, 4, 5}, kLinkResponseInvalid, false, 0},
        {{}, kLinkResponseInvalid, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        ScriptedPacketIO link;
        link.replies['C'] = c.reply;
        // Starting from true shows that the method clears the flag itself, on refused replies as
        // well as on an absent reading.
        bool valid = true;
        double value = -1;
        EXPECT_EQ(link.ReadSensorValue(3, sensor, valid, value), c.code);
        EXPECT_EQ(valid, c.valid);
        if (c.valid) {
            EXPECT_NEAR(value, c.value, 0.05);
        }
        // The sensor number is the only data sent, and the request goes out in every case,
        // including those whose reply is refused.
        EXPECT_EQ(link.requests.front(), (Request{'C', {3}}));
    }
}

}  // namespace
}  // namespace pallix
