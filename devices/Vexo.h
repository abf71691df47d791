// The classic logger: its launch choices (description, interval, wrap-around) and its
// launch around the launch dialog. The measurement unit is not a launch choice that is
// kept: every launch takes it from the logger's own header.
#pragma once

#include <memory>

#include "devices/StdLogger.h"

namespace pallix {

class CVexo : public CStdLogger {
  public:
    class CVexoLaunchParameters : public CLaunchParameters {
      public:
        // Another model's record throws std::bad_cast.
        void Assign(const CLaunchParameters& other) override;

        std::int32_t wrapAround = 0;
        // In half-seconds.
        double interval = 0;
    };

    CVexo();
    ~CVexo() override;

    bool LaunchEx(bool useStoredParameters) override;
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override;
};

}  // namespace pallix
