/*
 * Keeps the choice of decimal separator, with its profile entries, and applies it to number text.
 * GetDecimalSeparator decides between the program's own character and the one in the owned Control
 * Panel record; both ReplaceDecimalPoint overloads and the editors' samples go through it.
 */
#include "services/preferences/IntlPreferences.h"

#include "platform/qt/UiServices.h"
#include "services/preferences/IntlPreferencesDlg.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

void CIntlPreferences::Edit() {
    CIntlPreferencesDlg dialog(this, nullptr);
    if (platform::CurrentUi().ExecDialog(dialog) == platform::kIdOk) SaveAndNotify(kChangeIntl);
}

void CIntlPreferences::SetDefaults() {
    m_DecSepChar = '.';
    m_UseControlPanel = 1;
}

void CIntlPreferences::ResetAll() {
    m_ControlPanel.ResetAll();
    SetDefaults();
}

void CIntlPreferences::Load(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    m_DecSepChar = ReadInt(s, "DecSepChar", '.');
    m_UseControlPanel = ReadInt(s, "UseControlPanel", 1);
}

bool CIntlPreferences::Save(std::string section) {
    const std::string s = Section(section, kDefaultSection);
    bool ok = WriteInt(s, "DecSepChar", m_DecSepChar);
    // The write stands before "&& ok" so that it still runs when the first one failed; the result
    // is true only if both succeeded.
    ok = WriteInt(s, "UseControlPanel", m_UseControlPanel) && ok;
    return ok;
}

void CIntlPreferences::LoadAll(std::string section) {
    m_ControlPanel.LoadAll(section);
    Load(section);
}

bool CIntlPreferences::SaveAll(std::string section) {
    bool ok = m_ControlPanel.SaveAll(section);
    ok = Save(section) && ok;
    return ok;
}

CPreferences& CIntlPreferences::Assign(const CPreferences& other) {
    if (auto* same = dynamic_cast<const CIntlPreferences*>(&other)) Copy(*same);
    return *this;
}

// The edit section is not copied, so the target goes on saving to its own section.
CIntlPreferences& CIntlPreferences::Copy(const CIntlPreferences& other) {
    m_ControlPanel.Copy(other.m_ControlPanel);
    m_DecSepChar = other.m_DecSepChar;
    m_UseControlPanel = other.m_UseControlPanel;
    return *this;
}

char CIntlPreferences::GetDecimalSeparator() const {
    // Only the low byte counts: 44 gives ',', while 256 gives 0 and so ends as '.' in the return
    // below.
    char separator = static_cast<char>(m_DecSepChar & 0xFF);
    // The system's separator is unknown (zero) until its settings were read.
    if (m_UseControlPanel != 0 && m_ControlPanel.GetDecimalSeparator() != '\0')
        separator = m_ControlPanel.GetDecimalSeparator();
    return separator != '\0' ? separator : '.';
}

// The text must not be null. One character replaces one, so the length stays: with ch '.' and a
// comma as separator, "12.5" becomes "12,5".
char* CIntlPreferences::ReplaceDecimalPoint(char* text, char ch) const {
    const char separator = GetDecimalSeparator();
    for (char* p = text; *p; ++p)
        if (*p == ch) *p = separator;
    return text;
}

std::string& CIntlPreferences::ReplaceDecimalPoint(std::string& text, char ch) const {
    const char separator = GetDecimalSeparator();
    for (char& c : text)
        if (c == ch) c = separator;
    return text;
}

}  // namespace pallix
