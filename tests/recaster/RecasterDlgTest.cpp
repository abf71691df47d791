/*
 * Drives the sensor conversion window through its handlers and real drag events, then compares the
 * files on disk with the bytes they should hold. ChoiceFile builds a small logger image around
 * ProbeDescription, the fixture writes it into a temporary folder, a drop opens it, a changed list
 * index picks another sensor, and OnApplyChanges writes to whatever path stands in the text field.
 * Message boxes land in the fixture's ui.messages, which a test clears before a step whose
 * messages it compares afresh. Expected files are the original bytes with just the affected sensor
 * codes replaced.
 */
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/LoggerDatafile.h"
#include "datamodel/TagCatalogue.h"
#include "datamodel/VexoPlusFile.h"
#include "platform/FileIO.h"
#include "services/FileOpenSaveDlg.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtTestSupport.h"
#include "utilities/recaster/RecasterDlg.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Control;
using test::PlusImage;

// One byte per port starts here: kCode0 belongs to port 0 and kCode0 + 1 to port 1. The byte is
// the sensor's code from the description, not its place in the list, so a test has to translate
// the chosen index before comparing.
constexpr std::uint32_t kCode0 = VexoPlusFile::kSensorCodeOffset;

// The standard description with port 0 on a choice group of its own: built-in
// Temperature, built-in Voltage and an own probe with a part number; port 1 keeps the
// built-in thermistor group of 13 ranges. An unusable probe claims the voltage input's
// type without the parameters its measurement needs.
Bytes ProbeDescription(bool usable = true) {
    // The order inside own group 0 fixes the list indices the tests use: 0x81 is index 0, 0x84 is
    // index 1 and code 0x00, the own probe, is index 2. Reordering these bytes would change what
    // each index writes.
    Bytes d = {0x01, 0x00, 0x81,              // version 1, built-in measurements only
               0x00, 0x81, 0x84, 0x8F, 0x85,  // channels: own group 0, then as standard
               0x03, 0x81, 0x84, 0x00};       // own group 0
    if (usable) {
        d.insert(d.end(), {0x80, 0x24, 0x00, 0x00, 0x0C});  // type 36, own name and part
        // PutFloatBE lays the parameters out high byte first whatever the host's own byte order,
        // so the description is the same wherever the test runs.
        for (float v : {0.0f, 100.0f, 0.5f}) {
            std::uint8_t b[4];
            PutFloatBE(v, b);
            d.insert(d.end(), b, b + 4);
        }
    } else {
        d.insert(d.end(), {0x04, 0x00, 0x00, 0x00});  // type 4, no parameters
    }
    // Both kinds of probe carry the two texts, each with its terminating zero, which is why one is
    // added to strlen. The byte 0xB0 is the Latin-1 degree sign, and the window is expected to
    // show it as U+00B0.
    for (const char* text : {"Probe X\xB0", "PN-7"})
        d.insert(d.end(), text, text + std::strlen(text) + 1);
    return d;
}

// Ports 0 and 1 logged with a choice each (Voltage on 0, the third range on 1), port 2
// logged on its fixed voltage input, port 3 present but not logged; a few records.
PlusImage ChoiceFile() {
    PlusImage b;
    // Bit n of a mask stands for port n, so 0b0011 gives ports 0 and 1 a choice and 0b0111 logs
    // ports 0 to 2. A record has one value for each logged port; a test that narrows LoggedPorts
    // must supply narrower records as well.
    b.SensorDescription(ProbeDescription())
        .SelectSensorFlags(0b0011)
        .SensorCode(0, 0x84)
        .SensorCode(1, 0x89)
        .LoggedPorts(0b0111)
        .Description("river mouth")
        .Records({{10, 20, 30}, {11, 21, 31}, {12, 22, 32}});
    return b;
}

// Nothing here checks the read itself. The callers compare the result with complete expected
// contents, so a short or empty read fails there.
Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

class RecasterTest : public ::testing::Test {
  protected:
    // A failed write is reported at this point, rather than only later as a puzzling refusal by
    // the dialog.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.File(name);
        EXPECT_TRUE(platform::WriteFileAtomically(path, bytes));
        return path;
    }
    std::string Write(const std::string& name, const PlusImage& b) {
        return Write(name, b.Build());
    }
    static QString Q(const std::string& path) { return QString::fromStdString(path); }

    // Each port has a label and a list side by side, addressed by a first id plus the port number.
    // In the states checked here at most one of the two is shown.
    QLabel* Static(int port) {
        return Control<QLabel>(dlg, CRecasterDlg::kIdFirstDescription + port);
    }
    QComboBox* List(int port) {
        return Control<QComboBox>(dlg, CRecasterDlg::kIdFirstSensor + port);
    }
    QLineEdit* Path() { return Control<QLineEdit>(dlg, CRecasterDlg::kIdPath); }
    QStringList Items(int port) {
        QStringList items;
        for (int i = 0; i < List(port)->count(); ++i) items << List(port)->itemText(i);
        return items;
    }
    // Gives the texts in the order they were shown since ui.messages was last cleared. Comparing
    // the whole list also catches an extra message, not just a wrong one.
    QStringList Messages() const {
        QStringList texts;
        for (const auto& m : ui.messages) texts << m.text;
        return texts;
    }
    void ExpectNothingShown() {
        EXPECT_EQ(dlg.GetImage(), nullptr);
        EXPECT_TRUE(Path()->text().isEmpty());
        for (int p = 0; p < CRecasterDlg::kPortCount; ++p) {
            // isHidden is asked rather than isVisible because a child of a window that was never
            // shown counts as not visible whatever its own state. The empty count makes sure that
            // no sensors of an earlier file linger in the hidden list.
            EXPECT_TRUE(Static(p)->isHidden()) << p;
            EXPECT_TRUE(List(p)->isHidden()) << p;
            EXPECT_EQ(List(p)->count(), 0) << p;
        }
    }

    // The order of these members matters. The scripted desktop must exist before it is installed,
    // and be installed before the dialog is built; destruction runs backwards, so the dialog goes
    // first and the folder last.
    test::TempDir dir;
    test::ScriptedUi ui;
    platform::ScopedUi scoped{ui};
    CRecasterDlg dlg;
};

TEST_F(RecasterTest, ShowsEachPortAsTheFileDescribesIt) {
    ExpectNothingShown();
    // Two ports are logged here, so the record has two values: 1 for port 0 and 3 for port 2.
    // Ports 1 and 3 are left to show the two ways a port can have no sensor.
    const std::string path =
        Write("mixed.dtf", ChoiceFile().PresentPorts(0b0111).LoggedPorts(0b0101).Records({{1, 3}}));
    dlg.OnDropFiles({Q(path)});
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    EXPECT_EQ(Path()->text(), Q(path));
    ASSERT_NE(dlg.GetImage(), nullptr);

    // A list of "name [second text]" with the file's sensor chosen.
    EXPECT_FALSE(List(0)->isHidden());
    EXPECT_TRUE(List(0)->isEnabled());
    EXPECT_TRUE(Static(0)->isHidden());
    EXPECT_EQ(Items(0), (QStringList{"Temperature []", "Voltage []",
                                     QString::fromUtf8("Probe X\u00B0 [PN-7]")}));
    // The file stores code 0x84 for port 0, the second entry of its group, hence index 1.
    EXPECT_EQ(List(0)->currentIndex(), 1);

    struct Row {
        int port;
        const char* text;
        bool enabled;
    };
    // Port 1 has a choice group and a stored code but is not logged, so it gets a greyed text in
    // place of its list. Port 2 has a fixed input, whose name is shown enabled, and port 3 is
    // outside the present mask 0b0111.
    for (const Row& r : {Row{1, CRecasterDlg::kDisabled, false}, Row{2, "Voltage", true},
                         Row{3, CRecasterDlg::kUnavailable, false}}) {
        SCOPED_TRACE(r.port);
        EXPECT_FALSE(Static(r.port)->isHidden());
        EXPECT_EQ(Static(r.port)->text(), QString::fromLatin1(r.text));
        EXPECT_EQ(Static(r.port)->isEnabled(), r.enabled);
        EXPECT_TRUE(List(r.port)->isHidden());
        EXPECT_EQ(List(r.port)->count(), 0);
    }
}

TEST_F(RecasterTest, ApplyWritesTheChosenCodesAndNoOtherByte) {
    const Bytes original = ChoiceFile().Build();
    const std::string path = Write("river.dtf", original);
    dlg.OnDropFiles({Q(path)});
    ASSERT_NE(dlg.GetImage(), nullptr);
    ASSERT_EQ(List(1)->count(), 13);
    // Port 1 stores code 0x89, the third of the 13 ranges, so the list must open at index 2. An
    // apply that skipped this step would overwrite the port with some other range.
    EXPECT_EQ(List(1)->currentIndex(), 2);

    // Nothing chosen: the file comes back byte for byte.
    dlg.OnApplyChanges();
    EXPECT_EQ(ReadBytes(path), original);

    List(0)->setCurrentIndex(2);  // the own probe, code 0
    List(1)->setCurrentIndex(6);  // Voltage, built-in sensor 4
    dlg.OnApplyChanges();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    EXPECT_EQ(Path()->text(), Q(path));

    // Index 2 on port 0 becomes code 0x00 and index 6 on port 1 becomes 0x84. Copying the original
    // and patching two bytes makes the comparison cover the description, the records and
    // everything else in the file.
    Bytes expected = original;
    expected[kCode0] = 0x00;
    expected[kCode0 + 1] = 0x84;
    EXPECT_EQ(ReadBytes(path), expected);

    // The saved file is parsed afresh from disk, so the checks below see what was written and not
    // what the dialog holds in memory. Port 2, the description and the sample count were not
    // touched and must read as before.
    CLoggerDatafile saved{path};
    ASSERT_TRUE(saved.IsParsed());
    auto* image = dynamic_cast<VexoPlusFile*>(saved.GetLoggerFile());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetChannelChoice(0), 2);
    EXPECT_EQ(image->GetChannelChoice(1), 6);
    EXPECT_EQ(image->GetChannelChoiceName(2, 0), "Voltage");
    EXPECT_EQ(image->GetDescription(), "river mouth");
    EXPECT_EQ(image->GetSampleCount(), 3u);

    // Opened again, the window shows the new sensors.
    CRecasterDlg again;
    // A second window has no memory of the choices made in the first one, so these indices can
    // come only from the saved codes.
    again.OnDropFiles({Q(path)});
    EXPECT_EQ(Control<QComboBox>(again, CRecasterDlg::kIdFirstSensor)->currentIndex(), 2);
    EXPECT_EQ(Control<QComboBox>(again, CRecasterDlg::kIdFirstSensor + 1)->currentIndex(), 6);
}

// The text field decides where an apply writes. Index 0 on port 0 is code 0x81, which must turn up
// in the copy while the opened file keeps its 0x84.
TEST_F(RecasterTest, AnotherPathTypedGetsTheChangedCopyAndTheOpenedFileStays) {
    const Bytes original = ChoiceFile().Build();
    const std::string path = Write("river.dtf", original);
    dlg.OnDropFiles({Q(path)});
    List(0)->setCurrentIndex(0);
    const std::string copy = dir.File("copy.dtf");
    Path()->setText(Q(copy));
    dlg.OnApplyChanges();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(ReadBytes(path), original);
    Bytes expected = original;
    expected[kCode0] = 0x81;
    EXPECT_EQ(ReadBytes(copy), expected);
}

// Names outside ASCII, one of them outside Latin-1 too, are opened and written as named.
TEST_F(RecasterTest, NamesBeyondAsciiAreOpenedAndWrittenAsNamed) {
    const Bytes original = ChoiceFile().Build();
    const std::string path = Write("Flu\u00DFm\u00FCndung \u20AC.dtf", original);
    dlg.OnDropFiles({Q(path)});
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    ASSERT_NE(dlg.GetImage(), nullptr);
    EXPECT_EQ(Path()->text(), Q(path));

    List(0)->setCurrentIndex(0);
    const std::string copy = dir.File("K\u00F6pie \u20AC.dtf");
    Path()->setText(Q(copy));
    dlg.OnApplyChanges();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    Bytes expected = original;
    expected[kCode0] = 0x81;
    EXPECT_EQ(ReadBytes(copy), expected);
    EXPECT_EQ(ReadBytes(path), original);
    std::set<std::string> names;
    // Listing the folder shows more than reading the two paths back would: a file written under a
    // mangled name, or a temporary one left behind, would add a third entry.
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("")))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{std::filesystem::path(path).filename().string(),
                                            std::filesystem::path(copy).filename().string()}));
}

TEST_F(RecasterTest, FilesThatAreNotMultichannelAreRefused) {
    const Bytes good = ChoiceFile().Build();
    const Bytes text = {'d', 'a', 't', 'e', ',', 'v', 'a', 'l', 'u', 'e', '\n', '1', ',', '2'};
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // Two messages are told apart. A file that reads as some other kind of logger data gets
    // kNotM41, while one that cannot be read as data at all, or breaks off early, gets kNotValid.
    const Case cases[] = {
        {"a text file", text, CRecasterDlg::kNotValid},
        {"an empty file", {}, CRecasterDlg::kNotValid},
        {"another family", test::ClassicImage().Samples({1, 2, 3}).Build(), CRecasterDlg::kNotM41},
        {"a tagged file", test::TaggedImage().Build(), CRecasterDlg::kNotM41},
        {"a header cut short", Bytes(good.begin(), good.begin() + 200), CRecasterDlg::kNotValid},
        {"a sensor description it cannot read",
         ChoiceFile().SensorDescription({0x01, 0x00, 0x81, 0x00}).Build(), CRecasterDlg::kNotValid},
    };
    SetTagCataloguePath(PALLIX_TAGLIST_FILE);
    ResetTagCatalogue();
    const std::string opened = Write("good.dtf", good);
    // Each round opens the good file first, so that the refusal has a path, an image and filled
    // lists to clear. Without that, ExpectNothingShown would pass on a window that had never shown
    // anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg.OnDropFiles({Q(opened)});
        ASSERT_NE(dlg.GetImage(), nullptr);
        ui.messages.clear();

        dlg.OnDropFiles({Q(Write("refused.dtf", c.bytes))});
        EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(ui.messages.front().caption, QStringLiteral("Recaster"));
        EXPECT_EQ(ui.messages.front().buttons, platform::MessageButtons::Ok);
        ExpectNothingShown();

        // With nothing open, "Apply Changes" writes nowhere, even to a typed path.
        Path()->setText(Q(dir.File("typed.dtf")));
        // The count below stays at one, so an apply without an image is silent as well as harmless
        // to the typed path.
        dlg.OnApplyChanges();
        EXPECT_FALSE(std::filesystem::exists(dir.File("typed.dtf")));
        EXPECT_EQ(ui.messages.size(), 1u);
    }
    ui.messages.clear();
    dlg.OnDropFiles({Q(dir.File("missing.dtf"))});
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(CRecasterDlg::kNotValid)});
    ExpectNothingShown();
}

TEST_F(RecasterTest, ASaveThatCannotBeMadeSaysSoAndLeavesTheFiles) {
    const Bytes original = ChoiceFile().Build();
    const std::string path = Write("river.dtf", original);
    dlg.OnDropFiles({Q(path)});
    List(0)->setCurrentIndex(2);
    // The folder "gone" does not exist, and the save must fail rather than create it.
    const std::string nowhere = dir.File("gone/river.dtf");
    Path()->setText(Q(nowhere));
    dlg.OnApplyChanges();
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(CRecasterDlg::kSaveFailure)});
    EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
    EXPECT_EQ(ReadBytes(path), original);
    // The choice stays applied in memory.
    EXPECT_EQ(dlg.GetImage()->GetChannelChoice(0), 2);
}

TEST_F(RecasterTest, AWriteThatFailsOverTheOpenedFileLeavesItWhole) {
    const Bytes original = ChoiceFile().Build();
    const std::string path = Write("river.dtf", original);
    dlg.OnDropFiles({Q(path)});
    List(1)->setCurrentIndex(0);
    {
        // The limit is far below the image's size, so the write starts and then breaks off. It
        // holds just for this block; the retry further down needs it lifted.
        test::FileSizeLimit full(100);
        dlg.OnApplyChanges();
    }
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(CRecasterDlg::kSaveFailure)});
    EXPECT_EQ(ReadBytes(path), original);
    // No half-written file left beside it.
    EXPECT_EQ(QDir(Q(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList{"river.dtf"});

    // Once there is room the same apply goes through.
    ui.messages.clear();
    // Nothing is selected again before this retry, so the choice must have survived the failed
    // save. Index 0 of port 1's group is code 0x81.
    dlg.OnApplyChanges();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(ReadBytes(path)[kCode0 + 1], 0x81);
}

TEST_F(RecasterTest, AChoiceThatLeavesTheFileUnreadableIsNotSaved) {
    // The file opens although its probe lacks parameters, because port 0 still uses the built-in
    // Voltage. Choosing index 2 would make the probe the sensor in use, and the result could no
    // longer be read.
    const Bytes original = ChoiceFile().SensorDescription(ProbeDescription(false)).Build();
    const std::string path = Write("river.dtf", original);
    dlg.OnDropFiles({Q(path)});
    ASSERT_NE(dlg.GetImage(), nullptr);
    ASSERT_EQ(List(0)->count(), 3);
    List(0)->setCurrentIndex(2);
    dlg.OnApplyChanges();
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(CRecasterDlg::kSaveFailure)});
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(RecasterTest, ADropOpensOnlyItsFirstFileWhateverItsLength) {
    // Longer than the 260 characters a file name once had.
    const std::string deep = dir.File(std::string(200, 'd'));
    std::filesystem::create_directory(deep);
    // Two components are needed, as common file systems stop a single name at 255 bytes. The
    // folder has 200 characters and the file 84, so with the slash the path passes 260 even before
    // the temporary folder's own part.
    const std::string first = deep + "/" + std::string(80, 'f') + ".dtf";
    ASSERT_TRUE(platform::WriteFileAtomically(first, ChoiceFile().Build()));
    ASSERT_GT(first.size(), 260u);
    // Either of these two would bring up a message if it were opened, so an empty message list
    // after the first drop proves they were left alone.
    const std::string second = Write("text.dtf", Bytes{'x'});
    const std::string third = Write("classic.dtf", test::ClassicImage().Build());

    // The events are sent synchronously, so the QMimeData on this stack outlives their use. A
    // failed ASSERT leaves just the lambda, not the test, and it compiles here because the lambda
    // returns void.
    auto drop = [&](const std::vector<std::string>& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths) urls << QUrl::fromLocalFile(Q(p));
        data.setUrls(urls);
        // The drop goes to the window that took the drag as it entered.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &drop);
    };
    drop({first, second, third});
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    EXPECT_EQ(Path()->text(), Q(first));
    EXPECT_NE(dlg.GetImage(), nullptr);

    // With the order reversed, the unreadable file is refused and the good one behind it is not
    // tried in its place.
    drop({second, first});
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(CRecasterDlg::kNotValid)});
    ExpectNothingShown();
}

TEST_F(RecasterTest, BrowseOffersDataFilesAndOpensTheOneChosen) {
    const std::string path = Write("river.dtf", ChoiceFile());
    // The script runs in place of the user while OnBrowse waits for the dialog. The reference cast
    // throws if something other than a QFileDialog was opened, and the explicit int gives the
    // lambda the return type of a dialog result.
    ui.dialogScripts.push_back([&](QDialog& d) {
        auto& files = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(files.nameFilters(),
                  FilterToNameFilters(QString::fromLatin1(CRecasterDlg::kFilter)));
        EXPECT_TRUE(files.defaultSuffix().isEmpty());
        files.selectFile(Q(path));
        return int(QDialog::Accepted);
    });
    dlg.OnBrowse();
    EXPECT_EQ(Path()->text(), Q(path));
    EXPECT_NE(dlg.GetImage(), nullptr);

    // Cancelled: the open file stays.
    ui.dialogScripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    dlg.OnBrowse();
    EXPECT_EQ(Path()->text(), Q(path));
    EXPECT_FALSE(List(0)->isHidden());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(RecasterTest, TheAboutEntryRunsTheAboutBox) {
    QStringList entries;
    // Separators carry no text of their own, so they are written as "-" to make their position
    // part of the comparison.
    for (QAction* action : dlg.actions()) entries << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(entries, (QStringList{"-", "&About Recaster..."}));

    ui.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("About Recaster"));
        QStringList texts;
        for (QLabel* label : d.findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Recaster Version 1.0")));
        EXPECT_NE(Control<QPushButton>(d, CRecasterAboutDlg::kIdOk), nullptr);
        test::SaveScreenshot(d, QStringLiteral("recaster_about"));
        return int(QDialog::Accepted);
    });
    // The trigger runs the box to its end before it returns, so the counter can be read straight
    // away.
    dlg.actions().back()->trigger();
    EXPECT_EQ(ui.dialogsRun, 1);
    dlg.OnSysCommand(0xF020);  // anything else is the desktop's
    EXPECT_EQ(ui.dialogsRun, 1);
}

// The ports are named as the logger numbers them, from 00, each on the row of its sensor.
TEST_F(RecasterTest, EachSensorRowNamesItsPortFromZero) {
    QGridLayout* grid = nullptr;
    // The window may hold several grids, so the right one is found by its content: indexOf gives
    // -1 for a layout that does not directly contain port 0's list.
    for (QGridLayout* layout : dlg.findChildren<QGridLayout*>())
        if (layout->indexOf(List(0)) >= 0) grid = layout;
    ASSERT_NE(grid, nullptr);
    // An empty cell gives no item and a cell holding a layout gives no widget. Both end as "(no
    // label)", so a wrong arrangement fails with a readable text instead of a null dereference.
    const auto textAt = [&](int row, int column) {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return label ? label->text() : QStringLiteral("(no label)");
    };
    EXPECT_EQ(textAt(0, 0), QStringLiteral("Port"));
    EXPECT_EQ(textAt(0, 1), QStringLiteral("Sensor"));
    // The label and the list are looked up separately because either may be the one shown for a
    // port, and both must sit beside the same name. Port 3, for example, belongs on the row that
    // reads "Port 03".
    for (int p = 0; p < CRecasterDlg::kPortCount; ++p) {
        SCOPED_TRACE(p);
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(List(p)), &row, &column, &rows, &columns);
        EXPECT_EQ(textAt(row, 0).toStdString(), "Port 0" + std::to_string(p));
        grid->getItemPosition(grid->indexOf(Static(p)), &row, &column, &rows, &columns);
        EXPECT_EQ(textAt(row, 0).toStdString(), "Port 0" + std::to_string(p));
    }
}

TEST_F(RecasterTest, Screenshot) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("M41 File Converter"));
    // With port 3 absent, the picture has both kinds of row: lists for ports 0 and 1, plain texts
    // for ports 2 and 3.
    dlg.OnDropFiles({Q(Write("river.dtf", ChoiceFile().PresentPorts(0b0111)))});
    ASSERT_NE(dlg.GetImage(), nullptr);
    test::SaveScreenshot(dlg, QStringLiteral("recaster_window"));
}

}  // namespace
}  // namespace pallix
