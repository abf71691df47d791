/*
 * Turns a logger image into graph series and a finished graph view. The image's type code selects
 * a row of a function table, and that row's functions list the measurements, count them, name a
 * series and fill its points. A view is built by listing the measurements, making a series for
 * each entry marked shown, adding it to the view and fitting a time and a value axis to it. The
 * order matters inside a series: its texts and flags are set first, then its points, then its data
 * range, because the axes are scaled from that range and the flags.
 */
#include "graph/GraphBuilders.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LoggerFile.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/MeasRegistry.h"
#include "datamodel/NAryTree.h"
#include "datamodel/TaggedFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/TransferFunctions.h"
#include "datamodel/VexoPlusFile.h"
#include "graph/AxisScaling.h"
#include "graph/LGAxis.h"
#include "graph/LGLegend.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"

namespace pallix {

namespace {

// Step to which the standard, multichannel and event values are rounded; tagged values are stored
// as the image gives them.
constexpr double kValueResolution = 0.0001;
// Fewer points than this show their markers.
constexpr std::int32_t kMarkerPointLimit = 61;
// Category, level, type and label of the root entry that DescriptionTree makes.
constexpr std::int32_t kSeriesEntry = 1;
constexpr std::int32_t kShownLevel = 1;
constexpr std::uint32_t kTextType = 3;
constexpr const char* kSeriesLabel = "Series";

// Indexes of the channel flags of a series. The describe functions set them; BuildSeries, GiveAxis
// and AttachSeriesToView read them to choose range, axis, steps and limit lines.
enum ChannelFlag : int { kTwoState = 0, kEvent = 1, kLoggerLimits = 2 };

std::string NameWithUnit(const std::string& name, const std::string& unit) {
    return name + " (" + unit + ")";
}

// A sample time is a whole second plus a half-second mark: t = 100 with the mark set gives 100.5.
double PointTime(const LoggerFile& image, std::uint32_t i) {
    CalTime t = 0;
    std::uint8_t half = 0;
    image.GetSampleTime(i, t, half);
    return static_cast<double>(t) + (half ? 0.5 : 0.0);
}

// The row's functions need the family's own image class; an image object of another
// class (a time-stamp image carries either type code) measures nothing.
template <class Image>
Image* As(LoggerFile& image) {
    // Null when the object is of another class, so a caller has to test the result before using
    // it.
    return dynamic_cast<Image*>(&image);
}

// ---- classic and Lurkit: a measurement per conversion channel

// "Temp  (*F)": the name keeps its blanks, the unit ends at the ")".
void SplitLabel(const ChannelRecord& channel, std::string& name, std::string& unit) {
    // The length is bounded by the field size, as a label that fills its array has no terminating
    // zero.
    const std::string_view label(channel.label, strnlen(channel.label, ChannelRecord::kLabelSize));
    const std::size_t open = label.find('(');
    if (open == std::string_view::npos) {
        name = std::string(label);
        unit.clear();
        return;
    }
    // "Temp  (*F)" splits into "Temp  ", both blanks kept, and "*F".
    name = std::string(label.substr(0, open));
    const std::string_view rest = label.substr(open + 1);
    // Without a ")" find gives npos, and substr then takes all the text after the "(" as the unit.
    unit = std::string(rest.substr(0, rest.find(')')));
}

// Offers one channel fewer than StandardCount reports, so BuildSeries accepts the last channel
// when asked for it by index although no entry lists it.
std::unique_ptr<MeasArray> StandardArray(LoggerFile& file) {
    auto* image = As<StdLoggerFile>(file);
    if (!image) return nullptr;
    // The last conversion channel is not offered.
    const int count = std::max(image->GetChannelCount() - 1, 0);
    auto array = std::make_unique<MeasArray>(static_cast<std::uint16_t>(count));
    for (int c = 0; c < count; ++c) {
        std::string name, unit;
        SplitLabel(image->GetChannelInfo(c), name, unit);
        MeasDescriptor& entry = (*array)[static_cast<std::uint16_t>(c)];
        entry.measurement = static_cast<std::uint16_t>(c);
        entry.SetName(name.c_str());
        entry.SetUnits(unit.c_str());
        // Both codes are looked up from the texts as the entry holds them, so the name and units
        // have to be set before this.
        entry.propCode = MeasRegistry::GetPropCode(entry.name.data());
        entry.unitCode = MeasRegistry::GetUnitCode(entry.units.data());
        // The channel of the image's unit choice starts out shown. If the choice is the channel
        // left out above, no entry is shown and the graph starts without a series.
        entry.shown = c == image->GetUnitChoice() ? 1 : 0;
    }
    return array;
}

int StandardCount(LoggerFile& file) {
    const auto* image = As<StdLoggerFile>(file);
    return image ? image->GetChannelCount() : 0;
}

void StandardDescribe(LoggerFile& file, int k, LGSeries& series, std::string& namePart,
                      std::string& unitPart, std::string& seriesName) {
    auto* image = As<StdLoggerFile>(file);
    if (!image) return;
    // The texts are set before the alarm tests, whose early returns then leave a series that is
    // fully named but has no limits.
    SplitLabel(image->GetChannelInfo(k), namePart, unitPart);
    seriesName = NameWithUnit(namePart, unitPart);
    auto* lurkit = As<LurkitFile>(file);
    if (!lurkit) return;
    const std::uint8_t high = lurkit->GetAlarmHigh(), low = lurkit->GetAlarmLow();
    if (high == 255 && low < 2) return;  // alarms off
    double highLimit = lurkit->ConvertRaw(k, high);
    double lowLimit = lurkit->ConvertRaw(k, low);
    // On a descending channel a larger raw value converts to a smaller reading. If raw 200 gives
    // 10 and raw 50 gives 40, the swap makes 40 the high limit and 10 the low one.
    if (lurkit->IsDescending(k)) std::swap(highLimit, lowLimit);
    series.SetHighLimit(highLimit);
    series.SetLowLimit(lowLimit);
    series.SetChannelFlag(kLoggerLimits, 1);
}

// Reads values through the base class alone, which is why the multichannel row of the table can
// use it too. The series must already have its two channels, allocated for its point count.
void StandardPoints(LoggerFile& file, int k, LGSeries& series) {
    double* times = series.GetChannel(0)->Data();
    double* values = series.GetChannel(1)->Data();
    for (std::int32_t c = 0; c < series.GetPointCount(); ++c) {
        const auto i = static_cast<std::uint32_t>(c);
        times[c] = PointTime(file, i);
        values[c] = RoundToResolution(file.GetValue(i, k), kValueResolution);
    }
}

// ---- state and event loggers: one measurement

int OneMeasurement(LoggerFile&) { return 1; }

// The single entry is marked shown, so a state or event graph opens with its series.
std::unique_ptr<MeasArray> OneEntry(const std::string& name, const std::string& unit) {
    auto array = std::make_unique<MeasArray>(1);
    (*array)[0].SetName(name.c_str());
    (*array)[0].SetUnits(unit.c_str());
    (*array)[0].shown = 1;
    return array;
}

std::unique_ptr<MeasArray> StateArray(LoggerFile& file) {
    auto* image = As<TimeStampStateFile>(file);
    if (!image) return nullptr;
    return OneEntry(image->GetOpenText() + "/" + image->GetCloseText(), "State");
}

std::unique_ptr<MeasArray> EventArray(LoggerFile& file) {
    auto* image = As<TimeStampEventFile>(file);
    if (!image) return nullptr;
    return OneEntry("Event", image->GetEventName());
}

void StateDescribe(LoggerFile& file, int, LGSeries& series, std::string& namePart,
                   std::string& unitPart, std::string& seriesName) {
    auto* image = As<TimeStampStateFile>(file);
    if (!image) return;
    namePart = "State";
    unitPart = image->GetOpenText() + " (0)   /   " + image->GetCloseText() + " (1)";
    // The same text becomes series name and, through BuildSeries, axis title. It shows which state
    // is drawn at 0 and which at 1.
    seriesName = unitPart;
    // This flag later widens the saved range, gives a new value axis its fixed scale and has the
    // series drawn in steps.
    series.SetChannelFlag(kTwoState, 1);
}

void EventDescribe(LoggerFile& file, int, LGSeries& series, std::string& namePart,
                   std::string& unitPart, std::string& seriesName) {
    auto* image = As<TimeStampEventFile>(file);
    if (!image) return;
    namePart = "Event";
    unitPart = image->GetEventName();
    seriesName = NameWithUnit(namePart, unitPart);
    series.SetChannelFlag(kEvent, 1);
}

void StatePoints(LoggerFile& file, int, LGSeries& series) {
    const auto* image = As<TimeStampFile>(file);
    if (!image) return;
    double* times = series.GetChannel(0)->Data();
    double* values = series.GetChannel(1)->Data();
    for (std::int32_t c = 0; c < series.GetPointCount(); ++c) {
        const auto i = static_cast<std::uint32_t>(c);
        times[c] = PointTime(file, i);
        // Any bit value but zero becomes 1.0, in line with the "(0)" and "(1)" of the unit text
        // and with the scale GiveAxis sets up.
        values[c] = image->GetStateBit(i) != 0 ? 1.0 : 0.0;
    }
}

void EventPoints(LoggerFile& file, int, LGSeries& series) {
    const auto* image = As<TimeStampFile>(file);
    if (!image) return;
    double* times = series.GetChannel(0)->Data();
    double* values = series.GetChannel(1)->Data();
    for (std::int32_t c = 0; c < series.GetPointCount(); ++c) {
        const auto i = static_cast<std::uint32_t>(c);
        times[c] = PointTime(file, i);
        // The value is the running count up to this point, not the count of one event; the event
        // sum of a derived series relies on this when it adds the differences between neighbours.
        values[c] = RoundToResolution(image->GetCumulativeCount(i), kValueResolution);
    }
}

// ---- multichannel: a measurement per available entry of the sensor table

// "*1 2 ": the position among the present ports of each port the measurement uses, a
// "*" before a port whose sensor is chosen, each followed by a blank.
std::string PortList(const VexoPlusFile& image, int m) {
    std::string text;
    // The last channel slot is not looked at.
    for (int c = 0; c < image.GetChannelSlotCount() - 1; ++c) {
        if (!image.MeasurementUsesChannel(m, c)) continue;
        if (image.HasSensorChoice(c)) text += '*';
        // The index counts from 0 and the printed port from 1, so index 0 appears as "1".
        text += std::to_string(static_cast<std::uint16_t>(image.GetEnabledChannelIndex(c) + 1));
        text += ' ';
    }
    return text;
}

// One entry per available measurement, each keeping its measurement's index, so the
// entries need not be the table's first ones.
std::unique_ptr<MeasArray> PlusArray(LoggerFile& file) {
    auto* image = As<VexoPlusFile>(file);
    if (!image) return nullptr;
    // The available measurements are collected first because the array needs its size when it is
    // made.
    std::vector<int> listed;
    for (int m = 0; m < image->GetMeasurementCount(); ++m)
        if (image->IsMeasurementAvailable(m)) listed.push_back(m);
    auto array = std::make_unique<MeasArray>(static_cast<std::uint16_t>(listed.size()));
    for (std::uint16_t e = 0; e < array->GetCount(); ++e) {
        const int m = listed[e];
        MeasDescriptor& entry = (*array)[e];
        // With measurements 0, 3 and 5 available, entries 0, 1 and 2 hold 0, 3 and 5.
        // AddSeriesToView passes this index on, not the entry's position.
        entry.measurement = static_cast<std::uint16_t>(m);
        entry.SetName(image->GetMeasurementName(m).c_str());
        entry.SetUnits(image->GetMeasurementUnits(m).c_str());
        entry.SetChannels(PortList(*image, m).c_str());
        entry.propCode = MeasRegistry::GetPropCode(entry.name.data());
        entry.unitCode = MeasRegistry::GetUnitCode(entry.units.data());
        entry.shown = e == 0 ? 1 : 0;
    }
    return array;
}

// Counts the whole table, available or not, because BuildSeries checks a table index against it.
// With only 0, 3 and 5 available, a count of 3 would refuse the last two.
int PlusCount(LoggerFile& file) {
    const auto* image = As<VexoPlusFile>(file);
    return image ? image->GetMeasurementCount() : 0;
}

void PlusDescribe(LoggerFile& file, int k, LGSeries&, std::string& namePart, std::string& unitPart,
                  std::string& seriesName) {
    const auto* image = As<VexoPlusFile>(file);
    if (!image) return;
    namePart = image->GetMeasurementName(k);
    unitPart = image->GetMeasurementUnits(k);
    std::string ports = PortList(*image, k);
    // Drops the blank after the last port, so "*1 2 " ends the name as "c:*1 2". The test is
    // needed because pop_back on an empty string is undefined.
    if (!ports.empty()) ports.pop_back();
    seriesName = NameWithUnit(namePart, unitPart) + " c:" + ports;
}

// ---- tagged loggers: a measurement per sensor and per conversion of the sensors

std::unique_ptr<MeasArray> TaggedArray(LoggerFile& file) {
    auto* image = As<TaggedFile>(file);
    if (!image) return nullptr;
    // Entries are numbered with 16 bits; without the cap, a count of 65536 would turn into 0 in
    // the cast below.
    const int count = std::min(image->GetMeasurementCount(), 0xFFFF);
    auto array = std::make_unique<MeasArray>(static_cast<std::uint16_t>(count));
    for (int m = 0; m < count; ++m) {
        MeasDescriptor& entry = (*array)[static_cast<std::uint16_t>(m)];
        entry.measurement = static_cast<std::uint16_t>(m);
        const std::string location = image->GetMeasurementLocation(m);
        const std::string name = image->GetMeasurementName(m);
        entry.SetName((location.empty() ? name : location + " " + name).c_str());
        entry.SetUnits(image->GetMeasurementUnit(m).c_str());
        const std::string serial = image->GetMeasurementSerialText(m);
        if (!serial.empty()) entry.SetChannels(("#" + serial).c_str());
        // Looked up from the bare name, since the entry's own name may begin with the sensor's
        // location.
        entry.propCode = MeasRegistry::GetPropCode(name.c_str());
        entry.unitCode = MeasRegistry::GetUnitCode(entry.units.data());
        entry.shown = m == 0 ? 1 : 0;
    }
    return array;
}

int TaggedCount(LoggerFile& file) {
    const auto* image = As<TaggedFile>(file);
    return image ? image->GetMeasurementCount() : 0;
}

void TaggedDescribe(LoggerFile& file, int k, LGSeries& series, std::string& namePart,
                    std::string& unitPart, std::string& seriesName) {
    const auto* image = As<TaggedFile>(file);
    if (!image) return;
    namePart = image->GetMeasurementName(k);
    unitPart = image->GetMeasurementUnit(k);
    const std::string location = image->GetMeasurementLocation(k);
    const std::string serial = image->GetMeasurementSerialText(k);
    // The location tells series of the same measurement apart; the serial number is used only when
    // there is no location.
    if (!location.empty())
        seriesName = location + " " + NameWithUnit(namePart, unitPart);
    else if (!serial.empty())
        seriesName = NameWithUnit(namePart, unitPart) + " #" + serial;
    else
        seriesName = NameWithUnit(namePart, unitPart);
    // The logger's alarm bytes of a measurement read from one sensor.
    const LXAuxEntry& entry = image->GetMeasurements().GetSeries(k);
    // A measurement computed from several sensors has no single pair of alarm bytes. From here on
    // an early return only leaves out the limits, as the texts are already set.
    if (entry.inputCount != 1) return;
    const int s = entry.inputs[0].sensor;
    if (s < 0 || s >= image->GetSensorCount()) return;
    const LXLite& sensor = image->GetSensorItems()[s];
    if (!sensor.HasHighLowBytes()) return;
    double top = 0, bottom = 0, high = 0, low = 0;
    // The ends of the raw range are converted as well, to learn which way the conversion runs. One
    // failed conversion leaves the series without limits.
    if (image->ConvertMeasurementRaw(k, 255, top) != 0 ||
        image->ConvertMeasurementRaw(k, 0, bottom) != 0 ||
        image->ConvertMeasurementRaw(k, sensor.GetHighByte(), high) != 0 ||
        image->ConvertMeasurementRaw(k, sensor.GetLowByte(), low) != 0)
        return;
    // If raw 255 converts to -20 and raw 0 to 70, the scale descends, and the high byte gives the
    // lower reading; the swap puts the larger one back on top.
    if (top < bottom) std::swap(high, low);
    series.SetHighLimit(high);
    series.SetLowLimit(low);
    // Bytes 255 and 0 span the whole raw range and limit nothing. The limits are then stored, but
    // without the flag AttachSeriesToView draws no limit lines.
    if (sensor.GetHighByte() != 255 || sensor.GetLowByte() != 0)
        series.SetChannelFlag(kLoggerLimits, 1);
}

void TaggedPoints(LoggerFile& file, int k, LGSeries& series) {
    const auto* image = As<TaggedFile>(file);
    if (!image) return;
    double* times = series.GetChannel(0)->Data();
    double* values = series.GetChannel(1)->Data();
    for (std::int32_t c = 0; c < series.GetPointCount(); ++c) {
        const auto i = static_cast<std::uint32_t>(c);
        // Unlike the other families, no half second is added here and the value is not rounded.
        times[c] = static_cast<double>(image->GetSampleLocalTime(i));
        values[c] = image->GetMeasurementValue(i, k);
    }
}

// The graph column of the family table: same type codes, a row for every family whose
// image is built.
constexpr GraphFamily StandardRow(std::uint16_t type) {
    // The fields are filled by position: type code, list, count, describe, fill points.
    return {type, StandardArray, StandardCount, StandardDescribe, StandardPoints};
}

// Searched by type code from the top. A type without a row gets no measurement list, and
// BuildSeries makes only an empty series for it.
constexpr GraphFamily kGraphFamilies[] = {
    StandardRow(1),
    StandardRow(2),
    StandardRow(3),
    StandardRow(5),
    {TimeStampFile::kStateType, StateArray, OneMeasurement, StateDescribe, StatePoints},
    {TimeStampFile::kEventType, EventArray, OneMeasurement, EventDescribe, EventPoints},
    {VexoPlusFile::kType, PlusArray, PlusCount, PlusDescribe, StandardPoints},
    {TaggedFile::kType, TaggedArray, TaggedCount, TaggedDescribe, TaggedPoints},
};

std::unique_ptr<CNAryTree> DescriptionTree(LoggerFile& image, int k, const std::string& name) {
    auto root = std::make_unique<CNAryNode>(
        CSeriesHeritageData(kSeriesEntry, kItemNone, kShownLevel, kTextType, kSeriesLabel,
                            static_cast<std::uint32_t>(std::strlen(kSeriesLabel)), name.c_str(),
                            static_cast<std::uint32_t>(name.size()), 1));
    // The root has to exist first, as the image's entries are added below it; after that the tree
    // takes it over.
    BuildHeritageTree(*root, image, k);
    return std::make_unique<CNAryTree>(std::move(root));
}

// Finds or makes the series' axis for channel i (0 time, 1 value) and scales it to every
// series on it.
void GiveAxis(LGSeries& series, LGView& view, int i) {
    const bool vertical = i == 1;
    const char* name = vertical ? series.GetAxisTitle() : "";
    // Value axes are looked up by title, which is the unit text, so series of one unit can share
    // an axis. The time axis has an empty name and is thus common to the series of a view.
    LGAxis* axis = view.FindAxisByName(name, vertical);
    if (!axis) {
        double xMin, xMax, yMin, yMax;
        series.GetSavedRange(xMin, xMax, yMin, yMax);
        const std::uint16_t side = view.ChooseAxisSide(vertical);
        std::unique_ptr<LGAxis> made;
        if (!vertical) {
            made = std::make_unique<LGAbsTimeAxis>(side, name, xMin, xMax);
        } else {
            made = std::make_unique<LGValueAxis>(side, name, yMin, yMax);
            if (series.GetChannelFlag(kTwoState)) {
                // The range leaves a tenth free beyond each state, so that lines at 0 and 1 do not
                // lie on the edge of the plot.
                made->SetRange(-0.1, 1.1);
                made->SetCustomTicks(true, 1.0, 1.0);
                made->SetLockBounds(true);
            }
        }
        // A new axis takes the colour of the series it was made for, so the series must have its
        // own colour by now.
        made->SetColor(series.GetColor());
        // Taken before release(), which leaves made empty.
        axis = made.get();
        view.AddPane(made.release());
    }
    // The series joins the axis before the data range is asked for, so that its points count in
    // the new scale.
    series.SetAxis(i, axis);
    double min, max;
    axis->GetRange(min, max);
    view.GetAxisDataRange(axis, min, max);
    if (vertical)
        RoundValueRange(min, max);
    else
        RoundTimeRange(min, max);
    // The range set here has been widened to whole steps, so labels can fall on its ends; the view
    // then applies it for this axis.
    axis->SetRange(min, max);
    view.ApplyAxisRange(axis);
}

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed; null for an
// unknown type.
const GraphFamily* FindGraphFamily(std::uint16_t type) {
    for (const GraphFamily& family : kGraphFamilies)
        if (family.type == type) return &family;
    return nullptr;
}

// Null in two cases: the type has no row, or the image object is not of the class that the row's
// function needs.
std::unique_ptr<MeasArray> BuildMeasArray(LoggerFile& image) {
    const GraphFamily* family = FindGraphFamily(image.GetLoggerType());
    return family ? family->buildArray(image) : nullptr;
}

// Null only for a null image. An unknown type or an index out of range still gives a series, with
// no points and with the description tree attached.
std::unique_ptr<LGSeries> BuildSeries(LoggerFile* image, int k) {
    if (!image) return nullptr;
    const GraphFamily* family = FindGraphFamily(image->GetLoggerType());
    // Channels beyond the measurements would hold values never written.
    const bool measured = family && k >= 0 && k < family->countMeasurements(*image);
    const std::uint32_t samples = measured ? image->GetSampleCount() : 0;
    // The point count is a signed 32-bit number; a sample count above 2147483647 is cut to that
    // value, as it would otherwise turn negative.
    const auto points = static_cast<std::int32_t>(
        std::min<std::uint32_t>(samples, std::numeric_limits<std::int32_t>::max()));
    // The channels are allocated here at their final length; the fill functions write into them
    // and do not resize.
    auto series = std::make_unique<LGSeries>(2, points);

    std::string namePart, unitPart, seriesName;
    if (measured) family->describe(*image, k, *series, namePart, unitPart, seriesName);
    // Reached with both parts empty when nothing was described; the name is then " ()".
    if (seriesName.empty()) seriesName = NameWithUnit(namePart, unitPart);
    series->SetName(seriesName.c_str());
    series->SetAxisTitle(unitPart.c_str());
    if (measured) family->fillPoints(*image, k, *series);

    // The interval field holds the launch, so a series without points still sits there.
    series->SetInterval(static_cast<double>(image->GetLaunchTime()));
    // Needs the points filled in above. The two-state widening has to come after it, since it
    // starts from the range computed here.
    series->ComputeDataRange();
    if (series->GetChannelFlag(kTwoState)) {
        double xMin, xMax, yMin, yMax;
        series->GetSavedRange(xMin, xMax, yMin, yMax);
        // States running from 0 to 1 give a saved range of -1 to 2, and a series that stays at 1
        // gives 0 to 2, so the range is never flat.
        series->SetSavedRange(xMin, xMax, yMin - 1, yMax + 1);
    }
    series->SetHeritageTree(DescriptionTree(*image, k, seriesName));
    return series;
}

// On true the view has taken the series over. On false nothing was added and the series still
// belongs to the caller.
bool AttachSeriesToView(LGSeries* series, LGView* view) {
    if (!series || !view) return false;
    view->AddPane(series);
    view->NextFreeMarkerShape(series);
    // The colour has to be chosen before GiveAxis, which copies it to an axis it makes.
    view->NextFreeColor(series);
    // 60 points still show markers, 61 do not.
    series->SetShowMarkers(series->GetPointCount() < kMarkerPointLimit);
    // States and running counts hold their value until the next point, so they are drawn as steps
    // and not as slopes.
    series->SetShowSteps(series->GetChannelFlag(kTwoState) || series->GetChannelFlag(kEvent));
    series->SetShowLimitLines(series->GetChannelFlag(kLoggerLimits) != 0);
    GiveAxis(*series, *view, 0);
    GiveAxis(*series, *view, 1);
    // A legend is of use from the second series on.
    if (view->GetSeriesGroup() && view->GetSeriesGroup()->GetCount() > 1) view->SetShowLegend(true);
    return true;
}

void AddSeriesToView(LoggerFile& image, const MeasArray& array, LGView& view) {
    for (std::uint16_t i = 0; i < array.GetCount(); ++i) {
        // Only entries marked shown become series; the rest of the array is left for the user's
        // choice.
        if (!array[i].shown) continue;
        if (auto series = BuildSeries(&image, array[i].measurement))
            AttachSeriesToView(series.release(), &view);
    }
}

// The array is only read during the call, and its shown marks decide which series the view starts
// with.
std::unique_ptr<LGView> BuildGraphView(LoggerFile& image, const MeasArray& array) {
    auto view = std::make_unique<LGView>();
    auto legend = std::make_unique<LGLegend>();
    auto title = std::make_unique<LGTitle>(kSideTop, image.GetDescription().c_str());
    AddSeriesToView(image, array, *view);
    view->AddPane(legend.release());
    view->AddPane(title.release());
    // A lone series needs no legend. Its value axis takes the full series name instead, such as
    // "Temp (*F)" for "*F", and from then on no longer bears the unit that GiveAxis looks for.
    if (array.CountShown() == 1) {
        view->SetShowLegend(false);
        const std::vector<LGSeries*> series = view->Series();
        if (!series.empty() && series.front()->GetAxis(1))
            series.front()->GetAxis(1)->SetName(series.front()->GetName());
    }
    return view;
}

// Builds the view with the default choice of measurements; null when BuildMeasArray has no list
// for the image.
std::unique_ptr<LGView> MakeGraphView(LoggerFile& image) {
    const std::unique_ptr<MeasArray> array = BuildMeasArray(image);
    if (!array) return nullptr;
    return BuildGraphView(image, *array);
}

}  // namespace pallix
