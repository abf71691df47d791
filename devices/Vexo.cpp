#include "devices/Vexo.h"

#include <cmath>

#include "datamodel/StdLoggerFile.h"

namespace pallix {

namespace {

// The interval field holds at most 65536 half-seconds (stored as 0xFF00).
constexpr double kLargestInterval = 65536;

}  // namespace

void CVexo::CVexoLaunchParameters::Assign(const CLaunchParameters& other) {
    const auto& same = dynamic_cast<const CVexoLaunchParameters&>(other);
    description = same.description;
    wrapAround = same.wrapAround;
    interval = same.interval;
}

CVexo::CVexo() : CStdLogger(std::make_unique<CVexoLaunchParameters>()) {}

CVexo::~CVexo() = default;

bool CVexo::LaunchEx(bool useStoredParameters) {
    auto* image = OpenForLaunchAs<StdLoggerFile>();
    if (!image) return false;

    CVexoLaunchChoices choices = MakeChoices(*image, useStoredParameters);
    if (!AskLaunchChoices(*image, choices)) return CancelLaunch();

    if (auto* parameters = dynamic_cast<CVexoLaunchParameters*>(GetLaunchParameters())) {
        parameters->description = choices.description;
        parameters->wrapAround = choices.wrapAround;
        parameters->interval = choices.interval;
    }
    WriteChoices(choices, *image);
    return WriteLaunch(kLaunchMode);
}

CVexo::CVexoLaunchChoices CVexo::MakeChoices(StdLoggerFile& image, bool useStoredParameters) {
    CVexoLaunchChoices choices;
    const auto* parameters = dynamic_cast<const CVexoLaunchParameters*>(GetLaunchParameters());
    choices.description = parameters && !parameters->description.empty() ? parameters->description
                                                                         : image.GetDescription();
    choices.modelName = image.GetModelName();
    choices.serialNumber = image.GetSerialNumber();
    // A stored interval under one half-second is what a multiple launch keeps when its
    // first dialog was cancelled: no choice at all, so the logger's own settings apply.
    if (parameters && useStoredParameters && parameters->interval >= 1) {
        // Offered even when it is a standard one, so that a custom interval is there too.
        choices.intervals.Add(CInterval(parameters->interval, 0, 0, 0, 0));
        choices.interval = parameters->interval;
        choices.wrapAround = parameters->wrapAround;
    } else {
        choices.wrapAround = image.IsWrapEnabled() ? 1 : 0;
        choices.interval = image.GetInterval();
    }
    choices.unitIndex = image.GetUnitChoice();
    return choices;
}

void CVexo::WriteChoices(const CVexoLaunchChoices& choices, StdLoggerFile& image) {
    double halfSeconds = std::trunc(choices.interval);
    if (!(halfSeconds >= 0)) halfSeconds = 0;
    if (halfSeconds > kLargestInterval) halfSeconds = kLargestInterval;
    image.SetInterval(static_cast<std::uint32_t>(halfSeconds));
    // Stored as index + 1 modulo 15; no unit at all (-1) stores 0.
    const unsigned nibble =
        choices.unitIndex < 0 ? 0u : static_cast<unsigned>(choices.unitIndex + 1) % 15u;
    image.SetLaunchFlags(
        static_cast<std::uint8_t>((image.GetLaunchFlags() & 0x0Fu) | (nibble << 4)));
    image.SetDescription(choices.description.c_str());
    image.SetWrapEnabled(choices.wrapAround != 0);
}

std::unique_ptr<CLogger::CLaunchParameters> CVexo::CloneLaunchParameters() const {
    auto copy = std::make_unique<CVexoLaunchParameters>();
    if (const CLaunchParameters* own = GetLaunchParameters()) copy->Assign(*own);
    return copy;
}

}  // namespace pallix
