// What the classic and Lurkit launch dialogs share: the upper part (model name, serial
// number, date, live reading, description, interval, measurement unit and the options
// triangle, which these models keep folded away) in rows 0 to 6 of the dialog's grid and
// the mark where the folded dialog would end in row 7; the date and the logger's live
// reading refreshed every second; the interval and unit lists; and the buttons. The data
// exchange and the timer's tick are public, so that they run without the window being shown.
#pragma once

#include <QDialog>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/Interval.h"
#include "devices/StdLogger.h"
#include "devices/ui/LiveRequests.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/LocalTime.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace pallix {

class CLogger;
class CTriangleCtrl;
class StdLoggerFile;

struct StdLaunchHeadIds {
    int modelName;
    int serialNumber;
    int dateTime;
    int reading;
    int description;
    int interval;
    int unit;
    int triangle;
    int compactMark;
};

struct StdLaunchHead {
    QLabel* modelName;
    QLineEdit* serialNumber;
    QLabel* dateTime;
    QLineEdit* reading;
    QLineEdit* description;
    QComboBox* interval;
    QComboBox* unit;
    CTriangleCtrl* triangle;
};

class CStdLaunchDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTimerPeriodMs = 1000;
    static constexpr int kMaxDescription = 40;
    // A logger that has never answered is given this many failed readings.
    static constexpr int kFailuresAllowed = LiveRequests::kFailuresAllowed;

    ~CStdLaunchDlg() override;

    // Prepares and runs the dialog: kLaunchDlgOk after Start, kLaunchDlgCancel otherwise.
    int DoModal();
    // Fills the controls, shows the date, time and reading, and starts the timer.
    virtual void OnInitDialog() = 0;
    // Fills the controls from the members, or reads them back and validates; false (with
    // the message shown) when a value is refused.
    virtual bool UpdateData(bool saveAndValidate) = 0;
    // One tick of the one-second timer.
    void OnTimer();
    // The interval combo box from the array, the dialog's interval selected (appended when
    // the array lacks it), "Add Custom Interval..." last.
    void FillIntervalCombo();
    void FillUnitCombo();
    void ShowDateTime();
    void UpdateLiveReading();

    // What the user does.
    virtual void OnSelChangeInterval() = 0;
    virtual void OnSelChangeUnit() = 0;
    void OnTriangle();
    // Validates, and closes with Start when the user confirms the launch.
    void OnOK();
    void OnCancel();
    void OnHelp();

    // The names the unit combo box offers: every conversion channel's name but the last.
    static std::vector<std::string> UnitNames(const StdLoggerFile& image);
    // The text between the first "(" and the first ")" of a channel's name.
    static std::string UnitOf(const std::string& name);

    // The calendar clock shown; the system's unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }
    platform::CalTime Now() const { return now_ ? now_() : platform::TimeNow(); }

    bool IsTimerRunning() const { return timer_.isActive(); }
    bool IsPrimed() const { return live_.IsPrimed(); }
    bool HasReadingSucceeded() const { return live_.HasSucceeded(); }
    int GetFailureCount() const { return live_.GetFailureCount(); }
    QRect GetFullRect() const { return fullRect_; }
    QRect GetCompactRect() const { return compactRect_; }

    // The data both dialogs exchange, in the logger's Windows-1252 for texts.
    CStdIntervalArray m_Intervals;
    std::string m_ModelName;
    std::uint32_t m_SerialNumber = 0;
    std::string m_Description;
    // In half-seconds.
    double m_Interval = 0;
    int m_WrapAround = 0;
    int m_IntervalIndex = -1;
    int m_UnitIndex = -1;

  protected:
    // device and image are not owned; either may be null, and then there is no live reading.
    // Builds the upper part and the mark; the dialog adds its own rows and then the buttons.
    CStdLaunchDlg(CLogger* device, StdLoggerFile* image, QWidget* parent,
                  DeviceDlgServices services, const StdLaunchHeadIds& ids);

    // The shared data from the record, and back what the user may change.
    void SetStdChoices(const CStdLogger::CStdLaunchChoices& choices);
    void GetStdChoices(CStdLogger::CStdLaunchChoices& choices) const;
    // Model name, serial number and description from the data.
    void ShowHead();
    // The Start, Cancel and Help column, right of the grid.
    void AddButtons();
    // Full size, and the size that ends at the mark.
    void StoreRects();
    // The last steps of an initialisation: the date and time, the first reading and the
    // timer.
    void StartLiveReading();
    // A custom interval when that was chosen, then the data read back.
    void TakeIntervalChoice();
    // What the dialog checks beyond the data exchange before it asks to launch; false with
    // the message shown.
    virtual bool CheckChoices() { return true; }

    std::uint32_t Capacity() const;
    // The channel readings are shown in: the selected unit, or the first channel when no
    // unit is selected.
    int ReadingChannel() const;

    void reject() override { OnCancel(); }
    void done(int result) override;

    CLogger* device_;
    StdLoggerFile* image_;
    DeviceDlgServices services_;
    QGridLayout* grid_;
    StdLaunchHead head_{};
    QWidget* compactMark_;

  private:
    QHBoxLayout* top_;
    std::function<platform::CalTime()> now_;
    LiveRequests live_;
    QRect fullRect_;
    QRect compactRect_;
    QTimer timer_;
};

}  // namespace pallix
