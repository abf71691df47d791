// The multichannel archive list: one row per archive read, in the device array's order
// with gaps where a readout failed, the header from the first archive there is, copies
// that outlive the device, and the selected rows opened through the application's hook.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <stdexcept>

#include "datamodel/ByteOrder.h"
#include "datamodel/LoggerDatafile.h"
#include "devices/ui/M41ArchiveDlg.h"
#include "platform/qt/SettingsStore.h"
#include "services/ListBoxCtrl.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using Dlg = CM41ArchiveDlg;
using platform::CalTime;
using test::PlusImage;

// Reads the time as wall clock in the zone then in force. The tests declare their Rig, whose
// TzGuard sets Eastern time, before they build a Readout or call this, and the expected texts
// depend on that order.
CalTime Local(int y, int mo, int d, int h, int mi, int s) {
    return MakeTimeYMDHMSAutoDst(y, mo, d, h, mi, s);
}

// Stores the launch as a 32-bit count of seconds from GetLoggerEpochAt(start) and returns the
// image by value, so callers can chain the deployment, interval and records onto it.
PlusImage Launched(CalTime start) {
    PlusImage image(0);
    image.Serial(5150).Model("M41 Pro");
    image.LaunchSeconds(static_cast<std::uint32_t>(start - GetLoggerEpochAt(start)));
    return image;
}

// Uses EXPECT_TRUE because an ASSERT needs a function returning void. Bytes that do not parse are
// recorded as a test failure, and the object is still returned.
std::unique_ptr<CLoggerDatafile> Datafile(const PlusImage& image) {
    auto datafile = std::make_unique<CLoggerDatafile>();
    EXPECT_TRUE(datafile->SetFromBytes(image.Build()));
    return datafile;
}

// A readout from archive number 4 down: the newest at position 0 failed, and so did
// position 3.
class Readout {
  public:
    Readout() {
        const CalTime start = Local(2024, 1, 15, 10, 0, 0);
        // Three records 5 s apart.
        files.push_back(nullptr);
        // Interval counts half-seconds, so 10 gives the 5 s spacing and the three records end 10 s
        // after the launch.
        files.push_back(
            Datafile(Launched(start)
                         .Deployment(12)
                         .Interval(10)
                         .Description("North wall")
                         .Records({{90, 90, 90, 90}, {91, 91, 91, 91}, {92, 92, 92, 92}})));
        // Wrapped once with one record over, 1.5 s apart: the first record kept lies on a
        // half second.
        files.push_back(Datafile(
            Launched(start - 86400).Deployment(11).Interval(3).Description("Attic").Wrapped(1, 1)));
        files.push_back(nullptr);
        // Launched and read before it logged anything.
        files.push_back(Datafile(Launched(start - 7 * 86400).Deployment(9)));
        // A failed readout gives a null pointer here as well, so positions in array match those in
        // files: 1, 2 and 4 hold archives, 0 and 3 are gaps.
        for (const auto& file : files) array.push_back(file.get());
    }
    // Owns the data files. The pointers in array are borrowed from it and dangle once the Readout
    // is destroyed.
    std::vector<std::unique_ptr<CLoggerDatafile>> files;
    std::vector<CLoggerDatafile*> array;
};

// Walks the column constants as consecutive numbers from deployment to description, so a new
// column between them adds a cell to each expected row.
QStringList Row(const Dlg& dialog, int row) {
    QStringList cells;
    for (int column = Dlg::kColDeployment; column <= Dlg::kColDescription; ++column)
        cells << dialog.GetList()->GetItemText(row, column);
    return cells;
}

// A data file the hook was given: the bytes it holds and the name proposed.
struct Opened {
    // Kept to compare identity with the dialog's archives; the bytes beside it are taken at the
    // moment of the call.
    const CLoggerDatafile* datafile;
    std::vector<std::uint8_t> bytes;
    QString name;
};

// The member order matters: the time zone and the scripted desktop are in place before the dialog
// is constructed and outlive it. The hook captures this, so a Rig has to stay where it was built.
struct Rig {
    Rig() {
        dialog.SetNow([] { return Local(2024, 1, 15, 10, 0, 0); });
        dialog.SetOpenHook([this](CLoggerDatafile& datafile, const QString& name) {
            opened.push_back({&datafile, datafile.GetRawBytes(), name});
            // The call is recorded before this check, so the failing one is counted too: failAt 1
            // throws on the first file. The default 0 never matches, as opened then holds at least
            // one entry.
            if (opened.size() == failAt) throw std::runtime_error("no room");
        });
    }
    test::TzGuard tz{test::kEastern};
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    Dlg dialog;
    std::vector<Opened> opened;
    std::size_t failAt = 0;
};

TEST(M41ArchiveDlg, ListsTheArchivesReadInTheArraysOrder) {
    Rig rig;
    // Filled before the Readout goes, with an empty entry for each gap, so the index is the array
    // position and the copies can be compared later.
    std::vector<std::vector<std::uint8_t>> bytes;
    {
        Readout readout;
        for (const auto& file : readout.files)
            bytes.push_back(file ? file->GetRawBytes() : std::vector<std::uint8_t>{});
        rig.dialog.SetArchives(readout.array);
    }
    // The device and its files are gone; the dialog's copies remain.
    Dlg& dialog = rig.dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vexo Pro Archives"));
    EXPECT_EQ(dialog.m_ModelName, QStringLiteral("M41 Pro"));
    EXPECT_EQ(dialog.m_SerialNumber, QStringLiteral("Serial Number: 5150"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("203"))->text(),
              QStringLiteral("Serial Number: 5150"));
    ASSERT_EQ(dialog.GetList()->GetItemCount(), 3);
    EXPECT_EQ(Row(dialog, 0),
              (QStringList{"12", "01/15/24 10:00:00.0", "01/15/24 10:00:10.0", "3", "North wall"}));
    // 1985 records of four bytes fill 8K; the oldest kept is the second logged.
    EXPECT_EQ(Row(dialog, 1),
              (QStringList{"11", "01/14/24 10:00:01.5", "01/14/24 10:49:37.5", "1985", "Attic"}));
    // An archive without records shows its launch time as both start and end.
    EXPECT_EQ(Row(dialog, 2),
              (QStringList{"9", "01/08/24 10:00:00.0", "01/08/24 10:00:00.0", "0", ""}));
    // Each row shows its own archive, whose position in the array is kept.
    ASSERT_EQ(dialog.GetArchiveCount(), 5);
    // Row numbers skip the gaps: with positions 0 and 3 null, rows 0, 1 and 2 belong to positions
    // 1, 2 and 4.
    for (const auto& [row, position] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 4}}) {
        SCOPED_TRACE(row);
        ASSERT_NE(dialog.GetRowDatafile(row), nullptr);
        // Compares pointers, not contents: a row has to refer to the same copy that its array
        // position gives.
        EXPECT_EQ(dialog.GetRowDatafile(row), dialog.GetArchive(position));
        EXPECT_EQ(dialog.GetRowDatafile(row)->GetRawBytes(), bytes[position]);
    }
    EXPECT_EQ(dialog.GetArchive(0), nullptr);
    EXPECT_EQ(dialog.GetArchive(3), nullptr);
    dialog.GetList()->SelectItem(1);
    dialog.show();
    test::SaveScreenshot(dialog, QStringLiteral("m41_archive_dialog"));
    dialog.hide();
}

// Replacing the list drops the rows but not the copies behind them. Three archives from the first
// readout and one from the second make the four kept; null entries add nothing.
TEST(M41ArchiveDlg, TheNextReadoutReplacesTheListAndItsHeader) {
    Rig rig;
    Readout first;
    rig.dialog.SetArchives(first.array);
    // Another logger, whose newest archive failed.
    const auto other = Datafile(Launched(Local(2024, 2, 1, 8, 0, 0)).Serial(777).Model("M41 Lite"));
    // The null at position 0 makes the header come from position 1, the first archive present.
    rig.dialog.SetArchives({nullptr, other.get()});
    EXPECT_EQ(rig.dialog.m_ModelName, QStringLiteral("M41 Lite"));
    EXPECT_EQ(rig.dialog.m_SerialNumber, QStringLiteral("Serial Number: 777"));
    ASSERT_EQ(rig.dialog.GetList()->GetItemCount(), 1);
    EXPECT_EQ(rig.dialog.GetRowDatafile(0)->GetRawBytes(), other->GetRawBytes());
    // The earlier copies stay with the dialog until it goes.
    EXPECT_EQ(rig.dialog.GetKeptCount(), 4u);

    // Without any archive read nothing names a logger.
    rig.dialog.SetArchives({nullptr, nullptr});
    EXPECT_EQ(rig.dialog.m_ModelName, QString());
    EXPECT_EQ(rig.dialog.m_SerialNumber, QString());
    EXPECT_EQ(rig.dialog.GetList()->GetItemCount(), 0);
}

TEST(M41ArchiveDlg, OpensTheSelectedRowsThroughTheApplication) {
    // The name proposed for an archive without a description. Its date is the Rig's pinned now, 15
    // January, not that archive's launch on 8 January.
    const QString unnamed = QStringLiteral("DeviceNum 5150  -  SaveDate 01_15_24 10_00_00");
    struct Case {
        const char* name;
        std::function<void(Dlg&)> open;
    };
    const Case cases[] = {
        {"the menu's command",
         [](Dlg& dialog) {
             QAction& open = *dialog.GetOpenAction();
             EXPECT_EQ(open.text(), QStringLiteral("&Open Selected Files"));
             EXPECT_EQ(open.data().toInt(), Dlg::kIdOpenSelected);
             open.trigger();
         }},
        {"a double-click",
         [](Dlg& dialog) {
             CListBoxCtrl& list = *dialog.GetList();
             // Emits the Qt signal directly in place of a mouse event. Row 2 is clicked, yet both
             // selected rows are expected to open.
             emit list.itemDoubleClicked(list.topLevelItem(2), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Readout readout;
        rig.dialog.SetArchives(readout.array);
        // Selected in reverse on purpose: the files must still open in row order, row 0 before row
        // 2.
        rig.dialog.GetList()->SelectItem(2);
        rig.dialog.GetList()->SelectItem(0);
        c.open(rig.dialog);
        ASSERT_EQ(rig.opened.size(), 2u);
        // The hook receives the dialog's own copy, so the pointer equals GetArchive for positions
        // 1 and 4, the archives behind rows 0 and 2.
        EXPECT_EQ(rig.opened[0].datafile, rig.dialog.GetArchive(1));
        EXPECT_EQ(rig.opened[0].bytes, readout.files[1]->GetRawBytes());
        EXPECT_EQ(rig.opened[0].name, QStringLiteral("North wall"));
        EXPECT_EQ(rig.opened[1].datafile, rig.dialog.GetArchive(4));
        EXPECT_EQ(rig.opened[1].bytes, readout.files[4]->GetRawBytes());
        EXPECT_EQ(rig.opened[1].name, unnamed);
        EXPECT_TRUE(rig.desktop.messages.empty());
        // Opening keeps the row: the same archive opens again.
        rig.opened.clear();
        rig.dialog.OpenSelectedFiles();
        EXPECT_EQ(rig.opened.size(), 2u);
    }
}

// All three rows are selected and the hook throws on the first. One recorded call shows that the
// other two are not tried, and the message is a general one without the exception's text.
TEST(M41ArchiveDlg, AFailureStopsOpeningTheSelection) {
    Rig rig;
    Readout readout;
    rig.dialog.SetArchives(readout.array);
    rig.dialog.GetList()->SelectAll();
    rig.failAt = 1;
    rig.dialog.OpenSelectedFiles();
    EXPECT_EQ(rig.opened.size(), 1u);
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text, QStringLiteral("Failure opening selected archives!"));
    EXPECT_EQ(rig.desktop.messages[0].buttons, platform::MessageButtons::Ok);
}

TEST(M41ArchiveDlg, ClosingOnlyHidesItAndItsPlaceIsKept) {
    test::TempDir folder;
    // The store is set before the dialog exists and read after the inner block has destroyed it.
    // The folder is declared first so that the settings path lasts throughout.
    platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
        QString::fromStdString(folder.File("settings")), platform::SettingsStore::kPallixKey));
    {
        // Declared before the Rig so that it is destroyed after it. A Qt parent deletes the
        // children it still has, and the dialog is a member of the Rig, not a heap object.
        QMainWindow frame;
        frame.setGeometry(100, 100, 900, 700);
        Rig rig;
        Readout readout;
        ASSERT_TRUE(rig.dialog.Create(&frame));
        EXPECT_EQ(rig.dialog.parentWidget(), &frame);
        // Having a parent does not embed it: the dialog remains a top-level window with a place of
        // its own.
        EXPECT_TRUE(rig.dialog.isWindow());
        EXPECT_TRUE(rig.dialog.isHidden());
        rig.dialog.SetArchives(readout.array);
        rig.dialog.show();
        rig.dialog.move(140, 160);
        rig.dialog.reject();
        EXPECT_TRUE(rig.dialog.isHidden());
        EXPECT_EQ(rig.dialog.GetList()->GetItemCount(), 3);
        rig.dialog.show();
        EXPECT_TRUE(rig.dialog.isVisible());
        rig.dialog.hide();
    }
    const platform::SettingsStore& store = platform::SettingsStore::Profile();
    // The default of -1 differs from the position moved to, so a missing entry fails the test.
    EXPECT_EQ(store.GetProfileInt("M41ArchiveDlg\\WndPos", "x", -1), 140);
    EXPECT_EQ(store.GetProfileInt("M41ArchiveDlg\\WndPos", "y", -1), 160);
    // Takes the store out of use before the temporary folder goes, so that later tests do not
    // inherit it.
    platform::SettingsStore::SetProfile(nullptr);
}

}  // namespace
}  // namespace pallix
