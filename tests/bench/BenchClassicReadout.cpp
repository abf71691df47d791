// Reads a full 32 KB classic memory from the simulated logger on the virtual clock and
// compares the time it takes with the least the line allows: every byte at 1200 baud with
// 8 data bits, no parity and 2 stop bits, plus the pauses the protocol prescribes where
// the line is idle.
#include <cstdio>
#include <memory>

#include "datamodel/StdLoggerFile.h"
#include "datamodel/TimeStampFile.h"
#include "devices/ClassicIO.h"
#include "devices/OpticIO.h"
#include "devices/TimeStampIO.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "sim/OpticLogger.h"
#include "sim/StampLogger.h"
#include "devices/Transfer.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/TimeStampImage.h"

using namespace pallix;

// A full 64 KB memory of a time-stamp logger over its link, against its wire limit: per
// block "E" and the 256 bytes and closing 0xFF of the answer back to back, the wake-up
// before the header, and at the end the quiet pause and "H" with its 0xFF.
int BenchTimeStampReadout() {
    platform::VirtualClock clock(1000, 1);
    platform::ScopedClock useClock(clock);
    IOPort::ResetMilliseconds();

    const std::vector<std::uint8_t> memory = test::TimeStampImage(7, 3).Wrapped(2, 40000).Build();
    sim::StampLogger logger(memory);
    TimeStampIO link(std::make_unique<sim::SimPort>(clock, logger));
    link.SetPort(1);
    if (const int code = link.Connect(); code != kDeviceOk) {
        std::printf("time-stamp connect failed: %d\n", code);
        return 1;
    }
    const std::uint64_t start = clock.Peek();
    int code = link.GetHeaderBlock();
    if (code == kDeviceOk) code = RunTransfer(link, TransferKind::kReadout);
    const std::uint64_t elapsed = clock.Peek() - start;
    if (code != kDeviceOk) {
        std::printf("time-stamp readout failed: %d\n", code);
        return 1;
    }
    const auto* image = static_cast<const TimeStampFile*>(link.GetImage());
    if (image->GetImageLength() != memory.size() ||
        !std::equal(memory.begin(), memory.end(), image->GetImage().begin())) {
        std::printf("time-stamp readout differs from the logger's memory\n");
        return 1;
    }
    const double byteMs = 11.0 * 1000.0 / 1200.0;
    const double blocks = static_cast<double>(memory.size()) / TimeStampIO::kBlockSize;
    const double wire = (3.0 + blocks * (TimeStampIO::kBlockSize + 2) + 2.0) * byteMs;
    const double pauses = 500.0;
    const double expected = wire + pauses;
    std::printf("time-stamp readout of %zu bytes at 1200 baud 8N2\n", memory.size());
    std::printf("  virtual time      %10.1f ms\n", static_cast<double>(elapsed));
    std::printf("  wire + pauses     %10.1f ms  (wire %.1f, pauses %.1f)\n", expected, wire,
                pauses);
    std::printf("  ratio             %10.4f\n", static_cast<double>(elapsed) / expected);
    return 0;
}

// A full 32 KB memory of an optic Lurkit over its link, against its wire limit: "G" with
// its acknowledgement; per block "E", its acknowledgement, the 256 bytes and the closing
// 0xFF back to back; at the end the quiet pause and "N", the end position's two bytes and
// "H", each acknowledged.
int BenchOpticReadout() {
    platform::VirtualClock clock(1000, 1);
    platform::ScopedClock useClock(clock);
    IOPort::ResetMilliseconds();

    const std::vector<std::uint8_t> memory = test::ClassicImage(3, 3).Wrapped(3, 20000).Build();
    sim::OpticLogger logger(memory);
    OpticIO link(std::make_unique<sim::SimPort>(clock, logger));
    link.SetPort(1);
    if (const int code = link.Connect(); code != kDeviceOk) {
        std::printf("optic connect failed: %d\n", code);
        return 1;
    }
    const std::uint64_t start = clock.Peek();
    int code = link.GetHeaderBlock();
    if (code == kDeviceOk) code = RunTransfer(link, TransferKind::kReadout);
    const std::uint64_t elapsed = clock.Peek() - start;
    if (code != kDeviceOk) {
        std::printf("optic readout failed: %d\n", code);
        return 1;
    }
    const auto* image = static_cast<const StdLoggerFile*>(link.GetImage());
    if (image->GetImageLength() != memory.size() ||
        !std::equal(memory.begin(), memory.end(), image->GetImage().begin())) {
        std::printf("optic readout differs from the logger's memory\n");
        return 1;
    }
    const double byteMs = 11.0 * 1000.0 / 1200.0;
    const double blocks = static_cast<double>(memory.size()) / OpticIO::kBlockSize;
    const double wire = (3.0 + blocks * (OpticIO::kBlockSize + 4) + 4 * 3.0) * byteMs;
    const double pauses = 500.0;
    const double expected = wire + pauses;
    std::printf("optic readout of %zu bytes at 1200 baud 8N2\n", memory.size());
    std::printf("  virtual time      %10.1f ms\n", static_cast<double>(elapsed));
    std::printf("  wire + pauses     %10.1f ms  (wire %.1f, pauses %.1f)\n", expected, wire,
                pauses);
    std::printf("  ratio             %10.4f\n", static_cast<double>(elapsed) / expected);
    return 0;
}

int main() {
    platform::VirtualClock clock(1000, 1);
    platform::ScopedClock useClock(clock);
    IOPort::ResetMilliseconds();

    const std::vector<std::uint8_t> memory = test::ClassicImage(1, 3).Wrapped(3, 20000).Build();
    sim::ClassicLogger logger(memory);
    ClassicIO link(std::make_unique<sim::SimPort>(clock, logger));
    link.SetPort(1);
    if (const int code = link.Connect(); code != kDeviceOk) {
        std::printf("connect failed: %d\n", code);
        return 1;
    }

    const std::uint64_t start = clock.Peek();
    int code = link.GetHeaderBlock();
    if (code == kDeviceOk) code = RunTransfer(link, TransferKind::kReadout);
    const std::uint64_t elapsed = clock.Peek() - start;
    if (code != kDeviceOk) {
        std::printf("readout failed: %d\n", code);
        return 1;
    }
    const auto* image = static_cast<const StdLoggerFile*>(link.GetImage());
    if (image->GetImageLength() != memory.size() ||
        !std::equal(memory.begin(), memory.end(), image->GetImage().begin())) {
        std::printf("readout differs from the logger's memory\n");
        return 1;
    }

    // Per block: the pause before "E", then "E" and the 256 bytes of the answer back to
    // back (the pause after "E" passes while they are on the line). At the end: the quiet
    // pause of 500 ms and the pauses around "H".
    const double byteMs = 11.0 * 1000.0 / 1200.0;
    const double blocks = static_cast<double>(memory.size()) / ClassicIO::kBlockSize;
    const double wire = blocks * (ClassicIO::kBlockSize + 1) * byteMs;
    const double pauses = blocks * 30.0 + 500.0 + 30.0 + 30.0;
    const double expected = wire + pauses;
    std::printf("classic readout of %zu bytes at 1200 baud 8N2\n", memory.size());
    std::printf("  virtual time      %10.1f ms\n", static_cast<double>(elapsed));
    std::printf("  wire + pauses     %10.1f ms  (wire %.1f, pauses %.1f)\n", expected, wire,
                pauses);
    std::printf("  ratio             %10.4f\n", static_cast<double>(elapsed) / expected);
    if (const int stamps = BenchTimeStampReadout(); stamps != 0) return stamps;
    if (const int optic = BenchOpticReadout(); optic != 0) return optic;
    return 0;
}
