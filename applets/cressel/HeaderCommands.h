// What reading the logger's header and launching it need of the command layer;
// CresselSession implements it.
#pragma once

#include <cstdint>
#include <string>

#include "applets/common/MemoryCommands.h"

namespace pallix::applets {

class HeaderCommands : public MemoryCommands {
  public:
    virtual bool ReadBattery() = 0;  // -> BatteryPercent(), BatteryFault()
    virtual int BatteryPercent() const = 0;
    virtual bool BatteryFault() const = 0;
    virtual bool ReadClock() = 0;                   // -> LoggerClock()
    virtual std::uint32_t LoggerClock() const = 0;  // logger seconds since 2000-01-01 00:00 UTC
    virtual bool SetClock() = 0;
    virtual bool StartLogging() = 0;
    virtual bool SendRelease() = 0;
};

}  // namespace pallix::applets
