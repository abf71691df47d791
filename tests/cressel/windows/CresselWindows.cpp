/*
 * Runs a test against a settings store in the fixture's own folder, a scripted desktop and a maker
 * of gated serial ports, all set in SetUp and withdrawn in TearDown. Stored, HasStored and Put
 * open the INI file in that folder through their own QSettings, so a test can prepare or check
 * values without going through a window.
 */
#include "tests/cressel/windows/CresselWindows.h"

#include <QSettings>

namespace pallix::applets::test {

namespace {
QString StoreFile(const QString& folder) {
    return folder + QStringLiteral("/Tulka Computer Corporation.conf");
}
}  // namespace

void CresselWindowTest::SetUp() {
    ASSERT_TRUE(folder_.isValid());
    platform::SettingsStore::SetProfile(
        std::make_unique<platform::SettingsStore>(folder_.path(), "Cressel"));
    scopedDesktop_ = std::make_unique<platform::ScopedUi>(desktop);
    // The maker captures this, so TearDown must clear it. line is a non-owning pointer to the
    // latest port made; the caller owns the port.
    RS232Port::SetMaker([this] {
        auto port = std::make_unique<GatedPort>(clock, *logger, openPorts);
        line = port.get();
        return port;
    });
}

void CresselWindowTest::TearDown() {
    RS232Port::SetMaker({});
    scopedDesktop_.reset();
    platform::SettingsStore::SetProfile(nullptr);
}

QString CresselWindowTest::Stored(const QString& key) const {
    return QSettings(StoreFile(folder_.path()), QSettings::IniFormat).value(key).toString();
}

bool CresselWindowTest::HasStored(const QString& key) const {
    return QSettings(StoreFile(folder_.path()), QSettings::IniFormat).contains(key);
}

void CresselWindowTest::Put(const QString& key, const QString& value) {
    QSettings settings(StoreFile(folder_.path()), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

std::vector<std::string> CresselWindowTest::Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : desktop.messages) texts.push_back(message.text.toStdString());
    return texts;
}

}  // namespace pallix::applets::test
