// The batch exporter: a folder of data files of every family it knows exported in each of
// its three formats and read back with Python's csv module; files it does not know, and a
// text input that would be its own output, are passed over; its choices come back at the
// next start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <memory>

#include "datamodel/MeasRegistry.h"
#include "export/ExportDlg.h"
#include "platform/FileIO.h"
#include "platform/qt/SettingsStore.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesDialog.h"
#include "services/preferences/PreferencesEvents.h"
#include "services/preferences/PreferencesTexts.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"
#include "utilities/sheafer/SheaferDlg.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Dlg = CSheaferDlg;

// unitChoice: the series the logger was launched to show first.
Bytes Classic(int samples, int unitChoice = 0) {
    test::ClassicImage image(1, 1);
    image.Program(test::WeatherProgram(false)).StoredInterval(120);
    image.LaunchFlags(static_cast<std::uint8_t>((unitChoice + 1) << 4));
    image.LaunchSeconds(1309590000).Description("Cooler");
    Bytes raw;
    for (int i = 0; i < samples; ++i) raw.push_back(static_cast<std::uint8_t>(60 + i));
    return image.Samples(raw).Build();
}

Bytes Multichannel() {
    return test::PlusImage(0)
        .LaunchSeconds(1309590000)
        .Description("Attic")
        .Records({{90, 90, 90, 90}, {91, 91, 91, 91}, {92, 92, 92, 92}})
        .Build();
}

// Each data record as Python's csv module reads it: how many rows follow the heading row,
// and how many fields the first of them has.
struct CsvRead {
    int rows = -1;
    int fields = 0;
    QString first;  // the first row's first field
};

CsvRead ReadWithPython(const QString& path, char delimiter) {
    static const char kReader[] = R"PY(
import csv, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    records = list(csv.reader(f, delimiter=sys.argv[2], strict=True))
start = next(i for i, r in enumerate(records) if r and (r[0].startswith('Date') or r[0] == 'Time'))
rows = [r for r in records[start + 1:] if r]
print(len(rows), len(rows[0]) if rows else 0, rows[0][0] if rows else '')
)PY";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader),
                                             path, QString(QLatin1Char(delimiter))});
    CsvRead read;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return read;
    }
    const QStringList numbers = QString::fromLatin1(python.readAllStandardOutput()).split(' ');
    read.rows = numbers.value(0).toInt();
    read.fields = numbers.value(1).trimmed().toInt();
    read.first = numbers.value(2).trimmed();
    return read;
}

class SheaferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            QString::fromStdString(folder.File("settings")), Dlg::kKey));
        // As Sheafer's start sets its records up.
        CPreferences::UseBatchExporterRecords(QString::fromLatin1(Dlg::kCaption));
        Dlg::LoadSettings(settings);
        SetApplicationPreferences(&settings);
        MeasRegistry::Init();
    }
    void TearDown() override {
        CPreferences::UseBatchExporterRecords({});
        SetApplicationPreferences(nullptr);
        platform::SettingsStore::SetProfile(nullptr);
    }
    QString Write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder.File(name);
        EXPECT_TRUE(platform::WriteFileAtomically(path, bytes));
        return QString::fromStdString(path);
    }
    QString Path(const std::string& name) { return QString::fromStdString(folder.File(name)); }

    test::TzGuard tz{test::kEastern};
    test::TempDir folder;
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    CApplicationPreferences settings;
};

TEST(SheaferOutputPath, TakesTheInputsFolderAndBaseName) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"/data/run 1.dtf", "/data/run 1.txt"},
        {"/data/a.b.dtf", "/data/a.b.txt"},
        {"/data/x", "/data/x.txt"},
        {"/data/.hidden", "/data/.hidden.txt"},
        {"/data/end.", "/data/end..txt"},
        {"/v1.2/name", "/v1.2/name.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dlg::OutputPath(QString::fromLatin1(c.input)), QString::fromLatin1(c.output))
            << c.input;
}

TEST(SheaferFamilies, TheTypesItsDataFilesKnow) {
    std::vector<int> known;
    for (int type = 0; type <= 255; ++type)
        if (Dlg::KnowsFamily(static_cast<std::uint16_t>(type))) known.push_back(type);
    EXPECT_EQ(known, (std::vector<int>{1, 2, 3, 5, 6, 7, 8}));
}

TEST_F(SheaferTest, BrowseOffersDataFilesThenAllFiles) {
    Dlg dialog(settings);
    desktop.dialogScripts.push_back([](QDialog& d) {
        auto& files = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(files.nameFilters(), QStringList({QStringLiteral("Logger Datafiles (*.dtf)"),
                                                    QStringLiteral("All Files (*)")}));
        EXPECT_EQ(files.fileMode(), QFileDialog::ExistingFiles);
        return int(QDialog::Rejected);
    });
    dialog.OnBrowse();
    EXPECT_EQ(desktop.dialogsRun, 1);
    EXPECT_TRUE(dialog.GetInputFiles().isEmpty());
}

// The folder the files were last taken from is kept, with its slash, and a browse opens
// in the folder kept.
TEST_F(SheaferTest, BrowseComesBackToTheFolderOfTheLastChoice) {
    const QString picked = Path("picked");
    ASSERT_TRUE(QDir().mkpath(picked));
    const QString input = picked + QStringLiteral("/run 1.dtf");
    ASSERT_TRUE(platform::WriteFileAtomically(input.toStdString(), Classic(3)));
    {
        Dlg dialog(settings);
        desktop.dialogScripts.push_back([&](QDialog& d) {
            auto& files = dynamic_cast<QFileDialog&>(d);
            files.setDirectory(picked);
            files.selectFile(input);
            return int(QDialog::Accepted);
        });
        dialog.OnBrowse();
        EXPECT_EQ(dialog.GetInputFiles(), QStringList{input});
    }
    EXPECT_EQ(platform::SettingsStore::Profile().GetProfileString(Dlg::kPersistSection,
                                                                  "dtfPersistPath", ""),
              picked.toStdString() + "/");
    // As a later start finds it: a folder this run never visited, so the file dialog's own
    // memory of the last one cannot stand in for the kept one.
    const QString kept = Path("kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    ASSERT_TRUE(platform::SettingsStore::Profile().WriteProfileString(
        Dlg::kPersistSection, "dtfPersistPath", kept.toStdString() + "/"));
    Dlg again(settings);
    QString opensIn;
    desktop.dialogScripts.push_back([&](QDialog& d) {
        opensIn = dynamic_cast<QFileDialog&>(d).directory().absolutePath();
        return int(QDialog::Rejected);
    });
    again.OnBrowse();
    EXPECT_EQ(opensIn.toStdString(), kept.toStdString());
    EXPECT_TRUE(again.GetInputFiles().isEmpty());
}

// The series information, when the export settings include it, heads the data file with
// the choice on and goes to a "_info.txt" file beside it with the choice off; without it
// the choice changes nothing.
TEST_F(SheaferTest, SeriesInfoGoesIntoTheDataFileOrBesideIt) {
    const QString input = Write("run 1.dtf", Classic(3));
    const auto run = [&](Dlg::ExportModel model, int include, int same) {
        settings.m_Export.m_IncludeSeriesInfoInExport = include;
        Dlg dialog(settings);
        dialog.m_ExportModel = model;
        dialog.m_SameFile = same;
        dialog.WriteControls();
        dialog.SetInputFiles({input});
        dialog.OnExport();
        std::pair<Bytes, Bytes> written;  // the data file, the side file
        EXPECT_TRUE(platform::ReadWholeFile(folder.File("run 1.txt"), written.first));
        platform::ReadWholeFile(folder.File("run 1_info.txt"), written.second);
        QFile::remove(Path("run 1.txt"));
        QFile::remove(Path("run 1_info.txt"));
        return written;
    };
    for (Dlg::ExportModel model : {Dlg::kExcel, Dlg::kLotus, Dlg::kCustom}) {
        SCOPED_TRACE(model);
        const auto without = run(model, 0, 0);
        EXPECT_TRUE(without.second.empty());
        EXPECT_EQ(run(model, 0, 1), without);

        const auto beside = run(model, 1, 0);
        EXPECT_EQ(beside.first, without.first);
        ASSERT_FALSE(beside.second.empty());
        const auto same = run(model, 1, 1);
        EXPECT_TRUE(same.second.empty());
        Bytes expected = beside.second;
        expected.insert(expected.end(), without.first.begin(), without.first.end());
        EXPECT_EQ(same.first, expected);
    }
}

// With "display data after export" set, each format's file is opened once written, and
// the setting outlives the batch: a custom run is no quiet one.
TEST_F(SheaferTest, EachFormatOpensItsExportWhenAskedAndKeepsTheChoice) {
    const QString input = Write("run 1.dtf", Classic(3));
    settings.m_Export.m_IncludeSeriesInfoInExport = 0;
    for (Dlg::ExportModel model : {Dlg::kExcel, Dlg::kLotus, Dlg::kCustom}) {
        SCOPED_TRACE(model);
        settings.m_Export.m_DisplayDataAfterExport = 1;
        desktop.opened.clear();
        Dlg dialog(settings);
        dialog.m_ExportModel = model;
        dialog.m_SameFile = 0;
        dialog.WriteControls();
        dialog.SetInputFiles({input});
        dialog.OnExport();
        ASSERT_EQ(desktop.opened.size(), 1u);
        EXPECT_EQ(QFileInfo(desktop.opened[0]).absoluteFilePath(),
                  QFileInfo(Path("run 1.txt")).absoluteFilePath());
        EXPECT_EQ(settings.m_Export.m_DisplayDataAfterExport, 1);
        QFile::remove(Path("run 1.txt"));
    }
}

TEST_F(SheaferTest, EveryFileItKnowsIsExportedInEachFormatAndReadsBack) {
    const struct {
        Dlg::ExportModel model;
        char delimiter;
    } cases[] = {{Dlg::kExcel, '\t'}, {Dlg::kLotus, ','}, {Dlg::kCustom, ';'}};
    settings.m_Export.m_DataSeparator = CExportPreferences::kDataSemicolon;
    settings.m_Export.m_DateTimeSeparator = CExportPreferences::kDtSemicolon;
    const QStringList inputs = {
        Write("run 1.dtf", Classic(20)),
        // Launched showing its second series: the first is exported all the same.
        Write("humid.dtf", Classic(4, 1)),
        Write("a.b.dtf", Multichannel()),
        Write("x", Classic(5)),
        Write("roof.dtf", test::TaggedImage().Build()),
        // A data file named as its own export would be.
        Write("cooler.txt", Classic(7)),
        Write("broken.dtf", {1, 2, 3}),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Dlg dialog(settings);
        dialog.m_ExportModel = c.model;
        dialog.m_SameFile = 1;
        dialog.WriteControls();
        dialog.SetInputFiles(inputs);
        dialog.OnExport();
        EXPECT_TRUE(desktop.messages.empty());

        const CsvRead classic = ReadWithPython(Path("run 1.txt"), c.delimiter);
        EXPECT_EQ(classic.rows, 20);
        EXPECT_EQ(ReadWithPython(Path("x.txt"), c.delimiter).rows, 5);
        const CsvRead humid = ReadWithPython(Path("humid.txt"), c.delimiter);
        EXPECT_EQ(humid.rows, 4);
        EXPECT_EQ(humid.fields, classic.fields);
        const CsvRead plus = ReadWithPython(Path("a.b.txt"), c.delimiter);
        EXPECT_EQ(plus.rows, 3);
        EXPECT_GT(plus.fields, 4);
        // Neither the tagged nor the broken file gave an export, and the input named .txt
        // was not replaced by its own.
        EXPECT_FALSE(QFileInfo::exists(Path("roof.txt")));
        EXPECT_FALSE(QFileInfo::exists(Path("broken.txt")));
        Bytes kept;
        ASSERT_TRUE(platform::ReadWholeFile(folder.File("cooler.txt"), kept));
        EXPECT_EQ(kept, Classic(7));
        for (const char* name : {"run 1.txt", "humid.txt", "x.txt", "a.b.txt"})
            QFile::remove(Path(name));
    }
}

TEST_F(SheaferTest, TheChoicesOnScreenComeBackAtTheNextStart) {
    {
        Dlg dialog(settings);
        EXPECT_TRUE(test::Control<QRadioButton>(dialog, Dlg::kIdExcel)->isChecked());
        EXPECT_FALSE(test::Control<QPushButton>(dialog, Dlg::kIdExportProperties)->isEnabled());
        test::Control<QRadioButton>(dialog, Dlg::kIdLotus)->click();
        // Both ticks turned from their defaults, so that neither is kept as the other.
        test::Control<QCheckBox>(dialog, Dlg::kIdSameFile)->setChecked(false);
        test::Control<QCheckBox>(dialog, Dlg::kIdShowExpDlg)->setChecked(true);
        dialog.reject();
    }
    const platform::SettingsStore& store = platform::SettingsStore::Profile();
    EXPECT_EQ(store.GetProfileInt(Dlg::kSection, "ExportModel", -1), 1);
    EXPECT_EQ(store.GetProfileInt(Dlg::kSection, "SameFile", -1), 0);
    EXPECT_EQ(store.GetProfileInt(Dlg::kSection, "ShowExpDlg", -1), 1);
    Dlg again(settings);
    EXPECT_TRUE(test::Control<QRadioButton>(again, Dlg::kIdLotus)->isChecked());
    EXPECT_FALSE(test::Control<QCheckBox>(again, Dlg::kIdSameFile)->isChecked());
    EXPECT_TRUE(test::Control<QCheckBox>(again, Dlg::kIdShowExpDlg)->isChecked());
    test::Control<QRadioButton>(again, Dlg::kIdCustom)->click();
    EXPECT_TRUE(test::Control<QPushButton>(again, Dlg::kIdExportProperties)->isEnabled());

    again.SetInputFiles({Path("run 1.dtf"), Path("a.b.dtf")});
    EXPECT_EQ(test::Control<QLabel>(again, Dlg::kIdInputFiles)->text(),
              QStringLiteral("\"run 1.dtf\" \"a.b.dtf\" "));
    again.show();
    test::SaveScreenshot(again, QStringLiteral("sheafer_dialog"));
    again.hide();
}

// With the export dialog asked for, each file shows it in its plain form: no serial
// numbers, no Preferences and no Help; Cancel there skips that file only.
TEST_F(SheaferTest, TheExportDialogComesInItsPlainFormAndCancelSkipsOneFile) {
    ASSERT_TRUE(platform::SettingsStore::Profile().WriteProfileInt(CExportDlg::kRegistrySection,
                                                                   CExportDlg::kRegistryValue, 1));
    Dlg dialog(settings);
    dialog.m_ShowExpDlg = 1;
    dialog.WriteControls();
    dialog.SetInputFiles({Write("first.dtf", Classic(4)), Write("second.dtf", Classic(6))});
    int shown = 0;
    desktop.dialogScripts.push_back([&](QDialog& d) {
        ++shown;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Export"));
        for (int id :
             {CExportDlg::kIdIncludeSerialNumber, CExportDlg::kIdPreferences, CExportDlg::kIdHelp})
            EXPECT_TRUE(test::Control<QWidget>(d, id)->isHidden()) << id;
        EXPECT_EQ(test::Control<QPushButton>(d, CExportDlg::kIdExport)->text(),
                  QStringLiteral("E&xport..."));
        d.show();
        test::SaveScreenshot(d, QStringLiteral("sheafer_export_dialog"));
        d.hide();
        return int(QDialog::Rejected);
    });
    desktop.dialogScripts.push_back([&](QDialog&) {
        ++shown;
        return int(QDialog::Accepted);
    });
    dialog.OnExport();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(QFileInfo::exists(Path("first.txt")));
    const CsvRead second = ReadWithPython(Path("second.txt"), '\t');
    EXPECT_EQ(second.rows, 6);
    // The serial number once chosen in Pallix's form adds no column here.
    dialog.m_ShowExpDlg = 0;
    dialog.WriteControls();
    dialog.SetInputFiles({Path("second.dtf")});
    dialog.OnExport();
    EXPECT_EQ(second.fields, ReadWithPython(Path("second.txt"), '\t').fields);
}

// Exported dates take their leading zeros and year digits from Sheafer's display date and
// time section, which its own export section does not hold.
TEST_F(SheaferTest, ExportedDatesFollowTheDisplayDateAndTimeSection) {
    const QString input = Write("run 1.dtf", Classic(3));
    const auto firstDate = [&] {
        settings.m_Export.m_DataSeparator = CExportPreferences::kDataComma;
        settings.m_Export.m_DateTimeSeparator = CExportPreferences::kDtComma;
        settings.m_Export.m_DateStyle = CExportPreferences::kDateMonthDayYear;
        Dlg dialog(settings);
        dialog.m_ExportModel = Dlg::kCustom;
        dialog.WriteControls();
        dialog.SetInputFiles({input});
        dialog.OnExport();
        return ReadWithPython(Path("run 1.txt"), ',').first;
    };
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^07/\\d\\d/\\d\\d$")).match(firstDate()).hasMatch());
    platform::SettingsStore& store = platform::SettingsStore::Profile();
    ASSERT_TRUE(store.WriteProfileInt("Preferences\\DateTime", "MonthLZ", 0));
    ASSERT_TRUE(store.WriteProfileInt("Preferences\\DateTime", "YearFormat", 1));
    Dlg::LoadSettings(settings);
    const QString date = firstDate();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^7/\\d\\d/20\\d\\d$")).match(date).hasMatch())
        << date.toStdString();
}

// The editor works on the record itself: Cancel takes its own values back but keeps what
// the editors opened from it saved, and OK with a store that cannot be written says so.
TEST_F(SheaferTest, ExportPropertiesCancelReloadsAndAFailedSaveIsTold) {
    Dlg dialog(settings);
    const int stored = settings.m_Export.m_DataSeparator;
    desktop.dialogScripts.push_back([this](QDialog&) {
        settings.m_Export.m_DataSeparator = CExportPreferences::kDataSpace;
        // As the export date/time editor's OK leaves it.
        settings.m_Export.m_ExportDateTime.SetDateOrder(CExportDateTimePreferences::kDayMonthYear);
        EXPECT_TRUE(settings.m_Export.m_ExportDateTime.Save(""));
        return int(QDialog::Rejected);
    });
    CPreferencesDialog::OfferHelp(false);
    desktop.dialogScripts.push_front([](QDialog& d) {
        EXPECT_EQ(d.findChild<QWidget*>(QStringLiteral("40017")), nullptr);
        return int(QDialog::Rejected);
    });
    dialog.OnExportProperties();
    CPreferencesDialog::OfferHelp(true);
    dialog.OnExportProperties();
    EXPECT_EQ(settings.m_Export.m_DataSeparator, stored);
    EXPECT_EQ(settings.m_Export.m_ExportDateTime.m_DateOrder,
              CExportDateTimePreferences::kDayMonthYear);
    EXPECT_EQ(settings.m_Export.GetDateFormatForStyle(), "%d/%m/%y");
    EXPECT_TRUE(desktop.messages.empty());

    // A folder where the store's file should be.
    test::TempDir blocked;
    ASSERT_TRUE(
        QDir().mkpath(QString::fromStdString(blocked.File("Tulka Computer Corporation.conf"))));
    platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
        QString::fromStdString(blocked.File("")), Dlg::kKey));
    desktop.dialogScripts.push_back([](QDialog&) { return int(QDialog::Accepted); });
    dialog.OnExportProperties();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QString::fromUtf8(kStrSaveFailed));
    EXPECT_EQ(desktop.messages[0].caption, QString::fromLatin1(Dlg::kCaption));
}

// The editors that Export Properties opens save with their OK. In Sheafer they send no
// change notice and tell a failed save under Sheafer's caption; Pallix's records, which
// the same editors serve there, notify and speak as Pallix.
TEST_F(SheaferTest, ExportPropertiesSubEditorsSaveAsSheafersRecordsDo) {
    std::vector<int> notices;
    const QMetaObject::Connection connection =
        QObject::connect(&PreferencesEvents::Instance(), &PreferencesEvents::Changed,
                         [&](int code, CPreferences*) { notices.push_back(code); });
    const struct {
        const char* name;
        int button;
        int code;  // Pallix's notice
        const char* sheaferTitle;
        const char* pallixTitle;
    } editors[] = {{"Export Date/Time", 143, kChangeExportDateTime, "Export Date/Time Preferences",
                    "Export Date/Time Preferences"},
                   {"Info Export", 145, kChangeExportInfo, "View Info Export Preferences",
                    "Info Export Preferences"},
                   {"Decimal Settings", 150, kChangeIntl, "Decimal Settings", "Decimal Settings"}};
    const struct {
        const char* name;
        QString records;  // as UseBatchExporterRecords is given it
        QString caption;  // of the failure
        bool notifies;
    } programs[] = {
        {"Sheafer", QString::fromLatin1(Dlg::kCaption), QString::fromLatin1(Dlg::kCaption), false},
        {"Pallix", QString(), QString::fromUtf8(kAppCaption), true},
    };
    test::TempDir blocked;
    ASSERT_TRUE(
        QDir().mkpath(QString::fromStdString(blocked.File("Tulka Computer Corporation.conf"))));
    const auto useStore = [](const std::string& where) {
        platform::SettingsStore::SetProfile(
            std::make_unique<platform::SettingsStore>(QString::fromStdString(where), Dlg::kKey));
    };
    Dlg dialog(settings);
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        CPreferences::UseBatchExporterRecords(program.records);
        for (const auto& editor : editors) {
            SCOPED_TRACE(editor.name);
            for (bool writable : {true, false}) {
                SCOPED_TRACE(writable ? "store writable" : "store blocked");
                useStore(writable ? folder.File("settings") : blocked.File(""));
                notices.clear();
                desktop.messages.clear();
                int inner = -1;
                QString title;
                desktop.dialogScripts.push_back([&](QDialog& d) {
                    auto* include = test::Control<QCheckBox>(d, 1008);
                    if (!include->isChecked()) include->click();
                    test::Control<QPushButton>(d, editor.button)->click();
                    return int(QDialog::Rejected);
                });
                desktop.dialogScripts.push_back([&](QDialog& d) {
                    title = d.windowTitle();
                    test::Control<QPushButton>(d, 1)->click();
                    inner = d.result();
                    return inner;
                });
                dialog.OnExportProperties();
                EXPECT_EQ(inner, QDialog::Accepted);
                EXPECT_EQ(title.toStdString(),
                          program.notifies ? editor.pallixTitle : editor.sheaferTitle);
                EXPECT_TRUE(desktop.dialogScripts.empty());
                EXPECT_EQ(notices, (writable && program.notifies ? std::vector<int>{editor.code}
                                                                 : std::vector<int>{}));
                if (writable) {
                    EXPECT_TRUE(desktop.messages.empty());
                } else {
                    ASSERT_EQ(desktop.messages.size(), 1u);
                    EXPECT_EQ(desktop.messages[0].text, QString::fromUtf8(kStrSaveFailed));
                    EXPECT_EQ(desktop.messages[0].caption, program.caption);
                }
            }
        }
    }
    QObject::disconnect(connection);
}

}  // namespace
}  // namespace pallix
