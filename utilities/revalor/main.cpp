// Revalor's entry point.
#include <QApplication>

#include "utilities/revalor/RevalorApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Qt needs its QApplication before any widget; the exit code stays 0.
    pallix::CRevalorApp app;
    app.InitInstance();
    return 0;
}
