// The classic logger: its launch choices (description, interval, wrap-around) and its
// launch around the launch dialog. The measurement unit is not a launch choice that is
// kept: every launch takes it from the logger's own header.
#pragma once

#include <memory>

#include "devices/DeviceUi.h"
#include "devices/StdLogger.h"

namespace pallix {

class StdLoggerFile;

class CVexo : public CStdLogger {
  public:
    class CVexoLaunchParameters
        : public LaunchParametersOf<CVexoLaunchParameters, CStdLaunchParameters> {
      public:
        bool operator==(const CVexoLaunchParameters&) const = default;
    };

    // What the launch dialog is filled with and, after Start, hands back: description,
    // interval, wrap-around and unit index.
    class CVexoLaunchChoices : public CStdLaunchChoices {
      public:
        LaunchDialogKind GetLaunchDialog() const override { return LaunchDialogKind::kClassic; }
    };

    // What the classic link hands to the image's launch preparation: the logger starts
    // this many seconds after the header is prepared.
    static constexpr int kLaunchMode = 7;

    CVexo();
    ~CVexo() override;

    // True when launched, or when the user cancelled the dialog (last error 16).
    bool LaunchEx(bool useStoredParameters) override;
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override;

    // The dialog's choices for this logger: the stored parameters where they apply, the
    // image's header for the rest.
    CVexoLaunchChoices MakeChoices(StdLoggerFile& image, bool useStoredParameters);
    // Writes the choices into the image in the launch's order: interval, unit, description,
    // wrap-around.
    static void WriteChoices(const CVexoLaunchChoices& choices, StdLoggerFile& image) {
        WriteStdChoices(choices, image);
    }
};

}  // namespace pallix
