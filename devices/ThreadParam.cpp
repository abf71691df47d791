#include "devices/ThreadParam.h"

#include <algorithm>

namespace pallix {

int CThreadParam::Reset() {
    result_.store(-1, std::memory_order_relaxed);
    cancelRequested_.store(0, std::memory_order_relaxed);
    done_.store(0, std::memory_order_release);
    dialog_ = nullptr;
    return 0;
}

void CThreadParam::Finish(int result) {
    result_.store(result, std::memory_order_relaxed);
    // Stored last with release order, so a thread that acquires done_ as 1 also sees the result.
    done_.store(1, std::memory_order_release);
}

int TransferPercent(std::uint64_t total, std::uint64_t left) {
    // Guards the division and the unsigned subtraction; 200 in total with 50 left gives 75.
    if (total == 0 || left >= total) return 0;
    return static_cast<int>(std::min<std::uint64_t>((total - left) * 100 / total, 100));
}

}  // namespace pallix
