// "Info Export Preferences": the layout of the series information written with an export.
#pragma once

#include "services/preferences/ExportInfoPreferences.h"
#include "services/preferences/PreferencesDialog.h"

namespace pallix {

class CExportInfoPreferencesDlg : public CPreferencesDialog {
    Q_OBJECT
  public:
    CExportInfoPreferencesDlg(CExportInfoPreferences* record, QWidget* parent);

    void OnQualifyText();
    void OnDelimitFields();
    void OnExportStyle();

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    CExportInfoPreferences* record_;
    CBiDirectionalMap<CExportInfoPreferences::TextQualifier> qualifiers_;
    CBiDirectionalMap<CExportInfoPreferences::FieldDelimiter> delimiters_;
};

}  // namespace pallix
