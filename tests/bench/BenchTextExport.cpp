// Exports a million rows of four series as Excel text through the export entry and its
// worker (no dialogs, the worker on this thread), and sets it against python3's csv
// writer producing the same bytes from the same numbers and against one plain fwrite of
// those bytes. The export should beat Python by 3 times or more and stay within twice
// the plain write. Every run writes a new file. The figures depend on how many cores are
// free: the rows are formatted on several threads while the worker writes.
//   bench_text_export [folder]   (default: a folder beside the program)
#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "export/SeriesGroup.h"
#include "export/TextExport.h"
#include "graph/LGSeries.h"
#include "graph/LSeriesGroup.h"
#include "platform/LocalTime.h"
#include "services/preferences/ApplicationPreferences.h"

using namespace pallix;

namespace {

constexpr int kRows = 1000000;
constexpr int kSeries = 4;
constexpr int kRuns = 5;

// Each series' value at row i: the same double in C++ and in Python.
double Value(int i, int k) { return (i % 10007) * 0.01 + k; }

// Formats and writes the same rows in Python; prints the seconds spent (the numbers are
// made before the clock starts). With "writer" only the csv writer is timed, on texts
// formatted beforehand.
constexpr char kPython[] = R"PY(
import csv, gc, sys, time
n, t0, out, mode = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
values = [[(i % 10007) * 0.01 + k for k in range(4)] for i in range(n)]
def rows():
    for i in range(n):
        stamp = time.strftime('%m/%d/%y %H:%M:%S', time.localtime(t0 + i)) + '.0'
        yield [stamp] + ['%g' % v for v in values[i]]
if mode == 'writer':
    texts = list(rows())
gc.disable()  # the collector would only look at the numbers made above
start = time.perf_counter()
with open(out, 'w', newline='', encoding='cp1252') as f:
    w = csv.writer(f, delimiter='\t', lineterminator='\r\n')
    w.writerow(['Date Time', 'S1', 'S2', 'S3', 'S4'])
    w.writerows(texts if mode == 'writer' else rows())
print(time.perf_counter() - start)
)PY";

double Seconds(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double RunPython(const std::string& mode, std::int64_t t0, const std::string& out) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(kRows),
                  QString::number(t0), QString::fromStdString(out), QString::fromStdString(mode)});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", python.readAllStandardError().constData());
        std::exit(1);
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1])
                 : std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                       "bench_text_export_files";
    std::filesystem::create_directories(folder);

    // One point a second from 1 June 2024 00:00 local time, the same times in every series.
    std::tm start{};
    start.tm_year = 124;
    start.tm_mon = 5;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    const std::int64_t t0 = platform::FromLocal(start);
    std::vector<std::unique_ptr<LGSeries>> series;
    LSeriesGroup graph;
    for (int k = 0; k < kSeries; ++k) {
        series.push_back(std::make_unique<LGSeries>(2, kRows));
        double* times = series.back()->GetChannel(0)->Data();
        double* values = series.back()->GetChannel(1)->Data();
        for (int i = 0; i < kRows; ++i) {
            times[i] = static_cast<double>(t0 + i);
            values[i] = Value(i, k);
        }
        std::string name = "S";
        name += std::to_string(k + 1);
        series.back()->SetName(name.c_str());
        graph.AddSeries(series.back().get());
    }

    CApplicationPreferences preferences;
    SetApplicationPreferences(&preferences);
    const std::string exported = (folder / "export.txt").string();
    std::vector<double> exportRuns;
    for (int run = 0; run < kRuns; ++run) {
        // Every run writes a new file, as the plain write does.
        std::filesystem::remove(exported);
        CSeriesGroup group(&graph);
        exportRuns.push_back(
            Seconds([&] { group.ExportExcelText(exported, false, false, false); }));
    }
    // The same with every row formatted on the worker itself, for comparison.
    SetTextExportBlockRows(-1);
    std::vector<double> singleRuns;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove(exported);
        CSeriesGroup group(&graph);
        singleRuns.push_back(
            Seconds([&] { group.ExportExcelText(exported, false, false, false); }));
    }
    SetTextExportBlockRows(0);
    SetApplicationPreferences(nullptr);
    const std::string bytes = ReadAll(exported);

    const std::string plain = (folder / "fwrite.txt").string();
    std::vector<double> writeRuns;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove(plain);
        writeRuns.push_back(Seconds([&] {
            std::FILE* file = std::fopen(plain.c_str(), "wb");
            if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
                std::fclose(file) != 0) {
                std::fprintf(stderr, "the plain write failed\n");
                std::exit(1);
            }
        }));
    }

    const std::string python = (folder / "python.txt").string();
    std::vector<double> pythonRuns, writerRuns;
    for (int run = 0; run < 2; ++run) {
        pythonRuns.push_back(RunPython("format", t0, python));
        writerRuns.push_back(RunPython("writer", t0, python));
    }
    const bool same = ReadAll(python) == bytes;

    const double exportSeconds = Best(exportRuns);
    const double writeSeconds = Best(writeRuns);
    const double pythonSeconds = Best(pythonRuns);
    const double writerSeconds = Best(writerRuns);
    std::printf("%d rows x %d series, %.1f MB (best of %d; Python best of 2)\n", kRows, kSeries,
                bytes.size() / 1e6, kRuns);
    std::printf("  text export (Excel text)     %8.1f ms\n", exportSeconds * 1e3);
    std::printf("    rows on the worker alone   %8.1f ms\n", Best(singleRuns) * 1e3);
    std::printf("  plain fwrite of the bytes    %8.1f ms\n", writeSeconds * 1e3);
    std::printf("  python3 csv, format + write  %8.1f ms\n", pythonSeconds * 1e3);
    std::printf("  python3 csv writer alone     %8.1f ms\n", writerSeconds * 1e3);
    std::printf("  Python's output is %s the export's\n", same ? "byte for byte" : "NOT");
    std::printf("  export faster than python csv (format + write): %.1fx (goal >= 3)\n",
                pythonSeconds / exportSeconds);
    std::printf("  export faster than python csv writer alone:     %.1fx\n",
                writerSeconds / exportSeconds);
    std::printf("  export / fwrite:                                %.2fx (goal <= 2)\n",
                exportSeconds / writeSeconds);
    std::filesystem::remove_all(folder);
    return same ? 0 : 1;
}
