// The base of the logger models with the standard 256-byte header (the classic and Lurkit
// families): the launch choices both models offer (description, interval, measurement unit
// and wrap-around), how they are offered and how they go into the header.
#pragma once

#include <cstdint>
#include <string>

#include "devices/DeviceUi.h"
#include "devices/Interval.h"
#include "devices/Logger.h"

namespace pallix {

class StdLoggerFile;

class CStdLogger : public CLogger {
  public:
    // What both models keep between launches beside the description ...
    class CStdLaunchParameters : public CLaunchParameters {
      public:
        bool operator==(const CStdLaunchParameters&) const = default;

        // In half-seconds.
        double interval = 0;
        std::int32_t wrapAround = 0;
    };

    // ... and what their launch dialogs are filled with and, after Start, hand back.
    class CStdLaunchChoices : public LaunchChoices {
      public:
        // What the interval combo box offers; a stored interval is appended.
        CStdIntervalArray intervals;
        // In half-seconds.
        double interval = 0;
        int wrapAround = 0;
        // Index of the conversion channel shown and stored; -1 for none.
        int unitIndex = -1;
    };

    ~CStdLogger() override;

    // Writes the unit index as the header stores it; no unit at all (-1) stores 0.
    static void WriteUnitIndex(StdLoggerFile& image, int unitIndex);

  protected:
    using CLogger::CLogger;

    // Fills the shared choices: the stored parameters where they apply, the image's header
    // for the rest. True when the stored parameters were used.
    static bool MakeStdChoices(StdLoggerFile& image, const CStdLaunchParameters* parameters,
                               bool useStoredParameters, CStdLaunchChoices& choices);
    // Keeps the shared choices in the record, when there is one.
    static void KeepStdChoices(const CStdLaunchChoices& choices, CStdLaunchParameters* parameters);
    // Writes the shared choices into the image: interval, unit, description, wrap-around.
    static void WriteStdChoices(const CStdLaunchChoices& choices, StdLoggerFile& image);
};

}  // namespace pallix
