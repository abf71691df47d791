// "Launch" for the Lurkit loggers: what the classic model's dialog offers (description,
// interval, measurement unit, wrap-around, the date and the live reading refreshed every
// second) and a delayed start at a date and time or after a trigger, multiple sampling and
// the high and low alarms. The rules between the controls are public, so that they run
// without the window being shown.
#pragma once

#include <QList>
#include <cstdint>
#include <string>

#include "devices/Lurkit.h"
#include "devices/ui/StdLaunchDlg.h"
#include "platform/LocalTime.h"
#include "services/preferences/BiDirectionalMap.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace pallix {

class CDelayDateTimeCtrl;
class CLogger;
class LurkitFile;

class CLurkLaunchDlg : public CStdLaunchDlg {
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

    void SetChoices(const Choices& choices);
    void GetChoices(Choices& choices) const;

    // Fills the controls, applies the rules between them, shows the date, time and
    // reading, and starts the timer.
    bool OnInitDialog() override;
    bool UpdateData(bool saveAndValidate) override;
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
    void OnSelChangeInterval() override;
    void OnSelChangeUnit() override;

    int GetDaysSpinPos() const { return daysSpinPos_; }

    // The dialog's own data, beside what it shares with the classic model's.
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
    // An absolute start lies between now and 97 days on.
    bool CheckChoices() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // With 97 days the delay time can only be 00:00:00; otherwise it may be set.
    void ApplyFullDaysRule();
    void ApplyDelayedStartRule();
    void SetDaysField(unsigned days);
    // The days field as a number; more than fits is more than any allowed.
    std::uint64_t ReadDaysField() const;
    std::string FormatDate(platform::CalTime t, bool time) const;

    int daysSpinPos_ = 0;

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
