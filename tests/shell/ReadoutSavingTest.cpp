// The readout road around the transfer devices and where it goes wrong: a Vexo Ferrix on
// an in-memory line and an Optic Ferrix on a pseudo-terminal behind COM1 are read out,
// their files saved, and the device launched again only when all went well; a file that
// cannot be saved ends the road with the user told so; the automatic name of a file
// without a description carries the date of the clock in force.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>
#include <functional>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/ReadoutLog.h"
#include "devices/Ferrix.h"
#include "devices/FerrixIO.h"
#include "devices/IOPort.h"
#include "devices/ui/LoggerErrorDlg.h"
#include "graph/ui/SelectSeriesDlg.h"
#include "platform/Clock.h"
#include "platform/DevicePaths.h"
#include "platform/qt/SettingsStore.h"
#include "services/DontAskAgainDlg.h"
#include "services/SharedFolders.h"
#include "services/preferences/ApplicationPreferences.h"
#include "shell/Language.h"
#include "shell/LogDialogBar.h"
#include "shell/MainFrame.h"
#include "shell/PXApp.h"
#include "sim/FerrixSim.h"
#include "sim/PtyLine.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/sim/SimPort.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/FerrixImage.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kSaveErrorText =
    "There was an error saving one or more of the offloaded datafiles!";
const std::string kTransferAutoSave =
    "Pallix Pro can AutoSave files during ferrix offloads to save time.";
// A folder that takes no new file, not even from the superuser.
const QString kNoNewFiles = QStringLiteral("/proc");

constexpr std::uint32_t kVexoSerial = 13579;
constexpr std::uint32_t kOpticSerial = 24680;

// A state logger's memory, as a Vexo Ferrix collects it.
Bytes DoorMemory(std::uint32_t serial, const std::string& description) {
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < 40; ++k)
        records.push_back(test::TimeStampImage::Record(4 * k + 2, (k & 1) != 0));
    return test::TimeStampImage(6).Serial(serial).Description(description).Records(records).Build();
}

// An optical Lurkit's memory, as an Optic Ferrix collects it.
Bytes ShelfMemory(std::uint32_t serial, const std::string& description) {
    return test::ClassicImage(5, 0)
        .Serial(serial)
        .Program(test::WeatherProgram(false))
        .StoredInterval(20)
        .Description(description)
        .Samples(test::RampSamples(100))
        .Build();
}

// A Vexo Ferrix holding loggers' memories, on an in-memory line timed by a virtual clock;
// its battery 60 %, low only for a launch that does not follow a readout.
class VexoOnALine {
  public:
    VexoOnALine(const std::vector<Bytes>& stored,
                std::unique_ptr<CVexoFerrix> made = std::make_unique<CVexoFerrix>())
        : ferrix(Memory(stored), {}, 60), device(std::move(made)) {
        IOPort::ResetMilliseconds();
        ferrix.SetTimeSource([this] { return clock.Peek(); });
        auto link = std::make_unique<VexoFerrixIO>(std::make_unique<sim::SimPort>(clock, ferrix));
        link->SetPort(1);
        device->SetIO(std::move(link));
        device->SetName("Ferrix");
        device->SetPort(1);
    }

    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    sim::VexoFerrixSim ferrix;
    std::unique_ptr<CVexoFerrix> device;

  private:
    static Bytes Memory(const std::vector<Bytes>& stored) {
        test::FerrixImage memory(9);
        memory.Serial(kVexoSerial);
        for (const Bytes& bytes : stored) memory.AddFile(bytes);
        return memory.Build();
    }
};

// A Vexo Ferrix whose readout also left a file that did not parse, and a good one after it.
class VexoWithAnUnparsedFile : public CVexoFerrix {
  public:
    VexoWithAnUnparsedFile(Bytes unparsed, Bytes after)
        : unparsed_(std::move(unparsed)), after_(std::move(after)) {}
    bool Readout() override {
        if (!CVexoFerrix::Readout()) return false;
        for (const Bytes* bytes : {&unparsed_, &after_}) {
            auto datafile = std::make_unique<CLoggerDatafile>();
            datafile->SetFromBytes(*bytes);
            AddDatafile(std::move(datafile));
        }
        return true;
    }

  private:
    Bytes unparsed_;
    Bytes after_;
};

// The user takes a while over the AutoSave question: longer than the device waits before
// it listens at its first speed again, as the launch that follows expects.
void TakeAWhile(VexoOnALine& vexo) { vexo.clock.Advance(sim::VexoFerrixSim::kIdleMs + 1000); }

class ReadoutSavingTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        CLanguage::SetLibraryFolder(QFileInfo(QStringLiteral(PALLIX_PROGRAM)).path());
        data = Folder() + "/data";
        ASSERT_TRUE(QDir().mkpath(data));
        SetDataFolder(data);
        ASSERT_TRUE(CReadoutLog().SaveFile(CApplicationPreferences::DefaultReadoutLogfile()));
    }
    void TearDown() override {
        Stop();
        platform::SetDevicePaths({});
        ShellTest::TearDown();
    }

    // Pallix in this process, its logger port COM1 at path when one is given.
    void Start(const std::string& com1 = {}) {
        if (!com1.empty()) {
            ASSERT_TRUE(platform::SettingsStore::Profile().WriteSharedString("Common\\DevicePaths",
                                                                             "COM1", com1));
        }
        app = std::make_unique<CPXApp>();
        app->SetSplashAllowed(false);
        ASSERT_TRUE(app->InitInstance({QStringLiteral("pallix")}));
        frame = app->GetMainFrame();
        GetApplicationPreferences()->SetComPort(1);
    }
    void Stop() {
        if (app) app->ExitInstance();
        app.reset();
        frame = nullptr;
    }

    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const QString& name : QDir(data).entryList(QDir::Files, QDir::Name))
            names.push_back(name.toStdString());
        return names;
    }
    std::size_t Logged() const { return frame->GetLogBar()->GetLog().GetCount(); }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const test::ShownMessage& shown : ui.messages)
            texts.push_back(shown.text.toStdString());
        return texts;
    }
    // The messages whose caption names the transfer device: its launch reports.
    std::size_t LaunchReports(std::uint32_t serial) const {
        const QString caption = QStringLiteral("Ferrix #%1").arg(serial);
        return static_cast<std::size_t>(std::count_if(
            ui.messages.begin(), ui.messages.end(),
            [&](const test::ShownMessage& shown) { return shown.caption == caption; }));
    }

    // Answers the AutoSave question with a button, noting the description it gave.
    void AnswerAutoSave(int button, std::string* description = nullptr,
                        std::function<void()> meanwhile = {}) {
        ui.dialogScripts.push_back([=](QDialog& d) {
            if (description)
                *description = test::Control<QLabel>(d, CDontAskAgainDlg::kIdDescription)
                                   ->text()
                                   .toStdString();
            if (meanwhile) meanwhile();
            return test::Press(d, button);
        });
    }
    // The reminder to unplug the device, shown when it is let go.
    void AcceptReminder() {
        ui.dialogScripts.push_back([](QDialog&) { return int(QDialog::Accepted); });
    }
    void LetGo(std::unique_ptr<CVexoFerrix>& device) {
        AcceptReminder();
        device.reset();
        EXPECT_TRUE(ui.dialogScripts.empty());
    }
    // No document, no saved file and no message left for the next case.
    void Tidy() {
        if (app) app->OnCloseAll();
        for (const std::string& name : DataFiles())
            QFile::remove(data + "/" + QString::fromStdString(name));
        ui.messages.clear();
        SetDataFolder(data);
    }

    QString data;
    std::unique_ptr<CPXApp> app;
    CPXMainFrame* frame = nullptr;
};

// ---- a file that cannot be saved ----

TEST_F(ReadoutSavingTest, AFileThatCannotBeSavedIsReportedAndEndsTheRoad) {
    struct Case {
        const char* name;
        bool automatic;
    };
    Start();
    for (const Case c : {Case{"saved automatically", true}, Case{"named by the user", false}}) {
        SCOPED_TRACE(c.name);
        VexoOnALine vexo({DoorMemory(501, "Door 1"), DoorMemory(502, "Door 2")});
        int nameDialogs = 0;
        if (c.automatic) {
            SetDataFolder(kNoNewFiles);
            AnswerAutoSave(CDontAskAgainDlg::kIdYesButton);
        } else {
            AnswerAutoSave(CDontAskAgainDlg::kIdNoButton);
            // Should the next file be offered, its refused dialog is confirmed, so that the
            // road still ends.
            ui.messageAnswers = {platform::kIdOk, platform::kIdYes};
            // Only the first file is offered: the road ends with its failure.
            ui.dialogScripts.push_back([&](QDialog& d) {
                ++nameDialogs;
                static_cast<QFileDialog&>(d).selectFile(kNoNewFiles + "/Door 1.dtf");
                return int(QDialog::Accepted);
            });
        }
        app->SaveOffloadedDatafiles(*vexo.device);

        EXPECT_TRUE(ui.dialogScripts.empty());
        EXPECT_EQ(nameDialogs, c.automatic ? 0 : 1);
        ASSERT_EQ(Messages(), std::vector<std::string>{kSaveErrorText});
        EXPECT_EQ(ui.messages[0].caption, QStringLiteral("Pallix Pro 4.3.1.1"));
        EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Warning);
        EXPECT_TRUE(DataFiles().empty());
        EXPECT_EQ(Logged(), 0u);
        EXPECT_TRUE(frame->Children().empty());
        // The device keeps its collection: it is not launched again.
        EXPECT_EQ(vexo.ferrix.Launches(), 0);

        LetGo(vexo.device);
        Tidy();
        ui.messageAnswers.clear();
    }
}

// ---- the launch that follows a Vexo Ferrix readout ----

TEST_F(ReadoutSavingTest, AVexoFerrixIsLaunchedAgainOnlyAfterAReadoutWithoutFault) {
    Start();
    const Bytes unparsed = [] {
        Bytes bytes = DoorMemory(503, "Door 3");
        bytes.resize(100);
        return bytes;
    }();
    CLoggerDatafile probe;
    ASSERT_FALSE(probe.SetFromBytes(unparsed));
    const int parseError = probe.GetParseError();
    ASSERT_NE(parseError, 0);

    struct Case {
        const char* name;
        bool unparsedFile;
        int launches;
    };
    const Case cases[] = {{"every file parsed", false, 1}, {"a file did not parse", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Bytes> stored = {DoorMemory(501, "Door 1"), DoorMemory(502, "Door 2")};
        VexoOnALine vexo(stored, c.unparsedFile ? std::make_unique<VexoWithAnUnparsedFile>(
                                                      unparsed, DoorMemory(504, "Door 4"))
                                                : std::make_unique<CVexoFerrix>());
        const std::size_t logged = Logged();
        std::string description;
        AnswerAutoSave(CDontAskAgainDlg::kIdYesButton, &description, [&] { TakeAWhile(vexo); });
        std::vector<int> errorsShown;
        if (c.unparsedFile) ui.dialogScripts.push_back(test::NoteErrorCode(errorsShown));
        app->SaveOffloadedDatafiles(*vexo.device);

        EXPECT_TRUE(ui.dialogScripts.empty());
        EXPECT_EQ(description, kTransferAutoSave);
        // Nothing after the file that did not parse is saved.
        EXPECT_EQ(DataFiles(), (std::vector<std::string>{"Door 1_0000.dtf", "Door 2_0000.dtf"}));
        EXPECT_EQ(Logged(), logged + 2);
        EXPECT_EQ(errorsShown, c.unparsedFile ? std::vector<int>{parseError} : std::vector<int>{});
        EXPECT_EQ(vexo.ferrix.Launches(), c.launches);
        EXPECT_EQ(LaunchReports(kVexoSerial), static_cast<std::size_t>(c.launches));
        if (c.launches) {
            // The clock was set, and the battery warning waits for a lower level after a
            // readout.
            EXPECT_EQ(vexo.device->GetBatteryFlag(), 1);
            for (const std::string& text : Messages())
                EXPECT_EQ(text.find("battery voltage is getting low"), std::string::npos) << text;
        }

        LetGo(vexo.device);
        Tidy();
    }
}

// A launch of its own, from the Logger menu, follows no readout: its 60 % battery is low
// for it, and the user is warned.
TEST_F(ReadoutSavingTest, AVexoFerrixLaunchedOnItsOwnWarnsOfItsBatteryAtTheHigherLevel) {
    sim::VexoFerrixSim ferrix(
        [] {
            test::FerrixImage memory(9);
            memory.Serial(kVexoSerial);
            memory.AddFile(DoorMemory(501, "Door 1"));
            return memory.Build();
        }(),
        {}, 60);
    sim::PtyLine line{ferrix, 57600};
    IOPort::ResetMilliseconds();
    ASSERT_TRUE(line.Start());
    Start(line.DevicePath());
    AcceptReminder();
    EXPECT_TRUE(app->RunCommand(CPXApp::kLoggerLaunch));
    line.Stop();

    EXPECT_TRUE(ui.dialogScripts.empty());
    EXPECT_EQ(ferrix.Launches(), 1);
    EXPECT_EQ(LaunchReports(kVexoSerial), 1u);
    const std::vector<std::string> texts = Messages();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) {
                                return text.find("battery voltage is getting low") !=
                                       std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(texts);
}

// ---- the Optic Ferrix's road, on the serial port ----

TEST_F(ReadoutSavingTest, AnOpticFerrixIsReadOutOnItsPortSavedAndLaunchedAgainWhenAllWasSaved) {
    struct Case {
        const char* name;
        bool folderTakesFiles;
    };
    for (const Case c : {Case{"all saved", true}, Case{"a file not saved", false}}) {
        SCOPED_TRACE(c.name);
        sim::OpticFerrixSim ferrix(
            sim::OpticFerrixSim::Store({ShelfMemory(701, "Shelf 1"), ShelfMemory(702, "Shelf 2")}),
            kOpticSerial);
        // Its button held: it calls in until it is answered.
        ferrix.PressButton();
        sim::PtyLine line{ferrix, 57600};
        IOPort::ResetMilliseconds();
        ASSERT_TRUE(line.Start());
        Start(line.DevicePath());
        const std::size_t logged = Logged();
        if (!c.folderTakesFiles) SetDataFolder(kNoNewFiles);

        std::string description;
        AnswerAutoSave(CDontAskAgainDlg::kIdYesButton, &description);
        // Each file saved opens, with its series as offered.
        if (c.folderTakesFiles)
            for (int i = 0; i < 2; ++i)
                ui.dialogScripts.push_back(test::PressScript(CSelectSeriesDlg::kIdOk));
        AcceptReminder();
        EXPECT_TRUE(app->RunCommand(CPXApp::kOpticFerrixReadout));
        line.Stop();

        EXPECT_TRUE(ui.dialogScripts.empty());
        EXPECT_EQ(description, kTransferAutoSave);
        // Let go with its goodbye either way.
        EXPECT_FALSE(ferrix.IsConnected());
        if (c.folderTakesFiles) {
            EXPECT_EQ(DataFiles(),
                      (std::vector<std::string>{"Shelf 1_0000.dtf", "Shelf 2_0000.dtf"}));
            ASSERT_EQ(Logged(), logged + 2);
            for (const CReadoutJotbook& record : frame->GetLogBar()->GetLog())
                EXPECT_EQ(record.GetTransferSerial(), static_cast<std::int32_t>(kOpticSerial));
            EXPECT_EQ(frame->Children().size(), 2u);
            EXPECT_EQ(ferrix.Launches(), 1);
            EXPECT_EQ(LaunchReports(kOpticSerial), 1u);
            EXPECT_EQ(ui.messages.size(), 1u);
        } else {
            EXPECT_EQ(Messages(), std::vector<std::string>{kSaveErrorText});
            EXPECT_TRUE(DataFiles().empty());
            EXPECT_EQ(Logged(), logged);
            EXPECT_EQ(ferrix.Launches(), 0);
        }
        Stop();
        Tidy();
    }
}

// ---- the automatic name's date ----

// The name of a file without a description carries the date and time of the clock in
// force, in local time, in winter and in summer.
TEST_F(ReadoutSavingTest, TheAutomaticNameCarriesTheDateOfTheClockInForce) {
    const test::TzGuard eastern(test::kEastern);
    struct Case {
        const char* name;
        platform::CalTime when;  // seconds since 1970 UTC
        const char* expected;
    };
    const Case cases[] = {
        {"5 March 2003, 14:07:09 EST", 1046891229,
         "DeviceNum 501  -  SaveDate 03_05_03 14_07_09_0000.dtf"},
        {"4 July 2003, 14:07:09 EDT", 1057342029,
         "DeviceNum 501  -  SaveDate 07_04_03 14_07_09_0000.dtf"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VexoOnALine vexo({DoorMemory(501, "")});
        // The question is answered at that date and time.
        AnswerAutoSave(CDontAskAgainDlg::kIdYesButton, nullptr, [&] {
            TakeAWhile(vexo);
            vexo.clock.SetCalendar(c.when);
        });
        app->SaveOffloadedDatafiles(*vexo.device);
        EXPECT_EQ(DataFiles(), std::vector<std::string>{c.expected});

        LetGo(vexo.device);
        Tidy();
    }
}

}  // namespace
}  // namespace pallix
