// A launch's header write as the simulated loggers take it: after the command that begins
// it, a count, then that many bytes ending just below a fixed offset, staged over a copy
// of the memory and put in place only by the finishing command.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace pallix::sim {

// What a logger can be told to get wrong in the echo of the header bytes, by their index
// in the write.
struct LaunchFaults {
    std::optional<std::uint32_t> noLaunchEcho;
    std::optional<std::uint32_t> wrongLaunchEcho;
    // What that wrong echo is, in place of the logger's own wrong byte.
    std::optional<std::uint8_t> wrongEchoValue;

    // The echo of the header byte at index: none, wrong, or echo.
    std::optional<std::uint8_t> Echo(std::uint32_t index, std::uint8_t echo,
                                     std::uint8_t wrong) const {
        if (noLaunchEcho == index) return std::nullopt;
        return wrongLaunchEcho == index ? wrongEchoValue.value_or(wrong) : echo;
    }
};

class HeaderWrite {
  public:
    // end: one past the last byte a write may reach.
    explicit HeaderWrite(std::uint32_t end) : end_(end) {}

    // The host starts a write: the count comes next. An unfinished one before it is
    // forgotten.
    void Begin() {
        complete_ = false;
        phase_ = Phase::kCount;
    }
    // Whether the host's next byte belongs to a write.
    bool IsTaking() const { return phase_ != Phase::kIdle; }
    // The logger lost track of the write: the host's next byte is a command again.
    void Drop() { phase_ = Phase::kIdle; }
    // The count, with the memory the write is staged over, or the next header byte: its
    // index in the write; none for the count.
    std::optional<std::uint32_t> Take(std::uint8_t byte, const std::vector<std::uint8_t>& memory) {
        if (phase_ == Phase::kCount) {
            count_ = byte;
            index_ = 0;
            staged_.assign(memory.begin(), memory.begin() + end_);
            phase_ = count_ != 0 && count_ <= end_ ? Phase::kBytes : Phase::kIdle;
            return std::nullopt;
        }
        const std::uint32_t index = index_++;
        staged_[end_ - count_ + index] = byte;
        if (index_ == count_) {
            complete_ = true;
            phase_ = Phase::kIdle;
        }
        return index;
    }
    // Ends a complete write and counts the launch; false when none was complete.
    bool TakeComplete() {
        if (!complete_) return false;
        complete_ = false;
        ++launches_;
        return true;
    }
    // Puts a complete write in place; false when none was complete.
    bool Commit(std::vector<std::uint8_t>& memory) {
        if (!TakeComplete()) return false;
        const std::uint32_t first = end_ - count_;
        std::copy(staged_.begin() + first, staged_.end(), memory.begin() + first);
        return true;
    }
    // The header below end with the write in it.
    const std::vector<std::uint8_t>& Staged() const { return staged_; }
    // Launches completed after a full header write.
    int Launches() const { return launches_; }

  private:
    enum class Phase { kIdle, kCount, kBytes };

    std::uint32_t end_;
    Phase phase_ = Phase::kIdle;
    std::uint32_t count_ = 0;
    std::uint32_t index_ = 0;
    std::vector<std::uint8_t> staged_;
    bool complete_ = false;
    int launches_ = 0;
};

}  // namespace pallix::sim
