/*
 * Plays a line of loggers one byte at a time. Receive collects a frame, undoes its escapes, drops
 * it if the check is bad, and otherwise records the request and takes the answer from the script
 * or from Answer. Replies are built from a header and payload, checked, then framed. The set of
 * silenced loggers carries over between requests, so the answer to a broadcast "@" depends on what
 * came before.
 */
#include "tests/applets/CresselPeer.h"

#include <algorithm>

#include "datamodel/ByteOrder.h"
#include "devices/QPacket.h"

namespace pallix::applets::test {

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Positions 2 to 7 of a reply: serial number, sequence and echo.
std::vector<std::uint8_t> Head(std::uint32_t serial, std::uint8_t sequence, std::uint8_t echo) {
    std::vector<std::uint8_t> head(4);
    PutU32BE(serial, head.data());
    head.push_back(sequence);
    head.push_back(echo);
    return head;
}

// The check is appended before framing, so it covers the plain bytes and is itself escaped where
// needed.
std::string Wire(std::vector<std::uint8_t> body, const std::string& payload) {
    body.insert(body.end(), payload.begin(), payload.end());
    QPacket::AppendFcs(body);
    const std::vector<std::uint8_t> frame = QPacket::Frame(body);
    return {frame.begin(), frame.end()};
}

}  // namespace

std::string CresselPeer::Reply(std::uint32_t serial, const Request& request,
                               const std::string& payload) {
    // The echo is the command letter with every bit inverted: 'G', 0x47, comes back as 0xB8.
    return Wire(Head(serial, request.sequence, static_cast<std::uint8_t>(~request.command.at(0))),
                payload);
}

std::string CresselPeer::Refusal(std::uint32_t serial, const Request& request, std::uint8_t code) {
    // A refusal has 0xFF in place of the echo; its payload is a zero byte, then the code.
    return Wire(Head(serial, request.sequence, 0xFF), std::string{'\0', static_cast<char>(code)});
}

std::string CresselPeer::HeldFrame(const std::string& body) {
    std::vector<std::uint8_t> bytes = Bytes(body);
    QPacket::AppendFcs(bytes);
    std::string frame(1, '\xC0');
    frame.append(bytes.begin(), bytes.end());
    frame.push_back('\xFD');
    return frame;
}

std::optional<std::string> CresselPeer::Answer(const Request& request) {
    const bool broadcast = request.serial == 0xFFFFFFFF;
    const char letter = request.command.at(0);
    if (loggers.empty()) return std::nullopt;
    if (broadcast && letter == 'I') {
        silenced_.clear();
        return Reply(loggers.front(), request, "");
    }
    std::uint32_t serial = 0;
    if (broadcast && letter == '@') {
        const auto free = std::find_if(loggers.begin(), loggers.end(), [&](std::uint32_t s) {
            return !honourSilence || !silenced_.count(s);
        });
        if (free == loggers.end()) return std::nullopt;
        serial = *free;
    } else if (broadcast) {
        serial = loggers.front();
    } else if (std::count(loggers.begin(), loggers.end(), request.serial)) {
        serial = request.serial;
        // Recorded even when honourSilence is false; only the search above looks at that flag.
        if (letter == '@') silenced_.insert(serial);
    } else {
        return std::nullopt;
    }
    if (letter == 'E' && request.command.size() == 5) {
        // The count is one byte, so 0 stands for 256. The address bytes are not looked at: any
        // read gives the description.
        const std::size_t count = request.command[4] ? std::uint8_t(request.command[4]) : 256;
        std::string memory = description;
        memory.resize(std::max<std::size_t>(count, 40), '\0');
        return Reply(serial, request, memory.substr(0, count));
    }
    return Reply(serial, request, "");
}

void CresselPeer::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    heard_.push_back(byte);
    // A start byte inside a frame discards what was collected and begins anew.
    if (byte == QPacket::kFrameStart) {
        frame_.clear();
        inFrame_ = true;
        escape_ = false;
        return;
    }
    if (!inFrame_) return;
    if (byte == QPacket::kEscape) {
        escape_ = true;
        return;
    }
    if (byte != QPacket::kFrameEnd) {
        frame_.push_back(static_cast<char>(escape_ ? byte ^ QPacket::kEscapeXor : byte));
        escape_ = false;
        return;
    }
    inFrame_ = false;
    const std::vector<std::uint8_t> body = Bytes(frame_);
    // Eight bytes is the least: four of serial, the sequence, one letter and two of check. So
    // command.at(0) holds for every recorded request.
    if (body.size() < 8 || QPacket::Fcs16(body) != QPacket::kFcsGood) return;
    Request request{GetU32BE(body.data()), body[4],
                    std::string(frame_.begin() + 5, frame_.end() - 2)};
    // Recorded before the script runs, so a script sees the current request counted in requests.
    requests.push_back(request);
    const std::optional<std::string> reply = script ? script(request) : Answer(request);
    if (reply) answer.insert(answer.end(), reply->begin(), reply->end());
}

}  // namespace pallix::applets::test
