/*
 * Merges the time-ordered points of several series into rows without storing a table. A map holds
 * the next unread point of each series; the row's time is the earliest of those points, and a step
 * forward moves on the series that have a point at that time. The readers by row number first seek
 * a map to the row, then look under its indexes. One map read in ascending rows therefore makes a
 * single pass, while the forms without a map walk from the start at each call.
 */
#include "graph/LSeriesGroup.h"

#include <atomic>
#include <cmath>

#include "graph/LGSeries.h"

namespace pallix {

namespace {

// Times that are not numbers come first and equal each other, so that a walk over them
// still moves on.
bool Earlier(double a, double b) {
    if (std::isnan(a)) return !std::isnan(b);
    return !std::isnan(b) && a < b;
}

// NaN is unequal to itself, so without the second test NextRow would find a NaN row time, advance
// no series and keep GetRowCount looping forever.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

LSeriesGroup::LSeriesGroup() {
    static std::atomic<std::uint64_t> lastSerial{0};
    serial_ = ++lastSerial;
}

void LSeriesMap::Reset() {
    rowCounter_ = 0;
    for (auto& index : indexes_) index = 0;
}

void LSeriesGroup::Fit(LSeriesMap& map) const {
    if (map.indexes_.size() != series_.size()) map = MakeMap();
}

void LSeriesGroup::DeleteAllSeries() {
    for (LGSeries* series : series_) delete series;
    series_.clear();
}

const char* LSeriesGroup::SetName(const char* name) {
    name_ = LString(name ? name : "");
    return name_;
}

LGSeries* LSeriesGroup::GetSeries(int i) const {
    if (i < 0 || i >= GetCount()) return nullptr;
    return series_[static_cast<std::size_t>(i)];
}

bool LSeriesGroup::RowTime(const LSeriesMap& map, double& time) const {
    bool found = false;
    for (std::size_t s = 0; s < series_.size() && s < map.indexes_.size(); ++s) {
        const std::int32_t i = map.indexes_[s];
        // A series whose points are used up takes no further part in the walk.
        if (i >= series_[s]->GetPointCount()) continue;
        const double t = series_[s]->GetTime(i);
        // The found test comes first, so the caller's time is not read before it is set.
        if (!found || Earlier(t, time)) time = t;
        found = true;
    }
    return found;
}

bool LSeriesGroup::NextRow(LSeriesMap& map) {
    Fit(map);
    double t = 0;
    if (!RowTime(map, t)) return false;
    for (std::size_t s = 0; s < series_.size(); ++s) {
        std::int32_t& i = map.indexes_[s];
        // Series with times 1, 3 and 1, 2 share row 0, so the indexes go from 0, 0 to 1, 1, then
        // to 1, 2 and 2, 2: three rows for four points.
        if (i < series_[s]->GetPointCount() && Same(series_[s]->GetTime(i), t)) ++i;
    }
    ++map.rowCounter_;
    return true;
}

bool LSeriesGroup::PrevRowTime(const LSeriesMap& map, double& time) const {
    bool found = false;
    for (std::size_t s = 0; s < series_.size() && s < map.indexes_.size(); ++s) {
        const std::int32_t i = map.indexes_[s];
        // The index names the next point, so the last one passed is at i - 1 and a series at 0 has
        // none.
        if (i <= 0 || i > series_[s]->GetPointCount()) continue;
        const double t = series_[s]->GetTime(i - 1);
        if (!found || Earlier(time, t)) time = t;
        found = true;
    }
    return found;
}

bool LSeriesGroup::PrevRow(LSeriesMap& map) {
    Fit(map);
    double t = 0;
    if (!PrevRowTime(map, t)) return false;
    for (std::size_t s = 0; s < series_.size(); ++s) {
        std::int32_t& i = map.indexes_[s];
        // Undoes one NextRow: from indexes 1, 2 in that example the latest passed time is 2, so
        // only the second series steps back.
        if (i > 0 && i <= series_[s]->GetPointCount() && Same(series_[s]->GetTime(i - 1), t)) --i;
    }
    --map.rowCounter_;
    return true;
}

void LSeriesGroup::SeekRow(std::int32_t row, LSeriesMap& map) {
    Fit(map);
    if (row < map.rowCounter_) map.Reset();
    // Past the end the walk stops with the counter at the row count, so callers compare the
    // counter with the row they asked for.
    while (map.rowCounter_ < row && NextRow(map)) {
    }
}

std::int32_t LSeriesGroup::GetRowCount() {
    LSeriesMap map = MakeMap();
    while (NextRow(map)) {
    }
    rowCount_ = map.rowCounter_;
    return rowCount_;
}

double LSeriesGroup::GetRowTime(std::int32_t row) {
    LSeriesMap map = MakeMap();
    return GetRowTimeAt(row, map);
}

double LSeriesGroup::GetRowTimeAt(std::int32_t row, LSeriesMap& map) {
    SeekRow(row, map);
    double t = 0;
    // With three rows, row 3 is reached but has no time, and row 5 leaves the counter at 3; both
    // give kNoRow, as does a negative row.
    if (map.rowCounter_ != row || !RowTime(map, t)) return kNoRow;
    return t;
}

bool LSeriesGroup::FindRowAtTime(double time, std::int32_t& row) {
    const std::int32_t count = GetRowCount();
    LSeriesMap map = MakeMap();
    for (std::int32_t r = 0; r < count; ++r) {
        if (GetRowTimeAt(r, map) == time) {
            row = r;
            return true;
        }
    }
    return false;
}

double LSeriesGroup::GetRowValue(std::int32_t row, int series, int channel) {
    LSeriesMap map = MakeMap();
    return GetRowValueAt(row, series, channel, map);
}

double LSeriesGroup::GetRowValueAt(std::int32_t row, int series, int channel, LSeriesMap& map) {
    SeekRow(row, map);
    double t = 0;
    if (map.rowCounter_ != row || !RowTime(map, t)) return kPastLastRow;
    const LGSeries* s = GetSeries(series);
    if (!s || channel < 0 || channel >= s->GetChannelCount()) return kNoPoint;
    // The index is in range because GetSeries accepted the number and SeekRow fitted the map to
    // the group.
    const std::int32_t i = map.indexes_[static_cast<std::size_t>(series)];
    if (i >= s->GetPointCount() || !Same(s->GetTime(i), t)) return kNoPoint;
    return s->GetValue(i, channel);
}

bool LSeriesGroup::HasValueAt(std::int32_t row, int series, LSeriesMap& map) {
    SeekRow(row, map);
    double t = 0;
    // This test comes before the series number is checked, so past the last row the answer is true
    // for any number; GetRowValueAt gives kPastLastRow there.
    if (!RowTime(map, t)) return true;
    const LGSeries* s = GetSeries(series);
    if (!s) return false;
    const std::int32_t i = map.indexes_[static_cast<std::size_t>(series)];
    return i < s->GetPointCount() && Same(s->GetTime(i), t);
}

bool LSeriesGroup::HasValue(std::int32_t row, int series) {
    LSeriesMap map = MakeMap();
    return HasValueAt(row, series, map);
}

}  // namespace pallix
