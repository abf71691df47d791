// The "Launch" dialog: the logger's information from its header, the logging interval with
// the duration it gives, the start mode, the clock and memory options, and once a second the
// live temperature and both clocks. It keeps the accepted settings of one pass, so that
// "Launch another" launches the next logger the same way.
#pragma once

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/ui/LostCommunicationsForm.h"
#include "applets/common/ui/RightJustEdit.h"
#include "applets/cressel/LoggerFunctions.h"
#include "applets/cressel/LoggerHeader.h"

namespace pallix::applets {

class TLaunchDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr std::uint32_t kMaxInterval = 32400;
    static constexpr const char* kZeroInterval = "Logging interval cannot be zero";
    static constexpr const char* kStartPassed =
        "Delayed start time has already passed.\r\nLaunch anyway?";
    static constexpr const char* kNotFound = "Vexo Cressel not found.\r\nCheck connections.";

    // The session the live display reads and the launch button addresses, the header whose
    // free memory gives the duration, the message boxes and the lost-communications window;
    // none owned.
    TLaunchDialog(CresselSession& session, const LoggerHeader& header, AppletUi& ui,
                  TLostCommunicationsDisplay& lost, QWidget* parent = nullptr);

    void FormShow();
    void UpdateDuration();
    void Timer1Timer();
    void TimeFormatRadioGroupClick();
    void LaunchButtonClick();
    void CancelButtonClick();
    void HelpButtonClick();
    // The start-mode radios' handlers: the button's caption and the pickers follow.
    void StartModeChanged();

    // The duration text of a number of seconds: "1days 3hr 46min 40sec".
    static std::string DurationText(std::uint64_t seconds);
    // The pickers' date and time of day.
    std::tm PickerDateTime() const;
    void SetPickerDateTime(const std::tm& value);
    // What building the launch block takes from the dialog.
    LaunchChoices Choices(bool hostSetsClock) const;

    QLabel* ProductNameLabel;
    QLabel* DescriptionStringLabel;
    QLabel* PartNumberLabel;
    QLabel* SerialNumberLabel;
    QLabel* MemorySizeLabel;
    QLabel* DeploymentNumberLabel;
    QLineEdit* LaunchDescriptionEdit;
    QProgressBar* BatteryGauge;
    QLabel* DefectiveLabel;
    TARGRightJustEdit* Edit2;
    TARGRightJustEdit* Edit3;
    TARGRightJustEdit* Edit4;
    QLabel* Label1;
    QLabel* DurationLabel;
    QRadioButton* ImmediateRadioButton;
    QRadioButton* DelayedRadioButton;
    QDateEdit* DateTimePicker1;
    QTimeEdit* DateTimePicker2;
    QRadioButton* HoldRadioButton;
    QLabel* HostTimeLabel;
    QLabel* LoggerTimeLabel;
    QGroupBox* TimeFormatRadioGroup;
    QRadioButton* LocalRadioButton;
    QRadioButton* UtcRadioButton;
    QCheckBox* HostSetsLoggerClockCheckBox;
    QCheckBox* WrapCheckBox;
    QCheckBox* StealthCheckBox;
    QRadioButton* MetricRadioButton;
    QRadioButton* EnglishRadioButton;
    QLabel* ReadingLabel;
    QLabel* UnitsLabel;
    QPushButton* LaunchButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    QTimer Timer1;

    std::uint32_t IntervalSeconds = 0;
    bool LocalTimeShown = true;
    bool RepeatLaunch = false;
    bool SettingsStored = false;
    std::string StoredDescription;
    std::string StoredHours;
    std::string StoredMinutes;
    std::string StoredSeconds;
    StartMode StoredStartMode = StartMode::Immediate;
    QDate StoredStartDate;
    QTime StoredStartTime;
    bool StoredWrap = false;
    bool StoredStealth = false;
    bool StoredSetClock = false;

    // The clocks' display: the system's short date and long time, strftime notation.
    std::string DateTimeFormat = "%#m/%#d/%Y %#I:%M:%S %p";
    // Opens the help at the dialog's topic.
    std::function<void()> OnHelp;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The interval fields' key rule; true when the key is consumed.
    bool IntervalKeyPress(TARGRightJustEdit* field, QKeyEvent* event);
    bool Aborted();

    CresselSession& session_;
    const LoggerHeader& header_;
    AppletUi& ui_;
    TLostCommunicationsDisplay& lost_;
    bool clamping_ = false;
};

}  // namespace pallix::applets
