// A cable whose plug is shorted tip to ring, for the port test: every byte comes straight
// back, or nothing does (an open plug), or something else does (a bad cable).
#pragma once

#include <cstdint>
#include <vector>

#include "sim/SimLogger.h"

namespace pallix::sim {

class LoopbackLine : public SimLogger {
  public:
    enum class Kind { kGood, kSilent, kGarbling };

    // baud: the speed the line carries; bytes sent at another speed are lost.
    explicit LoopbackLine(Kind kind, std::uint32_t baud = 1200) : kind_(kind), baud_(baud) {}

    std::uint32_t Baud() const override { return baud_; }
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override {
        heard_.push_back(byte);
        if (kind_ == Kind::kGood) answer.push_back(byte);
        // A bad cable flips bits on the way back.
        if (kind_ == Kind::kGarbling) answer.push_back(static_cast<std::uint8_t>(byte ^ 0x24));
    }

  private:
    Kind kind_;
    std::uint32_t baud_;
};

}  // namespace pallix::sim
