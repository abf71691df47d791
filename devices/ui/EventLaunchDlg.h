// "Launch" for the event logger: description, the event's name and the value one event
// stands for, wrap-around, stealth mode, a delayed start at a date and time and a lockout
// after each event, with the deployment the launch starts, the battery and the moment the
// input last reported an event shown once a second.
#pragma once

#include <cstdint>
#include <string>

#include "devices/Event.h"
#include "devices/ui/TimeStampLaunchDlg.h"
#include "platform/LocalTime.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace pallix {

class CDelayDateTimeCtrl;
class TimeStampEventFile;

class CEventLaunchDlg : public CTimeStampLaunchDlg {
    Q_OBJECT
  public:
    using Image = TimeStampEventFile;
    using Choices = CEvent::CEventLaunchChoices;

    enum : int {
        kIdModelName = 10168,
        kIdSerialNumber = 10170,
        kIdDateTime = 10179,
        kIdDeployment = 10155,
        kIdLastEvent = 10163,
        kIdDescription = 10171,
        kIdEventName = 10112,
        kIdEventValue = 10114,
        kIdTriangle = 10178,
        kIdBattery = 10172,
        kIdOptionsGroup = 10198,
        kIdWrap = 10173,
        kIdStealth = 10174,
        kIdDelayedStart = 10175,
        kIdLockout = 10165,
        kIdStartDate = 1048,
        kIdStartTime = 1049,
        kIdLockoutTime = 1050,
        kIdStart = 1,
        kIdCancel = 2,
        kIdHelp = 40017,
        kIdCompactMark = 13007,
    };
    static constexpr int kTimerId = 7354;
    static constexpr int kMaxEventName = 20;
    // The event value's range, that of a single-precision number.
    static constexpr double kLargestValue = 3.402823e38;
    static constexpr const char* kWaiting = "Waiting...";  // string 12054

    // device and image are not owned; either may be null, and then there is no status.
    CEventLaunchDlg(CLogger* device, TimeStampEventFile* image, QWidget* parent = nullptr,
                    DeviceDlgServices services = {});
    ~CEventLaunchDlg() override;

    void SetChoices(const CEvent::CEventLaunchChoices& choices);
    void GetChoices(CEvent::CEventLaunchChoices& choices) const;

    bool OnInitDialog() override;
    bool UpdateData(bool saveAndValidate) override;
    // The lockout's picker works only while the lockout is ticked.
    void OnLockout();

    bool HasSeenEvent() const { return eventSeen_; }
    platform::CalTime GetLastEventTime() const { return lastEvent_; }

    // The dialog's own data, beside what the launch dialogs share.
    std::string m_LastEventText;
    std::string m_EventName;
    int m_Lockout = 0;
    float m_EventValue = 0;
    LaunchDateTime m_LockoutTime;

  protected:
    // The battery, and the computer's time of an event the input reports.
    void OnStatus(bool input, bool battery) override;

  private:
    void ShowLastEvent();

    platform::CalTime lastEvent_ = 0;
    bool eventSeen_ = false;

    QLabel* lastEventText_;
    QLineEdit* eventName_;
    QLineEdit* eventValue_;
    QCheckBox* lockout_;
    CDelayDateTimeCtrl* lockoutTime_;
};

}  // namespace pallix
