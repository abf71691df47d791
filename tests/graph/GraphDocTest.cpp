#include <gtest/gtest.h>
#include <utime.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/LiteLanguage.h"
#include "datamodel/MeasRegistry.h"
#include "datamodel/ReadoutJotbook.h"
#include "export/TextPrint.h"
#include "graph/GraphBuilders.h"
#include "graph/LGAxis.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/ui/GraphDoc.h"
#include "graph/ui/GraphDocView.h"
#include "graph/ui/GraphHost.h"
#include "graph/ui/SelectSeriesDlg.h"
#include "platform/LocalTime.h"
#include "platform/qt/SettingsStore.h"
#include "services/SharedFolders.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::ClassicImage;
using test::ConversionProgram;
using test::ScriptedUi;
using test::TimeStampImage;
using Bytes = std::vector<std::uint8_t>;

// 2021-07-01 by the logger's clock.
constexpr std::uint32_t kLaunch = 1309590000;
// Seconds in a day, used for launch times and for turning a minute into a fraction of a day.
constexpr std::uint32_t kDay = 86400;

// Temp in *F: (5 raw - 100) / 10; Dew: (3 raw - 50) / 10; RH: 4 raw / 10. The last channel,
// the battery, is never offered for plotting.
Bytes Program(bool withRh, bool withDew = false) {
    ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    if (withDew) p.Channel("Dew").Op(0x9A, 1).Imm(0x90, 3).Imm(0x8E, 50).Unit("*F");
    if (withRh) p.Channel("RH").Op(0x9A, 1).Imm(0x90, 4).Unit("%");
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    return p.Data();
}

// A ramp from 60 to 139 that starts again every 80 samples, so any count stays within a byte. By
// the Temp formula it runs from 20.0 to 59.5 *F.
Bytes Samples(int n) {
    Bytes raw;
    for (int i = 0; i < n; ++i) raw.push_back(static_cast<std::uint8_t>(60 + i % 80));
    return raw;
}

// A classic logger measuring temperature only.
Bytes OneMeasurementFile(int samples = 5, const std::string& description = "Cooler 3",
                         std::uint32_t launch = kLaunch) {
    ClassicImage b(1, 1);
    b.Description(description).Program(Program(false)).StoredInterval(3).LaunchSeconds(launch);
    return b.Samples(Samples(samples)).Build();
}

// Temperature and humidity; launch flags 0x30 choose the battery, which is not offered,
// so no measurement starts ticked.
Bytes TwoMeasurementFile() {
    ClassicImage b(1, 1);
    b.Description("Cooler 4").Program(Program(true)).StoredInterval(3).LaunchSeconds(kLaunch);
    return b.LaunchFlags(0x30).Samples({120, 101, 22, 140}).Build();
}

Bytes LurkitFile() {
    // Three measurements are on offer, which makes the document ask for a selection; Temp alone
    // starts ticked.
    ClassicImage b(2, 1);
    b.Description("Greenhouse").Program(Program(true, true)).StoredInterval(120);
    return b.LaunchSeconds(kLaunch).Alarms(140, 60).Samples({120, 130, 125, 90}).Build();
}

std::uint32_t Rec(std::uint32_t ticks, bool state) { return TimeStampImage::Record(ticks, state); }

Bytes StateFile() {
    // The two texts come back in the series name, "Open (0)   /   Shut (1)", with the open text
    // standing for 0.
    TimeStampImage b(6, 0);
    b.Description("Back door").LaunchSeconds(kLaunch).OpenText("Open").CloseText("Shut");
    return b.Records({Rec(0, false), Rec(5, true), Rec(64, false), Rec(121, true)}).Build();
}

Bytes EventFile() {
    TimeStampImage b(7, 0);
    b.Description("Rain gauge").LaunchSeconds(kLaunch).EventName("Rain").EventValue(0.01f);
    return b.Records({Rec(0, false), Rec(5, true), Rec(64, true)}).Build();
}

std::vector<std::string> SeriesNames(const LGView* graph) {
    // No graph gives an empty list, so after a failed open a comparison of names fails cleanly
    // instead of following a null pointer.
    std::vector<std::string> names;
    if (graph)
        for (LGSeries* s : graph->Series()) names.emplace_back(s->GetName());
    return names;
}

// What a graph window is asked to do, in order.
class RecordingView : public GraphDocView {
  public:
    void SetMarkAllPoints(bool on) override { events.push_back(on ? "marks on" : "marks off"); }
    void DrawOnce() override {
        // Noted before throwing, so a failed drawing still shows in the events.
        events.push_back("draw");
        if (throwOnDraw) throw std::runtime_error("no window");
    }
    void MarkForRedraw() override { events.push_back("redraw"); }
    void UpdateView() override { events.push_back("update"); }

    std::vector<std::string> events;
    bool throwOnDraw = false;
};

class RecordingHost : public GraphHost {
  public:
    void ShowLoggerError(int code) override { errorsShown.push_back(code); }
    void AddReadoutLogEntry(const CReadoutJotbook& record) override { records.push_back(record); }
    void ShowViewDetails(LGView* graph, bool always) override {
        // The pointer is kept for comparison with the document's graph and is not followed here.
        details.emplace_back(graph, always);
    }

    std::vector<CReadoutJotbook> records;
    std::vector<std::pair<LGView*, bool>> details;
    std::vector<int> errorsShown;
};

// Gives each test a document with one recording window, a recording host, scripted dialogs and a
// folder of its own. SetUp connects them, and TearDown takes the global pointers back before the
// members they point to are destroyed.
class GraphDocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LiteLanguage::ResetState();
        MeasRegistry::Init();
        // The settings go into the temporary folder, so a test neither reads nor changes those of
        // the user running it.
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            QString::fromStdString(dir_.File("settings")), platform::SettingsStore::kPallixKey));
        SetCurrentGraphHost(&host_);
        doc_.AddView(&view_);
        // The result is read when a print happens, so a test can change printResult_ between two
        // prints.
        doc_.SetTextPrinter([this](const QString& path) {
            printed_.push_back(path);
            return printResult_;
        });
    }
    void TearDown() override {
        SetCurrentGraphHost(nullptr);
        platform::SettingsStore::SetProfile(nullptr);
    }

    QString Write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before the path is returned. Writing the same name again replaces the file.
        const std::string path = dir_.File(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return QString::fromStdString(path);
    }
    static Bytes Read(const QString& path) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const auto& m : ui_.messages) texts.push_back(m.text);
        return texts;
    }
    // Opens a file that needs no choice of series.
    void Open(const Bytes& bytes) {
        // A failed ASSERT returns from this helper but does not stop the test that called it.
        ASSERT_TRUE(doc_.OnOpenDocument(Write("open.dtf", bytes)));
        // Opening itself notifies the window and the host. Clearing that here lets a test compare
        // just what its own action causes.
        view_.events.clear();
        host_.details.clear();
    }

    // The order matters, as members are destroyed in reverse: the document goes first, while the
    // window, the host, the interface and the folder still exist.
    test::TzGuard tz_{test::kEastern};
    test::TempDir dir_;
    ScriptedUi ui_;
    platform::ScopedUi scopedUi_{ui_};
    RecordingHost host_;
    RecordingView view_;
    CGraphDoc doc_;
    std::vector<QString> printed_;
    TextPrintResult printResult_ = TextPrintResult::kPrinted;
};

// Answers the series selection by ticking the lines given (the others as they are),
// recording how the lines started.
ScriptedUi::DialogScript Select(std::vector<int> tick, std::vector<bool>* startTicks = nullptr) {
    // The tick list is copied into the script, since the script runs later, but startTicks is
    // copied as a pointer and must still be valid then. The cast to a reference throws if some
    // other dialog is shown.
    return [=](QDialog& d) {
        auto& dialog = dynamic_cast<CSelectSeriesDlg&>(d);
        QListWidget* list = dialog.GetList();
        // Recorded before any line is ticked, or the list would show the script's own changes.
        if (startTicks)
            for (int i = 0; i < list->count(); ++i)
                startTicks->push_back(list->item(i)->checkState() == Qt::Checked);
        for (int line : tick) list->item(line)->setCheckState(Qt::Checked);
        dialog.OnOK();
        return dialog.result();
    };
}

TEST_F(GraphDocTest, EachFamilyOpensAsAGraphOfTheChosenMeasurements) {
    struct Case {
        const char* family;
        Bytes bytes;
        // No value means that the file must open without asking.
        std::optional<ScriptedUi::DialogScript> selection;
        std::vector<std::string> series;
        bool markers;
    };
    const Case cases[] = {
        {"classic, one measurement", OneMeasurementFile(), std::nullopt, {"Temp   (*F)"}, true},
        // Too many points for markers: the windows start without them.
        {"classic, many points", OneMeasurementFile(61), std::nullopt, {"Temp   (*F)"}, false},
        {"Lurkit, as offered", LurkitFile(), Select({}), {"Temp   (*F)"}, true},
        {"Lurkit, two more ticked",
         LurkitFile(),
         Select({1, 2}),
         {"Temp   (*F)", "Dew   (*F)", "RH   (%)"},
         true},
        {"state", StateFile(), std::nullopt, {"Open (0)   /   Shut (1)"}, true},
        {"event", EventFile(), std::nullopt, {"Event (Rain)"}, true},
        // One measurement, and still asked, for the offset from UTC.
        {"tagged, one sensor",
         test::TaggedImage().Sensors({test::HumiditySensor()}).Records({{5}}).Build(),
         Select({}),
         {"RH (%) #5001"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // A host, window and document for each case, so the expected calls need no clearing in
        // between.
        RecordingHost host;
        SetCurrentGraphHost(&host);
        RecordingView view;
        CGraphDoc doc;
        doc.AddView(&view);
        ui_.dialogsRun = 0;
        if (c.selection) ui_.dialogScripts.push_back(*c.selection);
        const QString path = Write("family.dtf", c.bytes);
        // Set so that the check for an unmodified document after the open proves something.
        doc.SetModifiedFlag(true);

        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(ui_.dialogsRun, c.selection ? 1 : 0);
        EXPECT_EQ(SeriesNames(doc.GetGraph()), c.series);
        // The order is part of the check: the choice of markers must reach the window before it
        // draws.
        EXPECT_EQ(view.events, (std::vector<std::string>{c.markers ? "marks on" : "marks off",
                                                         "draw", "update"}));
        EXPECT_EQ(host.details, (std::vector<std::pair<LGView*, bool>>{{doc.GetGraph(), true}}));
        EXPECT_EQ(doc.GetPathName(), path);
        EXPECT_TRUE(doc.GetDatafile().IsParsed());
        EXPECT_EQ(doc.GetDatafile().GetPathName(), path.toStdString());
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(host.records.empty());
    }
    EXPECT_TRUE(ui_.messages.empty());
    // A script left over would mean that an expected dialog was never shown.
    EXPECT_TRUE(ui_.dialogScripts.empty());
}

TEST_F(GraphDocTest, TwoMeasurementsAreOfferedWithTheFirstTickedWhenNoneIs) {
    std::vector<bool> startTicks;
    // Ticks RH alone. Temp still ends up in the graph because the dialog had already ticked it, as
    // startTicks confirms.
    ui_.dialogScripts.push_back(Select({1}, &startTicks));
    ASSERT_TRUE(doc_.OnOpenDocument(Write("two.dtf", TwoMeasurementFile())));
    EXPECT_EQ(startTicks, (std::vector<bool>{true, false}));
    EXPECT_EQ(SeriesNames(doc_.GetGraph()), (std::vector<std::string>{"Temp   (*F)", "RH   (%)"}));
}

TEST_F(GraphDocTest, CancelInTheSelectionFailsTheOpenSilently) {
    ui_.dialogScripts.push_back([](QDialog&) { return QDialog::Rejected; });
    // Even an open that is cancelled must clear the modified flag.
    doc_.SetModifiedFlag(true);
    EXPECT_FALSE(doc_.OnOpenDocument(Write("two.dtf", TwoMeasurementFile())));
    EXPECT_EQ(ui_.dialogsRun, 1);
    EXPECT_EQ(doc_.GetGraph(), nullptr);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(view_.events.empty());
    EXPECT_TRUE(host_.details.empty());
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(GraphDocTest, AFileThatIsReadButNotRecognisedIsReported) {
    struct Case {
        const char* what;
        Bytes bytes;
        int loggerError;  // 0: the open failure message instead
    };
    // The empty file is the odd one out: it gets a message with its path, while the others reach
    // the host as a code. Seven bytes are too few for a header and give the same code as the
    // unknown type.
    const Case cases[] = {
        {"empty", {}, 0},
        {"shorter than a header", {1, 2, 3, 4, 5, 6, 7}, 10},
        {"type without an image", ClassicImage(1, 1).HeaderByte(7, 4).Samples({5}).Build(), 10},
        {"bad header checksum", ClassicImage(1, 1).Samples({5}).BreakChecksum().Build(), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.messages.clear();
        // The host is the fixture's and shared by the cases, unlike the document and the window,
        // so its errors are cleared each time.
        host_.errorsShown.clear();
        CGraphDoc doc;
        RecordingView view;
        doc.AddView(&view);
        doc.SetModifiedFlag(true);
        const QString path = Write("bad.dtf", c.bytes);
        EXPECT_FALSE(doc.OnOpenDocument(path));
        if (c.loggerError == 0) {
            EXPECT_EQ(Messages(), std::vector<QString>{"Failure Opening Datafile: " + path});
            EXPECT_TRUE(host_.errorsShown.empty());
        } else {
            EXPECT_TRUE(ui_.messages.empty());
            EXPECT_EQ(host_.errorsShown, std::vector<int>{c.loggerError});
        }
        EXPECT_EQ(doc.GetGraph(), nullptr);
        // The bytes were read before the file was turned down, so this shows that they were let go
        // again.
        EXPECT_TRUE(doc.GetDatafile().GetRawBytes().empty());
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(view.events.empty());
    }
    EXPECT_EQ(ui_.dialogsRun, 0);
}

TEST_F(GraphDocTest, AFileThatCannotBeReadGetsTheFileErrorAlone) {
    const QString missing = QString::fromStdString(dir_.File("missing.dtf"));
    const QString folder = QString::fromStdString(dir_.path());
    // The folder exists but cannot be read as a file, which must end like a missing one.
    for (const QString& path : {missing, folder}) {
        SCOPED_TRACE(path.toStdString());
        ui_.messages.clear();
        CGraphDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        ASSERT_EQ(ui_.messages.size(), 1u);
        // Only the beginning is compared; the text after the blank line is left open.
        EXPECT_TRUE(ui_.messages[0].text.startsWith("Cannot open the file " + path + ".\n\n"))
            << ui_.messages[0].text.toStdString();
        EXPECT_EQ(doc.GetGraph(), nullptr);
    }
    EXPECT_TRUE(host_.errorsShown.empty());
}

TEST_F(GraphDocTest, AFailureWhileDrawingFailsTheOpenAndDropsTheGraph) {
    // Drawing comes late in an open, when the file is parsed and the graph made. The checks below
    // show that all of it is undone: graph, path and parsed data.
    view_.throwOnDraw = true;
    const QString path = Write("one.dtf", OneMeasurementFile());
    EXPECT_FALSE(doc_.OnOpenDocument(path));
    EXPECT_EQ(Messages(), std::vector<QString>{"Failure Opening Datafile: " + path});
    EXPECT_EQ(doc_.GetGraph(), nullptr);
    EXPECT_TRUE(doc_.GetPathName().isEmpty());
    EXPECT_FALSE(doc_.GetDatafile().IsParsed());
    EXPECT_FALSE(doc_.IsModified());
}

double Days(const OleDateTime& date) { return date.days; }

TEST_F(GraphDocTest, AFileHandedBackIsLoggedOnceWithTheTimeItWasOpened) {
    const QString path = Write("handed back.dtf", OneMeasurementFile(5));
    // A file written long ago: the log takes the time now, not the file's.
    const utimbuf old{978307200, 978307200};
    ASSERT_EQ(::utime(path.toStdString().c_str(), &old), 0);
    // The flag holds for one open. TakeLogNextOpen gives false afterwards, and the second document
    // opens the same file without another record.
    host_.SetLogNextOpen(true);
    ASSERT_TRUE(doc_.OnOpenDocument(path));
    ASSERT_EQ(host_.records.size(), 1u);
    const CReadoutJotbook& record = host_.records[0];
    EXPECT_EQ(record.GetPath(), path.toStdString());
    EXPECT_EQ(record.GetDescription(), "Cooler 3");
    EXPECT_EQ(record.GetPoints(), 5u);
    // Dates are counted in days, so 60.0 / kDay allows a difference of one minute, about 0.0007
    // days.
    EXPECT_NEAR(Days(record.GetSaveDate()), Days(OleDateTime(platform::TimeNow())), 60.0 / kDay);
    EXPECT_FALSE(host_.TakeLogNextOpen());

    CGraphDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(host_.records.size(), 1u);
}

TEST_F(GraphDocTest, AFailedOpenUsesUpTheLogFlag) {
    // The open that fails takes the flag with it. Otherwise the next file, which has nothing to do
    // with the one handed back, would be logged in its place.
    host_.SetLogNextOpen(true);
    EXPECT_FALSE(doc_.OnOpenDocument(Write("bad.dtf", {1, 2, 3})));
    CGraphDoc next;
    ASSERT_TRUE(next.OnOpenDocument(Write("good.dtf", OneMeasurementFile())));
    EXPECT_TRUE(host_.records.empty());
}

TEST_F(GraphDocTest, EverySaveWritesTheBytesReadAndIsLogged) {
    const Bytes bytes = OneMeasurementFile(30);
    Open(bytes);
    // Whatever the image does with its own copy, the file keeps what was read.
    doc_.GetDatafile().GetLoggerFile()->GetImage().assign(40, 0xEE);
    const QString copy = QString::fromStdString(dir_.File("copy.dtf"));
    doc_.SetModifiedFlag(true);
    // Saving under a new name makes that the document's path, clears the modified flag and logs
    // the copy with its 30 points.
    ASSERT_TRUE(doc_.OnSaveDocument(copy));
    EXPECT_EQ(Read(copy), bytes);
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_EQ(doc_.GetPathName(), copy);
    ASSERT_EQ(host_.records.size(), 1u);
    EXPECT_EQ(host_.records[0].GetPath(), copy.toStdString());
    EXPECT_EQ(host_.records[0].GetPoints(), 30u);

    // Unlike opens, saves need no flag to be logged: the same path saved again gives a second
    // record.
    ASSERT_TRUE(doc_.OnSaveDocument(copy));
    EXPECT_EQ(host_.records.size(), 2u);
    EXPECT_TRUE(ui_.messages.empty());

    // A save that cannot be written is said so and not logged.
    const QString nowhere = QString::fromStdString(dir_.File("no folder/copy.dtf"));
    // The failed save must leave the document on its last good path and add no record.
    EXPECT_FALSE(doc_.OnSaveDocument(nowhere));
    EXPECT_EQ(Messages(), std::vector<QString>{"Cannot save the file " + nowhere + "."});
    EXPECT_EQ(host_.records.size(), 2u);
    EXPECT_EQ(doc_.GetPathName(), copy);
    EXPECT_FALSE(doc_.IsModified());
}

// Picks path in the file dialog, recording the folder it started in and its filters.
ScriptedUi::DialogScript Pick(const QString& path, QString* folder = nullptr,
                              QStringList* filters = nullptr) {
    // The folder is read before the file is selected, since selecting one in another folder can
    // move the dialog there. Both pointers are used when the script runs and must still be valid
    // then.
    return [=](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        if (folder) *folder = dialog.directory().absolutePath();
        if (filters) *filters = dialog.nameFilters();
        dialog.selectFile(path);
        return QDialog::Accepted;
    };
}

void TimeRange(const LGView& graph, double& min, double& max) {
    // Axis 0 of the first series is the time axis; the range is returned through the two
    // references.
    graph.Series().front()->GetAxis(0)->GetRange(min, max);
}

TEST_F(GraphDocTest, InsertedSeriesJoinTheGraphWhichScalesToThem) {
    Open(OneMeasurementFile(5, "Cooler 3", kLaunch));
    const LGView* graph = doc_.GetGraph();

    const QString data = QString::fromStdString(dir_.File("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    // The data folder is not the one holding the file picked below, so the recorded folder shows
    // where the dialog itself started.
    SetDataFolder(data);
    const QString later = Write("later.dtf", LurkitFile());
    QString folder;
    QStringList filters;
    ui_.dialogScripts.push_back(Pick(later, &folder, &filters));
    ui_.dialogScripts.push_back(Select({2}));
    doc_.SetModifiedFlag(true);
    doc_.OnInsertSeries();

    // The graph must be the same object as before, extended and not replaced.
    EXPECT_EQ(doc_.GetGraph(), graph);
    EXPECT_EQ(SeriesNames(graph),
              (std::vector<std::string>{"Temp   (*F)", "Temp   (*F)", "RH   (%)"}));
    EXPECT_EQ(folder, data);
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.front(), "Logger Datafiles (*.dtf)");
    // The window has drawn once already, so it is marked for redrawing and updated, without a
    // second first drawing.
    EXPECT_EQ(view_.events, (std::vector<std::string>{"redraw", "update"}));
    EXPECT_EQ(host_.details, (std::vector<std::pair<LGView*, bool>>{{doc_.GetGraph(), true}}));
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_TRUE(ui_.messages.empty());
    // The document keeps its own file.
    EXPECT_EQ(doc_.GetDatafile().GetModelName(), "Vexo");
}

TEST_F(GraphDocTest, InsertedSeriesScaleTheTimeAxisToTheirDays) {
    Open(OneMeasurementFile(5, "Cooler 3", kLaunch));
    double min, max;
    TimeRange(*doc_.GetGraph(), min, max);
    const double before = max;
    // Launched two days after the first file. Five samples span far less than a day, so the axis
    // can only pass before + kDay by taking in the new series. With a single measurement no
    // selection is asked for, and one script is enough.
    const QString later = Write("later.dtf", OneMeasurementFile(5, "Cooler 3", kLaunch + 2 * kDay));
    ui_.dialogScripts.push_back(Pick(later));
    doc_.OnInsertSeries();
    ASSERT_EQ(doc_.GetGraph()->Series().size(), 2u);
    TimeRange(*doc_.GetGraph(), min, max);
    EXPECT_GT(max, before + kDay);
    const LGSeries& inserted = *doc_.GetGraph()->Series().back();
    // The axis must hold both ends: the first point of the old series and the last one of the new.
    EXPECT_LE(min, doc_.GetGraph()->Series().front()->GetTime(0));
    EXPECT_GE(max, inserted.GetTime(inserted.GetPointCount() - 1));
}

TEST_F(GraphDocTest, InsertSeriesEndsQuietlyOnCancelAndOnFilesWithoutSeries) {
    Open(OneMeasurementFile());
    struct Case {
        const char* what;
        std::vector<ScriptedUi::DialogScript> scripts;
    };
    const QString bad = Write("bad.dtf", {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const QString two = Write("two.dtf", TwoMeasurementFile());
    const QString missing = QString::fromStdString(dir_.File("missing.dtf"));
    // The last two scripts of a case matter as much as the first: the measurement selection is
    // cancelled only after a file has been picked and read.
    const Case cases[] = {
        {"file dialog cancelled", {[](QDialog&) { return QDialog::Rejected; }}},
        {"not recognised", {Pick(bad)}},
        {"vanished", {Pick(missing)}},
        {"selection cancelled", {Pick(two), [](QDialog&) { return QDialog::Rejected; }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& script : c.scripts) ui_.dialogScripts.push_back(script);
        // The flag must be cleared however early the insertion ends, even by cancelling the file
        // dialog.
        doc_.SetModifiedFlag(true);
        doc_.OnInsertSeries();
        EXPECT_TRUE(ui_.dialogScripts.empty());
        EXPECT_EQ(doc_.GetGraph()->Series().size(), 1u);
        EXPECT_FALSE(doc_.IsModified());
    }
    // The same kinds of bad file that are reported on opening are passed over in silence here.
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(host_.errorsShown.empty());
    EXPECT_TRUE(view_.events.empty());
}

// The lines of a text file, without their line ends.
QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Latin-1 gives one character for each byte, so a degree sign stored as a single byte
    // survives. A final line end leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and
    // "", and the last is dropped.
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

// Points the system's temporary folder at a folder of the test's own.
class TempFolder {
  public:
    explicit TempFolder(const std::string& path) {
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // has changed the variable.
        if (const char* old = std::getenv("TMPDIR")) previous_ = old;
        setenv("TMPDIR", path.c_str(), 1);
    }
    // A variable that was not set before is removed rather than set to empty, so later tests see
    // the environment as it was.
    ~TempFolder() {
        if (previous_)
            setenv("TMPDIR", previous_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

  private:
    std::optional<std::string> previous_;
};

TEST_F(GraphDocTest, PrintDataAnnouncesItsPagesAndStopsOnNo) {
    struct Case {
        int rows;
        int pages;
    };
    // The expected pages fit rows / 48 + 1 in whole numbers: 47 gives 1, 48 gives 2 and 96 gives
    // 3. The cases sit on both sides of the first step.
    for (const Case c : {Case{47, 1}, Case{48, 2}, Case{96, 3}}) {
        SCOPED_TRACE(c.rows);
        CGraphDoc doc;
        doc.SetTextPrinter([this](const QString& path) {
            printed_.push_back(path);
            return TextPrintResult::kPrinted;
        });
        ASSERT_TRUE(doc.OnOpenDocument(Write("rows.dtf", OneMeasurementFile(c.rows))));
        ui_.messages.clear();
        // Queued before the call, as the question is answered while OnPrintData is running.
        ui_.messageAnswers.push_back(platform::kIdNo);
        doc.OnPrintData();
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].text,
                  QStringLiteral("This print operation will send approximately [%1] page(s) to "
                                 "your printer.\n\nDo you wish to continue?")
                      .arg(c.pages));
        EXPECT_EQ(ui_.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(ui_.messages[0].icon, platform::MessageIcon::Warning);
    }
    // After a No, the printer is never called in any of the cases.
    EXPECT_TRUE(printed_.empty());
}

TEST_F(GraphDocTest, PrintDataWritesTheRowsToATemporaryFileAndPrintsIt) {
    test::TempDir temp;
    // Declared after the folder, so the variable is restored before the folder is removed.
    TempFolder tmp(temp.path());
    Open(OneMeasurementFile(6, "Cooler: 3/4 \"east\""));
    ui_.messageAnswers.push_back(platform::kIdYes);
    doc_.OnPrintData();
    // The file is named after the logger's description, with the colon, slash and quotation marks
    // each replaced by an underscore; spaces stay.
    const QString expected = QString::fromStdString(temp.File("Cooler_ 3_4 _east_.txt"));
    EXPECT_EQ(printed_, std::vector<QString>{expected});
    const QStringList lines = Lines(expected);
    // One heading line and one line for each of the six samples.
    ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith("Temp   (*F)")) << lines[0].toStdString();
    EXPECT_EQ(ui_.messages.size(), 1u);  // the page question alone
}

TEST_F(GraphDocTest, PrintInfoWritesTheSeriesInformationAlone) {
    test::TempDir temp;
    TempFolder tmp(temp.path());
    Open(OneMeasurementFile(6, "Cooler 3"));
    // No answer is queued, because this print asks nothing first; the check for no messages at the
    // end confirms it.
    doc_.OnPrintInfo();
    const QString expected = QString::fromStdString(temp.File("Cooler 3.txt"));
    EXPECT_EQ(printed_, std::vector<QString>{expected});
    const QStringList lines = Lines(expected);
    ASSERT_GE(lines.size(), 3);
    // The information starts with a rule of 70 dashes, and the line after it names the series.
    EXPECT_EQ(lines[0], QString(70, '-'));
    EXPECT_TRUE(lines[1].contains("Temp   (*F)")) << lines[1].toStdString();
    EXPECT_TRUE(lines.filter("Cooler 3").size() >= 1);
    // No data rows: nothing that starts with a date.
    EXPECT_TRUE(lines.filter(QRegularExpression("^\\d\\d/")).isEmpty());
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(GraphDocTest, APrintThatCannotStartIsReportedAndACancelledOneIsNot) {
    test::TempDir temp;
    TempFolder tmp(temp.path());
    Open(OneMeasurementFile());
    // The text file is written and handed to the printer both times; only the result differs.
    // Cancelling was the user's own choice, so it gets no message.
    printResult_ = TextPrintResult::kCancelled;
    doc_.OnPrintInfo();
    EXPECT_TRUE(ui_.messages.empty());
    printResult_ = TextPrintResult::kPrinterFailed;
    doc_.OnPrintInfo();
    EXPECT_EQ(Messages(), std::vector<QString>{TextPrintFailureText(TextPrintResult::kPrinterFailed,
                                                                    printed_.back())});
    EXPECT_EQ(printed_.size(), 2u);
}

TEST_F(GraphDocTest, TheDetailsCaptionNamesTheGroupElseTheDescription) {
    Open(OneMeasurementFile(5, "Cooler 3"));
    LGView& graph = *doc_.GetGraph();
    EXPECT_EQ(CGraphDoc::ViewDetailsCaption(graph), "View Details - Cooler 3");
    // The name given to the group takes the place of the description in the caption.
    graph.GetSeriesGroup()->SetName("Walk-in");
    EXPECT_EQ(CGraphDoc::ViewDetailsCaption(graph), "View Details - Walk-in");

    CGraphDoc plain;
    ASSERT_TRUE(plain.OnOpenDocument(Write("plain.dtf", OneMeasurementFile(5, ""))));
    // With neither a group name nor a description, the caption ends without the dash.
    EXPECT_EQ(CGraphDoc::ViewDetailsCaption(*plain.GetGraph()), "View Details");
}

TEST_F(GraphDocTest, UpdatesGoToEveryWindowButTheSender) {
    RecordingView other;
    doc_.AddView(&other);
    // Added a second time on purpose: the window must still get one update, and a single
    // RemoveView must take it out completely.
    doc_.AddView(&other);
    doc_.UpdateAllViews(&view_);
    EXPECT_TRUE(view_.events.empty());
    EXPECT_EQ(other.events, std::vector<std::string>{"update"});
    doc_.RemoveView(&other);
    // Without a sender, every window still attached is updated. The other one stays at its single
    // earlier event.
    doc_.UpdateAllViews(nullptr);
    EXPECT_EQ(other.events.size(), 1u);
    EXPECT_EQ(view_.events, std::vector<std::string>{"update"});
}

// ---- printing a text file

TEST(TextPrint, LinesAreLaidOutOverPages) {
    struct Case {
        const char* what;
        QString text;
        int columns, lines;
        std::vector<QStringList> pages;
    };
    // An empty text still makes one page with one empty line, and a final line end adds none. In
    // the tab case, ab fills two columns and c follows at column 8; two more tabs lead through 16
    // to 24, where d stands. Ten letters in four columns take three lines, which fills the first
    // page and sends k to the second.
    const Case cases[] = {
        {"empty", "", 10, 3, {{""}}},
        {"line ends", "a\r\nb\r\n", 10, 3, {{"a", "b"}}},
        {"blank lines kept", "a\n\nb", 10, 3, {{"a", "", "b"}}},
        {"tabs to every eighth column", "ab\tc\t\td", 40, 3, {{"ab      c               d"}}},
        {"long lines carried on", "abcdefghij\nk", 4, 3, {{"abcd", "efgh", "ij"}, {"k"}}},
        {"pages", "1\n2\n3\n4\n5", 4, 2, {{"1", "2"}, {"3", "4"}, {"5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LayOutTextPages(c.text, c.columns, c.lines), c.pages);
    }
}

TEST(TextPrint, AFileIsPrintedOnThePrinterChosenInTheDialog) {
    test::TempDir dir;
    const QString text = QString::fromStdString(dir.File("Cooler 3.txt"));
    {
        // The block closes the stream, so the whole file is on disk before it is printed.
        std::ofstream out(text.toStdString(), std::ios::binary);
        out << std::string(70, '-') << "\r\n";
        // The degree sign is written as the single byte 0xB0, as in Latin-1, not as UTF-8.
        out << "Series: Temp   (" << '\xB0' << "F)\r\n";
        for (int i = 0; i < 150; ++i)
            out << "07/01/21 12:" << (i / 60 < 10 ? "0" : "") << i / 60 << "\t" << 20 + i % 7
                << ".5\tline " << i << "\r\n";
    }
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QString pdf = QDir(folder).filePath(QStringLiteral("text_print.pdf"));
    // Removes the result of an earlier run, which could otherwise pass the checks below if nothing
    // were printed.
    QFile::remove(pdf);

    ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    ui.dialogScripts.push_back([&](QDialog& d) {
        // The script redirects the dialog's own printer to a PDF file, so the normal path through
        // the dialog is used without a real printer.
        QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return QDialog::Accepted;
    });
    EXPECT_EQ(PrintTextFileWithDialog(text, nullptr), TextPrintResult::kPrinted);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF begins with these five characters, so this shows that a document was written and not
    // just an empty file.
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    file.close();

    // 152 lines of 10 points do not fit on one page; the page count is what the PDF says.
    const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // The tools that look into the PDF may not be installed; the checks that need one are skipped
    // without it.
    if (!info.isEmpty()) {
        QProcess p;
        p.start(info, {pdf});
        ASSERT_TRUE(p.waitForFinished());
        const QString out = QString::fromLatin1(p.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+(3|4)\\n"))) << out.toStdString();
    }
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // Makes a picture of the first page to look at. Its result is not checked.
    if (!renderer.isEmpty())
        QProcess::execute(renderer,
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                           pdf, QDir(folder).filePath(QStringLiteral("text_print_page"))});
    // Every page carries the file's name at its head and its own number at its foot.
    const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!toText.isEmpty()) {
        QProcess p;
        p.start(toText, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished());
        // The tool ends each page with a form feed, so splitting leaves an empty piece after the
        // last page, which has to go before the pages are counted.
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        while (!pages.isEmpty() && pages.constLast().trimmed().isEmpty()) pages.removeLast();
        ASSERT_GE(pages.size(), 3);
        for (qsizetype k = 0; k < pages.size(); ++k) {
            SCOPED_TRACE(k + 1);
            // Page numbers start at 1 and the index at 0. The pattern is tied to the end of the
            // page, so the number has to be the last text on it.
            EXPECT_TRUE(pages[k].contains(QStringLiteral("Cooler 3.txt")));
            EXPECT_TRUE(
                pages[k].contains(QRegularExpression(QStringLiteral("\\bPage %1\\s*$").arg(k + 1))))
                << pages[k].right(200).toStdString();
        }
        // Together these show that the rows run from the first page to the last without the ends
        // being cut off. The line end after 0 makes it match the whole row.
        EXPECT_TRUE(pages.constFirst().contains(QStringLiteral("line 0\n")));
        EXPECT_TRUE(pages.constLast().contains(QStringLiteral("line 149")));
    }

    // A cancelled dialog prints nothing; a file that cannot be read asks for no printer.
    ui.dialogScripts.push_back([](QDialog&) { return QDialog::Rejected; });
    EXPECT_EQ(PrintTextFileWithDialog(text, nullptr), TextPrintResult::kCancelled);
    // The count is kept to show that the unreadable file is turned down before a dialog appears.
    const int run = ui.dialogsRun;
    const QString missing = QString::fromStdString(dir.File("missing.txt"));
    EXPECT_EQ(PrintTextFileWithDialog(missing, nullptr), TextPrintResult::kUnreadable);
    EXPECT_EQ(ui.dialogsRun, run);
    EXPECT_EQ(TextPrintFailureText(TextPrintResult::kUnreadable, missing),
              "Unable to read the file to print:\n\n" + missing);
}

TEST(TextPrint, APrinterThatWillNotStartPrintsNoPages) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot open its output. The -1 stands apart from
    // any number of pages printed.
    printer.setOutputFileName(QStringLiteral("/nonexistent folder/out.pdf"));
    EXPECT_EQ(PrintText(printer, QStringLiteral("text"), QStringLiteral("title")), -1);
}

}  // namespace
}  // namespace pallix
