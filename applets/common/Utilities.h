// Small free functions the applets share: the host's UTC clock, message texts made by a
// printf format, a point-in-rectangle test, the calendar checks of the date editors and
// the memory figures of the status windows.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/LocalTime.h"

namespace pallix::applets {

// Days per month: row 0 for common years, row 1 for leap years.
extern const int kMonthDays[2][12];

// The Gregorian rule.
bool IsLeapYear(int year);

// A moment in UTC: the whole seconds the callers reckon with, and the milliseconds past them.
struct UtcTime {
    platform::CalTime seconds = 0;
    int milliseconds = 0;
    operator platform::CalTime() const { return seconds; }
};

// The host's current UTC time, from the process clock's calendar.
UtcTime GetUtcNow();

// The text a formatted message shows, of any length; the window that shows it supplies
// the message box.
std::string FormattedMessageText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same from an argument list.
std::string FormattedText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Whether a whole-file write failed with error because its file could not be made (a
// missing or read-only folder, a name a folder holds), rather than while writing: the
// messages say "opening" for the one and "writing" for the other.
bool CouldNotCreateFile(int error);

// True when left <= x < right and top <= y < bottom.
bool IsPointInRect(int left, int top, int right, int bottom, int x, int y);

// 2 when the year lies outside 1900..2100, the month outside 1..12 or the day outside 1..31;
// else 1 when the day lies past the end of its month; else 0.
int ValidateDate(int year, int month, int day);

// The days of the month; 0 for a year outside 1900..2099 or a month outside 1..12.
int DaysInMonth(int year, int month);

// The status windows' memory figures, from the bits written since the data start and the
// free bits; integer divisions. A memory without free bits shows 0 % used, fewer than no
// bits used count as none, and more bits used than free leave none remaining.
struct MemoryUsage {
    std::int64_t percentUsed = 0;
    std::int64_t samplesTaken = 0;
    std::int64_t samplesRemaining = 0;
};
MemoryUsage UsageOf(std::int64_t usedBits, std::int64_t freeBits, int bitsPerSample);

}  // namespace pallix::applets
