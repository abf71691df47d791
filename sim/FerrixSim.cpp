#include "sim/FerrixSim.h"

#include <algorithm>
#include <cstring>

namespace pallix::sim {

namespace {
// What the devices answer to a letter they do not know.
constexpr std::uint8_t kUnknown = 0x3F;
// Past its memory the device reads as erased.
constexpr std::uint8_t kErased = 0xFF;
constexpr std::uint8_t kLastSpeedCode = 4;
constexpr std::uint32_t kLaunchValueBytes = 1 + 3 * 16;
constexpr std::uint32_t kVexoHeader = 512;
constexpr std::uint32_t kVexoMemory = 479232;
constexpr std::uint32_t kDirectory = 32;
constexpr std::uint32_t kMaxFiles = 120;

void PutBE(std::uint32_t value, int bytes, std::vector<std::uint8_t>& out) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}
}  // namespace

// ---- both devices ----

FerrixSim::FerrixSim(std::vector<std::uint8_t> memory, Faults faults, std::uint8_t status)
    : AckDevice(std::move(faults)), memory_(std::move(memory)), status_(status) {}

void FerrixSim::Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    if (state_ == State::kCommand)
        Answer(byte, answer);
    else
        TakeArgument(byte, answer);
}

void FerrixSim::Acknowledge(std::uint8_t command, std::vector<std::uint8_t>& answer) const {
    const auto ack = command == 'D' ? std::uint8_t{0x00} : static_cast<std::uint8_t>(255 - command);
    AckDevice::Acknowledge(command, {ack, kClose}, answer);
}

void FerrixSim::Echo(std::uint8_t byte, std::vector<std::uint8_t>& answer) const {
    answer.push_back(faults_.wrongEchoAfter == lastCommand_ ? static_cast<std::uint8_t>(~byte)
                                                            : byte);
    answer.push_back(kClose);
}

void FerrixSim::Close(std::uint8_t command, std::vector<std::uint8_t>& answer) const {
    answer.push_back(faults_.unclosedReply == command ? 0x00 : kClose);
}

void FerrixSim::Answer(std::uint8_t command, std::vector<std::uint8_t>& answer) {
    lastCommand_ = command;
    switch (command) {
        case 'D':
            asleep_ = false;
            Acknowledge(command, answer);
            return;
        case 'A': {
            Acknowledge(command, answer);
            if (faults_.noIdentity) return;
            std::vector<std::uint8_t> identity = Identity();
            if (faults_.identityType && identity.size() > 1) identity[1] = *faults_.identityType;
            SendIdentity(std::move(identity), answer);
            Close(command, answer);
            return;
        }
        case 'H':
            Acknowledge(command, answer);
            state_ = State::kAddress;
            argumentCount_ = 0;
            address_ = 0;
            return;
        case 'E':
            Acknowledge(command, answer);
            SendBlock(answer);
            return;
        case 'C':
            Acknowledge(command, answer);
            for (int shift = 24; shift >= 0; shift -= 8)
                answer.push_back(static_cast<std::uint8_t>(clock_ >> shift));
            Close(command, answer);
            return;
        case 'O':
            Acknowledge(command, answer);
            answer.push_back(status_);
            Close(command, answer);
            return;
        case 'B':
            Acknowledge(command, answer);
            state_ = State::kClock;
            argumentCount_ = 0;
            stagedClock_ = 0;
            clockStaged_ = false;
            return;
        case 'L':
            Acknowledge(command, answer);
            if (clockStaged_) {
                clock_ = stagedClock_;
                clockStaged_ = false;
                ++launches_;
            }
            return;
        case 'F':
            Acknowledge(command, answer);
            asleep_ = true;
            Finished();
            return;
        default:
            if (!AnswerOwn(command, answer)) answer.push_back(kUnknown);
            return;
    }
}

void FerrixSim::TakeArgument(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    switch (state_) {
        case State::kAddress:
            Echo(byte, answer);
            address_ = (address_ << 8) | byte;
            if (++argumentCount_ == 3) {
                state_ = State::kCommand;
                block_ = 0;
            }
            return;
        case State::kClock:
            Echo(byte, answer);
            stagedClock_ = (stagedClock_ << 8) | byte;
            if (++argumentCount_ == 4) {
                state_ = State::kCommand;
                clockStaged_ = true;
            }
            return;
        default:
            TakeOwnArgument(state_, byte, answer);
            return;
    }
}

void FerrixSim::SendBlock(std::vector<std::uint8_t>& answer) {
    const std::uint32_t block = block_++;
    std::uint32_t sum = 0;
    const auto value = [&](std::uint32_t p) {
        const std::uint8_t byte = p < memory_.size() ? memory_[p] : kErased;
        sum += byte;
        return byte;
    };
    if (!SendMemory(address_, kBlockSize, value, answer)) return;
    address_ += kBlockSize;
    if (faults_.wrongSumFor == block) ++sum;
    answer.push_back(static_cast<std::uint8_t>(sum));
    if (faults_.blockWithoutClose != block) answer.push_back(kClose);
}

// ---- Vexo Ferrix ----

VexoFerrixSim::VexoFerrixSim(std::vector<std::uint8_t> memory, Faults faults, std::uint8_t battery)
    : FerrixSim(std::move(memory), faults, battery) {}

std::vector<std::uint8_t> VexoFerrixSim::Store(std::uint16_t type, std::uint32_t serial,
                                               const std::vector<Stored>& loggers) {
    std::vector<std::uint8_t> memory(kVexoHeader, 0);
    std::vector<std::uint8_t> field;
    PutBE(serial, 4, field);
    PutBE(1, 2, field);
    PutBE(type, 2, field);
    std::copy(field.begin(), field.end(), memory.begin());
    const char model[] = "Vexo Ferrix";
    std::memcpy(&memory[14], model, sizeof model);
    std::uint32_t count = 0;
    for (const auto& [logger, battery] : loggers) {
        const std::uint32_t offset = static_cast<std::uint32_t>(memory.size());
        if (count == kMaxFiles || logger.size() < 8 || logger.size() > 65536 ||
            offset + logger.size() > kVexoMemory)
            break;
        std::uint8_t* entry = &memory[kDirectory + 4 * count++];
        const auto length = static_cast<std::uint32_t>(logger.size());
        entry[0] = static_cast<std::uint8_t>(length >> 8);
        entry[1] = static_cast<std::uint8_t>(length);
        entry[2] = logger[7] & 0x0F;
        entry[3] = battery;
        memory.insert(memory.end(), logger.begin(), logger.end());
        memory.resize((memory.size() + kBlockSize - 1) / kBlockSize * kBlockSize, 0);
    }
    if (count < kMaxFiles) memory[kDirectory + 4 * count + 2] = 0x0F;
    return memory;
}

std::uint32_t VexoFerrixSim::Baud() const {
    // Nothing came at the new speed in time, or nobody talked for long: the device
    // listens at 1200 baud again.
    if (HasTime() && speed_ != 0 &&
        ((!confirmed_ && Now() >= switchedAt_ + kFallBackMs) || Now() >= lastHeard_ + kIdleMs)) {
        speed_ = 0;
        confirmed_ = true;
    }
    if (speed_ != 0 && (deafSpeeds_ >> speed_) & 1) return 0;
    return kSpeeds[speed_];
}

void VexoFerrixSim::SwitchSpeed(std::uint8_t code) {
    speed_ = code;
    confirmed_ = code == 0;
    switchedAt_ = Now();
}

void VexoFerrixSim::OnByte(std::uint8_t) {
    confirmed_ = true;
    lastHeard_ = Now();
}

std::vector<std::uint8_t> VexoFerrixSim::Identity() const {
    const std::vector<std::uint8_t>& memory = Memory();
    std::uint8_t files = 0;
    while (files < kMaxFiles && kDirectory + 4 * files + 2 < memory.size() &&
           (memory[kDirectory + 4 * files + 2] & 0x0F) != 0x0F)
        ++files;
    return {memory.size() > 5 ? memory[5] : std::uint8_t{0},
            memory.size() > 7 ? memory[7] : std::uint8_t{0},
            flags_,
            0,
            0,
            0,
            files,
            speedOffer_};
}

bool VexoFerrixSim::AnswerOwn(std::uint8_t command, std::vector<std::uint8_t>& answer) {
    switch (command) {
        case 'I':
            Acknowledge(command, answer);
            state_ = State::kSpeedCode;
            return true;
        case 'M':
            Acknowledge(command, answer);
            state_ = State::kTestByte;
            return true;
        case 'Q': {
            Acknowledge(command, answer);
            answer.push_back(alarm_);
            std::vector<std::uint8_t> values;
            for (const std::uint32_t value : values_) PutBE(value, 3, values);
            answer.insert(answer.end(), values.begin(), values.end());
            Close(command, answer);
            return true;
        }
        case 'P':
            Acknowledge(command, answer);
            state_ = State::kSettings;
            staged_.clear();
            return true;
        default:
            return false;
    }
}

void VexoFerrixSim::TakeOwnArgument(State state, std::uint8_t byte,
                                    std::vector<std::uint8_t>& answer) {
    switch (state) {
        case State::kSpeedCode:
            state_ = State::kCommand;
            // A code not offered is refused; the speed stays.
            if (byte > kLastSpeedCode || !((speedOffer_ >> byte) & 1)) {
                answer.push_back(kUnknown);
                return;
            }
            Echo(byte, answer);
            SwitchSpeed(byte);
            return;
        case State::kTestByte:
            state_ = State::kCommand;
            Echo(byte, answer);
            return;
        case State::kSettings:
            Echo(byte, answer);
            staged_.push_back(byte);
            if (staged_.size() < kLaunchValueBytes) return;
            state_ = State::kCommand;
            alarm_ = staged_[0];
            for (std::size_t i = 0; i < values_.size(); ++i)
                values_[i] =
                    (staged_[1 + 3 * i] << 16) | (staged_[2 + 3 * i] << 8) | staged_[3 + 3 * i];
            return;
        default:
            state_ = State::kCommand;
            return;
    }
}

void VexoFerrixSim::Finished() { SwitchSpeed(0); }

// ---- Optic Ferrix ----

OpticFerrixSim::OpticFerrixSim(std::vector<std::uint8_t> memory, std::uint32_t serial,
                               Faults faults)
    : FerrixSim(std::move(memory), faults, '2'), serial_(serial) {}

std::vector<std::uint8_t> OpticFerrixSim::Store(
    const std::vector<std::vector<std::uint8_t>>& memories) {
    std::vector<std::uint8_t> memory;
    for (std::vector<std::uint8_t> logger : memories) {
        if (logger.size() < 248 || logger.size() > 0xFFFF) continue;
        logger[4] = static_cast<std::uint8_t>(logger.size() >> 8);
        logger[6] = static_cast<std::uint8_t>(logger.size());
        memory.insert(memory.end(), logger.begin(), logger.end());
    }
    return memory;
}

std::vector<std::uint8_t> OpticFerrixSim::Identity() const {
    std::vector<std::uint8_t> identity{1, 4};
    PutBE(serial_, 3, identity);
    PutBE(static_cast<std::uint32_t>(Memory().size()), 3, identity);
    identity.insert(identity.end(), {0x08, 0x01, 0x00});
    return identity;
}

void OpticFerrixSim::OnByte(std::uint8_t byte) {
    if (connected_) return;
    // The host answers the call with 0x55 and 0xFF, then talks at 9600 baud.
    if (answering_ && byte == 0xFF) {
        connected_ = true;
        calling_ = false;
    }
    answering_ = byte == kCall;
}

void OpticFerrixSim::PressButton(bool keepCalling) {
    connected_ = false;
    answering_ = false;
    calling_ = true;
    keepCalling_ = keepCalling;
    nextCall_ = 0;
}

void OpticFerrixSim::Finished() {
    connected_ = false;
    answering_ = false;
    calling_ = keepCalling_;
    nextCall_ = 0;
}

void OpticFerrixSim::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    if (!calling_ || connected_ || ms < nextCall_) return;
    answer.push_back(kCall);
    nextCall_ = ms + kCallEveryMs;
}

}  // namespace pallix::sim
