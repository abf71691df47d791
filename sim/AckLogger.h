// A device of the acknowledged dialect, or what can stand where one is expected: it
// answers "D" with 0x00 0xFF and any other command c with 255 - c and 0xFF, and "A" with
// its identity closed by 0xFF. Busy, it echoes every command but "D" with 0xFF; a
// loop-back line returns every byte; a silent line returns nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/SimLogger.h"

namespace pallix::sim {

class AckLogger : public SimLogger {
  public:
    enum class Mode { kAnswering, kBusy, kLoopBack, kSilent };

    // identity: the bytes after the acknowledgement of "A", closing 0xFF included.
    explicit AckLogger(Mode mode, std::vector<std::uint8_t> identity = Identity(1, 6, 0));

    // Count, model, type and flag byte, then the closing 0xFF.
    static std::vector<std::uint8_t> Identity(std::uint8_t model, std::uint8_t type,
                                              std::uint8_t flags);

    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Break(std::uint64_t ms) override { breaks_.push_back(ms); }

    const std::vector<std::uint64_t>& Breaks() const { return breaks_; }

  private:
    Mode mode_;
    std::vector<std::uint8_t> identity_;
    std::vector<std::uint64_t> breaks_;
};

}  // namespace pallix::sim
