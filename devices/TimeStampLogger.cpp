#include "devices/TimeStampLogger.h"

#include "platform/Clock.h"

namespace pallix {

namespace {

constexpr std::uint64_t kStatusPause = 500;

}  // namespace

CTimeStampLogger::~CTimeStampLogger() = default;

bool CTimeStampLogger::Readout() {
    return RunReadout([this] { return BatteryStatusLine(); });
}

std::string CTimeStampLogger::BatteryStatusLine() {
    bool first = false;
    bool battery = false;
    // The first request only primes the logger; the second one's answer counts.
    GetLinkStatus(first, battery);
    platform::CurrentClock().SleepMs(kStatusPause);
    std::string line = "Offloading...";
    if (GetLinkStatus(first, battery) == kDeviceOk)
        line = std::string("Offloading... [Battery Status: ") + (battery ? "Good" : "Bad") + "]";
    platform::CurrentClock().SleepMs(kStatusPause);
    GetIO()->Settle();
    return line;
}

}  // namespace pallix
