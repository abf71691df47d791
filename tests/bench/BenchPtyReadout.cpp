// Reads an 8 KB classic memory through the real serial port from a simulated logger on a
// pseudo-terminal, paced at 9600 baud on the real clock, and prints the processor time
// the reading thread and the whole process used against the time on the wall. A link
// that waits by spinning shows up here as a ratio near 100%.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "datamodel/StdLoggerFile.h"
#include "devices/ClassicIO.h"
#include "devices/Transfer.h"
#include "platform/DevicePaths.h"
#include "sim/ClassicLogger.h"
#include "sim/PtyLine.h"
#include "tests/support/ClassicImage.h"

using namespace pallix;

namespace {

double CpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main() {
    const std::vector<std::uint8_t> memory = test::ClassicImage(1, 1).Wrapped(2, 5000).Build();
    sim::ClassicLogger logger(memory);
    logger.SetWakeBytes(0);
    sim::PtyLine line(logger, 9600);
    if (!line.Start()) {
        std::printf("no pseudo-terminal\n");
        return 1;
    }
    platform::SetDevicePaths({{1, line.DevicePath()}});

    const auto wallStart = std::chrono::steady_clock::now();
    const double threadStart = CpuSeconds(RUSAGE_THREAD);
    const double processStart = CpuSeconds(RUSAGE_SELF);

    ClassicIO link;
    link.SetPort(1);
    const int code = ReadOutLink(link);

    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double thread = CpuSeconds(RUSAGE_THREAD) - threadStart;
    const double process = CpuSeconds(RUSAGE_SELF) - processStart;
    link.ReleasePort();
    line.Stop();

    if (code != kDeviceOk) {
        std::printf("readout failed: %d\n", code);
        return 1;
    }
    const auto* image = static_cast<const StdLoggerFile*>(link.GetImage());
    const bool same = image->GetImageLength() == memory.size() &&
                      std::equal(memory.begin(), memory.end(), image->GetImage().begin());
    std::printf("classic readout of %zu bytes over a pseudo-terminal at 9600 baud\n",
                memory.size());
    std::printf("  wall time              %8.2f s\n", wall);
    std::printf("  reading thread         %8.3f s processor  (%.1f%% of one core)\n", thread,
                100.0 * thread / wall);
    std::printf("  whole process          %8.3f s processor  (%.1f%% of one core, with the "
                "simulated logger)\n",
                process, 100.0 * process / wall);
    std::printf("  image                  %s\n", same ? "byte-exact" : "DIFFERS");
    return same ? 0 : 1;
}
