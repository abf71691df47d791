// The acknowledged dialect's exchanges, spoken by the time-stamp and multichannel links:
// a command is answered by its reply and a closing 0xFF, and an echo of the command with
// 0xFF means the logger is busy in launch mode; a parameter byte is acknowledged by a lone
// 0xFF; a header byte comes back as its echo and 0xFF. Each exchange reads under its own
// 300 ms timeout and leaves the port's timeout as it found it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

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

// Opens port number at 1200 baud under the dialect's timeout and waits for a quiet line:
// 0; 3 when the port cannot be had; 14 when the line does not go quiet.
int OpenAckLine(IOPort& port, int number);

// Reads count bytes, each within the port's timeout; false when one is missing.
bool ReadAckBytes(IOPort& port, std::uint8_t* out, std::size_t count);
// The reply to an acknowledged "A": a count byte and that many bytes, those the reply does
// not have left at 0.
struct AckIdentity {
    std::array<std::uint8_t, 255> bytes{};
    int count = 0;
};
// Wakes the logger ("D") and asks what it is ("A") through the link's command sender: 0,
// the sender's code, or 4 when a byte of the reply is missing.
int AskAckIdentity(IOPort& port, const std::function<int(std::uint8_t)>& command,
                   AckIdentity& identity);

// Takes what a status request has left on the line, without waiting: size record bytes,
// none of them 0, closed by 0xFF. 0 with the record; 6 when nothing is waiting yet; 14
// when more than a request's worth is waiting; 9 when the bytes are not such a record.
int TakeAckStatus(IOPort& port, std::uint8_t* record, std::size_t size);

// The speed exchange of the links that leave 1200 baud for the fastest speed both ends
// carry: "I" and a speed code switch, "M" and every byte value test the new line.
// Baud rate of each speed code; only an offer's low five bits count.
inline constexpr std::uint32_t kAckSpeeds[] = {1200, 9600, 19200, 38400, 57600};
inline constexpr std::uint8_t kAckSpeedMask = 0x1F;

// The link's own senders the exchange speaks through: a command letter with its reply
// rule, and a parameter byte echoed and closed by 0xFF.
struct AckSenders {
    std::function<int(std::uint8_t)> command;
    std::function<int(std::uint8_t)> echoed;
};

// 8 data bits, no parity, 2 stop bits at baud: 0, or 3 when the port refuses.
int SetAckLineSpeed(IOPort& port, std::uint32_t baud);
// 0 when the line runs at the speed of code now and carried the line test (at 1200 baud
// only when testSlowest); 10 for a code not in mask; otherwise the code of the step that
// failed.
int TryAckSpeed(IOPort& port, const AckSenders& send, std::uint8_t mask, int code,
                bool testSlowest);
// Tries the speed codes from the fastest down: 0 (at 1200 baud when none worked), or 3
// when the port cannot go back to 1200 baud.
int NegotiateAckSpeed(IOPort& port, const std::function<int(int code)>& trySpeed);

}  // namespace pallix
