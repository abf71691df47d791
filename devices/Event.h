// The event logger (type 7), which records the moments of events on its input: its launch
// choices (description, the event's name and the value one event stands for, wrap-around,
// stealth mode, a delayed start, a lockout after each event) and its launch around the
// launch dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devices/DeviceUi.h"
#include "devices/TimeStampLogger.h"
#include "platform/LocalTime.h"

namespace pallix {

class TimeStampEventFile;

class CEvent : public CTimeStampLogger {
  public:
    class CEventLaunchParameters
        : public LaunchParametersOf<CEventLaunchParameters, CTimeStampLaunchParameters> {
      public:
        bool operator==(const CEventLaunchParameters&) const = default;

        std::string eventName;
        double eventValue = 0;
        std::int32_t lockout = 0;
        // Hours, minutes and seconds of the lockout.
        LaunchDateTime lockoutTime;
    };

    // What the launch dialog is filled with and, after Start, hands back.
    class CEventLaunchChoices : public CTimeStampLaunchChoices {
      public:
        LaunchDialogKind GetLaunchDialog() const override { return LaunchDialogKind::kEvent; }

        std::string eventName;
        float eventValue = 0;
        int lockout = 0;
        LaunchDateTime lockoutTime = LaunchDateTime::TimeOfDay(0, 0, 1);
    };

    CEvent();
    ~CEvent() override;

    // True when launched, or when the user cancelled the dialog (last error 16).
    bool LaunchEx(bool useStoredParameters) override;
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override;

    // The dialog's choices for this logger: the stored parameters where they apply, the
    // image's header for the rest.
    CEventLaunchChoices MakeChoices(TimeStampEventFile& image, bool useStoredParameters);
    // Keeps the choices for a multiple launch and writes them into the image, the start
    // delay and the lockout last.
    void ApplyChoices(const CEventLaunchChoices& choices, TimeStampEventFile& image);
};

}  // namespace pallix
