/*
 * Turns a logger image into a tree of headings and typed, named values. BuildHeritageTree finds
 * the logger's family by its type number and lets that family's builder fill the node. The family
 * trees are put together from shared pieces: a general piece such as AddLaunchParameters makes a
 * heading and returns it, and the more special ones add their own items to the same heading. Each
 * value goes through Value, which joins its type code to its bytes, and a statistic that cannot be
 * worked out from the samples is added as the text "No Data" instead.
 */
#include "datamodel/HeritageBuilders.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "datamodel/LoggerFamilies.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/TagStream.h"
#include "datamodel/TaggedFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFile.h"
#include "datamodel/VexoPlusFile.h"

namespace pallix {

namespace {

constexpr std::int32_t kItem = CSeriesHeritageData::kItem;
constexpr std::int32_t kHeading = CSeriesHeritageData::kHeading;
constexpr std::int32_t kUser = 1;
constexpr std::int32_t kInternal = 2;
constexpr const char* kNoData = "No Data";

CSeriesHeritageData Value(std::int32_t category, std::int32_t code, std::int32_t level,
                          std::uint32_t type, const char* name, const void* value,
                          std::uint32_t size) {
    return CSeriesHeritageData(category, code, level, type, name,
                               static_cast<std::uint32_t>(std::strlen(name)), value, size, 1);
}

// Type 3 marks a text. Its size is taken from text.size(), so an empty text is a value of 0 bytes.
// The category turns the same call into a heading, with the description as its value.
CNAryNode& AddText(CNAryNode& parent, std::int32_t code, std::int32_t level, const char* name,
                   const std::string& text, std::int32_t category = kItem) {
    return parent.AddChild(Value(category, code, level, 3, name, text.c_str(),
                                 static_cast<std::uint32_t>(text.size())));
}

CNAryNode& AddHeading(CNAryNode& parent, const char* name, const char* description,
                      std::int32_t code = kItemNone, std::int32_t level = kUser) {
    return AddText(parent, code, level, name, description, kHeading);
}

// sizeof value sets the stored size, so the C++ type of the argument has to suit the type code:
// uint16_t goes with 5, uint32_t with 9, float with 10 and double with 11. A float passed with 11
// would store four bytes where other values of that type have eight; hence the casts and braces at
// some calls.
template <typename T>
CNAryNode& AddItem(CNAryNode& parent, std::int32_t code, std::int32_t level, std::uint32_t type,
                   const char* name, T value) {
    return parent.AddChild(Value(kItem, code, level, type, name, &value, sizeof value));
}

CNAryNode& AddFlag(CNAryNode& parent, std::int32_t code, std::int32_t level, std::uint32_t type,
                   const char* name, bool on) {
    // Naming uint8_t stops T from being deduced as int from the 1 or 0, which would store four
    // bytes for a flag instead of one.
    return AddItem<std::uint8_t>(parent, code, level, type, name, on ? 1 : 0);
}

CNAryNode& AddByte(CNAryNode& parent, const char* name, std::uint8_t byte) {
    return AddItem(parent, kItemNone, kInternal, 1, name, byte);
}

// Type 17 keeps a 32-bit C time.
CNAryNode& AddTime(CNAryNode& parent, std::int32_t code, std::int32_t level, const char* name,
                   CalTime t) {
    return AddItem(parent, code, level, 17, name, static_cast<std::uint32_t>(t));
}

double SampleTime(const LoggerFile& image, std::uint32_t i) {
    CalTime t;
    std::uint8_t half;
    image.GetSampleTime(i, t, half);
    return static_cast<double>(t) + (half ? 0.5 : 0.0);
}

// An unknown code gives "Invalid" instead of null, so callers can turn the result into a string
// without a test.
const char* SamplingTypeText(std::uint8_t type) {
    switch (type) {
        case 0:
            return "AtoD";
        case 1:
            return "Period";
        case 2:
            return "Count";
        default:
            return "Invalid";
    }
}

const char* ExtraPortText(std::uint8_t port) {
    switch (port) {
        case 0:
            return "Trigger";
        case 1:
            return "Alarm";
        default:
            return "Invalid";
    }
}

// A descending conversion turns the logger's largest raw reading into the smallest value.
const char* MultipleSamplingText(std::uint8_t mode, bool descending) {
    switch (mode) {
        case 0:
            return "Off";
        case 1:
            return descending ? "Minimum" : "Maximum";
        case 2:
            return descending ? "Maximum" : "Minimum";
        case 3:
            return "Average";
        default:
            return "Invalid";
    }
}

std::string UnitLabel(const StdLoggerFile& image) {
    const std::uint8_t choice = image.GetUnitChoice();
    // The choice comes from the image and is checked before it serves as a channel index; one out
    // of range gives an empty label.
    if (choice >= kMaxChannels) return {};
    const char* label = image.GetChannelInfo(choice).label;
    // strnlen stops at the field's end, because a label that fills all kLabelSize bytes has no
    // terminator.
    return std::string(label, strnlen(label, ChannelRecord::kLabelSize));
}

// Titles and value texts of tags are kept to 255 characters.
std::string Cut(std::string text) {
    if (text.size() > 255) text.resize(255);
    return text;
}

// The notes as lines: a line ends at a line feed, carriage returns go, and a long line
// goes on in a new one after every 80 characters.
std::vector<std::string> NoteLines(const std::string& notes) {
    std::vector<std::string> lines;
    std::string line;
    const auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    for (const char c : notes) {
        if (c == '\r') continue;
        if (c == '\n') {
            flush();
            continue;
        }
        // The break comes before the 81st character, not after the 80th, so a line of exactly 80
        // followed by a line feed does not leave an empty line behind. 200 characters without a
        // line feed give lines of 80, 80 and 40.
        if (line.size() == 80) flush();
        line += c;
    }
    // Takes up a last line without a line feed. Blank lines inside the notes are kept, since each
    // line feed flushes, but notes that end in a line feed get no extra empty line.
    if (!line.empty()) flush();
    return lines;
}

}  // namespace

// The returned heading lets a family add its own items, as AddTimeStampLoggerInfo does with the
// deployment number; such items go beside Extra Info, not into it.
CNAryNode& AddLoggerInfo(CNAryNode& parent, LoggerFile& image) {
    CNAryNode& heading = AddHeading(parent, "Logger Info", "Information specific to the logger");
    AddText(heading, kItemModel, kUser, "Model", image.GetModelName());
    AddItem(heading, kItemSerialNumber, kUser, 9, "Serial Number", image.GetSerialNumber());
    AddItem(heading, kItemMemorySize, kUser, 9, "Memory Size (Bytes)", image.GetMemorySize());
    CNAryNode& extra = AddHeading(heading, "Extra Info", "Information used by tech support");
    AddItem(extra, kItemModelNumber, kUser, 5, "Model Number", image.GetLoggerType());
    AddItem(extra, kItemVersionNumber, kUser, 5, "Version Number", image.GetVersion());
    return heading;
}

CNAryNode& AddSeriesInfo(CNAryNode& parent, LoggerFile& image) {
    CNAryNode& heading =
        AddHeading(parent, "Series Info", "Information about the data in the series");
    const std::uint32_t count = image.GetSampleCount();
    AddItem(heading, kItemPointsUsed, kUser, 9, "Points Used", count);
    // Returning here keeps count - 1 below from wrapping round to 4294967295 and asking for a
    // sample that does not exist.
    if (count == 0) {
        AddText(heading, kItemFirstPoint, kUser, "First Point", kNoData);
        AddText(heading, kItemLastPoint, kUser, "Last Point", kNoData);
        AddText(heading, kItemNone, kUser, "Duration", kNoData);
        return heading;
    }
    const double first = SampleTime(image, 0);
    const double last = SampleTime(image, count - 1);
    AddItem(heading, kItemFirstPoint, kUser, 19, "First Point", first);
    AddItem(heading, kItemLastPoint, kUser, 19, "Last Point", last);
    AddItem(heading, kItemNone, kUser, 20, "Duration", last - first);
    return heading;
}

CNAryNode& AddStats(CNAryNode& parent, LoggerFile& image) {
    CNAryNode& heading = AddHeading(parent, "Stats", "Calculated from the series");
    AddItem(heading, kItemWrapCount, kUser, 5, "Wrap Count", image.GetWrapCount());
    return heading;
}

CNAryNode& AddLaunchParameters(CNAryNode& parent, LoggerFile& image) {
    CNAryNode& heading =
        AddHeading(parent, "Launch Parameters", "Mirrors the launch dialog settings");
    AddText(heading, kItemDescription, kUser, "Description", image.GetDescription());
    AddFlag(heading, kItemWrap, kUser, 14, "Wrap", image.IsWrapEnabled());
    return heading;
}

CNAryNode& AddHiddenInfo(CNAryNode& parent, LoggerFile& image) {
    CNAryNode& heading =
        AddHeading(parent, "Hidden", "Internal info", kItemHiddenHeading, kInternal);
    AddTime(heading, kItemHostStart, kInternal, "Host Start", image.GetLaunchTime());
    return heading;
}

// Extends the heading from AddStats, so the wrap count is there even when the readings are not. An
// empty series and one with nothing but missing readings both give three "No Data" texts.
CNAryNode& AddChannelStats(CNAryNode& parent, LoggerFile& image, int channel) {
    CNAryNode& heading = AddStats(parent, image);
    const std::uint32_t count = image.GetSampleCount();
    if (count == 0) {
        for (const char* name : {"Max Value", "Min Value", "Avg Value"})
            AddText(heading, kItemNone, kUser, name, kNoData);
        return heading;
    }
    // A missing reading (NaN) takes no part.
    double sum = 0;
    // Counting the present readings apart from count keeps gaps out of the average: 10, NaN and 20
    // give 30 / 2 = 15, where dividing by count would give 10. A single NaN added to sum would
    // turn the whole average into NaN.
    std::uint32_t present = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float value = image.GetValue(i, channel);
        if (std::isnan(value)) continue;
        sum += value;
        ++present;
    }
    // Past this test present is at least 1, so the division below is defined and GetMinMax has a
    // real reading to find.
    if (present == 0) {
        for (const char* name : {"Max Value", "Min Value", "Avg Value"})
            AddText(heading, kItemNone, kUser, name, kNoData);
        return heading;
    }
    float min = 0, max = 0;
    image.GetMinMax(0, count - 1, channel, min, max);
    AddItem(heading, kItemNone, kUser, 10, "Max Value", max);
    AddItem(heading, kItemNone, kUser, 10, "Min Value", min);
    AddItem(heading, kItemNone, kUser, 10, "Avg Value", static_cast<float>(sum / present));
    return heading;
}

CNAryNode& AddStandardLaunchParameters(CNAryNode& parent, StdLoggerFile& image) {
    CNAryNode& heading = AddLaunchParameters(parent, image);
    AddItem(heading, kItemInterval, kUser, 21, "Interval", image.GetInterval());
    AddText(heading, kItemMeasurementUnit, kUser, "Measurement Unit", UnitLabel(image));
    return heading;
}

CNAryNode& AddStandardHiddenInfo(CNAryNode& parent, StdLoggerFile& image) {
    CNAryNode& heading = AddHiddenInfo(parent, image);
    AddByte(heading, "Instrument Type Flags", image.GetInstrumentFlags());
    AddText(heading, kItemNone, kInternal, "Sampling Type",
            SamplingTypeText(image.GetSamplingType()));
    AddText(heading, kItemNone, kInternal, "Extra Port", ExtraPortText(image.GetExtraPort()));
    AddFlag(heading, kItemNone, kInternal, 13, "Constant Alarm", image.IsConstantAlarm());
    AddFlag(heading, kItemNone, kInternal, 13, "Optical Device", image.IsOpticalDevice());
    AddFlag(heading, kItemNone, kInternal, 14, "Trigger", image.IsTriggeredStart());
    AddItem(heading, kItemNone, kInternal, 5, "Checksum", image.GetStoredChecksum());
    return heading;
}

// The channel matters only to the statistics; the other headings describe the logger as a whole
// and come out alike for each channel of the same image.
void AddClassicTree(CNAryNode& parent, VexoFile& image, int channel) {
    AddLoggerInfo(parent, image);
    AddSeriesInfo(parent, image);
    AddChannelStats(parent, image, channel);
    AddStandardLaunchParameters(parent, image);
    CNAryNode& hidden = AddStandardHiddenInfo(parent, image);
    AddByte(hidden, "Launch Flags", image.GetLaunchFlags());
    AddItem(hidden, kItemNone, kInternal, 9, "LiteLang Vars", image.GetConversionVariables());
}

void AddLurkitTree(CNAryNode& parent, LurkitFile& image, int channel) {
    AddLoggerInfo(parent, image);
    AddSeriesInfo(parent, image);
    AddChannelStats(parent, image, channel);
    CNAryNode& launch = AddStandardLaunchParameters(parent, image);

    const bool triggered = image.IsTriggeredStart();
    AddFlag(launch, kItemTriggeredStart, kUser, 14, "Triggered Start", triggered);
    // Delay Start takes one of three forms under the same item code, told apart by type. With no
    // delay it is a flag; a triggered start has no start time fixed in advance, so the delay
    // itself is shown as a length; otherwise it is the launch time.
    if (const std::uint32_t delay = image.GetStartDelay(); delay == 0)
        AddFlag(launch, kItemDelayStart, kUser, 14, "Delay Start", triggered);
    else if (triggered)
        AddItem(launch, kItemDelayStart, kUser, 21, "Delay Start", delay);
    else
        AddTime(launch, kItemDelayStart, kUser, "Delay Start", image.GetLaunchTime());

    // Alarm levels are raw bytes; under a descending conversion the raw low level is
    // the high value.
    const bool descending = image.IsDescending(channel);
    const std::uint8_t high = image.GetAlarmHigh();
    const std::uint8_t low = image.GetAlarmLow();
    // With raw levels of 40 (low) and 200 (high), a descending conversion shows 40 converted as
    // Alarm High and 200 converted as Alarm Low; an ascending one shows 200 as Alarm High and 40
    // as Alarm Low.
    if (high == 255)
        AddText(launch, kItemAlarmHigh, kUser, "Alarm High", "Off");
    else
        AddItem(launch, kItemAlarmHigh, kUser, 11, "Alarm High",
                double{image.ConvertRaw(channel, descending ? low : high)});
    if (low < 2)
        AddText(launch, kItemAlarmLow, kUser, "Alarm Low", "Off");
    else
        AddItem(launch, kItemAlarmLow, kUser, 11, "Alarm Low",
                double{image.ConvertRaw(channel, descending ? high : low)});
    AddText(launch, kItemMultipleSampling, kUser, "Multiple Sampling",
            MultipleSamplingText(image.GetMultipleSampling(), descending));

    CNAryNode& hidden = AddStandardHiddenInfo(parent, image);
    AddByte(hidden, "Launch Flags", image.GetLaunchFlags());
}

CNAryNode& AddTimeStampLoggerInfo(CNAryNode& parent, TimeStampFile& image) {
    CNAryNode& heading = AddLoggerInfo(parent, image);
    AddItem(heading, kItemDeployment, kUser, 5, "Deployment", image.GetDeployment());
    return heading;
}

CNAryNode& AddTimeStampLaunchParameters(CNAryNode& parent, TimeStampFile& image) {
    CNAryNode& heading = AddLaunchParameters(parent, image);
    // Shown as a moment rather than a length: a delay other than 0 puts the launch time here, and
    // 0 gives a flag that is off. Both use one item code, so the type tells them apart.
    if (image.GetStartDelay() != 0)
        AddTime(heading, kItemDelayStart, kUser, "Delay Start", image.GetLaunchTime());
    else
        AddFlag(heading, kItemDelayStart, kUser, 14, "Delay Start", false);
    AddFlag(heading, kItemStealthMode, kUser, 14, "Stealth Mode", image.IsStealthMode());
    return heading;
}

CNAryNode& AddTimeStampHiddenInfo(CNAryNode& parent, TimeStampFile& image) {
    CNAryNode& heading = AddHiddenInfo(parent, image);
    AddByte(heading, "Instrument Type Flags", image.GetInstrumentFlags());
    AddByte(heading, "Hardware Status Flags", image.GetStatusFlags());
    AddItem(heading, kItemNone, kInternal, 5, "Checksum", image.GetStoredChecksum());
    return heading;
}

void AddStateTree(CNAryNode& parent, TimeStampStateFile& image) {
    AddTimeStampLoggerInfo(parent, image);
    AddSeriesInfo(parent, image);
    CNAryNode& stats = AddStats(parent, image);
    const std::uint32_t count = image.GetSampleCount();
    // One sample opens a state but nothing ends it, so durations need at least two.
    if (count < 2) {
        for (const char* name : {"Close Time (1)", "Open Time (0)", "% Closed (1)", "% Open (0)"})
            AddText(stats, kItemNone, kUser, name, kNoData);
    } else {
        // Each sample's state lasts until the next sample.
        double closed = 0, open = 0;
        double t = SampleTime(image, 0);
        // The last sample only ends the interval before it. Closed at 0, open at 10 and a last
        // sample at 40 give 10 seconds closed and 30 open, so 25% and 75%. A state flag other than
        // 1 counts as open.
        for (std::uint32_t i = 0; i + 1 < count; ++i) {
            const double next = SampleTime(image, i + 1);
            (image.GetStateFlag(i) == 1 ? closed : open) += next - t;
            t = next;
        }
        AddItem(stats, kItemNone, kUser, 20, "Close Time (1)", closed);
        AddItem(stats, kItemNone, kUser, 20, "Open Time (0)", open);
        // Samples that all share one time leave no time to share out.
        if (closed + open > 0) {
            AddItem(stats, kItemNone, kUser, 11, "% Closed (1)", closed / (closed + open) * 100);
            AddItem(stats, kItemNone, kUser, 11, "% Open (0)", open / (open + closed) * 100);
        } else {
            AddText(stats, kItemNone, kUser, "% Closed (1)", kNoData);
            AddText(stats, kItemNone, kUser, "% Open (0)", kNoData);
        }
    }
    CNAryNode& launch = AddTimeStampLaunchParameters(parent, image);
    AddText(launch, kItemCloseText, kUser, "Close Text (1)", image.GetCloseText());
    AddText(launch, kItemOpenText, kUser, "Open Text (0)", image.GetOpenText());
    AddTimeStampHiddenInfo(parent, image);
}

void AddEventTree(CNAryNode& parent, TimeStampEventFile& image) {
    AddTimeStampLoggerInfo(parent, image);
    AddSeriesInfo(parent, image);
    CNAryNode& stats = AddStats(parent, image);
    // The count at the last sample is cumulative and so already the sum over the series; the test
    // for 0 keeps count - 1 from wrapping round.
    if (const std::uint32_t count = image.GetSampleCount(); count == 0)
        AddText(stats, kItemEventValue, kUser, "Event Sum", kNoData);
    else
        AddItem(stats, kItemEventValue, kUser, 10, "Event Sum",
                static_cast<float>(image.GetCumulativeCount(count - 1)));
    CNAryNode& launch = AddTimeStampLaunchParameters(parent, image);
    AddText(launch, kItemEventName, kUser, "Event Name", image.GetEventName());
    AddItem(launch, kItemEventValue, kUser, 10, "Event Value", image.GetEventValue());
    // A lockout of 0 means none and is shown as a flag that is off; other values are shown as a
    // length under the same code.
    if (const std::uint32_t lockout = image.GetLockout(); lockout != 0)
        AddItem(launch, kItemLockout, kUser, 21, "Lockout After Event", lockout);
    else
        AddFlag(launch, kItemLockout, kUser, 14, "Lockout After Event", false);
    AddTimeStampHiddenInfo(parent, image);
}

namespace {

// "[1][3]": the ports p + 1 for which the test holds, or "None".
template <class Test>
std::string PortList(const VexoPlusFile& image, Test test) {
    std::string text;
    // The last channel slot is not listed: with 5 slots p runs from 0 to 3 and the labels from [1]
    // to [4].
    for (int p = 0; p < image.GetChannelSlotCount() - 1; ++p) {
        if (test(p)) text += "[" + std::to_string(p + 1) + "]";
    }
    return text.empty() ? "None" : text;
}

}  // namespace

void AddPlusTree(CNAryNode& parent, VexoPlusFile& image, int measurement) {
    CNAryNode& info = AddLoggerInfo(parent, image);
    AddItem(info, kItemDeployment, kUser, 5, "Deployment", image.GetDeployment());
    AddSeriesInfo(parent, image);
    AddChannelStats(parent, image, measurement);

    CNAryNode& launch = AddLaunchParameters(parent, image);
    // Other type 21 values have four bytes, so the interval is made a uint32_t first; the braces
    // would refuse a wider type at compile time instead of cutting it.
    AddItem(launch, kItemInterval, kUser, 21, "Interval", std::uint32_t{image.GetInterval()});
    if (image.GetStartDelay() != 0)
        AddTime(launch, kItemDelayStart, kUser, "Delay Start", image.GetLaunchTime());
    else
        AddFlag(launch, kItemDelayStart, kUser, 14, "Delay Start", false);
    CNAryNode& channels = AddHeading(launch, "Channel Info", "[On/Off] Sensor [Part Number]");
    for (int k = 0; k < image.GetPresentPortCount(); ++k) {
        // k counts the ports that are present, p is the port itself. With only ports 0 and 2
        // present, port 2 is shown as "Channel 2" here, while PortList below names it by position
        // as [3].
        const int p = image.GetPresentPortByIndex(k);
        const int choice = image.GetChannelChoice(p);
        std::string value = std::string("[") + (image.IsPortLogged(p) ? "On" : "Off") + "] " +
                            image.GetChannelChoiceName(p, choice);
        if (image.HasSensorChoice(p)) value += " [" + image.GetChannelChoiceUnits(p, choice) + "]";
        const std::string name = "Channel " + std::to_string(k + 1);
        AddText(channels, kItemNone, kUser, name.c_str(), value);
    }

    CNAryNode& hidden = AddHiddenInfo(parent, image);
    AddByte(hidden, "Enabled Options Flags", image.GetEnabledOptions());
    AddByte(hidden, "Select Sensor Flags", image.GetSelectSensorFlags());
    AddText(hidden, kItemNone, kInternal, "Available Channels",
            PortList(image, [&](int p) { return image.IsPortPresent(p); }));
    AddText(hidden, kItemEnabledChannels, kInternal, "Enabled Channels",
            PortList(image, [&](int p) { return image.IsPortLogged(p); }));
    AddText(hidden, kItemNone, kInternal, "Selectable Sensor Channels",
            PortList(image, [&](int p) { return image.HasSensorChoice(p); }));
}

CNAryNode& AddTagListNodes(const std::string& heading, const TagStream& stream, CNAryNode& parent) {
    CNAryNode& node = AddHeading(parent, Cut(heading).c_str(), "");
    // A nested list nests at most as deep as the stream that read it allowed.
    for (const auto& tag : stream.GetTags()) {
        // A list tag whose nested list is null falls to the else branch and appears as an ordinary
        // text item. In the recursion the title is passed whole, because the called method cuts
        // it.
        if (const TagStream* nested = tag->kind == kTagList ? tag->GetNestedList() : nullptr)
            AddTagListNodes(tag->GetTitle(), *nested, node);
        else
            AddText(node, kItemTagValue, kUser, Cut(tag->GetTitle()).c_str(),
                    Cut(tag->GetValueText()));
    }
    return node;
}

void AddTaggedTree(CNAryNode& parent, TaggedFile& image, int measurement) {
    // Built item by item rather than with AddLoggerInfo, so this tree has no Extra Info heading
    // and the deployment number sits with the other items.
    CNAryNode& info = AddHeading(parent, "Logger Info", "Information specific to the logger");
    AddText(info, kItemModel, kUser, "Model", image.GetModelName());
    AddItem(info, kItemSerialNumber, kUser, 9, "Serial Number", image.GetSerialNumber());
    AddItem(info, kItemMemorySize, kUser, 9, "Memory Size (Bytes)", image.GetMemorySize());
    AddItem(info, kItemDeployment, kUser, 5, "Deployment", image.GetDeployment());
    AddSeriesInfo(parent, image);

    CNAryNode& stats = AddStats(parent, image);
    const std::uint32_t count = image.GetSampleCount();
    if (count == 0) {
        for (const char* name : {"Max Value", "Min Value", "Avg Value"})
            AddText(stats, kItemNone, kUser, name, kNoData);
    } else {
        // These statistics are stored as double (type 11), where AddChannelStats stores float
        // (type 10), so a reader must go by the type and not by the name.
        double min = 0, max = 0, sum = 0;
        image.GetMeasurementMinMax(0, count - 1, measurement, min, max);
        // Missing readings count like any other value.
        for (std::uint32_t i = 0; i < count; ++i) sum += image.GetMeasurementValue(i, measurement);
        AddItem(stats, kItemNone, kUser, 11, "Max Value", max);
        AddItem(stats, kItemNone, kUser, 11, "Min Value", min);
        AddItem(stats, kItemNone, kUser, 11, "Avg Value", sum / count);
    }

    const TagStream* header = image.GetHeader();
    // Each link may be missing: without a header, a tag 29 or a list inside it, the Launch
    // Parameters heading is left out altogether.
    const Tag* directory = header ? header->FindTag(29) : nullptr;
    if (const TagStream* list = directory ? directory->GetNestedList() : nullptr)
        AddTagListNodes("Launch Parameters", *list, parent);

    const std::string& notes = image.GetUserNotes();
    if (!notes.empty()) {
        CNAryNode& heading =
            AddHeading(parent, "Deployment Notes", "Entered by user in launch dialog");
        // Each line becomes an item with an empty name. The vector returned by NoteLines lives as
        // long as the loop, so the references into it stay valid.
        for (const std::string& line : NoteLines(notes))
            AddText(heading, kItemNone, kUser, "", line);
    }
}

// The builder is looked up by the image's type number. An unknown type or a family without a
// builder leaves the node as it was, with no error reported. The index is passed on unchecked, so
// its range is the caller's and the builder's concern.
void BuildHeritageTree(CNAryNode& node, LoggerFile& image, int index) {
    const LoggerFamily* family = FindLoggerFamily(image.GetLoggerType());
    if (family && family->buildHeritage) family->buildHeritage(node, image, index);
}

}  // namespace pallix
