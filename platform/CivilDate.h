// Dates of the proleptic Gregorian calendar as days counted from 1 January 1970, and the
// OLE day count that the readout log and the export keep dates in: days since 30 December
// 1899 00:00 with the time of day as the fraction, whose fraction still counts forward
// before that midnight (-1.25 is 29 December 1899 06:00).
#pragma once

#include <cstdint>
#include <ctime>

namespace pallix::platform {

// Days from 1970-01-01 to the date (month 1 to 12); negative before it.
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1;
    unsigned day = 1;
};
// The date the given number of days after 1970-01-01.
CivilDate CivilFromDays(std::int64_t days);

// Day 0 of the OLE day count, 30 December 1899, counted from 1970-01-01.
inline constexpr std::int64_t kOleEpochDays = DaysFromCivil(1899, 12, 30);

// The OLE day count of the date and time in fields (year, month, day, hour, minute, second).
double OleDaysFromFields(const std::tm& fields);
// The date and time of an OLE day count rounded to the nearest second, with its weekday and
// day of the year and tm_isdst -1. The caller keeps the count within the years it takes.
std::tm OleDaysToFields(double days);

}  // namespace pallix::platform
