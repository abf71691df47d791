/*
 * Launches a state logger: the opened image and, on request, the stored parameters supply the
 * choices, the dialog may change them, and the result goes into both the record and the image
 * before the launch is written.
 */
#include "devices/State.h"

#include "datamodel/TimeStampStateFile.h"

namespace pallix {

CState::CState() : CTimeStampLogger(std::make_unique<CStateLaunchParameters>()) {}

CState::~CState() = default;

bool CState::LaunchEx(bool useStoredParameters) {
    auto* image = OpenForLaunchAs<TimeStampStateFile>();
    if (!image) return false;

    CStateLaunchChoices choices = MakeChoices(*image, useStoredParameters);
    // Leaving here skips ApplyChoices, so a cancelled dialog changes neither the stored parameters
    // nor the image's texts.
    if (!AskLaunchChoices(*image, choices)) return CancelLaunch();
    ApplyChoices(choices, *image);
    return WriteTimeStampLaunch();
}

CState::CStateLaunchChoices CState::MakeChoices(TimeStampStateFile& image,
                                                bool useStoredParameters) {
    CStateLaunchChoices choices;
    const auto* parameters = dynamic_cast<const CStateLaunchParameters*>(GetLaunchParameters());
    MakeSharedChoices(image, parameters, useStoredParameters, choices);
    // Without a record of this type, even a request for stored values takes both texts from the
    // image.
    const bool stored = parameters && useStoredParameters;
    choices.openText = stored ? parameters->openText : image.GetOpenText();
    choices.closeText = stored ? parameters->closeText : image.GetCloseText();
    return choices;
}

void CState::ApplyChoices(const CStateLaunchChoices& choices, TimeStampStateFile& image) {
    auto* parameters = dynamic_cast<CStateLaunchParameters*>(GetLaunchParameters());
    // A missing record only means nothing is kept; the image still gets every text below.
    if (parameters) {
        parameters->openText = choices.openText;
        parameters->closeText = choices.closeText;
    }
    image.SetDescription(choices.description.c_str());
    image.SetOpenText(choices.openText.c_str());
    image.SetCloseText(choices.closeText.c_str());
    ApplySharedChoices(choices, parameters, image);
}

std::unique_ptr<CLogger::CLaunchParameters> CState::CloneLaunchParameters() const {
    return CStateLaunchParameters::CopyOf(GetLaunchParameters());
}

}  // namespace pallix
