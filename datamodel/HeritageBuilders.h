// Fills a series' description tree from a memory image: headings ("Logger Info",
// "Series Info", "Stats", "Launch Parameters", "Hidden") with their items below,
// in a fixed order per logger family.
#pragma once

#include <string>

#include "datamodel/NAryTree.h"

namespace pallix {

class LoggerFile;
class StdLoggerFile;
class VexoFile;
class LurkitFile;
class TimeStampFile;
class TimeStampStateFile;
class TimeStampEventFile;
class VexoPlusFile;
class TaggedFile;
class TagStream;

// Item codes of description items, as the details panel and the exports look for them.
enum HeritageItemCode : std::int32_t {
    kItemNone = 0,
    kItemHiddenHeading = 1,
    kItemModelNumber = 3,
    kItemVersionNumber = 4,
    kItemSerialNumber = 5,
    kItemModel = 6,
    kItemPointsUsed = 7,
    kItemHostStart = 8,
    kItemFirstPoint = 9,
    kItemLastPoint = 10,
    kItemInterval = 11,
    kItemDelayStart = 12,
    kItemWrap = 13,
    kItemWrapCount = 14,
    kItemTriggeredStart = 15,
    kItemAlarmLow = 16,
    kItemAlarmHigh = 17,
    kItemMultipleSampling = 18,
    kItemMeasurementUnit = 19,
    kItemDeployment = 20,
    kItemStealthMode = 21,
    kItemOpenText = 22,
    kItemCloseText = 23,
    kItemLockout = 24,
    kItemEventName = 25,
    // Also every tag of a tagged logger's launch parameters.
    kItemTagValue = 25,
    // Both "Event Sum" and "Event Value": tell them apart by name as well.
    kItemEventValue = 26,
    kItemMemorySize = 27,
    kItemEnabledChannels = 28,
    kItemDescription = 29,
};

// Appends the description of the image below node with the builder of the family its
// type code names. index is the channel of a single-channel family; families without
// a description add nothing.
void BuildHeritageTree(CNAryNode& node, LoggerFile& image, int index);

// The blocks the family trees are made of; each returns the heading it added.
CNAryNode& AddLoggerInfo(CNAryNode& parent, LoggerFile& image);
CNAryNode& AddSeriesInfo(CNAryNode& parent, LoggerFile& image);
CNAryNode& AddStats(CNAryNode& parent, LoggerFile& image);
CNAryNode& AddLaunchParameters(CNAryNode& parent, LoggerFile& image);
CNAryNode& AddHiddenInfo(CNAryNode& parent, LoggerFile& image);
CNAryNode& AddChannelStats(CNAryNode& parent, LoggerFile& image, int channel);
CNAryNode& AddStandardLaunchParameters(CNAryNode& parent, StdLoggerFile& image);
CNAryNode& AddStandardHiddenInfo(CNAryNode& parent, StdLoggerFile& image);

CNAryNode& AddTimeStampLoggerInfo(CNAryNode& parent, TimeStampFile& image);
CNAryNode& AddTimeStampLaunchParameters(CNAryNode& parent, TimeStampFile& image);
CNAryNode& AddTimeStampHiddenInfo(CNAryNode& parent, TimeStampFile& image);

void AddClassicTree(CNAryNode& parent, VexoFile& image, int channel);
void AddLurkitTree(CNAryNode& parent, LurkitFile& image, int channel);
void AddStateTree(CNAryNode& parent, TimeStampStateFile& image);
void AddEventTree(CNAryNode& parent, TimeStampEventFile& image);
void AddPlusTree(CNAryNode& parent, VexoPlusFile& image, int measurement);
void AddTaggedTree(CNAryNode& parent, TaggedFile& image, int measurement);
// A heading with the list's tags below it, a nested list as a heading of its own.
CNAryNode& AddTagListNodes(const std::string& heading, const TagStream& stream, CNAryNode& parent);

}  // namespace pallix
