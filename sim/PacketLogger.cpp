#include "sim/PacketLogger.h"

#include <algorithm>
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

bool PacketLogger::Respond(std::uint8_t command, std::span<const std::uint8_t>,
                           std::vector<std::uint8_t>& reply) {
    if (command == 'A') {
        reply = identity_;
        return true;
    }
    return command == 'I' || command == '@';
}

void PacketLogger::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    now_ = std::max(now_, ms);
    knowsTime_ = true;
    std::size_t due = 0;
    while (due < pending_.size() && pending_[due].dueMs <= now_) {
        answer.insert(answer.end(), pending_[due].bytes.begin(), pending_[due].bytes.end());
        ++due;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
}

void PacketLogger::Send(std::uint64_t dueMs, std::vector<std::uint8_t> bytes,
                        std::vector<std::uint8_t>& answer) {
    if (bytes.empty()) return;
    // Nothing overtakes bytes already waiting that are due no later.
    const auto at = std::upper_bound(pending_.begin(), pending_.end(), dueMs,
                                     [](std::uint64_t t, const Pending& p) { return t < p.dueMs; });
    if (dueMs <= now_ && at == pending_.begin()) {
        answer.insert(answer.end(), bytes.begin(), bytes.end());
        return;
    }
    pending_.insert(at, Pending{dueMs, std::move(bytes)});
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
    const std::span<const std::uint8_t> request(body.data() + commandAt + 1,
                                                body.size() - commandAt - 3);

    const PacketFaults none;
    const PacketFaults& f = FaultApplies(command) ? faults_ : none;
    if (f.silent) return;

    // A host without a session asks for a new one; one that has it keeps it.
    if (command == 'I' && !f.raw) {
        const std::uint32_t asked = cable ? kNoSession
                                          : std::uint32_t{body[0]} << 24 |
                                                std::uint32_t{body[1]} << 16 |
                                                std::uint32_t{body[2]} << 8 | body[3];
        if (asked == kNoSession) session_ = nextSession_++;
    }
    // A refused or failed command is not carried out.
    const bool refused = cable && f.nack;
    std::vector<std::uint8_t> data;
    const bool known = !refused && !f.commandFailed && Respond(command, request, data);
    const std::uint8_t result = known ? static_cast<std::uint8_t>(~command) : 0xFF;
    if (!known) data.clear();
    data.resize(data.size() - std::min(f.shortBy, data.size()));

    std::vector<std::uint8_t> framed;
    if (f.raw) {
        framed = *f.raw;
    } else {
        std::vector<std::uint8_t> reply;
        if (cable) {
            const std::size_t length = refused ? 1 : 1 + data.size();
            reply.push_back(static_cast<std::uint8_t>(((length >> 8) & 1) | (refused ? 0x20 : 0)));
            reply.push_back(static_cast<std::uint8_t>(length));
            reply.push_back(refused ? *f.nack : result);
            if (!refused) reply.insert(reply.end(), data.begin(), data.end());
        } else {
            const std::uint32_t session = f.wrongSession ? session_ + 1 : session_;
            const int sequence = ((body[4] >> 4) + (f.wrongSequence ? 1 : 0)) & 0x0F;
            reply = {
                static_cast<std::uint8_t>(session >> 24), static_cast<std::uint8_t>(session >> 16),
                static_cast<std::uint8_t>(session >> 8),  static_cast<std::uint8_t>(session),
                static_cast<std::uint8_t>(sequence << 4), result};
            reply.insert(reply.end(), data.begin(), data.end());
        }
        AppendFcs(reply, f.badFcs);

        framed = f.noise;
        framed.push_back(kStart);
        for (const std::uint8_t byte : reply) {
            if (byte == kStart || byte == kEnd || byte == kEscape) {
                framed.push_back(kEscape);
                framed.push_back(byte ^ 0x20);
            } else {
                framed.push_back(byte);
            }
        }
        if (f.escapeLast) framed.push_back(kEscape);
        framed.push_back(kEnd);
    }

    const std::uint64_t due = now_ + f.lateMs;
    if (f.splitAfter && *f.splitAfter < framed.size()) {
        const auto cut = framed.begin() + static_cast<std::ptrdiff_t>(*f.splitAfter);
        Send(due, std::vector<std::uint8_t>(framed.begin(), cut), answer);
        Send(due + f.splitPauseMs, std::vector<std::uint8_t>(cut, framed.end()), answer);
    } else {
        Send(due, std::move(framed), answer);
    }
}

}  // namespace pallix::sim
