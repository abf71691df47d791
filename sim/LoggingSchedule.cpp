/*
 * Keeps the time of the next record in next_ and turns clock readings into append calls. Resume or
 * Start has to set next_ and the flags first, since CatchUp does nothing until kRunning is set.
 */
#include "sim/LoggingSchedule.h"

#include <algorithm>

namespace pallix::sim {

namespace {

// At least one second, even for a stored interval of 0, or CatchUp's loop would never get past
// now.
std::uint32_t IntervalOf(const VexoMemory& memory) {
    return std::max<std::uint32_t>(memory.Launch(VexoMemory::kInterval, 2), 1);
}

}  // namespace

void LoggingSchedule::Resume(const VexoMemory& memory, std::uint64_t written, std::uint32_t now,
                             std::uint8_t& flags) {
    const std::uint32_t start = memory.Launch(VexoMemory::kStartTime, 4);
    flags = kRunning;
    if (written == 0 && start > now) flags |= kWaiting;
    // Start 1000, interval 60 and 3 records written give 1180.
    next_ = static_cast<std::uint32_t>(start + written * IntervalOf(memory));
}

void LoggingSchedule::Start(VexoMemory& memory, std::uint32_t now, std::uint8_t& flags) {
    memory.SetLaunch(VexoMemory::kLaunchTime, 4, now);
    const std::uint32_t start = memory.Launch(VexoMemory::kStartTime, 4);
    flags = kRunning;
    if (start > now) {
        flags |= kWaiting;
        next_ = start;
        return;
    }
    memory.SetLaunch(VexoMemory::kStartTime, 4, now);
    next_ = now;
}

void LoggingSchedule::CatchUp(const VexoMemory& memory, std::uint32_t now, std::uint8_t& flags,
                              const std::function<bool(std::uint32_t seconds)>& append) {
    if (!(flags & kRunning)) return;
    if (flags & kWaiting) {
        if (now < next_) return;
        flags &= static_cast<std::uint8_t>(~kWaiting);
    }
    while (next_ <= now) {
        // A refused record leaves next_ where it is; with the flags cleared, later calls return at
        // once.
        if (!append(next_)) {
            flags = 0;
            return;
        }
        next_ += IntervalOf(memory);
    }
}

}  // namespace pallix::sim
