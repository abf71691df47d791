// The link of the state (type 6) and event (type 7) loggers: the acknowledged dialect at
// 1200 baud, 8 data bits, no parity, 2 stop bits, each command letter with its own reply
// rule; memory read in 256-byte blocks closed by 0xFF, header bytes 54 to 152 written
// back with an echo check, and a status byte (input state, battery) polled by the launch
// dialogs and before a readout.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/TimeStampFile.h"
#include "devices/AcknowledgedIO.h"

namespace pallix {

class TimeStampIO : public AcknowledgedFileIO<TimeStampFile> {
  public:
    // Header bytes 54 to 152 are what a launch writes.
    static constexpr std::uint32_t kFirstLaunchByte = 54;
    static constexpr std::uint32_t kLaunchBytes = 99;
    // Status byte: the input's state and the battery.
    static constexpr std::uint8_t kInputBit = 0x40;
    static constexpr std::uint8_t kBatteryBit = 0x20;

    // A port made by RS232Port::Create, or the one given.
    explicit TimeStampIO(std::unique_ptr<IOPort> port = nullptr);
    ~TimeStampIO() override;

    int EndReadout() override;

    // Polls the status byte without waiting, keeping one request outstanding: 0 with the
    // input state (bit 6) and the battery (bit 5) of the newest answer; 6 while no answer
    // has come; both flags 0 on every failure.
    virtual int GetStatus(bool& input, bool& battery);
    // A command letter with its reply rule: "C", "E" and "G" read nothing; 19 for a letter
    // the logger does not know.
    int SendWithReply(std::uint8_t command) override;

  protected:
    // Sample times must rise, the last two may be equal.
    bool InTimeOrder(const TimeStampFile& image) const;

    std::unique_ptr<LoggerFile> MakeImage(std::uint16_t type) const override;
    int AcceptHeader() override;
    // A record whose first byte is below 0x80.
    bool IsEndMark(std::uint32_t p, std::uint8_t byte) const override;
};

}  // namespace pallix
