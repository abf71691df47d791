/*
 * Converts intervals to and from half-seconds and writes them as text. An interval keeps its parts
 * as entered; GetHalfSeconds sums them, SplitHalfSeconds breaks a total into whole units, and
 * FormatParts prints the units a mask selects. The arrays compare intervals by that same total,
 * and the standard array fills itself from a fixed table.
 */
#include "devices/Interval.h"

#include <cmath>
#include <cstdint>

#include "platform/NumberText.h"

namespace pallix {

namespace {

// Half-seconds in each unit: 120, 7200 and 172800.
constexpr double kPerMinute = 60 * 2;
constexpr double kPerHour = 60 * 60 * 2;
constexpr double kPerDay = 24 * 60 * 60 * 2;

// Whole units as the interval texts give them.
std::string Whole(double value) {
    // Beyond 64 bits the conversion would be undefined; no real duration comes near.
    if (!(std::fabs(value) < 9.2e18)) return "0";
    // NaN never gets here, because the negated comparison above is true for it and gives "0".
    return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

// In half-seconds, ascending: 1 is 0.5 s and 64800 / 7200 is 9 h. Entries must fit 16 bits, so at
// most 65535.
constexpr std::uint16_t kStandardIntervals[] = {
    1,    2,     3,     4,     6,     8,     10,    12,    14,    16,    18,    20,   24,
    30,   32,    48,    60,    80,    96,    120,   180,   192,   240,   300,   360,  480,
    600,  720,   960,   1200,  1440,  1800,  1920,  2880,  3600,  4320,  4800,  6000, 7200,
    8640, 10800, 14400, 18000, 25200, 28800, 36000, 43200, 50400, 57600, 64800,
};

}  // namespace

// Arguments run from the smallest unit up, the reverse of SplitHalfSeconds and FormatParts. All
// are doubles, so a mix-up still compiles.
CInterval::CInterval(double halfSeconds, double seconds, double minutes, double hours,
                     double days) {
    Set(halfSeconds, seconds, minutes, hours, days);
}

void CInterval::Set(double halfSeconds, double seconds, double minutes, double hours, double days) {
    halfSeconds_ = halfSeconds;
    seconds_ = seconds;
    minutes_ = minutes;
    hours_ = hours;
    days_ = days;
}

double CInterval::GetHalfSeconds() const {
    return days_ * kPerDay + hours_ * kPerHour + minutes_ * kPerMinute + seconds_ * 2 +
           halfSeconds_;
}

// Each unit is taken from what the larger ones left, so the order matters. 180123 gives 1 day
// (rest 7323), 1 hour (rest 123), 1 minute (rest 3), 1 second and 1 half-second. Any fraction of a
// half-second is dropped.
void CInterval::SplitHalfSeconds(double total, double& days, double& hours, double& minutes,
                                 double& seconds, double& halfSecond) {
    days = std::trunc(total / 2 / 60 / 60 / 24);
    double rest = total - days * kPerDay;
    hours = std::trunc(rest / 2 / 60 / 60);
    rest -= hours * kPerHour;
    minutes = std::trunc(rest / 2 / 60);
    rest -= minutes * kPerMinute;
    seconds = std::trunc(rest / 2);
    halfSecond = std::trunc(rest - seconds * 2);
}

// A unit outside the mask is left out, not carried into a smaller one: 1 day 2 hours with kHours
// alone gives "2 Hrs". kHalfSeconds adds seconds only together with kSeconds.
std::string CInterval::FormatParts(double days, double hours, double minutes, double seconds,
                                   double halfSecond, unsigned mask) {
    std::string text;
    if ((mask & kDays) && days >= 1) text += Whole(days) + " Days, ";
    if ((mask & kHours) && hours >= 1) text += Whole(hours) + " Hrs, ";
    if ((mask & kMinutes) && minutes >= 1) text += Whole(minutes) + " Mins, ";
    if (mask & kSeconds) {
        if (mask & kHalfSeconds) {
            if (seconds >= 1)
                text += platform::FixedText(seconds + (halfSecond >= 1 ? halfSecond / 2 : 0), 1) +
                        " Secs, ";
            else if (halfSecond >= 1)
                text += platform::FixedText(halfSecond / 2, 1) + " Secs, ";
        } else if (seconds >= 1) {
            text += Whole(seconds) + " Secs, ";
        }
    }
    // Every part ends in ", ", so the last two characters are cut off. Empty text means no
    // selected unit reached 1, which also happens to 45 s under kDurationMask.
    if (!text.empty()) return text.substr(0, text.size() - 2);
    return (mask & kHalfSeconds) ? "0.0 Secs (0.0 Secs)" : "0 Secs (0 Secs)";
}

std::string CInterval::Format(unsigned mask) const { return FormatScaled(1, mask); }

// The total is scaled before it is split, so units carry: 30 s times 4 is 240 half-seconds, "2
// Mins".
std::string CInterval::FormatScaled(double factor, unsigned mask) const {
    double days, hours, minutes, seconds, half;
    SplitHalfSeconds(GetHalfSeconds() * factor, days, hours, minutes, seconds, half);
    return FormatParts(days, hours, minutes, seconds, half, mask);
}

// 30 s with factor 1000, kComboMask and kDurationMask gives "30.0 Secs  (8 Hrs, 20 Mins)".
std::string CInterval::FormatText(double factor, unsigned mask, unsigned scaledMask) const {
    return Format(mask) + "  (" + FormatScaled(factor, scaledMask) + ")";
}

int CIntervalArray::Add(const CInterval& interval) {
    intervals_.push_back(interval);
    return GetSize() - 1;
}

// Later elements move down by one, so indices held for them go stale.
bool CIntervalArray::RemoveAt(int index) {
    if (index < 0 || index >= GetSize()) return false;
    intervals_.erase(intervals_.begin() + index);
    return true;
}

CInterval CIntervalArray::GetAt(int index) const {
    if (index < 0 || index >= GetSize()) return {};
    return intervals_[static_cast<std::size_t>(index)];
}

// Compares totals, so 60 seconds matches 1 minute. The equality is exact; fractional parts may
// miss through rounding.
int CIntervalArray::FindIndex(const CInterval& interval) const {
    const double total = interval.GetHalfSeconds();
    for (int i = 0; i < GetSize(); ++i)
        if (intervals_[static_cast<std::size_t>(i)].GetHalfSeconds() == total) return i;
    return -1;
}

// Indices follow the table: 0 is 0.5 s, and FindIndex for one minute (120) gives 19.
CStdIntervalArray::CStdIntervalArray() {
    for (const std::uint16_t halfSeconds : kStandardIntervals)
        Add(CInterval(halfSeconds, 0, 0, 0, 0));
}

}  // namespace pallix
