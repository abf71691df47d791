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
#include "applets/common/HeaderImage.h"
#include "applets/common/LaunchStart.h"
#include "applets/common/LoggerTime.h"
#include "applets/cressel/HeaderCommands.h"
#include "platform/LocalTime.h"

namespace pallix::applets {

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

// The header's fields as the status window, the readout and the export show and use them;
// a field that is missing, or does not lie within its tag, reads as zero or empty. Texts are
// the logger's code-page bytes.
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

class LoggerHeader : public HeaderImage {
  public:
    // Tag 30 with room for every field of the launch block.
    bool HasLaunchBlock() const;
    // FMemorySize, FDataStart, FFreeMemory and FLoggerUtcOffset from the image.
    void UpdateDerivedFields();
    HeaderFields Fields() const;
};

// Two reads of 200 bytes. A failed read gives false silently; a header that is not valid
// shows why and gives false. A valid header also sets the derived fields.
bool ReadHeader(HeaderCommands& commands, AppletUi& ui, LoggerHeader& header);

// What building the launch block takes from the launch dialog.
struct LaunchChoices : StartChoices {
    std::uint32_t IntervalSeconds = 0;
    bool Wrap = true;
    bool Stealth = false;
    std::string Description;
};

// Fills the launch block from the choices; on false the header is unchanged and why holds
// the message to show.
bool BuildLaunchHeader(LoggerHeader& header, HeaderCommands& commands, const LaunchChoices& choices,
                       platform::CalTime utcNow, std::string& why);

// Builds the launch block, writes it and the empty data area's terminator, and starts the
// logger or leaves it on hold; the outcome, a refusal too, goes into the result window.
void LaunchLogger(LoggerHeader& header, HeaderCommands& commands, const LaunchChoices& choices,
                  LaunchResult& result, platform::CalTime utcNow);

}  // namespace pallix::applets
