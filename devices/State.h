// The state logger (type 6), which records the moments its two-state input opens or
// closes: its launch choices (description, a text for each state, wrap-around, stealth
// mode, a delayed start) and its launch around the launch dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devices/DeviceUi.h"
#include "devices/TimeStampLogger.h"
#include "platform/LocalTime.h"

namespace pallix {

class TimeStampStateFile;

class CState : public CTimeStampLogger {
  public:
    class CStateLaunchParameters
        : public LaunchParametersOf<CStateLaunchParameters, CTimeStampLaunchParameters> {
      public:
        bool operator==(const CStateLaunchParameters&) const = default;

        std::string openText;
        std::string closeText;
    };

    // What the launch dialog is filled with and, after Start, hands back.
    class CStateLaunchChoices : public CTimeStampLaunchChoices {
      public:
        LaunchDialogKind GetLaunchDialog() const override { return LaunchDialogKind::kState; }

        std::string openText;   // state 0
        std::string closeText;  // state 1
    };

    CState();
    ~CState() override;

    // True when launched, or when the user cancelled the dialog (last error 16).
    bool LaunchEx(bool useStoredParameters) override;
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override;

    // The dialog's choices for this logger: the stored parameters where they apply, the
    // image's header for the rest.
    CStateLaunchChoices MakeChoices(TimeStampStateFile& image, bool useStoredParameters);
    // Keeps the choices for a multiple launch and writes them into the image, the start
    // delay last.
    void ApplyChoices(const CStateLaunchChoices& choices, TimeStampStateFile& image);
};

}  // namespace pallix
