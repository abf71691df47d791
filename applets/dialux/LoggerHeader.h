// Dialux's header: the shared 400-byte header with Dialux's launch block under tag 30, read
// into a record of its own before any window shows it, and the launch block built from the
// launch dialog's plain choices: sensors, units, alert limits and options, start and
// interval.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/HeaderImage.h"
#include "applets/common/LaunchStart.h"
#include "applets/common/LoggerCommands.h"
#include "platform/LocalTime.h"

namespace pallix::applets::dialux {

// Offsets in Dialux's launch block; numbers are big-endian.
struct LaunchBlock {
    static constexpr int kLoadTime = 0;
    static constexpr int kLaunchTime = 4;
    static constexpr int kStartTime = 8;
    static constexpr int kInterval = 12;
    static constexpr int kWrap = 14;
    static constexpr int kTemperature = 15;
    static constexpr int kHumidity = 16;
    static constexpr int kMetric = 17;
    static constexpr int kNormallyClosed = 18;
    static constexpr int kTemperatureLimits = 19;
    static constexpr int kHumidityLimits = 21;
    static constexpr int kAlertHeld = 23;
    static constexpr int kAlertDelay = 24;
    static constexpr int kLowBatteryAlert = 26;
    static constexpr int kDataEnd = 27;
    static constexpr int kWrapCount = 31;
    static constexpr int kUtcOffset = 33;
    static constexpr int kDescription = 37;
    static constexpr int kDescriptionSize = 41;
    static constexpr int kSize = 78;
};

// The part numbers of this logger model.
inline constexpr const char* kPartNumbers[] = {"M63-001", "M63-002"};

// The alert limits; none is off. Temperature limits are raw bytes, which grow as the
// temperature falls: the high-temperature limit is the smaller byte.
struct AlertLimits {
    std::optional<std::uint8_t> lowTemperatureRaw;   // +19 high byte, 255 = off
    std::optional<std::uint8_t> highTemperatureRaw;  // +19 low byte, 0 = off
    std::optional<std::uint8_t> highHumidity;        // +21 high byte in %, 255 = off
    std::optional<std::uint8_t> lowHumidity;         // +21 low byte in %, 0 = off

    std::uint16_t TemperatureWord() const;
    std::uint16_t HumidityWord() const;
    static AlertLimits FromWords(std::uint16_t temperature, std::uint16_t humidity);
    bool operator==(const AlertLimits&) const = default;
};

// The launch dialog's range sliders: the humidity slider holds percentages, the
// temperature slider negated raw bytes; a thumb at the slider's end is a limit that is off.
struct RangeTrackValues {
    int valueA = 0;  // high limit
    int valueB = 0;  // low limit
};
RangeTrackValues HumidityTrackValues(const AlertLimits& limits, int maximum);
RangeTrackValues TemperatureTrackValues(const AlertLimits& limits, int minimum, int maximum);
void SetHumidityLimits(AlertLimits& limits, RangeTrackValues track, int maximum);
void SetTemperatureLimits(AlertLimits& limits, RangeTrackValues track, int minimum, int maximum);

struct HoursMinutesSeconds {
    unsigned hours = 0;
    unsigned minutes = 0;
    unsigned seconds = 0;
};
HoursMinutesSeconds SplitSeconds(unsigned seconds);

// The header's fields as the launch dialog, the advanced options, the status window, the
// readout and the export use them; a field that is missing, or does not lie within its
// tag, reads as zero or empty. Texts are the logger's code-page bytes.
struct DialuxHeaderFields {
    std::string productName;  // tag 51
    std::string description;  // tag 24, shown under the product name
    std::string partNumber;   // tag 50
    std::uint32_t serialNumber = 0;
    std::int16_t deploymentNumber = 0;    // tag 10 as stored, signed
    std::string launchDescription;        // +37
    std::uint32_t loadTime = 0;           // +0, logger seconds
    std::uint32_t launchTime = 0;         // +4
    std::uint32_t startTime = 0;          // +8
    unsigned intervalSeconds = 0;         // +12
    bool wrap = false;                    // +14
    bool temperature = false;             // +15
    bool humidity = false;                // +16
    bool metric = false;                  // +17
    bool normallyClosed = false;          // +18
    std::uint16_t temperatureLimits = 0;  // +19
    std::uint16_t humidityLimits = 0;     // +21
    AlertLimits limits;
    bool alertHeldUntilContact = false;  // +23: "Host has contacted logger"
    unsigned alertDelaySeconds = 0;      // +24
    bool lowBatteryAlert = false;        // +26
    std::uint32_t dataEnd = 0;           // +27, byte address x 256 + bit offset
    std::uint16_t wrapCount = 0;         // +31
    int utcOffsetMinutes = 0;            // +35, local time = UTC + offset

    int ShownDeploymentNumber() const { return deploymentNumber + 1; }
    // Bytes per record: one per logged sensor.
    int RecordBytes() const { return (temperature ? 1 : 0) + (humidity ? 1 : 0); }
};

class DialuxHeader : public HeaderImage {
  public:
    // Tag 30 with room for every field of Dialux's launch block.
    bool HasLaunchBlock() const;
    // FMemorySize, FDataStart, FFreeMemory and FLoggerUtcOffset from the image.
    void UpdateDerivedFields();
    DialuxHeaderFields Fields() const;
    // Tag 50 names this logger model.
    bool IsDialuxPartNumber() const;
};

// Two reads of 200 bytes. A failed read gives false silently; a header that is not valid
// shows why and gives false. A valid header also sets the derived fields.
bool ReadHeader(LoggerCommands& commands, AppletUi& ui, DialuxHeader& header);

// What building the launch block takes from the launch dialog and its advanced options.
struct DialuxLaunchChoices : StartChoices {
    std::uint32_t IntervalSeconds = 0;
    bool Wrap = true;
    bool Temperature = false;
    bool Humidity = false;
    bool Metric = false;
    AlertLimits Limits;
    bool NormallyClosed = false;
    bool AlertHeldUntilContact = false;
    std::uint16_t AlertDelaySeconds = 0;
    bool LowBatteryAlert = false;
    std::string Description;
};

// Fills the launch block from the choices; on false the header is unchanged and why holds
// the message to show. A header without a whole launch block is refused.
bool BuildLaunchHeader(DialuxHeader& header, LoggerCommands& commands,
                       const DialuxLaunchChoices& choices, platform::CalTime utcNow,
                       std::string& why);

}  // namespace pallix::applets::dialux
