// A table of a link's faults, each case run on a fresh rig: the code it must come to
// within its virtual time, and for the links that talk byte by byte, the step it shows in
// and what a failed connect leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "devices/LoggerIO.h"
#include "tests/devices/LinkRig.h"

namespace pallix::test {

// What one case came to.
struct FaultOutcome {
    int code;
    std::uint64_t elapsedMs;
};

// run(case) makes the fault, runs the link and checks what is the case's own; limitMs(case)
// is the virtual time the case may take.
template <class Cases, class Run, class Limit>
void ExpectEachFaultGivesItsCode(const Cases& cases, Run run, Limit limitMs) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FaultOutcome outcome = run(c);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_LE(outcome.elapsedMs, limitMs(c));
    }
}

// A misbehaviour of the line itself.
enum class LineFault { kNone, kOpen, kConfigure, kNoise };

// A misbehaviour of a byte-by-byte link's logger (inject) or line, the step it spoils and
// the code it gives.
template <class FaultsT, class ImageT>
struct LinkFaultCase {
    using Faults = FaultsT;
    using Image = ImageT;
    const char* name;
    Stage stage;
    int code;
    void (*inject)(Faults&, Image&);
    LineFault line = LineFault::kNone;
    // A change of the logger's ways once the header is in.
    void (*afterHeader)(Faults&) = nullptr;
};

template <class Faults, class Image>
void NoFault(Faults&, Image&) {}

// How a link's cases run: the launch mode, the virtual time any case may take, and the
// command that puts its logger to sleep, which a failed connect must not send.
struct LinkFaultRun {
    int launchMode;
    std::uint64_t limitMs;
    std::uint8_t sleepCommand;
};

// Each case on a Rig (made of a memory and the logger's faults) with the memory memory()
// makes: the link runs up to the case's step. A failed connect frees the port and tells
// the logger nothing; later failures leave both to the device.
template <class Rig, class Cases, class MakeMemory>
void ExpectEachLinkFaultGivesItsCode(const Cases& cases, MakeMemory memory,
                                     const LinkFaultRun& how) {
    ExpectEachFaultGivesItsCode(
        cases,
        [&](const auto& c) {
            auto image = memory();
            typename std::remove_cvref_t<decltype(c)>::Faults faults;
            c.inject(faults, image);
            Rig rig(image.Build(), faults);
            rig.port->FailOpen(c.line == LineFault::kOpen);
            rig.port->FailConfigure(c.line == LineFault::kConfigure);
            if (c.line == LineFault::kNoise)
                rig.port->Inject(rig.clock.Peek(), std::vector<std::uint8_t>(200, 0x55));
            const std::uint64_t start = rig.clock.Peek();
            const int code = RunUpTo(*rig.link, c.stage, how.launchMode, [&] {
                if constexpr (requires { rig.logger.GetFaults(); }) {
                    if (c.afterHeader) c.afterHeader(rig.logger.GetFaults());
                } else {
                    EXPECT_EQ(c.afterHeader, nullptr) << "this logger keeps its ways";
                }
            });
            const std::uint64_t elapsed = rig.clock.Peek() - start;
            EXPECT_EQ(rig.port->IsOpen(), c.stage != Stage::kConnect || code == kDeviceOk);
            if (c.stage == Stage::kConnect) {
                EXPECT_EQ(rig.HeardSince(0, how.sleepCommand), 0u);
            }
            return FaultOutcome{code, elapsed};
        },
        [&](const auto&) { return how.limitMs; });
}

}  // namespace pallix::test
