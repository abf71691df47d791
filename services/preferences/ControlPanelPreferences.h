// Snapshot of the system's regional settings: date and time formats and the decimal
// separator. Read from the system locale, never from the profile.
#pragma once

#include "services/preferences/Preferences.h"

namespace pallix {

class CControlPanelPreferences : public CPreferences {
  public:
    // After the warning: the system's regional settings cannot be opened from here; says so.
    void Edit() override;
    void SetDefaults() override {}
    void ResetAll() override {}
    // Reads the system locale (the section is ignored); a failed read keeps the old values.
    void Load(std::string section) override;
    bool Save(std::string) override { return true; }
    void LoadAll(std::string section) override { Load(std::move(section)); }
    bool SaveAll(std::string) override { return true; }
    CPreferences& Assign(const CPreferences& other) override;
    CControlPanelPreferences& Copy(const CControlPanelPreferences& other);

    // Zero until the system's separator has been read.
    char GetDecimalSeparator() const { return m_DecimalSeparator; }
    const std::string& GetLongDateFormat() const { return m_LongDateFormat; }
    const std::string& GetShortDateFormat() const { return m_ShortDateFormat; }
    const std::string& GetTimeFormat() const { return m_TimeFormat; }

  private:
    std::string m_LongDateFormat;
    std::string m_ShortDateFormat;
    std::string m_TimeFormat;
    char m_DecimalSeparator = '\0';
};

}  // namespace pallix
