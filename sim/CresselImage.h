// Builds a water-temperature logger's memory for the tests and the simulated-logger
// program: the header with the given fields and a data area holding the given readings as
// the logger writes them from its launch on (wrapped when they are more than it holds and
// the launch block says wrap; cut at the end of memory when it says stop).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/VexoImage.h"

namespace pallix::sim {

class CresselImage : public VexoImage<CresselImage> {
  public:
    CresselImage() : VexoImage(52001, "Water Temperature Logger", "M52-001", "Vexo Cressel") {}

    CresselImage& Stealth(bool on) { return Set(stealth_, on); }
    // Readings, 16 bits each with the twelve that count at the top, oldest first.
    CresselImage& Samples(std::vector<std::uint16_t> raw) { return Set(samples_, std::move(raw)); }

    // The whole memory, tag 6's size.
    std::vector<std::uint8_t> Build() const;

  private:
    bool stealth_ = false;
    std::vector<std::uint16_t> samples_;
};

}  // namespace pallix::sim
