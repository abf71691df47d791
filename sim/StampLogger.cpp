#include "sim/StampLogger.h"

#include <algorithm>

namespace pallix::sim {

namespace {
constexpr std::uint32_t kMemorySizes[4] = {8192, 16384, 32768, 65536};
constexpr std::uint32_t kBlock = 256;
constexpr std::uint32_t kChecksumLow = 51;
// Fills memory past what the test gave: top bit set, so never an end mark.
constexpr std::uint8_t kFiller = 0xFF;
// Set in every status byte this logger sends, so that it is never 0.
constexpr std::uint8_t kStatusAlways = 0x80;
}  // namespace

StampLogger::StampLogger(std::vector<std::uint8_t> memory, Faults faults)
    : AckDevice(std::move(faults)),
      memory_(std::move(memory)),
      status_(kStatusAlways | kBatteryBit) {
    const std::uint32_t size = memory_.size() > 8 ? kMemorySizes[(memory_[8] >> 4) & 3] : 8192;
    memory_.resize(size, kFiller);
}

void StampLogger::SetStatus(bool input, bool battery) {
    status_ = static_cast<std::uint8_t>(kStatusAlways | (input ? kInputBit : 0) |
                                        (battery ? kBatteryBit : 0));
}

void StampLogger::Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    switch (state_) {
        case State::kCommand:
            Answer(byte, answer);
            break;
        case State::kHeaderCount:
            // The count: how many bytes up to byte 152 follow.
            state_ = write_.TakeCount(byte, memory_) ? State::kHeaderBytes : State::kCommand;
            answer.push_back(kClose);
            break;
        case State::kHeaderBytes: {
            const std::uint32_t index = write_.TakeByte(byte);
            if (write_.IsComplete()) state_ = State::kCommand;
            if (faults_.noLaunchEcho == index) break;
            answer.push_back(faults_.wrongLaunchEcho == index ? static_cast<std::uint8_t>(~byte)
                                                              : byte);
            answer.push_back(kClose);
            break;
        }
    }
}

void StampLogger::Answer(std::uint8_t command, std::vector<std::uint8_t>& answer) {
    switch (command) {
        case 'D':
            asleep_ = false;
            nextBlock_ = 0;
            Acknowledge(command, {0x00, kClose}, answer);
            break;
        case 'A': {
            Acknowledge(command, {static_cast<std::uint8_t>(255 - command), kClose}, answer);
            SendIdentity({faults_.identityModel.value_or(memory_[5]), memory_[7], 0}, answer);
            answer.push_back(kClose);
            break;
        }
        case 'B':
            Acknowledge(command, {kClose}, answer);
            state_ = State::kHeaderCount;
            write_.Begin();
            break;
        case 'F':
            Acknowledge(command, {kClose}, answer);
            Finish();
            break;
        case 'H':
            Acknowledge(command, {kClose}, answer);
            asleep_ = true;
            break;
        case 'E':
            SendBlock(answer);
            break;
        case 'C':
            if (faults_.statusNeverReady) break;
            if (!faults_.shortStatus) answer.push_back(status_);
            answer.push_back(kClose);
            break;
        case 'G':
            break;
        default:
            // The dialect's answer to a command it has no use for.
            Acknowledge(command, {static_cast<std::uint8_t>(255 - command), kClose}, answer);
            break;
    }
}

void StampLogger::Finish() {
    if (!write_.Commit(memory_)) return;
    // A new deployment: nothing logged yet, the end mark at the first record.
    std::fill(memory_.begin() + kHeaderSize, memory_.begin() + kHeaderSize + 4, 0x00);
}

void StampLogger::SendBlock(std::vector<std::uint8_t>& answer) {
    const std::uint64_t start = std::uint64_t{nextBlock_} * kBlock;
    if (start >= memory_.size()) return;
    const std::uint32_t block = nextBlock_++;
    const auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlock, memory_.size() - start));
    const auto value = [this](std::uint32_t p) {
        const std::uint8_t byte = memory_[p];
        return faults_.breakHeaderChecksum && p == kChecksumLow
                   ? static_cast<std::uint8_t>(byte + 1)
                   : byte;
    };
    if (!SendMemory(static_cast<std::uint32_t>(start), count, value, answer)) return;
    if (faults_.blockWithoutClose != block) answer.push_back(kClose);
}

}  // namespace pallix::sim
