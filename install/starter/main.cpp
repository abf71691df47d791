/*
 * Runs the starter's question on the program's own folder, with QApplication set up before it.
 */
#include <QApplication>

#include "install/starter/Starter.h"
#include "platform/FileIO.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return pallix::starter::RunStarter(pallix::platform::ProgramFolder(),
                                       pallix::starter::StartProgram);
}
