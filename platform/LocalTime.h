// Local-time services on the C library: the process's TZ decides the zone.
#pragma once

#include <cstdint>
#include <ctime>

namespace pallix::platform {

// Calendar time: seconds since 1970-01-01 00:00 UTC, 64-bit so that nothing ends in 2038.
using CalTime = std::int64_t;

// Now, on the calendar of the clock in force (a test's virtual clock may set it).
CalTime TimeNow();
// Broken-down local time of t; false when t cannot be represented.
bool ToLocal(CalTime t, std::tm& out);
// mktime: normalises the record and sets its daylight flag; -1 when not representable.
CalTime FromLocal(std::tm& tm);
// Offset of local time from UTC at t, in seconds east (tm_gmtoff).
long UtcOffsetAt(CalTime t);
// True when daylight-saving time is in force at t.
bool IsDaylightAt(CalTime t);
// The zone's daylight bias in minutes as Windows states it: standard offset minus
// daylight offset, normally -60; 0 for a zone without daylight time at t.
long DaylightBiasMinutesAt(CalTime t);

}  // namespace pallix::platform
