// The suite's settings store: one small class over QSettings that every program of the
// suite reads and writes its settings through.
//
// Layout. Everything the suite keeps lies below one key per user, the organisation's
// "Tulka Computer Corporation". A key path below it is a QSettings key with '/' in place
// of each backslash:
//   SOFTWARE\Tulka Computer Corporation\Pallix Pro 4.3.1.1\Preferences\Application  ComPort
//     -> "Pallix Pro 4.3.1.1/Preferences/Application/ComPort"
//   SOFTWARE\Tulka Computer Corporation\Common  DataFolder
//     -> "Common/DataFolder"
// So one store holds every program's key side by side (Pallix's, Sheafer's, the applets')
// and the shared "Common" key, exactly as the registry holds them.
//
// Where it lives. On Windows: the registry at HKEY_CURRENT_USER\Software\Tulka Computer
// Corporation. Elsewhere: the INI file "Tulka Computer Corporation.conf" in the user's
// configuration folder (the file QSettings' native format uses for the organisation), or in
// the folder named by PALLIX_SETTINGS_FOLDER when that is set, so a trial run keeps a
// profile of its own. Tests give a folder of their own to the constructor.
//
// Writes. Each write is flushed at once (written beside the file and renamed over it) and
// reports whether it reached the store; a value that cannot be read yields the default.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QSettings;
class QVariant;

namespace pallix::platform {

class SettingsStore {
  public:
    static constexpr const char* kOrganisation = "Tulka Computer Corporation";
    static constexpr const char* kPallixKey = "Pallix Pro 4.3.1.1";
    static constexpr const char* kCommonKey = "Common";
    // The serial ports Pallix's links open.
    static constexpr int kLastComPort = 9;

    // The user's store, under the given program's key.
    explicit SettingsStore(std::string applicationKey = kPallixKey);
    // A store in an INI file inside folder (tests and separate profiles).
    SettingsStore(const QString& folder, std::string applicationKey);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::string& ApplicationKey() const { return applicationKey_; }
    // The file (or registry path) behind the store.
    QString Location() const;

    // The program's profile: section is a path below the program's key, with backslashes.
    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 const std::string& defaultValue) const;
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            const std::string& value);
    // Removes one value; true when the store no longer holds it.
    bool DeleteProfileEntry(std::string_view section, std::string_view entry);

    // Keys below the organisation's key that all programs share (keyPath "Common", ...).
    std::optional<std::string> GetSharedString(std::string_view keyPath,
                                               std::string_view entry) const;
    bool WriteSharedString(std::string_view keyPath, std::string_view entry,
                           const std::string& value);

    // A folder of the user's own for this program's files; created when missing.
    QString ProgramDataFolder() const;

    // The running program's profile. The user's store under Pallix's key until a program
    // (or a test) installs another; SetProfile(nullptr) goes back to that default.
    static SettingsStore& Profile();
    static void SetProfile(std::unique_ptr<SettingsStore> store);

    // Points every serial port the program opens at the path stored for COM<n> under
    // "Common\DevicePaths", so all programs of the suite agree; each program calls it
    // once at start-up. The paths are read then and handed over, since ports are opened
    // on worker threads. lastPort: the highest COM port the program opens.
    static void UseStoredDevicePaths(int lastPort = kLastComPort);

  private:
    QString ProfileKey(std::string_view section, std::string_view entry) const;
    bool Write(const QString& key, const QVariant& value);
    void Reopen();

    std::string applicationKey_;
    QString dataRoot_;
    QString path_;
    bool native_ = false;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace pallix::platform
