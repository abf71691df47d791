// Dialux's main window: what tells it from Cressel's, its line, and the switches that run
// the status command without showing it.
#include <QMenuBar>
#include <QSignalSpy>

#include "platform/DevicePaths.h"
#include "sim/PtyLine.h"
#include "tests/dialux/windows/DialuxWindows.h"

namespace pallix::applets::dialux::test {
namespace {

using pallix::test::SaveScreenshot;

class DialuxMainWindowTest : public DialuxWindowTest {};

TEST_F(DialuxMainWindowTest, TheMainWindowIsDialuxs) {
    // Built directly and not through Main(), which would also open COM1; titles, menus and window
    // flags need no logger.
    TMain main;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Launch/Readout Software for Vexo Dialux"));
    // The two leading spaces mark an item below its menu. The match is exact, down to the
    // ampersands and the two dots of "Readout..".
    EXPECT_EQ(
        applets::test::MenuTexts(main),
        (std::vector<QString>{"&File", "  &Export...", "  &Port...", "  &Options...", "  E&xit",
                              "&Logger", "  &Status...", "  &Launch...", "  &Readout..", "&Help",
                              "  &About", "  &Contents", "  &Debug"}));
    EXPECT_EQ(main.AboutLogoForm->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(main.DebugQIRDialog->windowTitle(), QStringLiteral("QSER Packets"));
    EXPECT_TRUE(main.LostCommunicationsDisplay->windowFlags() & Qt::WindowStaysOnTopHint);
    SaveScreenshot(main, QStringLiteral("dialux-main-window"));
}

TEST_F(DialuxMainWindowTest, IsBuiltWhateverFolderTheFileDialogsLastVisited) {
    applets::test::ExpectTheWindowIsBuiltWhateverFolderTheFileDialogsLastVisited<TMain>();
}

TEST_F(DialuxMainWindowTest, ThePortRunsAt38400WithTwoStopBitsAndNeverRaisesDtrOrRts) {
    TMain& main = Main();
    ASSERT_TRUE(main.AdvancedCom1.Initialized());
    EXPECT_EQ(main.AdvancedCom1.Baud(), 38400u);
    EXPECT_EQ(main.AdvancedCom1.StopBits(), TStopBits::s2);
    ASSERT_NE(main.FLink, nullptr);
    // Contact comes first, so that the line events looked at below include those of a real
    // exchange and not just of opening the port.
    ASSERT_TRUE(main.ContactLogger());
    for (const auto& event : line->LineEvents()) {
        EXPECT_FALSE(event.dtr) << event.ms;
        EXPECT_FALSE(event.rts) << event.ms;
    }
    // Opening another port keeps the one link.
    const TQserPort* link = main.FLink.get();
    ASSERT_TRUE(main.OpenPort("COM2"));
    // The address is compared, not the contents: a pointer to the link taken before a change of
    // port must still be good after it.
    EXPECT_EQ(main.FLink.get(), link);
    EXPECT_EQ(main.GetPortName(), "COM2");
}

TEST_F(DialuxMainWindowTest, TheLoggerAnswersThroughARealSerialPort) {
    // An empty maker takes the simulated ports away, so that OpenPort reaches a device of the
    // system. The system clock replaces the virtual one below, because that device answers in real
    // time.
    RS232Port::SetMaker({});
    platform::SystemClock realTime;
    platform::ScopedClock scoped(realTime);
    sim::PtyLine pty(*dialux, sim::DialuxLogger::kBaud);
    ASSERT_TRUE(pty.Start());
    const applets::test::ScopedDevicePaths paths({{6, pty.DevicePath()}});
    // Declared last and therefore destroyed first: the window lets go of its port while the line,
    // the path mapping and the clock still exist.
    TMain main;
    ASSERT_TRUE(main.OpenPort("COM6"));
    EXPECT_TRUE(main.CheckLogger(false));
    ASSERT_TRUE(main.ReadAndShowHeader());
    EXPECT_EQ(main.Header.Fields().serialNumber, 630042u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DialuxMainWindowTest, PortTwoAndStatusShowTheStatusWithoutTheMainWindow) {
    Put(QStringLiteral("Dialux/Program/Version"), QStringLiteral("100"));
    // The stored port differs from the one on the command line. The switch has to win, and the
    // last check finds COM2 stored in place of COM1.
    Put(QStringLiteral("Dialux/Ports/ComNum"), QStringLiteral("COM1"));
    QString serial;
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Logger Status"));
        // The cast to a reference throws if another dialog turns up, so the script cannot go on
        // with the wrong form.
        auto& status = dynamic_cast<TLoggerStatus&>(dialog);
        EXPECT_TRUE(status.Timer1.isActive());
        status.show();
        serial = status.SerialNumberLabel->text();
        status.OKButton->click();
        return status.result();
    });
    TMain main({"-p", "2", "-s"});
    QSignalSpy ends(&main, &TMain::ProgramEnds);
    bool done = true;
    // The switches are acted on in the idle handler, which the test calls itself. The spy is set
    // up before that, or it would miss the signal that ends the program.
    main.AppControl1Idle(done);

    EXPECT_EQ(desktop.dialogsRun, 1);
    EXPECT_EQ(serial, QStringLiteral("630042"));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(main.GetPortName(), "COM2");
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.LoggerCheckMessage->isVisible());
    EXPECT_TRUE(main.Closing());
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(Stored(QStringLiteral("Dialux/Ports/ComNum")), QStringLiteral("COM2"));
}

TEST_F(DialuxMainWindowTest, AHeaderThatCannotBeReadEndsTheStatus) {
    TMain& main = Main();
    sim::DialuxFaults faults;
    // Just the command 'E' goes unanswered, so the logger is still found and the failure comes
    // from reading the header.
    faults.command = 'E';
    faults.silent = true;
    dialux->SetFaults(faults);
    main.Status1Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error reading logger header"});
    EXPECT_EQ(desktop.dialogsRun, 0);
}

}  // namespace
}  // namespace pallix::applets::dialux::test
