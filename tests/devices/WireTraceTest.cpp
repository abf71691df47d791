// What the host puts on the wire while it wakes and identifies a classic logger, byte by
// byte and millisecond by millisecond, against traces kept from a known-good build: the
// loggers in the field answer to exactly this pacing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "devices/ClassicIO.h"
#include "devices/LoggerIDer.h"
#include "platform/Clock.h"
#include "sim/ClassicLogger.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/Golden.h"

namespace pallix {
namespace {

using sim::ClassicFaults;
using sim::ClassicLogger;

struct Scenario {
    const char* name;
    int wakeBytes;
    void (*inject)(ClassicFaults&);
};

const Scenario kScenarios[] = {
    {"awake", 1, [](ClassicFaults&) {}},
    {"sleeping", 6, [](ClassicFaults&) {}},
    {"locked", 1, [](ClassicFaults& f) { f.lockedInLaunchMode = true; }},
    {"silent", 1, [](ClassicFaults& f) { f.silent = true; }},
    {"wrong_answer", 1, [](ClassicFaults& f) { f.wakeAnswer = 0x55; }},
    {"bad_count", 1, [](ClassicFaults& f) { f.identityCount = 3; }},
};

// One line per scenario: its code, then each byte as time:hex, times from the start.
// run takes the port, talks through it, and leaves what it wrote in wire.
using Run = std::function<int(std::unique_ptr<sim::SimPort>, std::vector<sim::SimPort::WireByte>&)>;

std::string Trace(const Run& run) {
    std::string out;
    for (const Scenario& s : kScenarios) {
        platform::VirtualClock clock(1000, 1);
        platform::ScopedClock useClock(clock);
        IOPort::ResetMilliseconds();
        LoggerIDer::ResetRememberedDialect();
        ClassicFaults faults;
        s.inject(faults);
        ClassicLogger logger(test::ClassicImage(1, 0).Build(), faults);
        logger.SetWakeBytes(s.wakeBytes);
        std::vector<sim::SimPort::WireByte> wire;
        const int code = run(std::make_unique<sim::SimPort>(clock, logger), wire);
        out += std::string(s.name) + " " + std::to_string(code) + ":";
        for (const auto& w : wire) {
            char item[24];
            std::snprintf(item, sizeof item, " %llu:%02X",
                          static_cast<unsigned long long>(w.ms - 1000), w.byte);
            out += item;
        }
        out += "\n";
    }
    LoggerIDer::ResetRememberedDialect();
    return out;
}

TEST(WireTrace, TheLinkWakesAndIdentifiesAsItAlwaysHas) {
    const std::string trace = Trace([](std::unique_ptr<sim::SimPort> port, auto& wire) {
        const sim::SimPort& seen = *port;
        ClassicIO link(std::move(port));
        link.SetPort(1);
        int code = link.Connect();
        if (code == kDeviceOk) code = link.GetHeaderBlock();
        wire = seen.Wire();
        return code;
    });
    EXPECT_EQ(test::CompareWithGolden("wire_classic_connect.txt", trace), "");
}

TEST(WireTrace, TheProbeWakesAndIdentifiesAsItAlwaysHas) {
    const std::string trace = Trace([](std::unique_ptr<sim::SimPort> port, auto& wire) {
        const sim::SimPort& seen = *port;
        LoggerIDer ider(std::move(port));
        LoggerIDer::Identity identity;
        const int code = ider.Identify(1, identity);
        wire = seen.Wire();
        return code;
    });
    EXPECT_EQ(test::CompareWithGolden("wire_classic_probe.txt", trace), "");
}

}  // namespace
}  // namespace pallix
