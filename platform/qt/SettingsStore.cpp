/*
 * Keeps settings in a QSettings store and reads and writes them by section and entry. The profile
 * calls put the application key in front of the section, while the shared calls take a path from
 * the root, so stores with different application keys can meet there. The constructors settle the
 * path and format before Reopen creates the QSettings object that the other methods use. Values
 * are written through Write, which syncs at once so that its result speaks for the store and not
 * just for memory. Profile() serves one process-wide instance.
 */
#include "platform/qt/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "platform/DevicePaths.h"

namespace pallix::platform {

namespace {

// A string_view need not end in a null, so its length is passed along.
QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A registry path ("Preferences\Export\DateTime") as QSettings groups, without empty parts.
QString KeyPath(std::string_view path) {
    QString key = ToQt(path);
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

// An empty side adds no slash, so with an empty application key the sections sit at the root.
QString Join(const QString& a, const QString& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + QLatin1Char('/') + b;
}

QString FileIn(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(SettingsStore::kOrganisation) +
                                 QStringLiteral(".conf"));
}

// A static inside a function is built on the first call, so the slot is ready even for code that
// runs during static initialisation.
std::unique_ptr<SettingsStore>& ProfileSlot() {
    static std::unique_ptr<SettingsStore> profile;
    return profile;
}

}  // namespace

SettingsStore::SettingsStore(std::string applicationKey)
    : applicationKey_(std::move(applicationKey)) {
    const QString folder = qEnvironmentVariable("PALLIX_SETTINGS_FOLDER");
    // The variable moves the settings file and the data root together into one folder; set but
    // empty, it counts as not set.
    if (!folder.isEmpty()) {
        path_ = FileIn(folder);
        dataRoot_ = folder;
    } else {
#ifdef Q_OS_WIN
        path_ =
            QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QString::fromLatin1(kOrganisation);
        // Makes Reopen choose NativeFormat, without which the registry path would be taken for a
        // file name.
        native_ = true;
#else
        path_ = FileIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
#endif
        dataRoot_ = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                        .filePath(QString::fromLatin1(kOrganisation));
    }
    // Must come last, as it reads path_ and native_.
    Reopen();
}

SettingsStore::SettingsStore(const QString& folder, std::string applicationKey)
    : applicationKey_(std::move(applicationKey)), dataRoot_(folder), path_(FileIn(folder)) {
    Reopen();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::Location() const { return settings_->fileName(); }

QString SettingsStore::ProfileKey(std::string_view section, std::string_view entry) const {
    // Application key "App", section "Preferences\Export" and entry "DateTime" give
    // "App/Preferences/Export/DateTime". The entry is not passed through KeyPath and goes in as it
    // stands.
    return Join(Join(KeyPath(applicationKey_), KeyPath(section)), ToQt(entry));
}

// A fresh QSettings over the same store; unwritten changes stay pending in Qt's shared
// copy of the file and go with the next write.
void SettingsStore::Reopen() {
    settings_ = std::make_unique<QSettings>(
        path_, native_ ? QSettings::NativeFormat : QSettings::IniFormat);
}

bool SettingsStore::Write(const QString& key, const QVariant& value) {
    // QSettings keeps the first error it met for good, and a damaged line anywhere in the
    // file counts as one: each write starts afresh so that it reports its own outcome.
    if (settings_->status() != QSettings::NoError) Reopen();
    if (!settings_->isWritable()) return false;
    settings_->setValue(key, value);
    // setValue changes only the copy in memory; sync carries it to the store and brings the status
    // up to date.
    settings_->sync();
    if (settings_->status() == QSettings::FormatError) {
        // Parsing the rest of the file failed, which hides whether the write went through;
        // a fresh sync retries whatever is still pending and tells.
        Reopen();
        settings_->sync();
    }
    return settings_->status() == QSettings::NoError;
}

int SettingsStore::GetProfileInt(std::string_view section, std::string_view entry,
                                 int defaultValue) const {
    const QVariant value = settings_->value(ProfileKey(section, entry));
    if (!value.isValid()) return defaultValue;
    bool ok = false;
    const int number = value.toInt(&ok);
    // An INI file holds numbers as text, so a stored "abc" fails the conversion and yields the
    // default, just as a missing entry does.
    return ok ? number : defaultValue;
}

bool SettingsStore::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    return Write(ProfileKey(section, entry), value);
}

std::string SettingsStore::GetProfileString(std::string_view section, std::string_view entry,
                                            const std::string& defaultValue) const {
    const QVariant value = settings_->value(ProfileKey(section, entry));
    // Only a missing entry takes the default; one stored as an empty text is returned empty.
    if (!value.isValid()) return defaultValue;
    return value.toString().toStdString();
}

bool SettingsStore::WriteProfileString(std::string_view section, std::string_view entry,
                                       const std::string& value) {
    return Write(ProfileKey(section, entry), QString::fromStdString(value));
}

bool SettingsStore::DeleteProfileEntry(std::string_view section, std::string_view entry) {
    const QString key = ProfileKey(section, entry);
    // An error left from an earlier call would otherwise make this deletion look failed.
    if (settings_->status() != QSettings::NoError) Reopen();
    // An entry that is not there counts as deleted, even in a store that cannot be written.
    if (!settings_->contains(key)) return true;
    if (!settings_->isWritable()) return false;
    settings_->remove(key);
    settings_->sync();
    // The key is looked up again after the sync: success means that it is really gone, not only
    // that no error was met.
    return settings_->status() == QSettings::NoError && !settings_->contains(key);
}

std::optional<std::string> SettingsStore::GetSharedString(std::string_view keyPath,
                                                          std::string_view entry) const {
    const QVariant value = settings_->value(Join(KeyPath(keyPath), ToQt(entry)));
    // Lets the caller tell a missing entry from an empty one, which GetProfileString cannot do
    // without a telling default.
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

bool SettingsStore::WriteSharedString(std::string_view keyPath, std::string_view entry,
                                      const std::string& value) {
    return Write(Join(KeyPath(keyPath), ToQt(entry)), QString::fromStdString(value));
}

QString SettingsStore::ProgramDataFolder() const {
    const QString folder = QDir(dataRoot_).filePath(ToQt(applicationKey_));
    // Creates missing parent folders too; the path is returned whatever the outcome.
    QDir().mkpath(folder);
    return folder;
}

SettingsStore& SettingsStore::Profile() {
    auto& slot = ProfileSlot();
    // Also builds a default store again after SetProfile was given a null pointer.
    if (!slot) slot = std::make_unique<SettingsStore>();
    return *slot;
}

void SettingsStore::SetProfile(std::unique_ptr<SettingsStore> store) {
    // The previous store is destroyed here, so references obtained earlier from Profile() must no
    // longer be used.
    ProfileSlot() = std::move(store);
}

void SettingsStore::UseStoredDevicePaths(int lastPort) {
    DevicePathMap paths;
    for (int port = 1; port <= lastPort; ++port) {
        // A port without an entry stays out of the map and so keeps its default path. An empty
        // entry does go in, but DevicePathForPort treats it the same way.
        if (std::optional<std::string> path =
                Profile().GetSharedString("Common\\DevicePaths", "COM" + std::to_string(port)))
            paths[port] = std::move(*path);
    }
    // Done even when no entry was found, so that paths from an earlier call do not linger.
    SetDevicePaths(std::move(paths));
}

}  // namespace pallix::platform
