// Wakes whatever byte-protocol device is on a port and asks it what it is. Two dialects
// are spoken: the classic one, and the acknowledged one whose devices answer each command
// with its complement and a closing 0xFF. The dialect that answered last is tried first
// next time.
#pragma once

#include <cstdint>
#include <memory>

#include "devices/IOPort.h"

namespace pallix {

class LoggerIDer {
  public:
    static constexpr std::uint8_t kWake = 'D';
    static constexpr std::uint8_t kIdentify = 'A';

    enum Dialect : int { kClassic = 0, kAcknowledged = 1 };

    struct Identity {
        std::uint16_t type = 0;
        std::uint16_t model = 0;
        std::uint16_t channels = 1;
        // Bit 1: flag byte bit 7; bit 0: flag byte bit 6 (the families whose identification
        // says so).
        std::uint8_t flags = 0;
    };

    // A port made by RS232Port::Create, or the one given.
    explicit LoggerIDer(std::unique_ptr<IOPort> port = nullptr);
    ~LoggerIDer();
    LoggerIDer(const LoggerIDer&) = delete;
    LoggerIDer& operator=(const LoggerIDer&) = delete;

    // Identifies the device on COM<port>; 0 or a device error code. The port is closed
    // again on every path.
    int Identify(int port, Identity& identity);
    int Identify(int port, std::uint16_t& type, std::uint16_t& model);
    // Acknowledged dialect: 0 acknowledged, 8 echoed (busy), 6 no reply, 9 anything else.
    int SendWithReply(std::uint8_t command);
    // Writes a command and pauses 30 ms.
    void SendCommand(std::uint8_t command);
    // Closes the port and passes the code on.
    int Finish(int code);
    int ProbeClassic();
    int ProbeAcknowledged();

    IOPort& Port() { return *port_; }

    // The dialect heard last in this process; ResetRememberedDialect goes back to classic.
    static Dialect GetRememberedDialect();
    static void ResetRememberedDialect();

  private:
    int IdentifyClassic(Identity& identity);
    int IdentifyAcknowledged(Identity& identity);

    std::unique_ptr<IOPort> port_;
};

}  // namespace pallix
