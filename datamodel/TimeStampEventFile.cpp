/*
 * Keeps the event name and the lockout in the header of the time-stamp image, and writes the event
 * value there too, big-endian like the lockout.
 */
#include "datamodel/TimeStampEventFile.h"

namespace pallix {

namespace {
constexpr std::uint32_t kEventName = 108;
constexpr std::uint32_t kEventNameChars = 40;
}  // namespace

std::uint16_t TimeStampEventFile::GetLockout() const {
    // A lockout of 10 half-seconds is held as 0xFFF5, and none as 0xFFFF.
    return static_cast<std::uint16_t>(0xFFFFu - GetU16BE(GetHeader() + kLockoutOffset));
}

void TimeStampEventFile::SetLockout(std::uint16_t halfSeconds) {
    PutU16BE(static_cast<std::uint16_t>(0xFFFFu - halfSeconds), GetHeader() + kLockoutOffset);
}

std::string TimeStampEventFile::GetEventName() {
    return TextAt(kEventName, kEventName + kEventNameChars);
}

void TimeStampEventFile::SetEventName(const char* text) {
    PutTextAt(kEventName, kEventNameChars, text);
}

void TimeStampEventFile::SetEventValue(float value) {
    PutFloatBE(value, GetHeader() + kEventValueOffset);
}

}  // namespace pallix
