/*
 * Converts between calendar time and local broken-down time with the C library; the offset and
 * daylight queries build on ToLocal.
 */
#include "platform/LocalTime.h"

#include "platform/Clock.h"

namespace pallix::platform {

CalTime TimeNow() { return CurrentClock().CalendarNow(); }

bool ToLocal(CalTime t, std::tm& out) {
    const std::time_t tt = static_cast<std::time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
}

CalTime FromLocal(std::tm& tm) { return static_cast<CalTime>(std::mktime(&tm)); }

long UtcOffsetAt(CalTime t) {
    std::tm tm{};
    return ToLocal(t, tm) ? tm.tm_gmtoff : 0;
}

bool IsDaylightAt(CalTime t) {
    std::tm tm{};
    return ToLocal(t, tm) && tm.tm_isdst > 0;
}

long DaylightBiasMinutesAt(CalTime t) {
    std::tm tm{};
    if (!ToLocal(t, tm) || tm.tm_isdst <= 0) return 0;
    // localtime_r need not set the timezone global, so tzset does before it is read.
    tzset();
    // glibc's timezone holds the standard offset in seconds west of UTC.
    const long standardEast = -timezone;
    // With 3600 standard and 7200 daylight: -(7200 - 3600) / 60 = -60.
    return -(tm.tm_gmtoff - standardEast) / 60;
}

}  // namespace pallix::platform
