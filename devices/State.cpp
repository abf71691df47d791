#include "devices/State.h"

#include "datamodel/TimeStampStateFile.h"

namespace pallix {

void CState::CStateLaunchParameters::Assign(const CLaunchParameters& other) {
    const auto& same = dynamic_cast<const CStateLaunchParameters&>(other);
    description = same.description;
    openText = same.openText;
    closeText = same.closeText;
    wrapAround = same.wrapAround;
    stealthMode = same.stealthMode;
    delayedStart = same.delayedStart;
    startTime = same.startTime;
}

CState::CState() : CTimeStampLogger(std::make_unique<CStateLaunchParameters>()) {}

CState::~CState() = default;

bool CState::LaunchEx(bool useStoredParameters) {
    auto* image = OpenForLaunchAs<TimeStampStateFile>();
    if (!image) return false;

    CStateLaunchChoices choices = MakeChoices(*image, useStoredParameters);
    if (!AskLaunchChoices(*image, choices)) return CancelLaunch();
    ApplyChoices(choices, *image);
    return WriteTimeStampLaunch();
}

CState::CStateLaunchChoices CState::MakeChoices(TimeStampStateFile& image,
                                                bool useStoredParameters) {
    CStateLaunchChoices choices;
    const auto* parameters = dynamic_cast<const CStateLaunchParameters*>(GetLaunchParameters());
    choices.description = parameters && !parameters->description.empty() ? parameters->description
                                                                         : image.GetDescription();
    choices.modelName = image.GetModelName();
    choices.serialNumber = image.GetSerialNumber();
    choices.deployment = std::uint32_t{image.GetDeployment()} + 1;
    choices.startDate = choices.startTime = LaunchDateTime::FromTime(Now());
    if (parameters && useStoredParameters) {
        choices.openText = parameters->openText;
        choices.closeText = parameters->closeText;
        choices.wrapAround = parameters->wrapAround;
        choices.stealthMode = parameters->stealthMode;
        choices.delayedStart = parameters->delayedStart;
        // A launch that was not delayed kept no start: the dialog offers now.
        if (parameters->startTime != 0)
            choices.startDate = choices.startTime = LaunchDateTime::FromTime(parameters->startTime);
    } else {
        choices.openText = image.GetOpenText();
        choices.closeText = image.GetCloseText();
        choices.wrapAround = image.IsWrapEnabled() ? 1 : 0;
        choices.delayedStart = image.GetStartDelay() != 0 ? 1 : 0;
        choices.stealthMode = image.IsStealthMode() ? 1 : 0;
        if (image.GetLaunchTime() >= 0)
            choices.startDate = choices.startTime = LaunchDateTime::FromTime(image.GetLaunchTime());
    }
    return choices;
}

void CState::ApplyChoices(const CStateLaunchChoices& choices, TimeStampStateFile& image) {
    const bool delayed = choices.delayedStart != 0;
    const platform::CalTime start = delayed ? ChosenStart(choices.startDate, choices.startTime) : 0;
    if (auto* parameters = dynamic_cast<CStateLaunchParameters*>(GetLaunchParameters())) {
        parameters->description = choices.description;
        parameters->openText = choices.openText;
        parameters->closeText = choices.closeText;
        parameters->wrapAround = choices.wrapAround;
        parameters->delayedStart = choices.delayedStart;
        parameters->stealthMode = choices.stealthMode;
        parameters->startTime = start;
    }
    image.SetDescription(choices.description.c_str());
    image.SetOpenText(choices.openText.c_str());
    image.SetCloseText(choices.closeText.c_str());
    image.SetWrapEnabled(choices.wrapAround != 0);
    image.SetStealthMode(choices.stealthMode != 0);
    WriteStartDelay(image, delayed, start);
}

std::unique_ptr<CLogger::CLaunchParameters> CState::CloneLaunchParameters() const {
    auto copy = std::make_unique<CStateLaunchParameters>();
    if (const CLaunchParameters* own = GetLaunchParameters()) copy->Assign(*own);
    return copy;
}

}  // namespace pallix
