// Dialux's "Launch" dialog: the applets' launch dialog with the temperature and humidity
// sensors, their live readings and the battery gauge, and two range sliders for the high
// and low alert limits with spin buttons; its "Advanced options" open the alert options.
// The limits shown are the sliders' values, which are what the launch block takes.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "applets/common/ui/CSpinButton.h"
#include "applets/common/ui/LaunchDialogBase.h"
#include "applets/common/ui/RangeTrack.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"
#include "applets/dialux/ui/AdvancedForm.h"

namespace pallix::applets::dialux {

class TLaunchDialog : public TLaunchDialogBase {
    Q_OBJECT

  public:
    static constexpr const char* kNoSensor = "At least one sensor must be enabled";
    static constexpr const char* kNotFound = "Vexo Dialux Logger not found.\nCheck connections.";
    // The sliders' scales: humidity in %, temperature as negated raw bytes; each end is a
    // limit that is off.
    static constexpr int kHumidityMinimum = 0;
    static constexpr int kHumidityMaximum = 101;
    static constexpr int kTemperatureMinimum = -251;
    static constexpr int kTemperatureMaximum = -16;

    // The session the live display reads and the launch button wakes, the header whose free
    // memory gives the duration, the message boxes, the lost-communications window and the
    // alert options; none owned.
    TLaunchDialog(DialuxSession& session, const DialuxHeader& header, AppletUi& ui,
                  TLostCommunicationsDisplay& lost, TAdvancedOptions& advanced,
                  QWidget* parent = nullptr);

    void TemperatureCheckBoxClick() { UpdateDuration(); }
    void HumidityCheckBoxClick() { UpdateDuration(); }
    void EnglishRadioButtonClick();
    void RangeTrack2ChangedValueA();
    void RangeTrack2ChangedValueB();
    void RangeTrack1ChangedValueA();
    void RangeTrack1ChangedValueB();
    void Button4Click();

    // The alert limits the sliders hold.
    AlertLimits Limits() const;
    // Puts the header's limits on the sliders. Returns what could not be shown as it
    // was, one line each, or nothing.
    std::string ShowLimits(const AlertLimits& limits);
    // What building the launch block takes from the dialog and the alert options.
    DialuxLaunchChoices Choices(bool hostSetsClock) const;

    // The texts of a temperature limit's raw byte.
    static std::string LimitToFahrenheitText(std::uint8_t raw);
    static std::string LimitToCelsiusText(std::uint8_t raw);

    TAdvancedOptions& AdvancedOptions;
    QLabel* Label30;
    QRadioButton* MetricRadioButton;
    QRadioButton* EnglishRadioButton;
    QCheckBox* TemperatureCheckBox;
    QLabel* ReadingLabel;
    QLabel* UnitsLabel;
    QCheckBox* HumidityCheckBox;
    QLabel* HumidityLabel;
    QLabel* HUnitsLabel;
    TRangeTrack* RangeTrack1;
    TRangeTrack* RangeTrack2;
    QLabel* TemperatureHighLimit;
    QLabel* TemperatureLowLimit;
    QLabel* HumidityHighLimit;
    QLabel* HumidityLowLimit;
    TCSpinButton* CSpinButton1;
    TCSpinButton* CSpinButton2;
    TCSpinButton* CSpinButton3;
    TCSpinButton* CSpinButton4;
    QPushButton* Button4;

    // What the last header held that the dialog could not show as it was, one line each.
    std::string HeaderValuesReplaced;
    char UnitLetter = 'F';
    bool VersionPending = false;
    bool BatteryPending = false;

    bool StoredEnglish = true;
    bool StoredTemperature = false;
    bool StoredHumidity = false;
    RangeTrackValues StoredHumidityTrack;
    RangeTrackValues StoredTemperatureTrack;
    TAdvancedOptions::Settings StoredAdvanced;

  protected:
    std::uint64_t Records() const override;
    TickOutcome ReadLiveDisplay() override;
    void AbortLink() override { session_.Link().Abort(); }
    bool EntriesAccepted() override;
    bool LoggerAnswers() override;
    void StoreSettings() override;
    void RestoreSettings() override;
    void ShowSettings() override;

  private:
    // The text of a temperature slider value; "Off" at the end given.
    std::string TemperatureLimitText(int value, int off) const;
    bool Aborted();

    DialuxSession& session_;
};

// Sets a slider's two values whatever it held before: a pair the slider can hold ends as
// given, one it cannot ends as the slider's rules make it.
void SetTrackValues(TRangeTrack& track, RangeTrackValues values);

}  // namespace pallix::applets::dialux
