#include "devices/Vexo.h"

namespace pallix {

void CVexo::CVexoLaunchParameters::Assign(const CLaunchParameters& other) {
    const auto& same = dynamic_cast<const CVexoLaunchParameters&>(other);
    description = same.description;
    wrapAround = same.wrapAround;
    interval = same.interval;
}

CVexo::CVexo() : CStdLogger(std::make_unique<CVexoLaunchParameters>()) {}

CVexo::~CVexo() = default;

bool CVexo::LaunchEx(bool useStoredParameters) {
    // The dialog and the header writes come with the launch dialog.
    if (!OpenForLaunch()) return false;
    return CancelLaunch();
}

std::unique_ptr<CLogger::CLaunchParameters> CVexo::CloneLaunchParameters() const {
    auto copy = std::make_unique<CVexoLaunchParameters>();
    copy->Assign(*GetLaunchParameters());
    return copy;
}

}  // namespace pallix
