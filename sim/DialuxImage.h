// Builds a temperature/relative-humidity logger's memory for the tests and the
// simulated-logger program: the header with the given fields and a data area holding the
// given records as the logger writes them from its launch on (wrapped when they are more
// than it holds and the launch block says wrap; cut at the end of memory when it says
// stop), or as a power failure leaves them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/VexoImage.h"

namespace pallix::sim {

struct DialuxRecord {
    std::uint8_t temperature = 0;  // raw byte, warmer is smaller
    std::uint8_t humidity = 0;     // whole percent
};

class DialuxImage : public VexoImage<DialuxImage> {
  public:
    DialuxImage() : VexoImage(63001, "Temperature/RH Logger", "M63-001", "Vexo Dialux") {}

    DialuxImage& Sensors(bool temperature, bool humidity) {
        temperature_ = temperature;
        return Set(humidity_, humidity);
    }
    DialuxImage& Metric(bool on) { return Set(metric_, on); }
    // +19 and +21 as the launch block keeps them.
    DialuxImage& Limits(std::uint16_t temperature, std::uint16_t humidity) {
        temperatureLimits_ = temperature;
        return Set(humidityLimits_, humidity);
    }
    // Records, oldest first.
    DialuxImage& Records(std::vector<DialuxRecord> records) {
        return Set(records_, std::move(records));
    }
    // The data end pointer back at the data start, as after a power failure.
    DialuxImage& PowerFailure(bool on) { return Set(powerFailure_, on); }

    // The whole memory, tag 6's size; empty when the fields make no memory the logger keeps.
    std::vector<std::uint8_t> Build() const;

  private:
    bool temperature_ = true;
    bool humidity_ = true;
    bool metric_ = false;
    std::uint16_t temperatureLimits_ = 0xFF00;
    std::uint16_t humidityLimits_ = 0xFF00;
    std::vector<DialuxRecord> records_;
    bool powerFailure_ = false;
};

}  // namespace pallix::sim
