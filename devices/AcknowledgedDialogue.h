// The acknowledged dialect's exchanges, spoken by the time-stamp and multichannel links:
// a command is answered by its reply and a closing 0xFF, and an echo of the command with
// 0xFF means the logger is busy in launch mode; a parameter byte is acknowledged by a lone
// 0xFF; a header byte comes back as its echo and 0xFF. Each exchange reads under its own
// 300 ms timeout and leaves the port's timeout as it found it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/IOPort.h"

namespace pallix {

inline constexpr std::uint32_t kAckReplyTimeout = 300;

// What a command letter is answered by.
enum class AckReply {
    // Nothing: the data or status that follows is the caller's to read.
    kNone,
    // 0x00, then 0xFF (the wake-up).
    kWake,
    // 255 - command, then 0xFF.
    kComplement,
    // A lone 0xFF.
    kClosing,
};

// Sets a port's read timeout for a scope and puts the previous one back.
class ScopedTimeout {
  public:
    ScopedTimeout(IOPort& port, std::uint32_t ms) : port_(port), previous_(port.GetTimeout()) {
        port_.SetTimeout(ms);
    }
    ~ScopedTimeout() { port_.SetTimeout(previous_); }
    ScopedTimeout(const ScopedTimeout&) = delete;
    ScopedTimeout& operator=(const ScopedTimeout&) = delete;

  private:
    IOPort& port_;
    std::uint32_t previous_;
};

// Writes the command and checks its reply: 0; 6 when nothing came; 8 when the command
// came back with 0xFF (busy); 9 for any other answer.
int SendAckCommand(IOPort& port, std::uint8_t command, AckReply reply);
// A parameter byte: 0 for a lone 0xFF; 6 when nothing came; 8 for its echo with 0xFF;
// 9 for anything else.
int SendAckValue(IOPort& port, std::uint8_t value);
// A header byte: 0 for its echo and 0xFF; 6 when nothing came; 1 when another byte came
// back; 9 when the closing 0xFF is missing.
int SendAckEchoed(IOPort& port, std::uint8_t byte);

// Reads count bytes, each within the port's timeout; false when one is missing.
bool ReadAckBytes(IOPort& port, std::uint8_t* out, std::size_t count);

// Takes what a status request has left on the line, without waiting: size record bytes,
// none of them 0, closed by 0xFF. 0 with the record; 6 when nothing is waiting yet; 14
// when more than a request's worth is waiting; 9 when the bytes are not such a record.
int TakeAckStatus(IOPort& port, std::uint8_t* record, std::size_t size);

}  // namespace pallix
