// Dialux's Launch, Readout and Export buttons run their whole sequences from the main
// window against the simulated logger.
#include <QFile>
#include <QFileDialog>
#include <QTest>

#include "tests/applets/ExportDialogs.h"
#include "tests/dialux/windows/DialuxWindows.h"

namespace pallix::applets::dialux::test {
namespace {

class DialuxMainCommandsTest : public DialuxWindowTest {};

// The scripts answer the dialogs in turn: the question about the logging, the file dialog, then
// one that gets a plain 1. The export opens the file the readout saved, so its checks rest on the
// first half having worked.
TEST_F(DialuxMainCommandsTest, ReadoutSavesTheMemoryAndExportWritesItsText) {
    TMain& main = Main();
    main.FDataFolder = Folder().toStdString() + "/";
    const QString path = Folder() + QStringLiteral("/room.dtf");
    // The logger logs: read it while it goes on.
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, main.StopLoggingQueryForm.get());
        return 6;
    });
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(path);
        return platform::kIdOk;
    });
    desktop.dialogScripts.push_back([](QDialog&) { return 1; });
    main.ReadoutButton->click();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_EQ(main.FReadoutPath, path.toStdString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const auto& memory = dialux->Memory().Bytes();
    ASSERT_GT(saved.size(), 400);
    // The comparison takes as many bytes from the start of the logger's memory as the file has.
    // The file may end before the memory does, but must not differ from it in a byte.
    EXPECT_EQ(saved, QByteArray(reinterpret_cast<const char*>(memory.data()), saved.size()));

    hooks->onTurn = [&] {
        // The button is tested as well as the window, so the click waits until the window offers
        // OK.
        if (main.ConfirmationDialog->isVisible() && main.ConfirmationDialog->OKButton->isVisible())
            main.ConfirmationDialog->OKButton->click();
    };
    const QString text = Folder() + QStringLiteral("/room.txt");
    applets::test::ChooseFiles(desktop, path, text);
    main.ExportButton->click();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    QFile exported(text);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = exported.readAll().split('\n');
    EXPECT_EQ(lines[0], QByteArray("Date_Time\tTemp_(F)\tRH_(%)\r"));
    // One heading, twelve records and the empty piece split() leaves after the last line break
    // make 14. Splitting at '\n' alone is also why the heading still ends in '\r'.
    EXPECT_EQ(lines.size(), 12 + 2);
}

TEST_F(DialuxMainCommandsTest, LaunchWritesTheDialogsSettings) {
    TMain& main = Main();
    main.FShowLaunchWarning = false;
    // The logger logs: relaunch it with the dialog.
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, main.AlreadyLaunchedQueryForm.get());
        return 1;
    });
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, main.LaunchDialog.get());
        TLaunchDialog& launch = *main.LaunchDialog;
        launch.LaunchDescriptionEdit->setText(QStringLiteral("Vault"));
        launch.Edit3->setText(QStringLiteral("15"));
        launch.TemperatureCheckBox->setChecked(true);
        // The script stands in for the modal run, so it shows the dialog itself before the click
        // and passes on the result the button leaves.
        dialog.show();
        launch.LaunchButton->click();
        return dialog.result();
    });
    std::string result;
    hooks->onTurn = [&] {
        TMultiLaunchConfirmationDialog& window = *main.MultiLaunchConfirmationDialog;
        if (window.isVisible() && window.OKButton->isVisible()) {
            // Read before the click that dismisses the window.
            result = window.MainLabel->text().toStdString();
            window.OKButton->click();
        }
    };
    main.LaunchButton->click();
    EXPECT_EQ(result, "Logger launched");
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    // 5 is binary 101: bit 0 must be set and bit 2 clear, while the other flags are left open.
    EXPECT_EQ(dialux->StateFlags() & 5, 1);
}

}  // namespace
}  // namespace pallix::applets::dialux::test
