// A named list of series walked row by row over their merged time line: each row is one
// distinct time of any series, in ascending order, and a series has a value in a row
// when one of its points lies at exactly that time. Exports and the details panel read
// series through it; a map is the cursor of one walk.
#pragma once

#include <cstdint>
#include <vector>

#include "datamodel/LString.h"

namespace pallix {

class LGSeries;

class LSeriesMap {
  public:
    explicit LSeriesMap(std::uint16_t seriesCount = 0) : indexes_(seriesCount, 0) {}

    std::int32_t GetRow() const { return rowCounter_; }
    void Reset();

  private:
    friend class LSeriesGroup;

    std::int32_t rowCounter_ = 0;
    // The current point of each series.
    std::vector<std::int32_t> indexes_;
};

class LSeriesGroup {
  public:
    // What the value and time readers give when there is nothing to give.
    static constexpr double kNoPoint = -1.0;
    static constexpr double kPastLastRow = -2.0;
    static constexpr double kNoRow = -3.0;

    LSeriesGroup();
    virtual ~LSeriesGroup() = default;
    LSeriesGroup(const LSeriesGroup&) = delete;
    LSeriesGroup& operator=(const LSeriesGroup&) = delete;

    // The group owns no series unless told to delete them.
    virtual void DeleteAllSeries();
    virtual const char* GetName() const { return name_; }
    virtual const char* SetName(const char* name);
    virtual int GetCount() const { return static_cast<int>(series_.size()); }
    // Null past the end.
    virtual LGSeries* GetSeries(int i) const;
    virtual void AddSeries(LGSeries* series) { series_.push_back(series); }
    virtual void RemoveAll() { series_.clear(); }
    // Walks every row; the count is kept.
    virtual std::int32_t GetRowCount();
    virtual double GetRowTime(std::int32_t row);
    virtual double GetRowTimeAt(std::int32_t row, LSeriesMap& map);
    virtual bool FindRowAtTime(double time, std::int32_t& row);
    virtual double GetRowValue(std::int32_t row, int series, int channel);
    virtual double GetRowValueAt(std::int32_t row, int series, int channel, LSeriesMap& map);
    // Ask this before reading a value: -1 is also a reading.
    virtual bool HasValueAt(std::int32_t row, int series, LSeriesMap& map);
    virtual bool HasValue(std::int32_t row, int series);
    virtual bool NextRow(LSeriesMap& map);
    virtual bool RowTime(const LSeriesMap& map, double& time) const;
    virtual bool PrevRow(LSeriesMap& map);
    virtual bool PrevRowTime(const LSeriesMap& map, double& time) const;
    // Walks forward to the row, from the start when it lies behind the map.
    virtual void SeekRow(std::int32_t row, LSeriesMap& map);

    // Unique to this group for the life of the process: a group made where a freed one
    // stood has another serial, so a reader that kept the old one's rows can tell.
    std::uint64_t GetSerial() const { return serial_; }

    // A cursor for this group's series.
    LSeriesMap MakeMap() const { return LSeriesMap(static_cast<std::uint16_t>(series_.size())); }

  private:
    // A map made for another set of series starts afresh.
    void Fit(LSeriesMap& map) const;

    std::uint64_t serial_;
    LString name_;
    std::vector<LGSeries*> series_;
    std::int32_t rowCount_ = 0;
};

}  // namespace pallix
