// "Launch" for the Lurkit loggers: what the classic model's dialog offers (description,
// interval, measurement unit, wrap-around, the date and the live reading refreshed every
// second) and a delayed start at a date and time or after a trigger, multiple sampling and
// the high and low alarms. The data exchange, the rules between the controls and the
// timer's tick are public, so that they run without the window being shown.
#pragma once

#include <QDialog>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

#include "devices/Interval.h"
#include "devices/Lurkit.h"
#include "devices/ui/LiveRequests.h"
#include "devices/ui/QtDeviceUi.h"
#include "devices/ui/StdLaunchHead.h"
#include "platform/LocalTime.h"
#include "services/preferences/BiDirectionalMap.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;

namespace pallix {

class CDelayDateTimeCtrl;
class CLogger;
class CTriangleCtrl;
class LoggerFile;
class LurkitFile;

class CLurkLaunchDlg : public QDialog {
    Q_OBJECT
  public:
    using Image = LurkitFile;
    using Choices = CLurkit::CLurkitLaunchChoices;

    enum : int {
        kIdModelName = 10117,
        kIdSerialNumber = 10118,
        kIdDateTime = 10119,
        kIdReading = 10120,
        kIdDescription = 10121,
        kIdInterval = 10122,
        kIdUnit = 10123,
        kIdTriangle = 10124,
        kIdWrap = 10125,
        kIdTriggered = 10126,
        kIdDelayed = 10127,
        kIdSampleOff = 10128,
        kIdSampleAverage = 10129,
        kIdSampleMinimum = 10130,
        kIdSampleMaximum = 10131,
        kIdDays = 10132,
        kIdAlarmHigh = 10133,
        kIdAlarmLow = 10134,
        kIdAlarmHighText = 10135,
        kIdAlarmLowText = 10136,
        kIdDelayLabel = 10137,
        kIdDaysSpin = 10139,
        kIdStartTime = 1055,
        kIdStartDate = 1056,
        kIdDelayTime = 1057,
        kIdStart = 1,
        kIdCancel = 2,
        kIdHelp = 40017,
        kIdCompactMark = 13006,
    };
    // What a horizontal scroll bar reports, as the framework numbers it.
    enum ScrollCode : int {
        kLineLeft = 0,
        kLineRight = 1,
        kPageLeft = 2,
        kPageRight = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kLeft = 6,
        kRight = 7,
    };
    static constexpr int kTimerId = 7322;
    static constexpr int kTimerPeriodMs = 1000;
    static constexpr int kMaxDescription = 40;
    // A logger that has never answered is given this many failed readings.
    static constexpr int kFailuresAllowed = LiveRequests::kFailuresAllowed;
    static constexpr int kAlarmLowest = 1;
    static constexpr int kAlarmHighest = 255;
    static constexpr const char* kInvalidDelay =
        "Invalid launch delay!  Delay must be between:\n\n[%s  %s]  And  [%s  %s]";
    static constexpr const char* kDelayLabel = "DD  HH%cMM%cSS";
    static constexpr const char* kAlarmOff = "Off";

    // device and image are not owned; either may be null, and then there is no live reading.
    CLurkLaunchDlg(CLogger* device, LurkitFile* image, QWidget* parent = nullptr,
                   DeviceDlgServices services = {});
    ~CLurkLaunchDlg() override;

    void SetChoices(const CLurkit::CLurkitLaunchChoices& choices);
    void GetChoices(CLurkit::CLurkitLaunchChoices& choices) const;
    // The calendar clock shown and checked against; the device's when it is a Lurkit,
    // otherwise the system's, unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }
    platform::CalTime Now() const;

    // Prepares and runs the dialog: kLaunchDlgOk after Start, kLaunchDlgCancel otherwise.
    int DoModal();
    // Fills the controls, applies the rules between them, shows the date, time and
    // reading, and starts the timer.
    void OnInitDialog();
    // Fills the controls from the members, or reads them back and validates; false (with
    // the message shown) when a value is refused.
    bool UpdateData(bool saveAndValidate);
    // One tick of the one-second timer.
    void OnTimer();
    void FillIntervalCombo();
    void FillUnitCombo();
    void ShowDateTime();
    void UpdateLiveReading();
    // "Off" at the ends of the bars, the level in the selected unit otherwise.
    void ShowAlarmTexts();

    // What the user does.
    void OnDelayedStart();
    void OnTriggeredStart();
    // The days field lost the focus.
    void OnKillFocusDays();
    // The days' up-down control moved by delta.
    void OnDaysSpin(int delta);
    // An alarm bar (kIdAlarmHigh or kIdAlarmLow) moved; position counts for the thumb codes.
    void OnHScroll(int id, int code, int position);
    void OnSelChangeInterval();
    void OnSelChangeUnit();
    void OnTriangle();
    void OnOK();
    void OnCancel();
    void OnHelp();

    bool IsTimerRunning() const { return timer_.isActive(); }
    bool IsPrimed() const { return live_.IsPrimed(); }
    bool HasReadingSucceeded() const { return live_.HasSucceeded(); }
    int GetFailureCount() const { return live_.GetFailureCount(); }
    int GetDaysSpinPos() const { return daysSpinPos_; }
    QRect GetFullRect() const { return fullRect_; }
    QRect GetCompactRect() const { return compactRect_; }

    // The dialog's data, in the logger's Windows-1252 for texts.
    CStdIntervalArray m_Intervals;
    std::string m_ModelName;
    std::uint32_t m_SerialNumber = 0;
    std::string m_Description;
    // In half-seconds.
    double m_Interval = 0;
    int m_WrapAround = 0;
    int m_IntervalIndex = -1;
    int m_UnitIndex = -1;
    // Radio index to sample type.
    CBiDirectionalMap<int> m_SampleTypeMap;
    int m_SampleType = CLurkit::kSampleOff;
    int m_DelayedStart = 0;
    int m_TriggeredStart = 0;
    int m_AlarmHigh = kAlarmHighest;
    int m_AlarmLow = kAlarmLowest;
    LaunchDateTime m_StartDate;
    LaunchDateTime m_StartTime;
    LaunchDateTime m_TriggerDelayTime;
    unsigned m_TriggerDelayDays = 0;

  protected:
    void reject() override { OnCancel(); }
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::uint32_t Capacity() const;
    // The channel readings and alarm levels are shown in: the selected unit, or the first
    // channel when no unit is selected.
    int ReadingChannel() const;
    // With 97 days the delay time can only be 00:00:00; otherwise it may be set.
    void ApplyFullDaysRule();
    void ApplyDelayedStartRule();
    void SetDaysField(unsigned days);
    // The days field as a number; more than fits is more than any allowed.
    std::uint64_t ReadDaysField() const;
    std::string FormatDate(platform::CalTime t, bool time) const;

    CLogger* device_;
    LurkitFile* image_;
    DeviceDlgServices services_;
    std::function<platform::CalTime()> now_;
    LiveRequests live_;
    int daysSpinPos_ = 0;
    QRect fullRect_;
    QRect compactRect_;
    QTimer timer_;

    // The upper part the launch dialogs share.
    StdLaunchHead head_{};
    QWidget* compactMark_;
    QCheckBox* wrap_;
    QCheckBox* delayed_;
    QCheckBox* triggered_;
    CDelayDateTimeCtrl* startDate_;
    CDelayDateTimeCtrl* startTime_;
    CDelayDateTimeCtrl* delayTime_;
    QLabel* delayLabel_;
    QLineEdit* days_;
    QWidget* daysSpin_;
    QScrollBar* alarmHigh_;
    QScrollBar* alarmLow_;
    QLabel* alarmHighText_;
    QLabel* alarmLowText_;
    QList<QAbstractButton*> sampleButtons_;
};

}  // namespace pallix
