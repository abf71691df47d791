// Dialux's "Logger Status" window: what the header says of the current launch, its alert
// limits and parameters, and once a second what the logger reports live: temperature,
// humidity, both clocks, memory used, launch state, wraps and, once a show, its battery.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <string>

#include "applets/common/ui/LostCommunicationsForm.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"

namespace pallix::applets::dialux {

class TLoggerStatus : public QDialog {
    Q_OBJECT

  public:
    // The session refreshed from, the header shown and the lost-communications window; none
    // owned.
    TLoggerStatus(DialuxSession& session, const DialuxHeader& header,
                  TLostCommunicationsDisplay& lost, QWidget* parent = nullptr);

    void FormShow();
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
    // The clocks' display: the system's short date and long time, strftime notation.
    std::string DateTimeFormat = "%#m/%#d/%Y %#I:%M:%S %p";

    QLabel* SerialNumberLabel;
    QLabel* DescriptionLabel;
    QLabel* ReadingLabel;
    QLabel* HumidityLabel;
    QRadioButton* FahrenheitRadioButton;
    QRadioButton* CelciusRadioButton;
    QRadioButton* LocalTimeRadioButton;
    QRadioButton* UTCRadioButton;
    QLabel* WrapEnabledLabel;
    QLabel* NumberOfWrapsLabel;
    QLabel* MemoryUsedLabel;
    QLabel* MemoryRemainingLabel;
    QLabel* PercentUsedLabel;
    QLabel* SampleIntervalLabel;
    QLabel* LaunchStatusLabel;
    QProgressBar* BatteryGauge;
    QLabel* TempHighLabel;
    QLabel* TempLowLabel;
    QLabel* HumidityHighLabel;
    QLabel* HumidityLowLabel;
    QLabel* HostTimeLabel;
    QLabel* LoggerTimeLabel;
    QLabel* TimeDifferenceLabel;
    QLabel* LoadTimeLabel;
    QLabel* LaunchTimeLabel;
    QLabel* LoggingTimeLabel;
    QLabel* TimeZoneOffsetLabel;
    QLabel* AlertDelayLabel;
    QLabel* MaintainUntilLabel;
    QLabel* SetAlertOnLowBatteryLabel;
    QLabel* AlertContactsLabel;
    QPushButton* OKButton;
    QTimer Timer1;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool Aborted();
    // A read failed: counted unless the user aborted.
    void CountFailure();
    void ShowLimits(bool fahrenheit);
    void ReadBatteryOnce();

    DialuxSession& session_;
    const DialuxHeader& header_;
    TLostCommunicationsDisplay& lost_;
};

}  // namespace pallix::applets::dialux
