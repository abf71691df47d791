// "Decimal Settings": the program's own decimal separator or the system's.
#pragma once

#include "services/preferences/IntlPreferences.h"
#include "services/preferences/PreferencesDialog.h"

namespace pallix {

class CIntlPreferencesDlg : public CPreferencesDialog {
    Q_OBJECT
  public:
    CIntlPreferencesDlg(CIntlPreferences* record, QWidget* parent);

    // Exchanges the controls into the working copy and shows its sample.
    void ExchangeIntoWorkingCopy();
    void OnUseControlPanel();
    void OnChange();
    // A settings change was announced: read the system's settings again.
    void OnPreferencesNotify(int code);
    void ShowSample();

    const CIntlPreferences& WorkingCopy() const { return working_; }

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    CIntlPreferences* record_;
    CIntlPreferences working_;
    CIntlPreferences* target_;
    CBiDirectionalMap<CIntlPreferences::DecSepChar> separators_;
};

}  // namespace pallix
