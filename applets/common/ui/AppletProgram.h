// The start of a logger applet: one logger applet runs at a time; started with switches it
// performs them without showing its window and ends.
#pragma once

#include <QApplication>
#include <exception>

#include "applets/common/ui/LoggerMutex.h"
#include "applets/common/ui/QtAppletUi.h"
#include "applets/common/ui/VersionInfo.h"
#include "devices/RS232Port.h"
#include "platform/qt/SettingsStore.h"

namespace pallix::applets {

// Main: the applet's main window, with its kTitle and kProgramKey.
template <class Main>
int RunApplet(int argc, char** argv, const VersionResource& version) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Main::kTitle));
    QtAppletUi messages;

    TLoggerMutex mutex;
    if (!StartOnlyInstance(mutex, messages)) return 0;

    platform::SettingsStore::SetProfile(
        std::make_unique<platform::SettingsStore>(Main::kProgramKey));
    platform::SettingsStore::UseStoredDevicePaths(RS232Port::kLastAppletPort);
    SetProgramVersionResource(&version);

    // Message boxes shown while the window is hidden must not end the program: it ends
    // when the main window closes.
    app.setQuitOnLastWindowClosed(false);
    const QStringList parameters = QApplication::arguments().mid(1);
    Main main(parameters);
    QObject::connect(&main, &Main::ProgramEnds, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (parameters.isEmpty()) main.show();
    try {
        return QApplication::exec();
    } catch (const std::exception& e) {
        messages.ShowError(e.what());
        return 1;
    }
}

}  // namespace pallix::applets
