// Image of the Lurkit family (type codes 2, 3 and 5): the classic layout with
// alarm levels and a start delay.
#pragma once

#include "datamodel/StdLoggerFile.h"

namespace pallix {

class LurkitFile : public StdLoggerFile {
  public:
    LurkitFile();

    static bool IsLurkitType(unsigned type) { return type == 2 || type == 3 || type == 5; }

    int ParseImage(std::vector<std::uint8_t>& bytes) override;
    void PrepareLaunchAt(std::int16_t seconds, CalTime now) override;
    // Counts from the launch command, so the start delay is part of it.
    std::uint64_t GetSampleRelTime(std::uint32_t i) const override;

    // Raw alarm levels; high 255 and low 0 or 1 mean off. A 0 is never stored.
    std::uint8_t GetAlarmHigh() const;
    void SetAlarmHigh(std::uint8_t raw);
    std::uint8_t GetAlarmLow() const;
    void SetAlarmLow(std::uint8_t raw);
    // Start delay in half-seconds (24 bits).
    using StdLoggerFile::GetStartDelay;
    using StdLoggerFile::SetStartDelay;
};

}  // namespace pallix
