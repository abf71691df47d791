// What the tests of Cressel's windows share: loggers answering on an in-process line behind
// the COM ports a test lets open, on a virtual clock; a settings store and a scripted
// desktop of the test's own; and a window layer that lets a test act on a given turn of
// the message loop.
#pragma once

#include <gtest/gtest.h>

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
#include "tests/applets/CresselPeer.h"
#include "tests/applets/HookedUi.h"
#include "tests/sim/SimPort.h"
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

class CresselWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A store value as QSettings names it below the organisation ("Cressel/Ports/ComNum").
    QString Stored(const QString& key) const;
    void Put(const QString& key, const QString& value);
    bool HasStored(const QString& key) const;
    QString Folder() const { return folder_.path(); }
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const;

    platform::VirtualClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    CresselPeer peer;
    // What answers on the line.
    sim::SimLogger* logger = &peer;
    // The COM ports that open.
    std::set<int> openPorts{1, 2, 3, 5};
    sim::SimPort* line = nullptr;
    pallix::test::ScriptedUi desktop;

  private:
    QTemporaryDir folder_;
    std::unique_ptr<platform::ScopedUi> scopedDesktop_;
};

}  // namespace pallix::applets::test
