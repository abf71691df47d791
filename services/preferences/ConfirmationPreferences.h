// The confirmations the user can switch off: per confirmation whether it is still shown
// and the answer to give when it is not, each pair in a sub-key of its own.
#pragma once

#include <array>

#include "services/preferences/Preferences.h"

namespace pallix {

class CConfirmationPreferences : public CPreferences {
  public:
    static constexpr const char* kDefaultSection = "Preferences\\Confirmation";
    enum Key : int {
        kLaunch,
        kControlPanel,
        kRLDBOpenSelected,
        kRLDBDeleteSelected,
        kM41EnblDisblChan,
        kAutoSave,
        kSerialUnplug,
        kKeyCount
    };
    static constexpr std::array<const char*, kKeyCount> kKeyNames = {
        "Launch",           "ControlPanel", "RLDBOpenSelected", "RLDBDeleteSelected",
        "M41EnblDisblChan", "AutoSave",     "SerialUnplug"};

    CConfirmationPreferences() { SetDefaults(); }

    void Edit() override;
    void SetDefaults() override;
    void ResetAll() override { SetDefaults(); }
    void Load(std::string section) override;
    bool Save(std::string section) override;
    void LoadAll(std::string section) override { Load(std::move(section)); }
    bool SaveAll(std::string section) override { return Save(std::move(section)); }
    CPreferences& Assign(const CPreferences& other) override;
    // Copies the ask flags; the responses stay.
    CConfirmationPreferences& Copy(const CConfirmationPreferences& other);

    // By the full key "Preferences\Confirmation\<name>", compared exactly. An unknown key
    // asks (1), has response -1 and stores nothing.
    int GetAsk(std::string key) const;
    void SetAsk(std::string key, int ask);
    int GetResponse(std::string key) const;
    void SetResponse(std::string key, int response);

    // The full key of a confirmation.
    static std::string FullKey(const std::string& name);

    std::array<int, kKeyCount> m_Ask;
    std::array<int, kKeyCount> m_Response;

  private:
    static int IndexOf(const std::string& key);
};

}  // namespace pallix
