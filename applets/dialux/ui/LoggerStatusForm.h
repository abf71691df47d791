// Dialux's "Logger Status" window: what the header says of the current launch, its alert
// limits and parameters, and once a second what the logger reports live: temperature,
// humidity, both clocks, memory used, launch state, wraps and, once a show, its battery.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "applets/common/ui/StatusFormBase.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"

namespace pallix::applets::dialux {

class TLoggerStatus : public TStatusFormBase {
    Q_OBJECT

  public:
    // The session refreshed from, the header shown and the lost-communications window; none
    // owned.
    TLoggerStatus(DialuxSession& session, const DialuxHeader& header,
                  TLostCommunicationsDisplay& lost, QWidget* parent = nullptr);

    void FormShow() override;
    void Timer1Timer();
    void OKButtonClick();
    void RefreshStatus();
    void ShowHeaderInfo();

    // The alert delay's text: "None" for 0.
    static std::string AlertDelayText(unsigned seconds);

    // Samples are one byte per enabled sensor.
    int BytesPerSample = 1;
    // The version byte and the battery are still to be read in this show.
    bool VersionPending = true;
    bool BatteryPending = true;

    QLabel* ReadingLabel;
    QLabel* HumidityLabel;
    QRadioButton* FahrenheitRadioButton;
    QRadioButton* CelciusRadioButton;
    QLabel* LaunchStatusLabel;
    QLabel* TempHighLabel;
    QLabel* TempLowLabel;
    QLabel* HumidityHighLabel;
    QLabel* HumidityLowLabel;
    QLabel* AlertDelayLabel;
    QLabel* MaintainUntilLabel;
    QLabel* SetAlertOnLowBatteryLabel;
    QLabel* AlertContactsLabel;
    QPushButton* OKButton;

  protected:
    // Closing stops the timer.
    void hideEvent(QHideEvent* event) override;
    bool Aborted() override;

  private:
    void ReadBatteryOnce();

    DialuxSession& session_;
    const DialuxHeader& header_;
};

}  // namespace pallix::applets::dialux
