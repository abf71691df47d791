// A four-port multichannel logger (type 8) as the plus link meets it: the acknowledged
// dialect at 1200 baud, a faster line speed offered with "J" and switched to with "I",
// the line test "M", the sum of the last block sent ("Q"), "E" answered by the next
// 256-byte block and 0xFF, "C" by a five-byte status record, and eight memories of which
// one logs and the others keep earlier deployments, chosen with "L". A launch writes
// header bytes 186 to 243 and starts a new deployment in the next memory. It can be told
// to misbehave in the ways a real line or logger does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sim/AckDevice.h"
#include "sim/HeaderWrite.h"
#include "sim/LoggerMemory.h"
#include "sim/SpeedSwitch.h"

namespace pallix::sim {

// What a multichannel logger or its line can be told to get wrong. Memory positions are
// those of the memory being read, blocks count from 0, the header block, launch bytes
// from 0 to 57; the logger's block sum is that of its memory, so a changed byte fails the
// sum.
struct M41Faults : AckFaults, LaunchFaults {
    // "Q" after this block reports a sum one higher than the block's.
    std::optional<std::uint32_t> wrongSumFor;
    // The identity's model and type.
    std::optional<std::uint8_t> identityModel;
    std::optional<std::uint8_t> identityType;
    // "C" never answered.
    bool statusNeverReady = false;
    // The archive number "L" "R" reports, in place of the current one.
    std::optional<std::uint8_t> reportedArchive;

    // An older logger that answers "J" with a single 0x3F, as it does any letter it does
    // not know.
    bool noSpeeds = false;
    // The capability byte (bit k offers speed code k) and the byte sent after it; or
    // neither, after the acknowledgement of "J".
    std::uint8_t speedOffer = 0x1F;
    std::uint8_t afterOffer = 0x00;
    bool offerCut = false;
    // Speed codes the line cannot carry: switched to one, the logger hears nothing.
    std::uint8_t deafSpeeds = 0;
    // After switching to this speed code the logger's line keeps sending noise for this
    // many bytes (paced as the host's line speed carries them).
    std::optional<std::uint8_t> noisySpeed;
    std::uint32_t noiseBytes = 48;
};

class M41Logger : public AckDevice<M41Faults> {
  public:
    using Faults = M41Faults;
    static constexpr int kArchives = 8;
    using Status = std::array<std::uint8_t, 5>;

    // memory: the logging memory from offset 0 (header first), held as archive current;
    // it is filled up to the size its header states with bytes that are never an end
    // mark. The other archives read as erased memory of the same size until set.
    explicit M41Logger(std::vector<std::uint8_t> memory, Faults faults = {},
                       std::uint8_t current = 0);

    std::uint32_t Baud() const override;

    // Milliseconds for the fallback to 1200 baud; without it a switched logger stays.
    void SetTimeSource(std::function<std::uint64_t()> ms) { now_ = std::move(ms); }
    // The memory of an earlier deployment, filled as the logging one is.
    void SetArchive(std::uint8_t archive, std::vector<std::uint8_t> memory);
    const std::vector<std::uint8_t>& Archive(std::uint8_t archive) const {
        return archives_[archive & 7];
    }
    std::uint8_t CurrentArchive() const { return current_; }
    // The logging memory.
    const std::vector<std::uint8_t>& Memory() const { return archives_[current_]; }

    void SetStatus(const Status& status) { status_ = status; }

    bool IsAsleep() const { return asleep_; }
    // The speed code in use, a place in SpeedSwitch::kSpeeds.
    std::uint8_t SpeedCode() const { return speed_.Code(); }
    // Launches completed with "F" after a full header write.
    int Launches() const { return write_.Launches(); }

  private:
    static constexpr std::uint32_t kLastLaunchByte = 243;
    // The parameter byte a command waits for.
    enum class State { kCommand, kSpeedCode, kTestByte, kArchiveChoice };

    void Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    // Heard at the new speed: the switch holds.
    void OnByte(std::uint8_t) override { speed_.Heard(); }
    void TakeArgument(State state, std::uint8_t byte, std::vector<std::uint8_t>& answer);
    void Wake(std::vector<std::uint8_t>& answer);
    void Identify(std::vector<std::uint8_t>& answer);
    void OfferSpeeds(std::vector<std::uint8_t>& answer);
    void TakeSpeedCode(std::vector<std::uint8_t>&) { state_ = State::kSpeedCode; }
    void TakeTestByte(std::vector<std::uint8_t>&) { state_ = State::kTestByte; }
    void TakeArchiveChoice(std::vector<std::uint8_t>&) { state_ = State::kArchiveChoice; }
    void SendSum(std::vector<std::uint8_t>& answer);
    void BeginWrite(std::vector<std::uint8_t>&) { write_.Begin(); }
    void Finish(std::vector<std::uint8_t>& answer);
    void Sleep(std::vector<std::uint8_t>& answer);
    void SendBlock(std::vector<std::uint8_t>& answer);
    void SendStatus(std::vector<std::uint8_t>& answer);
    void SwitchSpeed(std::uint8_t code) { speed_.Switch(code, now_ ? now_() : 0); }
    std::vector<std::uint8_t>& Selected() { return archives_[selected_]; }

    std::array<std::vector<std::uint8_t>, kArchives> archives_;
    std::function<std::uint64_t()> now_;
    State state_ = State::kCommand;
    bool asleep_ = true;
    std::uint8_t current_ = 0;
    std::uint8_t selected_ = 0;
    BlockReader blocks_;
    std::uint16_t lastSum_ = 0;
    std::uint32_t lastBlock_ = 0;
    mutable SpeedSwitch speed_;
    Status status_{0x80, 0x80, 0x80, 0x80, 0xC0};
    HeaderWrite write_{kLastLaunchByte + 1};
};

}  // namespace pallix::sim
