// A tagged-protocol logger as the packet link meets it: framed requests and replies with
// a 16-bit FCS, on a direct cable at 38400 baud (QSER) or behind an infrared adapter
// (QIR) whose speed the host sets by pulsing DTR and RTS. It answers "A" with its
// identification, "I" (starting a session when the host has none) and "@" with empty
// replies, and fails any other command. It can be told to misbehave in the ways a line or a logger
// does.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/SimLogger.h"

namespace pallix::sim {

// What a packet logger can be told to get wrong.
struct PacketFaults {
    // Only answers to this command go wrong; answers to any command when unset.
    std::optional<std::uint8_t> command{};
    // Only the first count of those answers go wrong; all of them when unset.
    std::optional<int> count{};
    bool silent = false;
    // Bytes sent before the frame.
    std::vector<std::uint8_t> noise{};
    bool badFcs = false;
    // A refusal with this code (cable only).
    std::optional<std::uint8_t> nack{};
    // 0xFF where the command's complement belongs.
    bool commandFailed = false;
    // Infrared only: a sequence number or a session other than the right one.
    bool wrongSequence = false;
    bool wrongSession = false;
    // A lone escape byte right before the closing 0xFD.
    bool escapeLast = false;
    // These bytes in place of the answer.
    std::optional<std::vector<std::uint8_t>> raw{};
};

class PacketLogger : public SimLogger {
  public:
    enum class Link { kCable, kInfrared };

    static constexpr std::uint32_t kCableBaud = 38400;
    // The adapter's speed until the host selects one.
    static constexpr std::uint32_t kAdapterStartBaud = 9600;
    static constexpr std::uint32_t kFirstSession = 0x1A2B3C4D;

    explicit PacketLogger(Link link, PacketFaults faults = {});

    // The reply data of "A": count of the bytes after it, family, model, a spare byte
    // and the header kind.
    static std::vector<std::uint8_t> Identity(std::uint8_t type = 11, std::uint8_t count = 4);
    void SetIdentity(std::vector<std::uint8_t> identity) { identity_ = std::move(identity); }
    PacketFaults& Faults() { return faults_; }

    std::uint32_t Baud() const override;
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void ModemLines(bool dtr, bool rts, std::uint64_t ms) override;

    // The command byte of every request that arrived whole and unharmed, in order.
    const std::vector<std::uint8_t>& Commands() const { return commands_; }
    // Their bodies, FCS included.
    const std::vector<std::vector<std::uint8_t>>& Requests() const { return requests_; }
    // Frames that arrived damaged and went unanswered.
    int DamagedRequests() const { return damaged_; }
    // Speed selections begun by a DTR pulse, and the RTS pulses of the last one.
    int Selections() const { return selections_; }
    int AdapterPulses() const { return pulses_; }
    // The session the last new "I" started; none (0xFFFFFFFF) before.
    std::uint32_t Session() const { return session_; }

  private:
    void Answer(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer);
    bool FaultApplies(std::uint8_t command);

    Link link_;
    PacketFaults faults_;
    std::vector<std::uint8_t> identity_ = Identity();
    bool inFrame_ = false;
    bool escaped_ = false;
    std::vector<std::uint8_t> frame_;
    std::vector<std::uint8_t> commands_;
    std::vector<std::vector<std::uint8_t>> requests_;
    int damaged_ = 0;
    int faulted_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    bool selecting_ = false;
    int selections_ = 0;
    int pulses_ = 0;
    std::uint32_t session_ = 0xFFFFFFFF;
    std::uint32_t nextSession_ = kFirstSession;
};

}  // namespace pallix::sim
