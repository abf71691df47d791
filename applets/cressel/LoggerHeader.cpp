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

namespace {

const char kHeaderNotSet[] = "Error setting logger header";

}  // namespace

bool LoggerHeader::HasLaunchBlock() const { return LaunchFieldPos(0, kLaunchBlockSize) >= 0; }

void LoggerHeader::UpdateDerivedFields() {
    UpdateMemoryFields();
    FLoggerUtcOffset = Fields().utcOffsetMinutes / 1440.0;
}

HeaderFields LoggerHeader::Fields() const {
    const auto text = [&](int tag) { return GetTagString(tag); };
    const auto launchByte = [&](int n) { return GetHeaderByte(LaunchFieldPos(n, 1)); };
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

namespace {

// The start the choices ask for, in host UTC; nothing when a delayed start is not a time.
std::optional<platform::CalTime> DelayedStart(const LaunchChoices& choices) {
    std::tm tm = choices.StartDateTime;
    if (!choices.LocalTimeShown) {
        const auto logger = DateTimeToLoggerTime(tm);
        if (!logger) return std::nullopt;
        return LoggerTimeToCalTime(*logger);
    }
    // The zone decides daylight time at the start itself, not at the launch.
    tm.tm_isdst = -1;
    const platform::CalTime start = platform::FromLocal(tm);
    if (start == -1) return std::nullopt;
    return start;
}

std::string OutsideClock(const char* what) {
    return std::string(kHeaderNotSet) + ":\r\nThe " + what +
           " lies outside the logger clock's range (2000-01-01 00:00:00 to 2136-02-07 06:28:15 "
           "UTC).";
}

}  // namespace

bool BuildLaunchHeader(LoggerHeader& header, HeaderCommands& commands, const LaunchChoices& choices,
                       platform::CalTime utcNow, std::string& why) {
    if (header.FHeader.empty()) {
        why = kHeaderNotSet;
        return false;
    }
    if (!header.HasLaunchBlock()) {
        why = std::string(kHeaderNotSet) + ":\r\nThe logger header has no launch block.";
        return false;
    }
    if (why = header.MemoryLayoutError(); !why.empty()) return false;
    const auto now = DateTimeToLoggerTime(utcNow);
    if (!now) {
        why = OutsideClock("host's clock");
        return false;
    }

    std::uint32_t start = *now;
    // The offset stored is the one in force at the start, so that the samples read back in
    // the local time the user chose.
    platform::CalTime startUtc = utcNow;
    if (choices.Start == StartMode::Delayed) {
        const auto delayed = DelayedStart(choices);
        const auto logger = delayed ? DateTimeToLoggerTime(*delayed) : std::nullopt;
        if (!logger) {
            why = OutsideClock("start time");
            return false;
        }
        start = *logger;
        startUtc = *delayed;
    } else if (choices.Start == StartMode::Immediate && !choices.HostSetsClock) {
        if (!commands.ReadClock()) {
            why = "Error reading logger clock:\r\n" + commands.LinkErrorText();
            return false;
        }
        start = commands.LoggerClock();
    }

    LoggerHeader built = header;
    const auto at = [&](int n) { return built.LaunchBlockPos(n); };
    built.SetHeaderLong(at(kLoadTimePos), *now);
    built.SetHeaderLong(at(kLaunchTimePos), 0);
    built.SetHeaderLong(at(kStartTimePos), start);
    built.SetHeaderWord(at(kIntervalPos), static_cast<std::uint16_t>(choices.IntervalSeconds));
    built.SetHeaderByte(at(kWrapPos), choices.Wrap ? 1 : 0);
    built.SetHeaderByte(at(kStealthPos), choices.Stealth ? 1 : 0);
    built.SetHeaderString(at(kLaunchDescriptionPos), kLaunchDescriptionSize, choices.Description);
    built.SetHeaderLong(at(kDataEndPos), built.GetHeaderLong(built.FindTag(kTagDataStart)));
    built.SetHeaderWord(at(kWrapCountPos), 0);
    built.SetHeaderLong(at(kUtcOffsetPos),
                        static_cast<std::uint32_t>(GetUtcOffsetMinutes(startUtc)) & 0xFFFFu);
    built.UpdateDerivedFields();
    header = std::move(built);
    why.clear();
    return true;
}

void LaunchLogger(LoggerHeader& header, HeaderCommands& commands, const LaunchChoices& choices,
                  LaunchResult& result, AppletUi& ui, platform::CalTime utcNow) {
    std::string why;
    if (!BuildLaunchHeader(header, commands, choices, utcNow, why)) {
        ui.ShowError(why);
        return;
    }
    result.ShowConfirmation("Launching logger", false);

    // Five pieces the logger takes at a time, together +0 to +66.
    static constexpr std::array<std::pair<int, int>, 5> kPieces{
        {{0, 12}, {12, 10}, {22, 16}, {38, 16}, {54, 13}}};
    bool failed = false;
    std::string failure;
    for (const auto& [offset, count] : kPieces) {
        const int position = header.LaunchBlockPos(offset);
        const std::string bytes = header.FHeader.substr(static_cast<std::size_t>(position),
                                                        static_cast<std::size_t>(count));
        if (!commands.WriteMemory(static_cast<std::uint32_t>(position), bytes)) {
            failed = true;
            failure = commands.LinkErrorText();
        }
    }
    if (failed) {
        result.ShowError("Error writing header to logger:\r\n" + failure, true);
        return;
    }
    if (!commands.WriteMemory(header.FDataStart, std::string("\xFF\xFF", 2))) {
        result.ShowError("Error writing datafile terminator:\r\n" + commands.LinkErrorText(), true);
        return;
    }
    if (choices.HostSetsClock && !commands.SetClock()) {
        result.ShowError("Error setting logger clock:\r\n" + commands.LinkErrorText(), true);
        return;
    }
    if (choices.Start == StartMode::Hold) {
        commands.SendRelease();
        result.ShowConfirmation("Logger on hold for launch", true);
    } else if (commands.StartLogging()) {
        commands.SendRelease();
        result.ShowConfirmation("Logger launched", true);
    } else {
        result.ShowError("Error launching:\r\n" + commands.LinkErrorText(), true);
    }
}

}  // namespace pallix::applets
