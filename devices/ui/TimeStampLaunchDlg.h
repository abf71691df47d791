// What the state and event loggers' launch dialogs share: the model's name, serial number,
// date, deployment and description on top; texts typed in the logger's code page and
// limited in length; the computer's date and time and the logger's status polled once a
// second; wrap-around, stealth mode and the delayed start's pickers with their check against
// now and 97 days on; the disclosure triangle and the launch confirmation. The data exchange and
// the timer's tick are public, so that they run without the window being shown.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QRect>
#include <QTimer>
#include <ctime>
#include <string>

#include "devices/TimeStampLogger.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/LiveRequests.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/LocalTime.h"
#include "services/DialogControls.h"

class QCheckBox;
class QDateTimeEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace pallix {

class CDelayDateTimeCtrl;
class CLogger;
class CTriangleCtrl;
class TimeStampFile;

class CTimeStampLaunchDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTimerPeriodMs = 1000;
    // A logger that has never answered is given this many failed polls.
    static constexpr int kFailuresAllowed = LiveRequests::kFailuresAllowed;
    static constexpr int kLatestStartDays = kLatestLaunchStartDays;
    static constexpr const char* kGood = "Good";  // string 12052
    static constexpr const char* kBad = "Bad";    // string 12053
    static constexpr const char* kInvalidDelay = kInvalidLaunchDelay;

    ~CTimeStampLaunchDlg() override;

    // Prepares and runs the dialog: kLaunchDlgOk after Start, kLaunchDlgCancel otherwise.
    int DoModal();
    // Fills the controls, shows the date, time and status, and starts the timer.
    virtual void OnInitDialog() = 0;
    // Fills the controls from the members, or reads them back and validates; false (with
    // the validation message shown) when a value is refused.
    virtual bool UpdateData(bool saveAndValidate) = 0;
    // One tick of the one-second timer: the date and time, then the status.
    void OnTimer();
    void ShowDateTime();
    void UpdateLiveStatus();

    // What the user does.
    // Validates, checks a delayed start, and closes with Start when the user confirms.
    void OnOK();
    // The date and time pickers work only while a delayed start is ticked.
    void OnDelayedStart();
    void OnTriangle();
    void OnCancel();
    void OnHelp();

    bool IsTimerRunning() const { return timer_.isActive(); }
    bool IsPrimed() const { return live_.IsPrimed(); }
    bool HasStatusSucceeded() const { return live_.HasSucceeded(); }
    int GetFailureCount() const { return live_.GetFailureCount(); }
    QRect GetFullRect() const { return fullRect_; }
    QRect GetCompactRect() const { return compactRect_; }

    // The calendar clock of the device the dialog launches; the system's without one.
    platform::CalTime Now() const;
    // A picker's wall-clock value and back.
    static QDateTime ToPicker(const LaunchDateTime& value) { return LaunchToPicker(value); }
    static LaunchDateTime FromPicker(const QDateTime& value) { return LaunchFromPicker(value); }

    // The data the state and event dialogs share, in the logger's Windows-1252 for texts.
    std::string m_ModelName;
    std::string m_Description;
    std::uint32_t m_SerialNumber = 0;
    std::uint32_t m_Deployment = 0;
    int m_WrapAround = 0;
    int m_StealthMode = 0;
    int m_DelayedStart = 0;
    LaunchDateTime m_StartDate;
    LaunchDateTime m_StartTime;

  protected:
    // Fills the shared data from the record, and writes back what the user may change.
    void SetSharedChoices(const CTimeStampLogger::CTimeStampLaunchChoices& choices);
    void GetSharedChoices(CTimeStampLogger::CTimeStampLaunchChoices& choices) const;
    // device and image are not owned; either may be null, and then there is no status.
    // Sets up the frame; the dialog builds its rows and then adds the buttons.
    CTimeStampLaunchDlg(CLogger* device, TimeStampFile* image, QWidget* parent,
                        DeviceDlgServices services);

    // A successful poll's input state and battery.
    virtual void OnStatus(bool input, bool battery) = 0;

    // The model's name, serial number and date in rows 0 and 1, the deployment in row 2.
    void BuildTitleRows(int modelNameId, int serialNumberId, int dateTimeId, int deploymentId);
    // The description across row 3.
    void BuildDescriptionRow(int id, int maxDescription);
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
    void AddButtons();
    // The shared data into the controls, and the steps of reading them back.
    void ShowSharedData();
    bool TakeDescription(int maxDescription);
    void TakeStartOptions();
    void TakeStartPickers();
    // The last steps of every initialisation: the date and time, the first status poll
    // and the timer.
    void StartLiveStatus();
    // Full size, and the size that ends at the mark.
    void StoreRects(QWidget* compactMark);

    QLabel* battery_ = nullptr;
    QWidget* compactMark_ = nullptr;
    // The date and time texts of a wall-clock value in the user's formats.
    QString FormatDate(const std::tm& tm) const;
    QString FormatTime(const std::tm& tm) const;
    // A chosen start between now and 97 days on; otherwise the message, the focus on the
    // date picker and false.
    bool CheckDelayedStart(const LaunchDateTime& date, const LaunchDateTime& time,
                           QWidget* datePicker);
    // The launch question; closes the dialog with Start when the answer is yes.
    void ConfirmAndClose();

    void reject() override { OnCancel(); }
    void done(int result) override;

    CLogger* device_;
    TimeStampFile* image_;
    DeviceDlgServices services_;
    QGridLayout* grid_;
    CTriangleCtrl* m_Triangle = nullptr;
    QLabel* modelName_ = nullptr;
    QLineEdit* serialNumber_ = nullptr;
    QLabel* dateTime_ = nullptr;
    QLineEdit* deployment_ = nullptr;
    QLineEdit* description_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    QCheckBox* stealth_ = nullptr;
    QCheckBox* delayedStart_ = nullptr;
    CDelayDateTimeCtrl* startDate_ = nullptr;
    CDelayDateTimeCtrl* startTime_ = nullptr;

  private:
    QHBoxLayout* top_;
    LiveRequests live_;
    QRect fullRect_;
    QRect compactRect_;
    QTimer timer_;
};

}  // namespace pallix
