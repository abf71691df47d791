// "Date/Time Preferences": date order, clock, year digits, leading zeros and separators,
// with live samples of the current date and time; for a record of the batch exporter's
// build also the choice of the system's regional forms.
#pragma once

#include "services/preferences/DateTimePreferences.h"
#include "services/preferences/PreferencesDialog.h"

class QTimer;

namespace pallix {

class CDateTimePreferencesDlg : public CPreferencesDialog {
    Q_OBJECT
  public:
    static constexpr int kTimerId = 7274;
    enum : int {
        kIdDateOrderGroup = 11085,
        kIdTimeGroup = 11086,
        kIdYearGroup = 11087,
        kIdLeadingZerosGroup = 11088,
        kIdSeparatorsGroup = 11089,
        kIdSamplesGroup = 11090,
        kIdDateSeparatorLabel = 11091,
        kIdTimeSeparatorLabel = 11092,
        kIdUseControlPanel = 11082,
        kIdLongDates = 11095,
        kIdControlPanelGroup = 11096,
        kIdChange = 10190,
    };

    CDateTimePreferencesDlg(CDateTimePreferences* record, QWidget* parent);

    // The controls into the working copy; a quiet pass shows no message for a failure.
    void ReadIntoWorkingCopy(bool quiet);
    // A control changed: exchange into the working copy, then show its samples.
    void OnControlChanged();
    void ShowSamples();
    // A tick of the sample timer: the samples; for a record of the batch exporter's build,
    // after the controls were read into the working copy.
    void OnTimer();
    // The system's forms or the manual controls, by the state of 11082; then the samples.
    void OnUseControlPanel();
    // The system's regional settings, after the warning; then the samples.
    void OnChange();
    const CDateTimePreferences& WorkingCopy() const { return working_; }
    QTimer* SampleTimer() const { return timer_; }

    void done(int result) override;

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    // The system's settings changed: the working copy reads them again.
    void changeEvent(QEvent* event) override;

  private:
    // The title of the samples and which controls are enabled, by the state of 11082.
    void ApplyControlPanelState();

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
