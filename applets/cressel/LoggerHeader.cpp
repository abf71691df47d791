/*
 * Converts between the logger's raw header image and typed settings. Reading goes through
 * ReadHeader, which fetches the image and then computes the derived fields; Fields decodes a
 * snapshot from that image on request. Launching runs the other way: BuildLaunchHeader writes the
 * choices into a copy of the image, and LaunchLogger sends the changed block, the data terminator
 * and, if chosen, the clock, before it starts the logger or leaves it on hold. A failed step ends
 * the launch, so the later ones are not tried.
 */
#include "applets/cressel/LoggerHeader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "applets/common/AppletUi.h"
#include "applets/common/Utilities.h"
#include "datamodel/ByteOrder.h"
#include "datamodel/TagStream.h"
#include "platform/PrintfText.h"

namespace pallix::applets {

bool LoggerHeader::HasLaunchBlock() const { return LaunchFieldPos(0, kLaunchBlockSize) >= 0; }

// The offset is kept in days, so minutes are divided by 1440: -300 minutes becomes about -0.208.
void LoggerHeader::UpdateDerivedFields() {
    UpdateMemoryFields();
    FLoggerUtcOffset = Fields().utcOffsetMinutes / 1440.0;
}

HeaderFields LoggerHeader::Fields() const {
    const auto text = [&](int tag) { return GetTagString(tag); };
    const auto launchByte = [&](int n) { return GetHeaderByte(LaunchFieldPos(n, 1)); };
    // The cast keeps words above 32767 positive, so an interval of 40000 seconds does not come out
    // negative.
    const auto launchWord = [&](int n) {
        return static_cast<std::uint16_t>(GetHeaderWord(LaunchFieldPos(n, 2)));
    };
    const auto launchLong = [&](int n) { return GetHeaderLong(LaunchFieldPos(n, 4)); };
    HeaderFields fields;
    fields.productName = text(kTagProductName);
    fields.description = text(kTagDescription);
    fields.partNumber = text(kTagPartNumber);
    fields.serialNumber = GetHeaderLong(FindTag(kTagSerialNumber));
    fields.deploymentNumber = GetHeaderWord(FindTag(kTagDeployment));
    const int descriptionPos = LaunchFieldPos(kLaunchDescriptionPos, kLaunchDescriptionSize);
    fields.launchDescription = GetHeaderString(descriptionPos, kLaunchDescriptionSize);
    fields.wrap = launchByte(kWrapPos) != 0;
    fields.stealth = launchByte(kStealthPos) != 0;
    fields.intervalSeconds = launchWord(kIntervalPos);
    // 3725 seconds split into 1 hour, 2 minutes and 5 seconds.
    fields.intervalHours = fields.intervalSeconds / 3600;
    fields.intervalMinutes = fields.intervalSeconds % 3600 / 60;
    fields.intervalSecondsPart = fields.intervalSeconds % 60;
    fields.loadTime = launchLong(kLoadTimePos);
    fields.launchTime = launchLong(kLaunchTimePos);
    fields.startTime = launchLong(kStartTimePos);
    fields.dataEnd = launchLong(kDataEndPos);
    fields.wrapCount = launchWord(kWrapCountPos);
    // The offset's low 16 bits hold the signed minutes.
    fields.utcOffsetMinutes = GetHeaderWord(LaunchFieldPos(kUtcOffsetPos + 2, 2));
    return fields;
}

// Reading and launching.

bool ReadHeader(HeaderCommands& commands, AppletUi& ui, LoggerHeader& header) {
    if (!ReadHeaderImage(commands, ui, header)) return false;
    header.UpdateDerivedFields();
    return true;
}

bool BuildLaunchHeader(LoggerHeader& header, HeaderCommands& commands, const LaunchChoices& choices,
                       platform::CalTime utcNow, std::string& why) {
    LaunchTimes times;
    if (!PrepareLaunch(header, kLaunchBlockSize, commands, choices, utcNow, times, why))
        return false;
    // Edits go to a copy that replaces the caller's header only when complete; the lambda below
    // refers to that copy, so it must not be used after the move.
    LoggerHeader built = header;
    const auto at = [&](int n) { return built.LaunchBlockPos(n); };
    built.SetHeaderLong(at(kLoadTimePos), times.now);
    built.SetHeaderLong(at(kLaunchTimePos), 0);
    built.SetHeaderLong(at(kStartTimePos), times.start);
    // The field has 16 bits, so the longest interval it can hold is 65535 seconds, or 18:12:15.
    built.SetHeaderWord(at(kIntervalPos), static_cast<std::uint16_t>(choices.IntervalSeconds));
    built.SetHeaderByte(at(kWrapPos), choices.Wrap ? 1 : 0);
    built.SetHeaderByte(at(kStealthPos), choices.Stealth ? 1 : 0);
    built.SetHeaderString(at(kLaunchDescriptionPos), kLaunchDescriptionSize, choices.Description);
    // With the end equal to the data start and no wraps counted, the block describes an empty data
    // area.
    built.SetHeaderLong(at(kDataEndPos), built.GetHeaderLong(built.FindTag(kTagDataStart)));
    built.SetHeaderWord(at(kWrapCountPos), 0);
    // The offset is the one in force at the start time, which may differ from today's across a
    // daylight saving change. The mask clears the upper half: -300 is stored as 0x0000FED4, and
    // Fields reads the word FED4 back as -300.
    built.SetHeaderLong(at(kUtcOffsetPos),
                        static_cast<std::uint32_t>(GetUtcOffsetMinutes(times.startUtc)) & 0xFFFFu);
    built.UpdateDerivedFields();
    header = std::move(built);
    return true;
}

void LaunchLogger(LoggerHeader& header, HeaderCommands& commands, const LaunchChoices& choices,
                  LaunchResult& result, platform::CalTime utcNow) {
    std::string why;
    if (!BuildLaunchHeader(header, commands, choices, utcNow, why)) {
        // The result window that follows says what failed.
        result.ShowError(why, true);
        return;
    }
    result.ShowConfirmation("Launching logger", false);

    // Five pieces the logger takes at a time, together +0 to +66.
    static constexpr std::array<LaunchPiece, 5> kPieces{
        {{0, 12}, {12, 10}, {22, 16}, {38, 16}, {54, 13}}};
    std::string failure;
    // The pieces adjoin and add up to kLaunchBlockSize, 12 + 10 + 16 + 16 + 13 = 67, so a longer
    // block needs the table extended.
    if (!WriteLaunchPieces(header, commands, kPieces, failure)) {
        result.ShowError("Error writing header to logger:\r\n" + failure, true);
        return;
    }
    if (!WriteDataTerminator(header, commands, result)) return;
    // A clock failure returns before StartOrHold, so no start is sent on a clock that could not be
    // set.
    if (choices.HostSetsClock && !commands.SetClock()) {
        result.ShowError("Error setting logger clock:\r\n" + commands.LinkErrorText(), true);
        return;
    }
    StartOrHold(commands, choices.Start, result);
}

}  // namespace pallix::applets
