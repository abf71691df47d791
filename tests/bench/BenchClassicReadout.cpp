// Reads a full memory from each simulated byte-protocol logger (classic, optic Lurkit,
// time-stamp, multichannel) over its link on the virtual clock and compares the time it
// takes with the least the line allows: every byte at the speed the link agreed on (1200
// baud but for the multichannel logger) with 8 data bits, no parity and 2 stop bits, plus
// the pauses the protocol prescribes where the line is idle.
#include <cmath>
#include <cstdio>
#include <memory>

#include "datamodel/LoggerFile.h"
#include "devices/ClassicIO.h"
#include "devices/OpticIO.h"
#include "devices/TimeStampIO.h"
#include "devices/Transfer.h"
#include "devices/VexoPlusIO.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "sim/M41Logger.h"
#include "sim/OpticLogger.h"
#include "sim/StampLogger.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TimeStampImage.h"

using namespace pallix;

namespace {

// Connects, reads the header and the memory, checks it byte for byte and prints the time
// against the wire and pauses given for so many bytes. 0, or 1 when anything failed.
// floorMs, where given, is the least the readout can take on the virtual clock: every
// reply the host waits for before it writes again is read at the next whole millisecond,
// which wire + pauses does not count.
template <class Link, class Logger>
int BenchReadout(const char* name, const std::vector<std::uint8_t>& memory,
                 double (*wireBytes)(double blocks), double pauses,
                 double (*floorMs)(double blocks, double byteMs) = nullptr) {
    platform::VirtualClock clock(1000, 1);
    platform::ScopedClock useClock(clock);
    IOPort::ResetMilliseconds();

    Logger logger(memory);
    auto port = std::make_unique<sim::SimPort>(clock, logger);
    const sim::SimPort& line = *port;
    Link link(std::move(port));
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
    const std::uint32_t baud = line.Settings().baud;
    const double wire = wireBytes(blocks) * 11.0 * 1000.0 / baud;
    const double expected = wire + pauses;
    std::printf("%s readout of %zu bytes at %u baud 8N2\n", name, memory.size(),
                static_cast<unsigned>(baud));
    std::printf("  virtual time      %10.1f ms\n", static_cast<double>(elapsed));
    std::printf("  wire + pauses     %10.1f ms  (wire %.1f, pauses %.1f)\n", expected, wire,
                pauses);
    std::printf("  ratio             %10.4f\n", static_cast<double>(elapsed) / expected);
    if (floorMs) {
        const double least = floorMs(blocks, 11.0 * 1000.0 / baud) + pauses;
        std::printf("  whole-ms floor    %10.1f ms  (ratio to it %.4f)\n", least,
                    static_cast<double>(elapsed) / least);
    }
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
    if (BenchReadout<OpticIO, sim::OpticLogger>(
            "optic", test::ClassicImage(3, 3).Wrapped(3, 20000).Build(),
            [](double blocks) { return 3.0 + blocks * (OpticIO::kBlockSize + 4) + 4 * 3.0; },
            500.0) != 0)
        return 1;

    // A full 64 KB multichannel memory at the speed agreed on: the wake-up and the header
    // block; per further block "Q" with its acknowledgement, the sum and a closing byte,
    // then "E" and the 256 bytes and closing 0xFF of the answer back to back; at the end
    // "G" and, after the quiet pause, "H", each with its 0xFF. Each block has two
    // turnarounds, after the sum and after the block, each ending on a whole millisecond:
    // at fast speeds they, not the link, keep the ratio above 1.
    return BenchReadout<VexoPlusIO, sim::M41Logger>(
        "multichannel", test::PlusImage(3).Wrapped(2, 6000).Build(),
        [](double blocks) {
            return 3.0 + (VexoPlusIO::kBlockSize + 2) +
                   (blocks - 1) * (VexoPlusIO::kBlockSize + 8) + 2.0 + 2.0;
        },
        500.0,
        [](double blocks, double byteMs) {
            const auto whole = [byteMs](double bytes) { return std::ceil(bytes * byteMs); };
            return whole(3.0) + whole(VexoPlusIO::kBlockSize + 2) +
                   (blocks - 1) * (whole(6.0) + whole(VexoPlusIO::kBlockSize + 2)) + 2 * whole(2.0);
        });
}
