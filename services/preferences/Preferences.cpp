/*
 * Connects the settings records to the profile store and carries out what follows an editor's OK.
 * SaveAndNotify calls the derived class's Save, then either reports the failure or announces the
 * change. One caption shared by the whole process decides whether notices are sent and which title
 * the messages carry.
 */
#include "services/preferences/Preferences.h"

#include <QApplication>

#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "services/preferences/PreferencesEvents.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

using platform::SettingsStore;

int CPreferences::ReadInt(const std::string& section, const char* entry, int defaultValue) {
    return SettingsStore::Profile().GetProfileInt(section, entry, defaultValue);
}

bool CPreferences::WriteInt(const std::string& section, const char* entry, int value) {
    return SettingsStore::Profile().WriteProfileInt(section, entry, value);
}

std::string CPreferences::ReadString(const std::string& section, const char* entry,
                                     const std::string& defaultValue) {
    return SettingsStore::Profile().GetProfileString(section, entry, defaultValue);
}

bool CPreferences::WriteString(const std::string& section, const char* entry,
                               const std::string& value) {
    return SettingsStore::Profile().WriteProfileString(section, entry, value);
}

namespace {

// Empty for Pallix's records.
QString& BatchExporterCaption() {
    // Returned by reference so that UseBatchExporterRecords can assign to the single shared
    // instance.
    static QString caption;
    return caption;
}

}  // namespace

void CPreferences::UseBatchExporterRecords(const QString& caption) {
    BatchExporterCaption() = caption;
}

bool CPreferences::InBatchExporter() { return !BatchExporterCaption().isEmpty(); }

QString CPreferences::MessageCaption() {
    return InBatchExporter() ? BatchExporterCaption() : QString::fromUtf8(kAppCaption);
}

void CPreferences::SaveAndNotify(int changeCode) {
    // An empty edit section is passed on as it is; Save turns it into the default one. After a
    // failed save the new values stay in memory, but no receiver hears of them.
    if (!Save(editSection_)) {
        ShowSaveFailed(MessageCaption());
        return;
    }
    // Directly connected receivers run inside this call, before Edit returns to its caller.
    if (!InBatchExporter()) PreferencesEvents::Instance().PostChange(changeCode, this);
}

void CPreferences::ShowSaveFailed(const QString& caption) {
    platform::CurrentUi().MessageBox(QApplication::activeWindow(),
                                     QString::fromUtf8(kStrSaveFailed), caption,
                                     platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

}  // namespace pallix
