// The handheld carrier's readout against a simulated carrier on a virtual line: files
// arrive byte for byte in blocks with their running CRC, a bad block costs an attempt
// and three end the readout, and every other fault gives its text without a hang.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/Crc32.h"
#include "devices/Wagonet.h"
#include "platform/Clock.h"
#include "sim/WagonetSim.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/sim/SimPort.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::WagonetFaults;
using sim::WagonetSim;

Bytes File(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

TEST(Crc32, IsTheReflectedPolynomialFromZeroWithoutInversion) {
    const std::string check = "123456789";
    const auto* data = reinterpret_cast<const std::uint8_t*>(check.data());
    EXPECT_EQ(UpdateCrc32(0, data, check.size()), 0x2DFD2D88u);
    // Running over the parts gives the same as over the whole.
    EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, data, 4), data + 4, 5), 0x2DFD2D88u);
    EXPECT_EQ(UpdateCrc32(0x1234, data, 0), 0x1234u);
}

// A readout of the simulated carrier on COM4.
struct Rig {
    Rig(std::vector<Bytes> files, std::uint32_t blockSize, WagonetFaults faults = {})
        : carrier(std::move(files), blockSize, faults) {
        IOPort::ResetMilliseconds();
        auto line = std::make_unique<sim::SimPort>(clock, carrier);
        port = line.get();
        wagonet = std::make_unique<CWagonet>(std::move(line));
    }
    bool Read() {
        const std::uint64_t start = clock.Peek();
        const bool done = wagonet->Readout(4);
        elapsedMs = clock.Peek() - start;
        // The last acknowledgements reach the carrier.
        clock.Advance(50);
        port->Deliver();
        return done;
    }

    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    WagonetSim carrier;
    sim::SimPort* port = nullptr;
    std::unique_ptr<CWagonet> wagonet;
    std::uint64_t elapsedMs = 0;
};

TEST(Wagonet, ReadsEveryFileByteForByte) {
    const std::vector<Bytes> files = {File(256, 1), File(1000, 2), File(3, 3)};
    Rig rig(files, 100);
    ASSERT_TRUE(rig.Read()) << (rig.ui.messages.empty() ? "" : rig.ui.messages[0]);
    EXPECT_EQ(rig.wagonet->GetFileCount(), 3);
    EXPECT_EQ(rig.wagonet->GetFiles(), files);
    EXPECT_TRUE(rig.carrier.Completed());
    // Each file: its size, each block and its end acknowledged; the id, the count and the
    // completion once: 3 + (1 + 3 + 1) + (1 + 10 + 1) + (1 + 1 + 1).
    EXPECT_EQ(rig.carrier.Acks(), 3 + 5 + 12 + 3);
    ASSERT_EQ(rig.ui.runs.size(), 1u);
    EXPECT_EQ(rig.ui.runs[0].texts.title, "Readout Wagonet");
    EXPECT_EQ(rig.ui.runs[0].texts.description, "Reading data from Wagonet Device on COM4");
    EXPECT_EQ(rig.ui.runs[0].texts.status, "Looking for Wagonet...");
    EXPECT_EQ(rig.ui.runs[0].high, 3);
    EXPECT_EQ(rig.ui.runs[0].positions, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(rig.port->IsOpen());
    // Past the count there is no data file.
    EXPECT_NE(rig.wagonet->CreateDatafile(2), nullptr);
    EXPECT_EQ(rig.wagonet->CreateDatafile(3), nullptr);
}

TEST(Wagonet, FaultsCostAnAttemptOrEndTheReadoutWithTheirText) {
    struct Case {
        const char* what;
        WagonetFaults faults;
        bool done;
        std::string text;  // shown when the readout fails
        int offers;        // times the first file was offered; -1: as the line has it
    };
    const Case cases[] = {
        {"no files", {}, true, "", 0},
        {"another id", {.id = "PALM"}, false, kWagonetNotFound, 0},
        {"silence", {.silent = true}, false, kWagonetTimedOut, 0},
        {"a bad block, then good", {.badCrcs = 1}, true, "", 2},
        {"two bad blocks, then good", {.badCrcs = 2}, true, "", 3},
        {"three bad blocks", {.badCrcs = 3}, false, kWagonetReadError, 3},
        {"an empty block first", {.emptyBlockFirst = true}, true, "", 1},
        {"a short block", {.shortBlock = 40}, true, "", 2},
        // The rest of the refused block is still on the line when the size is asked again.
        {"a block past the size", {.lengthPastSize = true}, false, kWagonetReadError, -1},
        {"a size past any logger", {.size = 0xFFFFFFF0u}, false, kWagonetReadError, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Bytes> files = std::string(c.what) == "no files"
                                             ? std::vector<Bytes>{}
                                             : std::vector<Bytes>{File(256, 1), File(50, 9)};
        Rig rig(files, 100, c.faults);
        EXPECT_EQ(rig.Read(), c.done);
        if (c.done) {
            EXPECT_TRUE(rig.ui.messages.empty());
            EXPECT_EQ(rig.wagonet->GetFiles(), files);
            EXPECT_EQ(rig.wagonet->GetFileCount(), static_cast<int>(files.size()));
        } else {
            EXPECT_EQ(rig.ui.messages, std::vector<std::string>{c.text});
            // What came before the failure is not offered.
            EXPECT_EQ(rig.wagonet->GetFileCount(), 0);
            EXPECT_EQ(rig.wagonet->CreateDatafile(0), nullptr);
        }
        if (c.offers >= 0) {
            EXPECT_EQ(rig.carrier.FileOffers(), c.offers + (c.done && !files.empty() ? 1 : 0));
        }
        EXPECT_LT(rig.elapsedMs, 30'000u) << "no hang";
        EXPECT_FALSE(rig.port->IsOpen());
    }
}

TEST(Wagonet, OnlyFailuresOfTheSameFileInARowEndTheReadout) {
    // One bad block in each of four files: each file is read on its second attempt.
    const std::vector<Bytes> files = {File(256, 1), File(50, 2), File(120, 3), File(30, 4)};
    Rig rig(files, 100, {.badFirstBlockOfEachFile = true});
    EXPECT_TRUE(rig.Read()) << (rig.ui.messages.empty() ? "" : rig.ui.messages[0]);
    EXPECT_EQ(rig.wagonet->GetFiles(), files);
    EXPECT_EQ(rig.carrier.FileOffers(), 8);
}

TEST(Wagonet, APortThatCannotBeOpenedIsTold) {
    Rig rig({File(10, 1)}, 100);
    rig.port->FailOpen(true);
    EXPECT_FALSE(rig.Read());
    EXPECT_EQ(rig.ui.messages, std::vector<std::string>{"Could not open COM4!"});
    EXPECT_TRUE(rig.ui.runs.empty());
}

TEST(Wagonet, CancelEndsTheReadoutWithoutAMessageOrFiles) {
    Rig rig({File(256, 1), File(256, 2), File(256, 3)}, 100);
    rig.ui.cancelWhen = [&] { return true; };  // at the first file's progress
    EXPECT_FALSE(rig.Read());
    EXPECT_TRUE(rig.ui.messages.empty());
    EXPECT_EQ(rig.wagonet->GetFileCount(), 0);
    EXPECT_FALSE(rig.carrier.Completed());
}

}  // namespace
}  // namespace pallix
