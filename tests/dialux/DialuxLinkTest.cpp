// Dialux's packet link: its command frames, its reading of reply frames with their
// refusals, and its status codes and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applets/dialux/QserPort.h"
#include "devices/QPacket.h"
#include "tests/dialux/DialuxRig.h"

namespace pallix::applets::dialux {
namespace {

// Zero bytes stay in the string because they are pushed one by one; a C string would end at the
// first.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// A reply as the link holds it, escapes removed: start, body, the body's check, end.
std::string Held(const std::string& body) {
    // The check covers the body alone, without the marks. The result is four bytes longer than the
    // body, so an empty body gives C0 00 00 FD.
    std::vector<std::uint8_t> bytes(body.begin(), body.end());
    QPacket::AppendFcs(bytes);
    return "\xC0" + std::string(bytes.begin(), bytes.end()) + "\xFD";
}

// The same reply as it comes on the line, escaped.
std::string OnTheLine(const std::string& body) {
    std::vector<std::uint8_t> bytes(body.begin(), body.end());
    QPacket::AppendFcs(bytes);
    const std::vector<std::uint8_t> frame = QPacket::Frame(bytes);
    return {frame.begin(), frame.end()};
}

// Unescapes a frame's inside.
std::vector<std::uint8_t> Unescaped(const std::string& frame) {
    std::vector<std::uint8_t> body;
    // The first and last bytes are the marks and are skipped. The extra step past a 7D turns 7D DD
    // into the single byte FD, so a 7D must have a byte after it inside the frame.
    for (std::size_t i = 1; i + 1 < frame.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(frame[i]);
        body.push_back(b == 0x7D ? static_cast<std::uint8_t>(frame[++i]) ^ 0x20 : b);
    }
    return body;
}

TEST(DialuxLinkTest, CommandFramesCarryALengthByteAndTheirEscapedCheck) {
    EXPECT_EQ(TQserPort::BuildPacket("A"), Bytes({0xC0, 0x00, 0x01, 0x41, 0x99, 0x8C, 0xFD}));
    EXPECT_EQ(TQserPort::BuildPacket("@"), Bytes({0xC0, 0x00, 0x01, 0x40, 0x10, 0x9D, 0xFD}));
    // The length byte counts the command's bytes only: 'C' and its argument make 2.
    EXPECT_EQ(TQserPort::BuildPacket(Bytes({'C', 0x01})),
              Bytes({0xC0, 0x00, 0x02, 0x43, 0x01, 0xE1, 0x34, 0xFD}));
    // C0, FD and 7D go out as 7D and the byte XOR 20 hex, so FD becomes 7D DD, while 00 and 7E
    // pass unchanged.
    EXPECT_EQ(TQserPort::AppendEscaped(Bytes({0x00, 0xC0, 0xFD, 0x7D, 0x7E})),
              Bytes({0x00, 0x7D, 0xE0, 0x7D, 0xDD, 0x7D, 0x5D, 0x7E}));

    // A write whose check comes out with an end byte in it: the byte goes escaped, and the
    // unescaped inside leaves the good residue.
    bool found = false;
    // The command writes one byte, b, at 000190 hex, or 400. The loop tries values of b until one
    // gives a check with an FD in it.
    for (int b = 0; b < 256 && !found; ++b) {
        const std::string command = Bytes({'B', 0x00, 0x01, 0x90, 0x01, b});
        // The check sent is the complement of the computed value. The complement is an int, so it
        // must be cut back to 16 bits before its high byte is compared.
        const std::uint16_t fcs =
            static_cast<std::uint16_t>(~TQserPort::ComputePacketFcs(Bytes({0x00, 0x06}) + command));
        if ((fcs & 0xFF) != 0xFD && (fcs >> 8) != 0xFD) continue;
        found = true;
        const std::string frame = TQserPort::BuildPacket(command);
        EXPECT_NE(frame.find(Bytes({0x7D, 0xDD})), std::string::npos);
        // The first FD found is the last byte, so none stands unescaped inside, where it would
        // read as the end.
        EXPECT_EQ(frame.find('\xFD'), frame.size() - 1);
        EXPECT_EQ(QPacket::Fcs16(Unescaped(frame)), QPacket::kFcsGood);
        // The address 0 and the address's high byte 0 go once each.
        EXPECT_EQ(frame.substr(0, 5), Bytes({0xC0, 0x00, 0x06, 'B', 0x00}));
    }
    // Without this, a search that found no such check would pass with none of the loop's
    // expectations run.
    EXPECT_TRUE(found);
}

struct ReplyCase {
    const char* what;
    std::string frame;
    int status;
    std::uint32_t nakCode;  // 99: left alone
    const char* text;
};

TEST(DialuxLinkTest, RepliesAreClassifiedWithTheirTexts) {
    std::string damaged = Held(Bytes({0x00, 0x02, 0xB8, 0x11}));
    // Turns the data byte 0x11 into 0x10 after the check was computed; the length is unchanged, so
    // only the check can tell.
    damaged[4] ^= 1;
    // 3 + 293 body bytes and the 4 around them make 300, the longest reply accepted. Its length
    // byte is 0 and it still counts as good, so the status does not rest on that byte matching the
    // body.
    std::string longest = Held(Bytes({0x00, 0x00, 0xB8}) + std::string(293, 'x'));
    // A first byte of 40 hex marks a refusal. 40 01 and a code is minor, status 5. 40 03 FF, the
    // command's letter and a code is major, status 4 for codes 7, 9 and 10. The other forms here
    // fall back to status 5 with code 0, hence their "no SOH".
    const ReplyCase cases[] = {
        {"good", Held(Bytes({0x00, 0x02, 0xB8, 0x11})), 0, 99, "No error"},
        {"300 bytes", longest, 0, 99, "No error"},
        {"301 bytes with a good check", Held(Bytes({0x00, 0x00, 0xB8}) + std::string(294, 'x')), 3,
         99, "Overflow error"},
        {"damaged", damaged, 1, 99, "CRC error"},
        {"minor refusal", Held(Bytes({0x40, 0x01, 0x03})), 5, 3, "NAK error - EOF error"},
        {"minor refusal of an unknown code", Held(Bytes({0x40, 0x01, 0x09})), 5, 9,
         "NAK error - unknown minor NAK: 9"},
        {"major refusal while logging", Held(Bytes({0x40, 0x03, 0xFF, 0x42, 0x09})), 4, 9,
         "NAK error - invalid command while logging"},
        {"major refusal: unknown command", Held(Bytes({0x40, 0x03, 0xFF, 0x42, 0x07})), 4, 7,
         "NAK error - unknown command"},
        {"major refusal: write protected", Held(Bytes({0x40, 0x03, 0xFF, 0x42, 0x0A})), 4, 10,
         "NAK error - write protect violation"},
        {"major refusal of another code", Held(Bytes({0x40, 0x03, 0xFF, 0x42, 0x05})), 5, 0,
         "NAK error - no SOH"},
        {"refusal of another form", Held(Bytes({0x40, 0x02, 0x07, 0x00})), 5, 0,
         "NAK error - no SOH"},
        // Frames with a good check but too few bytes for their fields answer nothing.
        {"four bytes", Held(""), 1, 99, "CRC error"},
        {"six bytes", Held(Bytes({0x00, 0x01})), 1, 99, "CRC error"},
        {"major refusal cut before its code", Held(Bytes({0x40, 0x03, 0xFF, 0x42})), 1, 99,
         "CRC error"},
        {"no end", "\xC0", 1, 99, "CRC error"},
    };
    // These indexes follow the table's order, so a row added before them shifts both.
    ASSERT_EQ(cases[1].frame.size(), 300u);
    ASSERT_EQ(cases[11].frame, Bytes({0xC0, 0x00, 0x00, 0xFD}));
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set afresh for each case, so a code left by an earlier refusal cannot pass for one that
        // CheckReply wrote.
        std::uint32_t nak = 99;
        EXPECT_EQ(TQserPort::CheckReply(c.frame, nak), c.status);
        EXPECT_EQ(nak, c.nakCode);
        EXPECT_EQ(TQserPort::ErrorText(c.status, nak), c.text);
    }
}

TEST(DialuxLinkTest, EveryStatusHasItsText) {
    // 4 and 5 are absent because their text also depends on the refusal code, given here as 0.
    const std::pair<int, const char*> texts[] = {{0, "No error"},
                                                 {1, "CRC error"},
                                                 {2, "Timeout error"},
                                                 {3, "Overflow error"},
                                                 {6, "No packet received"},
                                                 {7, "User abort"},
                                                 {9, "Reply mismatch error"},
                                                 {42, "Unknown error"}};
    for (const auto& [code, text] : texts) EXPECT_EQ(TQserPort::ErrorText(code, 0), text) << code;
    const char* minor[] = {"no SOH",
                           "CRC error",
                           "CRC error",
                           "EOF error",
                           "overflow",
                           "unknown interface command",
                           "illegal Comm byte",
                           "length byte too large"};
    // The code is the index into the table, so the bound has to match its number of entries.
    for (std::uint32_t code = 0; code < 8; ++code)
        EXPECT_EQ(TQserPort::MinorNakText(code), minor[code]) << code;
    EXPECT_EQ(TQserPort::MinorNakText(255), "unknown minor NAK: 255");
}

// The link's waits and checks report Dialux's codes: 6 for a missing reply, 7 for an abort.
class DialuxLinkWaitTest : public test::DialuxRig {};

TEST_F(DialuxLinkWaitTest, AMissingReplyIsSixAndAnAbortSeven) {
    TQserPort& link = session.Link();
    link.Send("x");
    // The wait returns a timeout, while GetReply then records the missing reply as kNoPacket.
    EXPECT_EQ(link.WaitForStart(40), TQserPort::kTimeout);
    link.GetReply();
    EXPECT_EQ(link.GetError(), TQserPort::kNoPacket);
    EXPECT_EQ(link.GetErrorText(), "No packet received");
    link.Abort();
    EXPECT_EQ(link.WaitForEnd(40), TQserPort::kUserAbort);
    // A good reply arrives with the abort still set, and GetReply reports the abort all the same.
    link.PacketReceived(OnTheLine(Bytes({0x00, 0x02, 0xB8, 0x11})));
    link.GetReply();
    EXPECT_EQ(link.GetError(), TQserPort::kUserAbort);
    EXPECT_EQ(link.GetErrorText(), "User abort");
    // Nothing is received again: the reply that came during the abort was kept and can now be
    // read.
    link.ClearAbort();
    link.GetReply();
    EXPECT_EQ(link.GetError(), TQserPort::kNoError);
}

}  // namespace
}  // namespace pallix::applets::dialux
