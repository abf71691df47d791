// The port test on a cable whose plug is shorted, open or bad, and on a port that does not
// open; from its own command and from the connect retry dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "devices/ui/CommTestDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/Clock.h"
#include "sim/LoopbackLine.h"
#include "tests/sim/SimPort.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using sim::LoopbackLine;

// The controls carry their numeric id, written in decimal, as object name. The result is null when
// no child has both that name and type T, and most callers dereference it at once, so the type
// asked for must match the control.
template <typename T>
T* Control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

// The dialog on a simulated line at 9600 baud.
struct Rig {
    // The dialog takes ownership of the simulated port, so the raw pointer is kept before the move
    // and is good as long as the dialog lives. The port number is set before OnInitDialog, which
    // fills the controls. Entry 1 of the baud list is 9600, the rate the line was built with.
    explicit Rig(LoopbackLine::Kind kind, bool showRetry = false) : line(kind, 9600) {
        auto simPort = std::make_unique<sim::SimPort>(clock, line);
        port = simPort.get();
        dialog = std::make_unique<CCommTestDlg>(showRetry, nullptr, std::move(simPort));
        dialog->port = 2;
        dialog->OnInitDialog();
        Control<QComboBox>(*dialog, CCommTestDlg::kIdBaud)->setCurrentIndex(1);
    }
    QString Status() { return Control<QLabel>(*dialog, CCommTestDlg::kIdStatus)->text(); }
    QString Button() { return Control<QPushButton>(*dialog, CCommTestDlg::kIdTest)->text(); }

    // The clock, the message desktop and the line are declared before the dialog, so they are
    // destroyed after it and outlast the port that it owns.
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    LoopbackLine line;
    sim::SimPort* port = nullptr;
    std::unique_ptr<CCommTestDlg> dialog;
};

TEST(CommTestDlg, EachStepSaysWhatTheCableSentBack) {
    struct Case {
        LoopbackLine::Kind kind;
        const char* status;
    };
    // The expected status depends on the kind of plug alone; the steps and the byte sent are the
    // same for all three.
    const Case cases[] = {
        {LoopbackLine::Kind::kGood, kCommTestGood},
        {LoopbackLine::Kind::kSilent, kCommTestNone},
        {LoopbackLine::Kind::kGarbling, kCommTestGarbled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Rig rig(c.kind);
        EXPECT_EQ(rig.Status(), QString::fromLatin1(kCommTestIdle));
        rig.dialog->OnTest();
        EXPECT_TRUE(rig.dialog->IsTesting());
        EXPECT_EQ(rig.Button(), QStringLiteral("S&top Test"));
        EXPECT_EQ(rig.Status(), QString::fromLatin1(kCommTestStarted));
        EXPECT_EQ(rig.port->Settings().baud, 9600u);
        // The timer is stepped by hand, so no event loop is needed. The second step must give the
        // same status as the first.
        for (int step = 0; step < 2; ++step) {
            rig.dialog->OnTimer();
            EXPECT_EQ(rig.Status(), QString::fromLatin1(c.status));
        }
        // Bytes still on the virtual line are handed over before the line is asked what it heard.
        // Two steps give exactly two 0x55 bytes, so starting the test sends nothing by itself.
        rig.port->Deliver();
        EXPECT_EQ(rig.line.Heard(), (std::vector<std::uint8_t>{0x55, 0x55}));
        EXPECT_TRUE(rig.desktop.messages.empty());

        // Test again stops it.
        rig.dialog->OnTest();
        // OnTest is a toggle: the second call closes the port and restores both the button text
        // and the idle status.
        EXPECT_FALSE(rig.dialog->IsTesting());
        EXPECT_FALSE(rig.port->IsOpen());
        EXPECT_EQ(rig.Button(), QStringLiteral("&Test"));
        EXPECT_EQ(rig.Status(), QString::fromLatin1(kCommTestIdle));
    }
}

TEST(CommTestDlg, APortThatDoesNotOpenIsToldAndNotConfigured) {
    Rig rig(LoopbackLine::Kind::kGood);
    rig.port->FailOpen(true);
    // Entry 9 is port 10. The rig preset port 2, so the messages below show that the port is taken
    // from the list when the test starts.
    Control<QComboBox>(*rig.dialog, CCommTestDlg::kIdPort)->setCurrentIndex(9);
    rig.dialog->OnTest();
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text, QStringLiteral("Error opening port 10"));
    EXPECT_EQ(rig.desktop.messages[0].icon, platform::MessageIcon::Error);
    // Steps after the failed open must neither send a byte nor repeat the message box; they just
    // name the port as not configured.
    for (int step = 0; step < 2; ++step) {
        rig.dialog->OnTimer();
        EXPECT_EQ(rig.Status(), QStringLiteral("Status: Port: 10 not configured"));
    }
    EXPECT_TRUE(rig.line.Heard().empty());
}

TEST(CommTestDlg, RetryHandsBackTheChosenPortAndCancelKeepsTheCallers) {
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry);
        test::ScriptedUi desktop;
        platform::ScopedUi useDesktop{desktop};
        bool visible = false;
        // The script plays the user: the click ends the dialog, and its result is passed back as
        // the outcome of the modal run.
        desktop.dialogScripts.push_back([&](QDialog& shown) {
            auto* button = Control<QPushButton>(shown, CCommTestDlg::kIdRetry);
            // isHidden tells whether the button itself was hidden, whether or not the dialog is on
            // screen yet.
            visible = !button->isHidden();
            EXPECT_EQ(Control<QComboBox>(shown, CCommTestDlg::kIdPort)->currentIndex(), 2);
            // List entries are one below the port: port 3 arrives as entry 2, and entry 4 becomes
            // port 5 on retry. On cancel the caller's 3 must survive this change.
            Control<QComboBox>(shown, CCommTestDlg::kIdPort)->setCurrentIndex(4);
            if (retry)
                button->click();
            else
                Control<QPushButton>(shown, CCommTestDlg::kIdCancel)->click();
            return shown.result();
        });
        QtDeviceUi ui;
        int port = 3;
        EXPECT_EQ(ui.RunPortTest(port, true), retry);
        EXPECT_TRUE(visible);
        EXPECT_EQ(port, retry ? 5 : 3);
    }
    // From the Test Port command the retry button is hidden.
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    bool hidden = false;
    // Nothing is clicked here; the script just notes the button's state and returns a rejection,
    // which RunPortTest reports as false.
    desktop.dialogScripts.push_back([&](QDialog& shown) {
        hidden = Control<QPushButton>(shown, CCommTestDlg::kIdRetry)->isHidden();
        return int(QDialog::Rejected);
    });
    QtDeviceUi ui;
    int port = 1;
    EXPECT_FALSE(ui.RunPortTest(port, false));
    EXPECT_TRUE(hidden);
}

TEST(CommTestDlg, LooksRight) {
    Rig rig(LoopbackLine::Kind::kGood, true);
    rig.dialog->OnTest();
    // One step replaces the started text with a result, so the picture shows a test under way.
    rig.dialog->OnTimer();
    rig.dialog->show();
    test::SaveScreenshot(*rig.dialog, QStringLiteral("comm_test_dialog"));
    EXPECT_EQ(rig.dialog->windowTitle(), QStringLiteral("Communications Port Test"));
}

}  // namespace
}  // namespace pallix
