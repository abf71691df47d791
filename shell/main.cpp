// Pallix's entry point: one application object, its start-up, the message loop and the
// shutdown.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "shell/PXApp.h"

namespace {

// A start-up timing: given the monotonic clock (in ns) at which the caller started the
// process, report the time until the main window is shown and end.
void ReportStartupAndQuit(const char* startNs) {
    QTimer::singleShot(0, [startNs] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long nowNs = now.tv_sec * 1000000000LL + now.tv_nsec;
        std::printf("startup-ms %.3f\n", (nowNs - std::atoll(startNs)) / 1e6);
        std::fflush(stdout);
        QApplication::quit();
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    pallix::CPXApp app;
    const char* startupClock = std::getenv("PALLIX_STARTUP_CLOCK");
    if (startupClock) app.SetSplashAllowed(false);
    if (!app.InitInstance(QApplication::arguments())) {
        app.ExitInstance();
        return 0;
    }
    if (startupClock) ReportStartupAndQuit(startupClock);
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
