/*
 * Asks the logger for its battery state ahead of a readout and handles the part of a launch that
 * the state and event loggers share. MakeSharedChoices fills the dialog's choices,
 * ApplySharedChoices puts them into the record and the image, and WriteStartDelay turns the chosen
 * start into half-seconds of delay. WriteTimeStampLaunch then passes the image on with
 * kLaunchMode. The delay and the link's header preparation both go by Now(), so they are measured
 * against the same clock.
 */
#include "devices/TimeStampLogger.h"

#include <algorithm>

#include "datamodel/ByteOrder.h"
#include "datamodel/TimeStampFile.h"
#include "devices/TimeStampIO.h"
#include "platform/Clock.h"

namespace pallix {

namespace {

constexpr std::uint64_t kStatusPause = 500;
// The start delay field holds 24 bits of half-seconds.
constexpr platform::CalTime kLongestDelay = 0xFFFFFF;

}  // namespace

// A time the platform cannot convert gives the empty value, all fields 0. tm counts years from
// 1900 and months from 0, so 124 and 0 become 2024 and 1.
LaunchDateTime LaunchDateTime::FromTime(platform::CalTime t) {
    std::tm tm{};
    if (!platform::ToLocal(t, tm)) return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LaunchDateTime LaunchDateTime::TimeOfDay(int hour, int minute, int second) {
    return {1970, 1, 1, hour, minute, second};
}

CTimeStampLogger::~CTimeStampLogger() = default;

bool CTimeStampLogger::Readout() {
    return RunReadout([this] { return BatteryStatusLine(); });
}

// Both flags are cleared first, so they are false when the link is not a TimeStampIO and
// kPortError comes back.
int CTimeStampLogger::GetLinkStatus(bool& first, bool& battery) {
    first = battery = false;
    auto* link = dynamic_cast<TimeStampIO*>(GetIO());
    return link ? link->GetStatus(first, battery) : kPortError;
}

std::string CTimeStampLogger::BatteryStatusLine() {
    bool first = false;
    bool battery = false;
    // The first request only primes the logger; the second one's answer counts.
    GetLinkStatus(first, battery);
    // GetStatus does not wait, so this pause gives the first request's answer time to arrive
    // before the next poll.
    platform::CurrentClock().SleepMs(kStatusPause);
    std::string line = "Offloading...";
    if (GetLinkStatus(first, battery) == kDeviceOk)
        line = std::string("Offloading... [Battery Status: ") + (battery ? "Good" : "Bad") + "]";
    platform::CurrentClock().SleepMs(kStatusPause);
    GetIO()->Settle();
    return line;
}

platform::CalTime CTimeStampLogger::ChosenStart(const LaunchDateTime& date,
                                                const LaunchDateTime& time) {
    return MakeTimeYMDHMSAutoDst(date.year, date.month, date.day, time.hour, time.minute,
                                 time.second);
}

void CTimeStampLogger::MakeSharedChoices(TimeStampFile& image,
                                         const CTimeStampLaunchParameters* parameters,
                                         bool useStored, CTimeStampLaunchChoices& choices) const {
    MakeTitleChoices(image, parameters, choices);
    choices.deployment = std::uint32_t{image.GetDeployment()} + 1;
    choices.startDate = choices.startTime = LaunchDateTime::FromTime(Now());
    if (parameters && useStored) {
        choices.wrapAround = parameters->wrapAround;
        choices.stealthMode = parameters->stealthMode;
        choices.delayedStart = parameters->delayedStart;
        // A launch that was not delayed kept no start: the dialog offers now.
        if (parameters->startTime != 0)
            choices.startDate = choices.startTime = LaunchDateTime::FromTime(parameters->startTime);
    } else {
        choices.wrapAround = image.IsWrapEnabled() ? 1 : 0;
        choices.stealthMode = image.IsStealthMode() ? 1 : 0;
        choices.delayedStart = image.GetStartDelay() != 0 ? 1 : 0;
        if (image.GetLaunchTime() >= 0)
            choices.startDate = choices.startTime = LaunchDateTime::FromTime(image.GetLaunchTime());
    }
}

void CTimeStampLogger::ApplySharedChoices(const CTimeStampLaunchChoices& choices,
                                          CTimeStampLaunchParameters* parameters,
                                          TimeStampFile& image) const {
    const bool delayed = choices.delayedStart != 0;
    // 0 marks a launch that was not delayed; MakeSharedChoices reads it back as no stored start.
    const platform::CalTime start = delayed ? ChosenStart(choices.startDate, choices.startTime) : 0;
    if (parameters) {
        parameters->description = choices.description;
        parameters->wrapAround = choices.wrapAround;
        parameters->stealthMode = choices.stealthMode;
        parameters->delayedStart = choices.delayedStart;
        parameters->startTime = start;
    }
    image.SetWrapEnabled(choices.wrapAround != 0);
    image.SetStealthMode(choices.stealthMode != 0);
    WriteStartDelay(image, delayed, start);
}

void CTimeStampLogger::WriteStartDelay(TimeStampFile& image, bool delayed,
                                       platform::CalTime chosen) const {
    const platform::CalTime earliest = Now() + kLaunchMode;
    // The logger starts kLaunchMode seconds after the header is prepared, so a start up to then
    // needs no delay: with now at 1000, a chosen 1007 gives 0.
    if (!delayed || chosen <= earliest) {
        image.SetStartDelay(0);
        return;
    }
    image.SetLaunchTime(chosen);
    // Counted from the earliest start, not from now: with now at 1000 and a chosen start of 1067
    // this is 2 * (1067 - 1007) = 120. More than 16777215 half-seconds, about 97 days, is cut to
    // that so that it fits the field.
    const platform::CalTime halfSeconds = std::min(2 * (chosen - earliest), kLongestDelay);
    image.SetStartDelay(static_cast<std::uint32_t>(halfSeconds));
}

bool CTimeStampLogger::WriteTimeStampLaunch() {
    if (auto* link = dynamic_cast<TimeStampIO*>(GetIO())) link->SetNow([this] { return Now(); });
    return WriteLaunch(kLaunchMode);
}

}  // namespace pallix
