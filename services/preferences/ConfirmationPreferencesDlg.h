// "Confirmation Preferences": which of the confirmations are still shown.
#pragma once

#include "services/preferences/PreferencesDialog.h"

namespace pallix {

class CConfirmationPreferences;

class CConfirmationPreferencesDlg : public CPreferencesDialog {
    Q_OBJECT
  public:
    static constexpr int kFirstCheckId = 10149;

    CConfirmationPreferencesDlg(CConfirmationPreferences* record, QWidget* parent);

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    CConfirmationPreferences* record_;
};

}  // namespace pallix
