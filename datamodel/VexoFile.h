// Image of the classic Vexo logger (type code 1).
#pragma once

#include "datamodel/StdLoggerFile.h"

namespace pallix {

class VexoFile : public StdLoggerFile {
  public:
    static constexpr std::uint16_t kType = 1;

    VexoFile();

    int ParseImage(std::vector<std::uint8_t>& bytes) override;
    void PrepareLaunchAt(std::int16_t seconds, CalTime now) override;

    // The 32-bit value the conversion program's variables keep in the header.
    std::uint32_t GetConversionVariables() const;
    std::uint32_t SetConversionVariables(std::uint32_t value);
};

}  // namespace pallix
