// A state or event logger (types 6 and 7) as the time-stamp link meets it: the acknowledged
// dialect, with "D", "A", "B", "F" and "H" acknowledged, "E" answered by the next 256-byte
// block of its memory (the header block first) and a closing 0xFF, "C" by its status byte
// and 0xFF, "G" by nothing. A launch writes header bytes 54 to 152, each echoed with 0xFF,
// and starts an empty log. It can be told to misbehave in the ways a real line or logger
// does.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/AckDevice.h"
#include "sim/HeaderWrite.h"
#include "sim/LoggerMemory.h"

namespace pallix::sim {

// What a time-stamp logger can be told to get wrong; blocks count from 0, the header
// block, launch bytes from 0 to 98.
struct StampFaults : AckFaults, LaunchFaults {
    bool breakHeaderChecksum = false;
    // The identity's model code.
    std::optional<std::uint8_t> identityModel;
    // "C" answered by the closing 0xFF alone, or not at all.
    bool shortStatus = false;
    bool statusNeverReady = false;
};

class StampLogger : public AckDevice<StampFaults> {
  public:
    using Faults = StampFaults;
    static constexpr std::uint8_t kInputBit = 0x40;
    static constexpr std::uint8_t kBatteryBit = 0x20;

    // memory: the logger's memory from offset 0 (header first); it is filled up to the size
    // its header states with bytes that are never an end mark.
    explicit StampLogger(std::vector<std::uint8_t> memory, Faults faults = {});

    // The input's state and the battery, as the next status byte reports them.
    void SetStatus(bool input, bool battery);
    // The whole status byte, for a logger that reports something odd.
    void SetStatusByte(std::uint8_t status) { status_ = status; }
    std::uint8_t GetStatusByte() const { return status_; }

    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    bool IsAsleep() const { return asleep_; }
    // Launches completed with "F" after a full header write.
    int Launches() const { return write_.Launches(); }

  private:
    static constexpr std::uint32_t kHeaderSize = 160;
    static constexpr std::uint32_t kLastLaunchByte = 152;

    void Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Wake(std::vector<std::uint8_t>& answer);
    void Identify(std::vector<std::uint8_t>& answer);
    void BeginWrite(std::vector<std::uint8_t>&) { write_.Begin(); }
    void Finish(std::vector<std::uint8_t>& answer);
    void Sleep(std::vector<std::uint8_t>&) { asleep_ = true; }
    void SendBlock(std::vector<std::uint8_t>& answer);
    void SendStatus(std::vector<std::uint8_t>& answer);

    std::vector<std::uint8_t> memory_;
    bool asleep_ = true;
    BlockReader blocks_;
    std::uint8_t status_;
    HeaderWrite write_{kLastLaunchByte + 1};
};

}  // namespace pallix::sim
