// The root of the settings tree: the application's own settings (ports, carrier speed,
// language, print orientation, help file, readout log, carrier display) and the owner of
// the display date/time, confirmation and export records.
#pragma once

#include "services/preferences/ConfirmationPreferences.h"
#include "services/preferences/DateTimePreferences.h"
#include "services/preferences/ExportPreferences.h"

namespace pallix {

class CApplicationPreferences : public CPreferences {
  public:
    static constexpr const char* kDefaultSection = "Preferences\\Application";
    // Ports 1 (COM1) to 16.
    enum ComPort : int { kFirstComPort = 1, kLastComPort = 16 };
    // Index into 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 bit/s.
    enum WgonSpeed : int {
        kSpeed1200,
        kSpeed2400,
        kSpeed4800,
        kSpeed9600,
        kSpeed19200,
        kSpeed38400,
        kSpeed57600,
        kSpeed115200
    };
    enum Language : int { kEnglish, kSpanish, kFrench, kGerman };

    CApplicationPreferences();

    void Edit() override;
    void SetDefaults() override;
    void ResetAll() override;
    void Load(std::string section) override;
    bool Save(std::string section) override;
    void LoadAll(std::string section) override;
    bool SaveAll(std::string section) override;
    CPreferences& Assign(const CPreferences& other) override;
    CApplicationPreferences& Copy(const CApplicationPreferences& other);

    int GetWagonetComPort() const { return m_WagonetComPort; }
    int GetComPort() const { return m_ComPort; }
    int SetComPort(int port);
    int GetWgonSpeed() const { return m_WgonSpeed; }
    int GetLanguage() const { return m_Language; }
    int GetPrintMode() const { return m_PrintMode; }
    int GetHelpConfig() const { return m_HelpConfig; }
    std::string GetReadoutLogfile() const { return m_ReadoutLogfile; }
    std::string SetReadoutLogfile(std::string path);
    int GetWGDisplayDialogMethod() const { return m_WGDisplayDialogMethod; }
    CDateTimePreferences* GetDateTimePreferences() { return &m_DateTime; }

    // Where the readout log goes when none is set: a folder of the user's own.
    static std::string DefaultReadoutLogfile();

    int m_WagonetComPort;
    int m_ComPort;
    int m_WgonSpeed;
    int m_Language;
    int m_PrintMode;
    int m_HelpConfig;
    std::string m_ReadoutLogfile;
    int m_WGDisplayDialogMethod;
    CDateTimePreferences m_DateTime;
    CConfirmationPreferences m_Confirmation;
    CExportPreferences m_Export;
};

// The program's one settings tree; null before start-up made it and after exit.
CApplicationPreferences* GetApplicationPreferences();
void SetApplicationPreferences(CApplicationPreferences* tree);

}  // namespace pallix
