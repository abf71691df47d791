#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "applets/common/ComThread.h"
#include "platform/Clock.h"
#include "platform/DevicePaths.h"
#include "tests/applets/CresselPeer.h"
#include "tests/applets/TestPorts.h"
#include "tests/sim/SimPort.h"
#include "tests/support/Pseudoterminal.h"

namespace pallix::applets {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// COM1 is a pseudo-terminal whose far side the test holds.
class ComThreadPtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.IsOpen());
        master = pty.Master();
        slavePath = pty.Path();
        com.SetBaud(57600);
        com.SetStopBits(TStopBits::s2);
        com.OnPacketReceived = [this](const std::string& chunk) { chunks.push_back(chunk); };
    }
    void TearDown() override { com.ComClose(); }
    std::string Received() const {
        return std::accumulate(chunks.begin(), chunks.end(), std::string());
    }
    // Takes chunks as the link's waits do, until count bytes came or a minute passed.
    void TakeUntil(std::size_t count) {
        const auto end = Steady::now() + 60s;
        while (Received().size() < count && Steady::now() < end) {
            com.WaitForData(5);
            com.DeliverPending();
        }
    }
    // Bytes the port sent that reach the far side, each within ms of the last, until want
    // of them came.
    std::string FarSide(int ms, std::size_t want = std::string::npos) {
        std::string got;
        pollfd p{master, POLLIN, 0};
        while (got.size() < want && ::poll(&p, 1, ms) > 0) {
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    pallix::test::Pseudoterminal pty;
    int master = -1;
    std::string slavePath;
    TAdvancedCom com;
    std::vector<std::string> chunks;
};

TEST_F(ComThreadPtyTest, BytesArriveAsChunksOfAtMostAPacketInOrder) {
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    std::string sent(200, '\0');
    std::iota(sent.begin(), sent.end(), '\0');
    ASSERT_EQ(::write(master, sent.data(), sent.size()), 200);
    TakeUntil(sent.size());

    EXPECT_EQ(Received(), sent);
    EXPECT_GE(chunks.size(), 3u);
    for (const std::string& chunk : chunks) EXPECT_LE(chunk.size(), 80u);
}

// The reader sleeps in the port and hands what it read over at once: on a clock that
// nobody moves, a wait for data ends with the bytes and lets no time pass.
TEST_F(ComThreadPtyTest, BytesAreHandedOverAsTheyArriveWithoutTheClockMoving) {
    platform::VirtualClock clock(1000);
    platform::ScopedClock scoped(clock);
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    ASSERT_EQ(::write(master, "abc", 3), 3);
    for (int turn = 0; turn < 3 && Received().size() < 3; ++turn) {
        com.WaitForData(60000);
        com.DeliverPending();
    }
    EXPECT_EQ(Received(), "abc");
    EXPECT_EQ(clock.Peek(), 1000u);
}

TEST_F(ComThreadPtyTest, CloseWhileTheReaderWaitsReturnsPromptlyAndFreesThePort) {
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    std::this_thread::sleep_for(30ms);
    const auto start = Steady::now();
    com.ComClose();
    // A close that did not wake the reader would wait for bytes that never come.
    EXPECT_LT(Steady::now() - start, 5s);
    EXPECT_FALSE(com.Initialized());
    EXPECT_TRUE(chunks.empty());
    // Nothing holds the device any more.
    RS232Port other;
    EXPECT_EQ(other.Open(1, 128, 128), IOPort::kOk);
}

// The reader waits in the hand-over until the window thread takes the chunk; closing
// wakes it there too, without taking the chunk.
TEST_F(ComThreadPtyTest, CloseWhileAChunkWaitsToBeTakenReturnsPromptly) {
    std::atomic<int> notified{0};
    com.SetNotifier([&] { ++notified; });
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    ASSERT_EQ(::write(master, "abc", 3), 3);
    const auto end = Steady::now() + 60s;
    while (notified == 0 && Steady::now() < end) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(notified, 1);
    const auto start = Steady::now();
    com.ComClose();
    // A close that did not wake the reader would wait for bytes that never come.
    EXPECT_LT(Steady::now() - start, 5s);
    EXPECT_FALSE(com.DeliverPending());
    EXPECT_TRUE(chunks.empty());
}

TEST_F(ComThreadPtyTest, AMissingPortIsUnavailableAndOpensOnceItExists) {
    platform::SetDevicePaths({{1, "/nonexistent/tty"}});
    com.ComInit();
    EXPECT_FALSE(com.Initialized());
    EXPECT_EQ(com.ErrorText(), "Comport Unavailable.");
    com.Write("x");
    EXPECT_EQ(com.ErrorText(), "Com not initialized.");

    platform::SetDevicePaths({{1, slavePath}});
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    com.Write("ping");
    EXPECT_EQ(FarSide(60000, 4), "ping");
}

TEST_F(ComThreadPtyTest, WritingNothingSendsNothing) {
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    com.Write(std::string());
    com.Write(nullptr, 0);
    EXPECT_EQ(FarSide(50), "");
    EXPECT_EQ(com.ErrorText(), "");
    EXPECT_TRUE(com.Initialized());
}

// A line that takes nothing more (here: nobody reads the far side) fails the write after
// the time its bytes need, where waiting for it would hang the window thread.
TEST_F(ComThreadPtyTest, AWriteTheLineDoesNotTakeFailsAfterItsTime) {
    const int filler = ::open(slavePath.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    // The terminal moves what it holds on in the background: fill until it takes no more.
    const std::string block(4096, 'f');
    for (ssize_t round = 1; round > 0;) {
        round = 0;
        for (ssize_t n; (n = ::write(filler, block.data(), block.size())) > 0;) round += n;
        std::this_thread::sleep_for(20ms);
    }
    ::close(filler);

    const std::uint32_t limit = com.WriteLimitMs(1000);
    EXPECT_EQ(limit, 1000u * 11 * 1000 / 57600 + 1 + 100);
    const auto start = Steady::now();
    try {
        com.Write(std::string(1000, 'w'));
        FAIL() << "the write did not fail";
    } catch (const ComError& e) {
        EXPECT_EQ(std::string(e.what()), "Send Error: 110");
    }
    const auto took = Steady::now() - start;
    // The port's clock counts whole milliseconds.
    EXPECT_GE(took, std::chrono::milliseconds(limit - 2));
    EXPECT_LT(took, std::chrono::milliseconds(limit) + 1s);
}

TEST(ComThreadTest, ANewComponentKeepsItsVersionAndDefaults) {
    TAdvancedCom com;
    com.SetVersion("5.0");
    EXPECT_EQ(com.Version(), "4.22");
    EXPECT_EQ(com.BufSize(), 128u);
    EXPECT_EQ(com.Baud(), 19200u);
    EXPECT_EQ(com.DataBits(), 8u);
    EXPECT_EQ(com.Parity(), TParity::none);
    EXPECT_EQ(com.StopBits(), TStopBits::s1);
    EXPECT_EQ(com.Port(), 1u);
    EXPECT_EQ(com.PacketSize(), 80u);
    EXPECT_EQ(com.Timeout(), 100u);
    EXPECT_EQ(com.DtrControl(), TDtrControl::dtrEnable);
    EXPECT_EQ(com.RtsControl(), TRtsControl::rtsToggle);
    EXPECT_FALSE(com.Initialized());
}

// What the component refuses, before and after the port opens.
TEST(ComThreadTest, RefusalsRaiseTheirTexts) {
    platform::VirtualClock clock(1000);
    platform::ScopedClock scoped(clock);
    test::CresselPeer peer;
    test::ScopedPortMaker maker([&] { return std::make_unique<sim::SimPort>(clock, peer); });
    TAdvancedCom com;
    const auto raises = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const ComError& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(raises([&] { com.SetDtr(true); }), "Initialize port before setting DTR");
    EXPECT_EQ(raises([&] { com.SetRts(true); }), "Initialize port before setting RTS");
    EXPECT_EQ(raises([&] { com.SetStopBits(TStopBits::s1_5); }),
              "1.5 Stop Bits with 6,7, or 8 Data Bits is an invalid combination");
    EXPECT_EQ(com.StopBits(), TStopBits::s1);

    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    EXPECT_EQ(raises([&] { com.SetPort(2); }), "Port can only be set before ComInit()!");
    EXPECT_EQ(raises([&] { com.SetPacketSize(10); }),
              "Packet Size can only be set before ComInit()!");
    com.SetDtrControl(TDtrControl::dtrHandshake);
    EXPECT_EQ(raises([&] { com.SetDtr(false); }), "Can't set DTR when DtrControl is dtrHandshake");
    com.SetRtsControl(TRtsControl::rtsHandshake);
    EXPECT_EQ(raises([&] { com.SetRts(false); }), "Can't set RTS when RtsControl is rtsHandshake");
    EXPECT_EQ(com.Port(), 1u);
    EXPECT_EQ(com.PacketSize(), 80u);

    // One and a half stop bits the system's ports cannot send, even with five data bits.
    com.SetDataBits(5);
    EXPECT_EQ(raises([&] { com.SetStopBits(TStopBits::s1_5); }), "SetCommState Failed.");
    EXPECT_EQ(raises([&] { com.SetDataBits(6); }),
              "1.5 Stop Bits with 6,7, or 8 Data Bits is an invalid combination");
    com.ComInit();
    EXPECT_FALSE(com.Initialized());
    EXPECT_EQ(com.ErrorText(), "SetCommState Failed.");
}

TEST(ComThreadTest, SettingsMadeWhileClosedTakeEffectAtTheNextOpening) {
    platform::VirtualClock clock(1000);
    platform::ScopedClock scoped(clock);
    test::CresselPeer peer;
    sim::SimPort* line = nullptr;
    test::ScopedPortMaker maker([&] {
        auto port = std::make_unique<sim::SimPort>(clock, peer);
        line = port.get();
        return port;
    });
    TAdvancedCom com;
    com.SetBaud(57600);
    com.SetStopBits(TStopBits::s2);
    com.SetParity(TParity::even);
    EXPECT_EQ(line, nullptr);
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Settings(), (LineSettings{57600, 8, 'E', 2}));
    com.SetParity(TParity::mark);
    EXPECT_EQ(line->Settings().parity, 'M');
    com.SetParity(TParity::space);
    EXPECT_EQ(line->Settings().parity, 'S');
}

// A read error ends the reader; the component then counts as closed with the error's text,
// and the window layer hears of it.
TEST(ComThreadTest, AReadErrorClosesThePortWithItsText) {
    std::atomic<bool> readsFail{false};
    test::ScopedPortMaker maker(
        [&] { return std::make_unique<test::BrokenPort>(false, readsFail); });
    TAdvancedCom com;
    std::atomic<int> notified{0};
    com.SetNotifier([&] { ++notified; });
    com.ComInit();
    ASSERT_TRUE(com.Initialized());
    readsFail = true;
    const auto end = Steady::now() + 60s;
    while (com.Initialized() && Steady::now() < end) com.WaitForData(5);
    EXPECT_FALSE(com.Initialized());
    EXPECT_EQ(com.ErrorText(), "Read Error (AdvancedCom2): 5");
    EXPECT_GE(notified.load(), 1);

    readsFail = false;
    com.ComInit();
    EXPECT_TRUE(com.Initialized());
}

// A port whose input comes from the system, as a serial device's does, counting how often
// the reader looks at it and sleeps in it.
struct CountingLine : test::ModemLine {
    CountingLine() : ready(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~CountingLine() { ::close(ready); }
    void Put(const std::string& bytes) {
        ModemLine::Put(bytes, {});
        const std::uint64_t one = 1;
        EXPECT_EQ(::write(ready, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }

    const int ready;
    std::atomic<int> looks{0};
    std::atomic<int> sleeps{0};
};

class CountingPort : public test::ModemPort {
  public:
    explicit CountingPort(CountingLine& line) : ModemPort(line), line_(line) {}
    std::uint32_t GetBytesAvailable() override {
        ++line_.looks;
        return ModemPort::GetBytesAvailable();
    }
    bool CanBlockForInput() const override { return true; }
    InputWait BlockForInput(const InputWake& wake, int) override {
        ++line_.sleeps;
        pollfd p[2] = {{line_.ready, POLLIN, 0}, {wake.Descriptor(), POLLIN, 0}};
        while (::poll(p, 2, -1) < 0) {
        }
        if (p[1].revents & POLLIN) return InputWait::Woken;
        std::uint64_t count = 0;
        EXPECT_EQ(::read(line_.ready, &count, sizeof count), static_cast<ssize_t>(sizeof count));
        return InputWait::Input;
    }

  private:
    CountingLine& line_;
};

// Waits for a condition another thread brings about, for at most a generous bound.
bool Eventually(const std::function<bool()>& condition) {
    const auto end = Steady::now() + 60s;
    while (!condition() && Steady::now() < end) std::this_thread::sleep_for(1ms);
    return condition();
}

TEST(ComThreadTest, AnIdleReaderSleepsInThePortUntilBytesArriveAndACloseWakesIt) {
    CountingLine line;
    test::ScopedPortMaker maker([&] { return std::make_unique<CountingPort>(line); });
    TAdvancedCom com;
    std::string received;
    com.OnPacketReceived = [&](const std::string& chunk) { received += chunk; };
    com.ComInit();
    ASSERT_TRUE(com.Initialized());
    ASSERT_TRUE(Eventually([&] { return line.sleeps == 1; }));
    // Time enough for a reader that looks again and again to show itself.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(line.sleeps.load(), 1);
    EXPECT_EQ(line.looks.load(), 1);

    line.Put("abc");
    for (int turn = 0; turn < 3 && received.size() < 3; ++turn) {
        com.WaitForData(60000);
        com.DeliverPending();
    }
    EXPECT_EQ(received, "abc");
    ASSERT_TRUE(Eventually([&] { return line.sleeps == 2; }));
    com.ComClose();
    EXPECT_FALSE(com.Initialized());
}

// The lines as the handler hears them: CTS, DSR, RING, RLSD.
std::string Lines(bool cts, bool dsr, bool ring, bool rlsd) {
    return std::string("lines ") + "01"[cts] + "01"[dsr] + "01"[ring] + "01"[rlsd];
}

// Takes what a simulated line's component hands over until heard holds count, or for a
// while when no more comes.
void TakeFromSimulatedLine(TComThread& com, const std::vector<std::string>& heard,
                           std::size_t count) {
    for (int turn = 0; heard.size() < count && turn < 50; ++turn) {
        com.WaitForData(10);
        com.DeliverPending();
    }
}

TEST(ComThreadTest, TheModemLinesAreReportedAtTheStartAndWhenAReadFindsThemChanged) {
    platform::VirtualClock clock(1000);
    platform::ScopedClock scoped(clock);
    test::ModemLine line;
    line.lines = {true, true, false, false};
    test::ScopedPortMaker maker([&] { return std::make_unique<test::ModemPort>(line); });
    TAdvancedCom com;
    std::vector<std::string> heard;
    com.OnPacketReceived = [&](const std::string& chunk) { heard.push_back("bytes " + chunk); };
    com.OnStatusChanged = [&](bool cts, bool dsr, bool ring, bool rlsd) {
        heard.push_back(Lines(cts, dsr, ring, rlsd));
    };
    const auto take = [&](std::size_t count) { TakeFromSimulatedLine(com, heard, count); };
    com.ComInit();
    ASSERT_TRUE(com.Initialized());
    take(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"lines 1100"}));

    line.Put("x", {true, true, true, false});
    take(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"lines 1100", "bytes x", "lines 1110"}));

    // Lines that stayed as they were are not reported again.
    line.Put("y", {true, true, true, false});
    take(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"lines 1100", "bytes x", "lines 1110", "bytes y"}));
}

TEST(ComThreadTest, WithoutAHandlerTheModemLinesAreNotHandedOver) {
    platform::VirtualClock clock(1000);
    platform::ScopedClock scoped(clock);
    test::ModemLine line;
    line.lines = {true, false, false, true};
    test::ScopedPortMaker maker([&] { return std::make_unique<test::ModemPort>(line); });
    TAdvancedCom com;
    std::string received;
    com.OnPacketReceived = [&](const std::string& chunk) { received += chunk; };
    com.ComInit();
    line.Put("ab", {false, false, false, false});
    int handedOver = 0;
    for (int turn = 0; turn < 50; ++turn) {
        com.WaitForData(10);
        if (com.DeliverPending()) ++handedOver;
    }
    EXPECT_EQ(received, "ab");
    EXPECT_EQ(handedOver, 1);
}

TEST(ComThreadTest, TheOutputQueueIsWhatThePortHasNotSentYet) {
    test::ModemLine line;
    line.unsent = 7;
    test::ScopedPortMaker maker([&] { return std::make_unique<test::ModemPort>(line); });
    TAdvancedCom com;
    EXPECT_EQ(com.OutQueueLen(), 0u);
    com.ComInit();
    ASSERT_TRUE(com.Initialized());
    EXPECT_EQ(com.OutQueueLen(), 7u);
    com.ComClose();
    EXPECT_EQ(com.OutQueueLen(), 0u);
}

// What happens to a pseudo-terminal's lines and settings: a pseudo-terminal has no modem
// lines, so the test gives it some and hears what the component does with RTS.
struct PtyLines {
    std::mutex mutex;
    IOPort::ModemStatus lines;
    int looks = 0;
    std::vector<std::string> events;
    std::atomic<bool> failGet{false};
    std::atomic<bool> failSet{false};

    void Note(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
};

class PtyWithLines : public RS232Port {
  public:
    explicit PtyWithLines(PtyLines& pty) : RS232Port(kLastAppletPort), pty_(pty) {}
    std::optional<ModemStatus> GetModemStatus() override {
        std::lock_guard lock(pty_.mutex);
        ++pty_.looks;
        return pty_.lines;
    }
    void SetRTS() override {
        pty_.Note("rts up");
        RS232Port::SetRTS();
    }
    void ClearRTS() override {
        pty_.Note("rts down");
        RS232Port::ClearRTS();
    }

  protected:
    int ReadSettings(int fd, termios& t) override {
        if (pty_.failGet) {
            errno = EIO;
            return -1;
        }
        return RS232Port::ReadSettings(fd, t);
    }
    int WriteSettings(int fd, const termios& t) override {
        if (pty_.failSet) {
            errno = EINVAL;
            return -1;
        }
        return RS232Port::WriteSettings(fd, t);
    }
    int DrainOutput(int fd) override {
        pty_.Note("drain");
        return RS232Port::DrainOutput(fd);
    }

  private:
    PtyLines& pty_;
};

// Puts PtyWithLines behind COM1, with its settings and drain under the test's control.
class ComThreadLinesTest : public ComThreadPtyTest {
  protected:
    PtyLines lines;
    test::ScopedPortMaker maker{[this] { return std::make_unique<PtyWithLines>(lines); }};
};

// A setting the terminal refuses raises, and the open port goes on as it was: same line
// settings, bytes both ways, no read error.
TEST_F(ComThreadLinesTest, ARefusedSettingLeavesTheOpenPortAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> refuse;
        const char* raised;
    };
    const Case cases[] = {
        {"a baud rate the terminal has no speed for", [&] { com.SetBaud(12345); },
         "SetCommState Failed."},
        {"settings the terminal does not take",
         [&] {
             lines.failSet = true;
             com.SetParity(TParity::even);
         },
         "SetCommState Failed."},
        {"settings the terminal cannot report",
         [&] {
             lines.failGet = true;
             com.SetBaud(9600);
         },
         "GetCommState Failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.failGet = lines.failSet = false;
        com.SetBaud(57600);
        com.SetParity(TParity::none);
        chunks.clear();
        com.ComInit();
        ASSERT_TRUE(com.Initialized()) << com.ErrorText();
        try {
            c.refuse();
            ADD_FAILURE() << "the setting did not fail";
        } catch (const ComError& e) {
            EXPECT_EQ(std::string(e.what()), c.raised);
        }
        termios t{};
        ASSERT_EQ(::tcgetattr(master, &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), B57600);
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CSIZE), static_cast<tcflag_t>(CSTOPB | CS8));

        ASSERT_EQ(::write(master, "in", 2), 2);
        TakeUntil(2);
        EXPECT_EQ(Received(), "in");
        com.Write("out");
        EXPECT_EQ(FarSide(60000, 3), "out");
        EXPECT_TRUE(com.Initialized());
        EXPECT_EQ(com.ErrorText(), "");
        com.ComClose();
    }

    // At the opening a failed reading of the settings fails the opening with its own text.
    lines.failGet = true;
    com.ComInit();
    EXPECT_FALSE(com.Initialized());
    EXPECT_EQ(com.ErrorText(), "GetCommState Failed.");
}

// A line that changes while no byte comes is reported when the silent port's read ends,
// Timeout after it began; the reader sleeps in the port meanwhile.
TEST_F(ComThreadLinesTest, ALineThatChangesOnASilentPortIsReported) {
    std::vector<std::string> heard;
    com.OnStatusChanged = [&](bool cts, bool dsr, bool ring, bool rlsd) {
        heard.push_back(Lines(cts, dsr, ring, rlsd));
    };
    const auto hear = [&](std::size_t count) {
        const auto end = Steady::now() + 60s;
        while (heard.size() < count && Steady::now() < end) {
            com.WaitForData(5);
            com.DeliverPending();
        }
    };
    lines.lines = {true, false, false, false};
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    // The lines at the start, before they change.
    hear(1);
    {
        std::lock_guard lock(lines.mutex);
        lines.lines = {true, true, false, false};
    }
    hear(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"lines 1000", "lines 1100"}));
    EXPECT_TRUE(chunks.empty());

    // Each read of a silent port lasts Timeout (100 ms): a reader that looked again and
    // again would look far more often.
    const auto looks = [&] {
        std::lock_guard lock(lines.mutex);
        return lines.looks;
    };
    const int before = looks();
    std::this_thread::sleep_for(500ms);
    EXPECT_LE(looks() - before, 10);
    EXPECT_TRUE(com.Initialized());
}

// On a simulated line the lines are looked at whenever the clock moved.
TEST(ComThreadTest, ALineThatChangesOnASilentSimulatedLineIsReported) {
    platform::VirtualClock clock(1000);
    platform::ScopedClock scoped(clock);
    test::ModemLine line;
    test::ScopedPortMaker maker([&] { return std::make_unique<test::ModemPort>(line); });
    TAdvancedCom com;
    std::vector<std::string> heard;
    com.OnStatusChanged = [&](bool cts, bool dsr, bool ring, bool rlsd) {
        heard.push_back(Lines(cts, dsr, ring, rlsd));
    };
    const auto hear = [&](std::size_t count) { TakeFromSimulatedLine(com, heard, count); };
    line.lines = {false, false, false, true};
    com.ComInit();
    ASSERT_TRUE(com.Initialized());
    hear(1);
    line.Put("", {false, true, false, true});
    hear(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"lines 0001", "lines 0101"}));
}

// Toggled RTS goes up before a write and down once its bytes have left; a pseudo-terminal
// refuses the line, which does not fail the write. The other choices leave RTS alone.
TEST_F(ComThreadLinesTest, ToggledRtsIsUpWhileAWriteIsSent) {
    struct Case {
        TRtsControl control;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {TRtsControl::rtsToggle, {"rts up", "drain", "rts down"}},
        {TRtsControl::rtsEnable, {}},
        {TRtsControl::rtsDisable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.control));
        com.SetRtsControl(c.control);
        com.ComInit();
        ASSERT_TRUE(com.Initialized()) << com.ErrorText();
        {
            std::lock_guard lock(lines.mutex);
            lines.events.clear();
        }
        com.Write("ping");
        EXPECT_EQ(lines.Events(), c.events);
        EXPECT_EQ(FarSide(60000, 4), "ping");
        com.ComClose();
    }
}

}  // namespace
}  // namespace pallix::applets
