/*
 * Keeps an ask flag and a response for each confirmation in two arrays that share one index, with
 * kKeyNames giving the sub-key for it. Load and Save walk the arrays by index, while the getters
 * and setters take a full key, which IndexOf turns into that index. The order of Key and kKeyNames
 * must therefore stay the same.
 */
#include "services/preferences/ConfirmationPreferences.h"

#include "platform/qt/UiServices.h"
#include "services/preferences/ConfirmationPreferencesDlg.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

void CConfirmationPreferences::Edit() {
    CConfirmationPreferencesDlg dialog(this, nullptr);
    if (platform::CurrentUi().ExecDialog(dialog) == platform::kIdOk)
        SaveAndNotify(kChangeConfirmation);
}

// Every confirmation starts out shown, with 1 as its response.
void CConfirmationPreferences::SetDefaults() {
    m_Ask.fill(1);
    m_Response.fill(1);
}

void CConfirmationPreferences::Load(std::string section) {
    const std::string base = Section(section, kDefaultSection);
    // The current flag is passed as fallback in its stored, inverted form: an m_Ask of 1 gives 0,
    // which reads back as 1, so a missing value changes nothing.
    for (int i = 0; i < kKeyCount; ++i) {
        const std::string s = base + "\\" + kKeyNames[i];
        // "Ask" holds the state of the dialog's check box: non-zero means switched off.
        m_Ask[i] = ReadInt(s, "Ask", m_Ask[i] ? 0 : 1) == 0 ? 1 : 0;
        m_Response[i] = ReadInt(s, "Response", m_Response[i]);
    }
}

bool CConfirmationPreferences::Save(std::string section) {
    const std::string base = Section(section, kDefaultSection);
    bool ok = true;
    for (int i = 0; i < kKeyCount; ++i) {
        const std::string s = base + "\\" + kKeyNames[i];
        // Stores the flag inverted, as Load expects it, and writes before testing ok so that one
        // failure does not skip the rest.
        ok = WriteInt(s, "Ask", m_Ask[i] ? 0 : 1) && ok;
        ok = WriteInt(s, "Response", m_Response[i]) && ok;
    }
    return ok;
}

CPreferences& CConfirmationPreferences::Assign(const CPreferences& other) {
    if (auto* same = dynamic_cast<const CConfirmationPreferences*>(&other)) Copy(*same);
    return *this;
}

CConfirmationPreferences& CConfirmationPreferences::Copy(const CConfirmationPreferences& other) {
    m_Ask = other.m_Ask;
    return *this;
}

std::string CConfirmationPreferences::FullKey(const std::string& name) {
    return std::string(kDefaultSection) + "\\" + name;
}

int CConfirmationPreferences::IndexOf(const std::string& key) {
    if (key.empty()) return -1;
    // Compares with keys under the default section, even when the record was loaded from another
    // one.
    for (int i = 0; i < kKeyCount; ++i)
        if (key == FullKey(kKeyNames[i])) return i;
    return -1;
}

int CConfirmationPreferences::GetAsk(std::string key) const {
    const int i = IndexOf(key);
    return i < 0 ? 1 : m_Ask[i];
}

void CConfirmationPreferences::SetAsk(std::string key, int ask) {
    const int i = IndexOf(key);
    if (i >= 0) m_Ask[i] = ask;
}

int CConfirmationPreferences::GetResponse(std::string key) const {
    const int i = IndexOf(key);
    return i < 0 ? -1 : m_Response[i];
}

void CConfirmationPreferences::SetResponse(std::string key, int response) {
    const int i = IndexOf(key);
    if (i >= 0) m_Response[i] = response;
}

}  // namespace pallix
