#include "sim/PacketLogger.h"

#include <array>

namespace pallix::sim {

namespace {

constexpr std::uint8_t kStart = 0xC0;
constexpr std::uint8_t kEnd = 0xFD;
constexpr std::uint8_t kEscape = 0x7D;
// No request of the host comes near it; a longer run without an end is line noise.
constexpr std::size_t kLongestFrame = 600;
constexpr std::uint32_t kNoSession = 0xFFFFFFFF;

// Bit by bit, apart from the host's table, so that the two check each other.
std::uint16_t Fcs(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t fcs = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        fcs ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            fcs = (fcs & 1) ? static_cast<std::uint16_t>((fcs >> 1) ^ 0x8408) : fcs >> 1;
    }
    return fcs;
}

void AppendFcs(std::vector<std::uint8_t>& body, bool spoil) {
    std::uint16_t fcs = static_cast<std::uint16_t>(~Fcs(body));
    if (spoil) fcs ^= 0x0101;
    body.push_back(static_cast<std::uint8_t>(fcs));
    body.push_back(static_cast<std::uint8_t>(fcs >> 8));
}

}  // namespace

PacketLogger::PacketLogger(Link link, PacketFaults faults)
    : link_(link), faults_(std::move(faults)) {}

std::vector<std::uint8_t> PacketLogger::Identity(std::uint8_t type, std::uint8_t count) {
    std::vector<std::uint8_t> identity = {count, type, 1, 0, 1};
    identity.resize(std::size_t{count} + 1);
    return identity;
}

std::uint32_t PacketLogger::Baud() const {
    if (link_ == Link::kCable) return kCableBaud;
    if (selections_ == 0) return kAdapterStartBaud;
    static constexpr std::array<std::uint32_t, 5> kSpeeds = {9600, 19200, 57600, 115200, 38400};
    // Too many pulses leave the adapter at no speed the host can use.
    return pulses_ < static_cast<int>(kSpeeds.size()) ? kSpeeds[pulses_] : 0;
}

void PacketLogger::ModemLines(bool dtr, bool rts, std::uint64_t) {
    if (dtr && !dtr_ && rts) {
        ++selections_;
        pulses_ = 0;
        selecting_ = true;
    } else if (selecting_ && dtr && rts && !rts_) {
        ++pulses_;
    }
    dtr_ = dtr;
    rts_ = rts;
}

void PacketLogger::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    if (byte == kStart) {
        inFrame_ = true;
        escaped_ = false;
        frame_.clear();
        return;
    }
    if (!inFrame_) return;
    if (byte == kEnd) {
        inFrame_ = false;
        if (escaped_) {
            ++damaged_;
            return;
        }
        Answer(frame_, answer);
        return;
    }
    if (escaped_) {
        frame_.push_back(byte ^ 0x20);
        escaped_ = false;
    } else if (byte == kEscape) {
        escaped_ = true;
    } else {
        frame_.push_back(byte);
    }
    if (frame_.size() > kLongestFrame) {
        inFrame_ = false;
        ++damaged_;
    }
}

bool PacketLogger::FaultApplies(std::uint8_t command) {
    if (faults_.command && *faults_.command != command) return false;
    if (faults_.count && faulted_ >= *faults_.count) return false;
    ++faulted_;
    return true;
}

void PacketLogger::Answer(const std::vector<std::uint8_t>& body,
                          std::vector<std::uint8_t>& answer) {
    const bool cable = link_ == Link::kCable;
    if (body.size() < (cable ? 4u : 8u) || Fcs(body) != 0xF0B8) {
        ++damaged_;
        return;
    }
    // A cable request of four bytes has no length byte.
    const std::size_t commandAt = cable ? (body.size() == 4 ? 1 : 2) : 5;
    const std::uint8_t command = body[commandAt];
    commands_.push_back(command);
    requests_.push_back(body);

    const PacketFaults none;
    const PacketFaults& f = FaultApplies(command) ? faults_ : none;
    if (f.silent) return;
    if (f.raw) {
        answer.insert(answer.end(), f.raw->begin(), f.raw->end());
        return;
    }

    bool known = true;
    std::vector<std::uint8_t> data;
    if (command == 'A') {
        data = identity_;
    } else if (command == 'I') {
        // A host without a session asks for a new one; one that has it keeps it.
        const std::uint32_t asked = cable ? kNoSession
                                          : std::uint32_t{body[0]} << 24 |
                                                std::uint32_t{body[1]} << 16 |
                                                std::uint32_t{body[2]} << 8 | body[3];
        if (asked == kNoSession) session_ = nextSession_++;
    } else if (command != '@') {
        known = false;
    }
    const std::uint8_t result =
        f.commandFailed || !known ? 0xFF : static_cast<std::uint8_t>(~command);
    if (result == 0xFF) data.clear();

    std::vector<std::uint8_t> reply;
    if (cable) {
        const std::size_t length = f.nack ? 1 : 1 + data.size();
        reply.push_back(static_cast<std::uint8_t>(((length >> 8) & 1) | (f.nack ? 0x20 : 0)));
        reply.push_back(static_cast<std::uint8_t>(length));
        reply.push_back(f.nack ? *f.nack : result);
        if (!f.nack) reply.insert(reply.end(), data.begin(), data.end());
    } else {
        const std::uint32_t session = f.wrongSession ? session_ + 1 : session_;
        const int sequence = ((body[4] >> 4) + (f.wrongSequence ? 1 : 0)) & 0x0F;
        reply = {static_cast<std::uint8_t>(session >> 24), static_cast<std::uint8_t>(session >> 16),
                 static_cast<std::uint8_t>(session >> 8),  static_cast<std::uint8_t>(session),
                 static_cast<std::uint8_t>(sequence << 4), result};
        reply.insert(reply.end(), data.begin(), data.end());
    }
    AppendFcs(reply, f.badFcs);

    answer.insert(answer.end(), f.noise.begin(), f.noise.end());
    answer.push_back(kStart);
    for (const std::uint8_t byte : reply) {
        if (byte == kStart || byte == kEnd || byte == kEscape) {
            answer.push_back(kEscape);
            answer.push_back(byte ^ 0x20);
        } else {
            answer.push_back(byte);
        }
    }
    if (f.escapeLast) answer.push_back(kEscape);
    answer.push_back(kEnd);
}

}  // namespace pallix::sim
