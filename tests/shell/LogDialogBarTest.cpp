// The readout-log bar: creation and its recovery dialog, the rows and what they are bound
// to, switching log files, saving (and failing to), and the commands on the rows.
#include <fcntl.h>
#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <limits>

#include "ShellTestSupport.h"
#include "datamodel/ReadoutLog.h"
#include "platform/FileIO.h"
#include "services/DontAskAgainDlg.h"
#include "services/ListBoxCtrl.h"
#include "services/SharedFolders.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"
#include "shell/LogDialogBar.h"
#include "shell/LogFindDlg.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"

namespace pallix::test {
namespace {

using Bar = CLogDialogBar;
using Bytes = std::vector<std::uint8_t>;

// 2021-03-14 12:00:00 EDT, a Sunday that began in standard time.
constexpr CalTime kNoon = 1615737600;

// A record running one hour from its start with 60 points, and saved an hour after its end: by
// default 12:00 to 13:00, saved at 14:00. The -1 is the Ferrix serial, which the list shows as
// "N/A".
CReadoutJotbook Record(const std::string& path, std::uint32_t serial, std::int32_t deployment = 1,
                       CalTime start = kNoon, const std::string& model = "Vexo Temp") {
    return CReadoutJotbook(path, model, serial, deployment, "Cooler", start, start + 3600, 60, -1,
                           start + 7200);
}

// Copies the records out, so they can be compared as a whole and do not depend on the log staying
// as it is.
std::vector<CReadoutJotbook> Records(const CReadoutLog& log) { return {log.begin(), log.end()}; }

CReadoutLog Log(const std::vector<CReadoutJotbook>& records) {
    CReadoutLog log;
    for (const CReadoutJotbook& record : records) log.AddEntry(record);
    return log;
}

Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

// Reads through a log of its own, so the result is what is on disk and not what a bar holds in
// memory.
std::vector<CReadoutJotbook> ReadLog(const std::string& path) {
    CReadoutLog log;
    EXPECT_TRUE(log.LoadFile(path)) << path;
    return Records(log);
}

// Sets access and modification time to a whole second, which makes differences to a save date
// exact. The ASSERT ends this helper and not the test that called it.
void SetModified(const std::string& path, CalTime when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Returns a script that runs later, when the dialog is up, so the paths are captured by value.
ScriptedUi::DialogScript Pick(const QStringList& paths) {
    return [paths](QDialog& d) {
        // Casting to a reference throws if some other dialog turns up, which fails the test
        // instead of steering the wrong window.
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        if (paths.size() == 1) {
            dialog.selectFile(paths.front());
        } else {
            QStringList quoted;
            // Several files go into the dialog as one text, each name in quotes and separated by
            // spaces, as in "a.dtf" "b.dtf". The quotes keep a path containing a space in one
            // piece.
            for (const QString& path : paths) quoted << '"' + path + '"';
            dialog.selectFile(quoted.join(' '));
        }
        return int(QDialog::Accepted);
    };
}

ScriptedUi::DialogScript Answer(bool yes) {
    return PressScript(yes ? CDontAskAgainDlg::kIdYesButton : CDontAskAgainDlg::kIdNoButton);
}

// Fixture with its own preference tree, temporary folder and time zone. Bars are local to a test,
// so they are destroyed before TearDown, while the preferences and the folder they write to at the
// end still exist.
class LogDialogBarTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        SetApplicationPreferences(&tree);
    }
    void TearDown() override {
        // The application must let go of the tree before the fixture's members are destroyed, or
        // it would keep a pointer to a dead object.
        SetApplicationPreferences(nullptr);
        ShellTest::TearDown();
    }

    std::string File(const std::string& name) const { return dir.File(name); }
    static QString Q(const std::string& path) { return QString::fromStdString(path); }

    // A bar on a log of these records in "readout.log", created.
    std::unique_ptr<Bar> Open(const std::vector<CReadoutJotbook>& records,
                              const std::string& name = "readout.log") {
        // The order counts: the file must exist and the preference must name it before Create,
        // which loads the log from that path. Opening the same name again overwrites the file, so
        // a loop starts each round from known contents.
        EXPECT_TRUE(Log(records).SaveFile(File(name)));
        tree.SetReadoutLogfile(File(name));
        auto bar = std::make_unique<Bar>();
        EXPECT_TRUE(bar->Create());
        return bar;
    }

    // The texts of one column from the top row down, which shows the order of the rows on screen.
    static std::vector<QString> Column(const Bar& bar, int column) {
        std::vector<QString> texts;
        for (int row = 0; row < bar.GetList().GetItemCount(); ++row)
            texts.push_back(bar.GetList().GetItemText(row, column));
        return texts;
    }
    static std::vector<int> Selected(const Bar& bar) {
        std::vector<int> rows;
        const CListBoxCtrl& list = bar.GetList();
        for (int row = list.GetNextSelectedItem(-1); row != -1; row = list.GetNextSelectedItem(row))
            rows.push_back(row);
        return rows;
    }
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const ShownMessage& message : ui.messages) texts.push_back(message.text);
        return texts;
    }
    // Looks in the settings store and not in the tree, to tell a path that was saved from one that
    // was only set. Empty if none was stored.
    std::string StoredLogPath() const {
        const auto stored = Stored();
        const auto it =
            stored.find(Key(CApplicationPreferences::kDefaultSection, "ReadoutLogfile"));
        return it == stored.end() ? std::string() : it->second.toStdString();
    }

    // Pins the zone so that kNoon reads 12:00:00 on whatever machine the test runs.
    TzGuard zone{kEastern};
    CApplicationPreferences tree;
    TempDir dir;
};

TEST_F(LogDialogBarTest, CreateAsksWhatToDoUntilALogLoads) {
    const std::string garbage = File("notes.txt");
    const std::string other = File("other.log");
    // Five bytes of text that do not load as a log, which forces the recovery dialog.
    ASSERT_TRUE(platform::WriteFileAtomically(garbage, Bytes{'h', 'e', 'l', 'l', 'o'}));
    ASSERT_TRUE(Log({Record("/a.dtf", 1), Record("/b.dtf", 2)}).SaveFile(other));
    struct Case {
        std::string path;  // the preference at start
        int button;
        std::string picked;  // in the file dialog that follows
        bool created;
        std::string error;
        int rows;
    };
    const Case cases[] = {
        {"", CLogFindDlg::kIdCreateNew, File("new.log"), true, "Path to logfile not specified!", 0},
        {garbage, CLogFindDlg::kIdBrowse, other, true, "Failure initializing Readout Log!", 2},
        {garbage, CLogFindDlg::kIdQuit, "", false, "Failure initializing Readout Log!", 0},
    };
    // Each round makes a new bar. The dialog queued first is the recovery dialog that Create
    // brings up, and the file dialog is queued behind it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.button));
        tree.SetReadoutLogfile(c.path);
        QString error, shownPath;
        bool quitHasFocus = false;
        // The script runs inside Create below, so it can safely fill the locals of this round by
        // reference.
        ui.dialogScripts.push_back([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Readout Log"));
            error = d.findChild<QLabel*>(QStringLiteral("2156"))->text();
            shownPath = d.findChild<QLabel*>(QStringLiteral("2142"))->text();
            // The controls are found by their numbers as object names. Button "2" is the one that
            // quits, so pressing Enter straight away does not create or replace a log.
            quitHasFocus = d.focusWidget() == d.findChild<QPushButton*>(QStringLiteral("2"));
            // Quitting goes through reject, the same way Escape leaves a dialog, and not through a
            // button press.
            if (c.button == CLogFindDlg::kIdQuit) {
                d.reject();
                return d.result();
            }
            return Press(d, c.button);
        });
        // Quitting leads to no file dialog. A script queued for it would stay behind and fail the
        // check that all were used.
        if (!c.picked.empty()) ui.dialogScripts.push_back(Pick({Q(c.picked)}));
        Bar bar;
        EXPECT_EQ(bar.Create(), c.created);
        EXPECT_TRUE(ui.dialogScripts.empty());
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(shownPath.toStdString(), c.path);
        EXPECT_TRUE(quitHasFocus);
        // When the user quits, the picked path is empty, so both the bar's path and the preference
        // must end up empty, although the preference started out naming the garbage file.
        EXPECT_EQ(bar.GetLogPath().toStdString(), c.picked);
        EXPECT_EQ(tree.GetReadoutLogfile(), c.picked);
        EXPECT_EQ(bar.GetList().GetItemCount(), c.rows);
    }
    // A log without records is a file of four zero bytes, not a file of no length.
    EXPECT_EQ(ReadBytes(File("new.log")), (Bytes{0, 0, 0, 0}));
    // The reason for the failure appears in the recovery dialog itself, so no message box may come
    // on top of it.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LogDialogBarTest, RowsShowTheRecordsNewestFirst) {
    // Start 12:00:00.6, which shows as the second it rounds to.
    const OleDateTime start(OleDateTime::kValid, OleDateTime(kNoon).days + 0.6 / 86400);
    // Deployment and Ferrix serial are both -1 here, and each shows as "N/A".
    const CReadoutJotbook none("/data/one.dtf", "Vexo Temp", 4242, -1, "Cooler", start,
                               kNoon + 3600, 60, -1, kNoon + 7200);
    // Numbers above 2147483647 are shown as signed 32-bit values: 3000000000 less 4294967296 is
    // -1294967296. The points go the same way, one higher.
    const CReadoutJotbook big("/data/two.dtf", "Lurkit", 3000000000u, 7, "Door", kNoon, kNoon,
                              3000000001u, 12, kNoon);
    // The user's four-digit years and 12-hour clock.
    tree.GetDateTimePreferences()->m_YearFormat = 1;
    tree.GetDateTimePreferences()->SetTimeFormat(1);
    // The date settings are made before this, since the rows get their texts while the bar is
    // created.
    auto bar = Open({none, big});
    // The record added last comes first: "two" is the second in the log and fills row 0. The start
    // of "one" at 12:00:00.6 reads 12:00:01.
    const std::vector<std::vector<QString>> expected = {
        {"/data/two.dtf", "Lurkit", "-1294967296", "7", "Door", "03/14/2021 12:00:00 PM",
         "03/14/2021 12:00:00 PM", "-1294967295", "12", "03/14/2021 12:00:00 PM"},
        {"/data/one.dtf", "Vexo Temp", "4242", "N/A", "Cooler", "03/14/2021 12:00:01 PM",
         "03/14/2021 01:00:00 PM", "60", "N/A", "03/14/2021 02:00:00 PM"},
    };
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < Bar::kColumnCount; ++column)
            EXPECT_EQ(bar->GetList().GetItemText(row, column),
                      expected[std::size_t(row)][std::size_t(column)])
                << row << " " << column;
    // A row leads to the full record, not to its displayed text, so the unsigned serial and the
    // fraction of a second are still there.
    EXPECT_EQ(*bar->GetRecord(0), big);
    EXPECT_EQ(*bar->GetRecord(1), none);
}

TEST_F(LogDialogBarTest, AddedRecordIsRowZeroAloneSelectedWhateverTheSort) {
    // No click leaves the list unsorted, one sorts by serial ascending, and two sort it
    // descending.
    const std::vector<int> clicks[] = {{}, {Bar::kColSerial}, {Bar::kColSerial, Bar::kColSerial}};
    for (const std::vector<int>& sort : clicks) {
        SCOPED_TRACE(sort.size());
        // The serials 1, 9 and 5 are chosen so that the 7 added later belongs at the top in
        // neither direction: ascending gives 1, 5, 7, 9 and descending 9, 7, 5, 1. Row 0 can then
        // only come from the insertion itself.
        auto bar = Open({Record("/a.dtf", 1), Record("/b.dtf", 9), Record("/c.dtf", 5)});
        for (int column : sort) bar->OnColumnClick(column);
        // Two rows are selected beforehand, so the test sees that adding a record drops the old
        // selection.
        bar->GetList().SelectItem(1);
        bar->GetList().SelectItem(2);
        const CReadoutJotbook added = Record("/d.dtf", 7);
        bar->AddEntry(added);
        EXPECT_EQ(*bar->GetRecord(0), added);
        EXPECT_EQ(Selected(*bar), std::vector<int>{0});
        // The current row has to move as well as the selection, because the keyboard works from
        // the current row.
        EXPECT_EQ(bar->GetList().currentItem(), bar->GetList().topLevelItem(0));
        // The log appends while the list puts the record on top, so the two orders differ on
        // purpose.
        EXPECT_EQ(Records(bar->GetLog()).back(), added);
        // Only in memory until the log is saved.
        EXPECT_EQ(ReadLog(File("readout.log")).size(), 3u);
        EXPECT_TRUE(bar->SaveLogAtExit());
        EXPECT_EQ(ReadLog(File("readout.log")).back(), added);
    }
}

TEST_F(LogDialogBarTest, HeaderClicksSortAscendingThenDescending) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the fields under test vary. Serial, end date, points and save date are the same in each
    // record.
    auto record = [&](const std::string& path, const std::string& model, std::int32_t deployment,
                      OleDateTime start, std::int32_t ferrix) {
        return CReadoutJotbook(path, model, 1, deployment, "", start, kNoon, 1, ferrix, kNoon);
    };
    const OleDateTime noon(kNoon);
    const OleDateTime later(OleDateTime::kValid, noon.days + 0.4 / 86400);  // shows as noon
    // Four records with a trap each: a start that differs by less than a second, missing numbers
    // held as -1, a date that is valid but not a number, and a date marked invalid.
    auto bar = Open({record("/1", "beta", 5, later, 7), record("/2", "Alpha", -1, noon, -1),
                     record("/3", "gamma", 3, OleDateTime(OleDateTime::kValid, nan), 0),
                     record("/4", "Delta", 0, OleDateTime(OleDateTime::kInvalid, 0), 2)});
    // Rows that compare equal keep the order the previous sort left.
    struct Case {
        int column;
        std::vector<QString> ascending;
        std::vector<QString> descending;
    };
    // The cases depend on their order, since ties keep what the case before left. Model ignores
    // letter case, or "Delta" would come before "beta". After it the rows stand /3, /4, /1, /2,
    // which is why /4 precedes /2 in the deployment tie at 0, in both directions.
    const Case cases[] = {
        {Bar::kColModel, {"/2", "/1", "/4", "/3"}, {"/3", "/4", "/1", "/2"}},
        // "N/A" (/2) counts as 0, as /4 does.
        {Bar::kColDeployment, {"/4", "/2", "/3", "/1"}, {"/1", "/3", "/4", "/2"}},
        // Dates that mean nothing first, then by the records' own values, fractions too.
        {Bar::kColStartDate, {"/3", "/4", "/2", "/1"}, {"/1", "/2", "/3", "/4"}},
        // A file read out with no Ferrix (/2) sorts with serial 0 (/3), not after every Ferrix.
        {Bar::kColFerrixSerial, {"/2", "/3", "/4", "/1"}, {"/1", "/4", "/2", "/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The first click on a column sorts ascending, even though the click before it left
        // another column descending.
        bar->OnColumnClick(c.column);
        EXPECT_EQ(bar->GetSortParam().column, c.column);
        EXPECT_EQ(bar->GetSortParam().ascending, 1);
        EXPECT_EQ(Column(*bar, Bar::kColFilename), c.ascending);
        // A second click on the same column reverses the direction, but tied rows are not reversed
        // with it.
        bar->OnColumnClick(c.column);
        EXPECT_EQ(bar->GetSortParam().ascending, 0);
        EXPECT_EQ(Column(*bar, Bar::kColFilename), c.descending);
    }
    // The log keeps its own order.
    EXPECT_EQ(Records(bar->GetLog()).front().GetPath(), "/1");
}

TEST_F(LogDialogBarTest, DeleteRemovesTheRecordsOfTheSelectedRows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Used twice, as first and as last record, so deleting by value could hit the wrong one.
    const CReadoutJotbook same = Record("/same.dtf", 1);
    const CReadoutJotbook other = Record("/other.dtf", 2);
    // The save date carries 0.37 of a second, which its displayed text cannot show. A record
    // looked up again from the row's text would not match.
    const CReadoutJotbook fraction =
        CReadoutJotbook("/fraction.dtf", "Vexo Temp", 3, 1, "", kNoon, kNoon, 1, -1,
                        OleDateTime(OleDateTime::kValid, OleDateTime(kNoon).days + 0.37 / 86400));
    // Not-a-number compares unequal even to itself, so searching for this record by its date would
    // not find it.
    const CReadoutJotbook undated =
        CReadoutJotbook("/nan.dtf", "Vexo Temp", 4, -1, "", OleDateTime(OleDateTime::kValid, nan),
                        kNoon, 1, -1, OleDateTime(OleDateTime::kValid, nan));
    auto bar = Open({same, fraction, other, undated, same});
    // Sorting makes the row order differ from the log's. The undated record comes first, then the
    // one saved at noon, then the three saved at 14:00 in the order they had: last "same",
    // "other", first "same".
    bar->OnColumnClick(Bar::kColSaveDate);

    // The rows of the second, fourth and fifth records.
    for (int row = 0; row < bar->GetList().GetItemCount(); ++row)
        for (int nth : {1, 3, 4})
            if (bar->GetRecord(row) == &*std::next(bar->GetLog().begin(), nth))
                bar->GetList().SelectItem(row);
    // Rows were matched by the address of their record, which tells the two equal ones apart.
    // Three hits mean that each wanted record belongs to one row; after the sort they are rows 0,
    // 1 and 2.
    ASSERT_EQ(Selected(*bar).size(), 3u);
    // The Delete key asks first; declined, nothing goes.
    ui.dialogScripts.push_back(Answer(false));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key at once, so the question has been asked and answered by the time
    // it returns.
    QCoreApplication::sendEvent(&bar->GetList(), &key);
    EXPECT_TRUE(ui.dialogScripts.empty());
    EXPECT_EQ(bar->GetLog().GetCount(), 5u);
    EXPECT_EQ(bar->GetList().GetItemCount(), 5);

    // The second of two equal records goes, not the first, so the order stays.
    ui.dialogScripts.push_back(Answer(true));
    // The menu command is used here and the Delete key above, and both ask the same question.
    bar->OnDeleteSelected();
    EXPECT_EQ(Records(bar->GetLog()), (std::vector<CReadoutJotbook>{same, other}));
    ASSERT_EQ(bar->GetList().GetItemCount(), 2);
    // Removing records can move the others within the log, so each remaining row must still lead
    // to the record whose name it shows.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(bar->GetList().GetItemText(row, Bar::kColFilename),
                  QString::fromStdString(bar->GetRecord(row)->GetPath()));
    EXPECT_TRUE(bar->SaveLogAtExit());
    EXPECT_EQ(ReadLog(File("readout.log")), (std::vector<CReadoutJotbook>{same, other}));
}

TEST_F(LogDialogBarTest, ClearAllThenClosingLeavesAnEmptyLogFile) {
    auto bar = Open({Record("/a.dtf", 1), Record("/b.dtf", 2)});
    // Declining comes first, while there is still something to lose. The rows must survive it.
    ui.dialogScripts.push_back(Answer(false));
    bar->OnClearAll();
    EXPECT_EQ(bar->GetList().GetItemCount(), 2);
    ui.dialogScripts.push_back(Answer(true));
    bar->OnClearAll();
    EXPECT_EQ(bar->GetList().GetItemCount(), 0);
    EXPECT_TRUE(bar->GetLog().IsEmpty());
    EXPECT_EQ(ReadLog(File("readout.log")).size(), 2u);  // not yet written
    // Destroying the bar saves the log, with no explicit save before it.
    bar.reset();
    // Clearing does not delete the file. It becomes an empty log, which the next start can load
    // without the recovery dialog.
    EXPECT_EQ(ReadBytes(File("readout.log")), (Bytes{0, 0, 0, 0}));
}

TEST_F(LogDialogBarTest, OpenReadoutLogSwitchesOnlyToALog) {
    const std::string notes = File("notes.txt");
    ASSERT_TRUE(platform::WriteFileAtomically(notes, Bytes{'n', 'o', 't', 'e', 's'}));
    ASSERT_TRUE(Log({Record("/x.dtf", 8)}).SaveFile(File("second.log")));
    auto bar = Open({Record("/a.dtf", 1)});
    const CReadoutJotbook added = Record("/b.dtf", 2);
    // Leaves the bar with a record that is not on disk yet, so switching away has something to
    // save.
    bar->AddEntry(added);

    // A file that is not a log is turned down without a message. The bar keeps its path, its rows
    // and the unsaved record, and the chosen file is not written to.
    ui.dialogScripts.push_back(Pick({Q(notes)}));
    bar->OnOpenLog();
    EXPECT_EQ(bar->GetLogPath(), Q(File("readout.log")));
    EXPECT_EQ(tree.GetReadoutLogfile(), File("readout.log"));
    EXPECT_EQ(bar->GetList().GetItemCount(), 2);
    EXPECT_EQ(ReadBytes(notes), (Bytes{'n', 'o', 't', 'e', 's'}));
    EXPECT_TRUE(Messages().empty());

    ui.dialogScripts.push_back(Pick({Q(File("second.log"))}));
    bar->OnOpenLog();
    EXPECT_EQ(bar->GetLogPath(), Q(File("second.log")));
    EXPECT_EQ(tree.GetReadoutLogfile(), File("second.log"));
    // The new path is in the settings store already, while the bar is still open, so it does not
    // depend on a later save of the preferences.
    EXPECT_EQ(StoredLogPath(), File("second.log"));
    EXPECT_EQ(Column(*bar, Bar::kColFilename), std::vector<QString>{"/x.dtf"});
    // The log it left was written to its own file first.
    EXPECT_EQ(ReadLog(File("readout.log")),
              (std::vector<CReadoutJotbook>{Record("/a.dtf", 1), added}));
    // The save on destruction must go to the new path with the new records. Two records in
    // second.log would mean the old log had been written over it.
    bar.reset();
    EXPECT_EQ(ReadLog(File("second.log")).size(), 1u);
}

TEST_F(LogDialogBarTest, PreferenceChangeSwitchesOrPutsTheOldPathBack) {
    const std::string notes = File("notes.txt");
    ASSERT_TRUE(platform::WriteFileAtomically(notes, Bytes{'n', 'o'}));
    ASSERT_TRUE(Log({Record("/x.dtf", 8), Record("/y.dtf", 9)}).SaveFile(File("second.log")));
    auto bar = Open({Record("/a.dtf", 1)});
    struct Case {
        int code;
        std::string path;
        std::string expected;
        int rows;
    };
    // One bar goes through these in turn. A path that does not load is refused, a notice about
    // dates is ignored though the path differs, and only the last case switches.
    const Case cases[] = {
        {kChangeApplication, notes, File("readout.log"), 1},
        {kChangeDateTime, File("second.log"), File("readout.log"), 1},  // not the bar's notice
        {kChangeApplication, File("second.log"), File("second.log"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The preference changes before the notice goes out, because the notice carries just a
        // code and the tree; the bar reads the new path from there.
        tree.SetReadoutLogfile(c.path);
        PreferencesEvents::Instance().PostChange(c.code, &tree);
        // The notice is posted and not delivered on the spot, so the event loop has to run before
        // there is anything to check.
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->GetLogPath().toStdString(), c.expected);
        EXPECT_EQ(bar->GetList().GetItemCount(), c.rows);
        // After the ignored notice the tree still holds second.log, since the bar had no reason to
        // put anything back. The path is therefore compared for application changes alone.
        if (c.code == kChangeApplication) {
            EXPECT_EQ(tree.GetReadoutLogfile(), c.expected);
        }
    }
    // The path put back was saved with the preferences.
    EXPECT_EQ(StoredLogPath(), File("readout.log"));
    // Refusing the file must not cost its contents: had the bar taken the path, its next save
    // would have replaced them.
    EXPECT_EQ(ReadBytes(notes), (Bytes{'n', 'o'}));
}

TEST_F(LogDialogBarTest, ColumnWidthsComeBackAtTheNextStart) {
    const std::pair<const char*, int> defaults[] = {
        {"Filename", 200},    {"Model", 90},       {"S/N", 65},       {"Deployment", 70},
        {"Description", 180}, {"Start Date", 125}, {"End Date", 125}, {"Points", 60},
        {"Ferrix S/N", 70},   {"Save Date", 125},
    };
    {
        // Create is not called, so the columns and their widths have to be ready once the
        // constructor is done.
        Bar bar;
        const CListBoxCtrl& list = bar.GetList();
        ASSERT_EQ(list.GetColumnCount(), Bar::kColumnCount);
        for (int i = 0; i < Bar::kColumnCount; ++i) {
            EXPECT_EQ(list.headerItem()->text(i), QString::fromLatin1(defaults[i].first));
            // At least the listed width; wider where the font needs it.
            EXPECT_GE(list.GetColumnWidth(i), defaults[i].second);
        }
        // One width is made smaller than the default and one larger. Both must survive, so the
        // user's choice is not widened again to fit the heading.
        bar.GetList().SetColumnWidth(Bar::kColModel, 44);
        bar.GetList().SetColumnWidth(Bar::kColSaveDate, 211);
    }
    // The widths are stored under fixed value names, not column titles: the Model column uses
    // "DeviceType". Changing a name would lose the widths users already have.
    EXPECT_EQ(Stored().at(Key("LogDialogBar", "DeviceType")), QStringLiteral("44"));
    EXPECT_EQ(Stored().at(Key("LogDialogBar", "SaveDateColWidth")), QStringLiteral("211"));
    Bar next;
    EXPECT_EQ(next.GetList().GetColumnWidth(Bar::kColModel), 44);
    EXPECT_EQ(next.GetList().GetColumnWidth(Bar::kColSaveDate), 211);
    EXPECT_EQ(next.GetList().GetColumnWidth(Bar::kColFilename), 200);
}

// Without widths of the user's, no heading is cut, nor a date in the display format.
TEST_F(LogDialogBarTest, TheDefaultWidthsShowEveryHeadingAndDateWhole) {
    // Four-digit years and the 12-hour clock make the widest dates.
    tree.GetDateTimePreferences()->m_YearFormat = 1;
    tree.GetDateTimePreferences()->SetTimeFormat(1);
    // 300 days and 10 hours after kNoon falls in standard time, so the start reads 01/08/2022
    // 09:00:00 PM, and the end and save dates follow at 10 and 11 PM.
    auto bar = Open({Record("/a.dtf", 1, -1, kNoon + 86400 * 300 + 3600 * 10)});
    const CListBoxCtrl& list = bar->GetList();
    const QHeaderView& header = *list.header();
    for (int i = 0; i < Bar::kColumnCount; ++i) {
        const QString title = list.headerItem()->text(i);
        SCOPED_TRACE(title.toStdString());
        EXPECT_GE(list.GetColumnWidth(i), header.fontMetrics().horizontalAdvance(title));
        // The size hint adds the header's own margins to the title, so it asks for more than the
        // bare text width checked above.
        EXPECT_GE(list.GetColumnWidth(i), header.sectionSizeHint(i));
    }
    for (int column : {Bar::kColStartDate, Bar::kColEndDate, Bar::kColSaveDate}) {
        const QString date = list.GetItemText(0, column);
        SCOPED_TRACE(date.toStdString());
        // A cell gives its text 4 pixels less than the column width, and a text exactly as wide as
        // that room is already shortened. Hence strictly greater.
        EXPECT_GT(list.GetColumnWidth(column) - 4, list.fontMetrics().horizontalAdvance(date));
    }
}

TEST_F(LogDialogBarTest, OpenSelectedAsksWhenTheFileChangedMoreThanFiveSeconds) {
    const std::string data = File("cooler.dtf");
    ASSERT_TRUE(platform::WriteFileAtomically(data, Bytes{1, 2, 3}));
    // The file's time stays fixed at noon for the whole test, and the cases move the record's save
    // date around it.
    SetModified(data, kNoon);
    struct Case {
        CalTime saved;
        bool answer;  // when asked
        bool asked;
        bool opened;
    };
    // Five seconds either way pass without a question and six do not, so an older file is
    // questioned just like a newer one. The last case answers yes, and the file opens in spite of
    // the difference.
    const Case cases[] = {
        {kNoon + 5, false, false, true}, {kNoon - 5, false, false, true},
        {kNoon + 6, false, true, false}, {kNoon - 6, false, true, false},
        {kNoon + 6, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved - kNoon);
        CReadoutJotbook record = Record(data, 1);
        record.SetSaveDate(c.saved);
        auto bar = Open({record});
        std::vector<QString> opened;
        // Stands in for opening the datafile and notes the path, so the test can tell an opened
        // file from one that was held back.
        bar->SetOpenDatafile([&](const QString& path) {
            opened.push_back(path);
            return true;
        });
        QString question;
        if (c.asked) {
            // Reads the question before answering it, then hands over to the ordinary answer
            // script to press the button.
            ui.dialogScripts.push_back([&](QDialog& d) {
                question = d.findChild<QLabel*>(QStringLiteral("10145"))->text();
                return Answer(c.answer)(d);
            });
        }
        bar->GetList().SelectItem(0);
        bar->OnOpenSelected();
        // Checked for each case: a script still queued would mean that the expected question did
        // not come.
        EXPECT_TRUE(ui.dialogScripts.empty());
        EXPECT_EQ(!question.isEmpty(), c.asked);
        EXPECT_EQ(opened, c.opened ? std::vector<QString>{Q(data)} : std::vector<QString>{});
        if (c.asked) {
            EXPECT_EQ(question, QStringLiteral(
                                    "Warning: The file you are accessing has been modified since "
                                    "it was saved, the data displayed in the log may be invalid!"));
        }
    }
}

// The difference is cut to whole seconds toward zero, on either side of the save date.
TEST_F(LogDialogBarTest, OpenSelectedCutsTheDifferenceToWholeSecondsTowardZero) {
    const std::string data = File("cooler.dtf");
    ASSERT_TRUE(platform::WriteFileAtomically(data, Bytes{1, 2, 3}));
    SetModified(data, kNoon);
    const OleDateTime modified(kNoon);
    struct Case {
        double seconds;  // from the save date to the file's modification
        bool asked;
    };
    // 5.99 is cut to 5 and opens, 6.0 asks, and -5.99 is cut to -5 and opens. Rounding to the
    // nearest second would already ask at 5.5.
    const Case cases[] = {
        {5.0, false}, {5.4, false},  {5.5, false},     {5.99, false},     {6.0, true},
        {6.5, true},  {-5.5, false}, {-5.99, false},   {-6.0, true},      {-6.01, true},
        {0.0, false}, {-0.4, false}, {5.99999, false}, {-5.99999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CReadoutJotbook record = Record(data, 1);
        // A positive value puts the save date before the file's time. Dates are counted in days as
        // doubles, which at this size step by about 0.6 microseconds, so 6.0 may come back a hair
        // short of 6 and must still ask, while 5.99999 must not be rounded up to it.
        record.SetSaveDate(OleDateTime(OleDateTime::kValid, modified.days - c.seconds / 86400.0));
        auto bar = Open({record});
        int opened = 0;
        bar->SetOpenDatafile([&](const QString&) { return ++opened > 0; });
        if (c.asked) ui.dialogScripts.push_back(Answer(false));
        // The counter runs on over all cases, so only its growth during this one says whether a
        // dialog appeared.
        const int before = ui.dialogsRun;
        bar->GetList().SelectItem(0);
        bar->OnOpenSelected();
        EXPECT_TRUE(ui.dialogScripts.empty());
        EXPECT_EQ(ui.dialogsRun - before, c.asked ? 1 : 0);
        EXPECT_EQ(opened, c.asked ? 0 : 1);
        // Drops an answer that was not used, so a failed case cannot feed its script to the next
        // one.
        ui.dialogScripts.clear();
    }
}

TEST_F(LogDialogBarTest, OpenSelectedReportsAMissingFileAndGoesOn) {
    const std::string data = File("here.dtf");
    ASSERT_TRUE(platform::WriteFileAtomically(data, Bytes{1}));
    SetModified(data, kNoon);
    CReadoutJotbook here = Record(data, 1);
    // Matches the file's time exactly, which keeps the question about a changed file out of this
    // test.
    here.SetSaveDate(kNoon);
    // The missing file is added last and so stands in row 0, above the one that exists. The bar
    // meets the failure first and has to carry on past it.
    auto bar = Open({here, Record(File("gone.dtf"), 2)});
    std::vector<QString> opened;
    bar->SetOpenDatafile([&](const QString& path) {
        opened.push_back(path);
        return true;
    });
    bar->GetList().SelectAll();
    bar->OnOpenSelected();
    EXPECT_EQ(Messages(), std::vector<QString>{"File not found:\n\n" + Q(File("gone.dtf"))});
    EXPECT_EQ(opened, std::vector<QString>{Q(data)});

    // Without an opener nothing opens, and nothing fails.
    Bar plain;
    plain.GetList().SelectAll();
    plain.OnOpenSelected();
}

TEST_F(LogDialogBarTest, DroppedFilesGoOnPastOneThatCannotBeReadButInsertionStops) {
    // Writes a small readable data file with the given serial and three samples. The fixed
    // modification time serves the check of the save date below.
    auto write = [&](const std::string& name, std::uint32_t serial) {
        const std::string path = File(name);
        EXPECT_TRUE(platform::WriteFileAtomically(
            path, ClassicImage(1).Serial(serial).StoredInterval(120).Samples({5, 6, 7}).Build()));
        SetModified(path, kNoon);
        return Q(path);
    };
    // The unreadable file sits between two good ones, so stopping at it and going on past it give
    // different rows.
    const QStringList files = {write("first.dtf", 11), Q(File("broken.dtf")),
                               write("third.dtf", 33)};
    ASSERT_TRUE(platform::WriteFileAtomically(File("broken.dtf"), Bytes{1, 2, 3}));
    const QString unreadable = QStringLiteral("Failure initializing datafile object!");

    auto bar = Open({});
    bar->OnDropFiles(files);
    EXPECT_EQ(Messages(), std::vector<QString>{unreadable});
    // Each file goes in on top as it is read, so the third stands above the first, and the broken
    // one leaves no row.
    EXPECT_EQ(Column(*bar, Bar::kColSerial), (std::vector<QString>{"33", "11"}));
    // The save date of a dropped file is its modification time, which is why opening it later
    // raises no question.
    EXPECT_EQ(bar->GetRecord(0)->GetSaveDate(), OleDateTime(kNoon));

    ui.messages.clear();
    auto inserting = Open({}, "other.log");
    QString folder;
    ui.dialogScripts.push_back([&](QDialog& d) {
        folder = static_cast<QFileDialog&>(d).directory().absolutePath();
        return Pick(files)(d);
    });
    // Set before the command runs, because the file dialog starts in the data folder and the
    // script reads its directory.
    SetDataFolder(Q(dir.path()));
    inserting->OnInsertEntries();
    EXPECT_EQ(folder, Q(dir.path()));
    EXPECT_EQ(Messages(), std::vector<QString>{unreadable});
    // The same three files give one row here: insertion ends at the broken file and the third is
    // not added. The first one stays, so nothing is rolled back.
    EXPECT_EQ(Column(*inserting, Bar::kColSerial), std::vector<QString>{"11"});
}

TEST_F(LogDialogBarTest, FailedSaveIsReportedAndLeavesTheOldFile) {
    const CReadoutJotbook kept = Record("/kept.dtf", 1);
    // The save fails once through an explicit call and once through the destructor alone. Both
    // must report it and spare the old file.
    for (const bool explicitSave : {true, false}) {
        SCOPED_TRACE(explicitSave);
        ui.messages.clear();
        auto bar = Open({kept});
        const Bytes before = ReadBytes(File("readout.log"));
        bar->AddEntry(Record("/new.dtf", 2));
        {
            // No file may grow past 8 bytes while this guard lives, which the log with its two
            // records exceeds. The bar is destroyed inside the scope so that its last save meets
            // the limit too, and the limit is gone before the next round writes its log.
            FileSizeLimit limit(8);
            if (explicitSave) {
                EXPECT_FALSE(bar->SaveLogAtExit());
            }
            bar.reset();
        }
        // Exactly one message, also in the round where the explicit save had failed before the bar
        // was destroyed. The user is not told twice.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].text.startsWith("Cannot write " + Q(File("readout.log"))))
            << ui.messages[0].text.toStdString();
        EXPECT_EQ(ReadBytes(File("readout.log")), before);
        // The log is the only entry in the folder, so the failed write left no temporary file
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

TEST_F(LogDialogBarTest, SwitchingAwayFromALogThatCannotBeSavedKeepsItsRecords) {
    ASSERT_TRUE(Log({Record("/x.dtf", 8)}).SaveFile(File("second.log")));
    auto bar = Open({Record("/a.dtf", 1)});
    bar->AddEntry(Record("/b.dtf", 2));
    std::filesystem::remove(File("readout.log"));
    std::filesystem::create_directory(File("readout.log"));  // nothing can replace it now
    tree.SetReadoutLogfile(File("second.log"));
    // Calls the handler directly, so no event loop is needed here, unlike with a posted notice.
    bar->OnPreferencesChanged(kChangeApplication, &tree);
    // The save of the old log fails and is reported, and the switch is called off. Going ahead
    // would have thrown away the record that exists only in memory.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(bar->GetLogPath(), Q(File("readout.log")));
    EXPECT_EQ(tree.GetReadoutLogfile(), File("readout.log"));
    EXPECT_EQ(bar->GetLog().GetCount(), 2u);
    // Clears the way for the save that follows. Removing a directory fails unless it is empty, so
    // this also requires that the failed save put nothing inside.
    std::filesystem::remove(File("readout.log"));
    bar.reset();
    // Both records reach the file once the obstacle is gone, so the bar had kept its unsaved state
    // through the failed switch.
    EXPECT_EQ(ReadLog(File("readout.log")).size(), 2u);
}

TEST_F(LogDialogBarTest, ExportWritesTheListingAndOpensIt) {
    tree.GetDateTimePreferences()->m_YearFormat = 1;
    tree.GetDateTimePreferences()->SetTimeFormat(1);
    // The serial has seven digits on purpose: the listing has room for six and shows 123456.
    auto bar = Open({Record("/a.dtf", 1234567, -1)});
    const QString listing = Q(File("log.txt"));
    ui.dialogScripts.push_back([&](QDialog& d) {
        // The dialog is told not to ask about overwriting an existing file. The option is checked
        // before the pick, while the dialog is still open.
        EXPECT_TRUE(static_cast<QFileDialog&>(d).testOption(QFileDialog::DontConfirmOverwrite));
        return Pick({listing})(d);
    });
    bar->OnExportLog();
    EXPECT_EQ(ui.opened, std::vector<QString>{listing});
    const Bytes text = ReadBytes(listing.toStdString());
    const std::string written(text.begin(), text.end());
    // Lines end in a carriage return and a line feed on every platform.
    EXPECT_NE(written.find("/a.dtf\r\n"), std::string::npos) << written;
    // Two-digit years and the 24-hour clock, whatever the user's choice.
    EXPECT_NE(written.find(" 123456 Cooler"), std::string::npos) << written;
    EXPECT_NE(written.find(" 03/14/21 12:00:00  "), std::string::npos) << written;

    // The folder "missing" does not exist, so the listing cannot be created.
    ui.dialogScripts.push_back(Pick({Q(File("missing/log.txt"))}));
    bar->OnExportLog();
    EXPECT_EQ(Messages(), std::vector<QString>{"Error exporting log"});
    // Still the one from the first export: after a failure nothing is opened.
    EXPECT_EQ(ui.opened.size(), 1u);
}

TEST_F(LogDialogBarTest, WithoutAViewerTheExportSaysWhereTheListingIs) {
    auto bar = Open({Record("/a.dtf", 1234567)});
    const QString listing = Q(File("log.txt"));
    // Makes the attempt to show the file fail, though the export itself succeeds.
    ui.openSucceeds = false;
    ui.dialogScripts.push_back(Pick({listing}));
    bar->OnExportLog();
    EXPECT_EQ(ui.opened, std::vector<QString>{listing});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The file was written to\n\n" + listing +
                                       "\n\nbut no program was found to show it.");
    // The export worked and just the viewer is lacking, so the message informs and does not report
    // an error.
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_NE(ReadBytes(listing.toStdString()).size(), 0u);
}

TEST_F(LogDialogBarTest, CommandsAndTheContextMenu) {
    Bar bar;
    const std::pair<int, const char*> commands[] = {
        {32821, "Open &Readout Log"},        {40021, "&Export Readout Log"},
        {40020, "&Open Selected Entries"},   {32819, "&Insert Log Entries"},
        {32817, "&Delete Selected Entries"}, {32820, "&Clear All Entries"},
    };
    for (const auto& [id, text] : commands) {
        QAction* action = bar.GetAction(id);
        ASSERT_NE(action, nullptr) << id;
        // The action carries its own command number as data, and the menu check below identifies
        // its entries by it.
        EXPECT_EQ(action->data().toInt(), id);
        EXPECT_EQ(action->text(), QString::fromLatin1(text));
    }
    // A number that belongs to no command gives null, so callers can ask without knowing
    // beforehand.
    EXPECT_EQ(bar.GetAction(Bar::kIdBar), nullptr);

    const std::unique_ptr<QMenu> menu = bar.CreateContextMenu();
    std::vector<int> ids;
    // Separators have no command number and are noted as 0, so the list below fixes the grouping
    // as well as the order.
    for (const QAction* action : menu->actions())
        ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{32821, 40021, 0, 40020, 32819, 32817, 0, 32820}));
    EXPECT_EQ(bar.objectName(), QStringLiteral("LogDialogBar"));
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Readout Log"));
    // The menu is never popped up, so it has to be given its full size before the picture is
    // taken.
    menu->adjustSize();
    SaveImage(menu->grab().toImage(), QStringLiteral("LogDialogBar_menu"));
}

TEST_F(LogDialogBarTest, Pictures) {
    QMainWindow frame;
    frame.resize(900, 260);
    frame.setCentralWidget(new QWidget(&frame));
    // The first path is longer than its column, so the picture shows a shortened cell next to a
    // whole one.
    ASSERT_TRUE(Log({Record("/home/user/Documents/Pallix/Data/a-very-long-folder-name/cooler.dtf",
                            4242, -1),
                     Record("/data/freezer.dtf", 77, 3, kNoon + 86400, "Lurkit")})
                    .SaveFile(File("readout.log")));
    tree.SetReadoutLogfile(File("readout.log"));
    // The frame is the parent and deletes the bar. That happens at the end of the test, before the
    // fixture takes the preferences away.
    auto* bar = new Bar(&frame);
    // With a frame passed in, Create also docks the bar, at the bottom as the next check expects.
    ASSERT_TRUE(bar->Create(&frame));
    EXPECT_EQ(frame.dockWidgetArea(bar), Qt::BottomDockWidgetArea);
    // Row 1 is the first record, the one with the long path, since the newest stands on top.
    bar->GetList().SelectItem(1);
    frame.show();
    SaveScreenshot(frame, QStringLiteral("LogDialogBar"));

    CLogFindDlg find;
    find.m_Error = QStringLiteral("Failure initializing Readout Log!");
    find.m_Path = QStringLiteral("/home/user/.config/Pallix Pro 4.3.1.1/Readout.log");
    // The dialog is pictured without being run, so its initialization is called by hand. The error
    // and path are set before it, as it is what brings them into the controls.
    find.OnInitDialog();
    SaveScreenshot(find, QStringLiteral("LogFindDlg"));
}

}  // namespace
}  // namespace pallix::test
