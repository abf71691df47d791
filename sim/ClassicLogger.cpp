#include "sim/ClassicLogger.h"

#include <algorithm>

namespace pallix::sim {

namespace {
constexpr std::uint32_t kMemorySizes[4] = {2048, 8192, 16384, 32768};
constexpr std::uint32_t kBlock = 256;
constexpr std::uint32_t kChecksumLow = 192;
// Fills memory past what the test gave: never a 0, so never an end mark.
constexpr std::uint8_t kFiller = 0xFF;
constexpr std::uint8_t kNoise = 0x55;
}  // namespace

ClassicLogger::ClassicLogger(std::vector<std::uint8_t> memory, Faults faults)
    : memory_(std::move(memory)), faults_(faults) {
    const std::uint32_t size = memory_.size() > 8 ? kMemorySizes[(memory_[8] >> 3) & 3] : 2048;
    memory_.resize(size, kFiller);
}

void ClassicLogger::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    heard_.push_back(byte);
    if (faults_.silent) return;
    const std::size_t before = answer.size();
    if (faults_.lockedInLaunchMode) {
        answer.push_back(byte);
    } else {
        switch (state_) {
            case State::kAsleep:
                if (byte != 'D') return;
                if (wakeHeard_ < wakeBytes_) {
                    if (++wakeHeard_ == wakeBytes_) {
                        state_ = State::kAwake;
                        nextBlock_ = 0;
                    }
                    return;
                }
                state_ = State::kAwake;
                Answer(byte, answer);
                break;
            case State::kHeaderCount:
                state_ = write_.TakeCount(byte, memory_) ? State::kHeaderBytes : State::kAwake;
                return;
            case State::kHeaderBytes: {
                const std::uint32_t index = write_.TakeByte(byte);
                if (write_.IsComplete()) state_ = State::kAwake;
                if (faults_.noLaunchEcho == index) break;
                if (faults_.wrongLaunchEcho == index)
                    answer.push_back(static_cast<std::uint8_t>(byte + 1));
                else
                    answer.push_back(byte == 0 && echoZeroAsFF_ ? 0xFF : byte);
                break;
            }
            case State::kAwake:
                Answer(byte, answer);
                break;
        }
    }
    if (answer.size() > before) answer.insert(answer.end(), faults_.chatter, kNoise);
}

void ClassicLogger::Answer(std::uint8_t command, std::vector<std::uint8_t>& answer) {
    switch (command) {
        case 'D':
            answer.push_back(faults_.wakeAnswer.value_or(0x00));
            nextBlock_ = 0;
            break;
        case 'A': {
            // Version word and type word of the header: byte 1 the model, byte 3 the type.
            const std::uint8_t count = faults_.identityCount.value_or(4);
            answer.push_back(count);
            for (std::uint32_t i = 0; i < count; ++i) answer.push_back(i < 4 ? memory_[4 + i] : 0);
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
        case 'H':
            state_ = State::kAsleep;
            wakeHeard_ = 0;
            break;
        case 'C':
            if (!live_.empty()) answer.push_back(live_[nextLive_++ % live_.size()]);
            break;
        default:
            break;
    }
}

void ClassicLogger::SendBlock(std::vector<std::uint8_t>& answer) {
    const std::uint64_t start = std::uint64_t{nextBlock_} * kBlock;
    if (start >= memory_.size()) return;
    ++nextBlock_;
    for (std::uint64_t p = start; p < start + kBlock && p < memory_.size(); ++p)
        SendMemoryByte(static_cast<std::uint32_t>(p), answer);
}

void ClassicLogger::SendMemoryByte(std::uint32_t position,
                                   std::vector<std::uint8_t>& answer) const {
    if (faults_.dropByte == position) return;
    std::uint8_t value = memory_[position];
    if (faults_.breakHeaderChecksum && position == kChecksumLow) ++value;
    if (faults_.corruptByte == position) value = faults_.corruptValue;
    if (faults_.secondEndMark == position) value = 0x00;
    answer.push_back(value);
}

}  // namespace pallix::sim
