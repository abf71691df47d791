#include "sim/OpticLogger.h"

#include <algorithm>

namespace pallix::sim {

namespace {
constexpr std::uint32_t kMemorySizes[4] = {2048, 8192, 16384, 32768};
constexpr std::uint32_t kBlock = 256;
constexpr std::uint8_t kClosing = 0xFF;
// Fills memory past what the test gave: never a 0, so never an end mark.
constexpr std::uint8_t kFiller = 0xFF;
// What a wrong answer holds: neither an acknowledgement nor an echo of any command.
constexpr std::uint8_t kWrong = 0x55;
constexpr std::uint8_t kIdentityCount = 7;
}  // namespace

OpticLogger::OpticLogger(std::vector<std::uint8_t> memory, Faults faults)
    : memory_(std::move(memory)), faults_(std::move(faults)) {
    const std::uint32_t size = memory_.size() > 8 ? kMemorySizes[(memory_[8] >> 3) & 3] : 2048;
    memory_.resize(size, kFiller);
    const auto mark = std::find(memory_.begin() + kFirstSample, memory_.end(), 0x00);
    if (mark != memory_.end()) endPosition_ = static_cast<std::uint16_t>(mark - memory_.begin());
}

std::uint8_t OpticLogger::DataSum() const {
    unsigned sum = 0;
    for (std::uint32_t p = kFirstSample; p < memory_.size(); ++p) {
        sum += memory_[p];
        if (memory_[p] == 0x00) break;
    }
    return static_cast<std::uint8_t>(sum);
}

void OpticLogger::SetAwake(bool awake) {
    state_ = awake ? State::kAwake : State::kAsleep;
    nextBlock_ = 0;
}

void OpticLogger::Break(std::uint64_t ms) {
    breaks_.push_back(ms);
    if (ms >= kWakeBreakMs) SetAwake(true);
}

void OpticLogger::Acknowledge(std::uint8_t byte, std::vector<std::uint8_t>& answer) const {
    const bool command = state_ == State::kAwake;
    std::uint8_t ack = command && byte == 'D' ? 0x00 : static_cast<std::uint8_t>(255 - byte);
    if (command && faults_.wrongAck == byte) ack = kWrong;
    answer.insert(answer.end(), {ack, kClosing});
}

void OpticLogger::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    heard_.push_back(byte);
    if (faults_.silent) return;
    switch (state_) {
        case State::kAsleep:
            return;
        case State::kHeaderCount:
            Acknowledge(byte, answer);
            state_ = write_.TakeCount(byte, memory_) ? State::kHeaderBytes : State::kAwake;
            return;
        case State::kHeaderBytes: {
            const std::uint32_t index = write_.TakeByte(byte);
            if (write_.IsComplete()) state_ = State::kAwake;
            const bool wrong = faults_.wrongLaunchEcho == index;
            answer.insert(answer.end(),
                          {wrong ? static_cast<std::uint8_t>(byte + 1) : byte, kClosing});
            return;
        }
        case State::kEndHigh:
            Acknowledge(byte, answer);
            endPosition_ = static_cast<std::uint16_t>(byte << 8);
            state_ = State::kEndLow;
            return;
        case State::kEndLow:
            Acknowledge(byte, answer);
            endPosition_ = static_cast<std::uint16_t>(endPosition_ | byte);
            state_ = State::kAwake;
            return;
        case State::kAwake:
            if (faults_.busy || faults_.busyAnswers > 0) {
                if (faults_.busyAnswers > 0) --faults_.busyAnswers;
                answer.insert(answer.end(), {byte, kClosing});
                return;
            }
            Answer(byte, answer);
            return;
    }
}

void OpticLogger::Answer(std::uint8_t command, std::vector<std::uint8_t>& answer) {
    switch (command) {
        case 'D':
        case 'G':
            nextBlock_ = 0;
            break;
        case 'A':
        case 'E':
        case 'B':
        case 'F':
        case 'N':
        case 'H':
        case 'C':
            break;
        default:
            return;
    }
    Acknowledge(command, answer);
    switch (command) {
        case 'A': {
            const std::uint8_t count = faults_.identityCount.value_or(kIdentityCount);
            // Model, type, instrument flags, a spare byte, the data sum, the end position.
            const std::uint8_t identity[kIdentityCount] = {
                memory_[5],
                memory_[7],
                memory_[8],
                0,
                faults_.reportedSum.value_or(DataSum()),
                static_cast<std::uint8_t>(endPosition_ >> 8),
                static_cast<std::uint8_t>(endPosition_ & 0xFF)};
            answer.push_back(count);
            for (std::uint32_t i = 0; i < count; ++i)
                answer.push_back(i < kIdentityCount ? identity[i] : 0);
            answer.push_back(kClosing);
            nextBlock_ = 0;
            break;
        }
        case 'E':
            SendBlock(answer);
            break;
        case 'B':
            state_ = State::kHeaderCount;
            write_.Begin();
            break;
        case 'F':
            write_.Commit(memory_);
            if (!faults_.noFinishReply) answer.push_back(0x00);
            break;
        case 'N':
            state_ = State::kEndHigh;
            break;
        case 'H':
            state_ = State::kAsleep;
            break;
        case 'C':
            if (faults_.liveReply) {
                answer.insert(answer.end(), faults_.liveReply->begin(), faults_.liveReply->end());
            } else if (!live_.empty()) {
                answer.insert(answer.end(), {live_[nextLive_++ % live_.size()], 0x00, kClosing});
            }
            break;
        default:
            break;
    }
}

void OpticLogger::SendBlock(std::vector<std::uint8_t>& answer) {
    const std::uint64_t start = std::uint64_t{nextBlock_} * kBlock;
    if (start >= memory_.size()) return;
    const std::uint32_t block = nextBlock_++;
    for (std::uint64_t p = start; p < start + kBlock && p < memory_.size(); ++p) {
        if (faults_.dropByte == p) continue;
        answer.push_back(faults_.corruptByte == p ? faults_.corruptValue : memory_[p]);
    }
    answer.push_back(faults_.badBlockClosing == block ? kWrong : kClosing);
}

}  // namespace pallix::sim
