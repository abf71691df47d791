// Series derived from another one interval by interval (the graph window's Filter Series):
// the interval units, the statistics that can be taken and the texts each one names the new
// series with. The derived series itself is built by an LGSeries constructor.
#pragma once

#include <cstdint>
#include <string>

namespace pallix {

// Units of the interval, in the order of the dialog's buttons.
enum FilterUnit : int {
    kFilterDays = 0,
    kFilterHours = 1,
    kFilterMinutes = 2,
    kFilterSeconds = 3,
};

// The statistic taken over each interval, in the order of the dialog's buttons. Closed is
// the non-zero state of a two-state series, open the zero state.
enum FilterKind : int {
    kFilterMaximum = 0,
    kFilterMinimum = 1,
    kFilterAverage = 2,
    kFilterPercentClosed = 3,
    kFilterPercentOpen = 4,
    kFilterSecondsClosed = 5,
    kFilterSecondsOpen = 6,
    kFilterChanges = 7,
    kFilterOpens = 8,
    kFilterCloses = 9,
    kFilterEventSum = 10,
    kFilterEventCount = 11,
};
constexpr int kFilterKindCount = 12;

// A filter spanning more intervals than this is refused.
constexpr double kMaxFilterIntervals = 100000;
// Beyond this many points a derived series is left empty rather than exhaust memory; the
// dialog never gets near it.
constexpr std::int64_t kMaxDerivedPoints = 10'000'000;

struct FilterKindTexts {
    const char* choice;      // the dialog's button
    const char* type;        // "Type" of the description; a format, "%%" prints "%"
    const char* nameFormat;  // "%s" is the source's name
    const char* axisTitle;   // null: the source's value axis
};

// The texts of a kind; those of kind 0 for a kind out of range.
const FilterKindTexts& GetFilterKindTexts(int kind);
// Seconds in count units; 0 for an unknown unit.
double FilterIntervalSeconds(int unit, int count);
// A name or type format of the kind table filled in: "%s" the text, "%%" a "%".
std::string FormatFilterText(const char* format, const char* text);

}  // namespace pallix
