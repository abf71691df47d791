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

#include "sim/SimLogger.h"

namespace pallix::sim {

// What a time-stamp logger can be told to get wrong.
struct StampFaults {
    bool silent = false;
    // Locked in launch mode for good: every byte comes back with 0xFF after it.
    bool busy = false;
    bool breakHeaderChecksum = false;
    // Memory positions: never sent, or sent as another value.
    std::optional<std::uint32_t> dropByte;
    std::optional<std::uint32_t> corruptByte;
    std::uint8_t corruptValue = 0x5A;
    // The logger stops talking in the middle of a readout, from this memory position on.
    std::optional<std::uint32_t> stopAt;
    // The 0xFF after this block (counted from 0, the header block) is missing.
    std::optional<std::uint32_t> blockWithoutClose;
    // The identity: its count byte (the bytes after it padded or cut to it), its model code.
    std::optional<std::uint8_t> identityCount;
    std::optional<std::uint8_t> identityModel;
    // This command letter is answered with ackValue in place of its acknowledgement.
    std::optional<std::uint8_t> wrongAckFor;
    std::uint8_t ackValue = 0x00;
    // Index (0 to 98) of the launch byte that is not echoed, or echoed wrong.
    std::optional<std::uint32_t> noLaunchEcho;
    std::optional<std::uint32_t> wrongLaunchEcho;
    // "C" answered by the closing 0xFF alone, or not at all.
    bool shortStatus = false;
    bool statusNeverReady = false;
    // Bytes of noise after every answer.
    std::uint32_t chatter = 0;
};

class StampLogger : public SimLogger {
  public:
    using Faults = StampFaults;
    static constexpr std::uint32_t kHeaderSize = 160;
    static constexpr std::uint32_t kFirstLaunchByte = 54;
    static constexpr std::uint32_t kLastLaunchByte = 152;
    static constexpr std::uint8_t kInputBit = 0x40;
    static constexpr std::uint8_t kBatteryBit = 0x20;

    // memory: the logger's memory from offset 0 (header first); it is filled up to the size
    // its header states with bytes that are never an end mark.
    explicit StampLogger(std::vector<std::uint8_t> memory, Faults faults = {});

    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;

    // The input's state and the battery, as the next status byte reports them.
    void SetStatus(bool input, bool battery);
    // The whole status byte, for a logger that reports something odd.
    void SetStatusByte(std::uint8_t status) { status_ = status; }
    std::uint8_t GetStatusByte() const { return status_; }
    Faults& GetFaults() { return faults_; }

    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    bool IsAsleep() const { return asleep_; }
    // Every byte the host sent, in order.
    const std::vector<std::uint8_t>& Heard() const { return heard_; }
    std::size_t CountHeard(std::uint8_t byte) const;
    // Launches completed with "F" after a full header write.
    int Launches() const { return launches_; }

  private:
    enum class State { kCommand, kHeaderCount, kHeaderBytes };

    void Answer(std::uint8_t command, std::vector<std::uint8_t>& answer);
    void Acknowledge(std::uint8_t command, std::vector<std::uint8_t> ack,
                     std::vector<std::uint8_t>& answer) const;
    void SendBlock(std::vector<std::uint8_t>& answer);
    void Finish();

    std::vector<std::uint8_t> memory_;
    Faults faults_;
    State state_ = State::kCommand;
    bool asleep_ = true;
    bool stopped_ = false;
    std::uint32_t nextBlock_ = 0;
    std::uint8_t status_;
    std::uint32_t headerCount_ = 0;
    std::uint32_t headerIndex_ = 0;
    std::vector<std::uint8_t> staged_;
    bool headerComplete_ = false;
    int launches_ = 0;
    std::vector<std::uint8_t> heard_;
};

}  // namespace pallix::sim
