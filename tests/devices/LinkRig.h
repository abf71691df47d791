// A link talking to a simulated logger over a simulated line on a virtual clock, and the
// steps a table of faults drives a link through up to the one it spoils.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/LoggerIO.h"
#include "devices/Transfer.h"
#include "platform/Clock.h"
#include "tests/sim/SimPort.h"

namespace pallix::test {

template <class Logger, class Link, class Port = sim::SimPort>
class LinkRig {
  public:
    // args: what the logger is made of, its memory first.
    template <class... Args>
    explicit LinkRig(Args&&... args) : logger(std::forward<Args>(args)...) {
        IOPort::ResetMilliseconds();
        auto simPort = std::make_unique<Port>(clock, logger);
        port = simPort.get();
        link = std::make_unique<Link>(std::move(simPort));
        link->SetPort(1);
    }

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

    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    Logger logger;
    Port* port = nullptr;
    std::unique_ptr<Link> link;
};

// Disconnect on a line that does not go quiet gives 14 once the wait for quiet has run
// out, and tells the logger nothing.
template <class Rig>
void ExpectDisconnectRefusesABusyLine(Rig& rig) {
    ASSERT_EQ(rig.ConnectAndReadHeader(), kDeviceOk);
    rig.port->Deliver();
    const std::size_t heard = rig.logger.Heard().size();
    const std::uint64_t start = rig.clock.Peek();
    // Longer than the wait at any of the links' speeds.
    rig.port->Inject(start, std::vector<std::uint8_t>(20000, 0x55));
    EXPECT_EQ(rig.link->Disconnect(), kExtraBytes);
    EXPECT_GE(rig.clock.Peek() - start, 1000u);
    EXPECT_LT(rig.clock.Peek() - start, 2000u);
    rig.port->Deliver();
    EXPECT_EQ(rig.logger.Heard().size(), heard);
}

// The step of a link's work a fault shows in.
enum class Stage { kConnect, kHeader, kReadout, kLaunch };

// Connects and goes on up to stage, a launch with mode: the first code that is not 0.
// afterHeader runs once the header step is over.
inline int RunUpTo(LoggerIO& link, Stage stage, int mode,
                   const std::function<void()>& afterHeader = {}) {
    int code = link.Connect();
    if (stage != Stage::kConnect && code == kDeviceOk) code = link.GetHeaderBlock();
    if (afterHeader) afterHeader();
    if (stage == Stage::kReadout && code == kDeviceOk)
        code = RunTransfer(link, TransferKind::kReadout);
    if (stage == Stage::kLaunch && code == kDeviceOk)
        code = RunTransfer(link, TransferKind::kLaunch, mode);
    return code;
}

// A classic-family memory to read out: its size code (2K, 8K, 16K, 32K) and whether it
// wrapped; every one of them, and their names for a parameterised test.
struct Memory {
    std::uint8_t code;
    bool wrapped;
};
inline const auto kEveryMemory =
    ::testing::Values(Memory{0, false}, Memory{0, true}, Memory{1, false}, Memory{1, true},
                      Memory{2, false}, Memory{2, true}, Memory{3, false}, Memory{3, true});
inline std::string MemoryName(const ::testing::TestParamInfo<Memory>& info) {
    static const char* const sizes[] = {"2K", "8K", "16K", "32K"};
    return std::string(sizes[info.param.code]) + (info.param.wrapped ? "Wrapped" : "Unwrapped");
}

}  // namespace pallix::test
