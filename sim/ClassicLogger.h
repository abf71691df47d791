// A classic logger (types 1 and 2) as the link meets it: asleep until woken with "D",
// then answering "A" with its identity, "E" with the next 256-byte block of its memory
// (the header first), "B" with a header write echoed byte by byte and "F" closing the
// launch, "C" with a live reading, and going back to sleep on "H". It can be told to
// misbehave in the ways a real line or logger does.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/HeaderWrite.h"
#include "sim/SimLogger.h"

namespace pallix::sim {

// What a classic logger can be told to get wrong.
struct ClassicFaults {
    bool silent = false;
    // Locked in launch mode: every byte comes back as it was sent.
    bool lockedInLaunchMode = false;
    bool breakHeaderChecksum = false;
    // Memory positions: never sent, sent as another value, or sent as a 0.
    std::optional<std::uint32_t> dropByte;
    std::optional<std::uint32_t> corruptByte;
    std::uint8_t corruptValue = 0x5A;
    std::optional<std::uint32_t> secondEndMark;
    // The answer to "D" when awake, in place of 0x00.
    std::optional<std::uint8_t> wakeAnswer;
    // The count byte of the identity reply, the bytes that follow padded or cut to it.
    std::optional<std::uint8_t> identityCount;
    // Index (0 to 53) of the launch byte that is not echoed, or echoed wrong.
    std::optional<std::uint32_t> noLaunchEcho;
    std::optional<std::uint32_t> wrongLaunchEcho;
    bool noFinishReply = false;
    // Bytes of noise after every answer.
    std::uint32_t chatter = 0;
};

class ClassicLogger : public SimLogger {
  public:
    using Faults = ClassicFaults;

    // memory: the logger's memory from offset 0 (header first); it is filled up to the
    // size its header states with bytes that are never an end mark.
    explicit ClassicLogger(std::vector<std::uint8_t> memory, Faults faults = {});

    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Break(std::uint64_t ms) override { breaks_.push_back(ms); }

    // Wake-up bytes a sleeping logger swallows before it answers (1 by default).
    void SetWakeBytes(int count) { wakeBytes_ = count; }
    // Raw readings that "C" returns in turn.
    void SetLiveReadings(std::vector<std::uint8_t> readings) { live_ = std::move(readings); }
    // A written 0 comes back as 0xFF (the default) or as 0.
    void SetEchoZeroAsFF(bool on) { echoZeroAsFF_ = on; }
    Faults& GetFaults() { return faults_; }

    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    bool IsAsleep() const { return state_ == State::kAsleep; }
    const std::vector<std::uint64_t>& Breaks() const { return breaks_; }
    // Launches completed with "F" after a full header write.
    int Launches() const { return write_.Launches(); }

  private:
    enum class State { kAsleep, kAwake, kHeaderCount, kHeaderBytes };

    void Answer(std::uint8_t command, std::vector<std::uint8_t>& answer);
    void SendBlock(std::vector<std::uint8_t>& answer);
    void SendMemoryByte(std::uint32_t position, std::vector<std::uint8_t>& answer) const;

    std::vector<std::uint8_t> memory_;
    Faults faults_;
    State state_ = State::kAsleep;
    int wakeBytes_ = 1;
    int wakeHeard_ = 0;
    std::uint32_t nextBlock_ = 0;
    std::vector<std::uint8_t> live_{0x80};
    std::size_t nextLive_ = 0;
    bool echoZeroAsFF_ = true;
    // The header ends where the samples start.
    static constexpr std::uint32_t kFirstSample = 247;
    HeaderWrite write_{kFirstSample};
    std::vector<std::uint64_t> breaks_;
};

}  // namespace pallix::sim
