/*
 * Runs DetectPacketLogger against simulated loggers on a virtual clock and checks the code it
 * returns, the type it reports, the link it leaves current in QPacket and the time it takes.
 * Detect puts a logger behind a new SimPort, has RS232Port make a BorrowedPort over that line, and
 * then runs the probe. The fixture owns the line, so its settings and events can still be read
 * once the probe has closed it. The link state is static and outlives a probe, so it is reset
 * around each test and between the cases of a loop.
 */
#include <gtest/gtest.h>

#include "devices/PacketProbe.h"
#include "devices/QPacket.h"
#include "devices/RS232Port.h"
#include "platform/Clock.h"
#include "sim/AckLogger.h"
#include "sim/ClassicLogger.h"
#include "sim/PacketLogger.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"

namespace pallix {
namespace {

using sim::PacketFaults;
using sim::PacketLogger;

// The probe's own port, made for it by RS232Port::Create and deleted with it. It drives
// a line the test keeps, so that the test sees afterwards what happened on it and whether
// the probe closed it: deleting this port does not close the line.
class BorrowedPort : public IOPort {
  public:
    explicit BorrowedPort(sim::SimPort& line) : line_(line) {}

    // The base class is opened only after the line has opened, so a refused open leaves this port
    // closed as well.
    int Open(int port, std::uint32_t inQueue, std::uint32_t outQueue) override {
        const int r = line_.Open(port, inQueue, outQueue);
        if (r == kOk) IOPort::Open(port, inQueue, outQueue);
        return r;
    }
    int Close() override {
        line_.Close();
        return IOPort::Close();
    }
    // If the line is no longer open after configuring, the base port is closed too, or the two
    // would disagree about being open. The caller still gets the line's own result.
    int Configure(const char* definition, int reserved) override {
        const int r = line_.Configure(definition, reserved);
        if (!line_.IsOpen()) IOPort::Close();
        return r;
    }
    void SetTimeout(std::uint32_t ms) override { line_.SetTimeout(ms); }
    std::uint32_t GetTimeout() const override { return line_.GetTimeout(); }
    int Purge() override { return line_.Purge(); }
    int Read(std::uint32_t& count, std::uint8_t* buffer) override {
        return line_.Read(count, buffer);
    }
    std::uint32_t GetBytesAvailable() override { return line_.GetBytesAvailable(); }
    int Write(std::uint32_t& count, const std::uint8_t* buffer) override {
        return line_.Write(count, buffer);
    }
    int SendBreak(std::uint32_t ms) override { return line_.SendBreak(ms); }
    int ClearBreak() override { return line_.ClearBreak(); }
    void SetDTR() override { line_.SetDTR(); }
    void ClearDTR() override { line_.ClearDTR(); }
    void SetRTS() override { line_.SetRTS(); }
    void ClearRTS() override { line_.ClearRTS(); }

  private:
    sim::SimPort& line_;
};

class PacketProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        IOPort::ResetMilliseconds();
        QPacket::ResetLinkState();
    }
    void TearDown() override {
        // The maker captures the fixture. Left in place, it would reach into a destroyed object
        // the next time a port is made.
        RS232Port::SetMaker({});
        QPacket::ResetLinkState();
    }

    // Puts logger behind the next port the probe opens.
    sim::SimPort& Attach(sim::SimLogger& logger) {
        line = std::make_unique<sim::SimPort>(clock, logger);
        // The line is looked up when the probe asks for its port, not here. Each Attach replaces
        // the line, so a reference returned by an earlier call is then dangling.
        RS232Port::SetMaker([this] { return std::make_unique<BorrowedPort>(*line); });
        return *line;
    }
    // Probes over the line attached last, so that a test can set port faults between Attach and
    // this call.
    int Detect(bool infraredAllowed) {
        // A value no case expects, so a probe that leaves the type unwritten fails even where 0 is
        // the right answer.
        type = 0xBEEF;
        const std::uint64_t start = clock.Peek();
        const int code = DetectPacketLogger(3, type, infraredAllowed);
        elapsed = clock.Peek() - start;
        return code;
    }
    int Detect(sim::SimLogger& logger, bool infraredAllowed) {
        Attach(logger);
        return Detect(infraredAllowed);
    }
    // Casting a null pointer gives null, so with no current link both this and CurrentIsInfrared
    // are false.
    static bool CurrentIsCable() { return dynamic_cast<QSER*>(QPacket::GetCurrent()); }
    static bool CurrentIsInfrared() { return dynamic_cast<QIR*>(QPacket::GetCurrent()); }

    // Members are destroyed in reverse order: the line goes before the clock it was built on.
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    std::unique_ptr<sim::SimPort> line;
    std::uint16_t type = 0;
    std::uint64_t elapsed = 0;
};

// A failed cable attempt costs the whole retry budget; the adapter's speed selection and
// three short transactions come on top.
constexpr std::uint64_t kCableBudget = QPacket::kRetryBudgetMs + 40;
// This comes to kRetryBudgetMs + 290 and holds one retry budget, the cable's. Cases whose infrared
// attempt may also use up its retries add a second one.
constexpr std::uint64_t kBothAttempts = kCableBudget + 220 + 30;

TEST_F(PacketProbeTest, FindsALoggerOnTheCable) {
    PacketLogger logger(PacketLogger::Link::kCable);
    ASSERT_EQ(Detect(logger, true), kDeviceOk);
    EXPECT_EQ(type, kTaggedLoggerType);
    EXPECT_TRUE(CurrentIsCable());
    EXPECT_FALSE(line->IsOpen());
    EXPECT_EQ(line->GetPortNumber(), -1);
    EXPECT_EQ(line->Settings(), (LineSettings{38400, 8, 'N', 2}));
    // One command within 10 ms and no line events: the cable answered at once, and the adapter was
    // not touched although infrared was allowed.
    EXPECT_EQ(logger.Commands(), (std::vector<std::uint8_t>{'A'}));
    EXPECT_TRUE(line->LineEvents().empty());
    EXPECT_LT(elapsed, 10u);
}

TEST_F(PacketProbeTest, FindsALoggerBehindTheInfraredAdapter) {
    PacketLogger logger(PacketLogger::Link::kInfrared);
    ASSERT_EQ(Detect(logger, true), kDeviceOk);
    EXPECT_EQ(type, kTaggedLoggerType);
    EXPECT_TRUE(CurrentIsInfrared());
    EXPECT_EQ(QIR::GetSession(), PacketLogger::kFirstSession);
    EXPECT_FALSE(line->IsOpen());
    EXPECT_EQ(line->Settings(), (LineSettings{57600, 8, 'N', 2}));
    EXPECT_EQ(logger.Selections(), 1);
    EXPECT_EQ(logger.AdapterPulses(), 2);
    // The failed cable attempt does not show up here: the logger heard nothing until the adapter
    // had been set.
    EXPECT_EQ(logger.Commands(), (std::vector<std::uint8_t>{'I', '@', 'A'}));
    EXPECT_LE(elapsed, kBothAttempts);
}

TEST_F(PacketProbeTest, WithoutInfraredASilentPortGivesTheCableCode) {
    PacketLogger infrared(PacketLogger::Link::kInfrared);
    sim::AckLogger nothing(sim::AckLogger::Mode::kSilent);
    // The casts give both list elements one type, without which the braced list could not be
    // looped over.
    for (sim::SimLogger* logger :
         {static_cast<sim::SimLogger*>(&infrared), static_cast<sim::SimLogger*>(&nothing)}) {
        QPacket::ResetLinkState();
        EXPECT_EQ(Detect(*logger, false), kLinkTimeout);
        EXPECT_TRUE(line->LineEvents().empty());
        EXPECT_TRUE(CurrentIsCable());
        EXPECT_FALSE(line->IsOpen());
        EXPECT_LE(elapsed, kCableBudget);
    }
    // The infrared logger could have answered but was never selected, so the timeout comes from
    // the flag and not from the logger.
    EXPECT_TRUE(infrared.Commands().empty());
    EXPECT_EQ(infrared.Selections(), 0);
}

TEST_F(PacketProbeTest, ByteProtocolLoggerIsNotFoundAndLeavesACableLink) {
    sim::ClassicLogger classic(test::ClassicImage(1, 0).Build());
    EXPECT_EQ(Detect(classic, true), kLinkTimeout);
    EXPECT_TRUE(CurrentIsCable());
    EXPECT_FALSE(line->IsOpen());
    // Both attempts were made: the adapter was set on the way.
    EXPECT_FALSE(line->LineEvents().empty());
    EXPECT_TRUE(classic.Heard().empty());
    EXPECT_TRUE(classic.IsAsleep());
    // Both attempts run out here, hence two cable budgets plus the adapter's 220 ms.
    EXPECT_LE(elapsed, kCableBudget * 2 + 220);
}

TEST_F(PacketProbeTest, FaultsGiveTheirCodesAndTheLinkThatIsLeft) {
    constexpr auto kIr = PacketLogger::Link::kInfrared;
    // Each case names only what differs from a sound cable reply with infrared off.
    struct Case {
        const char* what;
        PacketLogger::Link link = PacketLogger::Link::kCable;
        bool infrared = false;
        PacketFaults faults{};
        std::vector<std::uint8_t> identity = PacketLogger::Identity();
        int code = kDeviceOk;
        std::uint16_t type = 0;
        // Infrared stays current once the identification has arrived intact over it, even if its
        // content is then refused. A failure in the exchange itself, such as a wrong session or a
        // bad FCS, leaves the cable link.
        bool leftInfrared = false;
        // The default fits a prompt exchange; cases that may go through retries or the infrared
        // attempt raise it.
        std::uint64_t limit = 10;
    };
    // A NACK's code is the base plus its number, so nack 4 gives kLinkNackNoPacketStart + 4. A
    // failed command on the cable is reported as such when infrared is off; when it is on, the
    // second attempt follows and its timeout replaces the first code.
    const Case cases[] = {
        {.what = "noise before the reply", .faults = {.noise = {0xFF, 0xFF}}, .type = 11},
        {.what = "short identification",
         .identity = PacketLogger::Identity(11, 3),
         .code = kLinkResponseInvalid},
        {.what = "identification of one byte", .identity = {4}, .code = kLinkResponseInvalid},
        {.what = "another family",
         .identity = PacketLogger::Identity(8),
         .code = kUnsupportedDataFormat,
         .type = 8},
        {.what = "NACK",
         .faults = {.nack = 4},
         .code = kLinkNackNoPacketStart + 4,
         .limit = kCableBudget},
        {.what = "command failed", .faults = {.commandFailed = true}, .code = kLinkCommandFailed},
        {.what = "command failed, then no adapter",
         .infrared = true,
         .faults = {.commandFailed = true},
         .code = kLinkTimeout,
         .limit = kBothAttempts},
        {.what = "escape as the last byte",
         .faults = {.escapeLast = true},
         .code = kLinkIncompletePacket,
         .limit = kCableBudget},
        {.what = "infrared: short identification",
         .link = kIr,
         .infrared = true,
         .identity = PacketLogger::Identity(11, 3),
         .code = kLinkResponseInvalid,
         .leftInfrared = true,
         .limit = kBothAttempts},
        {.what = "infrared: another family",
         .link = kIr,
         .infrared = true,
         .identity = PacketLogger::Identity(8),
         .code = kUnsupportedDataFormat,
         .type = 8,
         .leftInfrared = true,
         .limit = kBothAttempts},
        {.what = "infrared: silent at the start",
         .link = kIr,
         .infrared = true,
         .faults = {.command = 'I', .silent = true},
         .code = kLinkTimeout,
         .limit = kBothAttempts + QPacket::kRetryBudgetMs},
        {.what = "infrared: \"@\" failed",
         .link = kIr,
         .infrared = true,
         .faults = {.command = '@', .commandFailed = true},
         .code = kLinkResponseInvalid,
         .limit = kBothAttempts},
        {.what = "infrared: wrong session",
         .link = kIr,
         .infrared = true,
         .faults = {.command = 'A', .wrongSession = true},
         .code = kLinkResponseInvalid,
         .limit = kBothAttempts},
        {.what = "infrared: wrong sequence",
         .link = kIr,
         .infrared = true,
         .faults = {.command = '@', .wrongSequence = true},
         .code = kLinkResponseInvalid,
         .limit = kBothAttempts},
        {.what = "infrared: bad FCS",
         .link = kIr,
         .infrared = true,
         .faults = {.command = 'A', .badFcs = true},
         .code = kLinkFcsFailed,
         .limit = kBothAttempts + QPacket::kRetryBudgetMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPacket::ResetLinkState();
        PacketLogger logger(c.link, c.faults);
        logger.SetIdentity(c.identity);
        EXPECT_EQ(Detect(logger, c.infrared), c.code);
        // The type is checked on failures too: another family still reports its 8, while an
        // identification cut short reports 0.
        EXPECT_EQ(type, c.type);
        EXPECT_TRUE(c.leftInfrared ? CurrentIsInfrared() : CurrentIsCable());
        EXPECT_FALSE(line->IsOpen());
        EXPECT_LE(elapsed, c.limit);
    }
}

TEST_F(PacketProbeTest, PortTroubleGivesTheLinksPortCodes) {
    PacketLogger logger(PacketLogger::Link::kCable);
    Attach(logger).FailOpen(true);
    EXPECT_EQ(Detect(true), kLinkCannotOpenPort);
    // A port that never opened leaves no link at all, unlike the failures above, which leave a
    // cable or an infrared one.
    EXPECT_EQ(QPacket::GetCurrent(), nullptr);

    // A new line drops the open fault set on the first one, so only configuring fails now.
    Attach(logger).FailConfigure(true);
    EXPECT_EQ(Detect(true), kLinkCannotConfigurePort);
    EXPECT_FALSE(line->IsOpen());
    // Both halves share this logger, so neither of them got as far as sending a command.
    EXPECT_TRUE(logger.Commands().empty());
}

}  // namespace
}  // namespace pallix
