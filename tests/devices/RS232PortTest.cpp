/*
 * Checks RS232Port without hardware: the port opens one end of a pseudo-terminal, and the test
 * sends, receives and inspects line settings at the other. Each fixture test gets a fresh terminal
 * pair and a closed port, so it opens the port itself, usually sets up the line next, and then
 * moves bytes. Port numbers reach real paths through a process-wide table, which must be filled
 * before a port is opened. The last test swaps the hand-held end for a simulated logger and runs a
 * whole readout over the same kind of line.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "devices/ClassicIO.h"
#include "devices/RS232Port.h"
#include "devices/Transfer.h"
#include "platform/DevicePaths.h"
#include "sim/ClassicLogger.h"
#include "sim/PtyLine.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/Pseudoterminal.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using namespace std::chrono_literals;

// COM1 is a pseudo-terminal whose other side the test holds.
class RS232PortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        IOPort::ResetMilliseconds();
        // A fatal failure here makes gtest skip the test body, so no test runs with a bad
        // descriptor.
        ASSERT_TRUE(pty.IsOpen());
        master = pty.Master();
    }
    static void Point(int port, std::string path) {
        platform::SetDevicePaths({{port, std::move(path)}});
    }
    // The ASSERT ends only this helper, not the test that called it; a short write still marks the
    // test failed.
    void FromDevice(std::initializer_list<std::uint8_t> bytes) {
        const std::vector<std::uint8_t> v(bytes);
        ASSERT_EQ(::write(master, v.data(), v.size()), static_cast<ssize_t>(v.size()));
    }
    // Waits until the port sees n bytes waiting, however busy the machine.
    void AwaitBytes(std::uint32_t n) {
        // Running out of time is not reported here; the caller's next check on the bytes fails
        // instead.
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (port.GetBytesAvailable() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
    }
    // On a pseudo-terminal the master reports the settings the port made on the other end, so no
    // second descriptor on that end is needed.
    termios LineState() const {
        termios t{};
        ::tcgetattr(master, &t);
        return t;
    }

    // Declared before the port so that it is destroyed after it: the port's destructor still runs
    // with the far end present.
    test::Pseudoterminal pty;
    int master = -1;
    RS232Port port;
};

TEST_F(RS232PortTest, OnlyCom1ToCom9OpenAndOnlyTerminals) {
    EXPECT_EQ(port.Open(10, 8192, 512), IOPort::kFailed);
    EXPECT_EQ(port.Open(0, 8192, 512), IOPort::kFailed);
    EXPECT_FALSE(port.IsOpen());
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    EXPECT_EQ(port.GetPortNumber(), 1);
    EXPECT_EQ(port.GetTimeout(), 1000u);
    EXPECT_EQ(port.Close(), IOPort::kOk);
    EXPECT_EQ(port.GetPortNumber(), -1);

    Point(2, "/nonexistent/tty");
    EXPECT_EQ(port.Open(2, 8192, 512), IOPort::kFailed);
    // This path can be opened but is no terminal, so existing is not enough; the path before it
    // fails by not existing at all.
    Point(2, "/dev/null");
    EXPECT_EQ(port.Open(2, 8192, 512), IOPort::kFailed);
}

TEST_F(RS232PortTest, TheAppletsPortsReachCom99) {
    char name[128];
    ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
    Point(12, name);
    RS232Port applets(RS232Port::kLastAppletPort);
    // The path for 12 is valid, as the next open shows, so this refusal comes from the port's own
    // upper limit.
    EXPECT_EQ(port.Open(12, 8192, 512), IOPort::kFailed);
    ASSERT_EQ(applets.Open(12, 8192, 512), IOPort::kOk);
    EXPECT_EQ(applets.GetPortNumber(), 12);
    applets.Close();
    EXPECT_EQ(applets.Open(100, 8192, 512), IOPort::kFailed);
}

TEST_F(RS232PortTest, AnOpenPortIsNotShared) {
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    RS232Port second;
    EXPECT_EQ(second.Open(1, 8192, 512), IOPort::kFailed);
    EXPECT_FALSE(second.IsOpen());
    // Closing gives up the claim on the terminal, and the second object can then open the same
    // path.
    port.Close();
    EXPECT_EQ(second.Open(1, 8192, 512), IOPort::kOk);
}

TEST_F(RS232PortTest, LineSettingsReachTheTerminal) {
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    // The arguments are speed, data bits, parity and stop bits: 2 stop bits show up as CSTOPB,
    // parity 0 as no PARENB.
    ASSERT_EQ(port.SetParams(1200, 8, 0, 2), IOPort::kOk);
    termios t = LineState();
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B1200));
    // CSIZE is a field of several bits, not a flag, so it is masked and compared; merely testing
    // for nonzero would accept CS7 too.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));

    // A pseudo-terminal keeps 8 data bits and no parity whatever it is told; speed and
    // stop bits it keeps.
    ASSERT_EQ(port.SetParams(9600, 8, 1, 1), IOPort::kOk);
    t = LineState();
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_FALSE(t.c_cflag & CSTOPB);

    // Refused before the line is touched; the port stays open.
    EXPECT_EQ(port.SetParams(9600, 9, 0, 1), IOPort::kFailed);
    EXPECT_EQ(port.Configure("COM1: baud=1200 parity=Y"), IOPort::kFailed);
    EXPECT_TRUE(port.IsOpen());
    // Still 9600 and not 1200: a string with one bad field applies none of its good ones.
    t = LineState();
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));

    // Mark and space parity are settings the system's ports carry.
    EXPECT_EQ(port.Configure("COM1: baud=9600 parity=M"), IOPort::kOk);
    EXPECT_EQ(port.Configure("COM1: baud=9600 parity=S"), IOPort::kOk);
    EXPECT_TRUE(port.IsOpen());

    // A speed the terminal cannot take is a refused setting: the port closes.
    EXPECT_EQ(port.Configure("COM1: baud=1234"), IOPort::kFailed);
    EXPECT_FALSE(port.IsOpen());
}

// A far end that takes nothing more: with a write deadline the write fails in time,
// saying how much went, and the port goes on; hardware flow control is a setting of its
// own that the line settings turn off again.
TEST_F(RS232PortTest, AWriteTheFarEndHoldsBackFailsByItsDeadline) {
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    ASSERT_EQ(port.SetParams(57600, 8, 0, 1), IOPort::kOk);
    port.SetWriteTimeout(200);
    EXPECT_EQ(port.GetWriteTimeout(), 200u);
    // 1 << 20 is 1,048,576 bytes, far more than the terminal buffers while nobody reads the
    // master, so the write has to stall.
    const std::vector<std::uint8_t> bytes(1 << 20, 0x4D);
    // Holds the size asked for on entry and the number of bytes written on return, even when the
    // write fails.
    std::uint32_t count = static_cast<std::uint32_t>(bytes.size());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Write(count, bytes.data()), IOPort::kFailed);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, bytes.size());
    // The lower bound sits 50 ms under the 200 ms deadline to leave slack; the upper one shows
    // that the write does not hang.
    EXPECT_GE(took, 150ms);
    EXPECT_LT(took, 2s);
    // What the far end then takes, the port writes.
    std::vector<std::uint8_t> drained(1 << 16);
    // Goes on only while a read fills all 65,536 bytes. Stopping at the first short read avoids
    // another one that could block on an empty line.
    while (::read(master, drained.data(), drained.size()) == static_cast<ssize_t>(drained.size())) {
    }
    std::uint32_t one = 1;
    const std::uint8_t ack = 'M';
    EXPECT_EQ(port.Write(one, &ack), IOPort::kOk);
    EXPECT_EQ(one, 1u);

    ASSERT_EQ(port.SetHardwareFlowControl(true), IOPort::kOk);
    termios t{};
    ASSERT_EQ(::tcgetattr(master, &t), 0);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    ASSERT_EQ(port.SetParams(57600, 8, 0, 1), IOPort::kOk);
    EXPECT_FALSE(LineState().c_cflag & CRTSCTS);
}

TEST_F(RS232PortTest, BytesPassUntouchedBothWays) {
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    ASSERT_EQ(port.Configure(nullptr), IOPort::kOk);
    // Values a terminal in its usual mode would act on or change: carriage return and line feed,
    // the flow control pair 0x11 and 0x13, the interrupt 0x03 and the erase 0x7F.
    FromDevice({0x0D, 0x0A, 0x11, 0x13, 0x00, 0xFF, 0x03, 0x7F});
    AwaitBytes(8);
    std::uint8_t in[8] = {};
    std::uint32_t count = 8;
    ASSERT_EQ(port.Read(count, in), IOPort::kOk);
    EXPECT_EQ(std::vector<std::uint8_t>(in, in + 8),
              (std::vector<std::uint8_t>{0x0D, 0x0A, 0x11, 0x13, 0x00, 0xFF, 0x03, 0x7F}));

    ASSERT_EQ(port.WriteString("\n\r\x11"), IOPort::kOk);
    // Until the bytes reach the far end, however busy the machine.
    pollfd arrived{master, POLLIN, 0};
    ASSERT_EQ(::poll(&arrived, 1, 60000), 1);
    std::uint8_t out[8] = {};
    // Exactly three bytes: with output processing on, the line feed would gain a carriage return
    // and make four.
    EXPECT_EQ(::read(master, out, sizeof out), 3);
    EXPECT_EQ(out[0], '\n');
    EXPECT_EQ(out[1], '\r');
    EXPECT_EQ(out[2], 0x11);
}

TEST_F(RS232PortTest, ReadTimesOutLeavingWhatCameAndPurgeDiscardsIt) {
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    ASSERT_EQ(port.Configure(nullptr), IOPort::kOk);
    port.SetTimeout(100);
    FromDevice({1, 2, 3});
    AwaitBytes(3);
    std::uint8_t in[4] = {};
    // One more than was sent, so the read can't be completed and must run into its timeout.
    std::uint32_t count = 4;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(count, in), IOPort::kFailed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    // A read is all or nothing: it reports 0 rather than 3, and the three bytes stay queued for
    // the next reader.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(port.GetBytesAvailable(), 3u);

    port.SetTimeout(0);
    // The first byte sent comes out first, so the failed read did not disturb the order; 2 and 3
    // are left for the purge.
    EXPECT_EQ(port.ReadByte(), 1);
    EXPECT_EQ(port.Purge(), IOPort::kOk);
    EXPECT_EQ(port.GetBytesAvailable(), 0u);
    EXPECT_EQ(port.ReadByte(), -1);
}

// An acknowledgement written just before the input is cleared must still go out.
TEST_F(RS232PortTest, PurgingTheInputKeepsWhatWasWritten) {
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    ASSERT_EQ(port.Configure(nullptr), IOPort::kOk);
    FromDevice({1, 2});
    AwaitBytes(2);
    ASSERT_EQ(port.WriteString("M"), IOPort::kOk);
    EXPECT_EQ(port.PurgeInput(), IOPort::kOk);
    EXPECT_EQ(port.GetBytesAvailable(), 0u);
    pollfd p{master, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    std::uint8_t out[4] = {};
    // One byte only: had the line echoed its input, the 1 and 2 sent earlier would have come back
    // as well.
    EXPECT_EQ(::read(master, out, sizeof out), 1);
    EXPECT_EQ(out[0], 'M');
}

// A reader's sleep in the port ends when bytes wait, when it is woken, and with a failure
// once the far end has gone.
TEST_F(RS232PortTest, ASleepForInputEndsOnBytesOnAWakeAndWhenTheFarEndGoes) {
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    ASSERT_EQ(port.Configure(nullptr), IOPort::kOk);
    EXPECT_TRUE(port.CanBlockForInput());
    EXPECT_EQ(port.GetModemStatus(), std::nullopt);
    InputWake wake;
    FromDevice({0x42});
    EXPECT_EQ(port.BlockForInput(wake), IOPort::InputWait::Input);
    std::uint8_t byte = 0;
    std::uint32_t count = 1;
    // Takes the byte off the line; left there, it could end the next sleep as input and hide the
    // wake.
    ASSERT_EQ(port.Read(count, &byte), IOPort::kOk);
    EXPECT_EQ(byte, 0x42);

    // Set before the sleep begins, so a wake is not lost when it comes early. It stays set until
    // cleared, hence the Clear before the next sleep.
    wake.Set();
    EXPECT_EQ(port.BlockForInput(wake), IOPort::InputWait::Woken);
    wake.Clear();

    pty.Close();
    // Cleared first so that EIO can only come from the call below.
    errno = 0;
    EXPECT_EQ(port.BlockForInput(wake), IOPort::InputWait::Failed);
    EXPECT_EQ(errno, EIO);
    port.Close();
    EXPECT_FALSE(port.CanBlockForInput());
}

TEST_F(RS232PortTest, ModemLinesAPseudoTerminalLacksAreReportedOnlyWhenAskedFor) {
    ASSERT_EQ(port.Open(1, 8192, 512), IOPort::kOk);
    struct Case {
        const char* trace;  // null: not set
        const char* output;
    };
    // Unset, empty and "0" all mean silence; other values, here "1" and "yes", print one line for
    // each of the four calls.
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"0", ""},
        {"1", "PROBSDTR\nPROBCDTR\nPROBSRTS\nPROBCRTS\n"},
        {"yes", "PROBSDTR\nPROBCDTR\nPROBSRTS\nPROBCRTS\n"},
    };
    // A copy, because the pointer from getenv may no longer hold once setenv or unsetenv has run.
    std::optional<std::string> kept;
    if (const char* old = std::getenv(RS232Port::kTraceVariable)) kept = old;
    // The port stays open across the cases, so a change of the variable has to take effect without
    // reopening.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace ? c.trace : "not set");
        if (c.trace)
            ::setenv(RS232Port::kTraceVariable, c.trace, 1);
        else
            ::unsetenv(RS232Port::kTraceVariable);
        ::testing::internal::CaptureStdout();
        port.SetDTR();
        port.ClearDTR();
        port.SetRTS();
        port.ClearRTS();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output);
    }
    if (kept)
        ::setenv(RS232Port::kTraceVariable, kept->c_str(), 1);
    else
        ::unsetenv(RS232Port::kTraceVariable);
    // Unlike the modem lines, a break is accepted on a pseudo-terminal, so both calls report
    // success.
    EXPECT_EQ(port.SendBreak(0), IOPort::kOk);
    EXPECT_EQ(port.ClearBreak(), IOPort::kOk);
}

TEST(RS232PortOnSimulatedLogger, ShortReadoutThroughAPseudoTerminal) {
    test::TzGuard tz("UTC0");
    IOPort::ResetMilliseconds();
    std::vector<std::uint8_t> samples(60);
    // Values 1 to 60, all different, so a lost, repeated or shifted byte shows in the comparison.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i + 1);
    sim::ClassicLogger logger(test::ClassicImage(1, 0).Serial(77).Samples(samples).Build());
    logger.SetWakeBytes(0);
    // Paced at 9600 baud: well inside every timeout of the link, and quick.
    sim::PtyLine line(logger, 9600);
    ASSERT_TRUE(line.Start());
    const std::string path = line.DevicePath();
    platform::SetDevicePaths({{1, path}});

    ClassicIO link;
    link.SetPort(1);
    const int code = ReadOutLink(link);
    std::unique_ptr<LoggerFile> image = link.ExtractFile();
    // Everything is shut down and the path table emptied before the first ASSERT on the results,
    // since a failing one returns at once and would leave the path to later tests.
    link.Port().Close();
    line.Stop();
    platform::SetDevicePaths({});

    ASSERT_EQ(code, kDeviceOk);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetSerialNumber(), 77u);
    // A header of 247 bytes, 60 samples and one end mark make 308, the length compared with the
    // logger's memory below.
    ASSERT_EQ(image->GetImageLength(), 247u + 60 + 1);
    EXPECT_TRUE(std::equal(image->GetImage().begin(), image->GetImage().begin() + 308,
                           logger.Memory().begin()));
    EXPECT_EQ(logger.Heard().back(), 'H');
}

}  // namespace
}  // namespace pallix
