// The Lurkit logger family (type 2 on the classic link, 3 and 5 on the optic link): the
// classic model's launch with a delayed start (at a date and time, or a delay after a
// trigger), multiple sampling and a high and a low alarm. Measurement unit, sampling and
// alarms are not launch choices that are kept: every launch takes them from the header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devices/DeviceUi.h"
#include "devices/StdLogger.h"
// LaunchDateTime, the wall-clock value every launch dialog's pickers hold.
#include "devices/TimeStampLogger.h"
#include "platform/LocalTime.h"

namespace pallix {

class LurkitFile;

class CLurkit : public CStdLogger {
  public:
    class CLurkitLaunchParameters
        : public LaunchParametersOf<CLurkitLaunchParameters, CStdLaunchParameters> {
      public:
        bool operator==(const CLurkitLaunchParameters&) const = default;

        std::int32_t delayedStart = 0;
        // The delay runs from a trigger instead of to an absolute time.
        std::int32_t triggeredStart = 0;
        // The absolute start, used when delayed and not triggered.
        platform::CalTime startTime = 0;
        // Hours, minutes and seconds of the delay after the trigger, on 1 January 1970.
        LaunchDateTime triggerDelayTime;
        // Whole days of that delay, 0 to 97.
        std::int32_t triggerDelayDays = 0;
    };

    // Multiple sampling: the value the header holds.
    enum SampleType : int {
        kSampleOff = 0,
        kSampleMaximum = 1,
        kSampleMinimum = 2,
        kSampleAverage = 3
    };

    // What the launch dialog is filled with and, after Start, hands back.
    class CLurkitLaunchChoices : public CStdLaunchChoices {
      public:
        LaunchDialogKind GetLaunchDialog() const override { return LaunchDialogKind::kLurkit; }

        // As the dialog shows it: maximum and minimum exchanged on a descending unit.
        int sampleType = kSampleOff;
        // Raw alarm levels 1 to 255; high 255 and low 1 mean off.
        int alarmHigh = 255;
        int alarmLow = 1;
        int delayedStart = 0;
        int triggeredStart = 0;
        LaunchDateTime startDate;
        LaunchDateTime startTime;
        LaunchDateTime triggerDelayTime;
        unsigned triggerDelayDays = 0;
    };

    // What the link hands to the image's launch preparation: the logger starts this many
    // seconds after the header is prepared, unless a start delay says later.
    static constexpr int kLaunchMode = 7;
    static constexpr unsigned kMaxDelayDays = 97;

    CLurkit();
    ~CLurkit() override;

    // True when launched, or when the user cancelled the dialog (last error 16).
    bool LaunchEx(bool useStoredParameters) override;
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override;

    // The dialog's choices for this logger: the stored parameters where they apply, the
    // image's header for the rest.
    CLurkitLaunchChoices MakeChoices(LurkitFile& image, bool useStoredParameters);
    // After Start: keeps the choices in the launch parameters and writes them into the
    // image, with the start delay measured against Now().
    void ApplyChoices(const CLurkitLaunchChoices& choices, LurkitFile& image);

    // Exchanges maximum and minimum when the unit's conversion table descends, where the
    // largest raw reading is the smallest value; the other values stay.
    static int SwapForDescending(const LurkitFile& image, int unitIndex, int sampleType);
};

}  // namespace pallix
