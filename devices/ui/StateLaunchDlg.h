// "Launch" for the state logger: description, a text for each state of its input,
// wrap-around, stealth mode and a delayed start at a date and time, with the deployment
// the launch starts, the input's current state and the battery shown once a second.
#pragma once

#include <cstdint>
#include <string>

#include "devices/State.h"
#include "devices/ui/TimeStampLaunchDlg.h"

class QLabel;
class QLineEdit;

namespace pallix {

class TimeStampStateFile;

class CStateLaunchDlg : public CTimeStampLaunchDlg {
    Q_OBJECT
  public:
    using Image = TimeStampStateFile;
    using Choices = CState::CStateLaunchChoices;

    enum : int {
        kIdModelName = 10152,
        kIdSerialNumber = 10153,
        kIdDateTime = 10154,
        kIdDescription = 10156,
        kIdTriangle = 10157,
        kIdWrap = 10158,
        kIdDelayedStart = 10159,
        kIdStealth = 10161,
        kIdBattery = 10162,
        kIdCloseText = 10164,
        kIdOpenText = 10166,
        kIdDeployment = 10167,
        kIdCurrentState = 10169,
        kIdOptionsGroup = 10199,
        kIdStartDate = 1053,
        kIdStartTime = 1054,
        kIdStart = 1,
        kIdCancel = 2,
        kIdHelp = 40017,
        kIdCompactMark = 13008,
    };
    static constexpr int kTimerId = 7338;
    static constexpr int kMaxStateText = 20;

    // device and image are not owned; either may be null, and then there is no status.
    CStateLaunchDlg(CLogger* device, TimeStampStateFile* image, QWidget* parent = nullptr,
                    DeviceDlgServices services = {});
    ~CStateLaunchDlg() override;

    void SetChoices(const CState::CStateLaunchChoices& choices);
    void GetChoices(CState::CStateLaunchChoices& choices) const;

    bool OnInitDialog() override;
    bool UpdateData(bool saveAndValidate) override;

    // The dialog's own data, beside what the launch dialogs share.
    std::string m_CloseText;
    std::string m_OpenText;

  protected:
    // The state's text as the text fields hold it now, and the battery.
    void OnStatus(bool input, bool battery) override;

  private:
    QLabel* currentState_;
    QLineEdit* closeText_;
    QLineEdit* openText_;
};

}  // namespace pallix
