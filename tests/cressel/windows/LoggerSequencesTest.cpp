// Cressel's Status, Launch and Readout commands run whole against a simulated logger on the
// line: the queries they ask, what they write to the logger and the data file they save.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "applets/cressel/ui/MainForm.h"
#include "sim/CresselImage.h"
#include "sim/CresselLogger.h"
#include "tests/applets/ExportDialogs.h"
#include "tests/cressel/windows/CresselWindows.h"

namespace pallix::applets::test {
namespace {

// 2024-01-15 12:00:00 UTC in logger seconds.
constexpr std::uint32_t kNoon = 758635200;

class LoggerSequencesTest : public CresselWindowTest {
  protected:
    void SetUp() override {
        CresselWindowTest::SetUp();
        clock.SetCalendar(LoggerTimeToCalTime(kNoon));
        logger = &simLine;
    }
    void TearDown() override {
        if (main) main->AdvancedCom1.ComClose();
        main.reset();
        CresselWindowTest::TearDown();
    }
    // A stopped logger with the memory the image builder gives.
    sim::CresselLogger& AddLogger(const sim::CresselImage& image,
                                  const std::function<void(sim::CresselMemory&)>& change = {}) {
        auto memory = sim::CresselMemory::From(image.Build());
        EXPECT_TRUE(memory);
        if (change) change(*memory);
        auto added = std::make_unique<sim::CresselLogger>(*memory);
        sim::CresselLogger& made = *added;
        made.SetClock(kNoon);
        simLine.Add(std::move(added));
        return made;
    }
    void StartMain() {
        auto hooked = std::make_unique<HookedUi>();
        ui = hooked.get();
        main = std::make_unique<TMain>(QStringList{}, nullptr, std::move(hooked));
        ASSERT_TRUE(main->OpenPort("COM1"));
        main->FDataFolder = Folder().toStdString() + "/";
        // The search window takes the first logger as soon as its search ends.
        ui->onTurn = [this] {
            TLoggerSearchProgress& search = *main->LoggerSearchProgress;
            if (search.isVisible() && !search.Done &&
                search.ControlButton->text() == QString::fromStdString(search.OperationName))
                search.ControlButton->click();
            if (afterTurn) afterTurn();
        };
    }
    // Answers the next modal dialog, checking which one it is.
    void Answer(QDialog* expected, int result, std::function<void(QDialog&)> act = {}) {
        desktop.dialogScripts.push_back([expected, result, act](QDialog& dialog) {
            EXPECT_EQ(&dialog, expected) << dialog.windowTitle().toStdString();
            if (act) act(dialog);
            return result;
        });
    }
    // The save dialog chooses this file.
    void SaveAs(const QString& path) {
        desktop.dialogScripts.push_back([path](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Off-load Logger"));
            static_cast<QFileDialog&>(dialog).selectFile(path);
            return platform::kIdOk;
        });
    }
    // The result window's button once it shows, and its texts meanwhile.
    void PressInResultWindow(bool another) {
        afterTurn = [this, another] {
            TMultiLaunchConfirmationDialog& result = *main->MultiLaunchConfirmationDialog;
            if (!result.isVisible() || !result.OKButton->isVisible()) return;
            results.push_back(result.MainLabel->text().toStdString());
            if (another && results.size() == 1)
                result.MultiButton->click();
            else if (another)
                result.close();  // by the window manager: "Done"
            else
                result.OKButton->click();
        };
    }
    QByteArray FileBytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    static QByteArray MemoryBytes(const sim::CresselLogger& logger, int count) {
        const auto& bytes = logger.Memory().Bytes();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), count);
    }

    sim::CresselLine simLine;
    HookedUi* ui = nullptr;
    std::unique_ptr<TMain> main;
    std::function<void()> afterTurn;
    std::vector<std::string> results;
};

TEST_F(LoggerSequencesTest, ReadoutFileNames) {
    AddLogger(sim::CresselImage().Serial(77).Deployment(4).Description("Pond 3/North"));
    StartMain();
    main->Header.FHeader.assign(reinterpret_cast<const char*>(sim::CresselImage()
                                                                  .Serial(77)
                                                                  .Deployment(4)
                                                                  .Description("Pond 3/North")
                                                                  .Build()
                                                                  .data()),
                                kHeaderSize);
    std::tm at{};
    at.tm_hour = 9;
    at.tm_min = 5;
    at.tm_sec = 7;
    main->FSuggestTime = false;
    EXPECT_EQ(main->ProposedReadoutName(at), "Pond 3North-77-4");
    main->FSuggestTime = true;
    main->FSuggestSN = false;
    EXPECT_EQ(main->ProposedReadoutName(at), "Pond 3North-4-090507");
    EXPECT_EQ(TMain::MakeFileNameSafe(std::string("a\tb\x80:c*?\"<>|\\/d", 15)), "a_b_cd");
    // A name of nothing or only dots: the serial number.
    main->FSuggestSN = main->FSuggestDeployment = main->FSuggestTime = false;
    EXPECT_EQ(main->ReadoutFileName("", 77, 4, at), "77");
    EXPECT_EQ(main->ReadoutFileName("..", 77, 4, at), "77");
}

TEST_F(LoggerSequencesTest, AReadoutReadsTheMemoryAsFarAsTheDataEndPointer) {
    // Byte 600, bit 4.
    sim::CresselLogger& stopped = AddLogger(
        sim::CresselImage().Serial(77).Description("Pond"), [](sim::CresselMemory& memory) {
            memory.SetLaunch(sim::CresselMemory::kDataEnd, 4, 600 * 256 + 4);
        });
    StartMain();
    const QString path = Folder() + QStringLiteral("/pond.dtf");
    SaveAs(path);
    Answer(main->ConfirmationDialog.get(), 1, [](QDialog& dialog) {
        EXPECT_EQ(static_cast<TConfirmationDialog&>(dialog).MainLabel->text(),
                  QStringLiteral("Data off-load successful"));
    });
    main->ReadoutButton->click();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(main->FReadoutPath, path.toStdString());
    EXPECT_EQ(FileBytes(path), MemoryBytes(stopped, 606));
    EXPECT_EQ(main->FDataFolder, Folder().toStdString() + "/");
    EXPECT_FALSE(main->ProgressDialog->isVisible());
}

TEST_F(LoggerSequencesTest, AWrappedLoggerIsReadWhole) {
    std::vector<std::uint16_t> samples(6000, 0x8000);
    sim::CresselLogger& wrapped =
        AddLogger(sim::CresselImage().Serial(77).Wrap(true).Samples(samples));
    ASSERT_NE(wrapped.Memory().Launch(sim::CresselMemory::kWrapCount, 2), 0u);
    StartMain();
    const QString path = Folder() + QStringLiteral("/wrapped.dtf");
    SaveAs(path);
    Answer(main->ConfirmationDialog.get(), 1);
    main->ReadoutButton->click();
    EXPECT_EQ(FileBytes(path), MemoryBytes(wrapped, 8192));
}

TEST_F(LoggerSequencesTest, AReadoutWhileLoggingStopsTheLoggerOrNotAsAsked) {
    sim::CresselLogger& logging = simLine.Add(sim::CresselLogger::Trial(kNoon, 0));
    StartMain();
    // Cancel ends the readout without a word.
    Answer(main->StopLoggingQueryForm.get(), 2);
    main->ReadoutButton->click();
    EXPECT_TRUE(main->FReadoutPath.empty());
    EXPECT_TRUE(Messages().empty());

    // Off-load while logging: the file ends five bytes past the write position.
    const QString path = Folder() + QStringLiteral("/live.dtf");
    Answer(main->StopLoggingQueryForm.get(), 6);
    SaveAs(path);
    Answer(main->ConfirmationDialog.get(), 1);
    main->ReadoutButton->click();
    ASSERT_EQ(main->FReadoutPath, path.toStdString());
    const std::uint64_t end = logging.Memory().EndBit();
    const int expected = static_cast<int>(end / 8 + (end % 8 ? 1 : 0) + 5);
    EXPECT_EQ(FileBytes(path).size(), expected);
    EXPECT_EQ(logging.StateFlags() & sim::CresselLogger::kLaunched, sim::CresselLogger::kLaunched);

    // Stop and off-load.
    Answer(main->StopLoggingQueryForm.get(), 1);
    SaveAs(path);
    Answer(main->ConfirmationDialog.get(), 1);
    main->ReadoutButton->click();
    EXPECT_EQ(logging.StateFlags(), 0);
    EXPECT_TRUE(Messages().empty());
}

// A logging logger read out directly: the header read, then the memory.
class LoggingReadoutTest : public LoggerSequencesTest {
  protected:
    // Logging every interval since samples readings ago, the next one due in half an
    // interval.
    sim::CresselLogger& AddLogging(std::uint32_t samples, std::uint32_t interval) {
        sim::CresselLogger& logging =
            AddLogger(sim::CresselImage()
                          .Serial(77)
                          .Interval(static_cast<std::uint16_t>(interval))
                          .StartTime(kNoon - samples * interval + interval / 2)
                          .Samples(std::vector<std::uint16_t>(samples, 0x8000)));
        logging.Resume();
        return logging;
    }
    void ReadOut() {
        StartMain();
        ASSERT_TRUE(main->Identify(77));
        ASSERT_TRUE(main->ReadAndShowHeader());
        ASSERT_TRUE(main->ReadLoggerData());
    }
    // What the readout should hold: the memory to the write position the logger gave last,
    // the byte its bit part reaches into, and five more.
    std::uint32_t ExpectedCount() const {
        return main->FDataPointer + (main->FDataPointerBits != 0 ? 1 : 0) + 5;
    }
};

TEST_F(LoggingReadoutTest, TheByteThePointersBitPartReachesIntoIsRead) {
    // 301 readings of 12 bits: the write position lies 4 bits into a byte; nothing is
    // logged during the readout.
    sim::CresselLogger& logging = AddLogging(301, 3600);
    ReadOut();
    ASSERT_EQ(main->FDataPointerBits, 4u);
    ASSERT_EQ(logging.Memory().EndBit(), (400u + 451) * 8 + 4);
    EXPECT_EQ(main->FReadoutData.size(), 400u + 451 + 1 + 5);
    EXPECT_EQ(QByteArray::fromStdString(main->FReadoutData),
              MemoryBytes(logging, static_cast<int>(main->FReadoutData.size())));
}

TEST_F(LoggingReadoutTest, WhatIsLoggedDuringTheReadoutIsReadToo) {
    // A reading every second while some 6000 bytes are read.
    sim::CresselLogger& logging = AddLogging(4001, 1);
    ReadOut();
    const int firstPass = main->ProgressDialog->ProgressBar1->Maximum();
    EXPECT_GT(ExpectedCount(), static_cast<std::uint32_t>(firstPass));
    ASSERT_EQ(main->FReadoutData.size(), ExpectedCount());
    // The readings up to the write position are the logger's; the header's end pointer and
    // the five bytes after the position may have been written since.
    const int position = static_cast<int>(main->FDataPointer);
    EXPECT_EQ(
        QByteArray::fromStdString(main->FReadoutData).mid(kHeaderSize, position - kHeaderSize),
        MemoryBytes(logging, position).mid(kHeaderSize));
}

TEST_F(LoggerSequencesTest, AReadoutThatFailsSaysWhyAndSavesNothing) {
    sim::CresselLogger& dropping = AddLogger(sim::CresselImage().Serial(77).Samples({0x8000}));
    StartMain();
    dropping.Faults().dropAfterReads = 3;
    const QString path = Folder() + QStringLiteral("/dropped.dtf");
    SaveAs(path);
    main->ReadoutButton->click();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Error reading logger data: ", 0), 0u) << Messages()[0];
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(main->FReadoutPath.empty());

    // A logger whose state cannot be read is not read out to a stale end.
    sim::CresselFaults stateless;
    stateless.command = 'X';
    stateless.silent = true;
    dropping.Faults() = stateless;
    SaveAs(path);
    main->ReadoutButton->click();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1].rfind("Error reading logger data: ", 0), 0u) << Messages()[1];
    EXPECT_FALSE(QFile::exists(path));
    dropping.Faults() = {};

    // Only the header: nothing is written.
    main->FReadoutData = main->Header.FHeader;
    EXPECT_FALSE(main->WriteDataFile(path.toStdString()));
    EXPECT_EQ(pallix::test::Last(Messages()), "Datafile corrupted");
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(LoggerSequencesTest, AWrongModelIsRefused) {
    AddLogger(sim::CresselImage().Serial(77)).SetModel({0, 2, 0, 0});
    StartMain();
    main->StatusButton->click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Logger is not a Vexo Cressel"}));
    // The launch says so in its result window.
    PressInResultWindow(false);
    main->LaunchButton->click();
    EXPECT_EQ(results, (std::vector<std::string>{"Logger is not a Vexo Cressel"}));
    EXPECT_EQ(main->MultiLaunchConfirmationDialog->windowTitle(), QStringLiteral("Error"));
}

TEST_F(LoggerSequencesTest, ALaunchWritesTheDialogsSettingsAndCanLaunchAnother) {
    sim::CresselLogger& first = AddLogger(sim::CresselImage().Serial(77));
    StartMain();
    main->FShowLaunchWarning = false;
    int launches = 0;
    const auto acceptLaunch = [&](QDialog& dialog) {
        TLaunchDialog& launch = static_cast<TLaunchDialog&>(dialog);
        EXPECT_EQ(launch.SerialNumberLabel->text(), QStringLiteral("77"));
        if (++launches == 1) {
            launch.LaunchDescriptionEdit->setText(QStringLiteral("Pond 3"));
            launch.Edit3->setText(QStringLiteral("15"));
        } else {
            // The second pass starts from the first pass's settings.
            EXPECT_EQ(launch.LaunchDescriptionEdit->text(), QStringLiteral("Pond 3"));
        }
        dialog.show();
        launch.LaunchButton->click();
    };
    Answer(main->LaunchDialog.get(), 1, acceptLaunch);
    Answer(main->AlreadyLaunchedQueryForm.get(), 1);
    Answer(main->LaunchDialog.get(), 1, acceptLaunch);
    PressInResultWindow(true);
    main->LaunchButton->click();
    EXPECT_EQ(launches, 2);
    EXPECT_EQ(results, (std::vector<std::string>{"Logger launched", "Logger launched"}));
    EXPECT_EQ(first.Memory().Launch(sim::CresselMemory::kInterval, 2), 900u);
    EXPECT_EQ(first.StateFlags() & sim::CresselLogger::kLaunched, sim::CresselLogger::kLaunched);
    EXPECT_TRUE(Messages().empty());
}

// The launch dialog's timer fires at every turn of the message loop while it runs, as on
// a busy desktop, and Launch is pressed while a tick waits for its reading. From the press
// on the logger hears the launch's check, its writes, "F" and "I", each once, and nothing
// more: no tick runs inside the check or the writes, or after the dialog has ended.
class LaunchDuringAReadingTest : public LoggerSequencesTest {
  public:
    void Run(const sim::CresselFaults& readingFaults) {
        sim::CresselLogger& target = AddLogger(sim::CresselImage().Serial(77));
        StartMain();
        main->FShowLaunchWarning = false;
        TLaunchDialog& dialog = *main->LaunchDialog;
        bool ticking = false;
        std::size_t pressedAt = 0;
        const auto heard = [&target] {
            return std::string(target.Commands().begin(), target.Commands().end());
        };
        PressInResultWindow(false);
        const std::function<void()> resultWindow = afterTurn;
        afterTurn = [&] {
            if (ticking && pressedAt == 0 && heard().back() == 'C') {
                pressedAt = heard().size();
                dialog.LaunchButton->click();
            }
            if (dialog.Timer1.isActive() && !ticking) {
                ticking = true;
                dialog.Timer1Timer();
                ticking = false;
            }
            resultWindow();
        };
        desktop.dialogScripts.push_back([&](QDialog& shown) {
            EXPECT_EQ(&shown, &dialog);
            target.Faults() = readingFaults;
            dialog.show();
            // The dialog's own message loop, until it ends.
            for (int turn = 0; dialog.isVisible() && turn < 100000; ++turn) ui->ProcessMessages();
            target.Faults() = {};
            return dialog.result();
        });
        main->LaunchButton->click();
        ASSERT_NE(pressedAt, 0u);
        const std::string after = heard().substr(pressedAt);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^@+BBBBBBLFI$"))
                        .match(QString::fromStdString(after))
                        .hasMatch())
            << after;
        EXPECT_EQ(results, (std::vector<std::string>{"Logger launched"}));
        EXPECT_FALSE(dialog.Timer1.isActive());
        EXPECT_EQ(main->LostCommunicationsDisplay->FailureCount(), 0);
        EXPECT_FALSE(main->LostCommunicationsDisplay->isVisible());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
    }
};

TEST_F(LaunchDuringAReadingTest, WithTheSensorSilent) { Run({.command = 'C', .silent = true}); }

TEST_F(LaunchDuringAReadingTest, WithReadingsAnsweredLate) {
    // Later than the first wait for them, so that a reply may meet the next request.
    Run({.command = 'C', .lateMs = 150});
}

TEST_F(LoggerSequencesTest, TheLaunchWarningCanStopTheLaunchAndBeSwitchedOff) {
    sim::CresselLogger& stopped = AddLogger(sim::CresselImage().Serial(77));
    const auto before = stopped.Memory().Bytes();
    StartMain();
    const auto accept = [](QDialog& dialog) {
        dialog.show();
        static_cast<TLaunchDialog&>(dialog).LaunchButton->click();
    };
    Answer(main->LaunchDialog.get(), 1, accept);
    Answer(main->LaunchWarningDialog.get(), 7, [](QDialog& dialog) {
        static_cast<TLaunchWarningDialog&>(dialog).NeverShowAgainCheckBox->setChecked(true);
    });
    PressInResultWindow(false);
    main->LaunchButton->click();
    EXPECT_EQ(results, (std::vector<std::string>{"Launch canceled"}));
    EXPECT_EQ(stopped.Memory().Bytes(), before);
    EXPECT_FALSE(main->FShowLaunchWarning);
}

TEST_F(LoggerSequencesTest, ALoggerOnHoldStartsWithItsOwnSettings) {
    sim::CresselLogger& held = AddLogger(sim::CresselImage().Serial(77).Interval(60));
    StartMain();
    // A launch block written without a start: the logger holds its setup.
    ASSERT_TRUE(main->Identify(77));
    ASSERT_TRUE(ReadHeader(*main, *ui, main->Header));
    ASSERT_TRUE(main->WriteMemory(main->Header.LaunchBlockPos(kStealthPos), std::string(1, '\0')));
    Answer(main->HoldForLaunchQuery.get(), 4);
    PressInResultWindow(false);
    main->LaunchButton->click();
    EXPECT_EQ(results, (std::vector<std::string>{"Logger launched"}));
    EXPECT_EQ(held.StateFlags() & sim::CresselLogger::kLaunched, sim::CresselLogger::kLaunched);
    // Nothing of the launch dialog was written.
    EXPECT_EQ(held.Memory().Launch(sim::CresselMemory::kInterval, 2), 60u);
}

// The logger's texts are bytes of its code page and the system's paths UTF-8: each shows
// right where the windows show it, the readout's name is made of the logger's texts, the
// file it saves keeps the UTF-8 name chosen, and what the user types goes into the logger
// in the code page, with '?' for a character it lacks.
TEST_F(LoggerSequencesTest, TheLoggersCodePageTextsAndTheSystemsPathsShowRight) {
    sim::CresselLogger& cafe = AddLogger(sim::CresselImage()
                                             .Serial(77)
                                             .Deployment(4)
                                             .ProductName("Thermom\xE8tre")
                                             .Description("Caf\xE9 5\xB0")
                                             .Samples({0x8000}));
    StartMain();
    main->FShowLaunchWarning = false;
    main->FSuggestTime = false;
    std::vector<QString> listed;
    afterTurn = [&] {
        const QListWidget& list = *main->LoggerSearchProgress->LoggerListBox;
        if (list.count() > 0) listed = {list.item(0)->text()};
    };
    const QString folder = Folder() + QString::fromUtf8("/Donn\u00e9es \u0416");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QString::fromUtf8("/Caf\u00e9 5\u00b0.dtf");
    QString proposal;
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        proposal = QFileInfo(files.selectedFiles().value(0)).fileName();
        files.selectFile(path);
        return platform::kIdOk;
    });
    Answer(main->ConfirmationDialog.get(), 1);
    main->ReadoutButton->click();
    EXPECT_EQ(listed, std::vector<QString>{QString::fromUtf8("77: Caf\u00e9 5\u00b0")});
    // Every character outside 32..126 of the description becomes '_' in the name.
    EXPECT_EQ(proposal, QStringLiteral("Caf_ 5_-77-4.dtf"));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const std::string utf8 = path.toStdString();
    EXPECT_EQ(main->FReadoutPath, utf8);
    EXPECT_NE(utf8.find("Donn\xC3\xA9"
                        "es \xD0\x96/Caf\xC3\xA9 5\xC2\xB0.dtf"),
              std::string::npos);
    EXPECT_EQ(FileBytes(QString::fromStdString(utf8)).left(400), MemoryBytes(cafe, 400));

    // A message that names the file shows its path as the system spells it.
    ChooseFiles(desktop, path, path);
    Answer(main->TemperatureUnitsSelection.get(), 1);
    main->ExportButton->click();
    EXPECT_EQ(Messages(), std::vector<std::string>{kExportOntoSource + utf8});

    // The launch dialog shows the logger's texts; the description typed is written in the
    // code page.
    Answer(main->LaunchDialog.get(), 1, [](QDialog& dialog) {
        TLaunchDialog& launch = static_cast<TLaunchDialog&>(dialog);
        EXPECT_EQ(launch.ProductNameLabel->text(), QString::fromUtf8("Thermom\u00e8tre"));
        EXPECT_EQ(launch.LaunchDescriptionEdit->text(), QString::fromUtf8("Caf\u00e9 5\u00b0"));
        launch.LaunchDescriptionEdit->setText(QString::fromUtf8("B\u00fccher \u20ac \u0416"));
        dialog.show();
        launch.LaunchButton->click();
    });
    PressInResultWindow(false);
    main->LaunchButton->click();
    EXPECT_EQ(results, (std::vector<std::string>{"Logger launched"}));
    std::string written;
    for (std::uint32_t i = 0; i < 11; ++i)
        written += static_cast<char>(cafe.Memory().Launch(sim::CresselMemory::kDescription + i, 1));
    EXPECT_EQ(written, std::string("B\xFC"
                                   "cher \x80 ?",
                                   11));
}

TEST_F(LoggerSequencesTest, ExportWritesTheTextAndMovesTheFolders) {
    AddLogger(sim::CresselImage().Serial(77).StartTime(kNoon).Interval(60).Samples(
        {sim::CresselLogger::RawForCelsius(20), sim::CresselLogger::RawForCelsius(21)}));
    StartMain();
    const QString data = Folder() + QStringLiteral("/data");
    const QString text = Folder() + QStringLiteral("/text");
    QDir().mkpath(data);
    QDir().mkpath(text);
    SaveAs(data + QStringLiteral("/pond.dtf"));
    Answer(main->ConfirmationDialog.get(), 1);
    main->ReadoutButton->click();
    ASSERT_FALSE(main->FReadoutPath.empty());

    // The confirmation window waits for its OK.
    afterTurn = [this] {
        TConfirmationDialog& confirmation = *main->ConfirmationDialog;
        if (confirmation.isVisible() && confirmation.OKButton->isVisible()) {
            EXPECT_EQ(confirmation.MainLabel->text(), QStringLiteral("Data successfully exported"));
            confirmation.OKButton->click();
        }
    };
    ChooseFiles(desktop, data + QStringLiteral("/pond.dtf"), text + QStringLiteral("/pond.txt"));
    Answer(main->TemperatureUnitsSelection.get(), 1, [](QDialog& dialog) {
        static_cast<TTemperatureUnitsSelection&>(dialog).SetItemIndex(
            TTemperatureUnitsSelection::kCelsius);
    });
    main->ExportButton->click();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    QFile file(text + QStringLiteral("/pond.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);  // two samples and the empty rest after the last CR LF
    EXPECT_EQ(lines[0], QByteArray("Date_Time\tTemp_(C)\r"));
    EXPECT_TRUE(lines[1].startsWith("1/15/2024 12:00:00\t20.")) << lines[1].toStdString();
    EXPECT_EQ(main->FDataFolder, data.toStdString() + "/");
    EXPECT_EQ(main->FExportFolder, text.toStdString() + "/");
    EXPECT_FALSE(main->ConfirmationDialog->isVisible());

    // A file named on the command line leaves the folders alone; a file of another logger
    // is refused.
    QFile other(Folder() + QStringLiteral("/other.dtf"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> foreign = sim::CresselImage().PartNumber("M63-001").Build();
    other.write(reinterpret_cast<const char*>(foreign.data()), static_cast<qint64>(foreign.size()));
    other.close();
    ChooseFiles(desktop, QString(), Folder() + QStringLiteral("/other.txt"));
    Answer(main->TemperatureUnitsSelection.get(), 1);
    main->ExportDataFile(other.fileName().toStdString());
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"This datafile was not created by a Vexo Cressel"}));
    EXPECT_EQ(main->FDataFolder, data.toStdString() + "/");
    EXPECT_FALSE(main->ConfirmationDialog->isVisible());
}

}  // namespace
}  // namespace pallix::applets::test
