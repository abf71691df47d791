// The two transfer devices as their links meet them, each holding the memories of the
// loggers it collected. Both speak the acknowledged dialect: "D" is answered by 0x00 0xFF,
// every other command letter c by 255 - c and 0xFF; "H" and three address bytes (each
// echoed with 0xFF) set the read address, "E" sends the 256 bytes there followed by their
// 8-bit sum and 0xFF, "C" reports the clock (seconds since the logger epoch, four bytes),
// "O" the status byte, "B" with four echoed bytes and then "L" sets the clock, "F" ends the
// conversation. They can be told to misbehave in the ways a real line or device does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sim/AckDevice.h"
#include "sim/SpeedSwitch.h"

namespace pallix::sim {

// What a transfer device or its line can be told to get wrong. A block's sum is that of
// the memory, so a changed byte fails the sum; blocks count from 0 since the read address
// was set.
struct FerrixFaults : AckFaults {
    // The sum of this block sent one higher.
    std::optional<std::uint32_t> wrongSumFor;
    // The identification's type byte.
    std::optional<std::uint8_t> identityType;
    // "A" is acknowledged and nothing follows.
    bool noIdentity = false;
    // The parameter bytes after this command letter come back as their complement.
    std::optional<std::uint8_t> wrongEchoAfter;
    // The reply to this command letter ("A", "C", "O", "Q") lacks its closing 0xFF.
    std::optional<std::uint8_t> unclosedReply;
};

class FerrixSim : public AckDevice<FerrixFaults> {
  public:
    using Faults = FerrixFaults;
    static constexpr std::uint32_t kBlockSize = 256;

    // Milliseconds for what the device does by the clock; without it, nothing is timed.
    void SetTimeSource(std::function<std::uint64_t()> ms) { now_ = std::move(ms); }
    // The device's clock in seconds since the logger epoch, as "C" reports it.
    void SetClock(std::uint32_t seconds) { clock_ = seconds; }
    std::uint32_t GetClock() const { return clock_; }
    void SetStatus(std::uint8_t status) { status_ = status; }
    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    bool IsAsleep() const { return asleep_; }
    // Clocks set with "B" and committed with "L".
    int Launches() const { return launches_; }

  protected:
    enum class State { kCommand, kAddress, kClock, kSpeedCode, kTestByte, kSettings };

    FerrixSim(std::vector<std::uint8_t> memory, Faults faults, std::uint8_t status);

    // The identification bytes after the count.
    virtual std::vector<std::uint8_t> Identity() const = 0;
    // A command letter only this device knows: false when it knows none such.
    virtual bool AnswerOwn(std::uint8_t command, std::vector<std::uint8_t>& answer) {
        return false;
    }
    // A parameter byte of a state only this device has.
    virtual void TakeOwnArgument(State state, std::uint8_t byte,
                                 std::vector<std::uint8_t>& answer) {}
    // The host said goodbye.
    virtual void Finished() {}

    void Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    // The echo of a parameter byte with its 0xFF.
    void Echo(std::uint8_t byte, std::vector<std::uint8_t>& answer) const;
    // The 0xFF that closes the reply to the command.
    void Close(std::vector<std::uint8_t>& answer) const;
    std::uint64_t Now() const { return now_ ? now_() : 0; }
    bool HasTime() const { return static_cast<bool>(now_); }

    State state_ = State::kCommand;
    std::uint32_t argumentCount_ = 0;
    std::uint8_t lastCommand_ = 0;

  private:
    void TakeArgument(std::uint8_t byte, std::vector<std::uint8_t>& answer);
    void Wake(std::vector<std::uint8_t>&) { asleep_ = false; }
    void Identify(std::vector<std::uint8_t>& answer);
    void TakeAddress(std::vector<std::uint8_t>& answer);
    void SendBlock(std::vector<std::uint8_t>& answer);
    void SendClock(std::vector<std::uint8_t>& answer);
    void SendStatus(std::vector<std::uint8_t>& answer);
    void TakeClock(std::vector<std::uint8_t>& answer);
    void CommitClock(std::vector<std::uint8_t>& answer);
    void Finish(std::vector<std::uint8_t>& answer);

    std::vector<std::uint8_t> memory_;
    std::function<std::uint64_t()> now_;
    bool asleep_ = true;
    std::uint8_t status_;
    std::uint32_t clock_ = 0;
    std::uint32_t stagedClock_ = 0;
    bool clockStaged_ = false;
    std::uint32_t address_ = 0;
    std::uint32_t block_ = 0;
    int launches_ = 0;
};

// The Vexo Ferrix (types 9 and 10): its memory is the 512-byte header with the directory
// of stored files, and the files behind it. It identifies itself with eight bytes (model,
// type, flags, three unused, the number of stored files, the speeds it offers), switches
// speed with "I" and a speed code, tests the line with "M", reports its battery alarm byte
// and sixteen launch values with "Q" and takes them with "P". Its status byte is its
// battery level in percent.
class VexoFerrixSim : public FerrixSim {
  public:
    // Besides a switch not heard at its speed in time (SpeedSwitch), nothing heard for this
    // long has the device listen at 1200 baud again. Needs a time source.
    static constexpr std::uint64_t kIdleMs = 5000;
    static constexpr std::uint8_t kResetFlag = 0x80;
    using LaunchValues = std::array<std::uint32_t, 16>;

    // memory: the device memory from offset 0, its header first; the type is header byte 7.
    explicit VexoFerrixSim(std::vector<std::uint8_t> memory, Faults faults = {},
                           std::uint8_t battery = 100);

    // A logger's memory as the device keeps it, with the battery byte of its directory
    // entry.
    struct Stored {
        std::vector<std::uint8_t> memory;
        std::uint8_t battery = 0;
    };
    // Lays logger memories (types 6, 7, 8) out as the device keeps them: a header with the
    // serial number, the type and a directory entry for each, each memory starting on a
    // 256-byte boundary from offset 512.
    static std::vector<std::uint8_t> Store(std::uint16_t type, std::uint32_t serial,
                                           const std::vector<Stored>& loggers);

    std::uint32_t Baud() const override;

    // The flags byte of the identification; kResetFlag asks for fresh launch values.
    void SetFlags(std::uint8_t flags) { flags_ = flags; }
    // Bit k offers speed code k.
    void SetSpeedOffer(std::uint8_t offer) { speedOffer_ = offer; }
    // Speed codes the line cannot carry: switched to one, the device hears nothing.
    void SetDeafSpeeds(std::uint8_t codes) { deafSpeeds_ = codes; }
    void SetAlarm(std::uint8_t raw) { alarm_ = raw; }
    void SetLaunchValues(const LaunchValues& values) { values_ = values; }
    std::uint8_t GetAlarm() const { return alarm_; }
    const LaunchValues& GetLaunchValues() const { return values_; }
    std::uint8_t SpeedCode() const { return speed_.Code(); }

  protected:
    std::vector<std::uint8_t> Identity() const override;
    bool AnswerOwn(std::uint8_t command, std::vector<std::uint8_t>& answer) override;
    void TakeOwnArgument(State state, std::uint8_t byte,
                         std::vector<std::uint8_t>& answer) override;
    void Finished() override;
    void OnByte(std::uint8_t byte) override;

  private:
    void TakeSpeedCode(std::vector<std::uint8_t>&) { state_ = State::kSpeedCode; }
    void TakeTestByte(std::vector<std::uint8_t>&) { state_ = State::kTestByte; }
    void SendLaunchValues(std::vector<std::uint8_t>& answer);
    void TakeLaunchValues(std::vector<std::uint8_t>& answer);

    std::uint8_t flags_ = 0;
    std::uint8_t speedOffer_ = 0x1F;
    std::uint8_t deafSpeeds_ = 0;
    std::uint8_t alarm_ = 0;
    LaunchValues values_{};
    std::vector<std::uint8_t> staged_;
    mutable SpeedSwitch speed_;
    std::uint64_t lastHeard_ = 0;
};

// The Optic Ferrix (identification type 4): it answers nothing until it has called in.
// Pressing its button makes it send 0x55 at 1200 baud; answered with 0x55 and 0xFF it
// talks at 9600 baud until "F". It identifies itself with eleven bytes (model, type, the
// serial number in three bytes, the length of its memory in three bytes, three more), and
// its status is the character '0', '1' or '2'. Its memory holds Lurkit memories one after
// another, each with its length in header bytes 4 and 6.
class OpticFerrixSim : public FerrixSim {
  public:
    static constexpr std::uint8_t kCall = 0x55;
    // While its button is held the device calls this often.
    static constexpr std::uint64_t kCallEveryMs = 1000;

    explicit OpticFerrixSim(std::vector<std::uint8_t> memory, std::uint32_t serial,
                            Faults faults = {});

    // Lays Lurkit memories (types 3 and 5) out as the device keeps them, each with its
    // length written into its header bytes 4 (high) and 6 (low).
    static std::vector<std::uint8_t> Store(const std::vector<std::vector<std::uint8_t>>& memories);

    std::uint32_t Baud() const override { return connected_ ? 9600 : 1200; }
    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) override;

    // The button: the device drops any conversation and, on a line that serves it by
    // the clock, calls until it is answered; keepCalling has it call again whenever a
    // conversation has ended.
    void PressButton(bool keepCalling = false);
    bool IsConnected() const { return connected_; }

  protected:
    std::vector<std::uint8_t> Identity() const override;
    void Finished() override;
    void OnByte(std::uint8_t byte) override;
    bool Listening() const override { return connected_; }

  private:
    std::uint32_t serial_;
    bool connected_ = false;
    bool answering_ = false;
    bool calling_ = false;
    bool keepCalling_ = false;
    std::uint64_t nextCall_ = 0;
};

}  // namespace pallix::sim
