// Shared data and export folders, the repair of a missing folder, file-name cleaning and
// the open/save dialog wrapper.
#include <QDir>
#include <QFile>
#include <QLabel>

#include "ShellTestSupport.h"
#include "services/FileOpenSaveDlg.h"
#include "services/ResolveFolderDlg.h"
#include "services/SharedFolders.h"

namespace pallix::test {
namespace {

// Runs each test with a "current" subfolder of Folder() as working directory, so the fallback used
// when no folder is stored has a known value. The working directory belongs to the whole process,
// so the old one is kept for TearDown.
class SharedFoldersTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir(Folder()).mkpath(QStringLiteral("current")));
        QDir::setCurrent(QDir(Folder()).filePath(QStringLiteral("current")));
        // Read back from Qt instead of reusing the path passed in: currentPath() may resolve
        // symbolic links, and the tests compare it character by character.
        current_ = QDir::currentPath();
    }
    void TearDown() override {
        // Left set, this folder would still be the working directory of whatever test runs next in
        // the process.
        QDir::setCurrent(previous_);
        ShellTest::TearDown();
    }
    QString Current() const { return current_; }

  private:
    QString previous_;
    QString current_;
};

// Replacement is one for one: the second case has fourteen listed characters and gives fourteen
// underscores, with no merging of neighbours. Spaces, parentheses, dots and even a tab are not
// listed and stay.
TEST(SanitizeFileNameTest, EveryListedCharacterBecomesAnUnderscore) {
    const std::pair<std::string, std::string> cases[] = {
        {"A/B:C", "A_B_C"},
        {"*?%/;,:<>|=\\\"'", "______________"},
        {"Tank 3 (north) - 12.5 m", "Tank 3 (north) - 12.5 m"},
        {"", ""},
        {"a\tb", "a\tb"},
    };
    for (auto [in, out] : cases) {
        // Each overload gets a copy of its own, so the input stays intact for the second call and
        // for the failure message.
        std::string text = in;
        EXPECT_EQ(SanitizeFileName(text), out) << in;
        QString qtext = QString::fromStdString(in);
        EXPECT_EQ(SanitizeFileName(qtext).toStdString(), out) << in;
    }
    // The lone byte is not valid UTF-8, so only the std::string overload is tried with it. The hex
    // escape ends at the colon; a hex digit there would be read as part of it.
    std::string high = "caf\xe9:1";  // a Windows-1252 byte stays
    EXPECT_EQ(SanitizeFileName(high), "caf\xe9_1");
}

// The input alternates label and pattern, split by bars, and neither a closing "||" nor a single
// "|" yields an empty filter. The pattern goes in parentheses after the label, taking the place of
// any already there, with semicolons turned to spaces. "*.*" becomes "*", since Qt would otherwise
// ask for a dot in the name.
TEST(FileFilterTest, PairsBecomeNameFilters) {
    EXPECT_EQ(
        FilterToNameFilters(QStringLiteral("Logger Datafiles (*.dtf)|*.dtf|All Files "
                                           "(*.*)|*.*||")),
        (QStringList{QStringLiteral("Logger Datafiles (*.dtf)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(FilterToNameFilters(QStringLiteral("Texts|*.txt;*.log|")),
              QStringList{QStringLiteral("Texts (*.txt *.log)")});
}

// The getters hand back the stored text as it is, trailing slash included, and do not check that
// the folder exists. The default, by contrast, has no trailing slash.
TEST_F(SharedFoldersTest, FoldersLiveInCommonAndDefaultToTheCurrentDirectory) {
    EXPECT_EQ(GetDataFolder(), Current());
    EXPECT_EQ(GetExportFolder(), Current());
    SetDataFolder(QStringLiteral("/data/"));
    SetExportFolder(QStringLiteral("/export/"));
    EXPECT_EQ(GetDataFolder(), QStringLiteral("/data/"));
    EXPECT_EQ(Stored().at(QStringLiteral("Common/DataFolder")), QStringLiteral("/data/"));
    EXPECT_EQ(Stored().at(QStringLiteral("Common/ExportFolder")), QStringLiteral("/export/"));
}

TEST_F(SharedFoldersTest, MissingFolderIsCreatedOnRequest) {
    // None of the three levels exists, so creation has to make the parents as well.
    const QString missing = QDir(Folder()).filePath(QStringLiteral("a/b/c"));
    SetDataFolder(missing);
    // Queued before the call because EnsureDataFolder shows the dialog itself and returns only
    // once it is answered. The checks sit inside the script, as the dialog can be inspected only
    // while it is up.
    ui.dialogScripts.push_back([&](QDialog& d) {
        auto& dialog = static_cast<CResolveFolderDlg&>(d);
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("2157"))->text(),
                  QStringLiteral("The folder does not exist!"));
        EXPECT_EQ(dialog.m_Folder, missing);
        return Press(d, CResolveFolderDlg::kIdCreate);
    });
    QString folder;
    EXPECT_TRUE(EnsureDataFolder(folder));
    EXPECT_EQ(folder, missing);
    EXPECT_TRUE(QDir(missing).exists());
}

// Cancelling is not a failure: the call still returns true and gives a usable folder, while the
// setting keeps the missing one.
TEST_F(SharedFoldersTest, CancelFallsBackToTheCurrentDirectory) {
    SetExportFolder(QStringLiteral("/no/such/folder/"));
    ui.dialogScripts.push_back(PressScript(2));
    QString folder;
    EXPECT_TRUE(EnsureExportFolder(folder));
    EXPECT_EQ(folder, Current());
    EXPECT_EQ(GetExportFolder(), QStringLiteral("/no/such/folder/"));  // nothing stored
}

TEST_F(SharedFoldersTest, BrowseCancelledAsksAgainAndFailedCreationSaysSo) {
    // A file where the folder should be: creation fails.
    const QString blocked = QDir(Folder()).filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SetDataFolder(blocked + QStringLiteral("/sub"));
    // SetUp made this folder, so picking it ends the questions.
    const QString picked = QDir(Folder()).filePath(QStringLiteral("current"));
    std::vector<QString> messages;
    // The button is captured by value because the returned script runs after this call has ended;
    // messages is a local of the test and outlives the scripts.
    auto resolve = [&](int button) {
        return [&messages, button](QDialog& d) {
            messages.push_back(d.findChild<QLabel*>(QStringLiteral("2157"))->text());
            return Press(d, button);
        };
    };
    // Five dialogs follow in this order: browse, browser cancelled, create (which fails), browse
    // again, folder picked. Only the three resolve dialogs record a message, and the text changes
    // just after the failed creation.
    ui.dialogScripts.push_back(resolve(CResolveFolderDlg::kIdBrowse));
    // A dialog that was never finished has result 0, which equals QDialog::Rejected.
    ui.dialogScripts.push_back([](QDialog& d) { return d.result(); });  // browser cancelled
    ui.dialogScripts.push_back(resolve(CResolveFolderDlg::kIdCreate));
    ui.dialogScripts.push_back(resolve(CResolveFolderDlg::kIdBrowse));
    ui.dialogScripts.push_back([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(picked);
        return QDialog::Accepted;
    });
    QString folder;
    EXPECT_TRUE(EnsureDataFolder(folder));
    EXPECT_EQ(folder, picked);
    EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("The folder does not exist!"),
                                              QStringLiteral("The folder does not exist!"),
                                              QStringLiteral("Could not create path!")}));
}

// A script that picks name in the dialog's folder and accepts, recording the folder.
ScriptedUi::DialogScript Choose(const QString& name, QString* startFolder,
                                QFileDialog::Options* options = nullptr) {
    // Captured by value, but the pointers still refer to the caller's variables, which must live
    // until the script has run.
    return [=](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        // The folder is noted before selectFile, which may move the dialog elsewhere.
        // absolutePath() gives it without a trailing slash.
        if (startFolder) *startFolder = dialog.directory().absolutePath();
        if (options) *options = dialog.options();
        dialog.selectFile(QDir(dialog.directory()).filePath(name));
        return QDialog::Accepted;
    };
}

TEST_F(SharedFoldersTest, DataFileSaveStartsInTheDataFolderAndStoresTheChoice) {
    QString start;
    QFileDialog::Options options;
    ui.dialogScripts.push_back(Choose(QStringLiteral("Tank 3_north.dtf"), &start, &options));
    QString path = QStringLiteral("Tank 3/north");
    ASSERT_TRUE(DoFileOpenSaveDialog(false, path, QStringLiteral("dtf"),
                                     QStringLiteral("Logger Datafiles (*.dtf)|*.dtf|"), false, true,
                                     kFolderData));
    EXPECT_EQ(start, Current());  // no folder stored yet
    EXPECT_FALSE(options.testFlag(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(path, Current() + QStringLiteral("/Tank 3_north.dtf"));
    // Accepting a save stores the folder of the chosen file, now with a trailing slash.
    EXPECT_EQ(GetDataFolder(), Current() + QStringLiteral("/"));

    // The next one starts there; an export with the no-prompt flag does not ask.
    const QString exports = QDir(Folder()).filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    SetExportFolder(exports + QStringLiteral("/"));
    ui.dialogScripts.push_back(Choose(QStringLiteral("out.txt"), &start, &options));
    path = QStringLiteral("out");
    ASSERT_TRUE(DoFileOpenSaveDialog(false, path, QStringLiteral("txt"),
                                     QStringLiteral("Text Files (*.txt)|*.txt|"), true, true,
                                     kFolderExport));
    // Stored with a slash but reported without one. The data folder set by the first save plays no
    // part, as kFolderExport selects the other setting.
    EXPECT_EQ(start, exports);
    EXPECT_TRUE(options.testFlag(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(path, exports + QStringLiteral("/out.txt"));
    EXPECT_EQ(GetExportFolder(), exports + QStringLiteral("/"));
}

TEST_F(SharedFoldersTest, OpeningStoresNothingAndCancelLeavesThePath) {
    const QString data = QDir(Folder()).filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    SetDataFolder(data);
    QString start;
    ui.dialogScripts.push_back(Choose(QStringLiteral("a.dtf"), &start));
    QString path;
    ASSERT_TRUE(DoFileOpenSaveDialog(true, path, QStringLiteral("dtf"),
                                     QStringLiteral("Logger Datafiles (*.dtf)|*.dtf|"), false, true,
                                     kFolderData));
    EXPECT_EQ(start, data);
    // The file chosen lies in this same folder, yet a store would show: saving appends a slash,
    // and the value here still has none.
    EXPECT_EQ(GetDataFolder(), data);

    // Without the folder setting the dialog starts in the current directory.
    ui.dialogScripts.push_back([&](QDialog& d) {
        start = static_cast<QFileDialog&>(d).directory().absolutePath();
        return QDialog::Rejected;
    });
    path = QStringLiteral("keep me");
    // The data folder is still set at this point, so a start in the current directory shows that
    // kFolderNone ignores it.
    EXPECT_FALSE(DoFileOpenSaveDialog(true, path, QStringLiteral("log"),
                                      QStringLiteral("Readout Log Files (*.log)|*.log|"), false,
                                      false, kFolderNone));
    EXPECT_EQ(start, Current());
    EXPECT_EQ(path, QStringLiteral("keep me"));
}

TEST_F(SharedFoldersTest, Screenshot) {
    CResolveFolderDlg dialog(nullptr);
    dialog.m_Message = QStringLiteral("The folder does not exist!");
    dialog.m_Folder = QStringLiteral("/home/user/Documents/Logger Data/Tank Farm North/2024/");
    // Copies the members into the controls, so it must come after they are set and before the
    // picture is taken.
    dialog.UpdateData(false);
    SaveScreenshot(dialog, QStringLiteral("ResolveFolderDlg"));
}

}  // namespace
}  // namespace pallix::test
