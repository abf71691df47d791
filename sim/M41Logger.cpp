#include "sim/M41Logger.h"

#include <algorithm>

namespace pallix::sim {

namespace {
constexpr std::uint32_t kMemorySizes[4] = {8192, 16384, 32768, 65536};
// Erased memory, and the filler past what a test gave: never an end mark.
constexpr std::uint8_t kErased = 0xFF;
// What an older logger answers to a letter it does not know.
constexpr std::uint8_t kUnknown = 0x3F;
constexpr std::uint32_t kDeploymentOffset = 184;
constexpr std::uint8_t kLastSpeedCode = 4;

std::uint32_t MemorySize(const std::vector<std::uint8_t>& memory) {
    return memory.size() > 8 ? kMemorySizes[(memory[8] >> 4) & 3] : kMemorySizes[0];
}

// Where the samples start: the sample area's length is a multiple of 12 in every size.
std::uint32_t DataStart(std::uint32_t size) { return size == 8192 || size == 32768 ? 248 : 244; }

}  // namespace

M41Logger::M41Logger(std::vector<std::uint8_t> memory, Faults faults, std::uint8_t current)
    : AckDevice(std::move(faults)), current_(current & 7), selected_(current & 7) {
    const std::uint32_t size = MemorySize(memory);
    memory.resize(size, kErased);
    for (auto& archive : archives_) archive.assign(size, kErased);
    archives_[current_] = std::move(memory);
}

void M41Logger::SetArchive(std::uint8_t archive, std::vector<std::uint8_t> memory) {
    memory.resize(MemorySize(memory), kErased);
    archives_[archive & 7] = std::move(memory);
}

std::uint32_t M41Logger::Baud() const {
    // Nothing came at the new speed in time: the logger listens at 1200 baud again.
    if (!confirmed_ && now_ && now_() >= switchedAt_ + kFallBackMs) {
        speed_ = 0;
        confirmed_ = true;
    }
    // A speed the line cannot carry: whatever the host sends is lost.
    if (speed_ != 0 && (faults_.deafSpeeds >> speed_) & 1) return 0;
    return kSpeeds[speed_];
}

void M41Logger::SwitchSpeed(std::uint8_t code) {
    speed_ = code;
    confirmed_ = code == 0;
    switchedAt_ = now_ ? now_() : 0;
}

void M41Logger::Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    if (state_ == State::kCommand)
        Answer(byte, answer);
    else
        TakeArgument(byte, answer);
}

void M41Logger::Answer(std::uint8_t command, std::vector<std::uint8_t>& answer) {
    const auto complement = static_cast<std::uint8_t>(255 - command);
    switch (command) {
        case 'D':
            asleep_ = false;
            nextBlock_ = 0;
            Acknowledge(command, {0x00, kClose}, answer);
            break;
        case 'A': {
            Acknowledge(command, {complement, kClose}, answer);
            const std::vector<std::uint8_t>& memory = Memory();
            SendIdentity({faults_.identityModel.value_or(memory[5]),
                          faults_.identityType.value_or(memory[7]), 0},
                         answer);
            answer.push_back(kClose);
            break;
        }
        case 'J':
            if (faults_.noSpeeds) {
                answer.push_back(kUnknown);
                break;
            }
            Acknowledge(command, {complement, kClose}, answer);
            if (!faults_.offerCut)
                answer.insert(answer.end(), {faults_.speedOffer, faults_.afterOffer});
            break;
        case 'I':
            Acknowledge(command, {complement, kClose}, answer);
            state_ = State::kSpeedCode;
            break;
        case 'M':
            Acknowledge(command, {complement, kClose}, answer);
            state_ = State::kTestByte;
            break;
        case 'L':
            Acknowledge(command, {complement, kClose}, answer);
            state_ = State::kArchiveChoice;
            break;
        case 'Q': {
            Acknowledge(command, {complement, kClose}, answer);
            std::uint16_t sum = lastSum_;
            if (faults_.wrongSumFor == lastBlock_) ++sum;
            answer.insert(answer.end(), {static_cast<std::uint8_t>(sum >> 8),
                                         static_cast<std::uint8_t>(sum & 0xFF), kClose});
            break;
        }
        case 'K':
            Acknowledge(command, {complement, kClose}, answer);
            break;
        case 'B':
            Acknowledge(command, {kClose}, answer);
            state_ = State::kHeaderCount;
            write_.Begin();
            break;
        case 'F':
            Acknowledge(command, {kClose}, answer);
            Finish();
            SwitchSpeed(0);
            break;
        case 'G':
            Acknowledge(command, {kClose}, answer);
            break;
        case 'H':
            Acknowledge(command, {kClose}, answer);
            // Asleep, the logger listens at 1200 baud for the next wake-up and logs again.
            asleep_ = true;
            selected_ = current_;
            SwitchSpeed(0);
            break;
        case 'E':
            SendBlock(answer);
            break;
        case 'C':
            if (faults_.statusNeverReady) break;
            answer.insert(answer.end(), status_.begin(), status_.end());
            answer.push_back(kClose);
            break;
        default:
            answer.push_back(kUnknown);
            break;
    }
}

void M41Logger::TakeArgument(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    const State state = state_;
    state_ = State::kCommand;
    switch (state) {
        case State::kSpeedCode:
            // A code not offered is refused; the speed stays.
            if (byte > kLastSpeedCode || !((faults_.speedOffer >> byte) & 1)) {
                answer.push_back(kUnknown);
                break;
            }
            answer.insert(answer.end(), {byte, kClose});
            SwitchSpeed(byte);
            if (faults_.noisySpeed == byte) answer.insert(answer.end(), faults_.noiseBytes, kNoise);
            break;
        case State::kTestByte:
            answer.insert(answer.end(), {byte, kClose});
            break;
        case State::kArchiveChoice:
            if (byte == 'R') {
                answer.insert(answer.end(),
                              {byte, kClose, faults_.reportedArchive.value_or(current_), kClose});
            } else if (byte < kArchives) {
                answer.insert(answer.end(), {byte, kClose});
                selected_ = byte;
                nextBlock_ = 0;
            } else {
                answer.push_back(kUnknown);
            }
            break;
        case State::kHeaderCount:
            // The count: how many bytes up to byte 243 follow.
            if (write_.TakeCount(byte, Memory())) state_ = State::kHeaderBytes;
            answer.push_back(kClose);
            break;
        case State::kHeaderBytes: {
            const std::uint32_t index = write_.TakeByte(byte);
            if (!write_.IsComplete()) state_ = State::kHeaderBytes;
            if (faults_.noLaunchEcho == index) break;
            answer.push_back(faults_.wrongLaunchEcho == index ? static_cast<std::uint8_t>(~byte)
                                                              : byte);
            answer.push_back(kClose);
            break;
        }
        case State::kCommand:
            break;
    }
}

void M41Logger::Finish() {
    if (!write_.TakeComplete()) return;
    // A new deployment in the next memory: the header with the bytes written, the
    // deployment counted on, nothing logged yet.
    const std::uint8_t next = static_cast<std::uint8_t>((current_ + 1) % kArchives);
    std::vector<std::uint8_t> memory(Memory().size(), kErased);
    std::copy(write_.Staged().begin(), write_.Staged().end(), memory.begin());
    const std::uint16_t deployment = static_cast<std::uint16_t>(
        ((memory[kDeploymentOffset] << 8) | memory[kDeploymentOffset + 1]) + 1);
    memory[kDeploymentOffset] = static_cast<std::uint8_t>(deployment >> 8);
    memory[kDeploymentOffset + 1] = static_cast<std::uint8_t>(deployment & 0xFF);
    memory[DataStart(static_cast<std::uint32_t>(memory.size()))] = 0x00;
    archives_[next] = std::move(memory);
    current_ = selected_ = next;
}

void M41Logger::SendBlock(std::vector<std::uint8_t>& answer) {
    const std::vector<std::uint8_t>& memory = Selected();
    const std::uint64_t start = std::uint64_t{nextBlock_} * kBlockSize;
    if (start >= memory.size()) return;
    const std::uint32_t block = nextBlock_++;
    lastBlock_ = block;
    lastSum_ = 0;
    const auto first = static_cast<std::uint32_t>(start);
    const auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockSize, memory.size() - start));
    const auto value = [&](std::uint32_t p) {
        lastSum_ = static_cast<std::uint16_t>(lastSum_ + memory[p]);
        return memory[p];
    };
    if (!SendMemory(first, count, value, answer)) return;
    if (faults_.blockWithoutClose != block) answer.push_back(kClose);
}

}  // namespace pallix::sim
