#include "devices/Lurkit.h"

#include <algorithm>
#include <cmath>

#include "datamodel/ByteOrder.h"
#include "datamodel/LurkitFile.h"
#include "devices/ClassicIO.h"

namespace pallix {

namespace {

// The interval field holds at most 65536 half-seconds (stored as 0xFF00).
constexpr double kLargestInterval = 65536;
// The start delay field holds 24 bits of half-seconds, a little over 97 days.
constexpr std::uint32_t kLongestDelay = 0xFFFFFF;

}  // namespace

void CLurkit::CLurkitLaunchParameters::Assign(const CLaunchParameters& other) {
    const auto& same = dynamic_cast<const CLurkitLaunchParameters&>(other);
    description = same.description;
    interval = same.interval;
    wrapAround = same.wrapAround;
    delayedStart = same.delayedStart;
    triggeredStart = same.triggeredStart;
    startTime = same.startTime;
    triggerDelayTime = same.triggerDelayTime;
    triggerDelayDays = same.triggerDelayDays;
}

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
    choices.description = parameters && !parameters->description.empty() ? parameters->description
                                                                         : image.GetDescription();
    choices.modelName = image.GetModelName();
    choices.serialNumber = image.GetSerialNumber();
    // A stored interval under one half-second is what a multiple launch keeps when its
    // first dialog was cancelled: no choice at all, so the logger's own settings apply.
    if (parameters && useStoredParameters && parameters->interval >= 1) {
        // Offered even when it is a standard one, so that a custom interval is there too.
        choices.intervals.Add(CInterval(parameters->interval, 0, 0, 0, 0));
        choices.interval = parameters->interval;
        choices.wrapAround = parameters->wrapAround;
        choices.delayedStart = parameters->delayedStart;
        choices.triggeredStart = parameters->triggeredStart;
        choices.triggerDelayDays = static_cast<unsigned>(std::max(parameters->triggerDelayDays, 0));
        choices.triggerDelayTime = parameters->triggerDelayTime;
        choices.startDate = choices.startTime = LaunchDateTime::FromTime(parameters->startTime);
    } else {
        choices.interval = image.GetInterval();
        choices.wrapAround = image.IsWrapEnabled() ? 1 : 0;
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
    choices.unitIndex = image.GetUnitChoice();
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
    if (auto* parameters = dynamic_cast<CLurkitLaunchParameters*>(GetLaunchParameters())) {
        parameters->description = choices.description;
        parameters->interval = choices.interval;
        parameters->wrapAround = choices.wrapAround;
        parameters->triggeredStart = choices.triggeredStart;
        parameters->delayedStart = choices.delayedStart;
        parameters->startTime = start;
        parameters->triggerDelayDays = static_cast<std::int32_t>(choices.triggerDelayDays);
        parameters->triggerDelayTime = choices.triggerDelayTime;
    }

    image.SetDescription(choices.description.c_str());
    WriteUnitIndex(image, choices.unitIndex);
    double halfSeconds = std::trunc(choices.interval);
    if (!(halfSeconds >= 0)) halfSeconds = 0;
    if (halfSeconds > kLargestInterval) halfSeconds = kLargestInterval;
    image.SetInterval(static_cast<std::uint32_t>(halfSeconds));
    image.SetWrapEnabled(choices.wrapAround != 0);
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

void CLurkit::WriteUnitIndex(LurkitFile& image, int unitIndex) {
    // Stored as index + 1 modulo 15.
    const unsigned nibble = unitIndex < 0 ? 0u : static_cast<unsigned>(unitIndex + 1) % 15u;
    image.SetLaunchFlags(
        static_cast<std::uint8_t>((image.GetLaunchFlags() & 0x0Fu) | (nibble << 4)));
}

std::unique_ptr<CLogger::CLaunchParameters> CLurkit::CloneLaunchParameters() const {
    auto copy = std::make_unique<CLurkitLaunchParameters>();
    if (const CLaunchParameters* own = GetLaunchParameters()) copy->Assign(*own);
    return copy;
}

}  // namespace pallix
