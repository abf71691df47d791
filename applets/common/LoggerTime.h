// The applets' loggers count time as unsigned seconds since 1 January 2000 00:00 UTC; the
// conversions to and from the host's dates, and the host's offset from UTC.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#include "platform/LocalTime.h"

namespace pallix::applets {

int DaysInYear(int year);
struct LoggerDate {
    int year = 2000;
    int month = 1;
    int day = 1;
};
struct LoggerTimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// Seconds from 2000-01-01 to the day's midnight; a year below 50 means 2000 + year.
// Negative before 2000.
std::int64_t DateToLoggerSeconds(int year, int month, int day);
std::int64_t TimeToSeconds(int hour, int minute, int second);
LoggerDate SplitLoggerDate(std::uint32_t seconds);
LoggerTimeOfDay SplitLoggerTime(std::uint32_t seconds);
// A broken-down UTC date and time; nothing when it is not a date or the logger's clock
// cannot hold it (before 2000 or past 2^32 - 1 seconds after).
std::optional<std::uint32_t> DateTimeToLoggerTime(const std::tm& utc);
std::optional<std::uint32_t> DateTimeToLoggerTime(platform::CalTime utc);
// Broken-down UTC (year, month, day, hour, minute, second).
std::tm LoggerTimeToDateTime(std::uint32_t seconds);
platform::CalTime LoggerTimeToCalTime(std::uint32_t seconds);

// The host's offset from UTC at the given time, as the C library's zone gives it.
int GetUtcOffsetMinutes(platform::CalTime at);
double GetUtcOffsetDays(platform::CalTime at);

}  // namespace pallix::applets
