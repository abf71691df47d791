// Serves a simulated logger on a pseudo-terminal, so that the real serial port can open
// the terminal's device path and talk to it. Answers are paced on the real clock as a
// line at the given speed would carry them; the host's bytes reach the logger as soon as
// the terminal passes them on.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "sim/SimLogger.h"

namespace pallix::sim {

class PtyLine {
  public:
    // The logger is not owned and must not be touched by anyone else until Stop.
    PtyLine(SimLogger& logger, std::uint32_t baud, int bitsPerByte = 11);
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // Opens the pseudo-terminal and starts serving; false when none can be had.
    bool Start();
    // Stops serving and closes the terminal.
    void Stop();
    // The device path a port opens to reach the logger.
    const std::string& DevicePath() const { return path_; }
    // Bytes the logger heard and bytes it sent so far; only the latter are paced.
    std::size_t BytesHeard() const { return heard_; }
    std::size_t BytesSent() const { return sent_; }

  private:
    void Serve();

    SimLogger& logger_;
    std::uint32_t baud_;
    int bitsPerByte_;
    int master_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> heard_{0};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

}  // namespace pallix::sim
