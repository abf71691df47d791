/*
 * Holds the application's own settings and drives the nested records for date/time, confirmations
 * and export. LoadAll, SaveAll, ResetAll and Copy go through the nested records first and then
 * handle this record's own fields, while Load, Save and SetDefaults touch those fields alone. Edit
 * runs the dialog on this very object and calls SaveAndNotify only when it ends with OK. The tree
 * pointer is a plain slot: setting it neither creates nor deletes a tree.
 */
#include "services/preferences/ApplicationPreferences.h"

#include <QDir>

#include "platform/qt/SettingsStore.h"
#include "platform/qt/UiServices.h"
#include "services/preferences/ApplicationPreferencesDlg.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

CApplicationPreferences* g_tree = nullptr;

}  // namespace

CApplicationPreferences* GetApplicationPreferences() { return g_tree; }
void SetApplicationPreferences(CApplicationPreferences* tree) { g_tree = tree; }

CApplicationPreferences::CApplicationPreferences() { SetDefaults(); }

void CApplicationPreferences::Edit() {
    CApplicationPreferencesDlg dialog(this, nullptr);
    if (platform::CurrentUi().ExecDialog(dialog) == platform::kIdOk)
        SaveAndNotify(kChangeApplication);
}

// Leaves m_ReadoutLogfile alone: after construction the path is empty until Load or a setter fills
// it, and a later reset keeps the path in use.
void CApplicationPreferences::SetDefaults() {
    m_WagonetComPort = 1;
    m_ComPort = 1;
    m_Language = 0;
    m_PrintMode = 1;
    m_WGDisplayDialogMethod = 0;
    m_WgonSpeed = kSpeed57600;
    m_HelpConfig = 1;
}

void CApplicationPreferences::ResetAll() {
    m_DateTime.ResetAll();
    m_Confirmation.ResetAll();
    m_Export.ResetAll();
    SetDefaults();
}

std::string CApplicationPreferences::DefaultReadoutLogfile() {
    const QString folder = platform::SettingsStore::Profile().ProgramDataFolder();
    return QDir(folder).filePath(QStringLiteral("Readout.log")).toStdString();
}

// Ports, language and print mode fall back to fixed values, the other fields to what the record
// already holds. With nothing stored, a ComPort of 3 becomes 1, but a changed WgonSpeed stays as
// it is.
void CApplicationPreferences::Load(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    m_WagonetComPort = ReadInt(s, "WagonetComPort", 1);
    m_ComPort = ReadInt(s, "ComPort", 1);
    m_Language = ReadInt(s, "Language", 0);
    m_PrintMode = ReadInt(s, "PrintMode", 1);
    m_WGDisplayDialogMethod = ReadInt(s, "WGDisplayDialogMethod", m_WGDisplayDialogMethod);
    m_ReadoutLogfile = ReadString(s, "ReadoutLogfile", m_ReadoutLogfile);
    m_WgonSpeed = ReadInt(s, "WgonSpeed", m_WgonSpeed);
    m_HelpConfig = ReadInt(s, "HelpConfig", m_HelpConfig);
    // Covers a path that was never stored as well as one stored as an empty string.
    if (m_ReadoutLogfile.empty()) m_ReadoutLogfile = DefaultReadoutLogfile();
}

bool CApplicationPreferences::Save(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    bool ok = WriteInt(s, "WagonetComPort", m_WagonetComPort);
    // The write stands before && so that it runs even after an earlier one failed; with ok in
    // front, one failure would skip the remaining fields.
    ok = WriteInt(s, "ComPort", m_ComPort) && ok;
    ok = WriteInt(s, "Language", m_Language) && ok;
    ok = WriteInt(s, "PrintMode", m_PrintMode) && ok;
    ok = WriteString(s, "ReadoutLogfile", m_ReadoutLogfile) && ok;
    ok = WriteInt(s, "WGDisplayDialogMethod", m_WGDisplayDialogMethod) && ok;
    ok = WriteInt(s, "WgonSpeed", m_WgonSpeed) && ok;
    ok = WriteInt(s, "HelpConfig", m_HelpConfig) && ok;
    return ok;
}

void CApplicationPreferences::LoadAll(std::string section) {
    m_DateTime.LoadAll(section);
    m_Confirmation.LoadAll(section);
    m_Export.LoadAll(section);
    Load(section);
}

bool CApplicationPreferences::SaveAll(std::string section) {
    bool ok = m_DateTime.SaveAll(section);
    ok = m_Confirmation.SaveAll(section) && ok;
    ok = m_Export.SaveAll(section) && ok;
    ok = Save(section) && ok;
    return ok;
}

CPreferences& CApplicationPreferences::Assign(const CPreferences& other) {
    // A record of another type fails the cast and leaves this one unchanged.
    if (auto* same = dynamic_cast<const CApplicationPreferences*>(&other)) Copy(*same);
    return *this;
}

CApplicationPreferences& CApplicationPreferences::Copy(const CApplicationPreferences& other) {
    m_DateTime.Copy(other.m_DateTime);
    m_Confirmation.Copy(other.m_Confirmation);
    m_Export.Copy(other.m_Export);
    m_WagonetComPort = other.m_WagonetComPort;
    m_ComPort = other.m_ComPort;
    m_WgonSpeed = other.m_WgonSpeed;
    m_Language = other.m_Language;
    m_PrintMode = other.m_PrintMode;
    m_HelpConfig = other.m_HelpConfig;
    m_ReadoutLogfile = other.m_ReadoutLogfile;
    m_WGDisplayDialogMethod = other.m_WGDisplayDialogMethod;
    return *this;
}

int CApplicationPreferences::SetComPort(int port) {
    const int previous = m_ComPort;
    m_ComPort = port;
    return previous;
}

std::string CApplicationPreferences::SetReadoutLogfile(std::string path) {
    std::string previous = std::move(m_ReadoutLogfile);
    m_ReadoutLogfile = std::move(path);
    return previous;
}

}  // namespace pallix
