// What the state and event loggers' launch dialogs share: the deployment beside the title,
// the description, texts typed in the logger's code page and limited in length, the logger's
// status polled once a second with the battery shown, wrap-around, stealth mode and the
// delayed start's pickers with their check against now and 97 days on.
#pragma once

#include <QDateTime>
#include <ctime>
#include <string>

#include "devices/TimeStampLogger.h"
#include "devices/ui/LaunchDlg.h"
#include "devices/ui/LaunchDlgParts.h"
#include "platform/LocalTime.h"
#include "services/DialogControls.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace pallix {

class CDelayDateTimeCtrl;
class CLogger;
class TimeStampFile;

class CTimeStampLaunchDlg : public CLaunchDlg {
    Q_OBJECT
  public:
    static constexpr int kLatestStartDays = kLatestLaunchStartDays;
    static constexpr const char* kGood = "Good";  // string 12052
    static constexpr const char* kBad = "Bad";    // string 12053
    static constexpr const char* kInvalidDelay = kInvalidLaunchDelay;

    ~CTimeStampLaunchDlg() override;

    // The input state and the battery; a successful poll goes to OnStatus.
    void PollLogger() override;

    // What the user does.
    // The date and time pickers work only while a delayed start is ticked.
    void OnDelayedStart();

    bool HasStatusSucceeded() const { return HasReadingSucceeded(); }

    // A picker's wall-clock value and back.
    static QDateTime ToPicker(const LaunchDateTime& value) { return LaunchToPicker(value); }
    static LaunchDateTime FromPicker(const QDateTime& value) { return LaunchFromPicker(value); }

    // The data the state and event dialogs share beside the title's.
    std::uint32_t m_Deployment = 0;
    int m_WrapAround = 0;
    int m_StealthMode = 0;
    int m_DelayedStart = 0;
    LaunchDateTime m_StartDate;
    LaunchDateTime m_StartTime;

  protected:
    // device and image are not owned; either may be null, and then there is no status.
    // Builds the title rows and the deployment (rows 0 to 2, the right half of row 2 left to
    // the dialog); the dialog builds the rest and then adds the buttons.
    struct TopIds {
        int modelName;
        int serialNumber;
        int dateTime;
        int deployment;
    };
    CTimeStampLaunchDlg(CLogger* device, TimeStampFile* image, QWidget* parent,
                        DeviceDlgServices services, const TopIds& ids);

    // Fills the shared data from the record, and writes back what the user may change.
    void SetSharedChoices(const CTimeStampLogger::CTimeStampLaunchChoices& choices);
    void GetSharedChoices(CTimeStampLogger::CTimeStampLaunchChoices& choices) const;

    // A successful poll's input state and battery.
    virtual void OnStatus(bool input, bool battery) = 0;

    // The description across row 3.
    void BuildDescriptionRow(int id);
    // An edit that takes at most limit characters as the user types.
    QLineEdit* MakeTextEdit(int id, int limit);
    // The pickers, showing the user's date or time; force24Hour for a duration.
    CDelayDateTimeCtrl* MakeDatePicker(int id);
    CDelayDateTimeCtrl* MakeTimePicker(int id, bool force24Hour);
    // The "Advanced Options" triangle and the battery in row, and below them the mark
    // where the folded dialog would end.
    void BuildAdvancedRow(int row, int triangleId, int batteryId, int markId);
    // The options group and, in it, wrap-around, stealth mode and the delayed start with its
    // pickers, for the dialog to lay out.
    struct StartOptionIds {
        int group;
        int wrap;
        int stealth;
        int delayedStart;
        int startDate;
        int startTime;
    };
    QGroupBox* MakeStartOptions(const StartOptionIds& ids, const QString& stealthText);
    // The shared data into the controls, and the steps of reading them back.
    void ShowSharedData();
    bool TakeDescription();
    void TakeStartOptions();
    void TakeStartPickers();

    // The date and time texts of a wall-clock value in the user's formats.
    QString FormatDate(const std::tm& tm) const;
    QString FormatTime(const std::tm& tm) const;
    // A delayed start lies between now and 97 days on; otherwise the message, the focus on
    // the date picker and false.
    bool CheckChoices() override;

    TimeStampFile* image_;
    QLabel* battery_ = nullptr;
    QLineEdit* deployment_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    QCheckBox* stealth_ = nullptr;
    QCheckBox* delayedStart_ = nullptr;
    CDelayDateTimeCtrl* startDate_ = nullptr;
    CDelayDateTimeCtrl* startTime_ = nullptr;
};

}  // namespace pallix
