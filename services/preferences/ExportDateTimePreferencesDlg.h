// "Export Date/Time Preferences": date order, separators and clock of exported time stamps.
#pragma once

#include "services/preferences/ExportDateTimePreferences.h"
#include "services/preferences/PreferencesDialog.h"

namespace pallix {

// Edits one record with the help of a working copy: the sample is formatted from working_, target_
// selects which of the two DoDataExchange uses, and the record must outlive the dialog.
class CExportDateTimePreferencesDlg : public CPreferencesDialog {
    Q_OBJECT
  public:
    CExportDateTimePreferencesDlg(CExportDateTimePreferences* record, QWidget* parent);

    void OnControlChanged();
    void ShowSample();
    const CExportDateTimePreferences& WorkingCopy() const { return working_; }

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    CExportDateTimePreferences* record_;
    CExportDateTimePreferences working_;
    // Points to record_ except during the exchange in OnControlChanged, when it is &working_.
    CExportDateTimePreferences* target_;
    // Local time at construction, the one instant the sample shows.
    std::tm sampleTime_{};
    CBiDirectionalMap<CExportDateTimePreferences::DateOrder> dateOrders_;
    CBiDirectionalMap<CExportDateTimePreferences::DateSeparator> dateSeparators_;
    CBiDirectionalMap<CExportDateTimePreferences::TimeFormat> clocks_;
    CBiDirectionalMap<CExportDateTimePreferences::TimeSeparator> timeSeparators_;
};

}  // namespace pallix
