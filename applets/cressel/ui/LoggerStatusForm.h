// The "Logger Status" window: what the logger's header says of the current launch, and once
// a second what the logger reports live: temperature, both clocks, memory used, launch state
// and wraps.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/ui/StatusFormBase.h"
#include "applets/cressel/LoggerFunctions.h"
#include "applets/cressel/LoggerHeader.h"

namespace pallix::applets {

class TLoggerStatus : public TStatusFormBase {
    Q_OBJECT

  public:
    // The session refreshed from, the header shown, the message boxes and the
    // lost-communications window; none owned.
    TLoggerStatus(CresselSession& session, const LoggerHeader& header, AppletUi& ui,
                  TLostCommunicationsDisplay& lost, QWidget* parent = nullptr);

    void FormShow() override;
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

    QLabel* ReadingLabel;
    QRadioButton* CelciusRadioButton;
    QRadioButton* FahrenheitRadioButton;
    QLabel* LaunchStatusLabel;
    QLabel* StealthModeLabel;
    QGroupBox* GroupBox10;
    QLabel* DefectiveLabel;
    QLabel* NISTTestDateLabel;
    QLabel* NISTReferenceTemperatureLabel;
    QLabel* NISTLoggerTemperatureLabel;
    QLabel* NISTReportNumberLabel;
    QPushButton* DoneButton;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Aborted() override;

  private:
    CresselSession& session_;
    const LoggerHeader& header_;
    AppletUi& ui_;
};

}  // namespace pallix::applets
