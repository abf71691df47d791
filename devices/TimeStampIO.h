// The link of the state (type 6) and event (type 7) loggers: the acknowledged dialect at
// 1200 baud, 8 data bits, no parity, 2 stop bits, each command letter with its own reply
// rule; memory read in 256-byte blocks closed by 0xFF, header bytes 54 to 152 written
// back with an echo check, and a status byte (input state, battery) polled by the launch
// dialogs and before a readout.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "datamodel/TimeStampFile.h"
#include "devices/LoggerIO.h"

namespace pallix {

class TimeStampIO : public LoggerIO {
  public:
    static constexpr std::uint8_t kWake = 'D';
    static constexpr std::uint8_t kIdentify = 'A';
    static constexpr std::uint8_t kBeginHeader = 'B';
    static constexpr std::uint8_t kStatus = 'C';
    static constexpr std::uint8_t kNextBlock = 'E';
    static constexpr std::uint8_t kFinishLaunch = 'F';
    static constexpr std::uint8_t kReadoutPassed = 'G';
    static constexpr std::uint8_t kSleep = 'H';
    static constexpr std::uint32_t kBlockSize = 256;
    // Header bytes 54 to 152 are what a launch writes.
    static constexpr std::uint32_t kFirstLaunchByte = 54;
    static constexpr std::uint32_t kLaunchBytes = 99;
    // Status byte: the input's state and the battery.
    static constexpr std::uint8_t kInputBit = 0x40;
    static constexpr std::uint8_t kBatteryBit = 0x20;

    // A port made by RS232Port::Create, or the one given.
    explicit TimeStampIO(std::unique_ptr<IOPort> port = nullptr);
    ~TimeStampIO() override;

    int BeginLaunch(int mode) override;
    int LaunchNext() override;
    int EndLaunch() override;
    int BeginReadout() override;
    int ReadoutNext() override;
    int ReadoutNextRaw() override;
    int EndReadout() override;
    int Connect() override;
    int Disconnect() override;
    int GetHeaderBlock() override;
    // A quiet line before the readout starts; always 0.
    int Settle() override;

    // Polls the status byte without waiting, keeping one request outstanding: 0 with the
    // input state (bit 6) and the battery (bit 5) of the newest answer; 6 while no answer
    // has come; both flags 0 on every failure.
    virtual int GetStatus(bool& input, bool& battery);
    // A command letter with its reply rule: "C", "E" and "G" read nothing; 19 for a letter
    // the logger does not know.
    virtual int SendWithReply(std::uint8_t command);
    // A parameter byte, acknowledged by a lone 0xFF.
    virtual int SendValue(std::uint8_t value);
    // A header byte, echoed and closed by 0xFF.
    virtual int SendEchoed(std::uint8_t byte);

    // The calendar clock the launch preparation reads; the system's unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }

  protected:
    TimeStampFile* StampImage() const { return dynamic_cast<TimeStampFile*>(image_.get()); }
    // Opens the port, wakes the logger and makes the image for its type.
    int WakeAndIdentify();
    // Moves the byte at the current position; 0 or the code of the step that failed.
    int MoveByte(bool applyEndRules);
    // The 0xFF that closes every block.
    int ReadBlockClose();
    // Sample times must rise, the last two may be equal.
    bool InTimeOrder(const TimeStampFile& image) const;

    std::uint16_t blockCountdown_ = 0;
    // The current block was asked for with "E" and its bytes or its close are still due.
    bool blockOnWire_ = false;
    std::function<platform::CalTime()> now_;
};

}  // namespace pallix
