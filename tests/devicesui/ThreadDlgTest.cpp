/*
 * Runs the thread dialog with its real delays against two small workers, one that finishes at once
 * and one that waits at a gate. DoModal blocks the test until the dialog closes, so whatever must
 * happen while it is open is queued beforehand on a single-shot timer, which fires inside the
 * dialog's event loop. The parameter object carries the release and cancel flags to the worker and
 * its result back. What the worker writes is read by the tests only after DoModal has returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <thread>

#include "devices/DeviceUi.h"
#include "devices/ui/ThreadDlg.h"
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

// Must be started with a GateParam, as the cast is not checked at run time. The deadline keeps a
// failing test from hanging: after 20 seconds the worker ends as if it had been released, with
// code 0.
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
    // The flag is read again instead of remembering what ended the loop, so a cancel that arrives
    // together with the release still gives code 16.
    gate.code = gate.IsCancelRequested() ? 16 : 0;
    gate.Finish(gate.code == 0 ? 1 : 0);
    return gate.code == 0 ? 1u : 0u;
}

unsigned FinishAtOnce(CThreadParam* param) {
    param->Finish(1);
    return 1;
}

// Each control has its numeric id, written in decimal, as its object name. An unknown id or a
// widget of another type gives null.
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
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_TRUE(shown);
    EXPECT_EQ(param.GetResult(), 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Offload"));
    EXPECT_EQ(Control<QLabel>(dialog, CThreadDlg::kIdDescription)->text(), dialog.description);
    EXPECT_EQ(Control<QLabel>(dialog, CThreadDlg::kIdStatus)->text(), dialog.status);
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
    // By 700 ms the worker has had time to set the progress and enable Cancel. A failing ASSERT
    // leaves only this lambda, and the worker then waits out its deadline.
    QTimer::singleShot(700, &dialog, [&] {
        EXPECT_EQ(Control<QProgressBar>(dialog, CThreadDlg::kIdProgress)->value(), 40);
        ASSERT_TRUE(cancel->isVisible());
        ASSERT_TRUE(cancel->isEnabled());
        test::SaveScreenshot(dialog, QStringLiteral("thread_dialog"));
        cancel->click();
        // The click only raises the request: the button goes off at once, while the dialog stays
        // up until the worker has finished.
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
    // Never run; it is built only to compare heights with the dialog that has no Cancel button.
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
        // Neither Escape nor close() has raised the cancel flag, so the worker is still waiting
        // and needs this release to end with code 0.
        param.release = true;
    });
    EXPECT_EQ(dialog.DoModal(), kThreadDlgOk);
    EXPECT_FALSE(param.IsCancelRequested());
    EXPECT_EQ(param.code, 0);
}

TEST(ThreadDlg, EscapeCancelsACancellableDialog) {
    GateParam param;
    CThreadDlg dialog(WaitAtTheGate, param, true);
    // The worker is never released here, so code 16 can come only from the Escape key; running
    // into the deadline would give 0.
    QTimer::singleShot(400, &dialog, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
    });
    EXPECT_EQ(dialog.DoModal(), kThreadDlgCancel);
    EXPECT_EQ(param.code, 16);
}

}  // namespace
}  // namespace pallix
