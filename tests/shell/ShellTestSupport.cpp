#include "ShellTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace pallix::test {

namespace {

// Pictures go under the folder the tests started in (the build tree), whatever a test does
// with the current directory.
QString& ScreenshotFolder() {
    static QString folder;
    return folder;
}

// One QApplication for the whole program; widgets need it.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Nothing here may need a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        ScreenshotFolder() = QDir::current().filePath(QStringLiteral("screenshots"));
        static int argc = 1;
        static char name[] = "shell_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

int Press(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    if (!button) {
        ADD_FAILURE() << "no button " << id << " in " << dialog.windowTitle().toStdString();
        return -1;
    }
    if (!button->isEnabled()) {
        ADD_FAILURE() << "button " << id << " is disabled";
        return -1;
    }
    button->click();
    return dialog.result();
}

ScriptedUi::DialogScript PressScript(int id) {
    return [id](QDialog& dialog) { return Press(dialog, id); };
}

std::map<QString, QString> StoredValues(const QString& folder) {
    QSettings settings(QDir(folder).filePath(QStringLiteral("Tulka Computer Corporation.conf")),
                       QSettings::IniFormat);
    std::map<QString, QString> values;
    for (const QString& key : settings.allKeys()) values[key] = settings.value(key).toString();
    return values;
}

void ShellTest::SetUp() {
    ASSERT_TRUE(folder_.isValid());
    platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
        folder_.path(), platform::SettingsStore::kPallixKey));
    scopedUi_ = std::make_unique<platform::ScopedUi>(ui);
}

void ShellTest::TearDown() {
    scopedUi_.reset();
    platform::SettingsStore::SetProfile(nullptr);
    platform::SetLocaleOverride(nullptr);
}

QString ShellTest::Key(const std::string& section, const std::string& entry) {
    QString path = QString::fromStdString(section);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral("Pallix Pro 4.3.1.1/") + path + QLatin1Char('/') +
           QString::fromStdString(entry);
}

void ShellTest::Put(const std::string& section, const std::string& entry, const QVariant& value) {
    QSettings settings(QDir(Folder()).filePath(QStringLiteral("Tulka Computer Corporation.conf")),
                       QSettings::IniFormat);
    settings.setValue(Key(section, entry), value);
    settings.sync();
}

void SaveScreenshot(QWidget& widget, const QString& name) {
    QDir().mkpath(ScreenshotFolder());
    widget.show();
    QApplication::processEvents();
    const QString path = ScreenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    widget.hide();
}

}  // namespace pallix::test
