// A tagged-protocol logger as the packet link meets it: framed requests and replies with
// a 16-bit FCS, on a direct cable at 38400 baud (QSER) or behind an infrared adapter
// (QIR) whose speed the host sets by pulsing DTR and RTS. It answers "A" with its
// identification, "I" (starting a session when the host has none) and "@" with empty
// replies, and fails any other command unless a subclass answers it (Respond). It can be
// told to misbehave in the ways a line or a logger does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/PacketFrame.h"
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
    // The answer's data without their last bytes.
    std::size_t shortBy = 0;
    // Timing, on the clock the line gives (Idle): the answer leaves this late after the
    // request arrived, and pauses after its first splitAfter bytes. A request heard again
    // meanwhile is answered again, as a real logger answers every copy it hears.
    std::uint32_t lateMs = 0;
    std::optional<std::size_t> splitAfter{};
    std::uint32_t splitPauseMs = 0;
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
    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) override;
    void ModemLines(bool dtr, bool rts, std::uint64_t ms) override;

    // The command byte of every request that arrived whole and unharmed, in order.
    const std::vector<std::uint8_t>& Commands() const { return commands_; }
    // Their bodies, FCS included.
    const std::vector<std::vector<std::uint8_t>>& Requests() const { return requests_; }
    // Frames that arrived damaged and went unanswered.
    int DamagedRequests() const { return damaged_; }
    // Speed selections begun by a DTR pulse, and the RTS pulses of the last one.
    int Selections() const { return adapter_.Selections(); }
    int AdapterPulses() const { return adapter_.Pulses(); }
    // The session the last new "I" started; none (0xFFFFFFFF) before.
    std::uint32_t Session() const { return session_; }

  protected:
    // The reply data to a command whole and unharmed; false fails it (0xFF). Answers "A"
    // with the identity, "I" and "@" with nothing.
    virtual bool Respond(std::uint8_t command, std::span<const std::uint8_t> request,
                         std::vector<std::uint8_t>& reply);
    // The line's clock as Idle last told it; whether it has told it at all.
    std::uint64_t NowMs() const { return out_.Now(); }
    bool KnowsTime() const { return out_.KnowsTime(); }

  private:
    void Answer(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer);
    bool FaultApplies(std::uint8_t command);

    Link link_;
    PacketFaults faults_;
    std::vector<std::uint8_t> identity_ = Identity();
    // No request of the host comes near it.
    FrameReader reader_{600};
    std::vector<std::uint8_t> commands_;
    std::vector<std::vector<std::uint8_t>> requests_;
    int damaged_ = 0;
    int faulted_ = 0;
    PulsedSpeed adapter_{kAdapterStartBaud};
    std::uint32_t session_ = 0xFFFFFFFF;
    std::uint32_t nextSession_ = kFirstSession;
    TimedAnswers out_;
};

}  // namespace pallix::sim
