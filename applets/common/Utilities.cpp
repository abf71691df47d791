/*
 * Stateless helpers for clock time, formatted text, date checks and memory figures. Out-of-range
 * input yields a code or a zero instead of an exception.
 */
#include "applets/common/Utilities.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/Clock.h"

namespace pallix::applets {

const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

UtcTime GetUtcNow() {
    const std::int64_t ms = platform::CurrentClock().CalendarNowMs();
    // Rounds down, also before the epoch, so the milliseconds stay within 0..999: -1 ms becomes
    // second -1 and 999 ms.
    const std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    return {seconds, static_cast<int>(ms - seconds * 1000)};
}

std::string FormattedText(const char* format, va_list args) {
    // Measuring uses up an argument list, so it works on a copy and leaves args for the second
    // pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // The string's own terminator takes the formatter's closing zero.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}

std::string FormattedMessageText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormattedText(format, args);
    va_end(args);
    return text;
}

bool CouldNotCreateFile(int error) {
    return error == ENOENT || error == EACCES || error == EROFS || error == EISDIR ||
           error == ENOTDIR;
}

bool IsPointInRect(int left, int top, int right, int bottom, int x, int y) {
    return left <= x && x < right && top <= y && y < bottom;
}

int ValidateDate(int year, int month, int day) {
    if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31) return 2;
    // 29 February 2023 gives 1, in 2024 it gives 0.
    return day > kMonthDays[IsLeapYear(year)][month - 1] ? 1 : 0;
}

int DaysInMonth(int year, int month) {
    if (year < 1900 || year > 2099 || month < 1 || month > 12) return 0;
    return kMonthDays[IsLeapYear(year)][month - 1];
}

MemoryUsage UsageOf(std::int64_t usedBits, std::int64_t freeBits, int bitsPerSample) {
    // A write pointer below the data start (a logger never launched) has written nothing.
    usedBits = std::max<std::int64_t>(usedBits, 0);
    MemoryUsage usage;
    // freeBits is the whole capacity, not what is left. With 1000 bits used of 4000 and 12 bits
    // per sample: 25 %, 83 samples taken, 250 remaining. More used than free gives over 100 %.
    usage.percentUsed = freeBits > 0 ? usedBits * 100 / freeBits : 0;
    if (bitsPerSample > 0) {
        usage.samplesTaken = usedBits / bitsPerSample;
        usage.samplesRemaining = std::max<std::int64_t>(freeBits - usedBits, 0) / bitsPerSample;
    }
    return usage;
}

}  // namespace pallix::applets
