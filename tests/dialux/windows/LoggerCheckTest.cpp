// The logger check that begins Dialux's status, launch and readout: the "Logger Check"
// window while the logger is woken, its model check, what each failure says and where,
// and the Cancel that ends a wake finding no logger; and the "Logger not responding"
// window kept in front.
#include <QTest>

#include "tests/dialux/windows/DialuxWindows.h"

namespace pallix::applets::dialux::test {
namespace {

using pallix::test::SaveScreenshot;

// These tests run the main window's logger check against a simulated logger and judge it by the
// command letters the logger heard, the message boxes the desktop recorded and the text left in
// the windows. CheckLogger returns only when the check is over, so whatever must be seen or
// clicked meanwhile goes through hooks->onTurn. Its argument is false for a status and true for a
// launch, which reads the model a second time and puts its failures in the result window's label
// instead of a message box.
class LoggerCheckTest : public DialuxWindowTest {
  protected:
    std::size_t Count(const std::vector<std::string>& letters, const std::string& letter) {
        return static_cast<std::size_t>(std::count(letters.begin(), letters.end(), letter));
    }
};

TEST_F(LoggerCheckTest, AFoundLoggerIsShownForTwoSecondsThenTheWindowGoes) {
    TMain& main = Main();
    TLoggerCheckMessage& check = *main.LoggerCheckMessage;
    EXPECT_EQ(check.windowTitle(), QStringLiteral("Logger Check"));
    EXPECT_EQ(check.size(), QSize(207, 89));
    EXPECT_FALSE(check.Label2->isVisibleTo(&check));
    QStringList seen;
    hooks->onTurn = [&] {
        // Keeps only the first text shown, because the same label reads "Found logger" by the time
        // CheckLogger returns.
        if (check.isVisible() && seen.isEmpty()) {
            seen << check.Label1->text();
            SaveScreenshot(check, QStringLiteral("dialux-logger-check"));
        }
    };
    const std::uint64_t before = clock.Peek();
    EXPECT_TRUE(main.CheckLogger(false));
    hooks->onTurn = nullptr;
    EXPECT_EQ(seen, QStringList{QStringLiteral("Checking for logger")});
    EXPECT_EQ(check.Label1->text(), QStringLiteral("Found logger"));
    EXPECT_FALSE(check.isVisible());
    EXPECT_GE(clock.Peek() - before, 2000u);
    // One answered wake "@" is enough, and the model request "A" follows it.
    EXPECT_EQ(HeardFrom(0), (std::vector<std::string>{"@", "A"}));
    EXPECT_TRUE(Messages().empty());

    // The check has already hidden its window, so it is shown again by hand to look at the found
    // state, in which Cancel is disabled.
    check.show();
    check.SetFound(true);
    EXPECT_FALSE(check.CancelButton->isEnabled());
    SaveScreenshot(check, QStringLiteral("dialux-logger-check-found"));
    check.hide();
}

TEST_F(LoggerCheckTest, NoLoggerIsAWarningAfterEveryWakeOrTheResultWindowsErrorForALaunch) {
    TMain& main = Main();
    sim::DialuxFaults faults;
    faults.silent = true;
    dialux->SetFaults(faults);
    EXPECT_FALSE(main.CheckLogger(false));
    EXPECT_FALSE(main.LoggerCheckMessage->isVisible());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("No Vexo Dialux Logger found"));
    EXPECT_EQ(desktop.messages[0].icon, platform::MessageIcon::Warning);
    // An unanswered wake is repeated 50 times before the check gives up, and no "A" is sent to a
    // logger that never woke.
    EXPECT_EQ(HeardFrom(0), std::vector<std::string>(50, "@"));

    // Marks where the first check's letters end, so that the count below covers the launch's
    // alone.
    const std::size_t heard = HeardCount();
    EXPECT_FALSE(main.CheckLogger(true));
    // Still the one message from the status check: the launch added none.
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(main.MultiLaunchConfirmationDialog->MainLabel->text(),
              QStringLiteral("No Vexo Dialux Logger found"));
    EXPECT_EQ(Count(HeardFrom(heard), "A"), 0u);
}

TEST_F(LoggerCheckTest, AnotherModelIsRefusedBeforeItsHeaderIsRead) {
    TMain& main = Main();
    dialux->SetModel({0x00, 0x03, 0x04, 0x00});
    main.Status1Click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("Logger is not a Vexo Dialux"));
    EXPECT_EQ(desktop.messages[0].icon, platform::MessageIcon::Error);
    // Nothing is heard after the model request, so the refusal came before any header read.
    EXPECT_EQ(HeardFrom(0), (std::vector<std::string>{"@", "A"}));
    EXPECT_EQ(desktop.dialogsRun, 0);
}

TEST_F(LoggerCheckTest, ALaunchReadsTheModelAgainAndCountsNoAnswerAsAnotherModel) {
    TMain& main = Main();
    ASSERT_TRUE(main.CheckLogger(true));
    // The first "A" belongs to the wake's model check, the second to the launch's own reading.
    EXPECT_EQ(HeardFrom(0), (std::vector<std::string>{"@", "A", "A"}));

    // The model read fails after the wake: a status goes by the last model read, a launch
    // does not.
    const std::size_t heard = HeardCount();
    sim::DialuxFaults faults;
    // Limits the silence to the model request, so wakes are still answered. The status check below
    // passes only because the successful check above left a good model behind.
    faults.command = 'A';
    faults.silent = true;
    dialux->SetFaults(faults);
    EXPECT_TRUE(main.CheckLogger(false));
    EXPECT_FALSE(main.CheckLogger(true));
    EXPECT_EQ(main.MultiLaunchConfirmationDialog->MainLabel->text(),
              QStringLiteral("Logger is not a Vexo Dialux"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_GT(HeardCount(), heard);
}

TEST_F(LoggerCheckTest, CancelEndsAWakeThatFindsNoLogger) {
    TMain& main = Main();
    sim::DialuxFaults faults;
    faults.silent = true;
    dialux->SetFaults(faults);
    TLoggerCheckMessage& check = *main.LoggerCheckMessage;
    hooks->onTurn = [&] {
        // Clicks once the third wake has been heard. Without the click all 50 would go out, so
        // exactly three letters show that Cancel cut the wake short.
        if (check.isVisible() && HeardCount() == 3) check.CancelButton->click();
    };
    EXPECT_FALSE(main.CheckLogger(false));
    hooks->onTurn = nullptr;
    EXPECT_EQ(HeardFrom(0), std::vector<std::string>(3, "@"));
    // A cancelled wake gives the same warning as one that ran out of tries.
    EXPECT_EQ(Messages(), std::vector<std::string>{"No Vexo Dialux Logger found"});

    // The next command is not aborted by it.
    dialux->SetFaults({});
    EXPECT_TRUE(main.CheckLogger(false));
}

TEST_F(LoggerCheckTest, LostCommunicationsComeInFrontFromTheSecondFailure) {
    TLostCommunicationsDisplay& lost = *Main().LostCommunicationsDisplay;
    lost.CountFailure();
    EXPECT_FALSE(lost.isVisible());
    lost.CountFailure();
    EXPECT_TRUE(lost.isVisible());
    // The window stays on top without being modal, so it does not block input to the other
    // windows.
    EXPECT_FALSE(lost.isModal());
    EXPECT_TRUE(lost.windowFlags() & Qt::WindowStaysOnTopHint);
    lost.HideDisplay();
    EXPECT_FALSE(lost.isVisible());
    EXPECT_EQ(lost.FailureCount(), 0);
    // Hiding set the count back to zero, so this failure is a first one again and shows nothing.
    lost.CountFailure();
    EXPECT_FALSE(lost.isVisible());
}

}  // namespace
}  // namespace pallix::applets::dialux::test
