// The waits of the applets' window layer on the real clock: the link's waits on a port
// whose bytes come from the system, and the timed waits of the windows, each sleeping in
// the event loop until an event or its time comes. Counted by the times the event loop
// woke up, which a wait that looks again every few milliseconds drives into the tens.
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <thread>

#include "applets/common/QserPort.h"
#include "applets/common/ui/QtAppletUi.h"
#include "platform/Clock.h"
#include "tests/applets/HookedUi.h"
#include "tests/support/Pseudoterminal.h"

namespace pallix::applets {
namespace {

// Counts the event loop's wake-ups while it lives.
class Wakeups {
  public:
    Wakeups() {
        connection_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                       &QAbstractEventDispatcher::awake, [this] { ++count; });
    }
    ~Wakeups() { QObject::disconnect(connection_); }
    int count = 0;

  private:
    QMetaObject::Connection connection_;
};

TEST(WindowWaitsTest, ATimedWaitOfAWindowSleepsInTheEventLoopToItsEnd) {
    QCoreApplication::processEvents();
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t start = clock.NowMs();
    Wakeups wakeups;
    ProcessMessagesFor(200);
    EXPECT_GE(clock.NowMs() - start, 200u);
    EXPECT_LE(wakeups.count, 5);
}

// The link behind COM1 on a pseudo-terminal whose far side the test holds, its chunks
// handed to the window thread through the event loop as the applets' windows have it.
class WindowLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.IsOpen());
        master = pty.Master();
        DeliverChunksOnWindowThread(com, &context);
        link.SetUi(&ui);
        link.Send("ping");
        ASSERT_TRUE(com.Initialized()) << com.ErrorText();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        if (far.joinable()) far.join();
        com.ComClose();
        com.SetNotifier({});
    }

    pallix::test::Pseudoterminal pty;
    int master = -1;
    QObject context;
    TAdvancedCom com;
    TMMTimer timer;
    test::HookedUi ui;
    TQserPort link{com, timer};
    std::thread far;
};

// The reply's first byte wakes the wait through the reader's hand-over, long before its
// time limit.
TEST_F(WindowLinkTest, AWaitWakesWhenTheReplyStarts) {
    ui.onTurn = [&] {
        if (ui.turns != 1) return;
        far = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(::write(master, "\xC0", 1), 1);
        });
    };
    Wakeups wakeups;
    EXPECT_EQ(link.WaitForStart(10000), TQserPort::kNoError);
    EXPECT_LE(wakeups.count, 8);
}

TEST_F(WindowLinkTest, ADelaySleepsInTheEventLoopToItsEnd) {
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t start = clock.NowMs();
    Wakeups wakeups;
    link.Delay(100);
    EXPECT_GE(clock.NowMs() - start, 200u);
    EXPECT_LE(wakeups.count, 5);
    EXPECT_LE(ui.turns, 5);
}

}  // namespace
}  // namespace pallix::applets
