// The plus link talking to a simulated multichannel logger over a simulated line on a
// virtual clock, with a port that can refuse a speed as some adapters do.
#pragma once

#include <cstdint>
#include <vector>

#include "datamodel/VexoPlusFile.h"
#include "devices/VexoPlusIO.h"
#include "sim/M41Logger.h"
#include "tests/devices/LinkRig.h"
#include "tests/sim/SimPort.h"
#include "tests/support/TzGuard.h"

namespace pallix::test {

// Start, data and two stop bits.
inline double ByteMs(std::uint32_t baud) { return 11.0 * 1000.0 / baud; }

class PlusPort : public sim::SimPort {
  public:
    using SimPort::SimPort;
    int SetParams(std::uint32_t baud, int dataBits, int parity, int stopBits) override {
        if (baud == refusedBaud) return kFailed;
        return SimPort::SetParams(baud, dataBits, parity, stopBits);
    }
    std::uint32_t refusedBaud = 0;
};

class PlusRig : public LinkRig<sim::M41Logger, VexoPlusIO, PlusPort> {
  public:
    explicit PlusRig(std::vector<std::uint8_t> memory, sim::M41Faults faults = {},
                     std::uint8_t current = 0)
        : LinkRig(std::move(memory), faults, current) {
        logger.SetTimeSource([this] { return clock.Peek(); });
    }
    VexoPlusFile& Image() const { return dynamic_cast<VexoPlusFile&>(*link->GetImage()); }

    TzGuard tz{kEastern};
};

}  // namespace pallix::test
