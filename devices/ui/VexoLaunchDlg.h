// "Launch" for the classic logger: description, logging interval, measurement unit and
// wrap-around, with the computer's date and time and the logger's live reading refreshed
// every second. The data exchange (fill, validate, write back) and the timer's tick are
// public, so that they run without the window being shown.
#pragma once

#include <QDialog>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/Interval.h"
#include "devices/Vexo.h"
#include "devices/ui/LiveRequests.h"
#include "devices/ui/QtDeviceUi.h"
#include "devices/ui/StdLaunchHead.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace pallix {

class CLogger;
class CTriangleCtrl;
class StdLoggerFile;

class CVexoLaunchDlg : public QDialog {
    Q_OBJECT
  public:
    using Image = StdLoggerFile;
    using Choices = CVexo::CVexoLaunchChoices;

    enum : int {
        kIdModelName = 10106,
        kIdSerialNumber = 10107,
        kIdReading = 10108,
        kIdDateTime = 10109,
        kIdDescription = 10110,
        kIdInterval = 10111,
        kIdUnit = 10113,
        kIdWrap = 10115,
        kIdTriangle = 10116,
        kIdOptionsGroup = 10200,
        kIdStart = 1,
        kIdCancel = 2,
        kIdHelp = 40017,
        kIdCompactMark = 13005,
    };
    static constexpr int kTimerId = 7306;
    static constexpr int kTimerPeriodMs = 1000;
    static constexpr int kMaxDescription = 40;
    // A logger that has never answered is given this many failed readings.
    static constexpr int kFailuresAllowed = LiveRequests::kFailuresAllowed;

    // device and image are not owned; either may be null, and then there is no live reading.
    CVexoLaunchDlg(CLogger* device, StdLoggerFile* image, QWidget* parent = nullptr,
                   DeviceDlgServices services = {});
    ~CVexoLaunchDlg() override;

    void SetChoices(const CVexo::CVexoLaunchChoices& choices);
    void GetChoices(CVexo::CVexoLaunchChoices& choices) const;

    // Prepares and runs the dialog: kLaunchDlgOk after Start, kLaunchDlgCancel otherwise.
    int DoModal();
    // Fills the controls, shows the date, time and reading, and starts the timer.
    void OnInitDialog();
    // Fills the controls from the members, or reads them back and validates; false (with
    // the validation message shown) when a value is refused.
    bool UpdateData(bool saveAndValidate);
    // One tick of the one-second timer.
    void OnTimer();
    // The interval combo box from the array, the dialog's interval selected (appended when
    // the array lacks it), "Add Custom Interval..." last.
    void FillIntervalCombo();
    void FillUnitCombo();
    void ShowDateTime();
    void UpdateLiveReading();

    // What the user does.
    void OnSelChangeInterval();
    void OnSelChangeUnit();
    void OnTriangle();
    void OnOK();
    void OnCancel();
    void OnHelp();

    // The names the unit combo box offers: every conversion channel's name but the last.
    static std::vector<std::string> UnitNames(const StdLoggerFile& image);
    // The text between the first "(" and the first ")" of a channel's name.
    static std::string UnitOf(const std::string& name);

    bool IsTimerRunning() const { return timer_.isActive(); }
    bool IsPrimed() const { return live_.IsPrimed(); }
    bool HasReadingSucceeded() const { return live_.HasSucceeded(); }
    int GetFailureCount() const { return live_.GetFailureCount(); }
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

  protected:
    void reject() override { OnCancel(); }
    void done(int result) override;

  private:
    std::uint32_t Capacity() const;
    // The channel a reading is shown in: the selected unit, or the first channel when no
    // unit is selected.
    int ReadingChannel() const;

    CLogger* device_;
    StdLoggerFile* image_;
    DeviceDlgServices services_;
    LiveRequests live_;
    QRect fullRect_;
    QRect compactRect_;
    QTimer timer_;

    // The upper part the launch dialogs share.
    StdLaunchHead head_{};
    QWidget* compactMark_;
    QCheckBox* wrap_;
};

}  // namespace pallix
