// "Date/Time Preferences": date order, clock, year digits, leading zeros and separators,
// with live samples of the current date and time.
#pragma once

#include "services/preferences/DateTimePreferences.h"
#include "services/preferences/PreferencesDialog.h"

class QTimer;

namespace pallix {

class CDateTimePreferencesDlg : public CPreferencesDialog {
    Q_OBJECT
  public:
    static constexpr int kTimerId = 7274;

    CDateTimePreferencesDlg(CDateTimePreferences* record, QWidget* parent);

    // A control changed: exchange into the working copy, then show its samples.
    void OnControlChanged();
    void ShowSamples();
    const CDateTimePreferences& WorkingCopy() const { return working_; }
    QTimer* SampleTimer() const { return timer_; }

    void done(int result) override;

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    CDateTimePreferences* record_;
    CDateTimePreferences working_;
    CDateTimePreferences* target_;
    CBiDirectionalMap<CDateTimePreferences::DateSepChar> dateSeparators_;
    CBiDirectionalMap<CDateTimePreferences::TimeSepChar> timeSeparators_;
    QTimer* timer_;
};

// The current local time formatted with a format of the strftime notation.
QString FormatNow(const std::string& format);

}  // namespace pallix
