/*
 * Launches the logger: the image is opened, the dialog's choices are made from it and the stored
 * parameters, and after Start they are kept and written into the image before WriteLaunch is
 * called.
 */
#include "devices/Vexo.h"

#include "datamodel/StdLoggerFile.h"

namespace pallix {

CVexo::CVexo() : CStdLogger(std::make_unique<CVexoLaunchParameters>()) {}

CVexo::~CVexo() = default;

bool CVexo::LaunchEx(bool useStoredParameters) {
    auto* image = OpenForLaunchAs<StdLoggerFile>();
    if (!image) return false;

    CVexoLaunchChoices choices = MakeChoices(*image, useStoredParameters);
    // Cancelling leaves here before the stored parameters or the image have taken the dialog's
    // choices.
    if (!AskLaunchChoices(*image, choices)) return CancelLaunch();

    KeepStdChoices(choices, dynamic_cast<CVexoLaunchParameters*>(GetLaunchParameters()));
    WriteChoices(choices, *image);
    return WriteLaunch(kLaunchMode);
}

CVexo::CVexoLaunchChoices CVexo::MakeChoices(StdLoggerFile& image, bool useStoredParameters) {
    CVexoLaunchChoices choices;
    MakeStdChoices(image, dynamic_cast<const CVexoLaunchParameters*>(GetLaunchParameters()),
                   useStoredParameters, choices);
    return choices;
}

std::unique_ptr<CLogger::CLaunchParameters> CVexo::CloneLaunchParameters() const {
    return CVexoLaunchParameters::CopyOf(GetLaunchParameters());
}

}  // namespace pallix
