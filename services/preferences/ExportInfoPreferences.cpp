/*
 * Loads, saves, resets and copies the layout settings of exported series information by walking
 * one table that pairs each profile name with its member and default.
 */
#include "services/preferences/ExportInfoPreferences.h"

#include "platform/qt/UiServices.h"
#include "services/preferences/ExportInfoPreferencesDlg.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

struct IntValue {
    const char* name;
    int CExportInfoPreferences::*member;
    int defaultValue;
};

// A new setting needs a row here, or SetDefaults, Load, Save and Copy all pass it by. Characters
// are held as their codes, so the comma is stored as 44.
constexpr IntValue kValues[] = {
    {"ExportStyle", &CExportInfoPreferences::m_ExportStyle, 1},
    {"TextQualifier", &CExportInfoPreferences::m_TextQualifier, '"'},
    {"FieldDelimiter", &CExportInfoPreferences::m_FieldDelimiter, ','},
    {"QualifyText", &CExportInfoPreferences::m_QualifyText, 1},
    {"DelimitFields", &CExportInfoPreferences::m_DelimitFields, 1},
};

}  // namespace

void CExportInfoPreferences::Edit() {
    CExportInfoPreferencesDlg dialog(this, nullptr);
    if (platform::CurrentUi().ExecDialog(dialog) == platform::kIdOk)
        SaveAndNotify(kChangeExportInfo);
}

void CExportInfoPreferences::SetDefaults() {
    for (const auto& v : kValues) this->*v.member = v.defaultValue;
}

void CExportInfoPreferences::Load(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    // The current value serves as the default, so a missing entry leaves the member as it was.
    for (const auto& v : kValues) this->*v.member = ReadInt(s, v.name, this->*v.member);
}

bool CExportInfoPreferences::Save(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    bool ok = true;
    // WriteInt comes before && so that one failure does not stop the remaining writes.
    for (const auto& v : kValues) ok = WriteInt(s, v.name, this->*v.member) && ok;
    return ok;
}

CPreferences& CExportInfoPreferences::Assign(const CPreferences& other) {
    if (auto* same = dynamic_cast<const CExportInfoPreferences*>(&other)) Copy(*same);
    return *this;
}

CExportInfoPreferences& CExportInfoPreferences::Copy(const CExportInfoPreferences& other) {
    for (const auto& v : kValues) this->*v.member = other.*v.member;
    return *this;
}

}  // namespace pallix
