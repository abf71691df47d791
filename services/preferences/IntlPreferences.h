// The decimal separator of the numbers Pallix shows or exports: the program's own choice,
// or that of the system's regional settings.
#pragma once

#include "services/preferences/ControlPanelPreferences.h"

namespace pallix {

class CIntlPreferences : public CPreferences {
  public:
    static constexpr const char* kDefaultSection = "Preferences\\International";
    enum DecSepChar : int { kDecPeriod = '.', kDecComma = ',' };

    CIntlPreferences() { SetDefaults(); }

    void Edit() override;
    void SetDefaults() override;
    void ResetAll() override;
    void Load(std::string section) override;
    bool Save(std::string section) override;
    void LoadAll(std::string section) override;
    bool SaveAll(std::string section) override;
    CPreferences& Assign(const CPreferences& other) override;

    // Replaces every ch in the zero-terminated text, in place, by the decimal separator.
    char* ReplaceDecimalPoint(char* text, char ch) const;
    std::string& ReplaceDecimalPoint(std::string& text, char ch) const;
    CIntlPreferences& Copy(const CIntlPreferences& other);

    // The system's separator when "UseControlPanel" is set and the system's is known,
    // otherwise "DecSepChar"; never NUL.
    char GetDecimalSeparator() const;
    CControlPanelPreferences& GetControlPanelPreferences() { return m_ControlPanel; }
    const CControlPanelPreferences& GetControlPanelPreferences() const { return m_ControlPanel; }

    int m_DecSepChar;
    int m_UseControlPanel;
    CControlPanelPreferences m_ControlPanel;
};

}  // namespace pallix
