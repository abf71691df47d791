// Times Pallix from the start of its process to its main window shown (offscreen), with an
// empty profile and with a readout log of 1,000 entries. Best built Release.
//   bench_startup [RUNS]
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "datamodel/ReadoutJotbook.h"
#include "datamodel/ReadoutLog.h"

namespace {

// The monotonic clock has one origin for all processes on the machine, so a reading taken here can
// be compared with one taken inside the child process.
long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// One start: the milliseconds Pallix reports, or a negative value when it failed.
double StartOnce(const QString& profile) {
    QProcess pallix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PALLIX_SETTINGS_FOLDER"), profile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Read as late as possible before the launch, so that creating the process counts towards the
    // time.
    env.insert(QStringLiteral("PALLIX_STARTUP_CLOCK"), QString::number(MonotonicNs()));
    pallix.setProcessEnvironment(env);
    pallix.start(QStringLiteral(PALLIX_PROGRAM), {});
    // The program has to exit by itself within 30 seconds; one still running then is killed when
    // the QProcess is destroyed.
    if (!pallix.waitForFinished(30000)) return -1;
    const QByteArray out = pallix.readAllStandardOutput();
    const qsizetype at = out.indexOf("startup-ms ");
    return at < 0 ? -1 : out.mid(at + 11).trimmed().toDouble();
}

void Run(const char* label, const QString& profile, int runs) {
    std::vector<double> times;
    StartOnce(profile);  // warms the file cache
    for (int i = 0; i < runs; ++i) times.push_back(StartOnce(profile));
    std::sort(times.begin(), times.end());
    // With 9 runs this is index 4, the fifth fastest; an even count takes the upper of the two
    // middle times. There must be at least one run.
    std::printf("%-28s median %7.1f ms  best %7.1f ms  worst %7.1f ms  (%d runs)\n", label,
                times[times.size() / 2], times.front(), times.back(), runs);
}

QString MakeProfile(const QString& folder, int entries) {
    const QString programFolder = folder + "/Pallix Pro 4.3.1.1";
    QDir().mkpath(programFolder);
    pallix::CReadoutLog log;
    for (int i = 0; i < entries; ++i) {
        // Entries start a quarter day apart, so the last of 1,000 has day 45249.75.
        const double day = 45000.0 + i * 0.25;
        pallix::CReadoutJotbook record(
            "/home/user/Loggers/Greenhouse east " + std::to_string(i) + ".dtf", "Vexo",
            310000 + i, i % 3 == 0 ? -1 : i, "Greenhouse east bench " + std::to_string(i),
            {0, day}, {0, day + 3.5}, 600 + i, i % 5 == 0 ? 77 : -1, {0, day + 4});
        log.AddEntry(record);
    }
    log.SaveFile((programFolder + "/Readout.log").toStdString());
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 and is raised to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir empty, thousand;
    Run("empty profile", MakeProfile(empty.path(), 0), runs);
    Run("readout log of 1,000 entries", MakeProfile(thousand.path(), 1000), runs);
    return 0;
}
