// Nice tick steps for value and time axes, the ticks inside a range, ranges widened to
// whole steps, and axis label texts. Times are graph times: seconds since 1970-01-01
// 00:00 UTC as a double, read as local time; fractions of a second are allowed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallix {

// Every tick list stops short of this many ticks: a longer one is given as none.
inline constexpr double kMaxTicks = 200;

// Tick step of a value range at level 0 (fine), 1 or 2 (coarse).
double DecimalTickStep(double min, double max, int level);
// Label step of a value range, 5 to 12.5 intervals; also the rounding step.
double NiceStep(double min, double max);
// Tick step of a time range at level 0, 1 or 2; decimal steps under six seconds.
double TimeTickStep(double min, double max, int level);
double TimeLabelStep(double min, double max);

// The ticks at whole multiples of step inside [min, max]: their number, and the ticks
// themselves when out is given. None for a step that is not a positive number or that
// would give more than 200.
int ListDecimalTicks(double min, double max, double step, std::vector<double>* out = nullptr);
// The same for times: steps of a second and more fall on calendar boundaries unless
// custom, which counts them from min.
int ListTimeTicks(double min, double max, double step, std::vector<double>* out = nullptr,
                  bool custom = false);

// t moved down to a local calendar boundary of the step (a multiple of seconds, minutes,
// hours, days of the month, months or years); 0 when there is none.
double AlignTime(double t, double step);

// Widen a range outward to whole steps. A range with no step (equal ends, not a number)
// stays as it is.
void RoundValueRange(double& min, double& max);
void RoundTimeRange(double& min, double& max);

// The label patterns (strftime, with the '#' flag of platform/DateTimeFormat.h) that the
// graph window rebuilds from the user's date and time settings. Read and set on the
// window thread; a pattern handed out stays valid until that pattern is set again.
enum TimeLabelFormat : int {
    kLabelSeconds,
    kLabelMinutesSeconds,
    kLabelHoursMinutes,
    kLabelTime,
    kLabelMonthDay,
    kLabelDate,
    kLabelMonthYear,
    kLabelYear,
    kLabelFullDateTime,
    kLabelFormatCount,
};
void SetTimeLabelFormat(TimeLabelFormat which, const std::string& pattern);
const char* GetTimeLabelFormat(TimeLabelFormat which);
// Back to "%S", "%M:%S", "%H:%M", "%H:%M:%S", "%m/%d", "%m/%d/%y", "%m/%Y", "%Y" and
// "%m/%d/%y %H:%M:%S".
void ResetTimeLabelFormats();

// The pattern of the labels of a time range.
const char* LabelFormatForSpan(double min, double max);
// A label in local time; a seconds field carries the fraction of the second.
std::string FormatTimeLabel(double t, const char* pattern);
// The full date-time pattern of the whole seconds of t; with the fraction of the second.
std::string FormatFullTime(double t);
std::string FormatFullTimeFraction(double t);
// "%g" of v, its decimal point replaced by the decimal separator.
std::string FormatNumber(double v);

// whole = floor(t), fraction = t - whole in [0, 1).
void SplitSeconds(double t, std::int64_t& whole, double& fraction);
// Rounded half away from zero to a multiple of 1e-7 or 1e-5.
double Round7(double v);
double Round5(double v);

// The separator of every number on an axis; "." until the graph window sets the user's.
char GetAxisDecimalSeparator();
void SetAxisDecimalSeparator(char separator);

}  // namespace pallix
