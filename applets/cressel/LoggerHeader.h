// The water-temperature logger's 400-byte header: the "VEXO" magic, a directory of tags
// and, under tag 30, the launch block with the logging settings. Reading it from the
// logger, building the launch block from the launch dialog's choices and writing it back,
// and the logger's time scale: unsigned seconds since 1 January 2000 00:00 UTC.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/cressel/HeaderCommands.h"
#include "platform/LocalTime.h"

namespace pallix::applets {

inline constexpr int kHeaderSize = 400;
inline constexpr int kTagSerialNumber = 1;
inline constexpr int kTagMemorySize = 6;
inline constexpr int kTagDeployment = 10;
inline constexpr int kTagDataStart = 12;
inline constexpr int kTagDescription = 24;
inline constexpr int kTagLaunchBlock = 30;
inline constexpr int kTagRequired = 39;
inline constexpr int kTagPartNumber = 50;
inline constexpr int kTagProductName = 51;

// Offsets in the launch block.
inline constexpr int kLoadTimePos = 0;
inline constexpr int kLaunchTimePos = 4;
inline constexpr int kStartTimePos = 8;
inline constexpr int kIntervalPos = 12;
inline constexpr int kWrapPos = 14;
inline constexpr int kStealthPos = 15;
inline constexpr int kDataEndPos = 16;
inline constexpr int kWrapCountPos = 20;
inline constexpr int kLaunchDescriptionPos = 22;
inline constexpr int kLaunchDescriptionSize = 41;
inline constexpr int kUtcOffsetPos = 63;
inline constexpr int kLaunchBlockSize = 67;

// The largest memory the commands' two-byte addresses reach.
inline constexpr std::uint32_t kMaxMemorySize = 64 * 1024;

// The header's fields as the status window, the readout and the export show and use them;
// a field that is missing, or does not lie within its tag, reads as zero or empty.
struct HeaderFields {
    std::string productName;  // tag 51
    std::string description;  // tag 24, shown under the product name
    std::string partNumber;   // tag 50
    std::uint32_t serialNumber = 0;
    std::int16_t deploymentNumber = 0;  // tag 10 as stored; shown as the next one, +1
    std::string launchDescription;      // +22
    bool wrap = false;                  // +14
    bool stealth = false;               // +15
    unsigned intervalSeconds = 0;       // +12
    unsigned intervalHours = 0;
    unsigned intervalMinutes = 0;
    unsigned intervalSecondsPart = 0;
    std::uint32_t loadTime = 0;    // +0, "Loaded"
    std::uint32_t launchTime = 0;  // +4, "Launched"
    std::uint32_t startTime = 0;   // +8, "Logging Start"
    std::uint32_t dataEnd = 0;     // +16, byte address x 256 + bit offset
    std::uint16_t wrapCount = 0;   // +20
    int utcOffsetMinutes = 0;      // +65, local time = UTC + offset

    int ShownDeploymentNumber() const { return deploymentNumber + 1; }
};

class LoggerHeader {
  public:
    std::string FHeader;  // logger memory addresses 0 to 399
    std::uint32_t FMemorySize = 0;
    std::uint32_t FDataStart = 0;
    std::uint32_t FFreeMemory = 0;
    double FLoggerUtcOffset = 0;  // days

    // The offset of the tag's first value byte, or -1.
    int FindTag(int tag) const;
    // The tag's length byte, or -1.
    int GetTagLength(int tag) const;
    // The offset of the launch block's byte n; -1 when there is no launch block, so that its
    // fields read as zeros and nothing is written.
    int LaunchBlockPos(int n) const;

    // Big-endian; 0 when the field does not lie wholly within the image.
    std::uint8_t GetHeaderByte(int position) const;
    std::int16_t GetHeaderWord(int position) const;
    std::uint32_t GetHeaderLong(int position) const;
    // The n bytes from the position, cut at the first zero byte.
    std::string GetHeaderString(int position, int n) const;
    // Nothing is written outside the image.
    void SetHeaderByte(int position, std::uint8_t value);
    void SetHeaderWord(int position, std::uint16_t value);
    void SetHeaderLong(int position, std::uint32_t value);
    // At most n - 1 characters, then a zero byte.
    void SetHeaderString(int position, int n, const std::string& text);

    // "VEXO", and tag 39 with a length.
    bool IsHeaderValid() const;
    // Why the memory the header describes cannot be used, or empty: a memory over 64 KB,
    // or a data start inside the header or without room for the terminator in memory.
    std::string MemoryLayoutError() const;
    // Tag 30 with room for every field of the launch block.
    bool HasLaunchBlock() const;
    // FMemorySize, FDataStart, FFreeMemory and FLoggerUtcOffset from the image.
    void UpdateDerivedFields();
    HeaderFields Fields() const;

  private:
    // The launch block's field at n of the given size, or -1 when it does not lie within tag 30.
    int LaunchFieldPos(int n, int size) const;
};

// Logger time.
int DaysInYear(int year);
struct LoggerDate {
    int year = 2000;
    int month = 1;
    int day = 1;
};
struct LoggerTimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// Seconds from 2000-01-01 to the day's midnight; a year below 50 means 2000 + year.
// Negative before 2000.
std::int64_t DateToLoggerSeconds(int year, int month, int day);
std::int64_t TimeToSeconds(int hour, int minute, int second);
LoggerDate SplitLoggerDate(std::uint32_t seconds);
LoggerTimeOfDay SplitLoggerTime(std::uint32_t seconds);
// A broken-down UTC date and time; nothing when it is not a date or the logger's clock
// cannot hold it (before 2000 or past 2^32 - 1 seconds after).
std::optional<std::uint32_t> DateTimeToLoggerTime(const std::tm& utc);
std::optional<std::uint32_t> DateTimeToLoggerTime(platform::CalTime utc);
// Broken-down UTC (year, month, day, hour, minute, second).
std::tm LoggerTimeToDateTime(std::uint32_t seconds);
platform::CalTime LoggerTimeToCalTime(std::uint32_t seconds);

// The host's offset from UTC at the given time, as the C library's zone gives it.
int GetUtcOffsetMinutes(platform::CalTime at);
double GetUtcOffsetDays(platform::CalTime at);

// Two reads of 200 bytes. A failed read gives false silently; a header that is not valid
// shows why and gives false. A valid header also sets the derived fields.
bool ReadHeader(HeaderCommands& commands, AppletUi& ui, LoggerHeader& header);

enum class StartMode { Immediate, Delayed, Hold };

// What building the launch block takes from the launch dialog.
struct LaunchChoices {
    StartMode Start = StartMode::Immediate;
    // The delayed start's date and time of day: host local time when LocalTimeShown, else UTC.
    std::tm StartDateTime{};
    bool LocalTimeShown = true;
    std::uint32_t IntervalSeconds = 0;
    bool Wrap = true;
    bool Stealth = false;
    std::string Description;
    bool HostSetsClock = true;
};

// Fills the launch block from the choices; on false the header is unchanged and why holds
// the message to show.
bool BuildLaunchHeader(LoggerHeader& header, HeaderCommands& commands, const LaunchChoices& choices,
                       platform::CalTime utcNow, std::string& why);

// Builds the launch block, writes it and the empty data area's terminator, and starts the
// logger or leaves it on hold; the outcome goes into the result window.
void LaunchLogger(LoggerHeader& header, HeaderCommands& commands, const LaunchChoices& choices,
                  LaunchResult& result, AppletUi& ui, platform::CalTime utcNow);

}  // namespace pallix::applets
