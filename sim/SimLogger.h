// A simulated device on the far end of a serial line: it hears the bytes the host sends,
// in order, and says what it answers. The line itself (timing, pacing, a pseudo-terminal)
// is the business of whoever carries the bytes: SimPort in-process, PtyLine over a real
// terminal device.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pallix::sim {

class SimLogger {
  public:
    virtual ~SimLogger() = default;
    // The speed the device listens at; bytes sent at another speed never reach it.
    virtual std::uint32_t Baud() const { return 1200; }
    // A byte from the host has arrived; the answer goes out right after, in order.
    virtual void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) = 0;
    // Time passes on a line that serves the device by the clock, now at ms: what the
    // device says unasked goes into answer.
    virtual void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {}
    // The host held the line in a break for ms milliseconds.
    virtual void Break(std::uint64_t ms) {}
    // The host changed a modem line; dtr and rts are both lines' levels from now on, ms
    // the time of the change.
    virtual void ModemLines(bool dtr, bool rts, std::uint64_t ms) {}

    // Every byte the host sent that the device heard, in order.
    const std::vector<std::uint8_t>& Heard() const { return heard_; }
    std::size_t CountHeard(std::uint8_t byte) const {
        return static_cast<std::size_t>(std::count(heard_.begin(), heard_.end(), byte));
    }

  protected:
    // Each device records here what it hears.
    std::vector<std::uint8_t> heard_;
};

}  // namespace pallix::sim
