// "CalendarDialog": a date picked on a month grid, or typed and spun element by element in
// the year, month and day fields above it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "applets/common/ui/CCalendar.h"
#include "applets/common/ui/CSpinButton.h"
#include "applets/common/ui/RightJustEdit.h"

namespace pallix::applets {

class TCalendarDialog : public QDialog {
    Q_OBJECT

  public:
    enum Element { kYear, kMonth, kDay };

    explicit TCalendarDialog(QWidget* parent = nullptr);

    void FormShow();
    void CCalendar1Change();
    // A key typed into a field; key becomes 0 when it is swallowed. '\r' is Enter.
    void YearEditKeyPress(char& key);
    void MonthEditKeyPress(char& key);
    void DayEditKeyPress(char& key);
    // A key pressed in any of the three fields; key becomes 0 when it is swallowed.
    void YearEditKeyDown(int& key);
    void YearSpinButtonUpClick() { Spin(kYear, 1); }
    void YearSpinButtonDownClick() { Spin(kYear, -1); }
    void MonthSpinButtonUpClick() { Spin(kMonth, 1); }
    void MonthSpinButtonDownClick() { Spin(kMonth, -1); }
    void DaySpinButtonUpClick() { Spin(kDay, 1); }
    void DaySpinButtonDownClick() { Spin(kDay, -1); }

    // The date picked: days since 30 December 1899; set before showing, read after OK.
    double SelectedDate = 0;

    QLabel* YearLabel;
    QLabel* MonthLabel;
    QLabel* DayLabel;
    TARGRightJustEdit* YearEdit;
    TARGRightJustEdit* MonthEdit;
    TARGRightJustEdit* DayEdit;
    TCSpinButton* YearSpinButton;
    TCSpinButton* MonthSpinButton;
    TCSpinButton* DaySpinButton;
    QLabel* Label3;
    TCCalendar* CCalendar1;
    QPushButton* Button1;
    QPushButton* Button2;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override { done(2); }

  private:
    void KeyPress(TARGRightJustEdit* field, int limit, Element element, char& key);
    void Spin(Element element, int delta);
    void ShowDate();
};

}  // namespace pallix::applets
