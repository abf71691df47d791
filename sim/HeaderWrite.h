// A launch's header write as the simulated loggers take it: a count, then that many bytes
// ending just below a fixed offset, staged over a copy of the memory and put in place only
// by the finishing command.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pallix::sim {

class HeaderWrite {
  public:
    // end: one past the last byte a write may reach.
    explicit HeaderWrite(std::uint32_t end) : end_(end) {}

    // The host starts a write; an unfinished one before it is forgotten.
    void Begin() { complete_ = false; }
    // The count, with the memory the write is staged over; true when bytes follow it.
    bool TakeCount(std::uint8_t count, const std::vector<std::uint8_t>& memory) {
        count_ = count;
        index_ = 0;
        staged_.assign(memory.begin(), memory.begin() + end_);
        return count_ != 0 && count_ <= end_;
    }
    // The next byte; its index in the write.
    std::uint32_t TakeByte(std::uint8_t byte) {
        const std::uint32_t index = index_++;
        staged_[end_ - count_ + index] = byte;
        if (index_ == count_) complete_ = true;
        return index;
    }
    bool IsComplete() const { return complete_; }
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
    std::uint32_t end_;
    std::uint32_t count_ = 0;
    std::uint32_t index_ = 0;
    std::vector<std::uint8_t> staged_;
    bool complete_ = false;
    int launches_ = 0;
};

}  // namespace pallix::sim
