// Dialux's Readout and Export commands run whole through the shared windows against a
// simulated logger on an in-process line: the files a readout saves, the stop and the
// confirmation that only a saved file gets, the text an export writes as a CSV reader reads
// it, and the chart the export feeds.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "applets/common/LoggerTime.h"
#include "applets/dialux/ui/ReadoutSequence.h"
#include "devices/RS232Port.h"
#include "platform/Clock.h"
#include "platform/LocalTime.h"
#include "platform/qt/SettingsStore.h"
#include "sim/DialuxImage.h"
#include "sim/DialuxLogger.h"
#include "tests/applets/ExportDialogs.h"
#include "tests/applets/HookedUi.h"
#include "tests/sim/SimPort.h"
#include "tests/support/Ends.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets::dialux {
namespace {

// 2024-01-15 12:00:00 UTC in logger seconds.
constexpr std::uint32_t kNoon = 758635200;

using applets::test::HookedUi;

// The shared main window with Dialux's session, its commands wired to the readout as the
// applet's main window wires them.
class ReadoutWindow : public TAppletMain, public DialuxSession {
  public:
    static constexpr AppletIdentity kIdentity = {
        "Launch/Readout Software for Vexo Dialux", "Vexo Dialux", "Dialux",
        "Temperature and humidity logger",         "&Readout..",  TDebugQIRDialog::Variant::Qser,
        TDataChart::Variant::TemperatureHumidity};

    explicit ReadoutWindow(std::unique_ptr<QtAppletUi> ui)
        : TAppletMain(kIdentity, {}, nullptr, std::move(ui)),
          Readout({*this, Header, *Ui, *this, [this] { return CheckLogger(); },
                   [this] { return ReadHeader(*this, *Ui, Header); }, [this] { ++headersShown; }}) {
        SetUi(Ui.get());
        DeliverChunksOnWindowThread(AdvancedCom1, this);
    }
    ~ReadoutWindow() override {
        FLink.reset();
        AdvancedCom1.ComClose();
        AdvancedCom1.SetNotifier({});
    }

    void Status1Click() override {}
    void Launch1Click() override {}
    void Readout1Click() override { Readout.Readout1Click(); }
    void Export1Click() override { Readout.Export1Click(); }
    void ExportDataFile(const std::string& path) override { Readout.ExportDataFile(path); }

    bool CheckLogger() {
        if (!ContactLogger()) {
            ShowWarning("No Vexo Dialux Logger found");
            return false;
        }
        if (FModel[1] != kDialuxModel) {
            ShowError("Logger is not a Vexo Dialux");
            return false;
        }
        return true;
    }

    DialuxHeader Header;
    TDialuxReadout Readout;
    int headersShown = 0;

  protected:
    TAdvancedCom& Com() override { return AdvancedCom1; }
    void CreateLink() override { Link(); }
};

std::vector<sim::DialuxRecord> Records(std::size_t count) {
    std::vector<sim::DialuxRecord> records;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(
            {static_cast<std::uint8_t>(60 + i % 150), static_cast<std::uint8_t>(i % 101)});
    return records;
}

class ReadoutSequenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        platform::SettingsStore::SetProfile(
            std::make_unique<platform::SettingsStore>(folder.path(), "Dialux"));
        clock.SetCalendar(LoggerTimeToCalTime(kNoon));
        RS232Port::SetMaker([this] { return std::make_unique<sim::SimPort>(clock, *logger); });
        auto hooked = std::make_unique<HookedUi>();
        ui = hooked.get();
        main = std::make_unique<ReadoutWindow>(std::move(hooked));
        main->FDataFolder = Folder().toStdString() + "/";
        ui->onTurn = [this] {
            if (afterTurn) afterTurn();
        };
    }
    void TearDown() override {
        main.reset();
        RS232Port::SetMaker({});
        platform::SettingsStore::SetProfile(nullptr);
    }

    // The logger on the line from now on.
    void Connect(std::unique_ptr<sim::DialuxLogger> next) {
        // The line to the last logger goes first.
        main->AdvancedCom1.ComClose();
        logger = std::move(next);
        ASSERT_TRUE(main->OpenPort("COM1"));
    }
    // A stopped logger with the image's memory.
    void Connect(const sim::DialuxImage& image) {
        auto memory = sim::DialuxMemory::From(image.Build());
        ASSERT_TRUE(memory);
        auto stopped = std::make_unique<sim::DialuxLogger>(*memory);
        stopped->SetClock(kNoon);
        Connect(std::move(stopped));
    }
    QString Folder() const { return folder.path(); }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& message : desktop.messages) texts.push_back(message.text.toStdString());
        return texts;
    }
    std::vector<std::string> Heard() const {
        std::vector<std::string> heard;
        for (const auto& command : logger->Commands())
            heard.emplace_back(command.begin(), command.end());
        return heard;
    }
    QByteArray Memory(int count = -1) const {
        const auto& bytes = logger->Memory().Bytes();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                          count < 0 ? static_cast<int>(bytes.size()) : count);
    }
    static QByteArray FileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The save dialog offers its proposal and chooses this file.
    void SaveAs(const QString& path) {
        desktop.dialogScripts.push_back([this, path](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Off-load Logger"));
            proposals.push_back(QFileInfo(files.selectedFiles().value(0)).fileName());
            files.selectFile(path);
            return platform::kIdOk;
        });
    }
    // The readout's confirmation, answered with OK.
    void ExpectConfirmation() {
        desktop.dialogScripts.push_back([this](QDialog& dialog) {
            EXPECT_EQ(&dialog, main->ConfirmationDialog.get());
            confirmations.push_back(main->ConfirmationDialog->MainLabel->text().toStdString());
            return 1;
        });
    }
    void ChooseFiles(const QString& source, const QString& target) {
        applets::test::ChooseFiles(desktop, source, target);
    }
    // Presses OK once the export's confirmation window offers it.
    void PressOkWhenExported() {
        afterTurn = [this] {
            TConfirmationDialog& confirmation = *main->ConfirmationDialog;
            if (!confirmation.isVisible() || !confirmation.OKButton->isVisible()) return;
            confirmations.push_back(confirmation.MainLabel->text().toStdString());
            if (confirmations.size() == 1)
                pallix::test::SaveScreenshot(confirmation,
                                             QStringLiteral("dialux-export-confirmation"));
            confirmation.OKButton->click();
        };
    }
    // A data file of the image, as a readout saves it.
    QString WriteDataFile(const QString& name, const sim::DialuxImage& image) {
        const std::vector<std::uint8_t> bytes = image.Build();
        const QString path = Folder() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    QTemporaryDir folder;
    platform::VirtualClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    pallix::test::ScriptedUi desktop;
    platform::ScopedUi scopedDesktop{desktop};
    std::unique_ptr<sim::DialuxLogger> logger;
    HookedUi* ui = nullptr;
    std::unique_ptr<ReadoutWindow> main;
    std::function<void()> afterTurn;
    std::vector<QString> proposals;
    std::vector<std::string> confirmations;
};

constexpr const char* kPowerFailure = "Possible logger power failure. Click OK to recover data.";

// Each readout saves the memory from address 0 as far as its records go: a stopped
// logger's to three bytes past its data end, a wrapped one's whole, and after a power
// failure up to the block that brought its terminator, with a warning first.
TEST_F(ReadoutSequenceTest, ReadoutsSaveFilesEqualToTheLoggersMemories) {
    struct Case {
        const char* name;
        sim::DialuxImage image;
        int bytes;  // of the memory in the file
        std::vector<std::string> messages;
    };
    const sim::DialuxImage office =
        sim::DialuxImage().Serial(77).Deployment(4).Description("Office 2/East");
    const Case cases[] = {
        {"normal", sim::DialuxImage(office).Records(Records(300)), 1003, {}},
        {"wrapped", sim::DialuxImage(office).Wrap(true).Records(Records(5000)), 8192, {}},
        {"power",
         sim::DialuxImage(office).Records(Records(300)).PowerFailure(true),
         1171,
         {kPowerFailure}},
    };
    // The progress window, once, as the first readout shows it.
    bool shot = false;
    afterTurn = [&] {
        TProgressDialog& progress = *main->ProgressDialog;
        if (shot || !progress.isVisible() || progress.ProgressBar1->Progress() == 0) return;
        pallix::test::SaveScreenshot(progress, QStringLiteral("dialux-readout-progress"));
        shot = true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.image);
        desktop.messages.clear();
        confirmations.clear();
        const QString path =
            Folder() + QStringLiteral("/") + QLatin1String(c.name) + QStringLiteral(".dtf");
        SaveAs(path);
        ExpectConfirmation();
        main->ReadoutButton->click();
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(FileBytes(path), Memory(c.bytes));
        EXPECT_EQ(main->FReadoutPath, path.toStdString());
        EXPECT_EQ(main->FDataFolder, Folder().toStdString() + "/");
        EXPECT_EQ(confirmations, std::vector<std::string>{"Data off-load successful"});
        // A logger that is not launched is told to stop once its file is saved.
        EXPECT_EQ(pallix::test::Last(Heard()), "D");
        EXPECT_FALSE(main->ProgressDialog->isVisible());
        EXPECT_TRUE(desktop.dialogScripts.empty());
    }
    ASSERT_EQ(proposals.size(), 3u);
    EXPECT_TRUE(proposals[0].startsWith(QStringLiteral("Office 2East-77-4-")))
        << proposals[0].toStdString();
}

// The deployment number is a signed 16-bit field: a stored -1 is proposed as -1.
TEST_F(ReadoutSequenceTest, TheDeploymentNumberIsSigned) {
    Connect(
        sim::DialuxImage().Serial(77).Deployment(0xFFFF).Description("Cellar").Records(Records(3)));
    SaveAs(Folder() + QStringLiteral("/cellar.dtf"));
    ExpectConfirmation();
    main->ReadoutButton->click();
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_TRUE(proposals[0].startsWith(QStringLiteral("Cellar-77--1-")))
        << proposals[0].toStdString();
}

// The logger's description is code-page bytes and the system's paths are UTF-8: the
// proposal is made of the description, the file keeps the UTF-8 name chosen, and a message
// names it as the system spells it.
TEST_F(ReadoutSequenceTest, TheNamesOfTheLoggerAndOfTheSystemKeepTheirCharacters) {
    Connect(sim::DialuxImage()
                .Serial(77)
                .Deployment(4)
                .Description("Caf\xE9 5\xB0")
                .Records(Records(3)));
    const QString data = Folder() + QString::fromUtf8("/Donn\u00e9es \u0416");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString path = data + QString::fromUtf8("/Caf\u00e9 5\u00b0.dtf");
    SaveAs(path);
    ExpectConfirmation();
    main->ReadoutButton->click();
    ASSERT_EQ(proposals.size(), 1u);
    // Every character outside 32..126 of the description becomes '_' in the name.
    EXPECT_TRUE(proposals[0].startsWith(QStringLiteral("Caf_ 5_-77-4-")))
        << proposals[0].toStdString();
    const std::string utf8 = path.toStdString();
    EXPECT_EQ(main->FReadoutPath, utf8);
    EXPECT_EQ(FileBytes(QString::fromStdString(utf8)).left(kHeaderSize), Memory(kHeaderSize));

    ChooseFiles(path, path);
    main->ExportButton->click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error opening file " + utf8 +
                                                   "\r\nThe data file cannot be its own export."});
}

// A logger that logs is asked about first: Cancel ends the readout, "Off-load Data While
// Logging" leaves it logging, and "Stop Logging and Off-load Data" stops it.
TEST_F(ReadoutSequenceTest, ALoggingLoggerIsAskedWhetherToStop) {
    Connect(sim::DialuxLogger::Trial(kNoon, -300));
    std::vector<QString> labels;
    const auto answer = [&](int result) {
        desktop.dialogScripts.push_back([&, result](QDialog& dialog) {
            EXPECT_EQ(&dialog, main->StopLoggingQueryForm.get());
            labels.push_back(main->StopLoggingQueryForm->Label1->text());
            if (labels.size() == 1)
                pallix::test::SaveScreenshot(dialog, QStringLiteral("dialux-readout-logging"));
            return result;
        });
    };
    answer(2);
    main->ReadoutButton->click();
    EXPECT_TRUE(main->FReadoutPath.empty());
    EXPECT_EQ(labels,
              std::vector<QString>{QStringLiteral("This logger is currently collecting data")});

    const QString path = Folder() + QStringLiteral("/live.dtf");
    answer(6);
    SaveAs(path);
    ExpectConfirmation();
    main->ReadoutButton->click();
    ASSERT_EQ(main->FReadoutPath, path.toStdString());
    EXPECT_EQ(logger->StateFlags(), sim::DialuxLogger::kLogging);
    const QByteArray live = FileBytes(path);
    // To the write position and the terminator after it.
    EXPECT_EQ(live.size(), static_cast<int>(main->FDataPointer + 3));
    EXPECT_EQ(live.mid(400, live.size() - 403), Memory(live.size() - 3).mid(400));

    answer(1);
    SaveAs(path);
    ExpectConfirmation();
    main->ReadoutButton->click();
    EXPECT_EQ(logger->StateFlags(), 0);
    EXPECT_EQ(main->FReadoutPath, path.toStdString());
    EXPECT_TRUE(Messages().empty());
}

// A file that could not be saved gets an error and nothing else: the logger is not told to
// stop, no success is reported and nothing is handed back.
TEST_F(ReadoutSequenceTest, AFailedWriteNeitherStopsTheLoggerNorReportsSuccess) {
    Connect(sim::DialuxImage().Serial(77).Records(Records(300)));
    const QString gone = Folder() + QStringLiteral("/gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    const QString path = gone + QStringLiteral("/cellar.dtf");
    SaveAs(path);
    // The folder goes while the memory is read.
    afterTurn = [&] {
        if (main->ProgressDialog->isVisible()) QDir(gone).removeRecursively();
    };
    main->ReadoutButton->click();
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Error opening or creating file " + path.toStdString()});
    EXPECT_TRUE(confirmations.empty());
    EXPECT_TRUE(main->FReadoutPath.empty());
    const std::vector<std::string> heard = Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "D"), 0);
    EXPECT_EQ(pallix::test::Last(heard).substr(0, 1), "E");
    EXPECT_FALSE(QFile::exists(path));
}

// The rows of a tab-separated text as Python's CSV reader takes them.
QJsonArray CsvRows(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter='\\t'))))\n"),
                  path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// A readout's file exported through the windows: a heading and one row of time,
// temperature and humidity per record, each line ended by CR LF, the folders following
// the files; a file named on the command line leaves the folders; a target that is its
// source is refused and the data file stays as it was.
TEST_F(ReadoutSequenceTest, ExportWritesTextThatACsvReaderReads) {
    const std::vector<sim::DialuxRecord> records = {{sim::DialuxLogger::RawForCelsius(20), 45},
                                                    {sim::DialuxLogger::RawForCelsius(21), 47},
                                                    {sim::DialuxLogger::RawForCelsius(22.5), 52}};
    Connect(
        sim::DialuxImage().Serial(77).StartTime(kNoon).Interval(600).Metric(true).Records(records));
    const QString data = Folder() + QStringLiteral("/data");
    const QString text = Folder() + QStringLiteral("/text");
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(text));
    SaveAs(data + QStringLiteral("/office.dtf"));
    ExpectConfirmation();
    main->ReadoutButton->click();
    ASSERT_FALSE(main->FReadoutPath.empty());

    confirmations.clear();
    PressOkWhenExported();
    ChooseFiles(data + QStringLiteral("/office.dtf"), text + QStringLiteral("/office.txt"));
    main->ExportButton->click();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(confirmations, std::vector<std::string>{"Data successfully exported"});
    EXPECT_FALSE(main->ConfirmationDialog->isVisible());
    EXPECT_EQ(main->FDataFolder, data.toStdString() + "/");
    EXPECT_EQ(main->FExportFolder, text.toStdString() + "/");
    EXPECT_EQ(main->headersShown, 1);
    const QByteArray written = FileBytes(text + QStringLiteral("/office.txt"));
    EXPECT_EQ(written.count("\r\n"), 4);
    EXPECT_EQ(written.count('\n'), 4);
    const QJsonArray rows = CsvRows(text + QStringLiteral("/office.txt"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{"Date_Time", "Temp_(C)", "RH_(%)"}));
    const char* times[] = {"1/15/2024 12:00:00", "1/15/2024 12:10:00", "1/15/2024 12:20:00"};
    const double degrees[] = {20, 21, 22.5};
    for (int i = 0; i < 3; ++i) {
        const QJsonArray row = rows[i + 1].toArray();
        const sim::DialuxRecord& record = records[static_cast<std::size_t>(i)];
        ASSERT_EQ(row.size(), 3) << i;
        EXPECT_EQ(row[0].toString(), QLatin1String(times[i])) << i;
        EXPECT_EQ(row[1].toString().toStdString(), RawToTemperature(record.temperature, false));
        // A byte of the thermistor is worth less than half a degree here.
        EXPECT_NEAR(row[1].toString().toDouble(), degrees[i], 0.25) << i;
        EXPECT_EQ(row[2].toString(), QString::number(record.humidity));
    }

    // From the command line: the folders stay.
    const QString other =
        WriteDataFile(QStringLiteral("humid.dtf"),
                      sim::DialuxImage().Sensors(false, true).StartTime(kNoon).Records(records));
    ChooseFiles(QString(), Folder() + QStringLiteral("/humid.txt"));
    main->ExportDataFile(other.toStdString());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(main->FDataFolder, data.toStdString() + "/");
    const QJsonArray humid = CsvRows(Folder() + QStringLiteral("/humid.txt"));
    ASSERT_EQ(humid.size(), 4);
    EXPECT_EQ(humid[0].toArray(), (QJsonArray{"Date_Time", "RH_(%)"}));
    EXPECT_EQ(humid[3].toArray(), (QJsonArray{"1/15/2024 12:20:00", "52"}));

    // Onto itself: refused, the data file unharmed.
    const QByteArray before = FileBytes(other);
    ChooseFiles(other, other);
    main->ExportButton->click();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Error opening file " + other.toStdString(), 0), 0u)
        << Messages()[0];
    EXPECT_EQ(FileBytes(other), before);
    EXPECT_FALSE(main->ConfirmationDialog->isVisible());
}

// With the chart flag set, the export fills the chart's temperature and humidity series
// and shows it; a file without temperatures leaves another file's chart alone.
TEST_F(ReadoutSequenceTest, TheExportFeedsTheChartWithHumidities) {
    pallix::test::TzGuard zone(pallix::test::kEastern);
    std::vector<sim::DialuxRecord> records;
    for (int i = 0; i < 144; ++i) {
        const sim::DialuxRecord reading = sim::DialuxLogger::OfficeReading(kNoon + i * 600);
        records.push_back(reading);
    }
    const QString office = WriteDataFile(
        QStringLiteral("office.dtf"),
        sim::DialuxImage().StartTime(kNoon).Interval(600).UtcOffsetMinutes(-300).Records(records));
    PressOkWhenExported();
    main->FChartExport = true;
    ChooseFiles(QString(), Folder() + QStringLiteral("/office.txt"));
    main->ExportDataFile(office.toStdString());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    TDataChart& chart = *main->DataChart;
    ASSERT_TRUE(chart.isVisible());
    ASSERT_EQ(chart.Chart1->SeriesCount(), 2);
    EXPECT_EQ(chart.Chart1->Title(), QStringLiteral("office.dtf"));
    EXPECT_EQ(chart.Chart1->LeftAxis.Title, QStringLiteral("Degrees, F"));
    EXPECT_EQ(chart.Chart1->RightAxis.Title, QStringLiteral("Relative Humidity, %"));
    TChartSeries& temperature = chart.Chart1->Series(0);
    TChartSeries& humidity = chart.Chart1->Series(1);
    ASSERT_EQ(temperature.Count(), 144);
    ASSERT_EQ(humidity.Count(), 144);
    EXPECT_TRUE(humidity.OnRightAxis());
    for (int i : {0, 77, 143}) {
        const auto& r = records[static_cast<std::size_t>(i)];
        EXPECT_NEAR(temperature.YValue(i), RawToDegrees(r.temperature, true), 0.051) << i;
        EXPECT_EQ(humidity.YValue(i), r.humidity) << i;
        // The launch site's wall clock, read as the local time it names.
        std::tm wall = LoggerTimeToDateTime(kNoon + static_cast<std::uint32_t>(i) * 600 - 300 * 60);
        wall.tm_isdst = -1;
        EXPECT_EQ(temperature.XValue(i), static_cast<double>(platform::FromLocal(wall))) << i;
        EXPECT_EQ(humidity.XValue(i), temperature.XValue(i)) << i;
    }
    chart.resize(696, 480);
    pallix::test::SaveScreenshot(chart, QStringLiteral("dialux-chart-export"));

    chart.hide();
    const QString humid =
        WriteDataFile(QStringLiteral("humid.dtf"),
                      sim::DialuxImage().Sensors(false, true).StartTime(kNoon).Records(records));
    ChooseFiles(QString(), Folder() + QStringLiteral("/humid.txt"));
    main->ExportDataFile(humid.toStdString());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(chart.Chart1->Title(), QStringLiteral("office.dtf"));
    EXPECT_EQ(humidity.Count(), 144);
    EXPECT_FALSE(chart.isVisible());

    // The menu's export clears the flag.
    ChooseFiles(office, Folder() + QStringLiteral("/again.txt"));
    main->ExportButton->click();
    EXPECT_FALSE(main->FChartExport);
    EXPECT_FALSE(chart.isVisible());
}

}  // namespace
}  // namespace pallix::applets::dialux
