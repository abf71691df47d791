/*
 * Reads sized integers and floats in big-endian order and turns local calendar fields into
 * CalTime. The date functions share MakeLocal, where the daylight flag decides how a local time is
 * read.
 */
#include "datamodel/ByteOrder.h"

#include <bit>
#include <ctime>

namespace pallix {

std::uint32_t GetUIntBE(unsigned size, const std::uint8_t* p) {
    switch (size) {
        case 1:
            return GetU8(p);
        case 2:
            return GetU16BE(p);
        case 3:
            return GetU24BE(p);
        case 4:
            return GetU32BE(p);
        default:
            return 0;
    }
}

// The bits are reinterpreted, not converted: bytes 3F 80 00 00 give 1.0f.
float GetFloatBE(const std::uint8_t* p) { return std::bit_cast<float>(GetU32BE(p)); }

void PutFloatBE(float v, std::uint8_t* p) { PutU32BE(std::bit_cast<std::uint32_t>(v), p); }

namespace {

CalTime MakeLocal(int year, int month, int day, int hour, int minute, int second, int isdst) {
    std::tm tm{};
    tm.tm_sec = second;
    tm.tm_min = minute;
    tm.tm_hour = hour;
    tm.tm_mday = day;
    // std::tm counts months from 0 and years from 1900, so January 1980 becomes 0 and 80.
    tm.tm_mon = month - 1;
    tm.tm_year = year - 1900;
    tm.tm_isdst = isdst;
    return platform::FromLocal(tm);
}

}  // namespace

CalTime GetStandardLoggerEpoch() { return MakeLocal(1980, 1, 1, 0, 0, 0, 0); }

CalTime GetLoggerEpoch() { return GetLoggerEpochAt(platform::TimeNow()); }

CalTime GetLoggerEpochAt(CalTime t) {
    // The bias is in minutes: -60 moves the epoch 3600 seconds earlier.
    return GetStandardLoggerEpoch() + platform::DaylightBiasMinutesAt(t) * 60;
}

CalTime MakeTimeYMDHMS(int year, int month, int day, int hour, int minute, int second) {
    return MakeLocal(year, month, day, hour, minute, second, 0);
}

CalTime MakeTimeYMDHMSAutoDst(int year, int month, int day, int hour, int minute, int second) {
    return MakeLocal(year, month, day, hour, minute, second, -1);
}

}  // namespace pallix
