/*
 * Answers a host byte by byte as a small state machine: Serve takes a byte as a command letter in
 * the command state and as a parameter in any other. A letter with parameters only sets the state,
 * and TakeArgument gathers the bytes until their number is reached and returns to the command
 * state. The base class holds the memory, read address and clock; each device adds its
 * identification, its link's speed rules and what follows a goodbye. Faults are looked up by the
 * last command letter or by the block number since the address was set.
 */
#include "sim/FerrixSim.h"

#include <algorithm>
#include <cstring>

namespace pallix::sim {

namespace {
// Past its memory the device reads as erased.
constexpr std::uint8_t kErased = 0xFF;
// The alarm byte and sixteen values of three bytes, 49 in all, as "P" takes them.
constexpr std::uint32_t kLaunchValueBytes = 1 + 3 * 16;
constexpr std::uint32_t kVexoHeader = 512;
constexpr std::uint32_t kVexoMemory = 479232;
constexpr std::uint32_t kDirectory = 32;
constexpr std::uint32_t kMaxFiles = 120;

// Highest byte first, and bits above the given width are lost: 0x012345 in three bytes gives 01 23
// 45.
void PutBE(std::uint32_t value, int bytes, std::vector<std::uint8_t>& out) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}
}  // namespace

// ---- both devices ----

FerrixSim::FerrixSim(std::vector<std::uint8_t> memory, Faults faults, std::uint8_t status)
    : AckDevice(std::move(faults)), memory_(std::move(memory)), status_(status) {}

// lastCommand_ still holds the letter that asked for the parameters, since Serve doesn't change it
// while they arrive.
void FerrixSim::Echo(std::uint8_t byte, std::vector<std::uint8_t>& answer) const {
    answer.push_back(faults_.wrongEchoAfter == lastCommand_ ? static_cast<std::uint8_t>(~byte)
                                                            : byte);
    answer.push_back(kClose);
}

void FerrixSim::Close(std::vector<std::uint8_t>& answer) const {
    answer.push_back(faults_.unclosedReply == lastCommand_ ? 0x00 : kClose);
}

// A parameter may equal a command letter, so the state is looked at before the byte. The shared
// letters are tried first, then the device's own; one that neither knows gets kUnknown.
void FerrixSim::Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    if (state_ != State::kCommand) {
        TakeArgument(byte, answer);
        return;
    }
    lastCommand_ = byte;
    static constexpr Command<FerrixSim> kCommands[] = {
        {'D', Ack::kAwake, &FerrixSim::Wake},
        {'A', Ack::kComplement, &FerrixSim::Identify},
        {'H', Ack::kComplement, &FerrixSim::TakeAddress},
        {'E', Ack::kComplement, &FerrixSim::SendBlock},
        {'C', Ack::kComplement, &FerrixSim::SendClock},
        {'O', Ack::kComplement, &FerrixSim::SendStatus},
        {'B', Ack::kComplement, &FerrixSim::TakeClock},
        {'L', Ack::kComplement, &FerrixSim::CommitClock},
        {'F', Ack::kComplement, &FerrixSim::Finish},
    };
    if (!RunCommand(kCommands, byte, answer) && !AnswerOwn(byte, answer))
        answer.push_back(kUnknown);
}

void FerrixSim::Identify(std::vector<std::uint8_t>& answer) {
    if (faults_.noIdentity) return;
    std::vector<std::uint8_t> identity = Identity();
    // Both devices put their type second in the identification.
    if (faults_.identityType && identity.size() > 1) identity[1] = *faults_.identityType;
    SendIdentity(std::move(identity), answer);
    Close(answer);
}

void FerrixSim::TakeAddress(std::vector<std::uint8_t>&) {
    state_ = State::kAddress;
    argumentCount_ = 0;
    address_ = 0;
}

void FerrixSim::SendClock(std::vector<std::uint8_t>& answer) {
    for (int shift = 24; shift >= 0; shift -= 8)
        answer.push_back(static_cast<std::uint8_t>(clock_ >> shift));
    Close(answer);
}

void FerrixSim::SendStatus(std::vector<std::uint8_t>& answer) {
    answer.push_back(status_);
    Close(answer);
}

// A new "B" throws away a clock that was staged but never committed.
void FerrixSim::TakeClock(std::vector<std::uint8_t>&) {
    state_ = State::kClock;
    argumentCount_ = 0;
    stagedClock_ = 0;
    clockStaged_ = false;
}

void FerrixSim::CommitClock(std::vector<std::uint8_t>&) {
    // Without four bytes from "B" since the last commit, "L" changes nothing and counts no launch.
    if (!clockStaged_) return;
    clock_ = stagedClock_;
    clockStaged_ = false;
    ++launches_;
}

void FerrixSim::Finish(std::vector<std::uint8_t>&) {
    asleep_ = true;
    Finished();
}

void FerrixSim::TakeArgument(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    switch (state_) {
        case State::kAddress:
            Echo(byte, answer);
            address_ = (address_ << 8) | byte;
            // The bytes 00 12 00 make address 0x1200. Blocks count from 0 again here, which is
            // what the block faults go by.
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
                // The running clock stays untouched until "L".
                clockStaged_ = true;
            }
            return;
        default:
            TakeOwnArgument(state_, byte, answer);
            return;
    }
}

// The block number goes up even when SendMemory returns false, but the address moves on only after
// a full block. So "E" after "E" reads on through the memory without a new "H".
void FerrixSim::SendBlock(std::vector<std::uint8_t>& answer) {
    const std::uint32_t block = block_++;
    std::uint32_t sum = 0;
    // Adds up the bytes as the memory holds them while SendMemory asks for them; only the low
    // eight bits of the sum are sent.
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

// Header bytes 0 to 3 take the serial number, 4 and 5 the number 1, 6 and 7 the type; Identity
// reads bytes 5 and 7 back. The model name starts at 14 and ends before the directory at 32.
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
        // The first logger that doesn't fit ends the layout, and those after it are left out too.
        // At least 8 bytes are needed because the type is read from byte 7.
        if (count == kMaxFiles || logger.size() < 8 || logger.size() > 65536 ||
            offset + logger.size() > kVexoMemory)
            break;
        // The entry must be filled in before the insert below, which may move the vector's storage
        // and leave this pointer dangling.
        std::uint8_t* entry = &memory[kDirectory + 4 * count++];
        const auto length = static_cast<std::uint32_t>(logger.size());
        entry[0] = static_cast<std::uint8_t>(length >> 8);
        entry[1] = static_cast<std::uint8_t>(length);
        entry[2] = logger[7] & 0x0F;
        entry[3] = battery;
        memory.insert(memory.end(), logger.begin(), logger.end());
        // Pads with zeros to the next 256-byte boundary: a 300-byte logger at 512 ends at 812, and
        // the next one starts at 1024.
        memory.resize((memory.size() + kBlockSize - 1) / kBlockSize * kBlockSize, 0);
    }
    // A low nibble of 0x0F marks the end of the directory for Identity. With 120 files the
    // directory fills the header exactly (32 + 4 × 120 = 512), so there is no room for a mark and
    // the count limit ends the search.
    if (count < kMaxFiles) memory[kDirectory + 4 * count + 2] = 0x0F;
    return memory;
}

// Timeouts are noticed only when the speed is asked for, which is why speed_ is mutable. Code 0 is
// the speed fallen back to, so it never times out.
std::uint32_t VexoFerrixSim::Baud() const {
    // Nothing came at the new speed in time, or nobody talked for long: the device
    // listens at 1200 baud again.
    if (HasTime() && speed_.Code() != 0 && (speed_.Overdue(Now()) || Now() >= lastHeard_ + kIdleMs))
        speed_.FallBack();
    return speed_.Baud(deafSpeeds_);
}

void VexoFerrixSim::OnByte(std::uint8_t) {
    speed_.Heard();
    lastHeard_ = Now();
}

std::vector<std::uint8_t> VexoFerrixSim::Identity() const {
    const std::vector<std::uint8_t>& memory = Memory();
    std::uint8_t files = 0;
    // Counts entries up to the end mark, the limit of 120 or the end of a short memory, whichever
    // comes first.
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
    static constexpr Command<VexoFerrixSim> kCommands[] = {
        {'I', Ack::kComplement, &VexoFerrixSim::TakeSpeedCode},
        {'M', Ack::kComplement, &VexoFerrixSim::TakeTestByte},
        {'Q', Ack::kComplement, &VexoFerrixSim::SendLaunchValues},
        {'P', Ack::kComplement, &VexoFerrixSim::TakeLaunchValues},
    };
    return RunCommand(kCommands, command, answer);
}

void VexoFerrixSim::SendLaunchValues(std::vector<std::uint8_t>& answer) {
    // Same layout as "P" takes: the alarm byte, then the low 24 bits of each value.
    answer.push_back(alarm_);
    for (const std::uint32_t value : values_) PutBE(value, 3, answer);
    Close(answer);
}

void VexoFerrixSim::TakeLaunchValues(std::vector<std::uint8_t>&) {
    state_ = State::kSettings;
    staged_.clear();
}

void VexoFerrixSim::TakeOwnArgument(State state, std::uint8_t byte,
                                    std::vector<std::uint8_t>& answer) {
    switch (state) {
        case State::kSpeedCode:
            state_ = State::kCommand;
            // A code not offered is refused; the speed stays.
            if (!SpeedSwitch::Offers(speedOffer_, byte)) {
                answer.push_back(kUnknown);
                return;
            }
            Echo(byte, answer);
            speed_.Switch(byte, Now());
            return;
        case State::kTestByte:
            state_ = State::kCommand;
            Echo(byte, answer);
            return;
        case State::kSettings:
            Echo(byte, answer);
            staged_.push_back(byte);
            // Nothing is applied until all 49 bytes are in, so a broken-off "P" leaves the old
            // alarm and values in place.
            if (staged_.size() < kLaunchValueBytes) return;
            state_ = State::kCommand;
            alarm_ = staged_[0];
            // Value i starts at byte 1 + 3i: value 2 is made of bytes 7, 8 and 9, highest first.
            for (std::size_t i = 0; i < values_.size(); ++i)
                values_[i] =
                    (staged_[1 + 3 * i] << 16) | (staged_[2 + 3 * i] << 8) | staged_[3 + 3 * i];
            return;
        default:
            state_ = State::kCommand;
            return;
    }
}

// After "F" the next conversation starts at speed code 0.
void VexoFerrixSim::Finished() { speed_.Switch(0, Now()); }

// ---- Optic Ferrix ----

OpticFerrixSim::OpticFerrixSim(std::vector<std::uint8_t> memory, std::uint32_t serial,
                               Faults faults)
    : FerrixSim(std::move(memory), faults, '2'), serial_(serial) {}

std::vector<std::uint8_t> OpticFerrixSim::Store(
    const std::vector<std::vector<std::uint8_t>>& memories) {
    std::vector<std::uint8_t> memory;
    // Each memory is copied, since its length is written into it: 0x8000 bytes put 0x80 in byte 4
    // and 0 in byte 6. One shorter than 248 bytes or too long for two length bytes is skipped, and
    // the rest still go in.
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
    // Only the low 24 bits of the serial number and of the memory length fit.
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
    // Zero makes the call due at the next Idle, whatever the time.
    nextCall_ = 0;
}

void OpticFerrixSim::Finished() {
    connected_ = false;
    answering_ = false;
    // Unless the button was pressed with keepCalling, the device stays quiet until the next press.
    calling_ = keepCalling_;
    nextCall_ = 0;
}

void OpticFerrixSim::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    FerrixSim::Idle(ms, answer);
    // Calls stop once OnByte has seen the host's answer; until then one goes out at most every
    // kCallEveryMs.
    if (!calling_ || connected_ || ms < nextCall_) return;
    answer.push_back(kCall);
    nextCall_ = ms + kCallEveryMs;
}

}  // namespace pallix::sim
