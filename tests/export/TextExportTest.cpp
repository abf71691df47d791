/*
 * Runs the text export of logger series against real files in a temporary directory and compares
 * the results with fixed texts, with the series themselves or with a second export of the same
 * data. Small helpers build series, descriptions and graphs, and the fixture installs preferences,
 * a scripted user interface and a recording thread runner for the length of a test. A test then
 * calls an export entry of CSeriesGroup, fills in the export parameters and runs the worker
 * itself, or calls the formatters for rows, headings, names and information blocks directly. Files
 * are read back as raw CR LF lines and often a second time by Python's csv module, so that quoting
 * and number texts are also judged by a reader that shares no code with the writer.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LoggerDatafile.h"
#include "export/SeriesGroup.h"
#include "export/TextExport.h"
#include "graph/GraphBuilders.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "platform/qt/SettingsStore.h"
#include "services/preferences/ApplicationPreferences.h"
#include "tests/export/RecordingThreadRunner.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::RecordingThreadRunner;

// ---------------------------------------------------------------------------------------
// Series and descriptions

CSeriesHeritageData Entry(std::int32_t category, std::int32_t code, std::int32_t level,
                          const char* name, const char* value) {
    // The lengths leave out the terminating zero. Both texts go through strlen, so they must be
    // zero-terminated and not null; an empty text is passed as "" with length 0.
    return CSeriesHeritageData(category, code, level, 3, name,
                               static_cast<std::uint32_t>(std::strlen(name)), value,
                               static_cast<std::uint32_t>(std::strlen(value)), 1);
}

// Items made here have level 1. The Checksum entry that Description adds has level 2, which is
// what marks it as internal and keeps it out of the expected blocks.
CSeriesHeritageData Item(std::int32_t code, const char* name, const char* value) {
    return Entry(CSeriesHeritageData::kItem, code, 1, name, value);
}

// Channel 0 takes the times and channel 1 the values. The channel length comes from the times
// alone, so values must not be longer than times or the second copy runs past its channel. Two
// empty vectors give a series without points, which the row walk test uses.
std::unique_ptr<LGSeries> MakeSeries(const char* name, const std::vector<double>& times,
                                     const std::vector<double>& values) {
    auto series = std::make_unique<LGSeries>(2, static_cast<std::int32_t>(times.size()));
    std::copy(times.begin(), times.end(), series->GetChannel(0)->Data());
    std::copy(values.begin(), values.end(), series->GetChannel(1)->Data());
    series->SetName(name);
    // The copies write straight into the channel buffers, so the range has to be computed after
    // them to cover the data.
    series->ComputeDataRange();
    return series;
}

// A description as the builders make one: the series entry, a heading with items below
// it (one of them internal), and the items given.
std::unique_ptr<CNAryTree> Description(const char* series,
                                       const std::vector<CSeriesHeritageData>& items) {
    // The root carries the series name as its value, and the items hang below the heading rather
    // than below the root. Information blocks therefore show the name first, then "Logger Info",
    // then the items indented by two blanks.
    auto root = std::make_unique<CNAryNode>(Entry(1, 0, 1, "Series", series));
    CNAryNode& info = root->AddChild(Entry(CSeriesHeritageData::kHeading, 0, 1, "Logger Info", ""));
    for (const CSeriesHeritageData& item : items) info.AddChild(item);
    // Added to every description so that each test of an information block also shows that
    // internal entries are left out: a description with one item gives one item line, not two.
    info.AddChild(Entry(CSeriesHeritageData::kItem, 0, 2, "Checksum", "internal"));
    return std::make_unique<CNAryTree>(std::move(root));
}

// A graph's series group holding its series.
struct Graph {
    // Hands the group a plain pointer to a series this struct owns. The returned reference stays
    // valid when more series are added, because a growing vector moves the unique_ptrs and not the
    // series they point to.
    LGSeries& Add(const char* name, const std::vector<double>& times,
                  const std::vector<double>& values) {
        series.push_back(MakeSeries(name, times, values));
        group.AddSeries(series.back().get());
        return *series.back();
    }
    // Declared before the group so that it is destroyed after it; the group's pointers never
    // outlast the series they refer to.
    std::vector<std::unique_ptr<LGSeries>> series;
    LSeriesGroup group;
};

// 14:07:09 on 23 May 2002, local time (daylight time in the tests' zone).
double May23() { return test::Local(2002, 5, 23, 14, 7, 9); }

// ---------------------------------------------------------------------------------------
// Files

std::string ReadAll(const std::string& path) {
    // Binary mode keeps CR LF as written. A file that does not exist gives an empty string and no
    // failure here, so the callers' checks on line counts or lengths are what catch a missing
    // file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    // Opening this way truncates an existing file, and the temporary stream is closed at the end
    // of the statement, so the text is on disk before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// The lines of a file that ends every line with CR LF.
std::vector<std::string> Lines(const std::string& text) {
    // Splits at CR LF only: "a\r\n\r\nb\r\n" gives "a", "" and "b". A tail without a line end is
    // reported as a failure and dropped, so the lines before it can still be compared. An empty
    // text gives no lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Reads an export with Python's csv module and takes each data row apart on its own: the
// time (local date and time text back to seconds, with the tenth digit) and the values
// (numbers back from the decimal separator; other texts as they are).
constexpr char kReader[] = R"PY(
import csv, json, sys, time
path, delim, decimal, layout = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
with open(path, newline='', encoding='cp1252') as f:
    records = list(csv.reader(f, delimiter=delim, quotechar='"', strict=True))
start = next(i for i, r in enumerate(records) if r and (r[0].startswith('Date') or r[0] == 'Time'))
rows = []
for r in records[start + 1:]:
    if not r:
        break  # what follows a cancel
    if layout == 'split':
        stamp, values = r[0] + ' ' + r[1], r[2:]
    else:
        stamp, values = r[0], r[1:]
    whole, tenth = stamp.rsplit(decimal, 1)
    if layout == 'time':
        h, m, s = (int(x) for x in whole.split(':'))
        seconds = h * 3600 + m * 60 + s
    else:
        # Whatever separates the date from the time.
        seconds = time.mktime(time.strptime(whole[:8] + ' ' + whole[9:], '%m/%d/%y %H:%M:%S'))
    parsed = []
    for v in values:
        try:
            parsed.append(float(v.replace(decimal, '.')) if v != '' else None)
        except ValueError:
            parsed.append(v)
    rows.append({'time': seconds + int(tenth) / 10, 'values': parsed, 'fields': len(r)})
print(json.dumps({'records': records, 'head': start, 'rows': rows}))
)PY";

// One data row as Python understood it. The two vectors run in step, one entry for each value
// column: a number fills values and leaves its text empty, a text does the reverse, and an empty
// cell leaves both empty. The field count also includes the columns of the date and time.
struct PythonRow {
    double time = 0;
    std::vector<std::optional<double>> values;  // empty cells have none
    std::vector<QString> texts;                 // cells that are not numbers
    int fields = 0;
};

// The records are all the lines of the file split into fields, including any lines ahead of the
// column heading. head is the index of that heading among them, and stays -1 when Python could not
// read the file.
struct PythonRead {
    std::vector<std::vector<QString>> records;
    int head = -1;
    std::vector<PythonRow> rows;
};

// The layout tells the script where the time is. "split" joins the first two fields as date and
// time, "time" expects a time alone and gives seconds since midnight, and any other word means one
// field of an eight-character date, a single separator of any kind and the time. Dates become
// seconds through Python's local time, so the child process must run in the same time zone as the
// test.
PythonRead ReadWithPython(const std::string& path, char delimiter, char decimal,
                          const char* layout) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReader), QString::fromStdString(path),
                  QString(QLatin1Char(delimiter)), QString(QLatin1Char(decimal)),
                  QString::fromUtf8(layout)});
    PythonRead read;
    // Strict csv parsing raises an error on bad quoting, and a missing heading or an unreadable
    // time does the same; each ends Python with a nonzero exit code. The result is then returned
    // without rows, and the callers' checks on the row count stop the test.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read " << path << ": "
                      << python.readAllStandardError().toStdString();
        return read;
    }
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const QJsonValue& record : result[QStringLiteral("records")].toArray()) {
        std::vector<QString> fields;
        for (const QJsonValue& field : record.toArray()) fields.push_back(field.toString());
        read.records.push_back(fields);
    }
    read.head = result[QStringLiteral("head")].toInt();
    for (const QJsonValue& rowValue : result[QStringLiteral("rows")].toArray()) {
        const QJsonObject row = rowValue.toObject();
        PythonRow parsed;
        parsed.time = row[QStringLiteral("time")].toDouble();
        parsed.fields = row[QStringLiteral("fields")].toInt();
        for (const QJsonValue& v : row[QStringLiteral("values")].toArray()) {
            // The script writes an empty cell as JSON null, which is not a double and whose string
            // is empty. It therefore takes the else branch and ends up with neither a number nor a
            // text.
            if (v.isDouble()) {
                parsed.values.emplace_back(v.toDouble());
                parsed.texts.emplace_back();
            } else {
                parsed.values.emplace_back();
                parsed.texts.push_back(v.toString());
            }
        }
        read.rows.push_back(parsed);
    }
    return read;
}

// What a reader must find: every row time of the group, and in each row each series'
// value where it has a point there, to the six digits written.
void ExpectRowsHoldTheSeries(const std::vector<PythonRow>& rows, LSeriesGroup& group,
                             std::int32_t firstRow = 0) {
    // firstRow lets one file of a split export be checked against the whole group: with firstRow
    // 300, the first row of the file is compared with row 300 of the merged walk.
    LSeriesMap map = group.MakeMap();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<std::int32_t>(firstRow + r);
        SCOPED_TRACE("row " + std::to_string(row));
        // An exact comparison works because the times compared here fall on whole or half seconds:
        // a tenth digit of 5 becomes 5 / 10 = 0.5, which a double holds exactly.
        EXPECT_EQ(rows[r].time, group.GetRowTimeAt(row, map));
        // Fatal, since the loop below indexes values and texts by series and would run past their
        // ends in a row with too few columns.
        ASSERT_EQ(rows[r].values.size(), static_cast<std::size_t>(group.GetCount()));
        for (int s = 0; s < group.GetCount(); ++s) {
            if (!group.HasValueAt(row, s, map)) {
                EXPECT_FALSE(rows[r].values[s].has_value()) << "series " << s;
                EXPECT_TRUE(rows[r].texts[s].isEmpty()) << "series " << s;
                continue;
            }
            const double expected = group.GetRowValueAt(row, s, 1, map);
            ASSERT_TRUE(rows[r].values[s].has_value()) << "series " << s;
            // Six significant digits can be off by half a unit in the sixth, at most 5e-6 of the
            // value. For 1234567 the text is 1.23457e+06, which is 3 away and within the allowed
            // 6.17. An expected zero leaves no tolerance and must be read back as zero.
            EXPECT_NEAR(*rows[r].values[s], expected, 5e-6 * std::fabs(expected)) << "series " << s;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Fixtures

class TextExportTest : public ::testing::Test {
  protected:
    // The settings store is placed on the test's own temporary directory, and the preferences
    // registered here are a member of the fixture, so each test starts from fresh defaults and
    // changes them simply by assigning to application.
    void SetUp() override {
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            QString::fromStdString(dir.path()), platform::SettingsStore::kPallixKey));
        SetApplicationPreferences(&application);
        Intl().m_UseControlPanel = 0;
    }
    // Runs before the fixture's members are destroyed, so the registered pointer to application is
    // withdrawn while the object still exists. The block size is reset as well because some tests
    // change it and it would otherwise carry over into the next test.
    void TearDown() override {
        SetTextExportBlockRows(0);
        SetApplicationPreferences(nullptr);
        platform::SettingsStore::SetProfile(nullptr);
    }
    // Runs the worker on the group's series as an entry does, with rows split into files
    // of perFile; the result of the run.
    bool ExportRows(LSeriesGroup& graph, std::int32_t perFile, const std::string& path) {
        // Goes past the export entries and fills in the parameter record directly. The record
        // holds plain pointers to exportGroup and to the group's settings, and both live until the
        // run has returned. A perFile of 0 puts all rows into one file.
        CSeriesGroup group(&graph);
        LSeriesGroup exportGroup;
        for (int s = 0; s < graph.GetCount(); ++s) exportGroup.AddSeries(graph.GetSeries(s));
        // Copied at the time of the call, so a test has to change application.m_Export before it
        // calls this method.
        group.GetSettings().Copy(application.m_Export);
        CSeriesGroup::CExportThreadParam& param = group.GetExportParam();
        param.exportGroup = &exportGroup;
        param.settings = &group.GetSettings();
        param.pointsPerFile = perFile;
        param.path = path;
        const bool ran = group.RunTextExport(param, true, nullptr);
        // Both signals are needed for success: the run must return true and the record must carry
        // result 1. A cancelled export comes back as false.
        return ran && param.GetResult() == 1;
    }
    // Returns a reference into the application's own export settings, so an assignment through it,
    // such as a decimal comma, applies to the exports the test starts afterwards.
    CIntlPreferences& Intl() {
        return application.m_Export.m_ExportDateTime.GetDateTimePreferences().GetIntlPreferences();
    }
    std::string File(const std::string& name) const { return dir.File(name); }

    // The order of the members matters. The directory comes first and is removed last, and the two
    // scoped objects follow the ui and the runner they refer to, so that they are gone before
    // those are.
    test::TempDir dir;
    CApplicationPreferences application;
    test::ScriptedUi ui;
    platform::ScopedUi scopedUi{ui};
    RecordingThreadRunner runner;
    ScopedThreadRunner scopedRunner{runner};
};

// Two series of 3 and 2 points: 0, 60, 120 s and 60, 180 s.
struct TwoSeries : Graph {
    // The merged walk has four rows: at 0 s Inside alone, at 60 s both, at 120 s Inside alone and
    // at 180 s Outside alone. The last value has seven digits and so needs the exponent form when
    // written with six.
    TwoSeries() {
        const double t0 = May23();
        Add("Inside", {t0, t0 + 60, t0 + 120}, {1.5, 2.25, -3});
        Add("Outside", {t0 + 60, t0 + 180}, {21.5, 1234567});
    }
};

// ---------------------------------------------------------------------------------------
// Rows

TEST_F(TextExportTest, ExcelTextMergesTwoSeriesIntoFourRowsWithEmptyCells) {
    // Checks the complete path of an export entry: the bytes of the file, how a foreign reader
    // sees them, what is shown to the user and what the progress runner was told.
    TwoSeries graph;
    CSeriesGroup group(&graph.group);
    application.m_Export.m_DisplayDataAfterExport = 1;
    const std::string path = File("two.txt");
    group.ExportExcelText(path, false, false, false);

    const std::string text = ReadAll(path);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Date Time\tInside\tOutside");
    EXPECT_EQ(lines[1], "05/23/02 14:07:09.0\t1.5\t");
    EXPECT_EQ(lines[2], "05/23/02 14:08:09.0\t2.25\t21.5");
    EXPECT_EQ(lines[3], "05/23/02 14:09:09.0\t-3\t");
    // A missing value still gets its separator, so the two tabs in a row keep 1.23457e+06 in the
    // third column.
    EXPECT_EQ(lines[4], "05/23/02 14:10:09.0\t\t1.23457e+06");

    const PythonRead read = ReadWithPython(path, '\t', '.', "space");
    ASSERT_EQ(read.rows.size(), 4u);
    // Three fields in every row, empty cells included: the date and time joined by a blank count
    // as one, followed by the two series.
    for (const PythonRow& row : read.rows) EXPECT_EQ(row.fields, 3);
    ExpectRowsHoldTheSeries(read.rows, graph.group);

    // The whole file was written, so it is shown.
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], QString::fromStdString(path));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(runner.texts.size(), 1u);
    EXPECT_EQ(runner.texts[0].title, "Export");
    // Total points means merged rows. The series hold 3 + 2 = 5 points, but the one at 60 s is
    // shared, which leaves 4.
    EXPECT_EQ(runner.texts[0].description, "Number of series: 2\nTotal points: 4");
    EXPECT_EQ(runner.texts[0].status, "Initializing export...");
    // The status names the file without its folder, while the viewer above is given the full path.
    EXPECT_EQ(runner.statuses, std::vector<std::string>{"Writing: two.txt"});
    EXPECT_TRUE(runner.cancellables[0]);
    EXPECT_FALSE(runner.cancelEnabled);  // disabled again at the end
    // The record is ready for the next export.
    EXPECT_EQ(group.GetExportParam().exportGroup, nullptr);
    EXPECT_EQ(group.GetExportParam().path, "");
}

// A tagged file's graph: two sensors, one reading missing, shown in the launch zone.
TEST_F(TextExportTest, WithoutAViewerTheUserIsToldWhereTheExportIs) {
    TwoSeries graph;
    CSeriesGroup group(&graph.group);
    application.m_Export.m_DisplayDataAfterExport = 1;
    // The scripted interface still records the request to open the file but reports that it
    // failed, so the test sees both the attempt and the message that follows it.
    ui.openSucceeds = false;
    const std::string path = File("two.txt");
    group.ExportExcelText(path, false, false, false);

    EXPECT_EQ(ui.opened, std::vector<QString>{QString::fromStdString(path)});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The file was written to\n\n" + QString::fromStdString(path) +
                                       "\n\nbut no program was found to show it.");
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Information);
}

// Follows real logger bytes through the datafile, the measurement array and the graph to the
// exported text, instead of starting from series made by hand. Three records 600 s apart give
// three rows.
TEST_F(TextExportTest, ATaggedFilesSeriesAreWrittenWithTheirMissingReadings) {
    const test::TaggedSensor humidity = test::HumiditySensor();
    const std::vector<std::uint8_t> bytes =
        test::TaggedImage()
            .Interval(600)
            .TimeZone(-240)
            .FirstSampleTime(test::TaggedImage::TagTime(2002, 5, 23, 18, 0, 0))
            .Sensors({test::TaggedSensor{}, humidity})
            .Records({{1500, 700}, {1510, 1022}, {1520, 710}})
            .Build();
    CLoggerDatafile datafile;
    ASSERT_TRUE(datafile.SetFromBytes(bytes));
    LoggerFile& image = *datafile.GetLoggerFile();
    const std::unique_ptr<MeasArray> array = BuildMeasArray(image);
    ASSERT_TRUE(array);
    (*array)[array->GetCount() - 1].shown = 1;  // RH beside the temperature
    const std::unique_ptr<LGView> graph = BuildGraphView(image, *array);
    CSeriesGroup group(graph->GetSeriesGroup());
    const std::string path = File("tagged.txt");
    group.ExportExcelText(path, false, false, false);

    const std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 4u);
    // The sensors' serial numbers name them where no location does.
    EXPECT_EQ(lines[0], "Date Time\tTemperature (*C) #5001\tRH (%) #5001");
    // 18:00 UTC is 14:00 in the logger's zone four hours west.
    EXPECT_EQ(lines[1], "05/23/02 14:00:00.0\t5.792\t68.408");
    // The humidity reading 1022 of the second record comes out as -888.888. That is a number in
    // its cell, unlike the empty cell a merged row has where a series has no point, so the check
    // below compares it as a value.
    EXPECT_EQ(lines[2], "05/23/02 14:10:00.0\t6.097\t-888.888");
    const PythonRead read = ReadWithPython(path, '\t', '.', "space");
    ASSERT_EQ(read.rows.size(), 3u);
    ExpectRowsHoldTheSeries(read.rows, *graph->GetSeriesGroup());
}

TEST_F(TextExportTest, ADecimalCommaIsQuotedWhereTheDataSeparatorIsAComma) {
    struct Case {
        const char* name;
        bool lotus;
        char separator;
        const char* head;
        const char* first;  // the row at 14:07:09.5
    };
    // With a tab between fields the decimal comma is harmless and nothing is quoted. With a comma
    // between fields both the time and the value contain the separator and must be quoted, while
    // the empty cell after them stays bare.
    const Case cases[] = {
        {"excel", false, '\t', "Date Time\tInside\tOutside", "05/23/02 14:07:09,5\t1,5\t"},
        {"lotus", true, ',', "Date Time,Inside,Outside", "\"05/23/02 14:07:09,5\",\"1,5\","},
    };
    Intl().m_DecSepChar = ',';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph;
        // The half second puts the decimal separator into the time text as well, as in 14:07:09,5;
        // on a whole second the text would end in ",0" and a lost half second would not be
        // noticed.
        const double t0 = May23() + 0.5;
        graph.Add("Inside", {t0, t0 + 60}, {1.5, 2});
        graph.Add("Outside", {t0 + 60}, {-0.125});
        CSeriesGroup group(&graph.group);
        const std::string path = File(std::string(c.name) + ".txt");
        if (c.lotus) {
            group.ExportLotusText(path, false, false, false);
        } else {
            group.ExportExcelText(path, false, false, false);
        }
        const std::vector<std::string> lines = Lines(ReadAll(path));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.head);
        EXPECT_EQ(lines[1], c.first);
        // The reader is told the separators of the case, so a field that should have been quoted
        // and was not shows up as an extra column.
        const PythonRead read = ReadWithPython(path, c.separator, ',', "space");
        ASSERT_EQ(read.rows.size(), 2u);
        // A reader splits each line into exactly the time and the two series.
        for (const PythonRow& row : read.rows) EXPECT_EQ(row.fields, 3);
        ExpectRowsHoldTheSeries(read.rows, graph.group);
    }
}

TEST_F(TextExportTest, DateAndTimeInColumnsOfTheirOwnAreQuotedOneByOne) {
    // The user's comma-separated settings with a decimal comma: date and time are columns.
    CExportPreferences settings;
    settings.m_ExportDateTime.GetDateTimePreferences().GetIntlPreferences().m_DecSepChar = ',';
    // The expected texts below rely on these two defaults being commas. Stopping here makes a
    // changed default show as such and not as a quoting error.
    ASSERT_EQ(settings.m_DateTimeSeparator, ',');
    ASSERT_EQ(settings.m_DataSeparator, ',');
    Graph graph;
    graph.Add("Comma, \"in\" name", {May23() + 0.5}, {12.75});
    const std::string path = File("custom.txt");
    const std::string heads = FormatTextColumnHeads(graph.group, settings);
    // The name's own quotes are doubled inside the quotes the comma calls for.
    EXPECT_NE(heads.find(",\"Comma, \"\"in\"\" name\""), std::string::npos) << heads;
    // The formatters return a line without its end, so the caller adds it.
    WriteText(path, heads + kExportLineEnd);
    LSeriesMap map = graph.group.MakeMap();
    const std::string row =
        FormatTextRow(graph.group, map, 0, settings, 1, ',', CollectStateTexts(graph.group));
    // Each field is judged alone: the date has no comma and stays bare, whereas the time with its
    // tenth and the value 12.75 contain the decimal comma and are quoted.
    EXPECT_EQ(row, "05/23/02,\"14:07:09,5\",\"12,75\"");
    // Opened for appending, because the heading is already in the file and a plain open would
    // erase it.
    std::ofstream(path, std::ios::binary | std::ios::app) << row << kExportLineEnd;
    const PythonRead read = ReadWithPython(path, ',', ',', "split");
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0], (std::vector<QString>{"Date", "Time", "Comma, \"in\" name"}));
    ASSERT_EQ(read.rows.size(), 1u);
    ExpectRowsHoldTheSeries(read.rows, graph.group);
}

TEST_F(TextExportTest, StateSeriesWriteTheirTexts) {
    struct Case {
        const char* name;
        std::vector<CSeriesHeritageData> items;
        const char* closed;
        const char* open;
    };
    // "quoted" has one text with inner quotes and a tab, which is enclosed and has its quotes
    // doubled, and one that already stands in quotes and is expected unchanged. With no texts, or
    // empty ones, the state itself is written as 1 or 0.
    const Case cases[] = {
        {"texts",
         {Item(kItemOpenText, "Open Text (0)", "Open"),
          Item(kItemCloseText, "Close Text (1)", "Closed")},
         "Closed",
         "Open"},
        {"quoted",
         {Item(kItemOpenText, "Open Text (0)", "Shut \"tight\"\tdry"),
          Item(kItemCloseText, "Close Text (1)", "\"Ajar\"")},
         "\"Ajar\"",
         "\"Shut \"\"tight\"\"\tdry\""},
        {"none", {}, "1", "0"},
        {"empty",
         {Item(kItemOpenText, "Open Text (0)", ""), Item(kItemCloseText, "Close Text (1)", "")},
         "1",
         "0"},
    };
    CExportPreferences settings;
    settings.SetDataSeparator('\t');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph;
        const double t0 = May23();
        // The values 1, 0 and 2 show how a state is chosen: 0 takes the open text, and both 1 and
        // 2 take the closed one. Without texts the value 2 is therefore written as 1, not as 2.
        LGSeries& door = graph.Add("Door", {t0, t0 + 1, t0 + 2}, {1, 0, 2});
        // This flag makes the series two-state. The second series gets the same description
        // without the flag and keeps its plain number.
        door.SetChannelFlag(0, 1);
        door.SetHeritageTree(Description("Door", c.items));
        // The same texts on a series that is not two-state are not used.
        LGSeries& plain = graph.Add("Plain", {t0}, {1});
        plain.SetHeritageTree(Description("Plain", c.items));
        const StateTextList states = CollectStateTexts(graph.group);
        ASSERT_EQ(states.size(), 2u);
        EXPECT_FALSE(states[1].state);
        LSeriesMap map = graph.group.MakeMap();
        // The plain series has one point, at the first row's time, so the rows for the values 0
        // and 2 end in an empty cell.
        const std::string expected[] = {std::string("\t") + c.closed + "\t1",
                                        std::string("\t") + c.open + "\t",
                                        std::string("\t") + c.closed + "\t"};
        for (std::int32_t row = 0; row < 3; ++row) {
            const std::string line =
                FormatTextRow(graph.group, map, row, settings, 2, '\t', states);
            // Date and time are joined by the date/time separator, which is not a tab here, so the
            // first tab marks the start of the values and the time need not be spelled out.
            EXPECT_EQ(line.substr(line.find('\t')), expected[row]) << row;
        }
    }
}

TEST_F(TextExportTest, AnyNumberOfSeriesFitsARow) {
    Graph graph;
    const std::string longName(60, 'n');
    for (int s = 0; s < 120; ++s)
        graph.Add((longName + std::to_string(s)).c_str(), {May23()}, {-123456.0 - s});
    CExportPreferences settings;
    LSeriesMap map = graph.group.MakeMap();
    const std::string head = FormatTextColumnHeads(graph.group, settings);
    const std::string row =
        FormatTextRow(graph.group, map, 0, settings, 120, ',', CollectStateTexts(graph.group));
    // 120 names of more than 60 characters exceed 7000 bytes, and 120 values of seven characters
    // with their commas come to 960 bytes. Text assembled in a fixed buffer smaller than that
    // would be cut short here.
    EXPECT_GT(head.size(), 7000u);
    EXPECT_GT(row.size(), 512u);
    // One comma stands between date and time and one before each of the 120 values. The count
    // works because no field contains a comma of its own.
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), 121);  // date, time and 120 values
    // The last series holds -123456 - 119 = -123575; finding it at the end shows that the row was
    // not cut.
    EXPECT_EQ(row.substr(row.rfind(',') + 1), "-123575");
}

// The row formatter's numbers are "%g" as the C library writes it in the C locale, for
// every magnitude and for the values whose rounding is hard to call.
TEST(TextExportValues, NumbersAreWrittenAsPercentG) {
    // Picked around the places where %g changes its form: 999999.4 stays 999999 but 999999.5
    // rounds up to 1e+06, and 1e-4 is written as 0.0001 while 1e-5 becomes 1e-05. Negative zero,
    // the smallest denormal and values just beside a rounding tie are included too.
    std::vector<double> values = {0.0,       -0.0,     1.0,        -1.0,     0.5,          1.5,
                                  0.1,       0.3,      2.675,      1.000005, 1.0000049999, 123456.5,
                                  999999.4,  999999.5, 1e6,        1e-4,     9.99995e-5,   1e-5,
                                  1.5e-7,    12345.65, 0.00012345, 1e300,    -1e-300,      5e-324,
                                  123456789, 2.5e-5,   99999.95,   9.999995, 0.099999999};
    values.push_back(std::numeric_limits<double>::infinity());
    values.push_back(-std::numeric_limits<double>::infinity());
    values.push_back(std::numeric_limits<double>::quiet_NaN());
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-8, 9);
    std::uniform_int_distribution<int> digits(1, 999999);
    for (int i = 0; i < 200000; ++i) {
        // The exponents run from -8 to 9, beyond both ends of the range that %g writes without an
        // exponent, and the sign alternates.
        values.push_back(std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1));
        // Six-digit values with a half below them: ties of the rounding.
        values.push_back((digits(random) + 0.5) * std::pow(10.0, std::floor(exponent(random))));
    }
    for (double v : values) {
        char expected[64];
        // to_chars with the general format and precision 6 is defined to write what printf does
        // for "%.6g" in the C locale, whatever locale the process has set. It adds no terminating
        // zero, which is why the text is built from end.ptr.
        const auto end =
            std::to_chars(expected, expected + sizeof expected, v, std::chars_format::general, 6);
        ASSERT_EQ(ExportValueText(v, '.'), std::string(expected, end.ptr)) << v;
    }
    // Only the decimal separator changes, also in front of an exponent; 1.5e-7 becomes 1,5e-07.
    EXPECT_EQ(ExportValueText(0.000125, ','), "0,000125");
    EXPECT_EQ(ExportValueText(-0.5, ','), "-0,5");
    EXPECT_EQ(ExportValueText(1.5e-7, ','), "1,5e-07");
}

// Through the worker, where each series remembers the magnitude of its last value.
TEST_F(TextExportTest, TheWorkerWritesEveryNumberAsPercentG) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-7, 8);
    std::uniform_int_distribution<int> digits(1, 999999);
    std::vector<double> times, values;
    for (int i = 0; i < 30000; ++i) {
        times.push_back(May23() + i);
        // Runs of one magnitude and jumps between magnitudes.
        const double scale = std::pow(10.0, std::floor(exponent(random)));
        // Every seventh value is a six-digit number with a half below it, such as 123456.5 times a
        // power of ten, so that rounding ties also occur in the middle of runs of ordinary values.
        values.push_back(i % 7 == 0 ? (digits(random) + 0.5) * scale
                                    : std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1));
    }
    Graph graph;
    graph.Add("Mixed", times, values);
    application.m_Export.SetDataSeparator('\t');
    ASSERT_TRUE(ExportRows(graph.group, 0, File("numbers.txt")));
    const std::vector<std::string> lines = Lines(ReadAll(File("numbers.txt")));
    // One line for the heading and one for each value. The times rise by a second, so no rows
    // merge and line i + 1 belongs to value i.
    ASSERT_EQ(lines.size(), values.size() + 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        char expected[64];
        const auto end = std::to_chars(expected, expected + sizeof expected, values[i],
                                       std::chars_format::general, 6);
        // The tab is used only between the time and the value, so what follows the first one is
        // the number text alone.
        ASSERT_EQ(lines[i + 1].substr(lines[i + 1].find('\t') + 1), std::string(expected, end.ptr))
            << values[i];
    }
}

// Dates and times in every style the settings offer, through the worker's formatter, are
// what the settings themselves write, also across both daylight-saving changes.
TEST_F(TextExportTest, RowTimesAreTheSettingsDateTimeTexts) {
    Graph graph;
    std::vector<double> times;
    // Starts at 22:00 on the evening before each change of the clocks and runs for 28 hours, which
    // takes in the change and two midnights. The step of 419.5 s makes whole and half seconds
    // alternate and shifts the minute from row to row.
    for (const double day : {test::Local(2024, 3, 9, 22), test::Local(2024, 11, 2, 22)})
        for (double t = day; t < day + 28 * 3600; t += 419.5) times.push_back(t);
    // Readings every half minute over the turn of an hour: the row on the hour is the new hour.
    for (double t = test::Local(2024, 12, 31, 10, 58); t <= test::Local(2024, 12, 31, 11, 2);
         t += 30)
        times.push_back(t);
    // The last half second of the year: rounding it up instead of writing the half would change
    // the minute, the hour, the day and the year at once.
    times.push_back(test::Local(2024, 12, 31, 23, 59, 59) + 0.5);
    graph.Add("Probe", times, std::vector<double>(times.size(), 1));
    // Six date styles, nine time styles and two clock forms make 108 exports of the same rows.
    for (int dateStyle = 0; dateStyle <= 5; ++dateStyle) {
        for (int timeStyle = 0; timeStyle <= 8; ++timeStyle) {
            for (const int twelveHour : {0, 1}) {
                SCOPED_TRACE(std::to_string(dateStyle) + "/" + std::to_string(timeStyle) + "/" +
                             std::to_string(twelveHour));
                CExportPreferences& settings = application.m_Export;
                settings.SetDateStyle(dateStyle);
                settings.SetTimeStyle(timeStyle);
                // Keeps the comma for the data alone. The date and time text then needs no quotes,
                // and a line is that text followed by ",1".
                settings.SetDateTimeSeparator(';');
                settings.m_ExportDateTime.SetTimeFormat(twelveHour);
                settings.m_ExportDateTime.GetDateTimePreferences().m_HourLZ = !twelveHour;
                const std::string path = File("styles.txt");
                CSeriesGroup group(&graph.group);
                group.ExportCustomText(path, false, false, false, 2, true, false, nullptr);
                const std::vector<std::string> lines = Lines(ReadAll(path));
                ASSERT_EQ(lines.size(), times.size() + 1);
                for (std::size_t r = 0; r < times.size(); ++r) {
                    // The expected text comes from the settings' own formatter, fed with the
                    // seconds and the half-second flag of the split. The worker may take a faster
                    // way to its text but has to arrive at the same characters.
                    const CSeriesGroup::RowTime split = CSeriesGroup::SplitRowTime(times[r]);
                    ASSERT_EQ(lines[r + 1],
                              settings.GetDateTimeText(split.seconds, split.halfSecond) + ",1")
                        << r;
                }
            }
        }
    }
}

// The worker reads the rows straight from the channels; the result is the row formatter's
// over the group's own walk, also with repeated and unordered times and times that are
// not numbers.
TEST_F(TextExportTest, TheWorkerWritesTheRowsTheGroupWalks) {
    Graph graph;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double t0 = May23();
    // Holds a time that is not a number, a repeated time and a step back from t0 + 5 to t0 + 2, a
    // time that B has as well. No row order is spelled out here; the group's walk below decides
    // what is right.
    graph.Add("A", {nan, t0, t0, t0 + 5, t0 + 2, t0 + 9}, {1, 2, 3, 4, 5, 6});
    graph.Add("B", {t0 + 2, t0 + 3, nan, t0 + 9.5}, {7, 8, 9, 10});
    // A series without points adds no rows but still has its column, so three series are formatted
    // and each row ends in an empty cell.
    graph.Add("C", {}, {});
    application.m_Export.SetDataSeparator('\t');
    const std::string path = File("walk.txt");
    CSeriesGroup group(&graph.group);
    group.ExportCustomText(path, false, false, false, 2, true, false, nullptr);
    const std::vector<std::string> lines = Lines(ReadAll(path));
    const std::int32_t rows = graph.group.GetRowCount();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows) + 1);
    LSeriesMap map = graph.group.MakeMap();
    const StateTextList states = CollectStateTexts(graph.group);
    for (std::int32_t r = 0; r < rows; ++r)
        EXPECT_EQ(lines[r + 1],
                  FormatTextRow(graph.group, map, r, application.m_Export, 3, '\t', states))
            << r;
    // The row count used by the export must agree with the group's even for such times, as it
    // decides how many files are written.
    EXPECT_EQ(CountExportRows(graph.group), rows);
}

// Large exports format blocks of rows on several threads; the files are those of one
// thread, for merged rows and for series that share their times, in one file or several.
TEST_F(TextExportTest, RowsFormattedOnSeveralThreadsAreTheRowsOfOne) {
    // The halves advance by 1.5 s, so some fall on a whole second and merge with the other series,
    // as at 3 s, while others, as at 1.5 s, make rows of their own. They also run on after the
    // other series have ended.
    const double t0 = May23();
    Graph merged, shared;
    std::vector<double> times, halves, values, states;
    for (int i = 0; i < 1000; ++i) {
        times.push_back(t0 + i);
        values.push_back(std::sin(i * 0.01) * 100);
        states.push_back(i % 3 == 0);
        if (i % 3) halves.push_back(t0 + i * 1.5);
    }
    merged.Add("Sine", times, values);
    merged.Add("Halves", halves, std::vector<double>(halves.size(), 2.5));
    merged.Add("Door", times, states).SetChannelFlag(0, 1);
    // Three series with identical times, the case in which each row has a value from every series
    // and nothing has to be merged.
    for (const char* name : {"A", "B", "C"}) shared.Add(name, times, values);
    application.m_Export.SetDataSeparator('\t');
    for (Graph* graph : {&merged, &shared}) {
        for (const std::int32_t perFile : {0, 300}) {
            SCOPED_TRACE(std::string(graph == &merged ? "merged" : "shared") + " " +
                         std::to_string(perFile));
            // The run with -1 provides the reference and the run with blocks of 7 rows is compared
            // with it. Since 300 = 42 * 7 + 6, the blocks do not come out even at the end of a
            // file.
            SetTextExportBlockRows(-1);
            ASSERT_TRUE(ExportRows(graph->group, perFile, File("one.txt")));
            SetTextExportBlockRows(7);
            ASSERT_TRUE(ExportRows(graph->group, perFile, File("many.txt")));
            // Rounds up: 1000 rows at 300 a file give (1000 + 299) / 300 = 4 files. Without a
            // limit there is one.
            const int files = perFile ? (CountExportRows(graph->group) + 299) / 300 : 1;
            // Makes sure the limited runs really are split; only then do the file names carry the
            // numbers that the loop adds.
            EXPECT_GT(files, perFile ? 1 : 0);
            for (int k = 1; k <= files; ++k) {
                const std::string suffix = perFile ? std::to_string(k) : "";
                const std::string one = ReadAll(File("one" + suffix + ".txt"));
                EXPECT_GT(one.size(), 1000u);
                EXPECT_EQ(ReadAll(File("many" + suffix + ".txt")), one) << k;
            }
        }
    }
    // A cancel stops the blocks: what was written is the start of the export.
    SetTextExportBlockRows(-1);
    ASSERT_TRUE(ExportRows(merged.group, 0, File("whole.txt")));
    const std::string whole = ReadAll(File("whole.txt"));
    SetTextExportBlockRows(16);
    // With blocks of 16 rows this position lies well inside the export, with finished blocks
    // before it and work still to come after it.
    runner.cancelAtPosition = 300;
    EXPECT_FALSE(ExportRows(merged.group, 0, File("cancelled.txt")));
    EXPECT_TRUE(ui.messages.empty());
    const std::string cancelled = ReadAll(File("cancelled.txt"));
    const std::string notice = "\r\nExport cancelled by user... file incomplete.\r\n";
    ASSERT_GT(cancelled.size(), notice.size());
    EXPECT_EQ(cancelled.substr(cancelled.size() - notice.size()), notice);
    const std::string rows = cancelled.substr(0, cancelled.size() - notice.size());
    // A block written out of order, or a gap between two blocks, would break this match with the
    // start of the whole file.
    EXPECT_EQ(whole.substr(0, rows.size()), rows);
    EXPECT_LT(rows.size(), whole.size());
    // Lines also requires the kept part to end in CR LF, so the cancel must not leave half a row.
    // More than 300 lines means the heading and at least 300 rows.
    EXPECT_GT(Lines(rows).size(), 300u);
}

TEST_F(TextExportTest, DateStyleFourWritesTimesOnly) {
    TwoSeries graph;
    application.m_Export.SetDateStyle(CExportPreferences::kDateNone);
    application.m_Export.SetDataSeparator('\t');
    const std::string path = File("times.txt");
    CSeriesGroup group(&graph.group);
    group.ExportCustomText(path, false, false, false, 3, true, true, nullptr);
    const std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 5u);
    // Without a date the heading loses "Date" too. The Python script finds its starting line by
    // this word, so it accepts "Time" alone as well.
    EXPECT_EQ(lines[0], "Time\tInside\tOutside");
    EXPECT_EQ(lines[1], "14:07:09.0\t1.5\t");
    const PythonRead read = ReadWithPython(path, '\t', '.', "time");
    ASSERT_EQ(read.rows.size(), 4u);
    // The text has no date, so the reader gives seconds since midnight and the row cannot be
    // compared with the group's absolute times. The last row is three minutes after 14:07:09.
    EXPECT_EQ(read.rows[3].time, 14 * 3600 + 10 * 60 + 9);
}

// ---------------------------------------------------------------------------------------
// Files

// A plain information line: the indented label in 30 columns, a blank, the value.
std::string Plain(const std::string& label, const std::string& value) {
    // The label may have at most 30 characters; a longer one would make the unsigned subtraction
    // wrap round. "  Description" has 13 and gets 17 blanks plus the one before the value. With an
    // empty value that blank remains at the end of the line.
    return label + std::string(30 - label.size(), ' ') + " " + value;
}

struct ThousandRows : Graph {
    // Temperature has a point every 30 s and Level at every second one of these times, so Level
    // adds no rows: the merged count stays 1000, and the odd rows have an empty Level cell.
    ThousandRows() {
        const double t0 = May23();
        std::vector<double> times, values, halves, levels;
        for (int i = 0; i < 1000; ++i) {
            times.push_back(t0 + 30 * i);
            values.push_back(20 + 0.01 * i);
            if (i % 2 == 0) {
                halves.push_back(t0 + 30 * i);
                levels.push_back(-i);
            }
        }
        LGSeries& a = Add("Temperature", times, values);
        // Only Temperature gets a description. Level has none, which is why its serial number line
        // says "Not Available".
        a.SetHeritageTree(Description("Temperature", {Item(5, "Serial Number", "1234567")}));
        Add("Level", halves, levels);
    }
};

// Runs the worker on a filled-in record to see what it leaves there as well as what it writes. The
// split makes it change the path and the place of the information block.
TEST_F(TextExportTest, AThousandRowsGoIntoFourFilesOfAtMost300) {
    ThousandRows graph;
    application.m_Export.m_IncludeSeriesInfoInExport = 1;
    application.m_Export.m_DisplayDataAfterExport = 1;
    application.m_Export.SetDataSeparator(';');
    CSeriesGroup group(&graph.group);
    LSeriesGroup exportGroup;
    exportGroup.AddSeries(graph.series[0].get());
    exportGroup.AddSeries(graph.series[1].get());
    group.GetSettings().Copy(application.m_Export);
    CSeriesGroup::CExportThreadParam& param = group.GetExportParam();
    param.exportGroup = &exportGroup;
    param.settings = &group.GetSettings();
    param.pointsPerFile = 300;
    param.path = File("name.txt");
    param.infoInDataFile = 1;  // more than one file: the block goes to a file of its own
    param.includeSerialNumbers = 1;
    ASSERT_TRUE(group.RunTextExport(param, true, nullptr));
    EXPECT_EQ(param.GetResult(), 1);
    // The record's path is left without its extension; the numbers and "_info" are appended to
    // this base for the names of the files.
    EXPECT_EQ(param.path, File("name"));
    EXPECT_EQ(param.infoInDataFile, 0);
    EXPECT_EQ(param.dataFileCount, 4);
    EXPECT_EQ(param.dataWritten, 1);
    EXPECT_EQ(param.infoWritten, 1);
    EXPECT_FALSE(std::filesystem::exists(File("name.txt")));
    // The information file is written before the data, and each data file announces itself in
    // order.
    EXPECT_EQ(runner.statuses,
              (std::vector<std::string>{"Writing Series Info...", "Writing: name1.txt",
                                        "Writing: name2.txt", "Writing: name3.txt",
                                        "Writing: name4.txt"}));

    std::int32_t row = 0;
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const std::string path = File("name" + std::to_string(k) + ".txt");
        const std::vector<std::string> lines = Lines(ReadAll(path));
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "Serial Number:    1234567     --     Series: Temperature");
        EXPECT_EQ(lines[1], "Serial Number: Not Available     --     Series: Level");
        EXPECT_EQ(lines[2], "");
        // Both separators appear here: the comma joins date and time, and the semicolon stands
        // between the columns.
        EXPECT_EQ(lines[3], "Date,Time;Temperature;Level");
        const PythonRead read = ReadWithPython(path, ';', '.', "space");
        EXPECT_EQ(read.head, 3);
        // 1000 rows are three full files of 300 and a last one of 100.
        EXPECT_EQ(read.rows.size(), k < 4 ? 300u : 100u);
        // "05/23/02,14:07:09.0" is one field with ';' between fields: the date/time
        // separator is the user's comma.
        std::vector<PythonRow> rows = read.rows;
        // row counts on across the files, so each file must go on exactly where the one before it
        // stopped; a row lost or repeated at a boundary shifts all later comparisons.
        ExpectRowsHoldTheSeries(rows, exportGroup, row);
        row += static_cast<std::int32_t>(rows.size());
    }
    EXPECT_EQ(row, 1000);
    const std::vector<std::string> info = Lines(ReadAll(File("name_info.txt")));
    EXPECT_EQ(info.front(), "\"Series\",\" Temperature\"");
}

// The boundary of the split: as many rows as the limit still make one file, so the name gets no
// number and the information block may stay with the data.
TEST_F(TextExportTest, ThreeHundredRowsAtThreeHundredAFileKeepTheChosenName) {
    Graph graph;
    std::vector<double> times;
    for (int i = 0; i < 300; ++i) times.push_back(May23() + i);
    graph.Add("A", times, std::vector<double>(300, 4.5))
        .SetHeritageTree(Description("A", {Item(29, "Description", "Cooler")}));
    application.m_Export.m_IncludeSeriesInfoInExport = 1;
    // Style 0 is the plain block with rules and padded labels. The preferences start with style 1,
    // the delimited one.
    application.m_Export.m_ExportInfo.SetExportStyle(0);
    CSeriesGroup group(&graph.group);
    LSeriesGroup exportGroup;
    exportGroup.AddSeries(graph.series[0].get());
    group.GetSettings().Copy(application.m_Export);
    CSeriesGroup::CExportThreadParam& param = group.GetExportParam();
    param.exportGroup = &exportGroup;
    param.settings = &group.GetSettings();
    param.pointsPerFile = 300;
    param.path = File("name.txt");
    param.infoInDataFile = 1;  // one file: the block opens it
    ASSERT_TRUE(group.RunTextExport(param, true, nullptr));
    EXPECT_EQ(param.dataFileCount, 1);
    EXPECT_FALSE(std::filesystem::exists(File("name1.txt")));
    EXPECT_FALSE(std::filesystem::exists(File("name_info.txt")));
    const std::vector<std::string> lines = Lines(ReadAll(File("name.txt")));
    // Five lines for the block (rule, series name, rule, heading, one item), one for the column
    // heading and 300 rows. The internal Checksum entry would make it six.
    ASSERT_EQ(lines.size(), 5u + 1 + 300);
    EXPECT_EQ(lines[0], std::string(70, '-'));
    EXPECT_EQ(lines[1], "Series: A");
    EXPECT_EQ(lines[3], Plain("Logger Info", ""));
    EXPECT_EQ(lines[4], Plain("  Description", "Cooler"));
    EXPECT_EQ(lines[5], "Date,Time,A");
    const PythonRead read = ReadWithPython(File("name.txt"), ',', '.', "split");
    ASSERT_EQ(read.rows.size(), 300u);
    ExpectRowsHoldTheSeries(read.rows, exportGroup);
}

TEST_F(TextExportTest, DataInTheBlocksFileReplacesOldContentWhenNoBlockWasWritten) {
    TwoSeries graph;
    // Asking for print.tmp with the information in the data file leads to print.txt, so the old
    // text sits in the file that will be written. It would remain in front of the heading if the
    // data were appended without a block having been started.
    WriteText(File("print.txt"), "old content of another run\r\n");
    CSeriesGroup group(&graph.group);
    // Information in the data file, but the settings want no block.
    group.ExportCustomText(File("print.tmp"), false, true, false, 3, true, false, nullptr);
    const std::vector<std::string> lines = Lines(ReadAll(File("print.txt")));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Date,Time,Inside,Outside");
    EXPECT_FALSE(std::filesystem::exists(File("print.tmp")));
}

TEST_F(TextExportTest, CancelDuringTheRowsKeepsThePartialFileAndShowsNothing) {
    ThousandRows graph;
    application.m_Export.m_DisplayDataAfterExport = 1;
    // The row at the position of the cancel is still finished: position 401 leaves rows 0 to 401,
    // which makes 402.
    runner.cancelAtPosition = 401;
    const std::string path = File("cancelled.txt");
    CSeriesGroup group(&graph.group);
    group.ExportExcelText(path, false, false, false);

    const std::string text = ReadAll(path);
    // The first CR LF belongs to the last row and the second makes the empty line. The Python
    // script stops at that empty line, so the notice is not taken for a row.
    const std::string ending =
        std::string("\r\n\r\nExport cancelled by user... file incomplete.\r\n");
    ASSERT_GT(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines.size(), 1 + 402 + 2u);  // head, rows 0 to 401, empty line, notice
    // What was written is the start of the whole export.
    const PythonRead read = ReadWithPython(path, '\t', '.', "space");
    ASSERT_EQ(read.rows.size(), 402u);
    ExpectRowsHoldTheSeries(read.rows, graph.group);
    // Showing the data was switched on, so an empty list means the cancel suppressed it. No
    // message appears either, since a cancel is not a failure.
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TextExportTest, AFailedWriteIsAFailure) {
    TwoSeries graph;
    struct Case {
        const char* name;
        std::string path;
    };
    // The two cases fail at different moments. A missing folder stops the file from being opened,
    // while /dev/full can be opened and refuses the data with a disk-full error once it is written
    // out.
    const Case cases[] = {
        {"no folder", File("missing/two.txt")},
        {"disk full", "/dev/full"},
    };
    application.m_Export.m_DisplayDataAfterExport = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device is a Linux feature; where it does not exist the case is skipped.
        if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;
        // The interface object lives through the whole loop, so messages of the earlier case are
        // cleared before counting.
        ui.messages.clear();
        CSeriesGroup group(&graph.group);
        group.ExportExcelText(c.path, false, false, false);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("Failure during export,\nexport file not complete!"));
        EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::Ok);
        EXPECT_TRUE(ui.opened.empty());
    }
}

TEST_F(TextExportTest, AnInformationFileThatCannotBeCreatedIsLeftOut) {
    TwoSeries graph;
    graph.series[0]->SetHeritageTree(Description("Inside", {}));
    // A directory that already has the information file's name makes creating that file fail, also
    // for a user who may write anywhere. The data must then be exported in full and without a
    // message.
    std::filesystem::create_directory(File("two_info.txt"));
    application.m_Export.m_IncludeSeriesInfoInExport = 1;
    CSeriesGroup group(&graph.group);
    group.ExportExcelText(File("two.txt"), false, false, false);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Lines(ReadAll(File("two.txt"))).size(), 5u);
}

// Covers information without data: the block goes into print.txt, nothing is opened and no
// separate information file appears. The second series is nested deeply to reach the limit of the
// indent.
TEST_F(TextExportTest, PrintInfoWritesThePlainBlockAndLeavesItsSettings) {
    Graph graph;
    graph.Add("Cooler", {May23()}, {1})
        .SetHeritageTree(Description("Cooler", {Item(5, "Serial Number", "1234567")}));
    LGSeries& second = graph.Add("Freezer", {May23()}, {2});
    auto root = std::make_unique<CNAryNode>(Entry(1, 0, 1, "Series", "Freezer"));
    CNAryNode& deep =
        root->AddChild(Entry(4, 0, 1, "Stats", "")).AddChild(Entry(4, 0, 1, "Channel 1", ""));
    CNAryNode* node = &deep;
    // Adds 37 items, each a child of the one before, with the numbers 3 to 39 as their values, so
    // that a line in the output tells its own depth.
    for (int depth = 3; depth < 40; ++depth)
        node = &node->AddChild(Item(0, "Nested", std::to_string(depth).c_str()));
    second.SetHeritageTree(std::make_unique<CNAryTree>(std::move(root)));
    // Both settings are given values other than those Print Info forces, so the checks at the end
    // can see that it changed them.
    application.m_Export.m_DisplayDataAfterExport = 1;
    application.m_Export.m_ExportInfo.SetExportStyle(1);

    CSeriesGroup group(&graph.group);
    group.ExportCustomText(File("print.tmp"), false, true, true, 1, true, false, "Print Info");
    const std::vector<std::string> lines = Lines(ReadAll(File("print.txt")));
    const std::string rule(70, '-');
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], "Series: Cooler");
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines[3], Plain("Logger Info", ""));
    EXPECT_EQ(lines[4], Plain("  Serial Number", "1234567"));
    EXPECT_EQ(lines[5], rule);
    EXPECT_EQ(lines[6], "Series: Freezer");
    EXPECT_EQ(lines[8], Plain("Stats", ""));
    EXPECT_EQ(lines[9], Plain("  Channel 1", ""));
    // Each level adds two blanks: "Channel 1" has two, and the item with value d has 2 * (d - 1),
    // which is 4 for 3 and reaches 64 at 33. Labels that deep are longer than 30 characters, so
    // they get no padding and a single blank before the value.
    EXPECT_EQ(lines[10], Plain("    Nested", "3"));
    // The indent stops growing at 64 blanks.
    EXPECT_EQ(lines.back(), std::string(64, ' ') + "Nested 39");
    EXPECT_EQ(lines.size(), 10u + 37);
    EXPECT_FALSE(std::filesystem::exists(File("print.tmp")));
    EXPECT_FALSE(std::filesystem::exists(File("print_info.txt")));
    EXPECT_TRUE(ui.opened.empty());
    ASSERT_EQ(runner.texts.size(), 1u);
    // The title is the last argument of the call; the other exports here run under "Export".
    EXPECT_EQ(runner.texts[0].title, "Print Info");
    EXPECT_FALSE(runner.cancellables[0]);
    // What Print Info forced stays in the user's settings.
    EXPECT_EQ(application.m_Export.m_DisplayDataAfterExport, 0);
    EXPECT_EQ(application.m_Export.m_ExportInfo.m_ExportStyle, 0);
}

TEST(TextExportInfo, TheDelimitedBlockSeparatesSeriesEntries) {
    struct Case {
        int qualify, delimit;
        std::vector<std::string> lines;
    };
    // Qualifying puts each field in quotes and delimiting puts a comma between the two,
    // independently of each other. With quotes but no comma the fields simply adjoin, so an entry
    // with two empty fields becomes four quotes.
    const Case cases[] = {
        {1,
         1,
         {"\"Series\",\" A\"", "\"Logger Info\",\"\"", "\"  Serial Number\",\"12\"", "\"\",\"\"",
          "\"Series\",\" B\"", "\"Logger Info\",\"\""}},
        {0,
         1,
         {"Series, A", "Logger Info,", "  Serial Number,12", ",", "Series, B", "Logger Info,"}},
        {1,
         0,
         {"\"Series\"\" A\"", "\"Logger Info\"\"\"", "\"  Serial Number\"\"12\"", "\"\"\"\"",
          "\"Series\"\" B\"", "\"Logger Info\"\"\""}},
    };
    for (const Case& c : cases) {
        CExportInfoPreferences style;
        style.m_QualifyText = c.qualify;
        style.m_DelimitFields = c.delimit;
        ASSERT_EQ(style.m_ExportStyle, 1);
        // Passed to both calls and changed by the first. While it is true no separator is written;
        // afterwards each further description is preceded by an entry with two empty fields, such
        // as "","" in the first case.
        bool first = true;
        std::string text =
            FormatSeriesInfo(*Description("A", {Item(5, "Serial Number", "12")}), style, first);
        EXPECT_FALSE(first);
        text += FormatSeriesInfo(*Description("B", {}), style, first);
        EXPECT_EQ(Lines(text), c.lines);
    }
}

TEST(TextExportNames, PathsSplitAsTheFilesAreNamed) {
    struct Case {
        const char* path;
        const char* folder;
        const char* base;
        const char* extension;
        const char* info;
        const char* second;
    };
    // Only a dot in the file name itself starts an extension: the folder v1.2 is left alone, and
    // a.b.txt splits at its last dot. The information file ends in .txt whatever the data file
    // has, while numbered files keep the chosen extension, or none.
    const Case cases[] = {
        {"/data/exports/name.txt", "/data/exports/", "name", "txt", "/data/exports/name_info.txt",
         "/data/exports/name2.txt"},
        {"name.csv", "", "name", "csv", "name_info.txt", "name2.csv"},
        {"/data/v1.2/name", "/data/v1.2/", "name", "", "/data/v1.2/name_info.txt",
         "/data/v1.2/name2"},
        {"/data/a.b.txt", "/data/", "a.b", "txt", "/data/a.b_info.txt", "/data/a.b2.txt"},
    };
    for (const Case& c : cases) {
        const ExportPathParts parts = SplitExportPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.base, c.base) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
        EXPECT_EQ(ExportInfoFilePath(parts, false), c.info) << c.path;
        EXPECT_EQ(ExportNumberedFilePath(parts, 2), c.second) << c.path;
    }
    // With the block in the data file the name gets no "_info" but changes to .txt. This is how
    // the tests that ask for print.tmp come to find their output in print.txt.
    EXPECT_EQ(ExportInfoFilePath(SplitExportPath("/tmp/print.tmp"), true), "/tmp/print.txt");
}

}  // namespace
}  // namespace pallix
