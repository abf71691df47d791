// Pallix as a user meets it: the main window with its menus, tool bar and readout-log bar;
// a readout of a simulated logger through the real serial port that ends saved, logged
// and open; the automatic names of a transfer device's files; a second start handing its
// file to the first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <cmath>
#include <functional>
#include <thread>

#include "datamodel/DeviceError.h"
#include "datamodel/LoggerDatafile.h"
#include "datamodel/ReadoutLog.h"
#include "datamodel/TagStream.h"
#include "datamodel/TaggedFile.h"
#include "devices/Device.h"
#include "devices/DeviceErrors.h"
#include "devices/Ferrix.h"
#include "devices/IOPort.h"
#include "devices/LoggerIDer.h"
#include "devices/QPacket.h"
#include "devices/ui/CommTestDlg.h"
#include "devices/ui/ConnectRetryDlg.h"
#include "devices/ui/M41ArchiveDlg.h"
#include "devices/ui/WSLaunchDlg.h"
#include "devices/ui/WSStatusDlg.h"
#include "devices/ui/WagonetDataDlg.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/PrinterSetup.h"
#include "graph/ui/GraphDoc.h"
#include "graph/ui/GraphView.h"
#include "graph/ui/SelectSeriesDlg.h"
#include "graph/ui/ViewInfoDlg.h"
#include "platform/DevicePaths.h"
#include "platform/FileIO.h"
#include "platform/LocalTime.h"
#include "platform/qt/SettingsStore.h"
#include "services/BusyScope.h"
#include "services/DontAskAgainDlg.h"
#include "services/ListBoxCtrl.h"
#include "services/SharedFolders.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"
#include "shell/AboutDlg.h"
#include "shell/Language.h"
#include "shell/LogDialogBar.h"
#include "shell/MainFrame.h"
#include "shell/PXApp.h"
#include "shell/SingleInstance.h"
#include "sim/ClassicLogger.h"
#include "sim/CresselImage.h"
#include "sim/CresselLogger.h"
#include "sim/M41Logger.h"
#include "sim/PtyLine.h"
#include "sim/TaggedLogger.h"
#include "sim/WagonetSim.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TimeStampImage.h"

namespace pallix {
namespace {

using test::ClassicImage;

// Temp in *F: (5 raw - 100) / 10.
std::vector<std::uint8_t> TempProgram() {
    test::ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    return p.Data();
}

std::vector<std::uint8_t> CoolerImage(const std::string& description, std::uint32_t serial) {
    ClassicImage b(1, 1);
    b.Serial(serial).Description(description).Program(TempProgram());
    b.StoredInterval(120).LaunchSeconds(1309590000);
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 300; ++i) samples.push_back(static_cast<std::uint8_t>(90 + (i * 7) % 60));
    return b.Samples(samples).Build();
}

// A transfer device that has already read its loggers out: its files as given.
class StoredFilesDevice : public CFerrix {
  public:
    StoredFilesDevice(std::vector<std::vector<std::uint8_t>> images, int readoutCode = 0)
        : images_(std::move(images)), readoutCode_(readoutCode) {}
    bool Launch() override { return true; }
    bool Readout() override {
        for (const auto& bytes : images_) {
            auto datafile = std::make_unique<CLoggerDatafile>();
            datafile->SetFromBytes(bytes);
            AddDatafile(std::move(datafile));
        }
        SetErrorCode(readoutCode_);
        return readoutCode_ == 0;
    }

  private:
    std::vector<std::vector<std::uint8_t>> images_;
    int readoutCode_;
};

class PallixAppTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The language libraries lie beside the program.
        CLanguage::SetLibraryFolder(QFileInfo(QStringLiteral(PALLIX_PROGRAM)).path());
        data = Folder() + "/data";
        QDir().mkpath(data);
        SetDataFolder(data);
        // A log the setup made; an empty one.
        logPath = QString::fromStdString(CApplicationPreferences::DefaultReadoutLogfile());
        ASSERT_TRUE(CReadoutLog().SaveFile(logPath.toStdString()));
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
        // Pallix took its ports from the settings; the next test starts without.
        platform::SetDevicePaths({});
        ShellTest::TearDown();
    }

    // Starts Pallix in this process, as main does.
    void Start(QStringList arguments = {}, bool resize = true) {
        app = std::make_unique<CPXApp>();
        app->SetSplashAllowed(false);
        arguments.prepend(QStringLiteral("pallix"));
        ASSERT_TRUE(app->InitInstance(arguments));
        frame = app->GetMainFrame();
        if (resize) frame->resize(1100, 760);
        QCoreApplication::processEvents();
    }
    void Restart() {
        app->ExitInstance();
        app.reset();
        Start({}, false);
    }
    QString Write(const QString& name, const std::vector<std::uint8_t>& bytes) {
        const QString path = Folder() + "/" + name;
        EXPECT_TRUE(platform::WriteFileAtomically(path.toStdString(), bytes));
        return path;
    }
    QStringList DataFiles() const { return QDir(data).entryList(QDir::Files, QDir::Name); }
    std::vector<CReadoutJotbook> LogRecords() const {
        const CReadoutLog& log = frame->GetLogBar()->GetLog();
        return {log.begin(), log.end()};
    }
    // COM1 in the settings, where Pallix reads its ports at start.
    static void UseAsCom1(const std::string& path) {
        ASSERT_TRUE(platform::SettingsStore::Profile().WriteSharedString("Common\\DevicePaths",
                                                                         "COM1", path));
    }
    // Starts Pallix with COM1 answered by a simulated logger on a pseudo-terminal.
    void StartWithLoggerOnCom1(sim::PtyLine& line) {
        IOPort::ResetMilliseconds();
        QPacket::ResetLinkState();
        LoggerIDer::ResetRememberedDialect();
        ASSERT_TRUE(line.Start());
        UseAsCom1(line.DevicePath());
        Start();
        GetApplicationPreferences()->SetComPort(1);
    }
    // Accepts the save dialog's proposal in the data folder, noting the name proposed.
    void AcceptProposedName(QString& proposed) {
        ui.dialogScripts.push_back([this, &proposed](QDialog& d) {
            auto* files = dynamic_cast<QFileDialog*>(&d);
            if (!files) {
                ADD_FAILURE() << d.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
            files->selectFile(data + "/" + proposed);
            return int(QDialog::Accepted);
        });
    }
    // Answers the AutoSave question.
    void AnswerAutoSave(int button) { ui.dialogScripts.push_back(test::PressScript(button)); }

    QString data;
    QString logPath;
    std::unique_ptr<CPXApp> app;
    CPXMainFrame* frame = nullptr;
};

TEST_F(PallixAppTest, StartsWithItsMenusToolBarAndReadoutLogAndNoDocument) {
    Start();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Pallix Pro 4"));
    QStringList titles;
    for (QAction* menu : frame->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "L&ogger", "&Window", "&Help"}));
    EXPECT_TRUE(frame->GetMdiArea()->subWindowList().isEmpty());
    ASSERT_NE(frame->GetLogBar(), nullptr);
    EXPECT_EQ(frame->GetLogBar()->GetLogPath(), logPath);
    EXPECT_EQ(frame->GetAction(CPXApp::kLoggerReadout)->shortcut(), QKeySequence("Ctrl+R"));
    // Ctrl+R belongs to Readout; the Vexo Ferrix item only shows it.
    EXPECT_TRUE(frame->GetAction(CPXApp::kVexoFerrixReadout)->shortcut().isEmpty());
    EXPECT_EQ(frame->GetAction(CPXApp::kLoggerLaunch)->statusTip(),
              QStringLiteral("Launch a single logger"));
    EXPECT_EQ(frame->GetToolBar()->actions().size(), 26);

    // Window > Readout Log: the bar's toggle, then the bar's own commands.
    QMenu* window = nullptr;
    for (QAction* menu : frame->menuBar()->actions())
        if (menu->text() == QStringLiteral("&Window")) window = menu->menu();
    ASSERT_NE(window, nullptr);
    QMenu* logMenu = nullptr;
    for (QAction* item : window->actions())
        if (item->text() == QStringLiteral("Readout &Log")) logMenu = item->menu();
    ASSERT_NE(logMenu, nullptr);
    std::vector<std::string> items;
    for (QAction* item : logMenu->actions()) {
        items.push_back(item->text().toStdString());
        const int id = item->data().toInt();
        if (item != frame->GetAction(CPXMainFrame::kReadoutLogBar) && !item->isSeparator()) {
            EXPECT_EQ(item, frame->GetLogBar()->GetAction(id)) << items.back();
        }
    }
    EXPECT_EQ(items, (std::vector<std::string>{"&Readout Log", "", "Open &Readout Log",
                                               "&Export Readout Log", "&Open Selected Entries",
                                               "&Insert Log Entries", "&Delete Selected Entries",
                                               "&Clear All Entries"}));
}

TEST_F(PallixAppTest, ADocumentBringsTheDocumentMenusAndClosingAllTakesThemAway) {
    const QString path = Write("cooler.dtf", CoolerImage("Cooler 1", 11));
    Start({path});
    ASSERT_EQ(frame->Children().size(), 1u);
    EXPECT_TRUE(frame->IsDocumentMenuUp());
    QStringList titles;
    for (QAction* menu : frame->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles,
              (QStringList{"&File", "&Edit", "&Plot", "&Tools", "L&ogger", "&Window", "&Help"}));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Pallix Pro 4 - cooler.dtf"));
    EXPECT_EQ(frame->RecentFiles().value(0), QFileInfo(path).absoluteFilePath());
    // Opened by the user, not handed back: no log entry.
    EXPECT_TRUE(LogRecords().empty());

    app->OnCloseAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->Children().empty());
    EXPECT_FALSE(frame->IsDocumentMenuUp());
}

// The recent-file list keeps the ten last opened, newest first, each once, across a restart,
// and File > Recent Files numbers them in that order.
TEST_F(PallixAppTest, TheRecentFilesAreTheTenLastOpenedNewestFirstEachOnce) {
    Start();
    const auto file = [this](int k) { return QStringLiteral("%1/f%2.dtf").arg(Folder()).arg(k); };
    const auto recentFiles = [this] {
        std::vector<std::string> files;
        for (const QString& path : frame->RecentFiles()) files.push_back(path.toStdString());
        return files;
    };
    for (int k = 1; k <= 11; ++k) frame->AddRecentFile(file(k));
    frame->AddRecentFile(file(5));
    std::vector<std::string> expected;
    for (int k : {5, 11, 10, 9, 8, 7, 6, 4, 3, 2}) expected.push_back(file(k).toStdString());
    EXPECT_EQ(recentFiles(), expected);

    Restart();
    EXPECT_EQ(recentFiles(), expected);
    QMenu* recent = nullptr;
    for (QAction* item : frame->menuBar()->actions().value(0)->menu()->actions())
        if (item->text() == QStringLiteral("Recent &Files")) recent = item->menu();
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    std::vector<std::string> items;
    for (const QAction* item : recent->actions()) items.push_back(item->text().toStdString());
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], "&1 " + expected[0]);
    EXPECT_EQ(items[1], "&2 " + expected[1]);
    EXPECT_EQ(items[9], "&10 " + expected[9]);
}

// The main window's graph items show the active graph window's own state: one tool pressed,
// the plot modes as the graph has them, and a change made there shows here.
TEST_F(PallixAppTest, TheMainWindowsGraphItemsShowTheActiveGraphsState) {
    const QString path = Write("cooler.dtf", CoolerImage("Cooler 1", 11));
    Start({path});
    ASSERT_EQ(frame->Children().size(), 1u);
    CGraphView* view = frame->Children()[0]->GetView();
    const int tools[] = {CGraphView::kToolArrowCmd, CGraphView::kToolZoomCmd,
                         CGraphView::kToolHandCmd, CGraphView::kToolCrosshairCmd};
    const auto check = [&](int pressedTool) {
        for (const int id : tools) {
            SCOPED_TRACE(id);
            ASSERT_NE(frame->GetAction(id), nullptr);
            EXPECT_EQ(frame->GetAction(id)->isChecked(), id == pressedTool);
        }
        for (const int id : {CGraphView::kConnectAllPoints, CGraphView::kMarkAllPoints}) {
            SCOPED_TRACE(id);
            ASSERT_NE(view->GetAction(id), nullptr);
            EXPECT_EQ(frame->GetAction(id)->isChecked(), view->GetAction(id)->isChecked());
        }
    };
    check(CGraphView::kToolArrowCmd);
    const bool connected = view->GetAction(CGraphView::kConnectAllPoints)->isChecked();

    frame->GetAction(CGraphView::kToolZoomCmd)->trigger();
    frame->GetAction(CGraphView::kConnectAllPoints)->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(view->GetAction(CGraphView::kConnectAllPoints)->isChecked(), connected);
    check(CGraphView::kToolZoomCmd);
}

// The main window names the active graph window after the program; a maximised one, whose
// frame merges with the main window's, in brackets, once.
TEST_F(PallixAppTest, TheTitleNamesTheActiveGraphWindowOnceAndInBracketsWhenMaximised) {
    const QString plant = Write("Plant room.dtf", CoolerImage("Plant room", 11));
    const QString cooler = Write("cooler.dtf", CoolerImage("Cooler 1", 12));
    Start({plant, cooler});
    ASSERT_EQ(frame->Children().size(), 2u);
    CPXChildFrame* first = frame->Children()[0];
    CPXChildFrame* second = frame->Children()[1];
    const std::pair<std::function<void()>, QString> steps[] = {
        {[] {}, "Pallix Pro 4 - cooler.dtf"},
        {[&] { second->showMaximized(); }, "Pallix Pro 4 - [cooler.dtf]"},
        {[&] { frame->GetMdiArea()->setActiveSubWindow(first); },
         "Pallix Pro 4 - [Plant room.dtf]"},
        {[&] { first->setWindowTitle(QStringLiteral("Plant room.dtf:1")); },
         "Pallix Pro 4 - [Plant room.dtf:1]"},
        {[&] { first->showNormal(); }, "Pallix Pro 4 - Plant room.dtf:1"},
        {[&] { first->showMaximized(); }, "Pallix Pro 4 - [Plant room.dtf:1]"},
        {[&] { app->OnCloseAll(); }, "Pallix Pro 4"},
    };
    for (const auto& [step, title] : steps) {
        SCOPED_TRACE(title.toStdString());
        step();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->windowTitle().toStdString(), title.toStdString());
    }
}

// File > Open starts in the data folder, not in the export folder, and opens the file
// chosen there.
TEST_F(PallixAppTest, FileOpenStartsInTheDataFolderAndOpensTheChosenFile) {
    const QString exports = Folder() + "/exports";
    QDir().mkpath(exports);
    const QString path = data + "/cooler.dtf";
    ASSERT_TRUE(platform::WriteFileAtomically(path.toStdString(), CoolerImage("Cooler 1", 11)));
    Start();
    SetExportFolder(exports);
    QString folder;
    ui.dialogScripts.push_back([&](QDialog& d) {
        auto* files = dynamic_cast<QFileDialog*>(&d);
        if (!files) {
            ADD_FAILURE() << d.windowTitle().toStdString();
            return int(QDialog::Rejected);
        }
        folder = files->directory().absolutePath();
        files->selectFile(path);
        return int(QDialog::Accepted);
    });
    frame->GetAction(CPXApp::kFileOpen)->trigger();

    EXPECT_TRUE(ui.dialogScripts.empty());
    EXPECT_EQ(folder.toStdString(), QDir(data).absolutePath().toStdString());
    ASSERT_EQ(frame->Children().size(), 1u);
    EXPECT_EQ(frame->Children()[0]->GetDocument()->GetPathName(), path);
}

TEST_F(PallixAppTest, AFileThatIsNoDataFileLeavesNoWindow) {
    const QString path = Write("notes.dtf", {'h', 'e', 'l', 'l', 'o'});
    Start();
    QString shown;
    ui.dialogScripts.push_back([&](QDialog& d) {
        shown = d.windowTitle();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(app->OpenDatafile(path));
    EXPECT_TRUE(frame->Children().empty());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Logger Error"))) << shown.toStdString();
}

// What the user is told: the messages and the dialogs' captions and texts.
struct Told {
    std::vector<QString> messages;
    QStringList dialogs;
};

// Records every dialog shown, closing each, while the action runs.
Told WhatIsTold(test::ScriptedUi& ui, const std::function<void()>& action) {
    Told told;
    ui.messages.clear();
    std::function<int(QDialog&)> record = [&](QDialog& d) {
        QStringList texts{d.windowTitle()};
        for (const QLabel* label : d.findChildren<QLabel*>()) texts << label->text();
        told.dialogs << texts.join('|');
        ui.dialogScripts.push_back(record);
        return int(QDialog::Rejected);
    };
    ui.dialogScripts.push_back(record);
    action();
    ui.dialogScripts.clear();
    for (const test::ShownMessage& message : ui.messages) told.messages.push_back(message.text);
    return told;
}

// Files dropped where the user drops them: on the graph windows' area.
void DropFiles(QWidget& target, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    const QPointF at(target.width() / 2.0, target.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    EXPECT_TRUE(drop.isAccepted());
}

// File > Export's items in the main window run the active graph's own export, each in
// its own format, asked for through the export dialog and then the file's name.
TEST_F(PallixAppTest, TheMainWindowsExportItemsRunTheActiveGraphsExports) {
    const QString path = Write("cooler.dtf", CoolerImage("Cooler 1", 11));
    Start({path});
    ASSERT_EQ(frame->Children().size(), 1u);
    struct Case {
        int id;
        const char* file;
        std::string start;  // the file's first bytes
    };
    const Case cases[] = {
        {CGraphDoc::kExportExcelText, "excel.txt", "Date Time\tTemp   (*F)\r\n"},
        // A workbook's first record.
        {CGraphDoc::kExportExcelFile, "sheet.xls", std::string("\x09\x00", 2)},
        {CGraphDoc::kExportLotus, "lotus.txt", "Date Time,Temp   (*F)\r\n"},
        {CGraphDoc::kExportCustom, "custom.txt", "Date,Time,Temp   (*F)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QAction* item = frame->GetAction(c.id);
        ASSERT_NE(item, nullptr);
        const QString out = Folder() + "/" + c.file;
        QStringList shown;
        ui.dialogScripts.push_back([&](QDialog& d) {
            shown << d.metaObject()->className();
            return int(QDialog::Accepted);
        });
        ui.dialogScripts.push_back([&](QDialog& d) {
            shown << d.metaObject()->className();
            if (auto* files = dynamic_cast<QFileDialog*>(&d)) files->selectFile(out);
            return int(QDialog::Accepted);
        });
        item->trigger();
        ui.dialogScripts.clear();

        EXPECT_EQ(shown.join(',').toStdString(), "pallix::CExportDlg,pallix::CFileOpenSaveDlg");
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(platform::ReadWholeFile(out.toStdString(), bytes));
        EXPECT_EQ(
            std::string(bytes.begin(), bytes.begin() + std::min(bytes.size(), c.start.size())),
            c.start);
    }
}

TEST_F(PallixAppTest, ADataFileDroppedOnTheMainWindowOpensAsADocument) {
    const QString cooler = Write("Walk-in cooler.dtf", CoolerImage("Walk-in cooler", 310457));
    const QString freezer = Write("Freezer.dtf", CoolerImage("Freezer", 310458));
    const QString notes = Write("notes.txt", {'h', 'e', 'l', 'l', 'o'});
    Start();
    QWidget* area = frame->GetMdiArea()->viewport();
    DropFiles(*area, {cooler, freezer});
    ASSERT_EQ(frame->Children().size(), 2u);
    EXPECT_EQ(frame->Children()[0]->GetDocument()->GetPathName(), cooler);
    EXPECT_EQ(frame->Children()[1]->GetDocument()->GetPathName(), freezer);
    // Opened by the user: no log entry.
    EXPECT_TRUE(LogRecords().empty());

    // A file that is no data file is refused as File > Open refuses it.
    app->OnCloseAll();
    const Told byOpen = WhatIsTold(ui, [&] { app->OpenDatafile(notes); });
    ASSERT_FALSE(byOpen.messages.empty() && byOpen.dialogs.isEmpty());
    const Told byDrop = WhatIsTold(ui, [&] { DropFiles(*area, {notes}); });
    EXPECT_EQ(byDrop.messages, byOpen.messages);
    EXPECT_EQ(byDrop.dialogs, byOpen.dialogs);
    EXPECT_TRUE(frame->Children().empty());

    // On the readout-log bar a data file is entered in the log, not opened.
    DropFiles(*frame->GetLogBar()->widget(), {cooler});
    EXPECT_TRUE(frame->Children().empty());
    ASSERT_EQ(LogRecords().size(), 1u);
    EXPECT_EQ(LogRecords()[0].GetPath(), cooler.toStdString());
}

TEST_F(PallixAppTest, ViewDetailsTogglesAndItsOwnCloseClearsTheCheck) {
    Start();
    QAction* item = frame->GetAction(CPXApp::kViewDetails);
    app->OnViewDetails();
    EXPECT_TRUE(app->GetViewDetails()->isVisible());
    EXPECT_TRUE(item->isChecked());
    app->GetViewDetails()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->IsViewDetailsShown());
    EXPECT_FALSE(item->isChecked());
}

// The screen as a person would see it: the main window and the details window in their
// places.
QImage Desktop(const std::vector<QWidget*>& windows) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage image(screen.size(), QImage::Format_RGB32);
    image.fill(QColor(58, 110, 165));
    QPainter painter(&image);
    constexpr int kTitleHeight = 22;
    for (QWidget* window : windows) {
        const QRect at = window->geometry().translated(-screen.topLeft());
        // The offscreen windows have no title bars of their own.
        const QRect title(at.left(), at.top() - kTitleHeight, at.width(), kTitleHeight);
        painter.fillRect(title, QColor(45, 45, 50));
        painter.setPen(Qt::white);
        painter.drawText(title.adjusted(8, 0, 0, 0), Qt::AlignVCenter, window->windowTitle());
        painter.drawPixmap(at.topLeft(), window->grab());
    }
    return image;
}

// View Details starts centred on the main window in the place the main window took, below
// its menus and tool bar.
TEST_F(PallixAppTest, AtTheFirstRunViewDetailsIsCentredOnTheMainWindow) {
    const QString path = Write("Walk-in cooler.dtf", CoolerImage("Walk-in cooler", 310457));
    Start({path}, false);
    CViewInfoDlg* details = app->GetViewDetails();
    EXPECT_LE((details->geometry().center() - frame->geometry().center()).manhattanLength(), 1);
    const QToolBar* tools = frame->GetToolBar();
    EXPECT_GE(details->geometry().top(), tools->mapToGlobal(QPoint(0, tools->height())).y());
    app->OnViewDetails();
    QCoreApplication::processEvents();
    test::SaveImage(Desktop({frame, details}), QStringLiteral("pallix_first_run"));
}

// Later starts: centred on the main window in its own place, until the user gives View
// Details a place of its own.
TEST_F(PallixAppTest, ViewDetailsFollowsTheMainWindowsPlaceUntilItHasItsOwn) {
    auto& store = platform::SettingsStore::Profile();
    const std::pair<const char*, int> frameAt[] = {{"rcNormalPosition.left", 150},
                                                   {"rcNormalPosition.top", 100},
                                                   {"rcNormalPosition.right", 750},
                                                   {"rcNormalPosition.bottom", 590}};
    for (const auto& [value, at] : frameAt)
        store.WriteProfileInt(CPXMainFrame::kPlacementSection, value, at);
    Start({}, false);
    EXPECT_EQ(frame->geometry(), QRect(150, 100, 600, 490));
    EXPECT_LE(
        (app->GetViewDetails()->geometry().center() - frame->geometry().center()).manhattanLength(),
        1);

    app->ExitInstance();
    app.reset();
    const QRect own(30, 40, 500, 480);
    const std::pair<const char*, int> detailsAt[] = {
        {"PosX", own.x()}, {"PosY", own.y()}, {"SizeX", own.width()}, {"SizeY", own.height()}};
    for (const auto& [value, at] : detailsAt)
        store.WriteProfileInt(CViewInfoDlg::kPlacementSection, value, at);
    Start({}, false);
    EXPECT_EQ(app->GetViewDetails()->geometry(), own);
}

// Automatic names: the description cleaned, numbered from the road's counter, which is
// never reset between files and skips names that exist.
TEST_F(PallixAppTest, TransferDeviceFilesAreSavedUnderNumberedNamesLoggedAndOpened) {
    Start();
    ASSERT_TRUE(platform::WriteFileAtomically((data + "/Pool 3_0000.dtf").toStdString(), {1}));
    StoredFilesDevice device({CoolerImage("Pool 3", 1), CoolerImage("Pool 3", 2),
                              CoolerImage("Dock A/B:1", 3), CoolerImage("", 123456)});
    AnswerAutoSave(CDontAskAgainDlg::kIdYesButton);
    app->SaveOffloadedDatafiles(device);

    const QStringList files = DataFiles();
    ASSERT_EQ(files.size(), 5);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("DeviceNum 123456  -  SaveDate ")));
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("_0002.dtf")));
    EXPECT_EQ(files[1], QStringLiteral("Dock A_B_1_0002.dtf"));
    EXPECT_EQ(files.mid(2), (QStringList{"Pool 3_0000.dtf", "Pool 3_0001.dtf", "Pool 3_0002.dtf"}));
    // The existing file was not touched; each saved file holds its logger's bytes.
    EXPECT_EQ(QFileInfo(data + "/Pool 3_0000.dtf").size(), 1);
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(platform::ReadWholeFile((data + "/Pool 3_0002.dtf").toStdString(), saved));
    EXPECT_EQ(saved, CoolerImage("Pool 3", 2));

    EXPECT_EQ(LogRecords().size(), 4u);
    EXPECT_EQ(frame->Children().size(), 4u);
}

TEST_F(PallixAppTest, AnswerNoToAutoSaveAsksForEachNameAndAConfirmedCancelDropsTheFile) {
    Start();
    // The dialog opens in the data folder, not in the export folder.
    const QString exports = Folder() + "/exports";
    QDir().mkpath(exports);
    SetExportFolder(exports);
    StoredFilesDevice device({CoolerImage("Pool 3", 1), CoolerImage("Pool 4", 2)});
    AnswerAutoSave(CDontAskAgainDlg::kIdNoButton);
    QString proposed;
    // First file: cancel, then No (ask again), then save; second file: cancel, Yes.
    ui.dialogScripts.push_back([&](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        proposed = files.selectedFiles().value(0);
        return int(QDialog::Rejected);
    });
    ui.messageAnswers = {platform::kIdNo, platform::kIdYes};
    ui.dialogScripts.push_back([&](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        files.selectFile(data + "/first.dtf");
        return int(QDialog::Accepted);
    });
    ui.dialogScripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    app->SaveOffloadedDatafiles(device);
    ui.messageAnswers = {};

    EXPECT_TRUE(proposed.endsWith(QStringLiteral("Pool 3.dtf"))) << proposed.toStdString();
    EXPECT_EQ(QFileInfo(proposed).absolutePath().toStdString(),
              QDir(data).absolutePath().toStdString());
    EXPECT_EQ(QDir(GetExportFolder()).absolutePath().toStdString(),
              QDir(exports).absolutePath().toStdString());
    EXPECT_EQ(DataFiles(), (QStringList{"first.dtf"}));
    EXPECT_EQ(LogRecords().size(), 1u);
    EXPECT_FALSE(app->GetViewDetails()->isVisible());
}

// The preview borrows the details window; one the user had open stays open after it.
TEST_F(PallixAppTest, ViewDetailsOpenBeforeASaveUnderAChosenNameStaysOpen) {
    Start();
    app->OnViewDetails();
    ASSERT_TRUE(app->GetViewDetails()->isVisible());
    StoredFilesDevice device({CoolerImage("Pool 3", 1)});
    AnswerAutoSave(CDontAskAgainDlg::kIdNoButton);
    ui.dialogScripts.push_back([&](QDialog& d) {
        if (auto* files = dynamic_cast<QFileDialog*>(&d)) files->selectFile(data + "/first.dtf");
        return int(QDialog::Accepted);
    });
    app->SaveOffloadedDatafiles(device);

    EXPECT_EQ(DataFiles(), (QStringList{"first.dtf"}));
    EXPECT_TRUE(app->GetViewDetails()->isVisible());
    EXPECT_TRUE(frame->GetAction(CPXApp::kViewDetails)->isChecked());
}

TEST_F(PallixAppTest, AChecksumFailureAsksBeforeSavingUnderTheCorruptName) {
    Start();
    StoredFilesDevice device({CoolerImage("Pool 3", 1)}, kDatafileChecksum);
    // Yes to display anyway; the AutoSave question then saves it unasked.
    ui.dialogScripts.push_back([](QDialog&) { return int(QDialog::Rejected); });  // error 15
    ui.messageAnswers = {platform::kIdYes};
    AnswerAutoSave(CDontAskAgainDlg::kIdYesButton);
    app->SaveOffloadedDatafiles(device);
    EXPECT_EQ(DataFiles(), (QStringList{"Corrupt Datafile.dtf_0000.dtf"}));
}

// A readout that broke off shows its error and ends there: no AutoSave question, no file
// of what was read before the break, nothing logged or opened.
TEST_F(PallixAppTest, AFailedReadoutShowsItsErrorAndSavesNothing) {
    Start();
    StoredFilesDevice device({CoolerImage("Pool 3", 1)}, kNoByteReturned);
    std::vector<int> errorsShown;
    ui.dialogScripts.push_back(test::NoteErrorCode(errorsShown));
    // Should the road go on, whatever it asks next is refused and the refusal confirmed, so
    // that it still ends.
    for (int i = 0; i < 3; ++i)
        ui.dialogScripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    ui.messageAnswers = {platform::kIdYes, platform::kIdYes};
    app->SaveOffloadedDatafiles(device);
    ui.dialogScripts.clear();
    ui.messageAnswers = {};

    EXPECT_EQ(errorsShown, std::vector<int>{kNoByteReturned});
    EXPECT_EQ(ui.dialogsRun, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(DataFiles().isEmpty());
    EXPECT_TRUE(LogRecords().empty());
    EXPECT_TRUE(frame->Children().empty());
}

// The whole road on the wire: Logger > Readout finds the simulated logger on COM1, reads
// it out, saves it under its description, logs it and opens it; the log comes back the
// same after a restart.
TEST_F(PallixAppTest, ReadoutOfASimulatedLoggerEndsSavedLoggedAndOpen) {
    sim::ClassicLogger logger{CoolerImage("Walk-in cooler", 310457)};
    logger.SetWakeBytes(0);
    sim::PtyLine line{logger, 19200};
    StartWithLoggerOnCom1(line);

    // The reminder to unplug the logger.
    ui.dialogScripts.push_back([](QDialog&) { return int(QDialog::Accepted); });
    QString proposed;
    AcceptProposedName(proposed);
    app->RunCommand(CPXApp::kLoggerReadout);
    line.Stop();

    EXPECT_EQ(proposed, QStringLiteral("Walk-in cooler.dtf"));
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(platform::ReadWholeFile((data + "/Walk-in cooler.dtf").toStdString(), saved));
    CLoggerDatafile reread{(data + "/Walk-in cooler.dtf").toStdString()};
    EXPECT_TRUE(reread.IsParsed());
    EXPECT_EQ(saved.size(), reread.GetRawBytes().size());

    const std::vector<CReadoutJotbook> logged = LogRecords();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].GetSerial(), 310457u);
    EXPECT_EQ(logged[0].GetDescription(), "Walk-in cooler");
    ASSERT_EQ(frame->Children().size(), 1u);
    EXPECT_EQ(frame->Children()[0]->GetDocument()->GetPathName(), data + "/Walk-in cooler.dtf");
    EXPECT_EQ(frame->GetLogBar()->GetList().IsItemSelected(0), true);

    Restart();
    EXPECT_EQ(LogRecords(), logged);
    CReadoutLog onDisk;
    ASSERT_TRUE(onDisk.LoadFile(logPath.toStdString()));
    EXPECT_EQ(onDisk.GetCount(), 1u);
}

TEST_F(PallixAppTest, ReadArchivesOnAnotherLoggerIsNotSupported) {
    sim::ClassicLogger logger{CoolerImage("Cooler", 5)};
    logger.SetWakeBytes(0);
    sim::PtyLine line{logger, 19200};
    StartWithLoggerOnCom1(line);
    app->RunCommand(CPXApp::kReadArchives);
    line.Stop();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, QString::fromLatin1(CPXApp::kNotSupported));
}

// Read Vexo Pro Archives on a multichannel logger: the archives listed, one opened from the
// list saved under its description, logged and open.
TEST_F(PallixAppTest, ArchivesOfAMultichannelLoggerAreListedAndOneIsSavedLoggedAndOpened) {
    auto archive = [](std::uint8_t a) {
        std::vector<std::vector<std::uint8_t>> records;
        for (int k = 0; k < 6 + a; ++k)
            records.push_back({static_cast<std::uint8_t>(100 + k), 90, 0x80, 0x40});
        return test::PlusImage(0)
            .Serial(4100)
            .Deployment(a)
            .Description("Pond " + std::to_string(a))
            .Records(records)
            .Build();
    };
    sim::M41Logger logger(archive(1), {}, 1);
    logger.SetArchive(0, archive(0));
    sim::PtyLine line{logger, 9600};
    StartWithLoggerOnCom1(line);
    ui.dialogScripts.push_back([](QDialog&) { return int(QDialog::Accepted); });  // reminder
    app->RunCommand(CPXApp::kReadArchives);
    line.Stop();

    CM41ArchiveDlg* archives = app->GetArchiveDlg();
    ASSERT_NE(archives, nullptr);
    EXPECT_TRUE(archives->isVisible());
    ASSERT_GE(archives->GetArchiveCount(), 2);
    ASSERT_NE(archives->GetArchive(0), nullptr);
    EXPECT_EQ(archives->GetArchive(0)->GetLoggerFile()->GetDescription(), "Pond 1");

    archives->GetList()->SelectItem(1);
    QString proposed;
    AcceptProposedName(proposed);
    // The series to show, as offered.
    ui.dialogScripts.push_back([](QDialog&) { return int(QDialog::Accepted); });
    archives->OpenSelectedFiles();
    EXPECT_EQ(proposed, QStringLiteral("Pond 0.dtf"));
    ASSERT_TRUE(QFileInfo::exists(data + "/Pond 0.dtf"));
    ASSERT_EQ(frame->Children().size(), 1u);
    ASSERT_EQ(LogRecords().size(), 1u);
    EXPECT_EQ(LogRecords()[0].GetDescription(), "Pond 0");
}

// Logger > Readout Wagonet on the carrier's own port: with the data dialog switched off
// every file is saved under its numbered name, logged and opened; with it on the files
// are listed there and the one opened is saved under the name confirmed.
TEST_F(PallixAppTest, TheCarriersFilesAreSavedOrListedAsThePreferenceSays) {
    const std::vector<std::vector<std::uint8_t>> files = {CoolerImage("Pool 3", 1),
                                                          CoolerImage("Pool 3", 2)};
    for (const int method : {0, 1}) {
        SCOPED_TRACE(method);
        sim::WagonetSim carrier(files, 1024);
        sim::PtyLine line{carrier, 57600};
        StartWithLoggerOnCom1(line);
        GetApplicationPreferences()->SetComPort(2);
        GetApplicationPreferences()->m_WagonetComPort = 1;
        GetApplicationPreferences()->m_WGDisplayDialogMethod = method;
        const std::size_t logged = LogRecords().size();
        if (method == 0) AnswerAutoSave(CDontAskAgainDlg::kIdYesButton);
        EXPECT_TRUE(app->RunCommand(CPXApp::kReadoutWagonet));
        // The start byte and the id, count and completion acknowledgements; per file its
        // size, each block and its end acknowledged.
        std::size_t sent = 4;
        for (const auto& file : files) sent += 2 + (file.size() + 1023) / 1024;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (line.BytesHeard() < sent && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        line.Stop();
        EXPECT_TRUE(carrier.Completed());
        CWagonetDataDlg* list = app->GetWagonetDataDlg();
        ASSERT_NE(list, nullptr);
        if (method == 0) {
            EXPECT_EQ(DataFiles(), (QStringList{"Pool 3_0000.dtf", "Pool 3_0001.dtf"}));
            EXPECT_EQ(LogRecords().size(), logged + 2);
            EXPECT_EQ(frame->Children().size(), 2u);
            EXPECT_FALSE(list->isVisible());
        } else {
            EXPECT_TRUE(ui.dialogScripts.empty());
            EXPECT_TRUE(DataFiles().isEmpty());
            EXPECT_TRUE(list->isVisible());
            ASSERT_EQ(list->GetList()->GetItemCount(), 2);
            list->GetList()->SelectItem(1);
            QString proposed;
            AcceptProposedName(proposed);
            list->OpenSelectedFiles();
            EXPECT_EQ(proposed, QStringLiteral("Pool 3.dtf"));
            std::vector<std::uint8_t> saved;
            ASSERT_TRUE(platform::ReadWholeFile((data + "/Pool 3.dtf").toStdString(), saved));
            EXPECT_EQ(saved, files[1]);
            EXPECT_EQ(frame->Children().size(), 1u);
            EXPECT_EQ(LogRecords().size(), logged + 1);
        }
        EXPECT_TRUE(ui.dialogScripts.empty());
        EXPECT_TRUE(ui.messages.empty());
        app->ExitInstance();
        app.reset();
        for (const QString& name : DataFiles()) QFile::remove(data + "/" + name);
    }
}

TEST_F(PallixAppTest, GetStatusAsksEveryTimeAndNoLeavesThePortAlone) {
    UseAsCom1((Folder() + "/no-such-port").toStdString());
    Start();
    for (int i = 0; i < 2; ++i) app->RunCommand(CPXApp::kGetStatus);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, QString::fromLatin1(CPXApp::kStatusWarning));
    EXPECT_EQ(ui.dialogsRun, 0);
}

// A logger search the user gives up in the retry dialog ends there: the port's error was
// shown once, before the question, and no message follows the cancel.
TEST_F(PallixAppTest, ASearchCancelledInTheRetryDialogEndsWithoutAFurtherError) {
    UseAsCom1((Folder() + "/no-such-port").toStdString());
    Start();
    for (const int command :
         {CPXApp::kLoggerLaunch, CPXApp::kLoggerReadout, CPXApp::kReadArchives}) {
        SCOPED_TRACE(command);
        std::vector<int> errorsShown;
        bool retryAsked = false;
        ui.dialogsRun = 0;
        ui.dialogScripts.push_back(test::NoteErrorCode(errorsShown));
        ui.dialogScripts.push_back([&](QDialog& d) {
            retryAsked = dynamic_cast<CConnectRetryDlg*>(&d) != nullptr;
            return int(QDialog::Rejected);
        });
        // Whatever comes after the cancel is noted and closed.
        ui.dialogScripts.push_back(test::NoteErrorCode(errorsShown));
        EXPECT_TRUE(app->RunCommand(command));
        ui.dialogScripts.clear();

        EXPECT_EQ(errorsShown, std::vector<int>{kPortError});
        EXPECT_TRUE(retryAsked);
        EXPECT_EQ(ui.dialogsRun, 2);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(GetApplicationPreferences()->GetComPort(), 1);
    }
}

// Help > Test Port opens the port test on the preferred port, without the retry button.
TEST_F(PallixAppTest, TestPortOpensThePortTestOnThePreferredPort) {
    Start();
    GetApplicationPreferences()->SetComPort(3);
    QString port;
    bool retryShown = true;
    ui.dialogScripts.push_back([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Communications Port Test"));
        port = test::Control<QComboBox>(d, CCommTestDlg::kIdPort)->currentText();
        retryShown = !test::Control<QPushButton>(d, CCommTestDlg::kIdRetry)->isHidden();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(app->RunCommand(CPXApp::kTestPort));
    EXPECT_TRUE(ui.dialogScripts.empty());
    EXPECT_EQ(port, QStringLiteral("COM3"));
    EXPECT_FALSE(retryShown);
}

TEST_F(PallixAppTest, NewGraphWindowsCascadeInsideTheWorkArea) {
    std::vector<QString> paths;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "Cooler " + std::to_string(i + 1);
        paths.push_back(Write(QString::fromStdString(name) + ".dtf", CoolerImage(name, 3100 + i)));
    }
    Start({}, false);
    // Small enough that the cascade has to start over before the ninth window.
    frame->resize(760, 620);
    QCoreApplication::processEvents();
    const QRect area = frame->GetMdiArea()->viewport()->rect();
    int restarts = 0;
    QPoint step;
    for (const QString& path : paths) {
        ASSERT_TRUE(app->OpenDatafile(path));
        QCoreApplication::processEvents();
        const std::vector<CPXChildFrame*> children = frame->Children();
        const QRect placed = children.back()->geometry();
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(area.contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        if (children.size() == 1) {
            EXPECT_EQ(placed.topLeft(), QPoint(0, 0));
            continue;
        }
        const QPoint offset = placed.topLeft() - children[children.size() - 2]->pos();
        if (placed.topLeft() == QPoint(0, 0)) {
            ++restarts;
            continue;
        }
        EXPECT_GT(offset.x(), 0);
        EXPECT_EQ(offset.x(), offset.y());
        if (step.isNull()) step = offset;
        EXPECT_EQ(offset, step);
    }
    EXPECT_GE(restarts, 1);
    test::SaveImage(frame->grab().toImage(), QStringLiteral("pallix_cascade"));

    // A minimised window is passed over: the next one steps on from the last one shown.
    app->OnCloseAll();
    QCoreApplication::processEvents();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(app->OpenDatafile(paths[i]));
    QCoreApplication::processEvents();
    frame->Children().back()->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(app->OpenDatafile(paths[2]));
    QCoreApplication::processEvents();
    const std::vector<CPXChildFrame*> children = frame->Children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[2]->pos(), children[0]->pos() + step);
}

TEST_F(PallixAppTest, TheWindowWithTwoGraphsAndTheLogLooksRight) {
    const QString cooler = Write("Walk-in cooler.dtf", CoolerImage("Walk-in cooler", 310457));
    test::TimeStampImage door(6, 0);
    door.Serial(600311).Description("Loading dock door").LaunchSeconds(1309590000);
    std::vector<std::uint32_t> records{test::TimeStampImage::Record(0, false)};
    for (std::uint32_t k = 1; k <= 30; ++k)
        records.push_back(test::TimeStampImage::Record(k * 1400 + (k * 977) % 900, k % 2));
    const QString dock = Write("Loading dock door.dtf", door.Records(records).Build());
    Start();
    for (const QString& path : {cooler, dock}) {
        CLoggerDatafile datafile{path.toStdString()};
        CReadoutJotbook record;
        datafile.FillReadoutRecord(record, true);
        frame->GetLogBar()->AddEntry(record);
        ASSERT_TRUE(app->OpenDatafile(path));
    }
    frame->GetMdiArea()->tileSubWindows();
    QCoreApplication::processEvents();
    test::SaveImage(frame->grab().toImage(), QStringLiteral("pallix_main_window"));

    CPXAboutDlg about(frame);
    about.show();
    EXPECT_EQ(about.GetVersionText(), QStringLiteral("v4.3.1.1"));
    test::SaveScreenshot(about, QStringLiteral("pallix_about"));
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(about.result(), QDialog::Rejected);
    EXPECT_FALSE(about.isVisible());
}

// A roof station's two sensors every 10 minutes for a day, launched in Eastern time.
test::TaggedImage RoofStation() {
    test::TaggedSensor temperature;
    temperature.serial = 904417;
    temperature.position = 1;
    const test::TaggedSensor humidity = test::HumiditySensor(904417, 2);
    std::vector<test::TaggedImage::Record> records;
    for (std::uint32_t i = 0; i < 144; ++i) {
        const double day = 2 * M_PI * i / 144;
        records.push_back({static_cast<std::uint32_t>(1500 + 250 * std::sin(day - 1.9)),
                           static_cast<std::uint32_t>(700 - 200 * std::sin(day - 1.9))});
    }
    return test::TaggedImage()
        .Serial(904417)
        .ProductName("Weather Station")
        .PartNumber("W12-002")
        .Description("Roof weather station")
        .Interval(600)
        .MemoryKB(2)
        .FirstSampleTime(test::TaggedImage::TagTime(2026, 11, 2, 13, 0, 0))
        .TimeZone(-300)
        .Sensors({temperature, humidity})
        .SensorLocation(904417, 1, "Roof")
        .SensorLocation(904417, 2, "Roof")
        .Notes("Mounted on the north mast.")
        .Records(records);
}

TEST_F(PallixAppTest, ATaggedFileOpensWithItsOffsetFromUtcAndIsGraphedAndDescribed) {
    const QString path = Write("Roof weather station.dtf", RoofStation().Build());
    Start();
    QString offset, launch, utc;
    int lines = 0;
    ui.dialogScripts.push_back([&](QDialog& d) {
        // The offset rows show for a tagged file, whatever its number of measurements.
        offset = test::Control<QLineEdit>(d, CSelectSeriesDlg::kIdOffset)->text();
        launch = test::Control<QLabel>(d, CSelectSeriesDlg::kIdLaunch)->text();
        utc = test::Control<QLabel>(d, CSelectSeriesDlg::kIdUtc)->text();
        lines = test::Control<QListWidget>(d, CSelectSeriesDlg::kIdList)->count();
        test::SaveScreenshot(d, QStringLiteral("tagged_select_series"));
        // Temperature and humidity.
        auto* list = test::Control<QListWidget>(d, CSelectSeriesDlg::kIdList);
        list->item(4)->setCheckState(Qt::Checked);
        test::Control<QPushButton>(d, CSelectSeriesDlg::kIdOk)->click();
        return d.result();
    });
    ASSERT_TRUE(app->OpenDatafile(path));
    EXPECT_TRUE(ui.dialogScripts.empty());
    EXPECT_EQ(offset, QStringLiteral("-5"));
    EXPECT_EQ(lines, 5);  // both sensors, *F, two dew points
    EXPECT_TRUE(launch.contains(QStringLiteral("08:00:00"))) << launch.toStdString();
    EXPECT_TRUE(utc.contains(QStringLiteral("13:00:00"))) << utc.toStdString();
    ASSERT_EQ(frame->Children().size(), 1u);
    CGraphDoc* doc = frame->Children().front()->GetDocument();
    ASSERT_NE(doc, nullptr);
    LSeriesGroup* group = doc->GetGraph()->GetSeriesGroup();
    ASSERT_EQ(group->GetCount(), 2);
    EXPECT_STREQ(group->GetSeries(0)->GetName(), "Roof Temperature (*C)");
    EXPECT_STREQ(group->GetSeries(1)->GetName(), "Roof RH (%)");
    // The first point shown in the launch zone's clock, 08:00 Eastern, wherever the
    // computer is: the graph's local time of it is 13:00 UTC less five hours.
    const CalTime utc0 = test::TaggedImage::TagTime(2026, 11, 2, 13, 0, 0) + TagTimeEpoch;
    EXPECT_EQ(group->GetSeries(0)->GetChannel(0)->Get(0),
              static_cast<double>(utc0 - 300 * 60 - platform::UtcOffsetAt(utc0)));
    frame->Children().front()->showMaximized();
    QCoreApplication::processEvents();
    test::SaveImage(frame->grab().toImage(), QStringLiteral("tagged_graph"));

    app->OnViewDetails();
    CViewInfoDlg* details = app->GetViewDetails();
    ASSERT_TRUE(details->isVisible());
    EXPECT_EQ(details->GetList().GetSeriesCount(), 2);
    EXPECT_EQ(details->GetList().GetTotalRows(), 144);
    QCoreApplication::processEvents();
    test::SaveScreenshot(*details, QStringLiteral("tagged_details"));
    details->close();
}

// The roof station on the line: read out into a file that is saved, logged and graphed,
// launched again from its dialog, and its status reported through Get Status.
TEST_F(PallixAppTest, ATaggedLoggerIsReadOutIntoAGraphLaunchedAndReportsItsStatus) {
    test::TaggedImage station = RoofStation();
    // Answers the standard commands, keeps its end pointer, has its user area read and
    // counts its deployments, as the sample of the trial profile does.
    station.StatusSupport(3).DataEndPointer().TagNumber(265, 1, 1).Deployment(3);
    const std::vector<std::uint8_t> memory = station.Build();
    sim::TaggedLogger logger{sim::TaggedLogger::Link::kCable, memory};
    sim::PtyLine line{logger, 38400};
    StartWithLoggerOnCom1(line);

    QString proposed;
    AcceptProposedName(proposed);
    ui.dialogScripts.push_back([](QDialog& d) { return test::Press(d, CSelectSeriesDlg::kIdOk); });
    app->RunCommand(CPXApp::kLoggerReadout);
    EXPECT_TRUE(ui.dialogScripts.empty());
    EXPECT_EQ(proposed, QStringLiteral("Roof weather station.dtf"));
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(platform::ReadWholeFile((data + "/" + proposed).toStdString(), saved));
    ASSERT_LE(saved.size(), memory.size());
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), memory.begin()));
    ASSERT_EQ(LogRecords().size(), 1u);
    EXPECT_EQ(LogRecords()[0].GetSerial(), 904417u);
    ASSERT_EQ(frame->Children().size(), 1u);
    LSeriesGroup* group = frame->Children().front()->GetDocument()->GetGraph()->GetSeriesGroup();
    ASSERT_GE(group->GetCount(), 1);
    EXPECT_EQ(group->GetSeries(0)->GetChannel(0)->GetLength(), 144);
    frame->Children().front()->showMaximized();
    QCoreApplication::processEvents();
    test::SaveImage(frame->grab().toImage(), QStringLiteral("pallix_tagged_readout"));

    QString shownDeployment;
    ui.dialogScripts.push_back([&](QDialog& d) {
        test::Control<QLineEdit>(d, CWSLaunchDlg::kIdDescription)->setText(QStringLiteral("Mast"));
        shownDeployment = test::Control<QLineEdit>(d, CWSLaunchDlg::kIdDeployment)->text();
        test::SaveScreenshot(d, QStringLiteral("pallix_tagged_launch"));
        return test::Press(d, CWSLaunchDlg::kIdStart);
    });
    ui.dialogScripts.push_back(test::PressScript(CDontAskAgainDlg::kIdYesButton));
    app->RunCommand(CPXApp::kLoggerLaunch);
    EXPECT_TRUE(ui.dialogScripts.empty());
    EXPECT_EQ(logger.GetState(), sim::TaggedLogger::kLogging);

    ui.messageAnswers = {platform::kIdYes};
    QString report;
    ui.dialogScripts.push_back([&](QDialog& d) {
        report = test::Control<QPlainTextEdit>(d, CWSStatus::kIdText)->toPlainText();
        test::SaveScreenshot(d, QStringLiteral("pallix_tagged_status"));
        return test::Press(d, CWSStatus::kIdDone);
    });
    app->RunCommand(CPXApp::kGetStatus);
    line.Stop();
    EXPECT_TRUE(ui.dialogScripts.empty());
    // The logger counted the deployment when it started, to the number the dialog showed.
    EXPECT_FALSE(shownDeployment.isEmpty());
    EXPECT_TRUE(report.contains("Deployment: " + shownDeployment + "\n")) << report.toStdString();
    for (const char* part : {"Weather Station W12-002 (SN:904417)", "\"Mast\"",
                             "\"Roof\" Temperature", "Mounted on the north mast."})
        EXPECT_TRUE(report.contains(QString::fromLatin1(part))) << part << "\n"
                                                                << report.toStdString();
}

// Sends a hand-back as an applet does, serving the channel until the applet has its
// answer or has given up waiting.
bool SendHandBack(HandBackKind kind, const QString& target) {
    const QString server = HandBackClient::DefaultServerPath();
    return test::ServeWhile([&] { return HandBackClient::SendHandBack(server, kind, target); });
}

TEST_F(PallixAppTest, AnAppletsHandBackIsOpenedAndLoggedAndAFolderIsRefused) {
    const QString path = Write("Walk-in cooler.dtf", CoolerImage("Walk-in cooler", 310457));
    Start();
    EXPECT_TRUE(SendHandBack(HandBackKind::Readout, Folder()));
    EXPECT_TRUE(frame->Children().empty());
    EXPECT_TRUE(SendHandBack(HandBackKind::Readout, path));
    ASSERT_EQ(frame->Children().size(), 1u);
    ASSERT_EQ(LogRecords().size(), 1u);
    EXPECT_EQ(LogRecords()[0].GetPath(), path.toStdString());
    // A second start's file opens without a log entry.
    EXPECT_TRUE(SendHandBack(HandBackKind::Open, path));
    EXPECT_EQ(frame->Children().size(), 2u);
    EXPECT_EQ(LogRecords().size(), 1u);
}

// Cressel's readout, handed back, opens as a graph of the logger's temperatures and is
// logged.
TEST_F(PallixAppTest, ACresselReadoutHandedBackIsGraphedAndLogged) {
    std::vector<std::uint16_t> readings;
    for (int i = 0; i < 48; ++i)
        readings.push_back(sim::CresselLogger::RawForCelsius(12 + (i % 12) * 0.5));
    std::vector<std::uint8_t> image = sim::CresselImage()
                                          .Serial(520117)
                                          .StartTime(758635200)
                                          .Interval(1800)
                                          .Description("Pond 3")
                                          .Samples(readings)
                                          .Build();
    // As the readout cuts it: five bytes past the last sample.
    image.resize(400 + 48 * 12 / 8 + 5);
    const QString path = Write("Pond 3-520117-0.dtf", image);
    Start();
    // The series to graph: as offered.
    ui.dialogScripts.push_back([](QDialog& d) {
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(SendHandBack(HandBackKind::Readout, path));
    ASSERT_EQ(frame->Children().size(), 1u);
    ASSERT_EQ(LogRecords().size(), 1u);
    EXPECT_EQ(LogRecords()[0].GetPath(), path.toStdString());
    CGraphDoc* doc = frame->Children().front()->GetDocument();
    ASSERT_NE(doc, nullptr);
    LSeriesGroup* group = doc->GetGraph()->GetSeriesGroup();
    ASSERT_GE(group->GetCount(), 1);
    EXPECT_EQ(group->GetSeries(0)->GetChannel(0)->GetLength(), 48);
    EXPECT_NEAR(group->GetSeries(0)->GetChannel(1)->Get(0), 12.0, 0.05);
}

// A second start's file that cannot be opened is reported as File > Open reports it; a
// pipe is not opened at all. An applet's refused file stays silent.
TEST_F(PallixAppTest, ASecondStartsFileThatCannotBeOpenedIsReported) {
    const QString missing = Folder() + "/Missing.dtf";
    const QString folder = Folder() + "/Folder.dtf";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = Folder() + "/Pipe.dtf";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Start();
    for (const QString& path : {missing, folder}) {
        SCOPED_TRACE(path.toStdString());
        const Told byOpen = WhatIsTold(ui, [&] { EXPECT_FALSE(app->OpenDatafile(path)); });
        ASSERT_EQ(byOpen.messages.size(), 1u);
        EXPECT_TRUE(byOpen.messages[0].contains(path));
        const Told byStart =
            WhatIsTold(ui, [&] { EXPECT_TRUE(SendHandBack(HandBackKind::Open, path)); });
        EXPECT_EQ(byStart.messages, byOpen.messages);
        EXPECT_EQ(byStart.dialogs, byOpen.dialogs);
    }
    const Told byPipe =
        WhatIsTold(ui, [&] { EXPECT_TRUE(SendHandBack(HandBackKind::Open, pipe)); });
    EXPECT_EQ(byPipe.messages, std::vector<QString>{"Failure Opening Datafile: " + pipe});
    const Told byApplet =
        WhatIsTold(ui, [&] { EXPECT_TRUE(SendHandBack(HandBackKind::Readout, missing)); });
    EXPECT_TRUE(byApplet.messages.empty());
    EXPECT_TRUE(byApplet.dialogs.isEmpty());
    EXPECT_TRUE(frame->Children().empty());
}

TEST_F(PallixAppTest, AHandBackDuringAReadoutOrAnExportWaitsForItsEnd) {
    const QString path = Write("Walk-in cooler.dtf", CoolerImage("Walk-in cooler", 310457));
    Start();
    {
        BusyScope readout;
        EXPECT_TRUE(SendHandBack(HandBackKind::Readout, path));
        QTest::qWait(20);
        EXPECT_TRUE(frame->Children().empty());
        EXPECT_TRUE(LogRecords().empty());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Children().empty(); }, 30000));
    ASSERT_EQ(frame->Children().size(), 1u);
    ASSERT_EQ(LogRecords().size(), 1u);
    EXPECT_EQ(LogRecords()[0].GetPath(), path.toStdString());
}

TEST_F(PallixAppTest, TheHelpFileIsResolvedOnceAndTheStoredPathWins) {
    Start();
    const QString first = app->GetHelpPath();
    EXPECT_TRUE(first.endsWith(QStringLiteral("PXP4-TK.HLP")) ||
                first.endsWith(QStringLiteral("PXP4-RV.HLP")));
    app->OnHelpContents();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_TRUE(ui.messages.back().text.contains(first));
    platform::SettingsStore::Profile().WriteProfileString("", "AppModuleHelp",
                                                          (Folder() + "/mine.hlp").toStdString());
    Restart();
    EXPECT_EQ(app->GetHelpPath(), Folder() + "/mine.hlp");
}

TEST_F(PallixAppTest, PrintModeSetsTheOrientationOfEveryPrintout) {
    Start();
    // Landscape unless the user chose otherwise.
    EXPECT_EQ(GetDefaultPrintOrientation(), QPageLayout::Landscape);
    platform::SettingsStore::Profile().WriteProfileInt(CApplicationPreferences::kDefaultSection,
                                                       "PrintMode", 0);
    GetApplicationPreferences()->Load("");
    PreferencesEvents::Instance().PostChange(kChangeApplication, GetApplicationPreferences());
    QCoreApplication::processEvents();
    EXPECT_EQ(GetDefaultPrintOrientation(), QPageLayout::Portrait);
}

TEST_F(PallixAppTest, TheLanguageLibraryFollowsTheSettingAndIsNotReloadedWhenUnchanged) {
    CLanguage language(0);
    EXPECT_TRUE(language.IsLoaded());
    EXPECT_EQ(language.GetCurrentLanguage(), 0);
    language.LoadLanguageDll(0);
    EXPECT_TRUE(ui.messages.empty());
    language.LoadLanguageDll(2);
    EXPECT_EQ(language.GetCurrentLanguage(), 2);
    language.LoadLanguageDll(7);
    EXPECT_TRUE(language.HasFailed());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Cannot load language DLL.2"));
}

TEST_F(PallixAppTest, AWindowClosedMaximisedComesBackAtItsNormalPlace) {
    Start();
    frame->setGeometry(100, 80, 900, 600);
    const QRect normal = frame->geometry();
    frame->showMaximized();
    QCoreApplication::processEvents();
    Restart();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry().size(), normal.size());
}

// Two processes: the second start hands its file to the first and ends.
TEST_F(PallixAppTest, ASecondStartHandsItsFileToTheRunningPallixAndExits) {
    const QString path = Write("Walk-in cooler.dtf", CoolerImage("Walk-in cooler", 310457));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PALLIX_SETTINGS_FOLDER"), Folder() + "/profile");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(Folder() + "/profile/Pallix Pro 4.3.1.1");
    ASSERT_TRUE(CReadoutLog().SaveFile(
        (Folder() + "/profile/Pallix Pro 4.3.1.1/Readout.log").toStdString()));
    const QString program = QStringLiteral(PALLIX_PROGRAM);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first one listens before it resolves its help file, which it stores.
    const QString store = Folder() + "/profile/Tulka Computer Corporation.conf";
    auto stored = [&store](const char* text) {
        QFile file(store);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored("AppModuleHelp"); }, 60000));
    QProcess second;
    second.setProcessEnvironment(env);
    // The second start waits for the first to listen.
    second.start(program, {path});
    ASSERT_TRUE(second.waitForFinished(60000)) << first.readAllStandardError().toStdString()
                                               << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first one opened it: its recent-file list names the file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored("Walk-in cooler.dtf"); }, 60000));
    first.terminate();
    first.waitForFinished(5000);
}

}  // namespace
}  // namespace pallix
