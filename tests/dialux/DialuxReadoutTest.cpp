// Dialux's readout against the simulated logger: how much of its memory is read in which
// blocks, the records logged during the readout, the recovery after a power failure, and
// saving the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "applets/dialux/Readout.h"
#include "tests/dialux/DialuxRig.h"
#include "tests/support/Ends.h"
#include "tests/support/TempDir.h"

namespace pallix::applets::dialux {
namespace {

using sim::DialuxImage;
using sim::DialuxRecord;

// The progress window's calls, in order.
class RecordingProgress : public ReadoutProgress {
  public:
    void Begin(std::uint32_t maximum) override {
        calls.push_back("begin " + std::to_string(maximum));
    }
    void SetMaximum(std::uint32_t maximum) override {
        calls.push_back("maximum " + std::to_string(maximum));
    }
    void SetPosition(std::uint32_t position) override { positions.push_back(position); }
    void CloseAfter(std::uint32_t ms) override { calls.push_back("close " + std::to_string(ms)); }

    std::vector<std::string> calls;
    std::vector<std::uint32_t> positions;
};

std::vector<DialuxRecord> Records(std::size_t count) {
    std::vector<DialuxRecord> records;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(
            {static_cast<std::uint8_t>(60 + i % 150), static_cast<std::uint8_t>(i % 101)});
    return records;
}

class DialuxReadoutTest : public test::DialuxRig {
  protected:
    // Reads the header as the readout does, then the data.
    bool Readout() {
        if (!ReadHeader(session, ui, header)) return false;
        return ReadLoggerData(session, header, ui, progress, data);
    }
    // The memory reads the logger heard after the header's, as (address, count).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> DataReads() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
        const std::vector<std::string> heard = Heard();
        for (std::size_t i = 2; i < heard.size(); ++i) {
            const std::string& c = heard[i];
            if (c.size() != 5 || c[0] != 'E') continue;
            const auto count = static_cast<std::uint8_t>(c[4]);
            reads.emplace_back(
                static_cast<std::uint8_t>(c[2]) << 8 | static_cast<std::uint8_t>(c[3]),
                count == 0 ? 256 : count);
        }
        return reads;
    }

    // A logger logging every second since records readings ago, whose clock starts with the
    // line's; the readout starts phaseMs into the logger's second.
    void LoggingEverySecond(std::size_t records, std::uint64_t phaseMs) {
        constexpr std::uint32_t kNow = 800000000;
        logger = test::MakeLogger(DialuxImage()
                                      .Interval(1)
                                      .StartTime(kNow - static_cast<std::uint32_t>(records))
                                      .Records(Records(records)));
        logger->SetClock(kNow);
        logger->Resume();
        ASSERT_EQ(logger->StateFlags(), sim::DialuxLogger::kLogging);
        session.Link();
        session.AdvancedCom1.ComInit();
        ASSERT_NE(line, nullptr);
        line->Deliver();
        clock.Advance(phaseMs);
    }

    DialuxHeader header;
    RecordingProgress progress;
    std::string data;
};

using Reads = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A stopped logger with its data ending at byte 1000 is read to 1003.
TEST_F(DialuxReadoutTest, AStoppedLoggerIsReadToItsDataEndAndThreeBytesMore) {
    logger = test::MakeLogger(DialuxImage().Records(Records(300)));
    ASSERT_EQ(logger->Memory().EndAddress(), 1000u);
    ASSERT_TRUE(Readout());
    EXPECT_EQ(DataReads(), (Reads{{0, 256}, {256, 256}, {512, 256}, {768, 235}}));
    EXPECT_TRUE(data == Memory().substr(0, 1003));
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"begin 1003", "close 2000"}));
    EXPECT_EQ(progress.positions, (std::vector<std::uint32_t>{0, 256, 512, 768, 1003}));
    EXPECT_TRUE(ui.warnings.empty());
}

TEST_F(DialuxReadoutTest, AWrappedLoggerIsReadWhole) {
    logger = test::MakeLogger(DialuxImage().MemoryKB(1).Wrap(true).Records(Records(400)));
    ASSERT_EQ(logger->Memory().Launch(sim::DialuxMemory::kWrapCount, 2), 1u);
    ASSERT_TRUE(Readout());
    EXPECT_TRUE(data == Memory());
    EXPECT_EQ(DataReads(), (Reads{{0, 256}, {256, 256}, {512, 256}, {768, 256}}));
}

// While it logs, the readout goes to its write position and then takes what it logged
// meanwhile; its terminator has moved on by then, which is no power failure.
TEST_F(DialuxReadoutTest, ALoggingLoggerIsReadWithWhatItLoggedMeanwhile) {
    // Half a second into the logger's second, so that no record falls between the last
    // reading of its write position and the read up to it.
    LoggingEverySecond(3000, 500);
    ASSERT_TRUE(Readout());
    const std::vector<std::string> heard = Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "M"), 2);
    EXPECT_EQ(data.size(), session.FDataPointer + 3);
    // Two records or more were logged during the readout.
    EXPECT_GE(session.FDataPointer, 400u + 2 * 3000 + 4);
    // The records as the logger keeps them, up to its terminator; its header's data end
    // has moved on since the header was read.
    const std::size_t kept = session.FDataPointer;
    EXPECT_TRUE(data.substr(400, kept - 400) == Memory().substr(400, kept - 400));
    EXPECT_EQ(data.substr(kept), "\xFF\xFF\xFF");
    EXPECT_TRUE(ui.warnings.empty());
}

// The first pass reads a little past the write position; a record the logger writes there
// after that block was read is read again with what followed it, instead of being kept as
// the empty bytes the first pass saw.
TEST_F(DialuxReadoutTest, ARecordWrittenWhereTheFirstPassHadReadIsReadAgain) {
    // So far into the logger's second that its next record falls after the first pass's
    // last block and before the write position is read again.
    LoggingEverySecond(300, 126);
    ASSERT_TRUE(Readout());
    const std::size_t kept = session.FDataPointer;
    EXPECT_EQ(data.size(), kept + 3);
    EXPECT_TRUE(data.substr(400, kept - 400) == Memory().substr(400, kept - 400));
}

// A power failure lost the data pointer: nothing read to it holds a terminator, so the
// readout warns and reads on in blocks until one comes.
TEST_F(DialuxReadoutTest, AfterAPowerFailureTheRecordsAreRecovered) {
    logger = test::MakeLogger(DialuxImage().Records(Records(300)).PowerFailure(true));
    ASSERT_TRUE(Readout());
    EXPECT_EQ(ui.warnings,
              std::vector<std::string>{"Possible logger power failure. Click OK to recover data."});
    EXPECT_EQ(DataReads(), (Reads{{0, 256}, {256, 147}, {403, 256}, {659, 256}, {915, 256}}));
    EXPECT_TRUE(data == Memory().substr(0, 1171));
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"begin 403", "maximum 8192", "close 2000"}));
    EXPECT_EQ(pallix::test::Last(progress.positions), 8192u);
}

// A full memory that does not wrap has no terminator: the recovery ends at its end.
TEST_F(DialuxReadoutTest, TheRecoveryEndsAtTheEndOfMemory) {
    logger = test::MakeLogger(DialuxImage().MemoryKB(1).Records(Records(400)).PowerFailure(true));
    ASSERT_TRUE(Readout());
    EXPECT_TRUE(data == Memory());
    EXPECT_EQ(ui.warnings.size(), 1u);
}

TEST_F(DialuxReadoutTest, AReadoutFailsWhenTheLoggerDropsOffTheLine) {
    logger = test::MakeLogger(DialuxImage().Records(Records(300)), {.dropAfterReads = 4});
    EXPECT_FALSE(Readout());
    EXPECT_EQ(session.LinkErrorText(), "Timeout error");
    EXPECT_EQ(pallix::test::Last(progress.calls), "close 2000");
    EXPECT_NE(pallix::test::Last(progress.positions), 1003u);
}

// A logger that answers after the start wait has the request sent again; it carries out
// one command at a time, so the answers owed to the copies come one after another, and none
// may be taken for a later request: the readout brings the memory as it is.
struct LateCase {
    std::uint32_t lateMs;
    // Only the memory reads are late; every answer otherwise.
    bool readsOnly;
    // Only the first of them.
    bool once;
};

void PrintTo(const LateCase& c, std::ostream* out) {
    *out << c.lateMs << " ms late, " << (c.readsOnly ? "reads" : "every answer")
         << (c.once ? ", once" : "");
}

class DialuxLateReadoutTest : public DialuxReadoutTest,
                              public testing::WithParamInterface<LateCase> {};

TEST_P(DialuxLateReadoutTest, LateAnswersNeverBecomeAnotherRequestsData) {
    const LateCase c = GetParam();
    sim::DialuxFaults faults{.lateMs = c.lateMs};
    if (c.readsOnly) faults.command = 'E';
    if (c.once) faults.count = 1;
    logger = test::MakeLogger(DialuxImage().Records(Records(300)), faults);
    ASSERT_TRUE(Readout()) << session.LinkErrorText();
    EXPECT_TRUE(data == Memory().substr(0, 1003));
}

INSTANTIATE_TEST_SUITE_P(EachDelay, DialuxLateReadoutTest,
                         testing::Values(LateCase{450, true, false}, LateCase{500, true, false},
                                         LateCase{700, true, false}, LateCase{1500, true, false},
                                         LateCase{450, false, false}, LateCase{500, false, false},
                                         LateCase{700, false, false}, LateCase{1500, false, false},
                                         LateCase{500, true, true}, LateCase{1500, false, true}));

TEST(DialuxDataFileTest, AnImageIsSavedWholeOrNotAtAll) {
    pallix::test::TempDir dir;
    applets::test::ScriptedUi ui;
    const std::string path = dir.File("cellar.dtf");
    EXPECT_FALSE(WriteDataFile(path, std::string(400, 'h'), ui));
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Datafile corrupted"});
    EXPECT_FALSE(std::ifstream(path).good());

    const std::string image = std::string(400, 'h') + "\x50\x32\xFF";
    ASSERT_TRUE(WriteDataFile(path, image, ui));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), image);

    ui.errors.clear();
    const std::string nowhere = dir.File("missing/cellar.dtf");
    EXPECT_FALSE(WriteDataFile(nowhere, image, ui));
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Error writing to file " + nowhere});
}

}  // namespace
}  // namespace pallix::applets::dialux
