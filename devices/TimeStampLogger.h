// The base of the state and event loggers. Their readout reports the battery in the
// progress dialog's status line, asked of the logger just before the memory is read.
#pragma once

#include <string>

#include "devices/Logger.h"

namespace pallix {

class CTimeStampLogger : public CLogger {
  public:
    ~CTimeStampLogger() override;

    bool Readout() override;

  protected:
    using CLogger::CLogger;

    // The link's status request: 0 with the two flags it reports (the second is the
    // battery), or a device error code.
    virtual int GetLinkStatus(bool& first, bool& battery) = 0;

  private:
    // "Offloading... [Battery Status: Good]" or "... Bad]"; "Offloading..." when the
    // logger did not answer. Leaves the line settled for the readout.
    std::string BatteryStatusLine();
};

}  // namespace pallix
