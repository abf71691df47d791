/*
 * Converts between day counts and calendar dates, and between OLE day counts and broken-down
 * times. Both OLE directions go through whole days from 1970 shifted by kOleEpochDays. Before day
 * 0 the fraction needs its sign handled apart, since it still counts forward within the day.
 */
#include "platform/CivilDate.h"

#include <cmath>

namespace pallix::platform {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds down where plain division rounds toward zero: -1 second over 86400 gives day -1, leaving
// second 86399.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

CivilDate CivilFromDays(std::int64_t days) {
    // Counts from 1 March of year 0, so a leap day falls last in its shifted year. Day 0 becomes
    // 719468: era 4, year 369, day 306, which comes out as 1 January 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    date.month = shifted < 10 ? shifted + 3 : shifted - 9;
    date.year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (date.month <= 2);
    return date;
}

double OleDaysFromFields(const std::tm& fields) {
    const std::int64_t date =
        DaysFromCivil(fields.tm_year + std::int64_t{1900}, static_cast<unsigned>(fields.tm_mon + 1),
                      static_cast<unsigned>(fields.tm_mday)) -
        kOleEpochDays;
    const double time =
        (fields.tm_hour * 3600.0 + fields.tm_min * 60.0 + fields.tm_sec) / kSecondsPerDay;
    return static_cast<double>(date) + (date >= 0 ? time : -time);
}

std::tm OleDaysToFields(double days) {
    const double whole = std::trunc(days);
    // -1.25 becomes -0.75, a linear count: -64800 seconds, so day -1 and second 21600, 06:00.
    const double linear = whole + std::fabs(days - whole);
    // Rounding before the split lets 23:59:59.7 carry into the next day.
    const std::int64_t seconds = std::llround(linear * kSecondsPerDay);
    const std::int64_t day = FloorDiv(seconds, kSecondsPerDay) + kOleEpochDays;
    const std::int64_t secondOfDay = seconds - FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay;
    const CivilDate date = CivilFromDays(day);
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year - 1900);
    fields.tm_mon = static_cast<int>(date.month) - 1;
    fields.tm_mday = static_cast<int>(date.day);
    fields.tm_hour = static_cast<int>(secondOfDay / 3600);
    fields.tm_min = static_cast<int>(secondOfDay / 60 % 60);
    fields.tm_sec = static_cast<int>(secondOfDay % 60);
    const std::int64_t fromThursday = day + 4;  // 1 January 1970 was a Thursday
    fields.tm_wday = static_cast<int>(fromThursday - FloorDiv(fromThursday, 7) * 7);
    fields.tm_yday = static_cast<int>(day - DaysFromCivil(date.year, 1, 1));
    fields.tm_isdst = -1;
    return fields;
}

}  // namespace pallix::platform
