// The base of the logger models with the standard 256-byte header (the classic and Lurkit
// families). Everything it does is the logger's.
#pragma once

#include "devices/Logger.h"

namespace pallix {

class CStdLogger : public CLogger {
  public:
    ~CStdLogger() override;

  protected:
    using CLogger::CLogger;
};

}  // namespace pallix
