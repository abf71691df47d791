/*
 * Adapts the standard logger image to the Lurkit types by handing the base class its header
 * offsets, and adds the start delay and the two alarm bytes. PrepareLaunchAt rewrites the launch
 * fields of the header shortly before a launch.
 */
#include "datamodel/LurkitFile.h"

namespace pallix {

namespace {
constexpr StdLoggerFile::FamilyLayout kLurkitLayout{.interval = 198,
                                                    .flags = 200,
                                                    .launchTime = 193,
                                                    .wrapCount = 197,
                                                    .wrapCountSize = 1,
                                                    .startDelay = 203};
constexpr std::uint32_t kAlarmHigh = 201;
constexpr std::uint32_t kAlarmLow = 202;
}  // namespace

LurkitFile::LurkitFile() : StdLoggerFile(kLurkitLayout) {}

int LurkitFile::ParseImage(std::vector<std::uint8_t>& bytes) {
    // An image too short to have a byte 7 skips this test and is left to ParseStandard.
    if (bytes.size() > 7 && !IsLurkitType(bytes[7])) return kUnsupportedModel;
    return ParseStandard(bytes);
}

void LurkitFile::PrepareLaunchAt(std::int16_t seconds, CalTime now) {
    InitTimeBase();
    // Read before the launch time is overwritten, for the comparison at the end.
    const CalTime old = GetLaunchTime();
    const std::uint32_t delay = GetStartDelay();
    const std::uint32_t iv = GetInterval();
    // Delay and interval are in half seconds. With seconds 5, delay 20 and interval 4 the start is
    // now + 15, or now + 17 with multiple sampling.
    const CalTime start =
        now + seconds + (GetMultipleSampling() == 0 ? delay / 2 : (iv + delay) / 2);
    const CalTime stored = SetLaunchTime(start);
    SetWrapCount(0);
    if (IsTriggeredStart() || delay == 0) return;
    // The dialog stored the user's chosen start; a start within the link's latency
    // of it keeps that exact time.
    const CalTime diff = stored > old ? stored - old : old - stored;
    // The comparison is strict: with seconds 5, a difference of 4 restores the old time and one of
    // 5 keeps the new.
    if (diff < seconds) SetLaunchTime(old);
}

std::uint64_t LurkitFile::GetSampleRelTime(std::uint32_t i) const {
    // Sample 0 already lies the start delay after the launch.
    return GetStartDelay() + StdLoggerFile::GetSampleRelTime(i);
}

std::uint8_t LurkitFile::GetAlarmHigh() const {
    const std::uint8_t v = GetHeader()[kAlarmHigh];
    // A stored 0 reads as 1, and the setter writes 1 for 0, so callers never see a zero alarm
    // level.
    return v == 0 ? 1 : v;
}

void LurkitFile::SetAlarmHigh(std::uint8_t raw) { GetHeader()[kAlarmHigh] = raw == 0 ? 1 : raw; }

std::uint8_t LurkitFile::GetAlarmLow() const {
    const std::uint8_t v = GetHeader()[kAlarmLow];
    return v == 0 ? 1 : v;
}

void LurkitFile::SetAlarmLow(std::uint8_t raw) { GetHeader()[kAlarmLow] = raw == 0 ? 1 : raw; }

}  // namespace pallix
