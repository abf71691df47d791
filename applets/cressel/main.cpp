// Cressel: the applet of the Vexo Cressel water-temperature logger. One logger applet runs
// at a time; started with switches it performs them without showing its window and ends.
#include <QApplication>
#include <exception>

#include "applets/common/ui/LoggerMutex.h"
#include "applets/common/ui/QtAppletUi.h"
#include "applets/cressel/ui/CresselVersion.h"
#include "applets/cressel/ui/MainForm.h"
#include "devices/RS232Port.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"

using namespace pallix;
using namespace pallix::applets;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(TMain::kTitle));
    QtAppletUi messages;

    TLoggerMutex mutex;
    if (!StartOnlyInstance(mutex, messages)) return 0;

    platform::SettingsStore::SetProfile(
        std::make_unique<platform::SettingsStore>(TMain::kProgramKey));
    platform::SettingsStore::UseStoredDevicePaths(RS232Port::kLastAppletPort);
    SetProgramVersionResource(&CresselVersionResource());

    // Message boxes shown while the window is hidden must not end the program: it ends
    // when the main window closes.
    app.setQuitOnLastWindowClosed(false);
    const QStringList parameters = QApplication::arguments().mid(1);
    TMain main(parameters);
    QObject::connect(&main, &TMain::ProgramEnds, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (parameters.isEmpty()) main.show();
    try {
        return QApplication::exec();
    } catch (const std::exception& e) {
        messages.ShowError(e.what());
        return 1;
    }
}
