/*
 * Checks the Excel worksheet export from the single record up to the dialogs. The writer tests
 * compare CExcel21File's output byte by byte. The export tests run CSeriesGroup on a Graph, have
 * xlrd read the file back, and compare the cells with those ExpectedWorksheet works out from the
 * same series without using the exporter. Their fixture puts temporary settings, scripted dialogs,
 * a recording thread runner and a fixed time zone in place first, and a dialog's script must be
 * queued before the export that opens it. Tests that need xlrd are skipped where it is missing,
 * some after checks that do without it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LiteLanguage.h"
#include "datamodel/LoggerDatafile.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/MeasRegistry.h"
#include "datamodel/NAryTree.h"
#include "datamodel/TaggedFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFile.h"
#include "export/Excel21File.h"
#include "export/ExcelExport.h"
#include "export/SeriesGroup.h"
#include "graph/GraphBuilders.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/Windows1252.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/ExportPreferences.h"
#include "tests/export/RecordingThreadRunner.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::RecordingThreadRunner;

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// result, so a missing worksheet shows up as a difference in the comparison and not as an error
// here.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The characters alone, without a terminating zero: the records store a length in front of the
// text.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ---------------------------------------------------------------------------------------
// The record writer

const Bytes kBof = {0x09, 0x00, 0x04, 0x00, 0x07, 0x00, 0x10, 0x00};
// A record is its type and the length of its data, two bytes each with the low byte first, and
// then the data. This one has type 0x000A and no data. The 8 bytes of kBof and the 12 of the
// dimensions record make up the 20 bytes that several tests skip to reach the first cell.
const Bytes kEof = {0x0A, 0x00, 0x00, 0x00};

// Each Add call returns the index of its record. A number's data is 15 bytes: row 2, column 2,
// attributes 3, double 8. A label's is 8 bytes and the text, so "Time" gives 12 = 0x0C. The double
// 21.5 is 0x4035800000000000, stored from its lowest byte up.
TEST(ExcelWriter, AWorksheetIsBofDimensionsItsCellsInOrderAndEof) {
    test::TempDir dir;
    CExcel21File sheet(dir.File("cells.xls"));
    EXPECT_EQ(sheet.AddLabel(0, 0, "Time"), 0);
    EXPECT_EQ(sheet.AddNumber(1, 1, 21.5), 1);
    // Row and column have two different bytes each, so a swapped byte order would show. The text
    // goes in as Windows-1252 bytes, without conversion.
    EXPECT_EQ(sheet.AddLabel(0x1234, 0x0102, "\xE9t\xE9"), 2);  // bytes as given
    // The upper bounds are one past the last cell, as GetRowLimit and GetColumnLimit report them:
    // row 0x1234 gives 0x1235.
    sheet.SetDimensions(0, 0x1235, 0, 0x0103);
    ASSERT_TRUE(sheet.WriteRecords());
    EXPECT_EQ(ReadBytes(dir.File("cells.xls")),
              Concat({kBof,
                      {0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x35, 0x12, 0x00, 0x00, 0x03, 0x01},
                      {0x04, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04},
                      Text("Time"),
                      {0x03, 0x00, 0x0F, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
                      {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x35, 0x40},
                      {0x04, 0x00, 0x0B, 0x00, 0x34, 0x12, 0x02, 0x01, 0x00, 0x00, 0x00, 0x03},
                      Text("\xE9t\xE9"),
                      kEof}));
    EXPECT_EQ(sheet.GetRowLimit(), 0x1235u);
    EXPECT_EQ(sheet.GetColumnLimit(), 0x0103u);

    // Written again after more cells: the whole stream once more, nothing left over.
    sheet.AddNumber(2, 0, -1);
    ASSERT_TRUE(sheet.WriteRecords());
    const Bytes again = ReadBytes(dir.File("cells.xls"));
    // The start, the dimensions, "Time", 21.5, the three-byte label, the new number and the end:
    // 93 bytes. The new number is the 19 bytes before the 4 of the end record, which is where the
    // 23 below comes from.
    ASSERT_EQ(again.size(), 8u + 12 + 16 + 19 + 15 + 19 + 4);
    EXPECT_EQ(Bytes(again.end() - 23, again.end() - 4),
              Concat({{0x03, 0x00, 0x0F, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF}}));

    // Without cells the dimensions are all 0 until set.
    CExcel21File empty(dir.File("empty.xls"));
    ASSERT_TRUE(empty.WriteRecords());
    EXPECT_EQ(ReadBytes(dir.File("empty.xls")),
              Concat({kBof, {0x00, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, kEof}));
}

// Runs four kinds of text record through the same checks. Labels, headers and footers have one
// length byte and so hold up to 255 bytes; a note has two length bytes and a limit of 2048.
TEST(ExcelWriter, TextsOutsideTheirLengthsAddNothing) {
    struct Case {
        const char* what;
        std::function<std::int64_t(CExcel21File&, const std::string&)> add;
        std::size_t longest;
        Bytes head;  // the record's bytes before the text, for a text of one byte "x"
    };
    const Case cases[] = {
        {"label",
         [](CExcel21File& f, const std::string& t) { return f.AddLabel(3, 2, t); },
         255,
         {0x04, 0x00, 0x09, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {"header",
         [](CExcel21File& f, const std::string& t) -> std::int64_t {
             // SetHeader and SetFooter return a bool. Turning success into 0 and refusal into the
             // text's length gives them the same results as the calls that return a number.
             return f.SetHeader(t) ? 0 : static_cast<std::int64_t>(t.size());
         },
         255,
         {0x14, 0x00, 0x02, 0x00, 0x01}},
        {"footer",
         [](CExcel21File& f, const std::string& t) -> std::int64_t {
             return f.SetFooter(t) ? 0 : static_cast<std::int64_t>(t.size());
         },
         255,
         {0x15, 0x00, 0x02, 0x00, 0x01}},
        {"note",
         [](CExcel21File& f, const std::string& t) { return f.AddNote(3, 2, t); },
         2048,
         {0x1C, 0x00, 0x07, 0x00, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CExcel21File sheet(dir.File("texts.xls"));
        // Empty and too long: the text's length comes back and nothing is added.
        EXPECT_EQ(c.add(sheet, ""), 0);
        EXPECT_EQ(c.add(sheet, std::string(c.longest + 1, 'y')),
                  static_cast<std::int64_t>(c.longest + 1));
        // The record count is needed as well as the return value, because 0 can mean either an
        // empty text refused or a first record added at index 0.
        EXPECT_EQ(sheet.GetRecordCount(), 0u);
        EXPECT_EQ(c.add(sheet, "x"), 0);
        EXPECT_GE(c.add(sheet, std::string(c.longest, 'z')), 0);
        ASSERT_EQ(sheet.GetRecordCount(), 2u);
        ASSERT_TRUE(sheet.WriteRecords());
        const Bytes bytes = ReadBytes(dir.File("texts.xls"));
        EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 20 + c.head.size() + 1),
                  Concat({c.head, Text("x")}));
        // The 20 bytes up to the first record, two heads, the one-byte text, the longest text and
        // the 4 of the end record. For a label that is 20 + 24 + 1 + 255 + 4 = 304.
        EXPECT_EQ(bytes.size(), 20 + 2 * c.head.size() + 1 + c.longest + 4);
    }
    // A note or a header is no cell: the used range stays empty.
    CExcel21File sheet(dir.File("notes.xls"));
    sheet.AddNote(9, 9, "note");
    sheet.SetHeader("head");
    EXPECT_EQ(sheet.GetRowLimit(), 0u);
    EXPECT_EQ(sheet.GetColumnLimit(), 0u);
}

// Indexes are positions, so removing a record moves the later ones down. From rows 0 to 4,
// removing index 1 leaves 0, 2, 3, 4; index 2 is then row 3, and deleting it leaves 0, 2, 4 with
// the two custom records behind them. Index 5 is then past the end.
TEST(ExcelWriter, TheRecordListKeepsItsOrderThroughRemovals) {
    CExcel21File sheet;
    for (std::uint32_t row = 0; row < 5; ++row)
        EXPECT_EQ(sheet.AddNumber(row, 0, row), std::int64_t{row});
    const CBIFFRecord custom(0x0042, {1, 2, 3});
    EXPECT_EQ(sheet.InsertRecord(custom), 5);
    EXPECT_EQ(sheet.AddRecord(0x0043, nullptr, 0), 6);
    // A record holds 65,535 bytes at most.
    const Bytes tooLong(0x10000, 0);
    // 0x10000 bytes are one more than the 16-bit length can state, so the list refuses the record
    // with -1 and SetData returns false. 0xFFFF bytes still fit.
    EXPECT_EQ(sheet.AddRecord(0x0044, tooLong.data(), tooLong.size()), -1);
    CBIFFRecord record;
    EXPECT_FALSE(record.SetData(tooLong));
    EXPECT_TRUE(record.SetData(Bytes(0xFFFF, 7)));
    EXPECT_EQ(record.GetLength(), 0xFFFF);

    // The row is the first two data bytes of a cell record, low byte first. An index past the end
    // gives -1.
    const auto rowOf = [&](std::size_t i) {
        const std::optional<CBIFFRecord> r = sheet.GetRecord(i);
        return r ? r->GetData()[0] | r->GetData()[1] << 8 : -1;
    };
    std::optional<CBIFFRecord> removed = sheet.RemoveRecord(1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->GetType(), CExcel21File::kNumber);
    EXPECT_EQ(removed->GetLength(), 15);
    EXPECT_TRUE(sheet.DeleteRecord(2));  // the number of row 3
    EXPECT_FALSE(sheet.DeleteRecord(5));
    EXPECT_FALSE(sheet.RemoveRecord(5));
    ASSERT_EQ(sheet.GetRecordCount(), 5u);
    EXPECT_EQ(rowOf(0), 0);
    EXPECT_EQ(rowOf(1), 2);
    EXPECT_EQ(rowOf(2), 4);
    EXPECT_EQ(sheet.GetRecord(3)->GetData(), (Bytes{1, 2, 3}));
    EXPECT_EQ(sheet.GetRecord(4)->GetType(), 0x0043);
    EXPECT_FALSE(sheet.GetRecord(5));

    // Clearing a cell takes every number and label there, and nothing else.
    sheet.AddLabel(2, 0, "two");
    sheet.AddNote(2, 0, "a note stays");
    sheet.AddLabel(2, 1, "beside");
    // Cell 2,0 holds the number left from the loop and the label just added, so two records go.
    // The note at the same position stays and moves to index 4, with the label beside it at 5.
    EXPECT_EQ(sheet.ClearCell(2, 0), 2u);
    EXPECT_EQ(sheet.ClearCell(2, 0), 0u);
    ASSERT_EQ(sheet.GetRecordCount(), 6u);
    EXPECT_EQ(sheet.GetRecord(4)->GetType(), CExcel21File::kNote);
    EXPECT_EQ(sheet.GetRecord(5)->GetType(), CExcel21File::kLabel);
}

// Index 65535 is the highest that fits. Going past it in either direction adds no record, returns
// -1 and sets CellsRefused, which tells the caller that the sheet lacks cells it was given.
TEST(ExcelWriter, IndexesPastSixteenBitsAreRefusedAndTheLimitStopsAtTheTop) {
    test::TempDir dir;
    CExcel21File sheet(dir.File("edge.xls"));
    // The row limit is one past the last row and is kept wider than 16 bits, so it can say 65536
    // here. The narrowing comes when the dimensions are written.
    EXPECT_EQ(sheet.AddNumber(65535, 65535, 1), 0);
    EXPECT_FALSE(sheet.CellsRefused());
    EXPECT_EQ(sheet.GetRowLimit(), 65536u);
    EXPECT_EQ(sheet.AddNumber(65536, 0, 1), -1);
    EXPECT_TRUE(sheet.CellsRefused());
    EXPECT_EQ(sheet.AddLabel(0, 65536, "x"), -1);
    EXPECT_EQ(sheet.GetRecordCount(), 1u);
    // One past row 65,535 does not fit 16 bits: the limit says 65,535, not 0.
    sheet.SetDimensions(0, sheet.GetRowLimit(), 0, sheet.GetColumnLimit());
    ASSERT_TRUE(sheet.WriteRecords());
    const Bytes bytes = ReadBytes(dir.File("edge.xls"));
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 20),
              (Bytes{0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF}));
}

// Two ways for a write to fail: the folder does not exist, or the path itself is a folder. The
// count at the end covers the whole temporary directory, where only the folder made here may be
// left.
TEST(ExcelWriter, AWriteThatCannotCompleteLeavesNoFile) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("folder.xls"));
    for (const std::string& path : {dir.File("missing/a.xls"), dir.File("folder.xls")}) {
        SCOPED_TRACE(path);
        CExcel21File sheet(path);
        sheet.AddNumber(0, 0, 1);
        EXPECT_FALSE(sheet.WriteRecords());
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left beside
}

// ---------------------------------------------------------------------------------------
// Reading a worksheet back

// A cell as a reader sees it: a number or a text.
struct Cell {
    // Cells are also built as lists in the order type, number, text, so these members must keep
    // their order.
    char type = 0;  // 'n' number, 't' text
    double number = 0;
    QString text;
};
using Position = std::pair<int, int>;  // row, column
using Cells = std::map<Position, Cell>;

// The row and column counts are what xlrd reports for the sheet, kept apart from the cells so that
// a test can check the two against each other.
struct Sheet {
    int rows = 0;
    int columns = 0;
    Cells cells;
};

// xlrd, as Debian packages it, reads the file on its own: every cell with its type, numbers
// as the bytes of the double.
constexpr char kXlrdReader[] = R"PY(
import json, os, struct, sys
try:
    import xlrd
except ImportError as e:
    print(json.dumps({'missing': str(e)}))
    sys.exit(0)
with open(os.devnull, 'w') as quiet:
    book = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252', logfile=quiet)
sheet = book.sheet_by_index(0)
cells = []
for r in range(sheet.nrows):
    for c in range(sheet.row_len(r)):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_NUMBER:
            cells.append([r, c, 'n', struct.pack('<d', cell.value).hex()])
        elif cell.ctype == xlrd.XL_CELL_TEXT:
            cells.append([r, c, 't', cell.value])
        elif cell.ctype != xlrd.XL_CELL_EMPTY:
            cells.append([r, c, '?', repr(cell.value)])
print(json.dumps({'rows': sheet.nrows, 'columns': sheet.ncols, 'cells': cells}))
)PY";

// A fixed path, because the xlrd package from Debian belongs to the system's own interpreter and
// another python3 found first on the PATH may not see it.
constexpr char kDebianPython[] = "/usr/bin/python3";

// Hands the script over on the command line with the worksheet as its argument, and waits up to
// two minutes. A timeout or an exit code other than 0 is a test failure and returns an empty
// object, which ReadWithXlrd turns into an empty sheet. A missing xlrd exits with 0 and a
// "missing" entry, so that it can lead to a skip.
QJsonObject RunXlrd(const std::string& path) {
    QProcess python;
    python.start(
        QString::fromLatin1(kDebianPython),
        {QStringLiteral("-c"), QString::fromUtf8(kXlrdReader), QString::fromStdString(path)});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << "xlrd could not read " << path << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Why the worksheets cannot be read back here, or empty when they can.
const std::string& XlrdMissing() {
    // Worked out once per process, on first use, by reading a one-cell worksheet. This costs one
    // extra Python start, and the tests that follow share the answer.
    static const std::string reason = [] {
        if (!std::filesystem::exists(kDebianPython))
            return std::string("no ") + kDebianPython + " to run xlrd with";
        test::TempDir dir;
        CExcel21File probe(dir.File("probe.xls"));
        probe.AddNumber(0, 0, 1);
        probe.SetDimensions(0, 1, 0, 1);
        if (!probe.WriteRecords()) return std::string("no probe worksheet");
        const QJsonObject result = RunXlrd(dir.File("probe.xls"));
        if (result.contains(QStringLiteral("missing")))
            return "python3-xlrd is not installed for " + std::string(kDebianPython) + " (" +
                   result[QStringLiteral("missing")].toString().toStdString() +
                   "); scripts/bootstrap installs it";
        return std::string();
    }();
    return reason;
}

// A macro, because GTEST_SKIP returns from the function it stands in and so has to be expanded in
// the test body. Checks placed before it still count on a machine without xlrd.
#define SKIP_WITHOUT_XLRD()                                        \
    do {                                                           \
        if (!XlrdMissing().empty()) GTEST_SKIP() << XlrdMissing(); \
    } while (0)

// Turns the script's JSON back into cells. Kinds other than number and text, such as dates or
// errors, are reported as failures, since the export has no use for them.
Sheet ReadWithXlrd(const std::string& path) {
    Sheet sheet;
    const QJsonObject result = RunXlrd(path);
    sheet.rows = result[QStringLiteral("rows")].toInt();
    sheet.columns = result[QStringLiteral("columns")].toInt();
    for (const QJsonValue& value : result[QStringLiteral("cells")].toArray()) {
        const QJsonArray item = value.toArray();
        Cell cell;
        const QString type = item[2].toString();
        if (type == QStringLiteral("n")) {
            cell.type = 'n';
            const QByteArray bytes = QByteArray::fromHex(item[3].toString().toLatin1());
            std::uint64_t bits = 0;
            // The hex text lists the double from its lowest byte up, so the loop starts at index 7
            // to build the highest byte first: 0000000000803540 becomes 0x4035800000000000, which
            // is 21.5. Going through the bytes avoids any rounding in a decimal text. With fewer
            // or more than 8 bytes the loop does not run and the number is 0.
            for (int i = 7; i >= 0 && bytes.size() == 8; --i)
                bits = bits << 8 | static_cast<std::uint8_t>(bytes[i]);
            cell.number = std::bit_cast<double>(bits);
        } else if (type == QStringLiteral("t")) {
            cell.type = 't';
            cell.text = item[3].toString();
        } else {
            ADD_FAILURE() << "a cell of another kind: " << item[3].toString().toStdString();
        }
        sheet.cells[{item[0].toInt(), item[1].toInt()}] = cell;
    }
    return sheet;
}

std::string Describe(const Cell& cell) {
    if (cell.type == 'n') {
        char text[64];
        // Seventeen significant digits are enough to tell any two different doubles apart, so a
        // failure message does not show the same number twice.
        std::snprintf(text, sizeof text, "number %.17g", cell.number);
        return text;
    }
    return "text \"" + cell.text.toStdString() + "\"";
}

// Every cell the reader found is the one expected, and none is missing or extra.
void ExpectCells(const Sheet& read, const Cells& expected) {
    // Counts the differences so that the report stops at about twenty. One row out of place would
    // otherwise fail for nearly every cell of the sheet.
    int failures = 0;
    // Numbers are compared by their bits and not with ==, so the value must come back exactly, and
    // 0 and -0 count as different.
    for (const auto& [at, want] : expected) {
        const auto found = read.cells.find(at);
        const std::string where =
            "cell " + std::to_string(at.first) + "," + std::to_string(at.second) + ": ";
        if (found == read.cells.end()) {
            ADD_FAILURE() << where << "missing, expected " << Describe(want);
        } else if (found->second.type != want.type ||
                   (want.type == 'n' && std::bit_cast<std::uint64_t>(found->second.number) !=
                                            std::bit_cast<std::uint64_t>(want.number)) ||
                   (want.type == 't' && found->second.text != want.text)) {
            ADD_FAILURE() << where << Describe(found->second) << ", expected " << Describe(want);
        } else {
            continue;
        }
        if (++failures > 20) return;
    }
    // The other direction: a cell the reader found that no series accounts for.
    for (const auto& [at, cell] : read.cells)
        if (!expected.count(at) && ++failures <= 20)
            ADD_FAILURE() << "cell " << at.first << "," << at.second
                          << " not expected: " << Describe(cell);
}

// ---------------------------------------------------------------------------------------
// What a worksheet must hold, worked out here from the series themselves

Cell TextCell(const std::string& windows1252) {
    return {'t', 0, platform::FromWindows1252(windows1252)};
}

// An empty text leaves the position without a cell, which matches the writer: AddLabel adds
// nothing for one.
void PutText(Cells& cells, int row, int column, const std::string& text) {
    if (!text.empty()) cells[{row, column}] = TextCell(text);
}

// The forced date and time: month/day/year, 24 hours, the tenth after the seconds.
std::string ExcelTimeText(double t, char decimal) {
    // The fraction is split off before the conversion to whole seconds. Exactly half a second
    // gives a tenth of 5 and anything else gives 0, so the series in these tests keep to whole and
    // half seconds. 14:07:09 plus 60.5 s gives "14:08:09.5".
    const double whole = std::floor(t);
    const auto seconds = static_cast<std::time_t>(whole);
    std::tm local{};
    // Local time, so the result depends on the zone the fixture's TzGuard has set.
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return std::string(text) + decimal + (t - whole == 0.5 ? '5' : '0');
}

// Searches the node itself and then its children in order, going down before going on, so the
// first match from the top wins. Returns null when no node has the code.
const CNAryNode* FindItem(const CNAryNode& node, std::int32_t code) {
    if (node.GetValue().GetItemCode() == code) return &node;
    for (std::size_t i = 0; i < node.GetChildCount(); ++i)
        if (const CNAryNode* found = FindItem(node.GetChild(i), code)) return found;
    return nullptr;
}

// The fallback is used in each case where there is no text: no tree, no root, no such item, or an
// item whose value is empty.
std::string ItemText(const LGSeries& series, std::int32_t code, const std::string& fallback) {
    const CNAryTree* tree = series.GetHeritageTree();
    const CNAryNode* node = tree && tree->GetRoot() ? FindItem(*tree->GetRoot(), code) : nullptr;
    const std::string text = node ? node->GetValue().GetValueText() : std::string();
    return text.empty() ? fallback : text;
}

// Writes the entries of level 1 as label and value, one to a row, and leaves a blank row before an
// entry of category 1. Entries of other levels are passed over, but their children are still
// visited. The row is a reference, so it runs on through the tree and from one series to the next.
void PutInfo(Cells& cells, const CNAryNode& node, int& row, int column) {
    const CSeriesHeritageData& entry = node.GetValue();
    if (entry.GetLevel() == 1) {
        if (entry.GetCategory() == 1) ++row;
        PutText(cells, row, column, entry.GetLabel() ? entry.GetLabel() : "");
        PutText(cells, row, column + 1, entry.GetValueText());
        ++row;
    }
    for (std::size_t i = 0; i < node.GetChildCount(); ++i)
        PutInfo(cells, node.GetChild(i), row, column);
}

// The two export settings that change the expected cells. Both defaults match an export without
// serial numbers and with a decimal point.
struct Layout {
    bool serialNumbers = false;
    char decimal = '.';
};

// Lays out the whole sheet for s series. Row 0 holds the headings, column 0 the times and columns
// 1 to s the values. Columns s + 1 and s + 2 hold the serial numbers from row 1 and the series
// information below them. With two series that makes columns 3 and 4.
Cells ExpectedWorksheet(LSeriesGroup& group, const Layout& layout = {}) {
    Cells cells;
    const int s = group.GetCount();
    PutText(cells, 0, 0, "Date/Time");
    for (int j = 0; j < s; ++j) PutText(cells, 0, j + 1, group.GetSeries(j)->GetName());
    LSeriesMap map = group.MakeMap();
    const std::int32_t rows = group.GetRowCount();
    for (std::int32_t r = 0; r < rows; ++r) {
        PutText(cells, r + 1, 0, ExcelTimeText(group.GetRowTimeAt(r, map), layout.decimal));
        for (int j = 0; j < s; ++j) {
            // The rows cover the times of the whole group, so a series may have no point at one of
            // them. Its cell is then left out and not written as 0.
            if (!group.HasValueAt(r, j, map)) continue;
            const double value = group.GetRowValueAt(r, j, 1, map);
            const LGSeries& series = *group.GetSeries(j);
            // The flag on channel 0 marks a two-state series. Any value but 0 takes the close text
            // and 0 the open text, with "1" and "0" where the file gives none.
            if (series.GetChannelFlag(0)) {
                std::string text = value != 0 ? ItemText(series, kItemCloseText, "1")
                                              : ItemText(series, kItemOpenText, "0");
                // The export replaces each point in a state text by the decimal character, so "1.5
                // shut" is expected as "1,5 shut" with a decimal comma.
                for (char& c : text)
                    if (c == '.') c = layout.decimal;
                PutText(cells, r + 1, j + 1, text);
            } else {
                cells[{r + 1, j + 1}] = {'n', value, {}};
            }
        }
    }
    for (int j = 0; layout.serialNumbers && j < s; ++j) {
        const LGSeries& series = *group.GetSeries(j);
        char serial[300];
        // The number is padded on the left to ten characters, so "1234567" gets three more spaces.
        // "Not Available" has thirteen characters and is written in full.
        std::snprintf(serial, sizeof serial, "Serial Number: %10s",
                      ItemText(series, kItemSerialNumber, "Not Available").c_str());
        PutText(cells, j + 1, s + 1, serial);
        PutText(cells, j + 1, s + 2, std::string("Series: ") + series.GetName());
    }
    // The serial numbers end at row s, or would if they were included. PutInfo skips a row before
    // a series entry, so the first one stands at row s + 2: row 4 for two series, with or without
    // serial numbers.
    int row = s + 1;
    for (int j = 0; j < s; ++j) {
        const CNAryTree* tree = group.GetSeries(j)->GetHeritageTree();
        if (tree && tree->GetRoot()) PutInfo(cells, *tree->GetRoot(), row, s + 1);
    }
    return cells;
}

// ---------------------------------------------------------------------------------------
// Series

CSeriesHeritageData Entry(std::int32_t category, std::int32_t code, std::int32_t level,
                          const char* name, const char* value) {
    return CSeriesHeritageData(category, code, level, 3, name,
                               static_cast<std::uint32_t>(std::strlen(name)), value,
                               static_cast<std::uint32_t>(std::strlen(value)), 1);
}

CSeriesHeritageData Item(std::int32_t code, const char* name, const char* value) {
    return Entry(CSeriesHeritageData::kItem, code, 1, name, value);
}

// The series entry, a heading with the items given and one internal item below it.
std::unique_ptr<CNAryTree> Description(const char* series,
                                       const std::vector<CSeriesHeritageData>& items) {
    // The root is of category 1, the kind before which the information leaves a blank row. The
    // heading and the items are of level 1 and get rows of their own.
    auto root = std::make_unique<CNAryNode>(Entry(1, 0, 1, "Series", series));
    CNAryNode& info = root->AddChild(Entry(CSeriesHeritageData::kHeading, 0, 1, "Logger Info", ""));
    for (const CSeriesHeritageData& item : items) info.AddChild(item);
    // Of level 2, so it must not reach the worksheet. If it did, ExpectCells would report it as a
    // cell not expected.
    info.AddChild(Entry(CSeriesHeritageData::kItem, 0, 2, "Checksum", "internal"));
    return std::make_unique<CNAryTree>(std::move(root));
}

// Owns the series through unique_ptr, while the group holds plain pointers to them. Those stay
// valid when the vector grows, because only the unique_ptrs move. The group is declared last and
// so is destroyed before the series it points to.
struct Graph {
    LGSeries& Add(const char* name, const std::vector<double>& times,
                  const std::vector<double>& values) {
        // Channel 0 holds the times and channel 1 the values. Both are as long as the times, so
        // there must not be more values than times or the second copy would run past the channel.
        auto s = std::make_unique<LGSeries>(2, static_cast<std::int32_t>(times.size()));
        std::copy(times.begin(), times.end(), s->GetChannel(0)->Data());
        std::copy(values.begin(), values.end(), s->GetChannel(1)->Data());
        s->SetName(name);
        // After the copies, since the range is computed from the data.
        s->ComputeDataRange();
        return Adopt(std::move(s));
    }
    LGSeries& Adopt(std::unique_ptr<LGSeries> s) {
        series.push_back(std::move(s));
        group.AddSeries(series.back().get());
        return *series.back();
    }
    std::vector<std::unique_ptr<LGSeries>> series;
    LSeriesGroup group;
};

// 14:07:09 on 23 May 2002, local time.
double May23() { return test::Local(2002, 5, 23, 14, 7, 9); }

// ---------------------------------------------------------------------------------------
// Files of each family, as the graph builders turn them into series

constexpr std::uint32_t kLaunch = 1309590000;  // 2021-07-01 by the logger's clock

// Three channels in one program, which is why the classic and Lurkit cases expect three series
// from one file.
std::vector<std::uint8_t> WeatherProgram() {
    test::ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("Dew").Op(0x9A, 1).Imm(0x90, 3).Imm(0x8E, 50).Unit("*F");
    p.Channel("RH").Op(0x9A, 1).Imm(0x90, 4).Unit("%");
    p.SectionEnd().SectionEnd();
    return p.Data();
}

// A slow wave with a quick ripple on it. The values stay between 100 - 69 = 31 and 100 + 69 = 169,
// so the cast to a byte does not wrap.
std::vector<std::uint8_t> Swing(int n) {
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < n; ++i)
        raw.push_back(static_cast<std::uint8_t>(100 + 60 * std::sin(i / 30.0) + 9 * std::sin(i)));
    return raw;
}

template <class Family, class Builder>
std::unique_ptr<LoggerFile> Parse(const Builder& builder) {
    // A failed parse is reported, and the image is returned all the same so that the caller has an
    // object to work with.
    auto image = std::make_unique<Family>();
    auto bytes = builder.Build();
    EXPECT_EQ(image->ParseImage(bytes), 0);
    return image;
}

std::unique_ptr<LoggerFile> ClassicFile() {
    test::ClassicImage b(1, 1);
    // Every 1.5 s: every other row falls on a half second.
    b.Serial(1234567).Description("Cooler 3").Program(WeatherProgram()).StoredInterval(3);
    b.LaunchSeconds(kLaunch).Samples(Swing(300));
    return Parse<VexoFile>(b);
}

std::unique_ptr<LoggerFile> LurkitFileOfSwing() {
    test::ClassicImage b(2, 1);
    b.Serial(7654321).Description("Greenhouse").Program(WeatherProgram()).StoredInterval(120);
    b.LaunchSeconds(kLaunch).Alarms(140, 60).Samples(Swing(250));
    return Parse<LurkitFile>(b);
}

// The times rise in uneven steps: 0, 8, 16, 21, 29, 37, 42. With alternate set the states go 0, 1,
// 0, 1; without it every record is a 1, which suits a file of events.
std::vector<std::uint32_t> Records(int n, bool alternate) {
    std::vector<std::uint32_t> records;
    for (int i = 0; i < n; ++i)
        records.push_back(test::TimeStampImage::Record(7 * i + i % 3, alternate ? i % 2 : true));
    return records;
}

std::unique_ptr<LoggerFile> StateFile() {
    test::TimeStampImage b(6, 0);
    b.Serial(42).Description("Back door").LaunchSeconds(kLaunch).OpenText("Open").CloseText("Shut");
    b.Records(Records(120, true));
    return Parse<TimeStampStateFile>(b);
}

std::unique_ptr<LoggerFile> EventFile() {
    test::TimeStampImage b(7, 0);
    b.Description("Rain gauge").LaunchSeconds(kLaunch).EventName("Rain").EventValue(0.01f);
    b.Records(Records(120, false));
    return Parse<TimeStampEventFile>(b);
}

// Every measurement the file has, as series.
void AddEveryMeasurement(Graph& graph, LoggerFile& image) {
    // The ASSERTs here leave only this helper, so a caller has to check the number of series for
    // itself before it goes on.
    const GraphFamily* family = FindGraphFamily(image.GetLoggerType());
    ASSERT_NE(family, nullptr);
    const int count = family->countMeasurements(image);
    ASSERT_GT(count, 0);
    // The graph takes over each series the family builds from the image.
    for (int k = 0; k < count; ++k) graph.Adopt(BuildSeries(&image, k));
}

// ---------------------------------------------------------------------------------------
// The export

constexpr char kFailure[] = "Failure during export,\nexport file not complete!";
// A cancelled export writes this notice into the first three cells of column 0, over the heading
// and the first two times.
constexpr char kCancelled[] = "Export cancelled by user... file incomplete.";

// Everything the export reaches outside itself is replaced for one test: the settings, the dialogs
// and messages, the worker's thread runner and the time zone. A test either presses its way
// through ExportExcelFile, using ExportWith where the export dialog opens, or calls Run to start
// the worker directly.
class ExcelExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The settings go to the temporary directory, so a test neither reads nor changes those of
        // the person running it.
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            QString::fromStdString(dir.path()), platform::SettingsStore::kPallixKey));
        SetApplicationPreferences(&application);
        Intl().m_UseControlPanel = 0;
        LiteLanguage::ResetState();
        MeasRegistry::Init();
    }
    void TearDown() override {
        // The application's preferences are a member of this fixture. The global pointer to them
        // must be cleared before the member is destroyed.
        SetApplicationPreferences(nullptr);
        platform::SettingsStore::SetProfile(nullptr);
    }
    CIntlPreferences& Intl() {
        return application.m_Export.m_ExportDateTime.GetDateTimePreferences().GetIntlPreferences();
    }
    // Runs the worker behind the recording dialog on every series of the graph.
    bool Run(Graph& graph, const std::string& path, bool serialNumbers) {
        CSeriesGroup group(&graph.group);
        // The settings are copied at this point, so a test must make its changes to the
        // application's preferences before it calls Run.
        group.GetSettings().Copy(application.m_Export);
        // The one worksheet setting the user's defaults do not have already.
        group.GetSettings().SetDateTimeSeparator(' ');
        // A second group over the same series, which stay owned by the graph. It is local and the
        // parameters hold a pointer to it, so both are good for this one call.
        LSeriesGroup exportGroup;
        for (int i = 0; i < graph.group.GetCount(); ++i)
            exportGroup.AddSeries(graph.group.GetSeries(i));
        CSeriesGroup::CExportThreadParam& param = group.GetExportParam();
        param.exportGroup = &exportGroup;
        param.settings = &group.GetSettings();
        param.pointsPerFile = -1;
        param.infoInDataFile = -1;
        param.path = path;
        param.includeSerialNumbers = serialNumbers ? 1 : 0;
        const bool ran = group.RunExcelExport(param, true, nullptr);
        // Kept in the fixture because the returned bool and the worker's result tell different
        // things: after a cancel the result is 0 and Run returns true, while after a failed write
        // the result is also 0 and Run returns false.
        result = param.GetResult();
        return ran;
    }
    // Presses "&Export..." with the serial numbers ticked or not; checks the buttons the
    // worksheet export offers.
    void ExportWith(bool serialNumbers) {
        // The script runs later, when the export opens its dialog, so the flag is captured by
        // value. Controls are found by their object names.
        ui.dialogScripts.push_back([serialNumbers](QDialog& d) {
            EXPECT_FALSE(d.findChild<QAbstractButton*>(QStringLiteral("119"))->isEnabled());
            EXPECT_FALSE(d.findChild<QAbstractButton*>(QStringLiteral("109"))->isEnabled());
            auto* box = d.findChild<QCheckBox*>(QStringLiteral("115"));
            // A click toggles the box, so it is pressed only where its state differs from the one
            // wanted. The box may come up either way.
            if (box->isChecked() != serialNumbers) box->click();
            d.findChild<QAbstractButton*>(QStringLiteral("1"))->click();
            return d.result();
        });
    }
    std::string File(const std::string& name) const { return dir.File(name); }

    // ui and runner are declared before the scoped objects that install them. Members are
    // destroyed in reverse order, so each is uninstalled before it goes away.
    test::TempDir dir;
    CApplicationPreferences application;
    test::ScriptedUi ui;
    platform::ScopedUi scopedUi{ui};
    RecordingThreadRunner runner;
    ScopedThreadRunner scopedRunner{runner};
    test::TzGuard tz{test::kEastern};
    // Starts at a value no test expects, so a 0 shows that Run has stored a result.
    int result = -1;
};

// Checks one small export in full: the bytes, the settings afterwards, what the progress dialog
// was told, and the cells as xlrd reads them.
TEST_F(ExcelExportTest, ASeriesOfTwoPointsIsAWholeWorksheetInTheForcedSettings) {
    Graph graph;
    // The second point lies half a second off, so the tenth in the time text is seen to be 5 and
    // not just 0.
    graph.Add("Temp", {May23(), May23() + 60.5}, {21.5, -3});
    // The user's own date and time settings give way to the worksheet's.
    application.m_Export.SetDateStyle(CExportPreferences::kDateNone);
    application.m_Export.SetTimeStyle(CExportPreferences::kTimeHm);
    application.m_Export.SetDataSeparator(';');
    application.m_Export.m_ExportDateTime.SetDateSeparator('-');
    application.m_Export.m_ExportDateTime.SetTimeFormat(1);
    // Asks for the data to be displayed after the export. No viewer may open for a worksheet in
    // spite of it.
    application.m_Export.m_DisplayDataAfterExport = 1;
    CSeriesGroup group(&graph.group);
    const std::string path = File("two.xls");
    group.ExportExcelFile(path, false);

    const Bytes bytes = ReadBytes(path);
    // Rows 0 to 2 and columns 0 to 1 are used: a heading and two points, the time and one series.
    // The limits are one past them, 3 and 2.
    const Bytes start = Concat({kBof, {0x00, 0x00, 0x08, 0x00, 0, 0, 3, 0, 0, 0, 2, 0}});
    ASSERT_GT(bytes.size(), start.size() + kEof.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 20), start);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), kEof);
    // Looks for a whole record anywhere in the file, so these checks do not depend on the order in
    // which the export adds its cells.
    const auto holds = [&](const Bytes& record) {
        return std::search(bytes.begin(), bytes.end(), record.begin(), record.end()) != bytes.end();
    };
    EXPECT_TRUE(holds(Concat({{0x03, 0x00, 0x0F, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
                              {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x35, 0x40}})));
    // The data length 0x1B = 27 is the label's 8 fixed bytes and the 19 characters of the time.
    EXPECT_TRUE(holds(Concat({{0x04, 0x00, 0x1B, 0x00, 0x02, 0x00, 0x00, 0x00, 0, 0, 0, 19},
                              Text("05/23/02 14:08:09.5")})));
    // What the entry forced stays with the group; the user's settings keep theirs.
    EXPECT_EQ(group.GetSettings().m_DateStyle, CExportPreferences::kDateMonthDayYear);
    // The data separator plays no part in a worksheet, so the user's choice is left alone.
    EXPECT_EQ(group.GetSettings().m_DataSeparator, ';');
    EXPECT_EQ(application.m_Export.m_DateStyle, CExportPreferences::kDateNone);

    ASSERT_EQ(runner.texts.size(), 1u);
    EXPECT_EQ(runner.texts[0].title, "Export");
    EXPECT_EQ(runner.texts[0].description, "Number of series: 1\nTotal points: 2");
    EXPECT_EQ(runner.texts[0].status, "Initializing export...");
    EXPECT_TRUE(runner.cancellables[0]);
    // A file handed over meanwhile waits for the export to end.
    EXPECT_TRUE(runner.busy[0]);
    EXPECT_EQ(runner.statuses,
              (std::vector<std::string>{"Writing Series Data...", "Writing Series Info..."}));
    EXPECT_FALSE(runner.cancelEnabled);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.opened.empty());  // no viewer for a worksheet
    // The pointer is cleared once the export is over, so the group does not keep one to a group
    // that may be gone.
    EXPECT_EQ(group.GetExportParam().exportGroup, nullptr);

    // Placed last, so the checks on the bytes and the dialog run on machines without xlrd too.
    SKIP_WITHOUT_XLRD();
    ExpectCells(ReadWithXlrd(path), ExpectedWorksheet(graph.group));
}

// Takes each family of logger file from its image through the parser and the graph builders to a
// worksheet, with serial numbers ticked in the export dialog.
TEST_F(ExcelExportTest, EachFamilysWorksheetHoldsWhatItsSeriesHold) {
    SKIP_WITHOUT_XLRD();
    struct Case {
        const char* family;
        std::function<std::unique_ptr<LoggerFile>()> make;
        std::size_t series;
    };
    const Case cases[] = {
        {"classic", ClassicFile, 3},
        {"Lurkit", LurkitFileOfSwing, 3},
        {"state", StateFile, 1},
        {"event", EventFile, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        std::unique_ptr<LoggerFile> image = c.make();
        Graph graph;
        AddEveryMeasurement(graph, *image);
        ASSERT_EQ(graph.series.size(), c.series);
        const std::string path = File(std::string(c.family) + ".xls");
        // Queued before the export, which opens the dialog and takes the script within the call
        // below.
        ExportWith(true);
        CSeriesGroup(&graph.group).ExportExcelFile(path, true);
        EXPECT_TRUE(ui.messages.empty());
        const Sheet read = ReadWithXlrd(path);
        const Cells expected = ExpectedWorksheet(graph.group, {true, '.'});
        ExpectCells(read, expected);
        // The sheet says as much of itself as the cells do.
        EXPECT_EQ(read.rows, expected.rbegin()->first.first + 1);
    }
    EXPECT_TRUE(ui.dialogScripts.empty());
}

// The three door values 1, 0 and 2 must come out as closed, open and closed, since any value but 0
// is closed. An item with an empty text must act like a missing item and fall back to "1" and "0".
TEST_F(ExcelExportTest, ValuesAreNumbersAndStatesTheirTexts) {
    SKIP_WITHOUT_XLRD();
    struct Case {
        const char* name;
        std::vector<CSeriesHeritageData> items;
        char decimal;
        const char* closed;
        const char* open;
    };
    const Case cases[] = {
        {"texts",
         {Item(kItemOpenText, "Open Text (0)", "Open"),
          Item(kItemCloseText, "Close Text (1)", "Closed")},
         '.',
         "Closed",
         "Open"},
        {"none", {}, '.', "1", "0"},
        {"empty",
         {Item(kItemOpenText, "Open Text (0)", ""), Item(kItemCloseText, "Close Text (1)", "")},
         '.',
         "1",
         "0"},
        {"decimal comma",
         {Item(kItemOpenText, "Open Text (0)", "0.5 open"),
          Item(kItemCloseText, "Close Text (1)", "1.5 shut")},
         ',',
         "1,5 shut",
         "0,5 open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Run, which copies the preferences into the group.
        Intl().m_DecSepChar = c.decimal;
        Graph graph;
        const double t0 = May23();
        LGSeries& door = graph.Add("Door", {t0, t0 + 1, t0 + 2}, {1, 0, 2});
        door.SetChannelFlag(0, 1);
        door.SetHeritageTree(Description("Door", c.items));
        // The same texts on a series that is not two-state are not used.
        graph.Add("Plain", {t0, t0 + 2}, {1.25, 0}).SetHeritageTree(Description("Plain", c.items));
        const std::string path = File(std::string(c.name) + ".xls");
        ASSERT_TRUE(Run(graph, path, false));
        const Sheet read = ReadWithXlrd(path);
        ExpectCells(read, ExpectedWorksheet(graph.group, {false, c.decimal}));
        EXPECT_EQ(read.cells.at({1, 1}).text, QString::fromLatin1(c.closed));
        EXPECT_EQ(read.cells.at({2, 1}).text, QString::fromLatin1(c.open));
        EXPECT_EQ(read.cells.at({3, 1}).text, QString::fromLatin1(c.closed));
        EXPECT_EQ(read.cells.at({1, 2}).number, 1.25);
        EXPECT_EQ(read.cells.count({2, 2}), 0u);
        EXPECT_EQ(read.cells.at({3, 2}).number, 0);
    }
}

// A worksheet number cannot stand for these values, so the export writes labels. The texts are
// checked one by one because ExpectedWorksheet would make number cells of them.
TEST_F(ExcelExportTest, ValuesThatAreNoNumbersBecomeTheirTexts) {
    SKIP_WITHOUT_XLRD();
    Graph graph;
    const double t0 = May23();
    graph.Add("Odd", {t0, t0 + 1, t0 + 2},
              {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity()});
    ASSERT_TRUE(Run(graph, File("odd.xls"), false));
    const Sheet read = ReadWithXlrd(File("odd.xls"));
    EXPECT_EQ(read.cells.at({1, 1}).text, QStringLiteral("nan"));
    EXPECT_EQ(read.cells.at({2, 1}).text, QStringLiteral("inf"));
    EXPECT_EQ(read.cells.at({3, 1}).text, QStringLiteral("-inf"));
}

// The cells beside the data are written out by hand here, which also checks the positions
// ExpectedWorksheet works out for the other tests.
TEST_F(ExcelExportTest, SerialNumbersAndInformationStandBesideTheData) {
    SKIP_WITHOUT_XLRD();
    Graph graph;
    const double t0 = May23();
    graph.Add("Inside", {t0, t0 + 60, t0 + 120}, {1.5, 2.25, -3})
        .SetHeritageTree(
            Description("Inside", {Item(kItemSerialNumber, "Serial Number", "1234567")}));
    graph.Add("Outside", {t0 + 60, t0 + 180}, {21.5, 1234567})
        .SetHeritageTree(Description("Outside", {Item(kItemDescription, "Description", "Yard")}));
    struct Case {
        bool serials;
        Cells beside;  // columns 3 and 4
    };
    // Without serial numbers rows 1 and 2 stay empty in these columns, but the information does
    // not move up: it starts at row 4 in both cases.
    const Case cases[] = {
        {true,
         {{{1, 3}, TextCell("Serial Number:    1234567")},
          {{1, 4}, TextCell("Series: Inside")},
          {{2, 3}, TextCell("Serial Number: Not Available")},
          {{2, 4}, TextCell("Series: Outside")},
          // Row 3 stays empty before the first series entry.
          {{4, 3}, TextCell("Series")},
          {{4, 4}, TextCell("Inside")},
          {{5, 3}, TextCell("Logger Info")},
          {{6, 3}, TextCell("Serial Number")},
          {{6, 4}, TextCell("1234567")},
          {{8, 3}, TextCell("Series")},
          {{8, 4}, TextCell("Outside")},
          {{9, 3}, TextCell("Logger Info")},
          {{10, 3}, TextCell("Description")},
          {{10, 4}, TextCell("Yard")}}},
        {false,
         {{{4, 3}, TextCell("Series")},
          {{4, 4}, TextCell("Inside")},
          {{5, 3}, TextCell("Logger Info")},
          {{6, 3}, TextCell("Serial Number")},
          {{6, 4}, TextCell("1234567")},
          {{8, 3}, TextCell("Series")},
          {{8, 4}, TextCell("Outside")},
          {{9, 3}, TextCell("Logger Info")},
          {{10, 3}, TextCell("Description")},
          {{10, 4}, TextCell("Yard")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serials);
        ASSERT_TRUE(Run(graph, File("beside.xls"), c.serials));
        const Sheet read = ReadWithXlrd(File("beside.xls"));
        Cells beside;
        // Keeps columns 3 and 4, to the right of the time and the two series.
        for (const auto& [at, cell] : read.cells)
            if (at.second >= 3) beside[at] = cell;
        Sheet only;
        only.cells = beside;
        ExpectCells(only, c.beside);
        ExpectCells(read, ExpectedWorksheet(graph.group, {c.serials, '.'}));
        // The merged times fill only rows 1 to 4. The information reaches row 10, and the sheet's
        // size has to include it: 11 rows and 5 columns.
        EXPECT_EQ(read.rows, 11);
        EXPECT_EQ(read.columns, 5);
    }
}

// A cancel keeps what was written up to then and is not reported as a failure. The expected cells
// are those of the full worksheet, cut down to the part reached, with the notice laid over them.
TEST_F(ExcelExportTest, ACancelledWorksheetHoldsTheCellsSoFarUnderTheNotice) {
    SKIP_WITHOUT_XLRD();
    struct Case {
        const char* when;
        int position;
        const char* status;
        int lastRow;  // the last worksheet row kept of the whole export's data
        bool serials;
    };
    // Stopping at position 40 keeps the data through worksheet row 41, since the heading takes row
    // 0. In the second case all 300 samples and the serial numbers are there, and only the series
    // information is missing.
    const Case cases[] = {
        {"during the rows", 40, "", 41, false},
        {"before the information", -1, "Writing Series Info...", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        std::unique_ptr<LoggerFile> image = ClassicFile();
        Graph graph;
        AddEveryMeasurement(graph, *image);
        runner.cancelAtPosition = c.position;
        runner.cancelAtStatus = c.status;
        const std::string path = File("cancelled.xls");
        EXPECT_TRUE(Run(graph, path, true));  // a cancel is no failure
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(ui.messages.empty());

        const int s = graph.group.GetCount();
        Cells expected;
        // Data cells lie in columns 0 to s. The serial numbers lie to the right of them in rows 1
        // to s, which are the rows at the top that the second case has to keep.
        for (const auto& [at, cell] : ExpectedWorksheet(graph.group, {true, '.'})) {
            const bool data = at.second <= s && at.first <= c.lastRow;
            const bool serial = c.serials && at.second > s && at.first <= s;
            if (data || serial) expected[at] = cell;
        }
        // Done after the filter, because the notice replaces the heading and the first two times
        // where those were expected.
        for (int row = 0; row < 3; ++row) expected[{row, 0}] = TextCell(kCancelled);
        ExpectCells(ReadWithXlrd(path), expected);
    }
}

// Row 65,535 is the last a cell's 16 bits reach: one more row and the export is refused.
TEST_F(ExcelExportTest, MoreRowsThanAWorksheetHoldsAreRefused) {
    struct Case {
        std::int32_t points;
        bool written;
    };
    // The heading takes row 0, so 65535 points end exactly at row 65535 and 65536 points would
    // need row 65536.
    for (const Case c : {Case{65536, false}, Case{65535, true}}) {
        SCOPED_TRACE(c.points);
        Graph graph;
        std::vector<double> times(static_cast<std::size_t>(c.points));
        for (std::size_t i = 0; i < times.size(); ++i) times[i] = May23() + 0.5 * i;
        graph.Add("Long", times, std::vector<double>(times.size(), 7.25));
        const std::string path = File(std::to_string(c.points) + ".xls");
        ui.messages.clear();
        CSeriesGroup(&graph.group).ExportExcelFile(path, false);
        if (!c.written) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, QString::fromLatin1(kFailure));
            EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::Ok);
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        EXPECT_TRUE(ui.messages.empty());
        // Walk the records: every data row is there, the last at row 65,535.
        const Bytes bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 24u);
        // The limit should be one past row 65535, which 16 bits cannot hold, so the sheet states
        // 0xFFFF. That is why the rows are counted from the records below and not taken from the
        // dimensions.
        EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 20),
                  (Bytes{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00}));
        std::size_t numbers = 0;
        int lastRow = -1;
        // Starts after the first two records and steps from record to record by the 4 bytes of
        // type and length plus the data. The condition stops the walk where no full record head is
        // left.
        for (std::size_t at = 20; at + 4 <= bytes.size();) {
            const int type = bytes[at] | bytes[at + 1] << 8;
            const std::size_t length = bytes[at + 2] | bytes[at + 3] << 8;
            if (type == CExcel21File::kNumber) {
                ++numbers;
                lastRow = std::max(lastRow, bytes[at + 4] | bytes[at + 5] << 8);
            }
            at += 4 + length;
        }
        EXPECT_EQ(numbers, 65535u);
        EXPECT_EQ(lastRow, 65535);
    }
}

// Both failures must give exactly one message. The second path is a folder that stays in place, so
// the check is for a regular file and not for the path to be gone.
TEST_F(ExcelExportTest, AFileThatCannotBeWrittenIsAFailureAndLeavesNoWorksheet) {
    Graph graph;
    graph.Add("Temp", {May23()}, {1});
    std::filesystem::create_directory(File("taken.xls"));
    for (const std::string& path : {File("missing/a.xls"), File("taken.xls")}) {
        SCOPED_TRACE(path);
        ui.messages.clear();
        EXPECT_FALSE(Run(graph, path, true));
        EXPECT_EQ(result, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QString::fromLatin1(kFailure));
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
    }
}

// Goes through the tagged file format and the graph view, where one measurement is calculated from
// another, to see how a missing reading reaches the sheet.
TEST_F(ExcelExportTest, ATaggedFilesMeasurementsFillAWorksheetWithTheirMissingReadings) {
    const test::TaggedSensor humidity = test::HumiditySensor();
    std::vector<test::TaggedImage::Record> records;
    for (std::uint32_t i = 0; i < 40; ++i)
        records.push_back({1500 + 3 * i, i == 7 ? 1022 : 700 + i});
    CLoggerDatafile datafile;
    ASSERT_TRUE(datafile.SetFromBytes(test::TaggedImage()
                                          .Interval(300)
                                          .TimeZone(-300)
                                          .Sensors({test::TaggedSensor{}, humidity})
                                          .SensorLocation(5001, 0, "Cellar")
                                          .Records(records)
                                          .Build()));
    LoggerFile& image = *datafile.GetLoggerFile();
    const std::unique_ptr<MeasArray> array = BuildMeasArray(image);
    ASSERT_TRUE(array);
    // Marks each measurement as shown, so that the graph has all five series and the worksheet
    // gets the calculated ones too.
    for (std::uint16_t e = 0; e < array->GetCount(); ++e) (*array)[e].shown = 1;
    const std::unique_ptr<LGView> graph = BuildGraphView(image, *array);
    LSeriesGroup& series = *graph->GetSeriesGroup();
    ASSERT_EQ(series.GetCount(), 5);
    const std::string path = File("cellar.xls");
    CSeriesGroup(&series).ExportExcelFile(path, false);
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    SKIP_WITHOUT_XLRD();
    const Sheet sheet = ReadWithXlrd(path);
    ExpectCells(sheet, ExpectedWorksheet(series, {false, '.'}));
    // Row 8 holds the missing humidity, and the dew points made from it.
    const auto cell = [&](int row, int column) { return sheet.cells.at({row, column}); };
    // A missing reading is still a point of its series, so the cell holds the marker value as a
    // number and is not left out like a time without a point.
    EXPECT_EQ(cell(8, 5).number, TaggedFile::kMissingValue);
    EXPECT_EQ(cell(8, 4).number, TaggedFile::kMissingValue);
}

// The full path a user takes: open a data file, make its graph, accept the export dialog, then
// choose a name in the save dialog.
TEST_F(ExcelExportTest, AGraphOfADataFileAsksForAWorksheetAndWritesItsSeries) {
    test::TimeStampImage door(6, 0);
    door.Serial(42).Description("Back door").LaunchSeconds(kLaunch).OpenText("Open");
    const Bytes image = door.CloseText("Shut").Records(Records(20, true)).Build();
    const std::string dtf = File("door.dtf");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before OpenPath reads it.
    std::ofstream(dtf, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    CLoggerDatafile datafile;
    ASSERT_TRUE(datafile.OpenPath(dtf));
    ASSERT_TRUE(datafile.IsParsed());
    const std::unique_ptr<LGView> graph = MakeGraphView(*datafile.GetLoggerFile());
    ASSERT_TRUE(graph);

    // Scripts are used in the order they were queued: the export dialog comes first and the save
    // dialog after it.
    ExportWith(true);
    QString proposed;
    ui.dialogScripts.push_back([&](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        // Read before the script selects its own file, as this is the name the export proposed.
        proposed = files.selectedFiles().value(0);
        EXPECT_EQ(files.defaultSuffix(), QStringLiteral("xls"));
        EXPECT_TRUE(files.nameFilters().contains(QStringLiteral("Excel Files (*.xls)")))
            << files.nameFilters().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(files.testOption(QFileDialog::DontConfirmOverwrite));
        files.selectFile(QString::fromStdString(File("door.xls")));
        return static_cast<int>(QDialog::Accepted);
    });
    // The empty path makes the export ask for a file. The other tests give a path and see no save
    // dialog.
    CSeriesGroup(graph->GetSeriesGroup()).ExportExcelFile({}, true);
    EXPECT_TRUE(ui.dialogScripts.empty());
    EXPECT_TRUE(ui.messages.empty());
    // The graph's description names the file proposed.
    EXPECT_TRUE(proposed.contains(QStringLiteral("Back door"))) << proposed.toStdString();
    ASSERT_TRUE(std::filesystem::is_regular_file(File("door.xls")));

    SKIP_WITHOUT_XLRD();
    ExpectCells(ReadWithXlrd(File("door.xls")),
                ExpectedWorksheet(*graph->GetSeriesGroup(), {true, '.'}));
}

// Cancels at each of the two dialogs in turn. Neither may start the worker, show a message or
// create a file.
TEST_F(ExcelExportTest, ACancelledDialogWritesNothing) {
    Graph graph;
    graph.Add("Temp", {May23()}, {1});
    const std::vector<test::ScriptedUi::DialogScript> cancels = {
        // The export dialog.
        [](QDialog& d) {
            d.findChild<QAbstractButton*>(QStringLiteral("2"))->click();
            return d.result();
        },
        // The save dialog.
        [](QDialog&) { return static_cast<int>(QDialog::Rejected); },
    };
    for (std::size_t i = 0; i < cancels.size(); ++i) {
        SCOPED_TRACE(i);
        // To reach the save dialog the export dialog must be accepted first, so its script is
        // queued ahead of the cancelling one.
        if (i == 1) ExportWith(false);
        ui.dialogScripts.push_back(cancels[i]);
        // The first round gives a path that must stay unused. The second gives none, since that is
        // what brings up the save dialog.
        CSeriesGroup(&graph.group).ExportExcelFile(i == 0 ? File("never.xls") : "", true);
        EXPECT_TRUE(ui.dialogScripts.empty());
    }
    EXPECT_TRUE(runner.texts.empty());  // no worker ran
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(File("never.xls")));
}

}  // namespace
}  // namespace pallix
