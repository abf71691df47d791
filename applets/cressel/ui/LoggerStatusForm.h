// The "Logger Status" window: what the logger's header says of the current launch, and once
// a second what the logger reports live: temperature, both clocks, memory used, launch state
// and wraps.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/ui/LostCommunicationsForm.h"
#include "applets/cressel/LoggerFunctions.h"
#include "applets/cressel/LoggerHeader.h"

namespace pallix::applets {

class TLoggerStatus : public QDialog {
    Q_OBJECT

  public:
    // The session refreshed from, the header shown, the message boxes and the
    // lost-communications window; none owned.
    TLoggerStatus(CresselSession& session, const LoggerHeader& header, AppletUi& ui,
                  TLostCommunicationsDisplay& lost, QWidget* parent = nullptr);

    void FormShow();
    void Timer1Timer();
    void DoneButtonClick();
    // Shift and Ctrl held: the battery byte in hexadecimal.
    void GroupBox10Click(Qt::KeyboardModifiers modifiers);
    void RefreshStatus();
    void ShowHeaderInfo();
    void ShowHeaderTimes();
    void ShowNistInformation();

    bool ShowTemperatureLog = false;
    // The temperature log window: shown, hidden and fed by these when set.
    std::function<void()> ShowLogWindow;
    std::function<void()> HideLogWindow;
    std::function<void(double reading, bool fahrenheit)> AddLogReading;
    // The clocks' display: the system's short date and long time, strftime notation.
    std::string DateTimeFormat = "%#m/%#d/%Y %#I:%M:%S %p";

    QLabel* SerialNumberLabel;
    QLabel* DescriptionLabel;
    QLabel* ReadingLabel;
    QRadioButton* CelciusRadioButton;
    QRadioButton* FahrenheitRadioButton;
    QRadioButton* LocalTimeRadioButton;
    QRadioButton* UTCRadioButton;
    QLabel* WrapEnabledLabel;
    QLabel* NumberOfWrapsLabel;
    QLabel* MemoryUsedLabel;
    QLabel* MemoryRemainingLabel;
    QLabel* PercentUsedLabel;
    QLabel* SampleIntervalLabel;
    QLabel* LaunchStatusLabel;
    QLabel* StealthModeLabel;
    QLabel* HostTimeLabel;
    QLabel* LoggerTimeLabel;
    QLabel* TimeDifferenceLabel;
    QLabel* LoadTimeLabel;
    QLabel* LaunchTimeLabel;
    QLabel* LoggingTimeLabel;
    QLabel* TimeZoneOffsetLabel;
    QGroupBox* GroupBox10;
    QProgressBar* BatteryGauge;
    QLabel* DefectiveLabel;
    QLabel* NISTTestDateLabel;
    QLabel* NISTReferenceTemperatureLabel;
    QLabel* NISTLoggerTemperatureLabel;
    QLabel* NISTReportNumberLabel;
    QPushButton* DoneButton;
    QTimer Timer1;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Aborted();
    // A UTC time shown in the clocks' format, shifted to the host's zone when "Local" is on.
    QString TimeText(platform::CalTime utc) const;
    // One step of the refresh failed: counted unless the user aborted.
    void CountFailure();

    CresselSession& session_;
    const LoggerHeader& header_;
    AppletUi& ui_;
    TLostCommunicationsDisplay& lost_;
};

}  // namespace pallix::applets
