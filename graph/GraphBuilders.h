// Turns the parsed memory image of a data file into graph objects: the list of what it
// can plot, a series per measurement with its points, name, unit, flags, limits and
// description, the axes each series needs, and a whole view with legend and title.
// Free functions without state; the families they know are the rows of a table keyed by
// the logger type codes of the family table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "datamodel/MeasArray.h"

namespace pallix {

class LGSeries;
class LGView;
class LoggerFile;

// The graph side of one logger family. A family whose image is not built has no row.
struct GraphFamily {
    std::uint16_t type = 0;
    // What the image can plot; null when the image is not of the family's class.
    std::unique_ptr<MeasArray> (*buildArray)(LoggerFile& image) = nullptr;
    // How many measurements a series can be built for.
    int (*countMeasurements)(LoggerFile& image) = nullptr;
    // Measurement k's name and unit parts and the series name; sets the series' channel
    // flags and limits.
    void (*describe)(LoggerFile& image, int k, LGSeries& series, std::string& namePart,
                     std::string& unitPart, std::string& seriesName) = nullptr;
    // The time and value of every point of measurement k.
    void (*fillPoints)(LoggerFile& image, int k, LGSeries& series) = nullptr;
};

// Null for a type code without graph builders.
const GraphFamily* FindGraphFamily(std::uint16_t type);

// The measurements of the image, those plotted by default enabled; null for a type
// without measurements.
std::unique_ptr<MeasArray> BuildMeasArray(LoggerFile& image);
// Measurement k as a series; null without an image. A k the image does not measure
// gives a series without points.
std::unique_ptr<LGSeries> BuildSeries(LoggerFile* image, int k);
// The view takes the series and gives it a colour, a marker shape and its axes, sharing
// an axis of the same title; false (and nothing taken) without a series or a view.
bool AttachSeriesToView(LGSeries* series, LGView* view);
// A series for every enabled entry, in array order.
void AddSeriesToView(LoggerFile& image, const MeasArray& array, LGView& view);
// The series of the enabled entries with a legend and the image's description as title.
std::unique_ptr<LGView> BuildGraphView(LoggerFile& image, const MeasArray& array);
// The view of the measurements plotted by default; null for a type without measurements.
std::unique_ptr<LGView> MakeGraphView(LoggerFile& image);

}  // namespace pallix
