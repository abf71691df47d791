// "Export Preferences": date and time styles, separators and the export's extras. Works on
// the record itself: list changes go into it at once.
#pragma once

#include "services/preferences/ExportPreferences.h"
#include "services/preferences/PreferencesDialog.h"

namespace pallix {

class CExportPreferencesDlg : public CPreferencesDialog {
    Q_OBJECT
  public:
    CExportPreferencesDlg(CExportPreferences* record, QWidget* parent);

    void OnListChanged();
    void OnIncludeSeriesInfo();
    void OnChangeDateTime();
    void OnChangeInfo();
    void OnChangeDecimal();
    void ShowSample();

    platform::CalTime SampleTime() const { return sampleTime_; }

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    void ExchangeAndShow();

    CExportPreferences* record_;
    platform::CalTime sampleTime_;
    CBiDirectionalMap<CExportPreferences::DateStyle> dateStyles_;
    CBiDirectionalMap<CExportPreferences::DateTimeSeparator> dateTimeSeparators_;
    CBiDirectionalMap<CExportPreferences::TimeStyle> timeStyles_;
    CBiDirectionalMap<CExportPreferences::DataSeparator> dataSeparators_;
};

}  // namespace pallix
