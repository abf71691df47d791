// "Application Preferences": ports, print orientation, carrier display, readout log file,
// and the doors to the other settings editors. Works on the record itself.
#pragma once

#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesDialog.h"

class QTimer;

namespace pallix {

class CApplicationPreferencesDlg : public CPreferencesDialog {
    Q_OBJECT
  public:
    static constexpr int kTimerId = 7258;

    CApplicationPreferencesDlg(CApplicationPreferences* record, QWidget* parent);

    void ShowSamples();
    void ShowOrientation();
    void OnChangeDateTime();
    void OnDecimalSettings();
    void OnConfirmation();
    void OnExport();
    void OnSetDefaults();
    void OnBrowseLogfile();
    // True while the orientation picture shows the portrait page.
    bool ShowsPortrait() const { return portrait_; }

    void done(int result) override;

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    CApplicationPreferences* record_;
    CBiDirectionalMap<CApplicationPreferences::ComPort> ports_;
    CBiDirectionalMap<CApplicationPreferences::ComPort> wagonetPorts_;
    CBiDirectionalMap<CApplicationPreferences::WgonSpeed> speeds_;
    CBiDirectionalMap<CApplicationPreferences::Language> languages_;
    QTimer* timer_;
    bool portrait_ = false;
};

}  // namespace pallix
