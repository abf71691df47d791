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

constexpr int kDirectoryStart = 4;
// No entry starting here leaves room for a two-byte id, its length and a value byte.
constexpr int kDirectoryLimit = 397;
constexpr int kHalfHeader = 200;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kLargestLoggerTime = std::numeric_limits<std::uint32_t>::max();

const char kHeaderCorrupted[] = "Logger header corrupted";
const char kHeaderNotSet[] = "Error setting logger header";

struct Entry {
    int id = 0;
    int length = 0;
    int valuePos = 0;
};

bool Within(const std::string& image, int position, int size) {
    return position >= 0 && size >= 0 &&
           static_cast<std::int64_t>(position) + size <= static_cast<std::int64_t>(image.size());
}

const std::uint8_t* Bytes(const std::string& image, int position) {
    return reinterpret_cast<const std::uint8_t*>(image.data()) + position;
}

std::uint8_t* Bytes(std::string& image, int position) {
    return reinterpret_cast<std::uint8_t*>(image.data()) + position;
}

// The search: the value offset and length of the tag, or nothing.
std::optional<Entry> Lookup(const std::string& image, int tag) {
    const auto at = [&](int i) { return static_cast<std::uint8_t>(image[i]); };
    const int size = static_cast<int>(image.size());
    for (int pos = kDirectoryStart; pos < kDirectoryLimit && pos < size;) {
        if (at(pos) == 0) {
            ++pos;
            continue;
        }
        Entry entry;
        int lengthPos = pos + 1;
        if (at(pos) >= 0x80) {
            if (pos + 1 >= size) return std::nullopt;
            entry.id = at(pos) * 256 + at(pos + 1);
            lengthPos = pos + 2;
        } else {
            entry.id = at(pos);
        }
        if (lengthPos >= size) return std::nullopt;
        entry.length = at(lengthPos);
        entry.valuePos = lengthPos + 1;
        if (entry.length == 0) return std::nullopt;
        if (entry.id == tag) return entry;
        if (entry.id == 0xFFFF) return std::nullopt;
        pos = entry.valuePos + entry.length;
    }
    return std::nullopt;
}

}  // namespace

int LoggerHeader::FindTag(int tag) const {
    const auto entry = Lookup(FHeader, tag);
    return entry ? entry->valuePos : -1;
}

int LoggerHeader::GetTagLength(int tag) const {
    const auto entry = Lookup(FHeader, tag);
    return entry ? entry->length : -1;
}

int LoggerHeader::LaunchBlockPos(int n) const {
    const int block = FindTag(kTagLaunchBlock);
    return block < 0 ? -1 : block + n;
}

std::uint8_t LoggerHeader::GetHeaderByte(int position) const {
    return Within(FHeader, position, 1) ? GetU8(Bytes(FHeader, position)) : 0;
}

std::int16_t LoggerHeader::GetHeaderWord(int position) const {
    return Within(FHeader, position, 2)
               ? static_cast<std::int16_t>(GetU16BE(Bytes(FHeader, position)))
               : 0;
}

std::uint32_t LoggerHeader::GetHeaderLong(int position) const {
    return Within(FHeader, position, 4) ? GetU32BE(Bytes(FHeader, position)) : 0;
}

std::string LoggerHeader::GetHeaderString(int position, int n) const {
    if (n < 0 || !Within(FHeader, position, 0) || position >= static_cast<int>(FHeader.size()))
        return {};
    std::string text =
        FHeader.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(n));
    return text.substr(0, text.find('\0'));
}

void LoggerHeader::SetHeaderByte(int position, std::uint8_t value) {
    if (Within(FHeader, position, 1)) PutU8(value, Bytes(FHeader, position));
}

void LoggerHeader::SetHeaderWord(int position, std::uint16_t value) {
    if (Within(FHeader, position, 2)) PutU16BE(value, Bytes(FHeader, position));
}

void LoggerHeader::SetHeaderLong(int position, std::uint32_t value) {
    if (Within(FHeader, position, 4)) PutU32BE(value, Bytes(FHeader, position));
}

void LoggerHeader::SetHeaderString(int position, int n, const std::string& text) {
    if (n <= 0 || !Within(FHeader, position, 1)) return;
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(n - 1));
    std::string field = text.substr(0, count);
    field.push_back('\0');
    const std::size_t room = FHeader.size() - static_cast<std::size_t>(position);
    FHeader.replace(static_cast<std::size_t>(position), std::min(field.size(), room), field, 0,
                    std::min(field.size(), room));
}

bool LoggerHeader::IsHeaderValid() const {
    return FHeader.size() >= 4 && FHeader.compare(0, 4, "VEXO") == 0 &&
           GetTagLength(kTagRequired) > 0;
}

std::string LoggerHeader::MemoryLayoutError() const {
    const unsigned kilobytes = GetHeaderByte(FindTag(kTagMemorySize));
    const std::uint32_t memory = kilobytes * 1024u;
    const std::uint32_t dataStart = GetHeaderLong(FindTag(kTagDataStart)) / 256;
    if (memory > kMaxMemorySize)
        return platform::PrintfText("%s:\r\nA memory of %u KB is larger than 64 KB.",
                                    kHeaderCorrupted, kilobytes);
    if (dataStart < static_cast<std::uint32_t>(kHeaderSize))
        return platform::PrintfText("%s:\r\nThe data start %u lies inside the header.",
                                    kHeaderCorrupted, static_cast<unsigned>(dataStart));
    // The empty data area's two-byte terminator must fit into the memory.
    if (memory < 2 || dataStart > memory - 2)
        return platform::PrintfText(
            "%s:\r\nThe data start %u lies past the end of the %u-byte memory.", kHeaderCorrupted,
            static_cast<unsigned>(dataStart), static_cast<unsigned>(memory));
    return {};
}

int LoggerHeader::LaunchFieldPos(int n, int size) const {
    const int length = GetTagLength(kTagLaunchBlock);
    if (length < 0 || n + size > length) return -1;
    const int position = LaunchBlockPos(n);
    return Within(FHeader, position, size) ? position : -1;
}

bool LoggerHeader::HasLaunchBlock() const { return LaunchFieldPos(0, kLaunchBlockSize) >= 0; }

void LoggerHeader::UpdateDerivedFields() {
    FMemorySize = GetHeaderByte(FindTag(kTagMemorySize)) * 1024u;
    FDataStart = GetHeaderLong(FindTag(kTagDataStart)) / 256;
    FFreeMemory = FMemorySize > FDataStart ? FMemorySize - FDataStart : 0;
    FLoggerUtcOffset = Fields().utcOffsetMinutes / 1440.0;
}

HeaderFields LoggerHeader::Fields() const {
    const auto text = [&](int tag) { return GetHeaderString(FindTag(tag), GetTagLength(tag)); };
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

// Logger time.

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

std::int64_t DateToLoggerSeconds(int year, int month, int day) {
    if (year < 50) year += 2000;
    std::int64_t days = 0;
    for (int y = 2000; y < year; ++y) days += DaysInYear(y);
    for (int y = year; y < 2000; ++y) days -= DaysInYear(y);
    for (int m = 1; m < month && m <= 12; ++m) days += kMonthDays[IsLeapYear(year)][m - 1];
    days += day - 1;
    return days * kSecondsPerDay;
}

std::int64_t TimeToSeconds(int hour, int minute, int second) {
    return std::int64_t{hour} * 3600 + minute * 60 + second;
}

LoggerDate SplitLoggerDate(std::uint32_t seconds) {
    std::int64_t days = seconds / kSecondsPerDay;
    LoggerDate date;
    while (days >= DaysInYear(date.year)) days -= DaysInYear(date.year++);
    const int* months = kMonthDays[IsLeapYear(date.year)];
    while (days >= months[date.month - 1]) days -= months[date.month++ - 1];
    date.day = static_cast<int>(days) + 1;
    return date;
}

LoggerTimeOfDay SplitLoggerTime(std::uint32_t seconds) {
    return {static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60)};
}

std::optional<std::uint32_t> DateTimeToLoggerTime(const std::tm& utc) {
    const int year = utc.tm_year + 1900;
    const int month = utc.tm_mon + 1;
    if (month < 1 || month > 12 || utc.tm_mday < 1 ||
        utc.tm_mday > kMonthDays[IsLeapYear(year)][month - 1] || utc.tm_hour < 0 ||
        utc.tm_hour > 23 || utc.tm_min < 0 || utc.tm_min > 59 || utc.tm_sec < 0 || utc.tm_sec > 59)
        return std::nullopt;
    if (year < 2000) return std::nullopt;
    const std::int64_t seconds = DateToLoggerSeconds(year, month, utc.tm_mday) +
                                 TimeToSeconds(utc.tm_hour, utc.tm_min, utc.tm_sec);
    if (seconds < 0 || seconds > kLargestLoggerTime) return std::nullopt;
    return static_cast<std::uint32_t>(seconds);
}

std::optional<std::uint32_t> DateTimeToLoggerTime(platform::CalTime utc) {
    const std::int64_t seconds = utc - TagTimeEpoch;
    if (seconds < 0 || seconds > kLargestLoggerTime) return std::nullopt;
    return static_cast<std::uint32_t>(seconds);
}

std::tm LoggerTimeToDateTime(std::uint32_t seconds) {
    const LoggerDate date = SplitLoggerDate(seconds);
    const LoggerTimeOfDay time = SplitLoggerTime(seconds);
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    return tm;
}

platform::CalTime LoggerTimeToCalTime(std::uint32_t seconds) { return TagTimeEpoch + seconds; }

int GetUtcOffsetMinutes(platform::CalTime at) {
    return static_cast<int>(platform::UtcOffsetAt(at) / 60);
}

double GetUtcOffsetDays(platform::CalTime at) { return GetUtcOffsetMinutes(at) / 1440.0; }

// Reading and launching.

bool ReadHeader(HeaderCommands& commands, AppletUi& ui, LoggerHeader& header) {
    if (!commands.ReadMemory(0, kHalfHeader)) return false;
    std::string image = commands.MemoryPayload();
    if (!commands.ReadMemory(kHalfHeader, kHalfHeader)) return false;
    image += commands.MemoryPayload();
    header.FHeader = std::move(image);
    if (header.FHeader.size() != static_cast<std::size_t>(kHeaderSize) || !header.IsHeaderValid()) {
        ui.ShowError(kHeaderCorrupted);
        return false;
    }
    if (const std::string error = header.MemoryLayoutError(); !error.empty()) {
        ui.ShowError(error);
        return false;
    }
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
