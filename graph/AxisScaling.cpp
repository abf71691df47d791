/*
 * Chooses tick steps for number and time axes, lists the ticks, widens ranges to round ends and
 * writes the labels. A span first picks a step, from powers of ten or from a table of calendar
 * steps; the listing functions then walk the range with it. Time steps of a second or more are
 * moved onto local calendar boundaries by one alignment function, which answers 0 when it cannot
 * align, and its callers test for that. Label patterns and the decimal separator are shared by the
 * whole program; only the separator is atomic.
 */
#include "graph/AxisScaling.h"

#include <array>
#include <atomic>
#include <cmath>
#include <ctime>

#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"
#include "platform/NumberText.h"

namespace pallix {

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;
// A month step is 31 days and a year step 366.
constexpr double kMonth = 2678400;
constexpr double kYear = 31622400;
// Equal to the last entry of kTimeSteps, a thousand year steps; AlignTime refuses longer ones.
constexpr double kLongestAlignedStep = 31622400000;

// Must stay ascending, since TimeStepIndex searches from the end. The fine and coarse tables are
// matched to it by index, so an entry added here shifts them too.
constexpr std::array<double, 39> kTimeSteps = {
    1e-10,     1e-9,      1e-8,       1e-7,       1e-6,       1e-5,        1e-4,
    1e-3,      1e-2,      1e-1,       1,          2,          5,           10,
    20,        60,        120,        300,        600,        1200,        3600,
    7200,      21600,     43200,      86400,      172800,     432000,      864000,
    2678400,   5356800,   16070400,   31622400,   63244800,   158112000,   316224000,
    632448000, 1581120000, 3162240000, 31622400000,
};

// Fine and coarse steps by the table index found, less 10 (1 to 28).
constexpr std::array<double, 29> kFineTimeSteps = {
    0,        1,        1,        1,         1,         5,         60,       60,
    60,       60,       300,      3600,      3600,      3600,      43200,    86400,
    86400,    86400,    432000,   2678400,   2678400,   2678400,   31622400, 31622400,
    31622400, 158112000, 158112000, 316224000, 3162240000,
};
constexpr std::array<double, 29> kCoarseTimeSteps = {
    0,          60,         60,         60,         60,         3600,       3600,
    3600,       3600,       3600,       86400,      86400,      86400,      86400,
    2678400,    2678400,    2678400,    2678400,    31622400,   31622400,   31622400,
    3162240000, 3162240000, 3162240000, 3162240000, 3162240000, 3162240000, 31622400000,
    31622400000,
};

std::atomic<char> decimalSeparator{'.'};

constexpr std::array<const char*, kLabelFormatCount> kDefaultLabelFormats = {
    "%S", "%M:%S", "%H:%M", "%H:%M:%S", "%m/%d", "%m/%d/%y", "%m/%Y", "%Y", "%m/%d/%y %H:%M:%S",
};

// Filled with the defaults on the first call. Callers get the shared array itself, so a change
// shows in every later label.
std::array<std::string, kLabelFormatCount>& LabelFormats() {
    static std::array<std::string, kLabelFormatCount> formats = [] {
        std::array<std::string, kLabelFormatCount> f;
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = kDefaultLabelFormats[i];
        return f;
    }();
    return formats;
}

// The pointer leads into the shared string and holds only until that pattern is set or reset.
const char* Label(TimeLabelFormat which) { return LabelFormats()[which].c_str(); }

bool UsableStep(double step) { return std::isfinite(step) && step > 0; }

// The largest table step that a span holds three times; -1 under six seconds.
int TimeStepIndex(double min, double max) {
    // Searching down from the longest step makes the first hit the largest. A day holds 43200 only
    // twice, so it gets 21600; an hour holds 1200 exactly three times. Stopping at 11 keeps the
    // index less 10 at 1 or more for the other tables.
    for (int i = 38; i >= 11; --i)
        if ((max - min) / kTimeSteps[static_cast<std::size_t>(i)] >= 3) return i;
    return -1;
}

// Too many ticks, or a step that never gets anywhere.
bool TooManyTicks(double min, double max, double step) {
    return !UsableStep(step) || !std::isfinite(min) || !std::isfinite(max) ||
           (max - min) / step > kMaxTicks;
}

// A fraction of a second to five places without trailing zeros, "0.25"; never in
// exponent form, which a label cannot carry.
std::string Fraction(double fraction) {
    // The leading "0" goes as well: 0.25 is written "0.25000", cut to ".25000" and trimmed to
    // ".25".
    std::string digits = platform::FixedText(fraction, 5).substr(1);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits;
}

std::string WithSeparator(std::string text) {
    const char separator = GetAxisDecimalSeparator();
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

// A time that has no local calendar fields gives an empty label.
std::string Strftime(std::int64_t whole, const std::string& pattern) {
    std::tm tm{};
    if (!platform::ToLocal(whole, tm)) return {};
    return platform::FormatDateTime(tm, pattern);
}

// n units, at least one, as the field arithmetic counts them.
int Units(double step, double unit) {
    return static_cast<int>(std::max(1.0, std::floor(step / unit)));
}

// Rounds down below zero too, which plain integer division would not: -3 by tens gives -10, not 0.
// Years before 1900 are negative in tm_year.
int FloorTo(int value, int n) {
    return n * static_cast<int>(std::floor(static_cast<double>(value) / n));
}

}  // namespace

char GetAxisDecimalSeparator() { return decimalSeparator.load(); }
void SetAxisDecimalSeparator(char separator) { decimalSeparator.store(separator); }

// For a span of 50 the levels 0, 1 and 2 give steps of 1, 10 and 100. An empty span gives 0 and a
// reversed one NaN, both of which UsableStep turns away.
double DecimalTickStep(double min, double max, int level) {
    const double k = level == 0 ? 0.1 : level == 1 ? 1 : 10;
    return std::pow(10.0, std::floor(std::log10(k * (max - min))));
}

// Picks 1, 2 or 5 times a power of ten so that a span holds at least about five steps: 70 gives
// 10, 30 gives 5 and 12 gives 2. An empty span gives 0, so callers must check the result.
double NiceStep(double min, double max) {
    const double d = max - min;
    const double r = std::pow(10.0, std::floor(std::log10(d)));
    const double q = d / r;
    if (q >= 5) {
        if (q <= 10) return r;
        return d / (2 * r) <= 10 ? 2 * r : 5 * r;
    }
    return d / (r / 2) >= 5 ? r / 2 : r / 5;
}

// A span of one day finds 21600 in the table, so its ticks come every hour at level 0, every six
// hours at level 1 and every day at level 2. Spans under six seconds use decimal steps.
double TimeTickStep(double min, double max, int level) {
    const int i = TimeStepIndex(min, max);
    if (i < 0) return DecimalTickStep(min, max, level);
    const auto d = static_cast<std::size_t>(i - 10);
    switch (level) {
        case 0:
            return kFineTimeSteps[d];
        case 1:
            return kTimeSteps[static_cast<std::size_t>(i)];
        case 2:
            return kCoarseTimeSteps[d];
        default:
            return 0;
    }
}

// From six seconds up this equals the level 1 step of TimeTickStep. Shorter spans differ: 3
// seconds give 0.5 here but 1 there.
double TimeLabelStep(double min, double max) {
    const int i = TimeStepIndex(min, max);
    return i < 0 ? NiceStep(min, max) : kTimeSteps[static_cast<std::size_t>(i)];
}

namespace {

// Ticks from start on in whole steps up to max, each rounded as the axis keeps them.
int WalkSteps(double start, double min, double max, double step, double (*round)(double),
              std::vector<double>* out) {
    // A start floored to a multiple of the step can lie up to one step under min, so it is moved
    // up once.
    double v = round(start);
    if (v < min) v += step;
    if (v < min) return 0;
    int count = 0;
    for (;; v += step) {
        v = round(v);
        if (v > max) break;
        if (out) out->push_back(v);
        ++count;
    }
    return count;
}

}  // namespace

// Returns the number of ticks; out may be null when only the count is wanted. From 3 to 21 by 5
// the walk starts at 0, moves to 5 and lists 5, 10, 15 and 20.
int ListDecimalTicks(double min, double max, double step, std::vector<double>* out) {
    if (out) out->clear();
    if (TooManyTicks(min, max, step)) return 0;
    return WalkSteps(step * std::floor(min / step), min, max, step, Round7, out);
}

// With custom set, ticks start at min itself and keep equal distances; otherwise they sit on
// calendar boundaries.
int ListTimeTicks(double min, double max, double step, std::vector<double>* out, bool custom) {
    if (out) out->clear();
    if (TooManyTicks(min, max, step)) return 0;
    if (step < 1)
        return WalkSteps(custom ? min : step * std::floor(min / step), min, max, step, Round5, out);
    int count = 0;
    double v = custom ? min : AlignTime(min, step);
    // The small allowance keeps a tick that lies on max when max is a hair below it.
    const double limit = max + 0.0001;
    if (v == 0) return 0;
    for (;;) {
        v = Round5(v);
        if (v > limit) break;
        // The aligned start usually lies before min; it is walked over but not listed.
        if (min <= v) {
            if (out) out->push_back(v);
            ++count;
        }
        double next = v + step;
        if (!custom) {
            // Aligning after each step evens out unequal months: 1 February plus 31 days lands in
            // early March and is drawn back to 1 March.
            next = AlignTime(v + step, step);
            if (next == 0) break;
            // A boundary that does not lie ahead (a clock turned back) is stepped over.
            if (next <= v) next = v + step;
        }
        v = next;
    }
    return count;
}

// Returns the local calendar boundary at or before t for dates from 1970 on, or 0 when the step or
// time cannot be used. Fields smaller than the step's unit are cleared, then the unit's own field
// is rounded down: 14:47:20 with a step of 1200 becomes 14:40:00.
double AlignTime(double t, double step) {
    if (!(step >= 1) || step > kLongestAlignedStep || !std::isfinite(t)) return 0;
    std::int64_t whole;
    double fraction;
    SplitSeconds(t, whole, fraction);
    std::tm tm{};
    if (!platform::ToLocal(whole, tm)) return 0;
    if (step > kMinute) tm.tm_sec = 0;
    if (step > kHour) tm.tm_min = 0;
    if (step > kDay) tm.tm_hour = 0;
    if (step > kMonth) tm.tm_mday = 1;
    if (step > kYear) tm.tm_mon = 0;
    // Days count from 1, so they are shifted to 0 and back: a five-day step puts the 17th on the
    // 16th. Years count from 1900: a ten-year step takes 2024, held as 124, to 120, which is 2020.
    if (step <= kMinute)
        tm.tm_sec = FloorTo(tm.tm_sec, Units(step, 1));
    else if (step <= kHour)
        tm.tm_min = FloorTo(tm.tm_min, Units(step, kMinute));
    else if (step <= kDay)
        tm.tm_hour = FloorTo(tm.tm_hour, Units(step, kHour));
    else if (step <= kMonth)
        tm.tm_mday = FloorTo(tm.tm_mday - 1, Units(step, kDay)) + 1;
    else if (step <= kYear)
        tm.tm_mon = FloorTo(tm.tm_mon, Units(step, kMonth));
    else
        tm.tm_year = FloorTo(tm.tm_year, Units(step, kYear));
    // A thousand-year step takes 2024 down to 1900, and this raises it to 1970. For a t before
    // 1970 the boundary therefore lies after t.
    if (tm.tm_year < 70) tm.tm_year = 70;
    // The boundary's own daylight state, not that of t: a year step from July lands on
    // 1 January, in standard time.
    tm.tm_isdst = -1;
    const std::int64_t aligned = platform::FromLocal(tm);
    return aligned == -1 ? 0 : static_cast<double>(aligned);
}

// Widens 3 to 47, whose step is 5, to 0 to 50. Equal or non-finite ends stay as they are.
void RoundValueRange(double& min, double& max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    const double s = NiceStep(min, max);
    if (!UsableStep(s)) return;
    // A product can round an ulp inside the data it was widened for, which would hide a
    // point that lies on the end; the data's own end then stands.
    min = std::min(min, s * std::floor(min / s));
    max = std::max(max, s * std::ceil(max / s));
}

void RoundTimeRange(double& min, double& max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    const double s = TimeLabelStep(min, max);
    if (!UsableStep(s)) return;
    if (s < 1) {
        min = s * std::floor(min / s);
        max = s * std::ceil(max / s);
        return;
    }
    const double low = AlignTime(min, s);
    // Adding a step first moves max past a boundary it already lies on: 12:00 with a six-hour step
    // becomes 18:00. The branch for steps under a second leaves such a max in place.
    const double high = AlignTime(max + s, s);
    // An end that could not be aligned keeps its value.
    if (low != 0) min = low;
    if (high != 0) max = high;
}

void SetTimeLabelFormat(TimeLabelFormat which, const std::string& pattern) {
    if (which >= 0 && which < kLabelFormatCount) LabelFormats()[which] = pattern;
}

const char* GetTimeLabelFormat(TimeLabelFormat which) {
    return which >= 0 && which < kLabelFormatCount ? Label(which) : "";
}

void ResetTimeLabelFormats() {
    for (int i = 0; i < kLabelFormatCount; ++i)
        LabelFormats()[i] = kDefaultLabelFormats[static_cast<std::size_t>(i)];
}

// The limits lie a little above round spans, so exactly one hour, 3600 against 3660, still gets
// minutes and seconds.
const char* LabelFormatForSpan(double min, double max) {
    const double d = max - min;
    if (d > 11 * kYear) return Label(kLabelYear);
    if (d > 11 * kMonth) return Label(kLabelMonthYear);
    if (d > 32 * kDay) return Label(kLabelDate);
    if (d > 3 * kDay) return Label(kLabelMonthDay);
    if (d > 61 * kMinute) return Label(kLabelTime);
    if (d > 61) return Label(kLabelMinutesSeconds);
    return Label(kLabelSeconds);
}

// The fraction is put straight after the last capital S of the pattern, so "%S" at 5.25 seconds
// becomes "%S.25" and reads "05.25". A pattern without an S shows no fraction.
std::string FormatTimeLabel(double t, const char* pattern) {
    std::int64_t whole;
    double fraction;
    SplitSeconds(t, whole, fraction);
    std::string format = pattern;
    const std::size_t s = format.rfind('S');
    if (s != std::string::npos) {
        double shown = Round5(fraction);
        // A fraction that rounds up to the next second is that second.
        if (shown >= 1) {
            // Raised before the calendar fields are worked out, so the carry reaches minutes,
            // hours and the date.
            ++whole;
            shown = 0;
        }
        std::string rest = format.substr(s + 1);
        format.resize(s + 1);
        if (shown != 0) {
            // ".25": the digits of the fraction after its leading "0".
            std::string digits = WithSeparator(Fraction(shown));
            // The separator goes into a strftime pattern.
            if (digits.front() == '%') digits.insert(0, 1, '%');
            format += digits;
        }
        format += rest;
    }
    return Strftime(whole, format);
}

// The fraction is cut off, not rounded: 10.75 seconds shows as 10, while FormatFullTimeFraction
// shows 10.75.
std::string FormatFullTime(double t) {
    std::int64_t whole;
    double fraction;
    SplitSeconds(t, whole, fraction);
    return Strftime(whole, Label(kLabelFullDateTime));
}

std::string FormatFullTimeFraction(double t) {
    return FormatTimeLabel(t, Label(kLabelFullDateTime));
}

std::string FormatNumber(double v) { return WithSeparator(platform::GeneralText(v)); }

void SplitSeconds(double t, std::int64_t& whole, double& fraction) {
    // Rounding down keeps the fraction from being negative before 1970 too: -0.25 splits into -1
    // and 0.75. The negated test below also catches NaN, for which every comparison is false.
    const double floor = std::floor(t);
    // Beyond 64 bits there is no calendar time; such a time has no local fields either.
    if (!(std::fabs(floor) < 9.2e18)) {
        whole = 0;
        fraction = 0;
        return;
    }
    whole = static_cast<std::int64_t>(floor);
    fraction = t - floor;
}

double Round7(double v) { return std::round(v * 1e7) / 1e7; }
// A time near 1.7e9 becomes 1.7e14 here, well inside the whole numbers a double holds exactly, so
// five places survive.
double Round5(double v) { return std::round(v * 1e5) / 1e5; }

}  // namespace pallix
