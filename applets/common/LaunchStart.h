// What both applets' launches share before they fill their own launch block: the start the
// user chose, checked against the logger clock's range, and the header the block goes into.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <utility>

#include "applets/common/AppletUi.h"
#include "applets/common/HeaderImage.h"
#include "applets/common/LoggerCommands.h"
#include "platform/LocalTime.h"

namespace pallix::applets {

inline constexpr const char* kHeaderNotSet = "Error setting logger header";

enum class StartMode { Immediate, Delayed, Hold };

// The launch dialog's start choices.
struct StartChoices {
    StartMode Start = StartMode::Immediate;
    // The delayed start's date and time of day: host local time when LocalTimeShown, else UTC.
    std::tm StartDateTime{};
    bool LocalTimeShown = true;
    bool HostSetsClock = true;
};

struct LaunchTimes {
    std::uint32_t now = 0;    // the load time: the host's UTC now, logger seconds
    std::uint32_t start = 0;  // the logging start, logger seconds
    // The moment whose UTC offset the block keeps, so that the samples read back in the
    // local time the user chose.
    platform::CalTime startUtc = 0;
};

// Checks that the header holds a launch block of blockSize bytes and describes a usable
// memory, and chooses the start: a delayed start's time, the logger's own clock for an
// immediate start when the host does not set it (read now), else the host's now. False with
// why, the message to show.
bool PrepareLaunch(const HeaderImage& header, int blockSize, LoggerCommands& commands,
                   const StartChoices& choices, platform::CalTime utcNow, LaunchTimes& times,
                   std::string& why);

// A piece of the launch block as the logger takes it: offset in the block and byte count.
using LaunchPiece = std::pair<int, int>;

// Writes the pieces, each at the logger address of its place in the header. All are tried;
// false when one failed, with failure the link's text of the last that did.
bool WriteLaunchPieces(const HeaderImage& header, LoggerCommands& commands,
                       std::span<const LaunchPiece> pieces, std::string& failure);

// The end mark of the empty data area, two 0xFF bytes at its start; on failure the result
// window shows why.
bool WriteDataTerminator(const HeaderImage& header, LoggerCommands& commands, LaunchResult& result);

// The last step of a launch: a logger put on hold is released; any other is started, then
// released. The outcome goes into the result window.
void StartOrHold(LoggerCommands& commands, StartMode start, LaunchResult& result);

}  // namespace pallix::applets
