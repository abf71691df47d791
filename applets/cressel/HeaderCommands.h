// What reading the logger's header and launching it need of the command layer;
// CresselSession implements it.
#pragma once

#include "applets/common/LoggerCommands.h"

namespace pallix::applets {

class HeaderCommands : public LoggerCommands {
  public:
    virtual bool ReadBattery() = 0;  // -> BatteryPercent(), BatteryFault()
    virtual int BatteryPercent() const = 0;
    virtual bool BatteryFault() const = 0;
};

}  // namespace pallix::applets
