/*
 * Sets up Qt, which widgets need first, then runs Recaster's window until it closes.
 */
#include <QApplication>

#include "utilities/recaster/RecasterApp.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Recaster"));
    pallix::CRecasterApp recaster;
    recaster.InitInstance();
    return 0;
}
