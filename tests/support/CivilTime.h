// A broken-down date and time from its fields, for tests that need one.
#pragma once

#include <ctime>

namespace pallix::test {

// The daylight flag is left to the C library (-1); weekday and day of the year are not set.
inline std::tm CivilTm(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return tm;
}

}  // namespace pallix::test
