// Reads a memory through the real serial port from a simulated logger on a pseudo-terminal,
// paced on the real clock, and prints the time on the wall against the time the logger's
// bytes need on the line (11 bits each; the terminal passes the host's bytes on at once),
// with the processor time the reading thread and the whole process used. A link that
// waits by spinning shows up as a processor share near 100%; one that dawdles between
// requests, or a protocol's pauses, as a wall time past the line's.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "datamodel/StdLoggerFile.h"
#include "devices/ClassicIO.h"
#include "devices/QPacket.h"
#include "devices/QPacketIO.h"
#include "devices/Transfer.h"
#include "devices/VexoPlusIO.h"
#include "platform/DevicePaths.h"
#include "sim/ClassicLogger.h"
#include "sim/M41Logger.h"
#include "sim/PtyLine.h"
#include "sim/TaggedLogger.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"

using namespace pallix;

namespace {

double CpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Serves the logger at baud and runs the readout, which gives the image it read or
// nothing. 0, or 1 when the readout failed or its image differs from the memory.
int Bench(const char* name, sim::SimLogger& logger, std::uint32_t baud,
          const std::vector<std::uint8_t>& memory,
          const std::function<const std::vector<std::uint8_t>*()>& readout) {
    sim::PtyLine line(logger, baud);
    if (!line.Start()) {
        std::printf("no pseudo-terminal\n");
        return 1;
    }
    platform::SetDevicePaths({{1, line.DevicePath()}});

    const auto wallStart = std::chrono::steady_clock::now();
    const double threadStart = CpuSeconds(RUSAGE_THREAD);
    const double processStart = CpuSeconds(RUSAGE_SELF);
    const std::vector<std::uint8_t>* image = readout();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double thread = CpuSeconds(RUSAGE_THREAD) - threadStart;
    const double process = CpuSeconds(RUSAGE_SELF) - processStart;
    const std::size_t heard = line.BytesHeard();
    const std::size_t sent = line.BytesSent();
    line.Stop();
    platform::SetDevicePaths({});

    if (!image) {
        std::printf("%s readout failed\n", name);
        return 1;
    }
    const bool same = *image == memory;
    const double need = static_cast<double>(sent) * 11.0 / baud;
    std::printf("%s readout of %zu bytes over a pseudo-terminal at %u baud\n", name, memory.size(),
                static_cast<unsigned>(baud));
    std::printf("  wall time              %8.2f s\n", wall);
    std::printf("  logger's bytes         %8.2f s  (%zu bytes; wall is %.1f%%; %zu bytes heard)\n",
                need, sent, 100.0 * wall / need, heard);
    std::printf("  reading thread         %8.3f s processor  (%.1f%% of one core)\n", thread,
                100.0 * thread / wall);
    std::printf(
        "  whole process          %8.3f s processor  (%.1f%% of one core, with the "
        "simulated logger)\n",
        process, 100.0 * process / wall);
    std::printf("  image                  %s\n", same ? "byte-exact" : "DIFFERS");
    return same ? 0 : 1;
}

}  // namespace

int main() {
    // An 8 KB classic memory at 9600 baud, the wake-up and the header included.
    const std::vector<std::uint8_t> classic = test::ClassicImage(1, 1).Wrapped(2, 5000).Build();
    sim::ClassicLogger classicLogger(classic);
    classicLogger.SetWakeBytes(0);
    ClassicIO classicLink;
    const int classicCode = Bench("classic", classicLogger, 9600, classic, [&] {
        classicLink.SetPort(1);
        const int code = ReadOutLink(classicLink);
        classicLink.ReleasePort();
        const auto* image = static_cast<const StdLoggerFile*>(classicLink.GetImage());
        return code == kDeviceOk && image ? &image->GetImage() : nullptr;
    });

    // A full, wrapped 64 KB tagged memory on the cable at 38400 baud in 256-byte chunks,
    // the probe and the header included.
    test::TaggedImage station;
    station.Serial(904417).MemoryKB(64).StatusSupport(3).DataEndPointer().WrapOn().Sensors(
        {test::TaggedSensor{}, test::HumiditySensor(5002)});
    const std::vector<std::uint8_t> tagged = station.RampRecords(30000).Build();
    sim::TaggedLogger taggedLogger(sim::TaggedLogger::Link::kCable, tagged);
    QPacket::ResetLinkState();
    QPacketIO taggedLink;
    taggedLink.SetPortNumber(1);
    const int taggedCode =
        Bench("tagged", taggedLogger, 38400, tagged, [&]() -> const std::vector<std::uint8_t>* {
            int code = taggedLink.Connect();
            if (code == kDeviceOk) code = taggedLink.ReadHeader();
            if (code == kDeviceOk) code = taggedLink.BeginReadout();
            while (code == kDeviceOk && taggedLink.GetBytesLeft() > 0)
                code = taggedLink.ReadoutNext();
            if (code == kDeviceOk) code = taggedLink.EndReadout();
            taggedLink.GetPort().Close();
            if (code != kDeviceOk) std::printf("tagged link code %d\n", code);
            return code == kDeviceOk ? &taggedLink.GetImage()->GetImage() : nullptr;
        });
    // A full, wrapped 64 KB multichannel memory at the speed the link agrees on (the
    // terminal carries the wake-up at that speed too).
    const std::vector<std::uint8_t> plus = test::PlusImage(3).Wrapped(2, 6000).Build();
    sim::M41Logger plusLogger(plus);
    const auto started = std::chrono::steady_clock::now();
    plusLogger.SetTimeSource([started] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - started)
                                              .count());
    });
    VexoPlusIO plusLink;
    const int plusCode = Bench("multichannel", plusLogger, 57600, plus, [&] {
        plusLink.SetPort(1);
        const int code = ReadOutLink(plusLink);
        plusLink.ReleasePort();
        if (code != kDeviceOk) std::printf("multichannel link code %d\n", code);
        const auto* image = plusLink.GetImage();
        return code == kDeviceOk && image ? &image->GetImage() : nullptr;
    });
    return classicCode | taggedCode | plusCode;
}
