// Reads a 64 KB memory from each applet's simulated logger, served on a pseudo-terminal and
// paced on the real clock at the logger's line speed, through the applets' own serial
// component, packet link, command layer and window layer (the Qt event loop, as the
// applets run it). Prints the time on the wall against the floor the protocol allows: the
// bytes both ways at the line's speed (11 bits each) and the closing pause of every command
// (twice its nominal time), with the processor time used. A reader that waits for silence
// before handing bytes over, or waits that step instead of sleeping until their event,
// show up as a ratio past 1; as the terminal passes the host's bytes on at once, a ratio
// a little below 1 is the best there is.
#include <sys/resource.h>

#include <QApplication>
#include <QObject>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "applets/common/HeaderImage.h"
#include "applets/common/ui/QtAppletUi.h"
#include "applets/cressel/LoggerFunctions.h"
#include "applets/dialux/Readout.h"
#include "platform/DevicePaths.h"
#include "sim/CresselImage.h"
#include "sim/CresselLogger.h"
#include "sim/CresselMemory.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxLogger.h"
#include "sim/DialuxMemory.h"
#include "sim/PtyLine.h"

using namespace pallix;
using namespace pallix::applets;

namespace {

constexpr std::uint32_t kMemory = kMaxMemorySize;
constexpr std::uint32_t kBlock = 256;
constexpr int kBitsPerByte = 11;

double CpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Readout {
    // Makes contact and returns true; then reads the whole memory into data.
    std::function<bool()> contact;
    std::function<bool(std::string& data)> read;
    int commands;
    // The closing pause of each command, as the link keeps it: twice its nominal time.
    double pauseMs;
};

// 0, or 1 when the readout failed, its image differs from the memory, or the ratio to the
// floor is past the target.
int Bench(const char* name, sim::SimLogger& logger, std::uint32_t baud,
          const std::vector<std::uint8_t>& memory, TAdvancedCom& com, const Readout& readout) {
    sim::PtyLine line(logger, baud, kBitsPerByte);
    if (!line.Start()) {
        std::printf("no pseudo-terminal\n");
        return 1;
    }
    platform::SetDevicePaths({{1, line.DevicePath()}});
    QObject windowThread;
    DeliverChunksOnWindowThread(com, &windowThread);
    com.SetPort(1);
    com.ComInit();
    if (!com.Initialized() || !readout.contact()) {
        std::printf("%s: no contact with the logger (%s)\n", name, com.ErrorText().c_str());
        return 1;
    }

    const std::size_t heardBefore = line.BytesHeard();
    const std::size_t sentBefore = line.BytesSent();
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds(RUSAGE_SELF);
    const double windowStart = CpuSeconds(RUSAGE_THREAD);
    std::string data;
    const bool ok = readout.read(data);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuStart;
    const double window = CpuSeconds(RUSAGE_THREAD) - windowStart;
    const std::size_t heard = line.BytesHeard() - heardBefore;
    const std::size_t sent = line.BytesSent() - sentBefore;
    com.ComClose();
    com.SetNotifier({});
    line.Stop();
    platform::SetDevicePaths({});

    if (!ok) {
        std::printf("%s readout failed\n", name);
        return 1;
    }
    const bool same = data == std::string(memory.begin(), memory.end());
    const double lineTime = static_cast<double>(heard + sent) * kBitsPerByte / baud;
    const double pauses = readout.commands * readout.pauseMs / 1000;
    const double floor = lineTime + pauses;
    const double ratio = wall / floor;
    constexpr double kTarget = 1.05;
    std::printf("%s readout of %zu bytes over a pseudo-terminal at %u baud, %d commands\n", name,
                memory.size(), static_cast<unsigned>(baud), readout.commands);
    std::printf("  wall time              %8.3f s\n", wall);
    std::printf("  bytes on the line      %8.3f s  (%zu from the host, %zu from the logger)\n",
                lineTime, heard, sent);
    std::printf("  closing pauses         %8.3f s  (%.0f ms a command)\n", pauses, readout.pauseMs);
    std::printf("  floor                  %8.3f s\n", floor);
    std::printf("  ratio                  %8.3f    (target at most %.2f)\n", ratio, kTarget);
    // The terminal passes the host's bytes on at once, so the time from the end of a reply
    // to the next request is what the wall time has beyond the logger's bytes and pauses.
    const double replyTime = static_cast<double>(sent) * kBitsPerByte / baud;
    std::printf("  end of a reply to the next request: %.1f ms beyond the pause\n",
                (wall - replyTime - pauses) * 1000 / readout.commands);
    std::printf("  window thread          %8.3f s processor  (%.1f%% of one core)\n", window,
                100.0 * window / wall);
    std::printf(
        "  whole process          %8.3f s processor  (%.1f%% of one core, with the "
        "simulated logger)\n",
        cpu, 100.0 * cpu / wall);
    std::printf("  image                  %s\n", same ? "byte-exact" : "DIFFERS");
    return same && ratio <= kTarget ? 0 : 1;
}

// Readings that fill the memory past its end, so that every byte is data.
std::vector<std::uint16_t> CresselSamples() {
    std::vector<std::uint16_t> samples;
    for (std::uint32_t i = 0; i < kMemory; ++i)
        samples.push_back(static_cast<std::uint16_t>((i * 37 % 4096) << 4));
    return samples;
}

std::vector<sim::DialuxRecord> DialuxRecords() {
    std::vector<sim::DialuxRecord> records;
    for (std::uint32_t i = 0; i < kMemory; ++i)
        records.push_back(
            {static_cast<std::uint8_t>(60 + i % 150), static_cast<std::uint8_t>(i % 101)});
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtAppletUi ui;
    constexpr int kReads = kMemory / kBlock;

    const std::vector<std::uint8_t> cresselImage =
        sim::CresselImage().MemoryKB(64).Wrap(true).Samples(CresselSamples()).Build();
    sim::CresselLogger cressel(*sim::CresselMemory::From(cresselImage));
    CresselSession cresselSession;
    cresselSession.SetUi(&ui);
    const int cresselCode = Bench(
        "Cressel", cressel, sim::CresselLogger::kBaud, cresselImage, cresselSession.AdvancedCom1,
        {[&] { return cresselSession.Identify(CresselSession::kBroadcast); },
         [&](std::string& data) {
             for (std::uint32_t address = 0; address < kMemory; address += kBlock) {
                 if (!cresselSession.ReadMemory(address, kBlock)) return false;
                 data += cresselSession.MemoryPayload();
             }
             return true;
         },
         kReads, 40});

    const std::vector<std::uint8_t> dialuxImage =
        sim::DialuxImage().MemoryKB(64).Wrap(true).Records(DialuxRecords()).Build();
    sim::DialuxLogger dialux(*sim::DialuxMemory::From(dialuxImage));
    dialux::DialuxSession dialuxSession;
    dialuxSession.SetUi(&ui);
    const int dialuxCode =
        Bench("Dialux", dialux, sim::DialuxLogger::kBaud, dialuxImage, dialuxSession.AdvancedCom1,
              {[&] { return dialuxSession.Identify(); },
               [&](std::string& data) {
                   return dialux::ReadMemoryRange(dialuxSession, 0, kMemory, nullptr, data);
               },
               kReads, 60});
    return cresselCode | dialuxCode;
}
