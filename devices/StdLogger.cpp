#include "devices/StdLogger.h"

#include <cmath>

#include "datamodel/StdLoggerFile.h"

namespace pallix {

namespace {

// The interval field holds at most 65536 half-seconds (stored as 0xFF00).
constexpr double kLargestInterval = 65536;

}  // namespace

CStdLogger::~CStdLogger() = default;

bool CStdLogger::MakeStdChoices(StdLoggerFile& image, const CStdLaunchParameters* parameters,
                                bool useStoredParameters, CStdLaunchChoices& choices) {
    MakeTitleChoices(image, parameters, choices);
    choices.unitIndex = image.GetUnitChoice();
    // A stored interval under one half-second is what a multiple launch keeps when its
    // first dialog was cancelled: no choice at all, so the logger's own settings apply.
    if (parameters && useStoredParameters && parameters->interval >= 1) {
        // Offered even when it is a standard one, so that a custom interval is there too.
        choices.intervals.Add(CInterval(parameters->interval, 0, 0, 0, 0));
        choices.interval = parameters->interval;
        choices.wrapAround = parameters->wrapAround;
        return true;
    }
    choices.interval = image.GetInterval();
    choices.wrapAround = image.IsWrapEnabled() ? 1 : 0;
    return false;
}

void CStdLogger::KeepStdChoices(const CStdLaunchChoices& choices,
                                CStdLaunchParameters* parameters) {
    if (!parameters) return;
    parameters->description = choices.description;
    parameters->interval = choices.interval;
    parameters->wrapAround = choices.wrapAround;
}

void CStdLogger::WriteStdChoices(const CStdLaunchChoices& choices, StdLoggerFile& image) {
    double halfSeconds = std::trunc(choices.interval);
    if (!(halfSeconds >= 0)) halfSeconds = 0;
    if (halfSeconds > kLargestInterval) halfSeconds = kLargestInterval;
    image.SetInterval(static_cast<std::uint32_t>(halfSeconds));
    WriteUnitIndex(image, choices.unitIndex);
    image.SetDescription(choices.description.c_str());
    image.SetWrapEnabled(choices.wrapAround != 0);
}

void CStdLogger::WriteUnitIndex(StdLoggerFile& image, int unitIndex) {
    // Stored as index + 1 modulo 15.
    const unsigned nibble = unitIndex < 0 ? 0u : static_cast<unsigned>(unitIndex + 1) % 15u;
    image.SetLaunchFlags(
        static_cast<std::uint8_t>((image.GetLaunchFlags() & 0x0Fu) | (nibble << 4)));
}

}  // namespace pallix
