/*
 * Checks the title and text of the logger error dialog and the decoding of logger texts.
 * ShowThroughTheDesktop queues a script and calls ShowLoggerError; the script copies the texts
 * into a Seen before it clicks OK, so the tests compare strings after the dialog is gone.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "devices/DeviceErrors.h"
#include "devices/ui/LoggerErrorDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/qt/Windows1252.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

struct Seen {
    QString title;
    QString message;
};

// Shows the error dialog for a code the way a device does, and reads it while it is up.
Seen ShowThroughTheDesktop(int code, const QString& screenshot = {}) {
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop(desktop);
    Seen seen;
    // Queued before ShowLoggerError, which runs it during the call, so seen can be captured by
    // reference.
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        seen.title = dialog.windowTitle();
        seen.message =
            dialog.findChild<QLabel*>(QString::number(CLoggerErrorDlg::kIdMessage))->text();
        if (!screenshot.isEmpty()) {
            dialog.show();
            test::SaveScreenshot(dialog, screenshot);
        }
        dialog.findChild<QPushButton*>(QString::number(CLoggerErrorDlg::kIdOk))->click();
        return dialog.result();
    });
    QtDeviceUi ui;
    ScopedDeviceUi useUi(ui);
    ShowLoggerError(code);
    // An empty queue shows that the dialog did come up.
    EXPECT_TRUE(desktop.dialogScripts.empty());
    return seen;
}

TEST(LoggerErrorDlg, ShowsTheCodeInTheTitleAndItsText) {
    for (const int code : {0, 4, 16, 27, 30, 1005}) {
        const Seen seen = ShowThroughTheDesktop(code, code == 4 ? "logger_error_dialog" : "");
        EXPECT_EQ(seen.title, QStringLiteral("Logger Error: (%1)").arg(code));
        EXPECT_EQ(seen.message.toStdString(), GetDeviceErrorText(code)) << code;
    }
    // A device code without a text shows an empty message.
    EXPECT_EQ(ShowThroughTheDesktop(31).message, QString());
}

TEST(QtDeviceUi, TextsFromLoggersAreWindows1252) {
    // In Windows-1252 0x80 is the euro sign and 0x96 an en dash; Latin-1 has control characters
    // there.
    EXPECT_EQ(platform::FromWindows1252("K\xFChlraum \x80 5\x96"),
              QStringLiteral("K\u00FChlraum \u20AC 5\u2013"));
}

}  // namespace
}  // namespace pallix
