// The logging the packet loggers do by their clock: started for a start time, at once when
// it has come, else waiting for it; one record every interval from the start on, written
// whenever the clock has moved; stopped when the memory takes no more. The state byte's
// bit 0 is set while the logger logs or waits, bit 2 with it while it waits.
#pragma once

#include <cstdint>
#include <functional>

#include "sim/VexoMemory.h"

namespace pallix::sim {

class LoggingSchedule {
  public:
    static constexpr std::uint8_t kRunning = 1;
    static constexpr std::uint8_t kWaiting = 4;

    // Logging again where the memory's written records from its start time on leave off.
    void Resume(const VexoMemory& memory, std::uint64_t written, std::uint32_t now,
                std::uint8_t& flags);
    // Starting now on a memory whose data area was emptied: the launch time is now, and so
    // is the start time when the one in the launch block has come.
    void Start(VexoMemory& memory, std::uint32_t now, std::uint8_t& flags);
    // Writes the records due by now with append (seconds of the record), which is false when
    // the memory takes no more; logging then stops.
    void CatchUp(const VexoMemory& memory, std::uint32_t now, std::uint8_t& flags,
                 const std::function<bool(std::uint32_t seconds)>& append);

  private:
    std::uint32_t next_ = 0;
};

}  // namespace pallix::sim
