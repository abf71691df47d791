/*
 * Carries out the shared steps of a launch around the applet's own filling of the launch block.
 * PrepareLaunch checks the header and settles the times; the write functions then copy parts of
 * the image and the end mark to the logger, and StartOrHold finishes. The writers do not repeat
 * PrepareLaunch's checks, and the end mark goes to FDataStart, so UpdateMemoryFields must have run
 * on the same image before it is written.
 */
#include "applets/common/LaunchStart.h"

#include <optional>

#include "applets/common/LoggerTime.h"

namespace pallix::applets {

namespace {

// The start the choices ask for, in host UTC; nothing when a delayed start is not a time.
std::optional<platform::CalTime> DelayedStart(const StartChoices& choices) {
    std::tm tm = choices.StartDateTime;
    if (!choices.LocalTimeShown) {
        // Going through logger seconds checks each field and the clock's range before the time is
        // used.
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

// Why the header holds no launch block of blockSize bytes.
std::string LaunchBlockError(const HeaderImage& header, int blockSize) {
    // Called once LaunchFieldPos has refused the block; with the tag present and long enough, only
    // the image's end can be the reason left.
    const int length = header.GetTagLength(kTagLaunchBlock);
    if (length < 0) return "The logger header has no launch block.";
    if (length < blockSize)
        return "The logger header's launch block holds " + std::to_string(length) +
               " bytes; a launch needs " + std::to_string(blockSize) + ".";
    return "The logger header's launch block runs past the header's end.";
}

}  // namespace

// times is assigned only on success, and why is emptied then. The logger is contacted last, after
// the checks that need only the header and the host.
bool PrepareLaunch(const HeaderImage& header, int blockSize, LoggerCommands& commands,
                   const StartChoices& choices, platform::CalTime utcNow, LaunchTimes& times,
                   std::string& why) {
    if (header.FHeader.empty()) {
        why = kHeaderNotSet;
        return false;
    }
    if (header.LaunchFieldPos(0, blockSize) < 0) {
        why = std::string(kHeaderNotSet) + ":\r\n" + LaunchBlockError(header, blockSize);
        return false;
    }
    if (why = header.MemoryLayoutError(); !why.empty()) return false;
    // Checked for every start mode, because the load time always comes from the host.
    const auto now = DateTimeToLoggerTime(utcNow);
    if (!now) {
        why = OutsideClock("host's clock");
        return false;
    }
    // These defaults stand for a hold and for an immediate start where the host sets the clock.
    LaunchTimes chosen{*now, *now, utcNow};
    if (choices.Start == StartMode::Delayed) {
        const auto delayed = DelayedStart(choices);
        // A start that is no valid time and one outside the logger's range both end up empty here
        // and share one message.
        const auto logger = delayed ? DateTimeToLoggerTime(*delayed) : std::nullopt;
        if (!logger) {
            why = OutsideClock("start time");
            return false;
        }
        chosen.start = *logger;
        chosen.startUtc = *delayed;
    } else if (choices.Start == StartMode::Immediate && !choices.HostSetsClock) {
        if (!commands.ReadClock()) {
            why = "Error reading logger clock:\r\n" + commands.LinkErrorText();
            return false;
        }
        // startUtc stays at the host's now; only the logging start follows the logger's clock.
        chosen.start = commands.LoggerClock();
    }
    times = chosen;
    why.clear();
    return true;
}

// The pieces must lie inside a block that PrepareLaunch has accepted, as the offsets are not
// checked here.
bool WriteLaunchPieces(const HeaderImage& header, LoggerCommands& commands,
                       std::span<const LaunchPiece> pieces, std::string& failure) {
    bool failed = false;
    for (const auto& [offset, count] : pieces) {
        // The image starts at logger address 0, so an offset in it is also the address: with the
        // block at 60, piece {4, 2} sends bytes 64 and 65 to address 64.
        const int position = header.LaunchBlockPos(offset);
        const std::string bytes = header.FHeader.substr(static_cast<std::size_t>(position),
                                                        static_cast<std::size_t>(count));
        if (!commands.WriteMemory(static_cast<std::uint32_t>(position), bytes)) {
            failed = true;
            failure = commands.LinkErrorText();
        }
    }
    return !failed;
}

bool WriteDataTerminator(const HeaderImage& header, LoggerCommands& commands,
                         LaunchResult& result) {
    // MemoryLayoutError makes sure that these two bytes fit between the data start and the
    // memory's end.
    if (commands.WriteMemory(header.FDataStart, std::string("\xFF\xFF", 2))) return true;
    result.ShowError("Error writing datafile terminator:\r\n" + commands.LinkErrorText(), true);
    return false;
}

// After a failed start no release is sent. The release's own result does not affect the message
// shown.
void StartOrHold(LoggerCommands& commands, StartMode start, LaunchResult& result) {
    if (start == StartMode::Hold) {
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
