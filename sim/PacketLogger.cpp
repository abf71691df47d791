/*
 * Plays the logger's side of the link, from single request bytes to timed reply bytes. Receive
 * feeds the frame reader, and a whole frame goes to Answer, which checks it, records it, picks the
 * faults that apply, asks Respond for data and builds the reply. The reply leaves through out_,
 * either straight into the caller's answer or in a later Idle, so delayed replies need Idle to be
 * called regularly.
 */
#include "sim/PacketLogger.h"

#include <algorithm>
#include <array>

namespace pallix::sim {

namespace {

constexpr std::uint32_t kNoSession = 0xFFFFFFFF;

}  // namespace

PacketLogger::PacketLogger(Link link, PacketFaults faults)
    : link_(link), faults_(std::move(faults)) {}

// The resize fits the data to its own count byte: a count of 2 keeps {2, type, 1}, and a count of
// 6 adds two zeros.
std::vector<std::uint8_t> PacketLogger::Identity(std::uint8_t type, std::uint8_t count) {
    std::vector<std::uint8_t> identity = {count, type, 1, 0, 1};
    identity.resize(std::size_t{count} + 1);
    return identity;
}

std::uint32_t PacketLogger::Baud() const {
    return link_ == Link::kCable ? kCableBaud : adapter_.Baud();
}

void PacketLogger::ModemLines(bool dtr, bool rts, std::uint64_t) { adapter_.Lines(dtr, rts); }

void PacketLogger::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    switch (reader_.Take(byte)) {
        case FrameReader::Result::kMore:
            break;
        // Broken framing is counted here, a bad length or check in Answer, so a frame counts once.
        case FrameReader::Result::kDamaged:
            ++damaged_;
            break;
        case FrameReader::Result::kFrame:
            Answer(reader_.Frame(), answer);
            break;
    }
}

// Call it once for each request, because a true result uses up one of the counted faults, even
// when the fault is silence.
bool PacketLogger::FaultApplies(std::uint8_t command) {
    if (faults_.command && *faults_.command != command) return false;
    if (faults_.count && faulted_ >= *faults_.count) return false;
    ++faulted_;
    return true;
}

bool PacketLogger::Respond(std::uint8_t command, std::span<const std::uint8_t>,
                           std::vector<std::uint8_t>& reply) {
    if (command == 'A') {
        reply = identity_;
        return true;
    }
    return command == 'I' || command == '@';
}

void PacketLogger::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    out_.Idle(ms, answer);
}

void PacketLogger::Answer(const std::vector<std::uint8_t>& body,
                          std::vector<std::uint8_t>& answer) {
    const bool cable = link_ == Link::kCable;
    // The least a request holds: on the cable one leading byte, the command and two check bytes;
    // on infrared four session bytes, a sequence byte, the command and the check.
    if (body.size() < (cable ? 4u : 8u) || Fcs16(body) != kGoodFcs) {
        ++damaged_;
        return;
    }
    // A cable request of four bytes has no length byte.
    const std::size_t commandAt = cable ? (body.size() == 4 ? 1 : 2) : 5;
    const std::uint8_t command = body[commandAt];
    commands_.push_back(command);
    requests_.push_back(body);
    // The 3 takes off the command and the two check bytes: an infrared body of 10 leaves 2 bytes
    // of request.
    const std::span<const std::uint8_t> request(body.data() + commandAt + 1,
                                                body.size() - commandAt - 3);

    const PacketFaults none;
    const PacketFaults& f = FaultApplies(command) ? faults_ : none;
    if (f.silent) return;

    // A host without a session asks for a new one; one that has it keeps it.
    if (command == 'I' && !f.raw) {
        // A cable request carries no session, so every "I" there counts as asking for a new one.
        const std::uint32_t asked = cable ? kNoSession
                                          : std::uint32_t{body[0]} << 24 |
                                                std::uint32_t{body[1]} << 16 |
                                                std::uint32_t{body[2]} << 8 | body[3];
        if (asked == kNoSession) session_ = nextSession_++;
    }
    // A refused or failed command is not carried out.
    const bool refused = cable && f.nack;
    std::vector<std::uint8_t> data;
    // The order matters: Respond comes last, so a subclass never sees a command that is refused or
    // made to fail.
    const bool known = !refused && !f.commandFailed && Respond(command, request, data);
    const std::uint8_t result = known ? static_cast<std::uint8_t>(~command) : 0xFF;
    if (!known) data.clear();
    // Cut before the length and check are worked out, so the shortened reply is still consistent
    // in itself.
    data.resize(data.size() - std::min(f.shortBy, data.size()));

    std::vector<std::uint8_t> framed;
    if (f.raw) {
        framed = *f.raw;
    } else {
        std::vector<std::uint8_t> reply;
        if (cable) {
            // The length counts the result byte and the data, its ninth bit going into the first
            // byte: 299 bytes of data make 300, sent as 0x01 0x2C.
            const std::size_t length = refused ? 1 : 1 + data.size();
            reply.push_back(static_cast<std::uint8_t>(((length >> 8) & 1) | (refused ? 0x20 : 0)));
            reply.push_back(static_cast<std::uint8_t>(length));
            reply.push_back(refused ? *f.nack : result);
            if (!refused) reply.insert(reply.end(), data.begin(), data.end());
        } else {
            const std::uint32_t session = f.wrongSession ? session_ + 1 : session_;
            // The sequence number is the upper half of the byte and wraps, so a wrong 15 becomes
            // 0.
            const int sequence = ((body[4] >> 4) + (f.wrongSequence ? 1 : 0)) & 0x0F;
            reply = {
                static_cast<std::uint8_t>(session >> 24), static_cast<std::uint8_t>(session >> 16),
                static_cast<std::uint8_t>(session >> 8),  static_cast<std::uint8_t>(session),
                static_cast<std::uint8_t>(sequence << 4), result};
            reply.insert(reply.end(), data.begin(), data.end());
        }
        AppendFcs(reply, f.badFcs);

        framed = f.noise;
        framed.push_back(kFrameStart);
        for (const std::uint8_t byte : reply) AppendEscaped(framed, byte);
        if (f.escapeLast) framed.push_back(kFrameEscape);
        framed.push_back(kFrameEnd);
    }

    const std::uint64_t due = out_.Now() + f.lateMs;
    // The split counts bytes as sent, noise and escapes included. At 0 the first part is empty and
    // Send ignores it, so the whole reply waits for the pause.
    if (f.splitAfter && *f.splitAfter < framed.size()) {
        const auto cut = framed.begin() + static_cast<std::ptrdiff_t>(*f.splitAfter);
        out_.Send(due, std::vector<std::uint8_t>(framed.begin(), cut), answer);
        out_.Send(due + f.splitPauseMs, std::vector<std::uint8_t>(cut, framed.end()), answer);
    } else {
        out_.Send(due, std::move(framed), answer);
    }
}

}  // namespace pallix::sim
