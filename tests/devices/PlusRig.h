// The plus link talking to a simulated multichannel logger over a simulated line on a
// virtual clock, with a port that can refuse a speed as some adapters do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/VexoPlusFile.h"
#include "devices/VexoPlusIO.h"
#include "platform/Clock.h"
#include "sim/M41Logger.h"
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

class PlusRig {
  public:
    explicit PlusRig(std::vector<std::uint8_t> memory, sim::M41Faults faults = {},
                     std::uint8_t current = 0)
        : logger(std::move(memory), faults, current) {
        IOPort::ResetMilliseconds();
        logger.SetTimeSource([this] { return clock.Peek(); });
        auto simPort = std::make_unique<PlusPort>(clock, logger);
        port = simPort.get();
        link = std::make_unique<VexoPlusIO>(std::move(simPort));
        link->SetPort(1);
    }
    VexoPlusFile& Image() const { return dynamic_cast<VexoPlusFile&>(*link->GetImage()); }
    std::vector<std::uint8_t> MemoryPrefix(std::size_t n) const {
        return {logger.Memory().begin(), logger.Memory().begin() + n};
    }
    int ConnectAndReadHeader() {
        const int code = link->Connect();
        return code != kDeviceOk ? code : link->GetHeaderBlock();
    }
    // How often the logger heard byte since it had heard from bytes in all.
    std::size_t HeardSince(std::size_t from, std::uint8_t byte) {
        port->Deliver();
        const auto& heard = logger.Heard();
        return static_cast<std::size_t>(
            std::count(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end(), byte));
    }

    TzGuard tz{kEastern};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    sim::M41Logger logger;
    PlusPort* port = nullptr;
    std::unique_ptr<VexoPlusIO> link;
};

}  // namespace pallix::test
