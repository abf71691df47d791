// The "Advanced Options" of a launch: an optional delay before an alert, whether the alert
// contacts are normally open or closed with a button that drives the output at once to
// test the wiring, whether an alert is held until the host contacts the logger, and
// whether a low battery raises an alert. Cancel puts back what the form showed before.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "applets/common/AppletUi.h"
#include "applets/common/ui/RightJustEdit.h"
#include "applets/common/ui/TimeFields.h"
#include "applets/dialux/LoggerFunctions.h"

namespace pallix::applets::dialux {

class TAdvancedOptions : public QDialog {
    Q_OBJECT

  public:
    static constexpr unsigned kMaxDelay = 7200;
    static constexpr const char* kZeroDelay = "Time Delay selected but value is zero";
    static constexpr const char* kSetAlert = "Set Alert";
    static constexpr const char* kResetAlert = "Reset Alert";
    static constexpr const char* kOutputFailed = "Error driving alert output:\r\n";

    // The session the alert test drives and the message boxes; neither owned.
    TAdvancedOptions(DialuxSession& session, AppletUi& ui, QWidget* parent = nullptr);

    // Everything the form keeps: its controls and the delay it stored.
    struct Settings {
        bool noDelay = true;
        QString hours, minutes, seconds;
        bool normallyOpen = true;
        bool hostContacted = true;
        bool lowBattery = false;
        unsigned delay = 0;
        bool operator==(const Settings&) const = default;
    };
    Settings Current() const;
    void Restore(const Settings& settings);

    // The delay in seconds the launch block takes; 0 for no delay.
    unsigned AlertDelay() const { return delay_; }
    // A stored delay: its fields and "Time Delay" when it is not 0, else "No Delay".
    void SetAlertDelay(unsigned seconds);

    void FormShow();
    void NoDelayRadioButtonClick();
    void TimeDelayRadioButtonClick();
    void UpdateDelay();
    void Button1Click();
    void OKButtonClick();
    void CancelButtonClick();
    void HelpButtonClick();

    QRadioButton* NoDelayRadioButton;
    QRadioButton* TimeDelayRadioButton;
    TARGRightJustEdit* Edit2;
    TARGRightJustEdit* Edit3;
    TARGRightJustEdit* Edit4;
    TTimeFields* DelayFields;
    QRadioButton* NormallyOpenRadioButton;
    QRadioButton* NormallyClosedRadioButton;
    QPushButton* Button1;
    QRadioButton* MaintainAlertRadioButton;
    QRadioButton* MomentaryAlertRadioButton;
    QCheckBox* LowBatteryAlarmCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

    // Opens the help at the form's topic.
    std::function<void()> OnHelp;

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void done(int result) override;

  private:
    DialuxSession& session_;
    AppletUi& ui_;
    unsigned delay_ = 0;
    // What the form showed when it opened, for Cancel.
    std::optional<Settings> shown_;
};

}  // namespace pallix::applets::dialux
