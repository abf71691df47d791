/*
 * Wraps Qt's calendar so that a date set by code or picked by the user raises one event, OnChange.
 * The setters all pass through Move, which drops impossible and unchanged dates.
 */
#include "applets/common/ui/CCalendar.h"

namespace pallix::applets {

TCCalendar::TCCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setFirstDayOfWeek(Qt::Sunday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(true);
    setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    // Not today's date: the grid shows what it is given.
    setSelectedDate(QDate(1899, 12, 30));
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

void TCCalendar::Move(const QDate& date) {
    if (!date.isValid() || date == selectedDate()) return;
    setSelectedDate(date);
}

void TCCalendar::SetYear(int year) { Move(QDate(year, Month(), Day())); }
// The other two elements are kept: from 31 March, month 4 would make 31 April and is refused, so
// the day must be lowered first.
void TCCalendar::SetMonth(int month) { Move(QDate(Year(), month, Day())); }
void TCCalendar::SetDay(int day) { Move(QDate(Year(), Month(), day)); }
void TCCalendar::SetCalendarDate(const QDate& date) { Move(date); }

}  // namespace pallix::applets
