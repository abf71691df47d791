// A classic logger (types 1 and 2) as the link meets it: asleep until woken with "D",
// then answering "A" with its identity, "E" with the next 256-byte block of its memory
// (the header first), "B" with a header write echoed byte by byte and "F" closing the
// launch, which starts a new log, "C" with a live reading, and going back to sleep on "H".
// It can be told to misbehave in the ways a real line or logger does.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/CommandDevice.h"
#include "sim/HeaderWrite.h"
#include "sim/LoggerMemory.h"

namespace pallix::sim {

// What a classic logger can be told to get wrong; launch bytes count from 0 to 53.
struct ClassicFaults : DeviceFaults, LaunchFaults {
    // Locked in launch mode: every byte comes back as it was sent.
    bool lockedInLaunchMode = false;
    bool breakHeaderChecksum = false;
    // A memory position sent as a 0.
    std::optional<std::uint32_t> secondEndMark;
    // The answer to "D" when awake, in place of 0x00.
    std::optional<std::uint8_t> wakeAnswer;
    bool noFinishReply = false;
};

class ClassicLogger : public CommandDevice<ClassicFaults> {
  public:
    using Faults = ClassicFaults;

    // memory: the logger's memory from offset 0 (header first); it is filled up to the
    // size its header states with bytes that are never an end mark.
    explicit ClassicLogger(std::vector<std::uint8_t> memory, Faults faults = {});

    void Break(std::uint64_t ms) override { breaks_.push_back(ms); }

    // Wake-up bytes a sleeping logger swallows before it answers (1 by default).
    void SetWakeBytes(int count) { wakeBytes_ = count; }
    // Raw readings that "C" returns in turn.
    void SetLiveReadings(std::vector<std::uint8_t> readings) { live_.Set(std::move(readings)); }
    // A written 0 comes back as 0xFF (the default) or as 0.
    void SetEchoZeroAsFF(bool on) { echoZeroAsFF_ = on; }

    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    bool IsAsleep() const { return asleep_; }
    const std::vector<std::uint64_t>& Breaks() const { return breaks_; }
    // Launches completed with "F" after a full header write.
    int Launches() const { return write_.Launches(); }

  private:
    void Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    bool Busy(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Wake(std::vector<std::uint8_t>& answer);
    void Identify(std::vector<std::uint8_t>& answer);
    void SendBlock(std::vector<std::uint8_t>& answer);
    void BeginWrite(std::vector<std::uint8_t>&) { write_.Begin(); }
    void Finish(std::vector<std::uint8_t>& answer);
    void Sleep(std::vector<std::uint8_t>& answer);
    void SendLive(std::vector<std::uint8_t>& answer);
    std::uint8_t MemoryByte(std::uint32_t position) const;

    std::vector<std::uint8_t> memory_;
    bool asleep_ = true;
    int wakeBytes_ = 1;
    int wakeHeard_ = 0;
    BlockReader blocks_;
    LiveReadings live_;
    bool echoZeroAsFF_ = true;
    // The header ends where the samples start.
    static constexpr std::uint32_t kFirstSample = 247;
    HeaderWrite write_{kFirstSample};
    std::vector<std::uint64_t> breaks_;
};

}  // namespace pallix::sim
