// What the tests of both applets' windows share: simulated devices answering on an
// in-process line behind the COM ports a test lets open, on a virtual clock; a settings
// store and a scripted desktop of the test's own; and a window layer that lets a test act
// on a given turn of the message loop.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "applets/common/ui/QtAppletUi.h"
#include "devices/RS232Port.h"
#include "platform/Clock.h"
#include "platform/qt/SettingsStore.h"
#include "tests/applets/HookedUi.h"
#include "tests/applets/TestPorts.h"
#include "tests/sim/SimPort.h"
#include "tests/support/Ends.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets::test {

// The in-process line behind COMn, for the port numbers a test lets open.
class GatedPort : public sim::SimPort {
  public:
    GatedPort(platform::VirtualClock& clock, sim::SimLogger& logger, const std::set<int>& open)
        : SimPort(clock, logger), open_(open) {}
    int Open(int port, std::uint32_t in, std::uint32_t out) override {
        if (!open_.count(port)) return kFailed;
        return SimPort::Open(port, in, out);
    }

  private:
    const std::set<int>& open_;
};

// A main window's menus and, indented by two spaces, their items, separators left out.
inline std::vector<QString> MenuTexts(QMainWindow& window) {
    std::vector<QString> texts;
    for (QAction* menu : window.menuBar()->actions()) {
        texts.push_back(menu->text());
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator()) texts.push_back(QStringLiteral("  ") + item->text());
    }
    return texts;
}

// A file dialog lists the folder it opens in as it is made. Were an applet's main window
// to make one as it is built, a folder that blocks its reader, as Qt's settings may name
// for the dialogs, would hold the start for good and the test would run out its time.
template <class Main>
void ExpectTheWindowIsBuiltWhateverFolderTheFileDialogsLastVisited() {
    pallix::test::SetFileDialogsLastVisited(QStringLiteral("file:///proc"));
    Main main;
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.template findChildren<QFileDialog*>().isEmpty());
}

// programKey: the applet's settings key below the organisation's.
class AppletWindowTest : public ::testing::Test {
  protected:
    explicit AppletWindowTest(const char* programKey) : programKey_(programKey) {}

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        platform::SettingsStore::SetProfile(
            std::make_unique<platform::SettingsStore>(folder_.path(), programKey_));
        scopedDesktop_ = std::make_unique<platform::ScopedUi>(desktop);
        RS232Port::SetMaker([this] {
            auto port = std::make_unique<GatedPort>(clock, *logger, openPorts);
            line = port.get();
            return port;
        });
    }
    void TearDown() override {
        RS232Port::SetMaker({});
        scopedDesktop_.reset();
        platform::SettingsStore::SetProfile(nullptr);
    }

    // A store value as QSettings names it below the organisation ("Cressel/Ports/ComNum").
    QString Stored(const QString& key) const { return Settings().value(key).toString(); }
    void Put(const QString& key, const QString& value) {
        QSettings settings(StoreFile(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }
    bool HasStored(const QString& key) const { return Settings().contains(key); }
    QString Folder() const { return folder_.path(); }
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& message : desktop.messages) texts.push_back(message.text.toStdString());
        return texts;
    }

    platform::VirtualClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    // What answers on the line.
    sim::SimLogger* logger = nullptr;
    // The COM ports that open.
    std::set<int> openPorts;
    sim::SimPort* line = nullptr;
    pallix::test::ScriptedUi desktop;

  private:
    QString StoreFile() const {
        return folder_.path() + QStringLiteral("/Tulka Computer Corporation.conf");
    }
    QSettings Settings() const { return QSettings(StoreFile(), QSettings::IniFormat); }

    const char* programKey_;
    QTemporaryDir folder_;
    std::unique_ptr<platform::ScopedUi> scopedDesktop_;
};

}  // namespace pallix::applets::test
