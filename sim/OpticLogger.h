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

#include "sim/CommandDevice.h"
#include "sim/HeaderWrite.h"
#include "sim/LoggerMemory.h"

namespace pallix::sim {

// What an optic logger can be told to get wrong; launch bytes count from 0 to 53.
struct OpticFaults : DeviceFaults, LaunchFaults {
    // Busy for good: every command comes back as it was sent, with 0xFF.
    bool busy = false;
    // Busy for this many answers, then ready.
    std::uint32_t busyAnswers = 0;
    // The block (0 the header) whose closing byte is another one.
    std::optional<std::uint32_t> badBlockClosing;
    // The data sum reported in place of the memory's own.
    std::optional<std::uint8_t> reportedSum;
    // A command whose acknowledgement is another byte.
    std::optional<std::uint8_t> wrongAck;
    bool noFinishReply = false;
    // The bytes that follow the acknowledgement of "C", in place of reading, 0x00, 0xFF.
    std::optional<std::vector<std::uint8_t>> liveReply;
};

class OpticLogger : public CommandDevice<OpticFaults> {
  public:
    using Faults = OpticFaults;
    // Breaks at least this long wake the optical interface.
    static constexpr std::uint64_t kWakeBreakMs = 1000;

    // memory: the logger's memory from offset 0 (header first); it is filled up to the
    // size its header states with bytes that are never an end mark.
    explicit OpticLogger(std::vector<std::uint8_t> memory, Faults faults = {});

    void Break(std::uint64_t ms) override;

    // Awake from the start, as after a break; a new logger sleeps.
    void SetAwake(bool awake);
    // Raw readings that "C" returns in turn.
    void SetLiveReadings(std::vector<std::uint8_t> readings) { live_.Set(std::move(readings)); }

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
    enum class State { kAsleep, kAwake, kEndHigh, kEndLow };

    bool Listening() const override { return state_ != State::kAsleep; }
    void Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Acknowledge(std::uint8_t letter, std::vector<std::uint8_t> ack,
                     std::vector<std::uint8_t>& answer) const override;
    // A parameter byte gets its complement and 0xFF, whatever byte it is.
    static void AcknowledgeByte(std::uint8_t byte, std::vector<std::uint8_t>& answer);
    void Restart(std::vector<std::uint8_t>&) { blocks_.Restart(); }
    void Identify(std::vector<std::uint8_t>& answer);
    void SendBlock(std::vector<std::uint8_t>& answer);
    void BeginWrite(std::vector<std::uint8_t>&) { write_.Begin(); }
    void Finish(std::vector<std::uint8_t>& answer);
    void TakeEndPosition(std::vector<std::uint8_t>&) { state_ = State::kEndHigh; }
    void Sleep(std::vector<std::uint8_t>&) { state_ = State::kAsleep; }
    void SendLive(std::vector<std::uint8_t>& answer);

    std::vector<std::uint8_t> memory_;
    State state_ = State::kAsleep;
    BlockReader blocks_;
    std::uint16_t endPosition_ = 0;
    LiveReadings live_;
    // The header ends where the samples start.
    static constexpr std::uint32_t kFirstSample = 247;
    HeaderWrite write_{kFirstSample};
    std::vector<std::uint64_t> breaks_;
};

}  // namespace pallix::sim
