// Reads a full memory from each simulated byte-protocol logger (classic, optic Lurkit,
// time-stamp) over its link on the virtual clock and compares the time it takes with the
// least the line allows: every byte at 1200 baud with 8 data bits, no parity and 2 stop
// bits, plus the pauses the protocol prescribes where the line is idle.
#include <cstdio>
#include <memory>

#include "datamodel/LoggerFile.h"
#include "devices/ClassicIO.h"
#include "devices/OpticIO.h"
#include "devices/TimeStampIO.h"
#include "devices/Transfer.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "sim/OpticLogger.h"
#include "sim/StampLogger.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/TimeStampImage.h"

using namespace pallix;

namespace {

constexpr double kByteMs = 11.0 * 1000.0 / 1200.0;

// Connects, reads the header and the memory, checks it byte for byte and prints the time
// against the wire and pauses given for so many bytes. 0, or 1 when anything failed.
template <class Link, class Logger>
int BenchReadout(const char* name, const std::vector<std::uint8_t>& memory,
                 double (*wireBytes)(double blocks), double pauses) {
    platform::VirtualClock clock(1000, 1);
    platform::ScopedClock useClock(clock);
    IOPort::ResetMilliseconds();

    Logger logger(memory);
    Link link(std::make_unique<sim::SimPort>(clock, logger));
    link.SetPort(1);
    if (const int code = link.Connect(); code != kDeviceOk) {
        std::printf("%s connect failed: %d\n", name, code);
        return 1;
    }
    const std::uint64_t start = clock.Peek();
    int code = link.GetHeaderBlock();
    if (code == kDeviceOk) code = RunTransfer(link, TransferKind::kReadout);
    const std::uint64_t elapsed = clock.Peek() - start;
    if (code != kDeviceOk) {
        std::printf("%s readout failed: %d\n", name, code);
        return 1;
    }
    const LoggerFile* image = link.GetImage();
    if (image->GetImageLength() != memory.size() ||
        !std::equal(memory.begin(), memory.end(), image->GetImage().begin())) {
        std::printf("%s readout differs from the logger's memory\n", name);
        return 1;
    }
    const double blocks = static_cast<double>(memory.size()) / Link::kBlockSize;
    const double wire = wireBytes(blocks) * kByteMs;
    const double expected = wire + pauses;
    std::printf("%s readout of %zu bytes at 1200 baud 8N2\n", name, memory.size());
    std::printf("  virtual time      %10.1f ms\n", static_cast<double>(elapsed));
    std::printf("  wire + pauses     %10.1f ms  (wire %.1f, pauses %.1f)\n", expected, wire,
                pauses);
    std::printf("  ratio             %10.4f\n", static_cast<double>(elapsed) / expected);
    return 0;
}

}  // namespace

int main() {
    // A full 32 KB classic memory. Per block: the pause before "E", then "E" and the 256
    // bytes of the answer back to back (the pause after "E" passes while they are on the
    // line). At the end: the quiet pause of 500 ms and the pauses around "H".
    const auto classic = test::ClassicImage(1, 3).Wrapped(3, 20000).Build();
    const double classicBlocks = static_cast<double>(classic.size()) / ClassicIO::kBlockSize;
    if (BenchReadout<ClassicIO, sim::ClassicLogger>(
            "classic", classic, [](double blocks) { return blocks * (ClassicIO::kBlockSize + 1); },
            classicBlocks * 30.0 + 500.0 + 30.0 + 30.0) != 0)
        return 1;

    // A full 64 KB time-stamp memory: per block "E" and the 256 bytes and closing 0xFF of
    // the answer back to back, the wake-up before the header, and at the end the quiet
    // pause and "H" with its 0xFF.
    if (BenchReadout<TimeStampIO, sim::StampLogger>(
            "time-stamp", test::TimeStampImage(7, 3).Wrapped(2, 40000).Build(),
            [](double blocks) { return 3.0 + blocks * (TimeStampIO::kBlockSize + 2) + 2.0; },
            500.0) != 0)
        return 1;

    // A full 32 KB optic Lurkit memory: "G" with its acknowledgement; per block "E", its
    // acknowledgement, the 256 bytes and the closing 0xFF back to back; at the end the
    // quiet pause and "N", the end position's two bytes and "H", each acknowledged.
    return BenchReadout<OpticIO, sim::OpticLogger>(
        "optic", test::ClassicImage(3, 3).Wrapped(3, 20000).Build(),
        [](double blocks) { return 3.0 + blocks * (OpticIO::kBlockSize + 4) + 4 * 3.0; }, 500.0);
}
