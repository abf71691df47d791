#include "devices/Lurkit.h"

#include <algorithm>

#include "datamodel/ByteOrder.h"
#include "datamodel/LurkitFile.h"
#include "devices/ClassicIO.h"

namespace pallix {

namespace {

// The start delay field holds 24 bits of half-seconds, a little over 97 days.
constexpr std::uint32_t kLongestDelay = 0xFFFFFF;

}  // namespace

CLurkit::CLurkit() : CStdLogger(std::make_unique<CLurkitLaunchParameters>()) {}

CLurkit::~CLurkit() = default;

bool CLurkit::LaunchEx(bool useStoredParameters) {
    auto* image = OpenForLaunchAs<LurkitFile>();
    if (!image) return false;

    CLurkitLaunchChoices choices = MakeChoices(*image, useStoredParameters);
    if (!AskLaunchChoices(*image, choices)) return CancelLaunch();

    ApplyChoices(choices, *image);
    // The link prepares the launch by the same clock the start delay was measured by.
    if (auto* link = dynamic_cast<ClassicIO*>(GetIO())) link->SetNow([this] { return Now(); });
    return WriteLaunch(kLaunchMode);
}

CLurkit::CLurkitLaunchChoices CLurkit::MakeChoices(LurkitFile& image, bool useStoredParameters) {
    CLurkitLaunchChoices choices;
    choices.startDate = choices.startTime = choices.triggerDelayTime =
        LaunchDateTime::FromTime(Now());
    const auto* parameters = dynamic_cast<const CLurkitLaunchParameters*>(GetLaunchParameters());
    if (MakeStdChoices(image, parameters, useStoredParameters, choices)) {
        choices.delayedStart = parameters->delayedStart;
        choices.triggeredStart = parameters->triggeredStart;
        choices.triggerDelayDays = static_cast<unsigned>(std::max(parameters->triggerDelayDays, 0));
        choices.triggerDelayTime = parameters->triggerDelayTime;
        choices.startDate = choices.startTime = LaunchDateTime::FromTime(parameters->startTime);
    } else {
        choices.triggeredStart = image.IsTriggeredStart() ? 1 : 0;
        if (const platform::CalTime launched = image.GetLaunchTime(); launched >= 0)
            choices.startDate = choices.startTime = LaunchDateTime::FromTime(launched);
        const std::uint32_t delay = image.GetStartDelay();
        const DurationRecord parts = LoggerFile::DecodeDuration(delay);
        choices.delayedStart = delay != 0 ? 1 : 0;
        choices.triggerDelayDays = delay != 0 ? parts.days : 0;
        choices.triggerDelayTime =
            delay != 0 ? LaunchDateTime::TimeOfDay(parts.hours, parts.minutes, parts.seconds)
                       : LaunchDateTime::TimeOfDay(0, 0, 0);
    }
    choices.sampleType = SwapForDescending(image, choices.unitIndex, image.GetMultipleSampling());
    choices.alarmHigh = image.GetAlarmHigh();
    choices.alarmLow = image.GetAlarmLow();
    return choices;
}

void CLurkit::ApplyChoices(const CLurkitLaunchChoices& choices, LurkitFile& image) {
    // The chosen start as the wall clock will read it, daylight time decided for its day.
    // The standard-time reading of the same fields is an hour off across a daylight-saving
    // change, so the delay is measured from this one.
    platform::CalTime start = 0;
    if (choices.delayedStart) {
        const LaunchDateTime& d = choices.startDate;
        const LaunchDateTime& t = choices.startTime;
        start = MakeTimeYMDHMSAutoDst(d.year, d.month, d.day, t.hour, t.minute, t.second);
    }
    auto* parameters = dynamic_cast<CLurkitLaunchParameters*>(GetLaunchParameters());
    KeepStdChoices(choices, parameters);
    if (parameters) {
        parameters->triggeredStart = choices.triggeredStart;
        parameters->delayedStart = choices.delayedStart;
        parameters->startTime = start;
        parameters->triggerDelayDays = static_cast<std::int32_t>(choices.triggerDelayDays);
        parameters->triggerDelayTime = choices.triggerDelayTime;
    }

    WriteStdChoices(choices, image);
    image.SetTriggeredStart(choices.triggeredStart != 0);
    image.SetMultipleSampling(
        static_cast<std::uint8_t>(SwapForDescending(image, choices.unitIndex, choices.sampleType)));
    image.SetAlarmHigh(static_cast<std::uint8_t>(std::clamp(choices.alarmHigh, 1, 255)));
    image.SetAlarmLow(static_cast<std::uint8_t>(std::clamp(choices.alarmLow, 1, 255)));

    std::uint32_t delay = 0;
    if (choices.delayedStart && choices.triggeredStart) {
        const LaunchDateTime& t = choices.triggerDelayTime;
        DurationRecord parts;
        parts.seconds = static_cast<std::uint16_t>(t.second);
        parts.minutes = static_cast<std::uint16_t>(t.minute);
        parts.hours = static_cast<std::uint16_t>(t.hour);
        parts.days = static_cast<std::uint16_t>(choices.triggerDelayDays);
        delay = std::min(LoggerFile::EncodeDuration(parts), kLongestDelay);
    } else if (choices.delayedStart) {
        // The logger starts of itself seven seconds after the launch; a start later than
        // that is reached by the delay.
        const platform::CalTime earliest = Now() + kLaunchMode;
        if (start > earliest) {
            image.SetLaunchTime(start);
            delay = static_cast<std::uint32_t>(
                std::min<platform::CalTime>(2 * (start - earliest), kLongestDelay));
        }
    }
    image.SetStartDelay(delay);
}

int CLurkit::SwapForDescending(const LurkitFile& image, int unitIndex, int sampleType) {
    // A unit outside the tables reads in the first, as the live reading does.
    const int channel = unitIndex >= 0 && unitIndex < image.GetChannelCount() ? unitIndex : 0;
    if (!image.IsDescending(channel)) return sampleType;
    if (sampleType == kSampleMaximum) return kSampleMinimum;
    if (sampleType == kSampleMinimum) return kSampleMaximum;
    return sampleType;
}

std::unique_ptr<CLogger::CLaunchParameters> CLurkit::CloneLaunchParameters() const {
    return CLurkitLaunchParameters::CopyOf(GetLaunchParameters());
}

}  // namespace pallix
