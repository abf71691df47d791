// The simulated Dialux logger as the simulated-logger program serves it on a pseudo-terminal,
// reached by Dialux's session through the real serial port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"
#include "applets/dialux/Readout.h"
#include "platform/DevicePaths.h"
#include "sim/DialuxImage.h"
#include "tests/applets/ScriptedUi.h"
#include "tests/devices/SimLoggerProcess.h"

namespace pallix::applets::dialux {
namespace {

// Runs the simulated-logger program as a child process and talks to it through a real serial port,
// so the session, the device path table and the program are exercised together. Each fixture test
// first calls Serve, which starts the program and maps COM1 to the terminal path it prints; only
// then can the session open its port. The last test needs no session and checks just the program's
// exit status.
class NoProgress : public ReadoutProgress {
  public:
    void Begin(std::uint32_t) override {}
    void SetMaximum(std::uint32_t) override {}
    void SetPosition(std::uint32_t) override {}
    void CloseAfter(std::uint32_t) override {}
};

// The program serving what the options say, with COM1 pointed at its terminal.
class DialuxToolTest : public ::testing::Test {
  protected:
    // The ASSERT here returns from Serve alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void Serve(const std::vector<std::string>& options) {
        std::vector<std::string> args{PALLIX_SIMLOGGER, "--dialux"};
        args.insert(args.end(), options.begin(), options.end());
        sim_ = std::make_unique<pallix::test::Running>(args);
        const std::string path = sim_->FirstLine();
        ASSERT_FALSE(path.empty());
        platform::SetDevicePaths({{1, path}});
    }
    ~DialuxToolTest() override {
        // The session goes first, while the program still serves the terminal its port is on. The
        // path table outlives the fixture, so it is cleared for the next test.
        session.reset();
        sim_.reset();
        platform::SetDevicePaths({});
    }

    std::unique_ptr<pallix::test::Running> sim_;
    applets::test::ScriptedUi ui;
    std::unique_ptr<DialuxSession> session = std::make_unique<DialuxSession>();
};

TEST_F(DialuxToolTest, ServesALoggingDialux) {
    ASSERT_NO_FATAL_FAILURE(Serve({"--sample"}));
    ASSERT_TRUE(session->ContactLogger()) << session->LinkErrorText();
    EXPECT_EQ(session->FModel[1], kDialuxModel);
    DialuxHeader header;
    ASSERT_TRUE(ReadHeader(*session, ui, header));
    EXPECT_EQ(header.Fields().launchDescription, "Office north wall");
    EXPECT_TRUE(header.IsDialuxPartNumber());
    EXPECT_TRUE(session->IsLogging());
    ASSERT_TRUE(session->ReadTemperature(false));
    EXPECT_FALSE(session->FReadingText.empty());
}

// The search for the terminator starts at 400, past the header, whose own bytes may hold 0xFF; 180
// records of two bytes put it at 760.
TEST_F(DialuxToolTest, ServesALoggerAfterAPowerFailure) {
    ASSERT_NO_FATAL_FAILURE(Serve({"--power-failure"}));
    DialuxHeader header;
    ASSERT_TRUE(ReadHeader(*session, ui, header));
    NoProgress progress;
    std::string data;
    ASSERT_TRUE(ReadLoggerData(*session, header, ui, progress, data)) << session->LinkErrorText();
    EXPECT_EQ(ui.warnings, std::vector<std::string>{kPowerFailureWarning});
    // Three hours of records every minute, both sensors, and the terminator.
    EXPECT_EQ(data.find('\xFF', 400), 400u + 2 * 180);
}

TEST_F(DialuxToolTest, ServesALoopedBackCable) {
    ASSERT_NO_FATAL_FAILURE(Serve({"--loopback"}));
    TQserPort& link = session->Link();
    // The length is given because the eighth byte is zero and would otherwise end the string
    // there.
    link.Send(std::string("\xFF\xFF\xC0\xFF\xFF\xFF\xFF\x00\x40\xDA\xBE\xF0", 12));
    // However long a busy machine takes to pass the bytes back.
    EXPECT_EQ(link.WaitForStart(30000), TQserPort::kNoError);
}

TEST(DialuxToolRefusalTest, RefusesAFileThatIsNoDialuxMemory) {
    pallix::test::TempDir dir;
    const std::string file =
        pallix::test::WriteFile(dir, "short.dtf", std::vector<std::uint8_t>(100, 0x41));
    const std::string command =
        std::string(PALLIX_SIMLOGGER) + " --dialux " + file + " 2>/dev/null";
    // std::system returns a wait status, from which WEXITSTATUS takes the exit code; a shell that
    // cannot find the program gives 127, not 2.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
    const std::string usage = std::string(PALLIX_SIMLOGGER) + " --dialux 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(usage.c_str())), 2);
}

}  // namespace
}  // namespace pallix::applets::dialux
