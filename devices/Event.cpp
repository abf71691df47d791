/*
 * Launches the event logger around its launch dialog. LaunchEx opens the logger's image,
 * MakeChoices fills the dialog from stored parameters or the image, and ApplyChoices puts the
 * accepted values into both before the launch is written. The lockout changes form on the way:
 * hours, minutes and seconds in the dialog, a 16-bit count in the image, with zero meaning none.
 */
#include "devices/Event.h"

#include <algorithm>

#include "datamodel/TimeStampEventFile.h"

namespace pallix {

namespace {

// The shortest lockout the dialog offers, and what it shows when there is none.
const LaunchDateTime kShortestLockout = LaunchDateTime::TimeOfDay(0, 0, 1);
// The lockout field holds 16 bits of half-seconds.
constexpr std::uint32_t kLongestLockout = 0xFFFF;

}  // namespace

CEvent::CEvent() : CTimeStampLogger(std::make_unique<CEventLaunchParameters>()) {}

CEvent::~CEvent() = default;

bool CEvent::LaunchEx(bool useStoredParameters) {
    auto* image = OpenForLaunchAs<TimeStampEventFile>();
    if (!image) return false;

    CEventLaunchChoices choices = MakeChoices(*image, useStoredParameters);
    // Nothing has gone through ApplyChoices yet, so a cancel keeps the dialog's choices out of
    // both the image and the stored parameters.
    if (!AskLaunchChoices(*image, choices)) return CancelLaunch();
    ApplyChoices(choices, *image);
    return WriteTimeStampLaunch();
}

CEvent::CEventLaunchChoices CEvent::MakeChoices(TimeStampEventFile& image,
                                                bool useStoredParameters) {
    CEventLaunchChoices choices;
    // Gives null when no parameters are stored or they are of another class; the event and lockout
    // values then come from the image, even if stored ones were asked for.
    const auto* parameters = dynamic_cast<const CEventLaunchParameters*>(GetLaunchParameters());
    MakeSharedChoices(image, parameters, useStoredParameters, choices);
    if (parameters && useStoredParameters) {
        choices.eventName = parameters->eventName;
        choices.eventValue = static_cast<float>(parameters->eventValue);
        choices.lockout = parameters->lockout;
        choices.lockoutTime = parameters->lockout ? parameters->lockoutTime : kShortestLockout;
    } else {
        choices.eventName = image.GetEventName();
        choices.eventValue = image.GetEventValue();
        if (const std::uint16_t lockout = image.GetLockout(); lockout != 0) {
            const DurationRecord split = LoggerFile::DecodeDuration(lockout);
            choices.lockout = 1;
            choices.lockoutTime =
                LaunchDateTime::TimeOfDay(split.hours, split.minutes, split.seconds);
        } else {
            choices.lockout = 0;
            choices.lockoutTime = kShortestLockout;
        }
    }
    return choices;
}

void CEvent::ApplyChoices(const CEventLaunchChoices& choices, TimeStampEventFile& image) {
    auto* parameters = dynamic_cast<CEventLaunchParameters*>(GetLaunchParameters());
    if (parameters) {
        parameters->eventName = choices.eventName;
        parameters->eventValue = choices.eventValue;
        parameters->lockout = choices.lockout;
        parameters->lockoutTime = choices.lockoutTime;
    }
    image.SetDescription(choices.description.c_str());
    image.SetEventName(choices.eventName.c_str());
    image.SetEventValue(choices.eventValue);
    ApplySharedChoices(choices, parameters, image);

    std::uint32_t lockout = 0;
    if (choices.lockout) {
        DurationRecord parts;
        // Each part is clamped before its cast, since a negative int would turn into a large
        // unsigned value.
        parts.seconds = static_cast<std::uint16_t>(std::clamp(choices.lockoutTime.second, 0, 59));
        parts.minutes = static_cast<std::uint16_t>(std::clamp(choices.lockoutTime.minute, 0, 59));
        parts.hours = static_cast<std::uint16_t>(std::clamp(choices.lockoutTime.hour, 0, 23));
        // The limit must come before the cast to 16 bits. Ten hours are 72000 half-seconds, which
        // is cut to 65535, a little over nine hours; cast directly, they would wrap to 6464, under
        // 54 minutes.
        lockout = std::min(LoggerFile::EncodeDuration(parts), kLongestLockout);
    }
    image.SetLockout(static_cast<std::uint16_t>(lockout));
}

std::unique_ptr<CLogger::CLaunchParameters> CEvent::CloneLaunchParameters() const {
    return CEventLaunchParameters::CopyOf(GetLaunchParameters());
}

}  // namespace pallix
