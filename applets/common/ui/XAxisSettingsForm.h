// " X Axis Settings": the date-time axis's automatic scaling, its maximum and minimum edited
// field by field (year, month, day, hour, minute, second) with spin and calendar buttons,
// its direction and its label increment (days, hours, minutes, seconds).
#pragma once

#include <QPointer>
#include <QToolButton>
#include <array>

#include "applets/common/ui/AxisSettingsForm.h"
#include "applets/common/ui/CSpinButton.h"
#include "applets/common/ui/CalendarForm.h"
#include "applets/common/ui/RightJustEdit.h"

namespace pallix::applets {

class TXAxisSettingsDialog : public TAxisSettingsDialog {
    Q_OBJECT

  public:
    explicit TXAxisSettingsDialog(QWidget* parent = nullptr);

    void AutomaticMaximumCheckBoxClick() override;
    void AutomaticMinimumCheckBoxClick() override;
    void AutomaticIncrementCheckBoxClick() override;
    void CSpinButton1UpClick() { Spin(0, 1); }
    void CSpinButton1DownClick() { Spin(0, -1); }
    void CSpinButton2UpClick() { Spin(1, 1); }
    void CSpinButton2DownClick() { Spin(1, -1); }
    void CSpinButton3UpClick() { Spin(2, 1); }
    void CSpinButton3DownClick() { Spin(2, -1); }
    void SpeedButton1Click() { PickDate(MaxFields); }
    void SpeedButton2Click() { PickDate(MinFields); }

    // The control of the form that had the focus last. Clicking a spin button may take
    // Qt's focus away from the field the user means, so the buttons act on this one.
    QWidget* FocusedControl() const { return focused_; }

    // The calendar the calendar buttons open (not owned; none: they do nothing).
    TCalendarDialog* CalendarDialog = nullptr;

    TARGRightJustEdit* MaxYearEdit;
    TARGRightJustEdit* MaxMonthEdit;
    TARGRightJustEdit* MaxDayEdit;
    TARGRightJustEdit* MaxHourEdit;
    TARGRightJustEdit* MaxMinuteEdit;
    TARGRightJustEdit* MaxSecondEdit;
    TARGRightJustEdit* MinYearEdit;
    TARGRightJustEdit* MinMonthEdit;
    TARGRightJustEdit* MinDayEdit;
    TARGRightJustEdit* MinHourEdit;
    TARGRightJustEdit* MinMinuteEdit;
    TARGRightJustEdit* MinSecondEdit;
    TARGRightJustEdit* IncDayEdit;
    TARGRightJustEdit* IncHourEdit;
    TARGRightJustEdit* IncMinuteEdit;
    TARGRightJustEdit* IncSecondEdit;
    TCSpinButton* CSpinButton1;
    TCSpinButton* CSpinButton2;
    TCSpinButton* CSpinButton3;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;

    // The rows' fields in order: year, month, day, hour, minute, second; days, hours,
    // minutes, seconds.
    std::array<TARGRightJustEdit*, 6> MaxFields;
    std::array<TARGRightJustEdit*, 6> MinFields;
    std::array<TARGRightJustEdit*, 4> IncFields;

  private:
    void Spin(int row, int delta);
    void PickDate(const std::array<TARGRightJustEdit*, 6>& row);

    QPointer<QWidget> focused_;
};

}  // namespace pallix::applets
