/*
 * Expands strftime-like patterns with fixed English names, whatever the locale. FormatDateTime
 * copies plain text and hands each conversion letter to Convert, with a flag for a '#' before it.
 * Convert appends the field to the output, going back through FormatDateTime for the composite
 * forms.
 */
#include "platform/DateTimeFormat.h"

#include <cstdio>

namespace pallix::platform {

namespace {

constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// Pads with zeros to the width, or strips them for the '#' forms: 5 gives "05" or "5".
std::string Number(long value, int width, bool dropZeros) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld", width, value);
    std::string out = text;
    if (dropZeros) {
        std::size_t first = out.find_first_not_of('0');
        // All zeros: the last one stays, so "00" becomes "0" and not an empty text.
        if (first == std::string::npos) first = out.size() - 1;
        out.erase(0, first);
    }
    return out;
}

std::string Name(const char* const* names, int count, int index, bool abbreviated) {
    // The index comes straight from the caller's tm, so a field out of range prints "?" instead of
    // reading past the table.
    if (index < 0 || index >= count) return "?";
    std::string name = names[index];
    return abbreviated ? name.substr(0, 3) : name;
}

int Hour12(int hour) {
    // Hours 0 and 12 both read 12; 13 reads 1.
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

void Convert(std::string& out, const std::tm& tm, char conversion, bool alt) {
    switch (conversion) {
        case 'a':
            out += Name(kDays, 7, tm.tm_wday, true);
            break;
        case 'A':
            out += Name(kDays, 7, tm.tm_wday, false);
            break;
        case 'b':
            out += Name(kMonths, 12, tm.tm_mon, true);
            break;
        case 'B':
            out += Name(kMonths, 12, tm.tm_mon, false);
            break;
        case 'c':
            // The composite patterns hold no composite conversion themselves, so the recursion
            // ends one level down.
            out += alt ? FormatDateTime(tm, "%A, %B %#d, %Y %H:%M:%S")
                       : FormatDateTime(tm, "%m/%d/%y %H:%M:%S");
            break;
        case 'x':
            out += alt ? FormatDateTime(tm, "%A, %B %#d, %Y") : FormatDateTime(tm, "%m/%d/%y");
            break;
        case 'X':
            out += FormatDateTime(tm, "%H:%M:%S");
            break;
        case 'd':
            out += Number(tm.tm_mday, 2, alt);
            break;
        case 'H':
            out += Number(tm.tm_hour, 2, alt);
            break;
        case 'I':
            out += Number(Hour12(tm.tm_hour), 2, alt);
            break;
        case 'j':
            out += Number(tm.tm_yday + 1, 3, alt);
            break;
        case 'm':
            out += Number(tm.tm_mon + 1, 2, alt);
            break;
        case 'M':
            out += Number(tm.tm_min, 2, alt);
            break;
        case 'p':
            out += tm.tm_hour < 12 ? "AM" : "PM";
            break;
        case 'S':
            out += Number(tm.tm_sec, 2, alt);
            break;
        case 'U':
            // Weeks start on Sunday, and days before the year's first Sunday are week 0: a 1
            // January on Sunday gives 7 / 7 = 1, on Monday 6 / 7 = 0.
            out += Number((tm.tm_yday + 7 - tm.tm_wday) / 7, 2, alt);
            break;
        case 'w':
            out += Number(tm.tm_wday, 1, alt);
            break;
        case 'W':
            // The same with weeks from Monday: (tm_wday + 6) % 7 makes Monday 0 and Sunday 6.
            out += Number((tm.tm_yday + 7 - (tm.tm_wday + 6) % 7) / 7, 2, alt);
            break;
        case 'y':
            out += Number((tm.tm_year + 1900) % 100, 2, alt);
            break;
        case 'Y':
            out += Number(tm.tm_year + 1900L, 4, alt);
            break;
        case 'z':
        case 'Z':
            // A tm without a zone name, such as one from OleDaysToFields, adds nothing.
            if (tm.tm_zone) out += tm.tm_zone;
            break;
        case '%':
            out += '%';
            break;
        // An unknown conversion vanishes from the output, its '%' included.
        default:
            break;
    }
}

}  // namespace

std::string FormatDateTime(const std::tm& tm, std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // A pattern that ends in "%" or "%#" stops here, and the unfinished conversion is dropped.
        if (++i >= format.size()) break;
        bool alt = false;
        if (format[i] == '#') {
            alt = true;
            if (++i >= format.size()) break;
        }
        Convert(out, tm, format[i], alt);
    }
    return out;
}

}  // namespace pallix::platform
