/*
 * Creates devices through CreateDeviceOnPort and the Ferrix locator against simulated loggers, and
 * checks the device's class, its link, the error code, what the user was shown and whether the
 * ports were closed. Switchboard puts itself in place of the serial ports, so a port opened by
 * number leads to the simulated line attached under that number. The fixture runs this on a
 * virtual clock and clears the link state and remembered dialect that would otherwise carry over
 * between tests. The locator tests need no port: they hand in a link that answers its polls from a
 * script.
 */
#include <gtest/gtest.h>

#include <map>

#include "devices/ClassicIO.h"
#include "devices/DeviceFactory.h"
#include "devices/QPTLogger.h"
#include "devices/Event.h"
#include "devices/LoggerIDer.h"
#include "devices/Lurkit.h"
#include "devices/OpticIO.h"
#include "devices/QPacket.h"
#include "devices/RS232Port.h"
#include "devices/State.h"
#include "devices/TimeStampIO.h"
#include "devices/Vexo.h"
#include "platform/Clock.h"
#include "sim/AckLogger.h"
#include "sim/ClassicLogger.h"
#include "sim/OpticLogger.h"
#include "sim/PacketLogger.h"
#include "sim/StampLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/devices/ScriptedIO.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/TimeStampImage.h"

namespace pallix {
namespace {

using Events = std::vector<std::string>;

// Every port the factory, its probes and its links make: COMn reaches the simulated line
// the test put behind n, and a port without one cannot be opened. The lines outlive the
// ports, so the test sees afterwards whether each was closed again.
class Switchboard {
  public:
    // The maker keeps a pointer to this board, so the board must outlive the ports made through
    // it.
    explicit Switchboard(platform::VirtualClock& clock) : clock_(clock) {
        RS232Port::SetMaker([this] { return std::make_unique<Plug>(*this); });
    }
    // Takes the maker away again; a port made later would otherwise reach a board that is gone.
    ~Switchboard() { RS232Port::SetMaker({}); }

    // Puts a logger behind a port number and replaces the line that was there. Ports hold plain
    // pointers to the line, so a device from an earlier round must be gone by then; the loops
    // below keep theirs local to the round. The logger stays the caller's and must live as long as
    // it is used.
    sim::SimPort& Attach(int port, sim::SimLogger& logger) {
        lines_[port] = std::make_unique<sim::SimPort>(clock_, logger);
        return *lines_[port];
    }
    // How often an open was tried, failed tries included; 0 for a number never used.
    int Opens(int port) const {
        const auto it = opens_.find(port);
        return it == opens_.end() ? 0 : it->second;
    }
    // Asks the simulated lines themselves, so it still works after the ports that used them are
    // deleted.
    bool AnyOpen() const {
        for (const auto& [port, line] : lines_)
            if (line->IsOpen()) return true;
        return false;
    }

  private:
    // The port the code under test receives. It passes calls on to the line found by Open; apart
    // from Close, the calls that reach the line need an Open that found one.
    class Plug : public IOPort {
      public:
        explicit Plug(Switchboard& board) : board_(board) {}

        int Open(int port, std::uint32_t inQueue, std::uint32_t outQueue) override {
            // Counted before the lookup, so a try on a number with nothing behind it counts too.
            ++board_.opens_[port];
            const auto it = board_.lines_.find(port);
            if (it == board_.lines_.end()) return kFailed;
            line_ = it->second.get();
            const int r = line_->Open(port, inQueue, outQueue);
            // The base class keeps its own record of the open port. It is told only after the line
            // has opened, so the two agree after a failure as well.
            if (r == kOk) IOPort::Open(port, inQueue, outQueue);
            return r;
        }
        int Close() override {
            // A port that never found its line can still be closed.
            if (line_) line_->Close();
            return IOPort::Close();
        }
        int Configure(const char* definition, int reserved) override {
            const int r = line_->Configure(definition, reserved);
            // Configuring may close the line. The base class is then closed too, or it would go on
            // reporting an open port.
            if (!line_->IsOpen()) IOPort::Close();
            return r;
        }
        void SetTimeout(std::uint32_t ms) override { line_->SetTimeout(ms); }
        std::uint32_t GetTimeout() const override { return line_->GetTimeout(); }
        int Purge() override { return line_->Purge(); }
        int Read(std::uint32_t& count, std::uint8_t* buffer) override {
            return line_->Read(count, buffer);
        }
        std::uint32_t GetBytesAvailable() override { return line_->GetBytesAvailable(); }
        int Write(std::uint32_t& count, const std::uint8_t* buffer) override {
            return line_->Write(count, buffer);
        }
        int SendBreak(std::uint32_t ms) override { return line_->SendBreak(ms); }
        int ClearBreak() override { return line_->ClearBreak(); }
        void SetDTR() override { line_->SetDTR(); }
        void ClearDTR() override { line_->ClearDTR(); }
        void SetRTS() override { line_->SetRTS(); }
        void ClearRTS() override { line_->ClearRTS(); }

      private:
        Switchboard& board_;
        // Owned by the board; null until Open finds a line.
        sim::SimPort* line_ = nullptr;
    };

    platform::VirtualClock& clock_;
    std::map<int, std::unique_ptr<sim::SimPort>> lines_;
    std::map<int, int> opens_;
};

// The members refer to one another, so their order counts: clock comes before useClock and board,
// and ui before useUi.
class DeviceFactoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The link state and remembered dialect are static and outlive a test. They are cleared
        // before it, so that identification starts from nothing, and again afterwards for the
        // tests that follow.
        IOPort::ResetMilliseconds();
        QPacket::ResetLinkState();
        LoggerIDer::ResetRememberedDialect();
    }
    void TearDown() override {
        QPacket::ResetLinkState();
        LoggerIDer::ResetRememberedDialect();
    }

    std::unique_ptr<CDevice> Create(int port) {
        // A starting value that is none of the expected codes, so an expected kDeviceOk shows that
        // the factory wrote it.
        error = -1;
        return CreateDeviceOnPort(port, &error);
    }

    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    Switchboard board{clock};
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    // Type 1, the classic logger that identifies as a Vexo.
    sim::ClassicLogger vexo{test::ClassicImage(1, 0).Build()};
    sim::AckLogger silent{sim::AckLogger::Mode::kSilent};
    int error = -1;
};

TEST_F(DeviceFactoryTest, ClassicLoggerGivesAVexoOnItsPortWithThePortsClosed) {
    board.Attach(2, vexo);
    const std::unique_ptr<CDevice> device = Create(2);

    ASSERT_NE(dynamic_cast<CVexo*>(device.get()), nullptr);
    EXPECT_EQ(error, kDeviceOk);
    EXPECT_EQ(device->GetName(), "Vexo");
    EXPECT_EQ(device->GetPort(), 2);
    // The cast checks the kind of link, and the link must have been given the same port as the
    // device.
    const auto* link = dynamic_cast<ClassicIO*>(device->GetIO());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetPort(), 2);
    EXPECT_EQ(ui.events, (Events{"connect progress", "status Vexo Found"}));
    // The packet probe and the identification each opened the port once and let it go.
    EXPECT_EQ(board.Opens(2), 2);
    EXPECT_FALSE(board.AnyOpen());
}

TEST_F(DeviceFactoryTest, PacketLoggerIsFoundBeforeAnyByteProbe) {
    sim::PacketLogger logger(sim::PacketLogger::Link::kCable);
    board.Attach(4, logger);
    // The tagged logger's device holds its own packet link, made for the device's port.
    const std::unique_ptr<CDevice> device = Create(4);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<CQPTLogger*>(device.get()), nullptr);
    EXPECT_EQ(device->GetIO(), nullptr);
    EXPECT_EQ(device->GetPort(), 4);
    EXPECT_EQ(error, kDeviceOk);
    // A single open, against two for the classic logger: the packet probe's answer settled it and
    // the identification did not run. The one command received says the same from the logger's
    // side.
    EXPECT_EQ(board.Opens(4), 1);
    EXPECT_EQ(logger.Commands(), (std::vector<std::uint8_t>{'A'}));
    EXPECT_EQ(ui.events, (Events{"connect progress", "status Vexo Found"}));
    EXPECT_FALSE(board.AnyOpen());
}

// Port 9 cannot be opened and gives error 3; the user picks 3. The logger there stays silent and
// gives error 4; the user picks 5, which answers. Each retry prompt names the port that has just
// failed, and the device ends up on the last one picked.
TEST_F(DeviceFactoryTest, AfterEachFailureTheUserPicksAnotherPortUntilOneAnswers) {
    board.Attach(3, silent);
    board.Attach(5, vexo);
    ui.retryAnswers = {3, 5};
    // Nothing behind COM9 at all.
    const std::unique_ptr<CDevice> device = Create(9);

    ASSERT_NE(device, nullptr);
    EXPECT_EQ(error, kDeviceOk);
    EXPECT_EQ(device->GetPort(), 5);
    EXPECT_EQ(device->GetIO()->GetPort(), 5);
    EXPECT_EQ(ui.events,
              (Events{"connect progress", "error 3", "retry 9", "status Connecting...", "error 4",
                      "retry 3", "status Connecting...", "status Vexo Found"}));
    EXPECT_FALSE(board.AnyOpen());
}

TEST_F(DeviceFactoryTest, CancelledRetryGivesNoDeviceAndCode16) {
    board.Attach(3, silent);
    // An empty answer stands for the user cancelling the prompt.
    ui.retryAnswers = {std::nullopt};
    EXPECT_EQ(Create(3), nullptr);
    // The user was shown error 4, but the caller gets the code for cancelling in its place.
    EXPECT_EQ(error, kUserCancelled);
    EXPECT_EQ(ui.events, (Events{"connect progress", "error 4", "retry 3"}));
    EXPECT_FALSE(board.AnyOpen());
}

// Type 4 has a row in the table but no device; 12 and 255 have no row. The caller sees a null
// device together with kDeviceOk, so the code alone does not tell whether there is a device.
TEST_F(DeviceFactoryTest, TypesWithoutADeviceGiveNoDeviceNoRetryAndNoError) {
    for (const std::uint8_t type : {4, 12, 255}) {
        // Without this a round could start from the dialect remembered in the one before, instead
        // of identifying its logger afresh.
        LoggerIDer::ResetRememberedDialect();
        sim::AckLogger logger(sim::AckLogger::Mode::kAnswering,
                              sim::AckLogger::Identity(1, type, 0));
        board.Attach(6, logger);
        ui.events.clear();
        EXPECT_EQ(Create(6), nullptr) << int{type};
        EXPECT_EQ(error, kDeviceOk) << int{type};
        EXPECT_EQ(ui.events, (Events{"connect progress"})) << int{type};
    }
}

TEST_F(DeviceFactoryTest, LurkitLoggersGetTheLinkOfTheirInterface) {
    // Which loggers talk through the optical interface; type 2 uses the plain cable.
    struct Case {
        std::uint8_t type;
        bool optic;
    };
    for (const Case c : {Case{2, false}, Case{3, true}, Case{5, true}}) {
        SCOPED_TRACE(int{c.type});
        LoggerIDer::ResetRememberedDialect();
        sim::ClassicLogger classic(test::ClassicImage(c.type, 0).Build());
        sim::OpticLogger optic(test::ClassicImage(c.type, 0).Build());
        // Both simulators are built but only the matching one is attached. The cast gives the two
        // branches a common type, which the conditional needs.
        board.Attach(7, c.optic ? static_cast<sim::SimLogger&>(optic) : classic);
        ui.events.clear();
        const std::unique_ptr<CDevice> device = Create(7);

        ASSERT_NE(dynamic_cast<CLurkit*>(device.get()), nullptr);
        EXPECT_EQ(error, kDeviceOk);
        EXPECT_EQ(device->GetName(), "Lurkit");
        // An optic link passes this cast as well, being a kind of ClassicIO, so the next line is
        // what tells the two apart.
        ASSERT_NE(dynamic_cast<ClassicIO*>(device->GetIO()), nullptr);
        EXPECT_EQ(dynamic_cast<OpticIO*>(device->GetIO()) != nullptr, c.optic);
        EXPECT_EQ(device->GetIO()->GetPort(), 7);
        EXPECT_EQ(ui.events, (Events{"connect progress", "status Lurkit Found"}));
        EXPECT_FALSE(board.AnyOpen());
    }
}

// Types 6 and 7 share a link and a name and differ only in the device's class.
TEST_F(DeviceFactoryTest, TimeStampLoggersGiveTheirDevicesOnTheTimeStampLink) {
    for (const std::uint8_t type : {6, 7}) {
        SCOPED_TRACE(int{type});
        LoggerIDer::ResetRememberedDialect();
        sim::StampLogger logger(test::TimeStampImage(type, 0).Version(2).Records({}).Build());
        board.Attach(3, logger);
        ui.events.clear();
        const std::unique_ptr<CDevice> device = Create(3);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(error, kDeviceOk);
        // Both classes are tested for both types, so a device that passed for either would fail.
        EXPECT_EQ(dynamic_cast<CState*>(device.get()) != nullptr, type == 6);
        EXPECT_EQ(dynamic_cast<CEvent*>(device.get()) != nullptr, type == 7);
        EXPECT_EQ(device->GetName(), "Vexo");
        const auto* link = dynamic_cast<TimeStampIO*>(device->GetIO());
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetPort(), 3);
        EXPECT_EQ(ui.events, (Events{"connect progress", "status Vexo Found"}));
        EXPECT_FALSE(board.AnyOpen());
    }
}

TEST(DeviceKinds, OneRowPerTypeCodeWithTheNameOfItsDevice) {
    // Eleven rows and a row found for each code from 1 to 11 leave no room for a duplicate. 0 and
    // 12 check the two edges.
    ASSERT_EQ(AllDeviceKinds().size(), 11u);
    for (std::uint16_t type = 1; type <= 11; ++type) EXPECT_EQ(FindDeviceKind(type)->type, type);
    EXPECT_EQ(FindDeviceKind(0), nullptr);
    EXPECT_EQ(FindDeviceKind(12), nullptr);
    // This missing maker is why type 4 gives no device in the factory test above.
    EXPECT_EQ(FindDeviceKind(4)->makeDevice, nullptr);
    EXPECT_STREQ(FindDeviceKind(9)->name, "Ferrix");
    EXPECT_STREQ(FindDeviceKind(11)->name, "Vexo");
    EXPECT_EQ(FindDeviceKind(11)->makeLink, nullptr);
}

// The optical transfer device's link: it calls in after a number of polls with a code,
// and tells when it is deleted.
class CallingLink : public test::ScriptedIO {
  public:
    // deleted is held by reference and written by the destructor, so the flag must outlive the
    // link.
    CallingLink(int polls, int callCode, bool& deleted)
        : polls_(polls), callCode_(callCode), deleted_(deleted) {}
    ~CallingLink() override { deleted_ = true; }

    // Answers kLoggerNotFound until the given poll, then callCode. With polls at 3 the count goes
    // to 2, 1 and 0, and the third call returns the code. With 0 the first call already does, and
    // once the count has reached 0 each further call repeats the code.
    int AnswerCall() {
        ++answered;
        if (polls_ > 0 && --polls_ > 0) return kLoggerNotFound;
        return callCode_;
    }

    int answered = 0;

  private:
    int polls_;
    int callCode_;
    bool& deleted_;
};

class FerrixLocatorTest : public ::testing::Test {
  protected:
    // A link whose Connect answers connectCode and whose device then calls in on the
    // given poll with callCode.
    FerrixLinkKind Kind(int connectCode, int polls, int callCode) {
        // The first function makes the link, the second polls it. Both run after Kind has
        // returned, so the codes are captured by value, while the fixture is reached through this.
        return {
            [=, this] {
                auto link = std::make_unique<CallingLink>(polls, callCode, deleted);
                link->connectCodes = {connectCode};
                // Lets a test look at the link after ownership has passed on; valid only while the
                // link lives.
                made = link.get();
                return link;
            },
            [this](LoggerIO& link) {
                // answered + 1 is the number of the poll about to happen, so the cancel falls just
                // before that poll is answered. It goes to the fixture's own param; a test running
                // another record cannot be cancelled this way.
                if (cancelOnPoll && static_cast<CallingLink&>(link).answered + 1 == cancelOnPoll)
                    param.cancel = true;
                return static_cast<CallingLink&>(link).AnswerCall();
            }};
    }

    FerrixLocatorThreadParam param;
    CallingLink* made = nullptr;
    bool deleted = false;
    // The poll at which the user cancels; 0 for not at all.
    int cancelOnPoll = 0;
    int dialogEnded = 0;
};

TEST_F(FerrixLocatorTest, PollsUntilTheDeviceCallsAndLeavesItsLinkInTheRecord) {
    param.port = 6;
    // kLoggerNotFound from Connect is the good case here: the port opened and nothing has called
    // yet, so the locator goes on to poll.
    param.linkKind = Kind(kLoggerNotFound, 3, kDeviceOk);
    param.endDialog = [this] { ++dialogEnded; };
    EXPECT_EQ(FerrixLocatorProc(param), 1u);
    // The record now owns the very link that was made, not a second one.
    ASSERT_EQ(param.link.get(), made);
    EXPECT_EQ(param.link->GetPort(), 6);
    EXPECT_EQ(made->answered, 3);
    EXPECT_EQ(param.error, kDeviceOk);
    EXPECT_EQ(dialogEnded, 1);
}

TEST_F(FerrixLocatorTest, AFailureEndsTheDialogWithItsCodeAndNoLink) {
    struct Case {
        const char* what;
        int connectCode;
        int polls;
        int callCode;
    };
    // The first case fails in Connect, so its callCode never matters. The second gets past
    // Connect, waits one poll and fails on the next with kExtraBytes.
    for (const Case c : {Case{"port cannot be opened", kPortError, 0, kDeviceOk},
                         Case{"line not quiet while waiting", kLoggerNotFound, 2, kExtraBytes}}) {
        // A fresh record for each case, so no link, code or flag is left from the one before.
        FerrixLocatorThreadParam record;
        deleted = false;
        record.linkKind = Kind(c.connectCode, c.polls, c.callCode);
        int ended = 0;
        record.endDialog = [&] { ++ended; };
        EXPECT_EQ(FerrixLocatorProc(record), 0u) << c.what;
        EXPECT_EQ(record.link, nullptr) << c.what;
        EXPECT_TRUE(deleted) << c.what;
        EXPECT_EQ(ended, 1) << c.what;
        // The code reported is the one from the stage that failed.
        EXPECT_EQ(record.error, c.connectCode == kPortError ? kPortError : c.callCode) << c.what;
    }
}

// The link would call in only on poll 100, so the cancel on poll 5 is what ends the wait. The code
// left is that of a poll without a call, and endDialog is not run, because the dialog is already
// closing.
TEST_F(FerrixLocatorTest, CancelWhileWaitingDeletesTheLinkAndLeavesTheDialogToItself) {
    param.linkKind = Kind(kLoggerNotFound, 100, kDeviceOk);
    param.endDialog = [this] { ++dialogEnded; };
    cancelOnPoll = 5;
    EXPECT_EQ(FerrixLocatorProc(param), 0u);
    EXPECT_EQ(param.link, nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(param.error, kLoggerNotFound);
    EXPECT_EQ(dialogEnded, 0);
}

TEST_F(FerrixLocatorTest, TheFactoryHandsOverTheLinkOnlyWhenTheDialogEndedByItself) {
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi(ui);
    int error = -1;
    // The second poll succeeds, so the thread ends the dialog and the link passes to the caller.
    std::unique_ptr<LoggerIO> link = LocateOpticFerrix(7, &error, Kind(kLoggerNotFound, 2, 0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetPort(), 7);
    EXPECT_EQ(error, kDeviceOk);
    EXPECT_EQ(ui.events, (Events{"ferrix Looking for Optic Ferrix on Port: 7"}));
    // Deleting the first link sets the deleted flag, so this has to come before the flag is
    // cleared for the next part.
    link.reset();

    // Found in the moment the user cancelled: the link goes, with its port.
    deleted = false;
    // The locator finds its device as before, but the dialog reports a cancel, and that decides:
    // the caller gets null and the link is deleted.
    ui.ferrixCancelled = true;
    EXPECT_EQ(LocateOpticFerrix(7, &error, Kind(kLoggerNotFound, 2, 0)), nullptr);
    EXPECT_TRUE(deleted);

    ui.ferrixCancelled = false;
    // The dialog was not cancelled this time. There is no link because the port failed, and the
    // caller learns that from the code.
    EXPECT_EQ(LocateOpticFerrix(7, &error, Kind(kPortError, 0, 0)), nullptr);
    EXPECT_EQ(error, kPortError);
}

}  // namespace
}  // namespace pallix
