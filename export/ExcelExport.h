// The Excel 2.1 worksheet export of a graph's series: the cells of the head row and of each
// data row. The worker that gathers a worksheet and writes it, and the export's entry, are
// members of CSeriesGroup.
#pragma once

#include <cstdint>

#include "export/TextExport.h"

namespace pallix {

class CExcel21File;
class CExportPreferences;
class LSeriesGroup;
class LSeriesMap;

inline constexpr char kWritingSeriesDataText[] = "Writing Series Data...";
inline constexpr char kWritingSerialNumbersText[] = "Writing Serial Numbers...";
inline constexpr char kExcelDefaultExtension[] = "xls";
inline constexpr char kExcelFilter[] = "Excel Files (*.xls)|*.xls|";
// The data rows a worksheet holds below its head row: a cell's row has 16 bits.
inline constexpr std::int32_t kExcelMaxDataRows = 65535;

// Row 0: "Time" for date style 4, else "Date/Time"; then the name of each series (none for
// a series without one).
void WriteExcelColumnHeads(CExcel21File& file, LSeriesGroup& group,
                           const CExportPreferences& settings);

// Worksheet row `row` + 1: the row's date and time, then for each of the first seriesCount
// series that has a point in the row its value: a number, or for a two-state series its
// state text. map is the caller's cursor, moved to the row.
void WriteExcelRow(CExcel21File& file, LSeriesGroup& group, LSeriesMap& map, std::int32_t row,
                   const CExportPreferences& settings, int seriesCount,
                   const StateTextList& states);

}  // namespace pallix
