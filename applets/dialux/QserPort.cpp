/*
 * Builds command frames, classifies reply frames and words the resulting status codes for Dialux's
 * variant of the shared link. CheckReply turns a frame into a status and, for a refusal, a code;
 * ErrorText takes that same pair, so the two must be passed on together.
 */
#include "applets/dialux/QserPort.h"

#include <span>
#include <vector>

#include "devices/QPacket.h"

namespace pallix::applets::dialux {

namespace {

// A major refusal's code sits at position 6, before the check and the end.
constexpr std::size_t kShortestMajorRefusal = 9;

// Positions count from 1, as in the frame layout, so position must lie between 1 and the frame's
// size; callers check the length first.
std::uint8_t At(const std::string& frame, std::size_t position) {
    return static_cast<std::uint8_t>(frame[position - 1]);
}

}  // namespace

// Inside this class the plain name TQserPort means this class, not the base of the same name, so
// the dialect is the one for Dialux.
TQserPort::TQserPort(TAdvancedCom& com, TMMTimer& timer)
    : applets::TQserPort(com, timer, DialectOf<TQserPort>()) {}

std::uint16_t TQserPort::ComputePacketFcs(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return QPacket::Fcs16(std::span<const std::uint8_t>(data, bytes.size()));
}

std::string TQserPort::AppendEscaped(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) QPacket::AppendEscaped(out, static_cast<std::uint8_t>(c));
    return out;
}

std::string TQserPort::BuildPacket(const std::string& command) {
    std::vector<std::uint8_t> body = {0x00, static_cast<std::uint8_t>(command.size())};
    body.insert(body.end(), command.begin(), command.end());
    // The check covers the plain body, and escaping follows in Frame. The length byte therefore
    // counts command bytes before escaping: "@" has the body 00 01 40 plus two check bytes.
    QPacket::AppendFcs(body);
    const std::vector<std::uint8_t> framed = QPacket::Frame(body);
    return {framed.begin(), framed.end()};
}

int TQserPort::CheckReply(const std::string& frame, std::uint32_t& nakCode) {
    if (frame.size() > kMaxReply) return kOverflow;
    // The check is run over its own check bytes too, so an intact frame gives one fixed value and
    // nothing has to be cut out and compared.
    if (ComputeFcs(frame) != QPacket::kFcsGood) return kCrcError;
    // A good check over too few bytes to hold the fields is no reply.
    if (frame.size() < kShortestReply) return kCrcError;
    if (!(At(frame, 2) & kRefusedFlag)) return kNoError;
    if (At(frame, 3) == kMinorLength) {
        nakCode = At(frame, 4);
        return kMinorNak;
    }
    if (At(frame, 3) == kMajorLength && At(frame, 4) == kMajorMark) {
        // In a shorter frame position 6 would be a check byte and not the code: six bytes, two for
        // the check and one for the end make 9.
        if (frame.size() < kShortestMajorRefusal) return kCrcError;
        const std::uint32_t code = At(frame, 6);
        // Other codes fall through and are reported as a minor refusal with code 0, which
        // JudgeReply does not treat as a reason to stop.
        if (code == 7 || code == 9 || code == 10) {
            nakCode = code;
            return kMajorNak;
        }
    }
    nakCode = 0;
    return kMinorNak;
}

std::string TQserPort::MinorNakText(std::uint32_t code) {
    switch (code) {
        case 0:
            return "no SOH";
        case 1:
        case 2:
            return "CRC error";
        case 3:
            return "EOF error";
        case 4:
            return "overflow";
        case 5:
            return "unknown interface command";
        case 6:
            return "illegal Comm byte";
        case 7:
            return "length byte too large";
        default:
            return "unknown minor NAK: " + std::to_string(code);
    }
}

std::string TQserPort::ErrorText(int code, std::uint32_t nakCode) {
    using Shared = applets::TQserPort;
    switch (code) {
        case kMajorNak:
            return NakText(nakCode);
        case kMinorNak:
            return "NAK error - " + MinorNakText(nakCode);
        // The others' texts are those of the shared link's codes.
        case kNoPacket:
            return Shared::ErrorText(Shared::kNoPacket, 0);
        case kUserAbort:
            return Shared::ErrorText(Shared::kUserAbort, 0);
        case kMismatch:
            return Shared::ErrorText(Shared::kMismatch, 0);
        default:
            // Codes 0 to 3 are passed on unchanged; kPortError and unknown higher codes become -1.
            return Shared::ErrorText(code <= kOverflow ? code : -1, 0);
    }
}

}  // namespace pallix::applets::dialux
