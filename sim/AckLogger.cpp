/*
 * Answers each byte by itself: the mode and identity fixed at construction decide the reply, and
 * the record of what was heard does not change it.
 */
#include "sim/AckLogger.h"

namespace pallix::sim {

AckLogger::AckLogger(Mode mode, std::vector<std::uint8_t> identity)
    : mode_(mode), identity_(std::move(identity)) {}

std::vector<std::uint8_t> AckLogger::Identity(std::uint8_t model, std::uint8_t type,
                                              std::uint8_t flags) {
    // The leading 3 counts model, type and flags, not the closing 0xFF.
    return {3, model, type, flags, 0xFF};
}

void AckLogger::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    heard_.push_back(byte);
    switch (mode_) {
        case Mode::kSilent:
            return;
        case Mode::kLoopBack:
            answer.push_back(byte);
            return;
        case Mode::kBusy:
            // 'D' is answered as by a free device, so another letter tells them apart: 'A' brings
            // 0x41 here, 0xBE when answering.
            if (byte == 'D')
                answer.insert(answer.end(), {0x00, 0xFF});
            else
                answer.insert(answer.end(), {byte, 0xFF});
            return;
        case Mode::kAnswering:
            if (byte == 'D') {
                answer.insert(answer.end(), {0x00, 0xFF});
            } else {
                answer.insert(answer.end(), {static_cast<std::uint8_t>(255 - byte), 0xFF});
                if (byte == 'A') answer.insert(answer.end(), identity_.begin(), identity_.end());
            }
            return;
    }
}

}  // namespace pallix::sim
