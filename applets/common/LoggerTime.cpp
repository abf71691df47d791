/*
 * Converts between calendar dates and the loggers' 32-bit second count by way of whole days from
 * the civil-date functions. The conversions into logger time calculate in signed 64 bits and
 * narrow only after a range check, so a time the clock cannot hold gives nothing instead of
 * wrapping. The way back needs no check, because each 32-bit count is a valid time.
 */
#include "applets/common/LoggerTime.h"

#include <algorithm>
#include <limits>

#include "applets/common/Utilities.h"
#include "datamodel/TagStream.h"
#include "platform/CivilDate.h"

namespace pallix::applets {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kLargestLoggerTime = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kLoggerEpochDays = platform::DaysFromCivil(2000, 1, 1);

}  // namespace

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// The day is added without a check. 1 March 2000 is 60 days after the epoch, giving 5184000; month
// 13 gives 1 January of the next year, and month 0 counts as January.
std::int64_t DateToLoggerSeconds(int year, int month, int day) {
    if (year < 50) year += 2000;
    // A month past December counts all twelve, one before January none.
    const int m = std::clamp(month, 1, 13);
    const std::int64_t first = m > 12 ? platform::DaysFromCivil(year + 1, 1, 1)
                                      : platform::DaysFromCivil(year, static_cast<unsigned>(m), 1);
    return (first - kLoggerEpochDays + day - 1) * kSecondsPerDay;
}

std::int64_t TimeToSeconds(int hour, int minute, int second) {
    return std::int64_t{hour} * 3600 + minute * 60 + second;
}

LoggerDate SplitLoggerDate(std::uint32_t seconds) {
    const platform::CivilDate civil =
        platform::CivilFromDays(kLoggerEpochDays + seconds / kSecondsPerDay);
    return {static_cast<int>(civil.year), static_cast<int>(civil.month),
            static_cast<int>(civil.day)};
}

// 93784 is one day and 7384 seconds: 26 hours modulo 24 is 2, 1563 minutes modulo 60 is 3, and 4
// seconds remain, so 02:03:04.
LoggerTimeOfDay SplitLoggerTime(std::uint32_t seconds) {
    return {static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60)};
}

std::optional<std::uint32_t> DateTimeToLoggerTime(const std::tm& utc) {
    const int year = utc.tm_year + 1900;
    const int month = utc.tm_mon + 1;
    // The month is tested first because it indexes the month-length table. A leap second, 60, is
    // refused.
    if (month < 1 || month > 12 || utc.tm_mday < 1 ||
        utc.tm_mday > kMonthDays[IsLeapYear(year)][month - 1] || utc.tm_hour < 0 ||
        utc.tm_hour > 23 || utc.tm_min < 0 || utc.tm_min > 59 || utc.tm_sec < 0 || utc.tm_sec > 59)
        return std::nullopt;
    // Must come before DateToLoggerSeconds, which would take the year 24 for 2024.
    if (year < 2000) return std::nullopt;
    const std::int64_t seconds = DateToLoggerSeconds(year, month, utc.tm_mday) +
                                 TimeToSeconds(utc.tm_hour, utc.tm_min, utc.tm_sec);
    if (seconds < 0 || seconds > kLargestLoggerTime) return std::nullopt;
    return static_cast<std::uint32_t>(seconds);
}

std::optional<std::uint32_t> DateTimeToLoggerTime(platform::CalTime utc) {
    // TagTimeEpoch serves as the logger's second 0, so the difference is already the logger time.
    const std::int64_t seconds = utc - TagTimeEpoch;
    if (seconds < 0 || seconds > kLargestLoggerTime) return std::nullopt;
    return static_cast<std::uint32_t>(seconds);
}

// Only the six date and time fields are set; the weekday, the day of the year and the daylight
// flag stay 0.
std::tm LoggerTimeToDateTime(std::uint32_t seconds) {
    const LoggerDate date = SplitLoggerDate(seconds);
    const LoggerTimeOfDay time = SplitLoggerTime(seconds);
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    return tm;
}

platform::CalTime LoggerTimeToCalTime(std::uint32_t seconds) { return TagTimeEpoch + seconds; }

int GetUtcOffsetMinutes(platform::CalTime at) {
    // Whole minutes, with leftover seconds cut towards zero.
    return static_cast<int>(platform::UtcOffsetAt(at) / 60);
}

// Built on the whole minutes: 90 minutes is 0.0625 days.
double GetUtcOffsetDays(platform::CalTime at) { return GetUtcOffsetMinutes(at) / 1440.0; }

}  // namespace pallix::applets
