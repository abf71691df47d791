/*
 * Checks the type byte, passes the image to the shared StdLoggerFile parser with this logger's
 * header layout, and resets the launch fields.
 */
#include "datamodel/VexoFile.h"

namespace pallix {

namespace {
constexpr StdLoggerFile::FamilyLayout kVexoLayout{
    .interval = 193, .flags = 195, .launchTime = 196, .wrapCount = 200, .wrapCountSize = 2};
constexpr std::uint32_t kConversionVariables = 202;
}  // namespace

VexoFile::VexoFile() : StdLoggerFile(kVexoLayout) {}

int VexoFile::ParseImage(std::vector<std::uint8_t>& bytes) {
    // An image of 7 bytes or fewer has no type byte to test and goes to ParseStandard unchecked
    // here.
    if (bytes.size() > 7 && bytes[7] != kType) return kUnsupportedModel;
    return ParseStandard(bytes);
}

void VexoFile::PrepareLaunchAt(std::int16_t seconds, CalTime now) {
    InitTimeBase();
    SetLaunchTime(now + seconds);
    SetWrapCount(0);
    SetTriggeredStart(false);
    SetMultipleSampling(0);
}

std::uint32_t VexoFile::GetConversionVariables() const {
    return GetU32BE(GetHeader() + kConversionVariables);
}

std::uint32_t VexoFile::SetConversionVariables(std::uint32_t value) {
    PutU32BE(value, GetHeader() + kConversionVariables);
    return GetConversionVariables();
}

}  // namespace pallix
