// A Lurkit logger with an optical interface (types 3 and 5) as the link meets it: asleep
// until a long break wakes it, then answering every command byte with its complement and
// a closing 0xFF ("D" with 0x00 0xFF), "A" with its identity (type, data sum and end
// position), "E" with the next 256-byte block of its memory closed by 0xFF (the header
// first), "G" "B" 54 and the echoed header bytes with "F" for a launch, "N" with the end
// position to keep, "C" with a live reading, and going back to sleep on "H". It can be
// told to misbehave in the ways a real line or logger does.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/HeaderWrite.h"
#include "sim/SimLogger.h"

namespace pallix::sim {

// What an optic logger can be told to get wrong.
struct OpticFaults {
    bool silent = false;
    // Busy for good: every command comes back as it was sent, with 0xFF.
    bool busy = false;
    // Busy for this many answers, then ready.
    std::uint32_t busyAnswers = 0;
    // Memory positions: never sent, or sent as another value.
    std::optional<std::uint32_t> dropByte;
    std::optional<std::uint32_t> corruptByte;
    std::uint8_t corruptValue = 0x5A;
    // The block (0 the header) whose closing byte is another one.
    std::optional<std::uint32_t> badBlockClosing;
    // The count byte of the identity reply, the bytes that follow padded or cut to it.
    std::optional<std::uint8_t> identityCount;
    // The data sum reported in place of the memory's own.
    std::optional<std::uint8_t> reportedSum;
    // A command whose acknowledgement is another byte.
    std::optional<std::uint8_t> wrongAck;
    // Index (0 to 53) of the launch byte echoed wrong.
    std::optional<std::uint32_t> wrongLaunchEcho;
    bool noFinishReply = false;
    // The bytes that follow the acknowledgement of "C", in place of reading, 0x00, 0xFF.
    std::optional<std::vector<std::uint8_t>> liveReply;
};

class OpticLogger : public SimLogger {
  public:
    using Faults = OpticFaults;
    // Breaks at least this long wake the optical interface.
    static constexpr std::uint64_t kWakeBreakMs = 1000;

    // memory: the logger's memory from offset 0 (header first); it is filled up to the
    // size its header states with bytes that are never an end mark.
    explicit OpticLogger(std::vector<std::uint8_t> memory, Faults faults = {});

    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Break(std::uint64_t ms) override;

    // Awake from the start, as after a break; a new logger sleeps.
    void SetAwake(bool awake);
    // Raw readings that "C" returns in turn.
    void SetLiveReadings(std::vector<std::uint8_t> readings) { live_ = std::move(readings); }
    Faults& GetFaults() { return faults_; }

    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    // The sum of the data bytes from offset 247 up to the first end mark (the whole data
    // area without one), modulo 256: what the logger reports.
    std::uint8_t DataSum() const;
    // Where the first end mark is (0 without one), unless "N" stored another position.
    std::uint16_t EndPosition() const { return endPosition_; }
    // What the logger reports as its end position from now on, as after an "N".
    void SetEndPosition(std::uint16_t position) { endPosition_ = position; }
    bool IsAsleep() const { return state_ == State::kAsleep; }
    const std::vector<std::uint64_t>& Breaks() const { return breaks_; }
    // Launches completed with "F" after a full header write.
    int Launches() const { return write_.Launches(); }

  private:
    enum class State { kAsleep, kAwake, kHeaderCount, kHeaderBytes, kEndHigh, kEndLow };

    void Answer(std::uint8_t command, std::vector<std::uint8_t>& answer);
    void Acknowledge(std::uint8_t byte, std::vector<std::uint8_t>& answer) const;
    void SendBlock(std::vector<std::uint8_t>& answer);

    std::vector<std::uint8_t> memory_;
    Faults faults_;
    State state_ = State::kAsleep;
    std::uint32_t busyLeft_ = 0;
    std::uint32_t nextBlock_ = 0;
    std::uint16_t endPosition_ = 0;
    std::vector<std::uint8_t> live_{0x80};
    std::size_t nextLive_ = 0;
    // The header ends where the samples start.
    static constexpr std::uint32_t kFirstSample = 247;
    HeaderWrite write_{kFirstSample};
    std::vector<std::uint64_t> breaks_;
};

}  // namespace pallix::sim
