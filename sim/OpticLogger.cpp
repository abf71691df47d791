/*
 * Answers the host byte by byte over one memory image. Serve takes a byte as part of a header
 * write, else as half of an end position, else as a command, which the busy faults can hold off.
 * Block reads share one position, which "D", "G", "A" and a wake-up put back to the header. Header
 * bytes stay staged until "F" copies them into memory_.
 */
#include "sim/OpticLogger.h"

#include <algorithm>

namespace pallix::sim {

namespace {
constexpr std::uint8_t kClosing = 0xFF;
// What a wrong answer holds: neither an acknowledgement nor an echo of any command.
constexpr std::uint8_t kWrong = 0x55;
}  // namespace

OpticLogger::OpticLogger(std::vector<std::uint8_t> memory, Faults faults)
    : CommandDevice(std::move(faults)), memory_(FillMemory(std::move(memory), kByteLoggerSizes)) {
    // The offset is at most 32767 in the largest memory, so it fits 16 bits.
    const auto mark = std::find(memory_.begin() + kFirstSample, memory_.end(), 0x00);
    if (mark != memory_.end()) endPosition_ = static_cast<std::uint16_t>(mark - memory_.begin());
}

std::uint8_t OpticLogger::DataSum() const {
    unsigned sum = 0;
    for (std::uint32_t p = kFirstSample; p < memory_.size(); ++p) {
        sum += memory_[p];
        // The mark itself adds nothing. Bytes 0x80, 0x90, 0x00 sum to 0x110, reported as 0x10.
        if (memory_[p] == 0x00) break;
    }
    return static_cast<std::uint8_t>(sum);
}

void OpticLogger::SetAwake(bool awake) {
    state_ = awake ? State::kAwake : State::kAsleep;
    // A write still waiting for bytes would otherwise swallow the first commands.
    write_.Drop();
    blocks_.Restart();
}

void OpticLogger::Break(std::uint64_t ms) {
    breaks_.push_back(ms);
    // A shorter break is recorded but changes nothing; a long one starts afresh even when awake.
    if (ms >= kWakeBreakMs) SetAwake(true);
}

void OpticLogger::Acknowledge(std::uint8_t letter, std::vector<std::uint8_t> ack,
                              std::vector<std::uint8_t>& answer) const {
    if (faults_.wrongAck == letter) ack.front() = kWrong;
    answer.insert(answer.end(), ack.begin(), ack.end());
}

void OpticLogger::AcknowledgeByte(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    // Does not go through Acknowledge, so wrongAck leaves parameters alone: 54 (0x36) gets 0xC9
    // 0xFF.
    const std::vector<std::uint8_t> ack = AckBytes(Ack::kComplement, byte);
    answer.insert(answer.end(), ack.begin(), ack.end());
}

void OpticLogger::Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    if (write_.IsTaking()) {
        const std::optional<std::uint32_t> index = write_.Take(byte, memory_);
        // No index means the count. It is acknowledged even when the write refuses it, as with 0
        // or 250, and the next byte is then a command.
        if (!index) {
            AcknowledgeByte(byte, answer);
            return;
        }
        // The byte is already staged, so a missing or wrong echo does not alter what is written.
        if (const auto echo = faults_.Echo(*index, byte, static_cast<std::uint8_t>(byte + 1)))
            answer.insert(answer.end(), {*echo, kClosing});
        return;
    }
    switch (state_) {
        case State::kEndHigh:
            AcknowledgeByte(byte, answer);
            // Clears the low half for the next byte to be ORed in: 0x01 then 0x2C gives 0x012C, or
            // 300.
            endPosition_ = static_cast<std::uint16_t>(byte << 8);
            state_ = State::kEndLow;
            return;
        case State::kEndLow:
            AcknowledgeByte(byte, answer);
            endPosition_ = static_cast<std::uint16_t>(endPosition_ | byte);
            state_ = State::kAwake;
            return;
        case State::kAsleep:
        case State::kAwake:
            break;
    }
    if (faults_.busy || faults_.busyAnswers > 0) {
        // With busy unset and busyAnswers at 2, two commands come back unrun and the third is
        // carried out.
        if (faults_.busyAnswers > 0) --faults_.busyAnswers;
        answer.insert(answer.end(), {byte, kClosing});
        return;
    }
    static constexpr Command<OpticLogger> kCommands[] = {
        {'D', Ack::kAwake, &OpticLogger::Restart},
        {'G', Ack::kComplement, &OpticLogger::Restart},
        {'A', Ack::kComplement, &OpticLogger::Identify},
        {'E', Ack::kComplement, &OpticLogger::SendBlock},
        {'B', Ack::kComplement, &OpticLogger::BeginWrite},
        {'F', Ack::kComplement, &OpticLogger::Finish},
        {'N', Ack::kComplement, &OpticLogger::TakeEndPosition},
        {'H', Ack::kComplement, &OpticLogger::Sleep},
        {'C', Ack::kComplement, &OpticLogger::SendLive},
    };
    RunCommand(kCommands, byte, answer);
}

void OpticLogger::Identify(std::vector<std::uint8_t>& answer) {
    // Model, type, instrument flags, a spare byte, the data sum, the end position.
    SendIdentity({memory_[5], memory_[7], memory_[8], 0, faults_.reportedSum.value_or(DataSum()),
                  static_cast<std::uint8_t>(endPosition_ >> 8),
                  static_cast<std::uint8_t>(endPosition_ & 0xFF)},
                 answer);
    answer.push_back(kClosing);
    blocks_.Restart();
}

void OpticLogger::Finish(std::vector<std::uint8_t>& answer) {
    // 54 bytes land at 193 to 246; without a complete write the memory stays as it is.
    write_.Commit(memory_);
    if (!faults_.noFinishReply) answer.push_back(0x00);
}

void OpticLogger::SendLive(std::vector<std::uint8_t>& answer) {
    if (faults_.liveReply)
        answer.insert(answer.end(), faults_.liveReply->begin(), faults_.liveReply->end());
    else if (const auto reading = live_.Next())
        answer.insert(answer.end(), {*reading, 0x00, kClosing});
}

void OpticLogger::SendBlock(std::vector<std::uint8_t>& answer) {
    const auto block = blocks_.Next(memory_.size());
    if (!block) return;
    for (std::uint32_t p = block->first; p < block->first + block->count; ++p) {
        // Fault positions are memory offsets: 300 is byte 44 of block 1. A dropped byte leaves its
        // block one short.
        if (faults_.dropByte == p) continue;
        answer.push_back(faults_.corruptByte == p ? faults_.corruptValue : memory_[p]);
    }
    answer.push_back(faults_.badBlockClosing == block->index ? kWrong : kClosing);
}

}  // namespace pallix::sim
