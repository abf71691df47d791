/*
 * Drives dialogs by numbered buttons and gives each shell test its own settings file and desktop.
 * Controls are found by an object name that is their id in decimal. SetUp installs the temporary
 * store and then the scripted desktop, and TearDown takes them out in reverse, before the
 * fixture's folder goes. Put and StoredValues open the same settings file directly, going around
 * the installed store.
 */
#include "ShellTestSupport.h"

#include <QDir>

#include "devices/ui/LoggerErrorDlg.h"

namespace pallix::test {

int Press(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    if (!button) {
        ADD_FAILURE() << "no button " << id << " in " << dialog.windowTitle().toStdString();
        return -1;
    }
    // click() does nothing on a disabled button, so without this check the test would go on as if
    // it had been pressed.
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

ScriptedUi::DialogScript NoteErrorCode(std::vector<int>& codes) {
    // The list is captured by reference and must outlive the script.
    return [&codes](QDialog& dialog) {
        auto* error = dynamic_cast<CLoggerErrorDlg*>(&dialog);
        codes.push_back(error ? error->GetCode() : -1);
        return int(QDialog::Accepted);
    };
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
    // QSettings separates groups with a slash, so a section "A\B" with entry "C" ends in "A/B/C".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral("Pallix Pro 4.3.1.1/") + path + QLatin1Char('/') +
           QString::fromStdString(entry);
}

void ShellTest::Put(const std::string& section, const std::string& entry, const QVariant& value) {
    QSettings settings(QDir(Folder()).filePath(QStringLiteral("Tulka Computer Corporation.conf")),
                       QSettings::IniFormat);
    settings.setValue(Key(section, entry), value);
    // Writes the value to disk before returning, so that code opening the file next finds it.
    settings.sync();
}

}  // namespace pallix::test
