// Text export of a graph's series: the column-head line, the row lines, the serial-number
// lines and the series-information block as the export writes them, the names of the
// files it writes, and the worker that writes them. Every text here is built in memory
// of its own, so any number of series fits a line and two formatters never share state;
// large exports format blocks of rows on several threads while the worker writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallix {

class CExportInfoPreferences;
class CExportPreferences;
class CNAryTree;
class LGSeries;
class LSeriesGroup;
class LSeriesMap;

// What a two-state series writes for its values; other series write their numbers.
struct CStateTexts {
    bool state = false;
    std::string open = "0";    // value 0
    std::string closed = "1";  // any other value
};
using StateTextList = std::vector<CStateTexts>;

inline constexpr char kExportLineEnd[] = "\r\n";
inline constexpr char kExportCancelledText[] = "Export cancelled by user... file incomplete.";
inline constexpr char kWritingSeriesInfoText[] = "Writing Series Info...";
// Followed by the file's name without its folder.
inline constexpr char kWritingFileText[] = "Writing: ";
inline constexpr char kNoSerialNumberText[] = "Not Available";
inline constexpr char kInfoFileSuffix[] = "_info.txt";
inline constexpr int kInfoRuleLength = 70;
inline constexpr int kInfoLabelWidth = 30;
inline constexpr int kInfoMaxIndent = 64;

// One entry per series of the group, in order: the texts of its description entries 22
// ("0" when missing or empty) and 23 ("1"), for the series whose channel-0 flag makes
// them two-state.
StateTextList CollectStateTexts(LSeriesGroup& group);

// Large exports format their rows on several threads, so many rows a thread at a time.
// 0 (the start) chooses about a megabyte of text a block; less than 0 formats every row on
// the worker itself. Tests choose small blocks.
void SetTextExportBlockRows(std::int32_t rows);

// The group's row count, as LSeriesGroup::GetRowCount gives it, in one pass over the points.
std::int32_t CountExportRows(LSeriesGroup& group);

// The column-head line without its line end: "Time" for date style 4, else "Date", the
// date/time separator and "Time"; then the data separator and the name of each series.
std::string FormatTextColumnHeads(LSeriesGroup& group, const CExportPreferences& settings);

// Row `row` of the group without its line end: its date and time, then for each of the
// first seriesCount series the data separator and, when the series has a point in the
// row, its value text. map is the caller's cursor, moved to the row. A field that holds
// the data separator (a decimal comma in comma-separated text) is put in double quotes.
std::string FormatTextRow(LSeriesGroup& group, LSeriesMap& map, std::int32_t row,
                          const CExportPreferences& settings, int seriesCount, char dataSeparator,
                          const StateTextList& states);

// "%g" of the value with every '.' replaced by decimal, without the locale's say.
std::string ExportValueText(double value, char decimal);

// The value text of the series' "Serial Number" description entry, or "Not Available"
// when it has none or an empty one.
std::string SerialNumberText(const LGSeries& series);
// "Serial Number: %10s     --     Series: %s" without its line end.
std::string FormatSerialNumberLine(const LGSeries& series);

// The information lines of one series' description tree, each with its line end, in the
// style the settings give. firstSeriesEntry is true until a series entry was written in
// the block (the delimited style separates series entries after the first).
std::string FormatSeriesInfo(const CNAryTree& tree, const CExportInfoPreferences& style,
                             bool& firstSeriesEntry);

// A chosen file path split as the export names its files.
struct ExportPathParts {
    std::string folder;     // with its closing separator, or empty
    std::string base;       // the name without its extension
    std::string extension;  // without its dot
};
ExportPathParts SplitExportPath(const std::string& path);
// folder + base + "_info.txt", or folder + base + ".txt" when the block opens the data file.
std::string ExportInfoFilePath(const ExportPathParts& parts, bool infoInDataFile);
// Data file k (from 1) of several: folder, base, k, '.', extension.
std::string ExportNumberedFilePath(const ExportPathParts& parts, int k);

}  // namespace pallix
