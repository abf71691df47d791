// The dialogs of the search for a device: the progress window, the retry dialog and the
// wait for the optical transfer device's button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "devices/DeviceFactory.h"
#include "devices/ui/ConnectOpticFerrixDlg.h"
#include "devices/ui/ConnectProgressDlg.h"
#include "devices/ui/ConnectRetryDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "tests/devices/ScriptedIO.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

// Finds a control by its decimal id as object name. Null means that no child has that name and
// type; the search through top-level widgets near the end relies on this to pass over other
// windows.
template <typename T>
T* Control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

TEST(ConnectProgressDlg, ShowsConnectingThenWhatTheFactoryWrites) {
    CConnectProgressDlg dialog;
    dialog.Create();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    auto* status = Control<QLabel>(dialog, CConnectProgressDlg::kIdStatus);
    EXPECT_EQ(status->text(), QStringLiteral("Connecting..."));
    EXPECT_TRUE(status->alignment() & Qt::AlignHCenter);
    test::SaveScreenshot(dialog, QStringLiteral("connect_progress_dialog"));

    // Through the device dialogs, as the factory writes it.
    QtDeviceUi ui;
    // The device dialogs get a function that supplies the progress window, not the window itself.
    // Counting its calls shows that one status text asks for the window once.
    int asked = 0;
    ui.SetConnectProgress([&] {
        ++asked;
        return &dialog;
    });
    ui.SetConnectStatus("Vexo Found");
    EXPECT_EQ(dialog.GetStatus(), QStringLiteral("Vexo Found"));
    EXPECT_EQ(asked, 1);
}

TEST(ConnectRetryDlg, PortMapAndMessage) {
    const RetryPortMap map = MakeRetryPortMap();
    int value = 0;
    // Lookup goes from list position to port and LookupKey from port to list position. The two
    // must undo each other: position 6 gives port 7, and port 7 gives position 6.
    for (int position = 0; position < 16; ++position) {
        ASSERT_TRUE(map.Lookup(position, value));
        EXPECT_EQ(value, position + 1);
        ASSERT_TRUE(map.LookupKey(position + 1, value));
        EXPECT_EQ(value, position);
    }
    // These are the nearest values outside the map: one past the last position, one past the last
    // port, and zero below the first port.
    EXPECT_FALSE(map.Lookup(16, value));
    EXPECT_FALSE(map.LookupKey(17, value));
    EXPECT_FALSE(map.LookupKey(0, value));
    EXPECT_EQ(FormatConnectRetryMessage(12),
              QStringLiteral("Could not connect to device on port COM12"));
}

class ConnectRetryTest : public ::testing::Test {
  protected:
    // Runs the retry dialog through the device dialogs, preset to port; script acts on it
    // while it is up. True for a retry, with the port in port.
    bool Run(int& port, std::function<void(QDialog&)> script) {
        // The script is queued before the dialog is run, and it is copied into the queued
        // function. Its clicks set the dialog's result, which is then returned as the modal
        // outcome. A script that clicks nothing ending the dialog would leave the result as it
        // was.
        desktop.dialogScripts.push_back([script](QDialog& dialog) {
            script(dialog);
            return dialog.result();
        });
        return ui.RunConnectRetry(port);
    }

    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    QtDeviceUi ui;
};

TEST_F(ConnectRetryTest, OpenedForPort7ShowsTheMessageAndCOM7AndRetriesOnTheChosenPort) {
    int port = 7;
    ASSERT_TRUE(Run(port, [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connect Retry"));
        EXPECT_EQ(Control<QLabel>(dialog, CConnectRetryDlg::kIdMessage)->text(),
                  QStringLiteral("Could not connect to device on port COM7"));
        auto* ports = Control<QComboBox>(dialog, CConnectRetryDlg::kIdPort);
        EXPECT_EQ(ports->count(), 16);
        EXPECT_EQ(ports->currentText(), QStringLiteral("COM7"));
        // The port test is offered; no help was handed in, so help is not.
        EXPECT_TRUE(Control<QPushButton>(dialog, CConnectRetryDlg::kIdTest)->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(dialog, CConnectRetryDlg::kIdHelp)->isEnabled());
        dialog.show();
        test::SaveScreenshot(dialog, QStringLiteral("connect_retry_dialog"));
        // Position 15 is COM16, so a retry must write 16 over the 7 that was passed in.
        ports->setCurrentIndex(15);
        Control<QPushButton>(dialog, CConnectRetryDlg::kIdRetry)->click();
    }));
    EXPECT_EQ(port, 16);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(ConnectRetryTest, CancelGivesUpAndLeavesThePort) {
    int port = 3;
    EXPECT_FALSE(Run(port, [](QDialog& dialog) {
        // Position 0 would be port 1. The choice is changed first so that a cancel which wrote it
        // back would be noticed.
        Control<QComboBox>(dialog, CConnectRetryDlg::kIdPort)->setCurrentIndex(0);
        Control<QPushButton>(dialog, CConnectRetryDlg::kIdCancel)->click();
    }));
    EXPECT_EQ(port, 3);
}

TEST_F(ConnectRetryTest, ASuccessfulPortTestRetriesOnThePortOfTheTest) {
    std::vector<int> tested;
    // An empty answer stands for a port test that did not end with OK; a number is the port on
    // which it did. The handler reads this variable at the time of the call, so the script can
    // change it between two clicks.
    std::optional<int> answer;
    ui.SetPortTest([&](int port) {
        tested.push_back(port);
        return answer;
    });
    int port = 1;
    ASSERT_TRUE(Run(port, [&](QDialog& dialog) {
        auto* ports = Control<QComboBox>(dialog, CConnectRetryDlg::kIdPort);
        auto* test = Control<QPushButton>(dialog, CConnectRetryDlg::kIdTest);
        ASSERT_TRUE(test->isEnabled());
        int finished = 0;
        // Counting the finished signal shows whether a click closed the dialog, which the result
        // alone would not tell.
        QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });
        // A test that does not end with OK leaves the dialog open.
        ports->setCurrentIndex(1);
        test->click();
        EXPECT_EQ(finished, 0);
        // The list still stands on port 2, so the second test is also started with 2. Its answer 5
        // must win over the list, close the dialog as accepted and end up in the caller's port.
        answer = 5;
        test->click();
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }));
    EXPECT_EQ(tested, (std::vector<int>{2, 2}));
    EXPECT_EQ(port, 5);
}

TEST_F(ConnectRetryTest, APortTheMapLacksIsReportedAndKeepsTheDialogOpen) {
    // The map ends at 16, so presetting 17 fails and leaves the list without a selection. That
    // gives the first message, about the key. Retry then looks up position -1, which gives the
    // second, about the value, and must not close the dialog.
    int port = 17;
    EXPECT_FALSE(Run(port, [&](QDialog& dialog) {
        auto* ports = Control<QComboBox>(dialog, CConnectRetryDlg::kIdPort);
        EXPECT_EQ(ports->currentIndex(), -1);
        int finished = 0;
        QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });
        Control<QPushButton>(dialog, CConnectRetryDlg::kIdRetry)->click();
        EXPECT_EQ(finished, 0);
        Control<QPushButton>(dialog, CConnectRetryDlg::kIdCancel)->click();
        EXPECT_EQ(finished, 1);
    }));
    // The order matters: the port is looked up when the dialog opens, the position when retry is
    // clicked.
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_TRUE(desktop.messages[0].text.endsWith(QStringLiteral("(KEY NOT FOUND)")));
    EXPECT_TRUE(desktop.messages[1].text.endsWith(QStringLiteral("(VALUE NOT FOUND)")));
}

// The optical transfer device's link: Connect answers a code, then each poll takes a few
// milliseconds and answers 4 until the button is pressed.
class ButtonLink : public test::ScriptedIO {
  public:
    // The flag belongs to the fixture and must outlive the link, whose destructor sets it. The
    // tests read it to learn whether the link has been destroyed or handed over.
    explicit ButtonLink(std::atomic<bool>& deleted) : deleted_(deleted) {}
    ~ButtonLink() override { deleted_ = true; }

  private:
    std::atomic<bool>& deleted_;
};

class ConnectOpticFerrixTest : public ::testing::Test {
  protected:
    // Builds the two functions the locator works with: one makes a link whose Connect answers
    // connectCode, the other polls it. Both capture the fixture, so they must not be called after
    // it is gone.
    FerrixLinkKind Kind(int connectCode) {
        return {[this, connectCode] {
                    auto link = std::make_unique<ButtonLink>(deleted);
                    link->connectCodes = {connectCode};
                    return link;
                },
                [this](LoggerIO&) {
                    ++polls;
                    // Slow to see a cancel, as a real poll waits on the line.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    // A press is seen at the next poll, not at once, so a locator may take another
                    // 20 ms or so to end.
                    return pressed ? kDeviceOk : kLoggerNotFound;
                }};
    }

    // Ends a dialog that failed to end by itself, so that the failure shows.
    static void Watchdog(QDialog& dialog) {
        // The dialog is the timer's context object, so the timer dies with it and cannot touch a
        // dialog that has already gone.
        QTimer::singleShot(60000, &dialog, [&dialog] {
            ADD_FAILURE() << "the dialog did not end";
            dialog.done(QDialog::Rejected);
        });
    }

    // These are atomic because the locator's poll runs beside the dialog's event loop: the timers
    // set pressed and read the others while the polling goes on.
    std::atomic<bool> deleted{false};
    std::atomic<bool> pressed{false};
    std::atomic<int> polls{0};
};

TEST_F(ConnectOpticFerrixTest, CancelClosesTheDialogOnlyAfterTheLocatorHasEnded) {
    FerrixLocatorThreadParam param;
    param.port = 3;
    param.linkKind = Kind(kLoggerNotFound);
    CConnectOpticFerrixDlg dialog(param);
    dialog.text = QStringLiteral("Looking for Optic Ferrix on Port: 3");
    bool endedBeforeClosing = false;
    // The flag is sampled at the moment the dialog finishes. Reading it after DoModal would not
    // show whether the link was destroyed before or after the closing.
    QObject::connect(&dialog, &QDialog::finished, [&] { endedBeforeClosing = deleted.load(); });
    // The delay leaves room for several polls of 20 ms before the cancel, so the click meets a
    // locator that is already at work.
    QTimer::singleShot(150, &dialog, [&] {
        EXPECT_TRUE(dialog.windowTitle().isEmpty());
        EXPECT_EQ(Control<QLabel>(dialog, CConnectOpticFerrixDlg::kIdText)->text(), dialog.text);
        test::SaveScreenshot(dialog, QStringLiteral("connect_optic_ferrix_dialog"));
        // Enter does not end the wait.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent handles the key before it returns, so the check on the next line sees its
        // effect.
        QApplication::sendEvent(&dialog, &enter);
        EXPECT_TRUE(dialog.isVisible());
        Control<QPushButton>(dialog, CConnectOpticFerrixDlg::kIdCancel)->click();
        // The locator is still in its poll: the dialog waits for it.
        EXPECT_TRUE(dialog.isVisible());
    });
    Watchdog(dialog);
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_TRUE(endedBeforeClosing);
    EXPECT_GT(polls.load(), 0);
    // After a cancel the caller gets no link, the not-found code as error and exit code 0.
    EXPECT_EQ(param.link, nullptr);
    EXPECT_EQ(param.error, kLoggerNotFound);
    EXPECT_EQ(dialog.GetExitCode(), 0u);
}

TEST_F(ConnectOpticFerrixTest, ALocatorThatEndsByItselfEndsTheDialogWithOK) {
    struct Case {
        const char* what;
        int connectCode;
        bool found;
    };
    // With kPortError the locator ends at Connect, without a press. With kLoggerNotFound it goes
    // on to poll until pressed is set.
    for (const Case c : {Case{"port cannot be opened", kPortError, false},
                         Case{"button pressed", kLoggerNotFound, true}}) {
        FerrixLocatorThreadParam param;
        param.port = 4;
        param.linkKind = Kind(c.connectCode);
        // Both cases share the fixture's flags, and the first case leaves deleted set, so they are
        // cleared before the dialog starts.
        deleted = false;
        pressed = false;
        CConnectOpticFerrixDlg dialog(param);
        // If the locator ends before the 60 ms are over, the timer goes with the dialog and cannot
        // set pressed for the next case.
        QTimer::singleShot(60, &dialog, [&] { pressed = true; });
        Watchdog(dialog);
        // Accepted means just that the locator ended by itself, so it is also the result when the
        // port cannot be opened. Success has to be read from the link, the error or the exit code.
        EXPECT_EQ(dialog.DoModal(), QDialog::Accepted) << c.what;
        EXPECT_EQ(param.link != nullptr, c.found) << c.what;
        // A link that was found now belongs to param and is still alive here; one that failed must
        // already have been destroyed.
        EXPECT_EQ(deleted.load(), !c.found) << c.what;
        EXPECT_EQ(param.error, c.found ? kDeviceOk : kPortError) << c.what;
        EXPECT_EQ(dialog.GetExitCode(), c.found ? 1u : 0u) << c.what;
    }
}

TEST_F(ConnectOpticFerrixTest, TheFactoryRunsTheDialogWithThePortInItsText) {
    QtDeviceUi ui;
    ScopedDeviceUi useUi(ui);
    QString shown;
    // The first top-level dialog to appear is the locator's.
    QTimer::singleShot(40, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* label = Control<QLabel>(*widget, CConnectOpticFerrixDlg::kIdText))
                if (widget->isVisible()) shown = label->text();
        // The press is set after the text has been read, since it ends the search and with it the
        // dialog.
        pressed = true;
    });
    int error = -1;
    const std::unique_ptr<LoggerIO> link = LocateOpticFerrix(9, &error, Kind(kLoggerNotFound));
    ASSERT_NE(link, nullptr);
    // Kind gives the link no port number, so the 9 must have been set on it during the search.
    EXPECT_EQ(link->GetPort(), 9);
    EXPECT_EQ(error, kDeviceOk);
    EXPECT_EQ(shown, QStringLiteral("Looking for Optic Ferrix on Port: 9"));
}

}  // namespace
}  // namespace pallix
