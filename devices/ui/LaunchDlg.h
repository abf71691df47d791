// What every launch dialog is: "Launch" with the model's name, serial number and the
// computer's date and time on top of its grid and the Start, Cancel and Help column right
// of it; the logger's reading or status asked for once a second while it is up, the dialog
// ending when the logger stops answering; the checks and the confirmation before a launch.
// Most models also keep an options triangle folded away, hidden and disabled. The data
// exchange and the timer's tick are public, so that they run without the window being shown.
#pragma once

#include <QDialog>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <string>

#include "devices/DeviceErrors.h"
#include "devices/DeviceUi.h"
#include "devices/ui/LiveRequests.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/LocalTime.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace pallix {

class CDevice;
class CTriangleCtrl;

class CLaunchDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTimerPeriodMs = 1000;
    // A logger that has never answered is given this many failed requests.
    static constexpr int kFailuresAllowed = LiveRequests::kFailuresAllowed;
    static constexpr int kMaxDescription = 40;

    ~CLaunchDlg() override;

    // Prepares and runs the dialog: kLaunchDlgOk after Start, kLaunchDlgCancel otherwise.
    int DoModal();
    // Fills the controls, asks the logger for the first time and starts the timer; false
    // when the dialog has ended already.
    virtual bool OnInitDialog() = 0;
    // Fills the controls from the members, or reads them back and validates; false (with
    // the message shown) when a value is refused.
    virtual bool UpdateData(bool saveAndValidate) = 0;
    // One tick of the one-second timer: the date and time, then the logger.
    void OnTimer();
    void ShowDateTime();
    // Asks the logger for its reading or status and shows the answer.
    virtual void PollLogger() = 0;

    // What the user does.
    // Validates and checks the choices, and closes with Start when the user confirms.
    virtual void OnOK();
    void OnTriangle();
    void OnCancel();
    void OnHelp();

    // The calendar clock of the device the dialog launches; the system's without one.
    platform::CalTime Now() const;

    bool IsTimerRunning() const { return timer_.isActive(); }
    bool IsPrimed() const { return live_.IsPrimed(); }
    bool HasReadingSucceeded() const { return live_.HasSucceeded(); }
    int GetFailureCount() const { return live_.GetFailureCount(); }
    QRect GetFullRect() const { return fullRect_; }
    QRect GetCompactRect() const { return compactRect_; }

    // The data every launch dialog exchanges, in the logger's Windows-1252 for texts.
    std::string m_ModelName;
    std::uint32_t m_SerialNumber = 0;
    std::string m_Description;

  protected:
    // device is not owned; without it, and without its link, nothing is asked of a logger.
    CLaunchDlg(CDevice* device, QWidget* parent, DeviceDlgServices services);

    // The model's name in bold across row 0; in row 1 the serial number and the date, wide
    // enough for any. The labels start with the texts given.
    struct TitleIds {
        int modelName;
        int serialNumber;
        int dateTime;
    };
    void BuildTitleRows(const TitleIds& ids, const QString& modelText, const QString& dateText);
    // "Advanced Options" and the triangle, for the dialog to place.
    QHBoxLayout* BuildOptions(int triangleId);
    // The mark where the folded dialog would end, across the row.
    void AddCompactMark(int row, int id);
    // The Start, Cancel and Help column, right of the grid.
    void AddButtons();

    // The data every dialog shows from the record, and back the description.
    void SetTitleChoices(const LaunchChoices& choices);
    void GetTitleChoices(LaunchChoices& choices) const;
    // Model name, serial number and description from the data.
    void ShowTitle();

    // Full size, and the size that ends at the mark.
    void StoreRects();
    // The last steps of an initialisation: the date and time, the first request to the
    // logger and the timer.
    void StartLive();
    // One request to the logger: request() gives the link's code, show() takes a good
    // answer. A logger that stopped answering ends the dialog with its error shown.
    template <class Request, class Show>
    void TickLive(Request&& request, Show&& show) {
        const int code = live_.Tick(request, show);
        if (code == kDeviceOk) return;
        timer_.stop();
        CurrentDeviceUi().ShowLoggerError(code);
        done(QDialog::Rejected);
    }
    // What the dialog checks beyond the data exchange before it asks to launch; false with
    // the message shown.
    virtual bool CheckChoices() { return true; }
    bool HasEnded() const { return ended_; }

    void reject() override { OnCancel(); }
    void done(int result) override;

    CDevice* device_;
    DeviceDlgServices services_;
    QGridLayout* grid_;
    QLabel* modelName_ = nullptr;
    QLineEdit* serialNumber_ = nullptr;
    QLabel* dateTime_ = nullptr;
    QLineEdit* description_ = nullptr;
    CTriangleCtrl* triangle_ = nullptr;
    QWidget* compactMark_ = nullptr;
    QTimer timer_;

  private:
    QHBoxLayout* top_;
    LiveRequests live_;
    QRect fullRect_;
    QRect compactRect_;
    bool ended_ = false;
};

}  // namespace pallix
