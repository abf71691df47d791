#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

namespace pallix::applets {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// COM1 is a pseudo-terminal whose far side the test holds.
class ComThreadPtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        char name[128];
        ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
        slavePath = name;
        platform::SetDevicePaths({{1, slavePath}});
        com.SetBaud(57600);
        com.SetStopBits(TStopBits::s2);
        com.OnPacketReceived = [this](const std::string& chunk) { chunks.push_back(chunk); };
    }
    void TearDown() override {
        com.ComClose();
        platform::SetDevicePaths({});
        if (master >= 0) ::close(master);
    }
    std::string Received() const {
        return std::accumulate(chunks.begin(), chunks.end(), std::string());
    }
    // Takes chunks as the link's waits do, until count bytes came or a second passed.
    void TakeUntil(std::size_t count) {
        const auto end = Steady::now() + 1s;
        while (Received().size() < count && Steady::now() < end) {
            com.WaitForData(5);
            com.DeliverPending();
        }
    }
    // Bytes the port sent that reach the far side within ms.
    std::string FarSide(int ms) {
        std::string got;
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0) {
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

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

TEST_F(ComThreadPtyTest, CloseWhileTheReaderWaitsReturnsPromptlyAndFreesThePort) {
    com.ComInit();
    ASSERT_TRUE(com.Initialized()) << com.ErrorText();
    std::this_thread::sleep_for(30ms);
    const auto start = Steady::now();
    com.ComClose();
    EXPECT_LT(Steady::now() - start, 250ms);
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
    const auto end = Steady::now() + 1s;
    while (notified == 0 && Steady::now() < end) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(notified, 1);
    const auto start = Steady::now();
    com.ComClose();
    EXPECT_LT(Steady::now() - start, 250ms);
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
    EXPECT_EQ(FarSide(200), "ping");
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
    // The port cannot give mark parity, so the setting fails where it is made.
    EXPECT_THROW(com.SetParity(TParity::mark), ComError);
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
    const auto end = Steady::now() + 1s;
    while (com.Initialized() && Steady::now() < end) com.WaitForData(5);
    EXPECT_FALSE(com.Initialized());
    EXPECT_EQ(com.ErrorText(), "Read Error (AdvancedCom2): 5");
    EXPECT_GE(notified.load(), 1);

    readsFail = false;
    com.ComInit();
    EXPECT_TRUE(com.Initialized());
}

}  // namespace
}  // namespace pallix::applets
