// The platform's sample calendar grid: one month of days, its date set element by element,
// raising its change event whenever the date moves, by the user or by code.
#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <functional>

namespace pallix::applets {

class TCCalendar : public QCalendarWidget {
    Q_OBJECT

  public:
    explicit TCCalendar(QWidget* parent = nullptr);

    int Year() const { return selectedDate().year(); }
    int Month() const { return selectedDate().month(); }
    int Day() const { return selectedDate().day(); }
    // An element that would make no date (31 in a month of 30, month 13) leaves the grid
    // as it is; so does the value it already has.
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);
    QDate CalendarDate() const { return selectedDate(); }
    void SetCalendarDate(const QDate& date);

    std::function<void()> OnChange;

  private:
    void Move(const QDate& date);
};

}  // namespace pallix::applets
