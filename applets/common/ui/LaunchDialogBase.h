// What both applets' "Launch" dialogs share: the logger's information from its header, the
// logging interval with the duration it gives, the start mode with its date and time, both
// clocks and the clock and memory options, the live display once a second, the checks of
// the launch button and the accepted settings of one pass, so that "Launch another"
// launches the next logger the same way. Each applet adds its sensors and what its live
// display reads.
#pragma once

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/HeaderImage.h"
#include "applets/common/LaunchStart.h"
#include "applets/common/ui/LostCommunicationsForm.h"
#include "applets/common/ui/RightJustEdit.h"
#include "applets/common/ui/TimeFields.h"
#include "platform/LocalTime.h"

namespace pallix::applets {

class TLaunchDialogBase : public QDialog {
    Q_OBJECT

  public:
    static constexpr std::uint32_t kMaxInterval = 32400;
    static constexpr const char* kZeroInterval = "Logging interval cannot be zero";
    static constexpr const char* kStartPassed =
        "Delayed start time has already passed.\r\nLaunch anyway?";

    // The captions that differ between the applets.
    struct Captions {
        const char* interval;    // over the interval fields
        const char* loggerTime;  // before the logger's clock
    };

    // The header whose free memory gives the duration, the message boxes and the
    // lost-communications window; none owned.
    TLaunchDialogBase(const HeaderImage& header, AppletUi& ui, TLostCommunicationsDisplay& lost,
                      const Captions& captions, QWidget* parent);

    void FormShow();
    void UpdateDuration();
    // One tick of the live display; nothing once the dialog has ended.
    void Timer1Timer();
    // A picker time of the host's zone as UTC seconds, at the zone's offset on its own date.
    static std::int64_t LocalToUtc(const std::tm& local);
    void TimeFormatRadioGroupClick();
    // Pressed during a tick, the tick's read is ended first and the launch checked after it,
    // so that the check's transaction never runs inside the tick's.
    void LaunchButtonClick();
    void CancelButtonClick();
    // Every way the dialog ends stops the live display; a tick in progress is ended.
    void done(int result) override;
    void HelpButtonClick();
    // The start-mode radios' handler: the button's caption and the pickers follow.
    void StartModeChanged();

    // What the launch sequence sets before every pass: both pickers at the host's local
    // time, local time shown, an immediate start and the host setting the clock.
    void SetUpForPass(platform::CalTime utcNow);

    // What the dialog shows of a logger's header; texts in the logger's code page.
    struct LoggerInformation {
        std::string productName;
        std::string description;
        std::string partNumber;
        std::uint32_t serialNumber = 0;
        long deploymentNumber = 0;  // the next one, as shown
        std::string launchDescription;
        std::uint32_t memorySize = 0;
        bool wrap = false;
        unsigned intervalSeconds = 0;
    };
    void ShowLoggerInformation(const LoggerInformation& information);

    // The duration text of a number of seconds: "1days 3hr 46min 40sec".
    static std::string DurationText(std::uint64_t seconds);
    // The pickers' date and time of day.
    std::tm PickerDateTime() const;
    void SetPickerDateTime(const std::tm& value);
    StartMode ChosenStartMode() const;
    // The choices of the launch block both applets' blocks hold.
    template <class Choices>
    void FillChoices(Choices& choices, bool hostSetsClock) const {
        FillStartChoices(choices, hostSetsClock);
        choices.IntervalSeconds = IntervalSeconds;
        choices.Wrap = WrapCheckBox->isChecked();
        choices.Description = DescriptionBytes();
    }
    void FillStartChoices(StartChoices& choices, bool hostSetsClock) const;
    // The launch description in the logger's code page.
    std::string DescriptionBytes() const;

    QGroupBox* InfoGroup;
    QLabel* ProductNameLabel;
    QLabel* DescriptionStringLabel;
    QLabel* PartNumberLabel;
    QLabel* SerialNumberLabel;
    QLabel* MemorySizeLabel;
    QLabel* DeploymentNumberLabel;
    QLineEdit* LaunchDescriptionEdit;
    QProgressBar* BatteryGauge;
    QGroupBox* ParametersGroup;
    TARGRightJustEdit* Edit2;
    TARGRightJustEdit* Edit3;
    TARGRightJustEdit* Edit4;
    TTimeFields* IntervalFields;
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
    bool StoredSetClock = false;

    // The clocks' display: the system's short date and long time, strftime notation.
    std::string DateTimeFormat = "%#m/%#d/%Y %#I:%M:%S %p";
    // Opens the help at the dialog's topic.
    std::function<void()> OnHelp;

  protected:
    enum class TickOutcome { Good, Failed, Aborted };

    // Records the free memory holds.
    virtual std::uint64_t Records() const = 0;
    // One tick's reads and what they show.
    virtual TickOutcome ReadLiveDisplay() = 0;
    // Ends the transaction in progress.
    virtual void AbortLink() = 0;
    // The applet's checks after the interval's; each shows its own error.
    virtual bool EntriesAccepted() { return true; }
    // Whether the logger still answers; shows the error when not.
    virtual bool LoggerAnswers() = 0;
    // The applet's part of the remembered settings.
    virtual void StoreSettings() {}
    virtual void RestoreSettings() {}
    // The applet's part of showing, before the live display starts.
    virtual void ShowSettings() {}

    // Both clocks in the time format chosen.
    void ShowClocks(std::uint32_t loggerClock);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    QGridLayout* InfoGrid;
    QGridLayout* ParametersGrid;
    const HeaderImage& header_;
    AppletUi& ui_;
    TLostCommunicationsDisplay& lost_;

  private:
    // The launch button's checks; true when the settings were accepted.
    bool AcceptLaunch();

    bool clamping_ = false;
    // A tick's reads are in progress.
    bool reading_ = false;
    // The launch button was pressed during a tick.
    bool launchPending_ = false;
    // The launch button's checks are in progress.
    bool checking_ = false;
};

}  // namespace pallix::applets
