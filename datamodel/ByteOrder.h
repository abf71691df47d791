// Big-endian field access and the logger epoch. Loggers, wire frames and tagged
// headers store numbers most significant byte first; the PC is little-endian.
// Callers guarantee that every field lies inside its buffer.
#pragma once

#include <cstdint>

#include "platform/LocalTime.h"

namespace pallix {

using platform::CalTime;

inline unsigned GetBit(std::uint8_t byte, unsigned n) { return n < 8 ? (byte >> n) & 1u : 0u; }

inline std::uint8_t GetU8(const std::uint8_t* p) { return p[0]; }
inline void PutU8(std::uint8_t v, std::uint8_t* p) { p[0] = v; }

inline std::uint16_t GetU16BE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint16_t PutU16BE(std::uint16_t v, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
    return v;
}

inline std::uint32_t GetU24BE(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
inline void PutU24BE(std::uint32_t v, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(v >> 16);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v);
}

inline std::uint32_t GetU32BE(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
inline void PutU32BE(std::uint32_t v, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Size code 1 to 4; any other code reads nothing and gives 0.
std::uint32_t GetUIntBE(unsigned size, const std::uint8_t* p);

float GetFloatBE(const std::uint8_t* p);
void PutFloatBE(float v, std::uint8_t* p);

// Local midnight of 1 January 1980 read as standard time.
CalTime GetStandardLoggerEpoch();
// The logger epoch with the daylight bias applied when daylight time is in force now.
CalTime GetLoggerEpoch();
// The logger epoch with the daylight bias applied when daylight time is in force at t.
CalTime GetLoggerEpochAt(CalTime t);

// Local time read as standard time (daylight flag 0). Across a daylight change it is
// an hour off the real instant: measure a delay until a start from the AutoDst value.
CalTime MakeTimeYMDHMS(int year, int month, int day, int hour, int minute, int second);
// Local time with the daylight flag left to the C library.
CalTime MakeTimeYMDHMSAutoDst(int year, int month, int day, int hour, int minute, int second);

}  // namespace pallix
