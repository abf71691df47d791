#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/ThreadParam.h"
#include "services/ThreadDlg.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

// A worker that shows some progress, then waits until the test lets it go or Cancel is
// pressed.
class GateParam : public CThreadParam {
  public:
    std::atomic<bool> release{false};  // written by the test only
    int code = -1;                     // written by the worker only
};

unsigned WaitAtTheGate(CThreadParam* param) {
    auto& gate = static_cast<GateParam&>(*param);
    gate.GetDialog()->SetProgressRange(0, 100);
    gate.GetDialog()->SetProgressPos(40);
    gate.GetDialog()->EnableCancel();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gate.release.load() && !gate.IsCancelRequested() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    gate.GetDialog()->DisableCancel();
    gate.code = gate.IsCancelRequested() ? 16 : 0;
    gate.Finish(gate.code == 0 ? 1 : 0);
    return gate.code == 0 ? 1u : 0u;
}

unsigned FinishAtOnce(CThreadParam* param) {
    param->Finish(1);
    return 1;
}

template <typename T>
T* Control(QDialog& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

TEST(ThreadDlg, WorkerDoneBeforeTheFirstPollStillShowsTheDialogThenCloses) {
    CThreadParam param;
    CThreadDlg dialog(FinishAtOnce, param, true);
    EXPECT_EQ(param.GetDialog(), &dialog);
    dialog.title = QStringLiteral("Offload");
    dialog.description = QStringLiteral("Connected to Vexo #4242 on Port: 1");
    dialog.status = QStringLiteral("Offloading...");
    bool shown = false;
    QTimer::singleShot(100, &dialog, [&] { shown = dialog.isVisible(); });

    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(dialog.DoModal(), kThreadDlgOk);
    // The first poll sees the worker done; the dialog closes half a second later.
    EXPECT_GE(elapsed.elapsed(), CThreadDlg::kPollPeriodMs + CThreadDlg::kCloseDelayMs - 50);
    EXPECT_LT(elapsed.elapsed(), 60000);
    EXPECT_TRUE(shown);
    EXPECT_EQ(param.GetResult(), 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Offload"));
    EXPECT_EQ(Control<QLabel>(dialog, CThreadDlg::kIdDescription)->text(), dialog.description);
    EXPECT_EQ(Control<QLabel>(dialog, CThreadDlg::kIdStatus)->text(), dialog.status);
}

// An export of a hundred thousand rows counts them one by one.
unsigned CountPastSixteenBits(CThreadParam* param) {
    param->GetDialog()->SetProgressRange(0, 100000);
    param->GetDialog()->SetProgressPos(70000);
    // Long enough for a poll to show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(CThreadDlg::kPollPeriodMs * 2));
    param->Finish(1);
    return 1;
}

TEST(ThreadDlg, ARangePastSixteenBitsShowsWhole) {
    CThreadParam param;
    CThreadDlg dialog(CountPastSixteenBits, param, true);
    int maximum = -1, value = -1;
    QTimer::singleShot(CThreadDlg::kPollPeriodMs + 150, &dialog, [&] {
        const auto* bar = Control<QProgressBar>(dialog, CThreadDlg::kIdProgress);
        maximum = bar->maximum();
        value = bar->value();
    });
    EXPECT_EQ(dialog.DoModal(), kThreadDlgOk);
    EXPECT_EQ(maximum, 100000);
    EXPECT_EQ(value, 70000);
}

TEST(ThreadDlg, CancelAsksTheWorkerAndWaitsForIt) {
    GateParam param;
    CThreadDlg dialog(WaitAtTheGate, param, true);
    dialog.title = QStringLiteral("Offload");
    dialog.description = QStringLiteral("Connected to Vexo #4242 on Port: 1");
    dialog.status = QStringLiteral("Offloading...");
    auto* cancel = Control<QPushButton>(dialog, CThreadDlg::kIdCancel);
    EXPECT_FALSE(cancel->isEnabled());
    bool stillOpen = false;
    QTimer::singleShot(700, &dialog, [&] {
        EXPECT_EQ(Control<QProgressBar>(dialog, CThreadDlg::kIdProgress)->value(), 40);
        ASSERT_TRUE(cancel->isVisible());
        ASSERT_TRUE(cancel->isEnabled());
        test::SaveScreenshot(dialog, QStringLiteral("thread_dialog"));
        cancel->click();
        EXPECT_FALSE(cancel->isEnabled());
        stillOpen = dialog.isVisible();
    });
    EXPECT_EQ(dialog.DoModal(), kThreadDlgCancel);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(param.IsCancelRequested());
    EXPECT_EQ(param.code, 16);
}

TEST(ThreadDlg, WithoutCancelEscapeAndCloseDoNothing) {
    CThreadParam unused;
    CThreadDlg cancellable(FinishAtOnce, unused, true);
    GateParam param;
    CThreadDlg dialog(WaitAtTheGate, param, false);
    dialog.title = QStringLiteral("Launch");
    dialog.description = QStringLiteral("Vexo Temperature Logger\nSerial Number: 31337");
    dialog.status = QStringLiteral("Launching Vexo...");
    EXPECT_LT(dialog.sizeHint().height(), cancellable.sizeHint().height());
    QTimer::singleShot(600, &dialog, [&] {
        EXPECT_FALSE(Control<QPushButton>(dialog, CThreadDlg::kIdCancel)->isVisible());
        test::SaveScreenshot(dialog, QStringLiteral("thread_dialog_launch"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        param.release = true;
    });
    EXPECT_EQ(dialog.DoModal(), kThreadDlgOk);
    EXPECT_FALSE(param.IsCancelRequested());
    EXPECT_EQ(param.code, 0);
}

TEST(ThreadDlg, EscapeCancelsACancellableDialog) {
    GateParam param;
    CThreadDlg dialog(WaitAtTheGate, param, true);
    QTimer::singleShot(400, &dialog, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
    });
    EXPECT_EQ(dialog.DoModal(), kThreadDlgCancel);
    EXPECT_EQ(param.code, 16);
}

// Runs the dialog from within the application's own event loop, as Pallix does, so that
// quitting the application reaches it; the loop is left afterwards.
int DoModalInTheApplication(CThreadDlg& dialog) {
    int result = -1;
    QTimer::singleShot(0, qApp, [&] {
        result = dialog.DoModal();
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    return result;
}

// Whatever ends the dialog's loop before the worker is done, the worker of a cancellable
// dialog is asked to stop and waited for, and the answer is the one a Cancel gives.
TEST(ThreadDlg, LoopEndingBeforeTheWorkerIsDoneCancelsAndWaitsForIt) {
    const std::pair<const char*, void (*)(CThreadDlg&)> cases[] = {
        // Asked to quit, the application closes its windows first: that is a Cancel.
        {"the application is asked to quit", [](CThreadDlg&) { QCoreApplication::quit(); }},
        {"the application's loops end", [](CThreadDlg&) { QCoreApplication::exit(0); }},
        {"another hand accepts the dialog", [](CThreadDlg& d) { d.accept(); }},
        {"another hand hides the dialog", [](CThreadDlg& d) { d.hide(); }},
    };
    for (const auto& [what, end] : cases) {
        SCOPED_TRACE(what);
        GateParam param;
        CThreadDlg dialog(WaitAtTheGate, param, true);
        QTimer::singleShot(400, &dialog, [&dialog, end = end] { end(dialog); });
        EXPECT_EQ(DoModalInTheApplication(dialog), kThreadDlgCancel);
        EXPECT_TRUE(param.IsDone());
        EXPECT_EQ(param.code, 16);
        EXPECT_EQ(param.GetResult(), 0);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A transfer that cannot be cancelled runs to its end, and its answer stands.
TEST(ThreadDlg, LoopEndingBeforeAnUncancellableWorkerIsDoneWaitsForIt) {
    GateParam param;
    CThreadDlg dialog(WaitAtTheGate, param, false);
    std::thread releaser;
    QTimer::singleShot(400, &dialog, [&] {
        // The dialog waits without its loop from here on; the gate opens from elsewhere.
        releaser = std::thread([&param] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            param.release = true;
        });
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(DoModalInTheApplication(dialog), kThreadDlgOk);
    releaser.join();
    EXPECT_TRUE(param.IsDone());
    EXPECT_FALSE(param.IsCancelRequested());
    EXPECT_EQ(param.code, 0);
}

// The loop ending in the half second between the worker's end and the dialog's leaves no wait
// cursor behind and no close pending on a dialog that is gone.
TEST(ThreadDlg, LoopEndingWhileClosingLeavesNoWaitCursor) {
    CThreadParam param;
    auto dialog = std::make_unique<CThreadDlg>(FinishAtOnce, param, true);
    // The loop ends as soon as the closing begins, however late a busy machine gets there.
    QTimer closing;
    bool sawCursor = false;
    QObject::connect(&closing, &QTimer::timeout, qApp, [&] {
        if (QApplication::overrideCursor() == nullptr) return;
        sawCursor = true;
        closing.stop();
        QCoreApplication::exit(0);
    });
    closing.start(5);
    EXPECT_EQ(DoModalInTheApplication(*dialog), kThreadDlgOk);
    EXPECT_TRUE(sawCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dialog.reset();
    // Nothing left to fire on the dialog, nor a cursor to restore later.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < CThreadDlg::kCloseDelayMs + 100) QApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The dialog's owner may delete it while its loop runs: its destructor stops and joins the
// worker, and DoModal touches nothing of it afterwards.
TEST(ThreadDlg, DeletedWhileTheWorkerRunsStopsAndJoinsIt) {
    GateParam param;
    auto owner = std::make_unique<QWidget>();
    QPointer<CThreadDlg> dialog = new CThreadDlg(WaitAtTheGate, param, true, owner.get());
    bool doneWhenGone = false;
    QObject::connect(dialog, &QObject::destroyed, [&] { doneWhenGone = param.IsDone(); });
    QTimer::singleShot(400, qApp, [&] { owner.reset(); });
    EXPECT_EQ(dialog->DoModal(), kThreadDlgCancel);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(doneWhenGone);
    EXPECT_EQ(param.GetDialog(), nullptr);
    EXPECT_EQ(param.code, 16);
}

}  // namespace
}  // namespace pallix
