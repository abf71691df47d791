/*
 * Answers the host one byte at a time over a memory image held in this object. Serve is the way
 * in: while write_ is taking launch bytes, each byte goes to TakeWrite, and otherwise the command
 * table picks a member function. "B" opens such a write and "F" tries to commit it, while "D" puts
 * block reading back to the start for the "E" commands that follow. The faults applied here change
 * only the bytes sent, not memory_.
 */
#include "sim/StampLogger.h"

#include <algorithm>

namespace pallix::sim {

namespace {
constexpr std::uint32_t kChecksumLow = 51;
// Set in every status byte this logger sends, so that it is never 0.
constexpr std::uint8_t kStatusAlways = 0x80;
}  // namespace

StampLogger::StampLogger(std::vector<std::uint8_t> memory, Faults faults)
    : AckDevice(std::move(faults)),
      memory_(FillMemory(std::move(memory), kStampLoggerSizes)),
      status_(kStatusAlways | kBatteryBit) {}

void StampLogger::SetStatus(bool input, bool battery) {
    status_ = static_cast<std::uint8_t>(kStatusAlways | (input ? kInputBit : 0) |
                                        (battery ? kBatteryBit : 0));
}

void StampLogger::Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    // This test comes before the command lookup because a launch byte may equal a command letter,
    // such as 0x44 for "D".
    if (write_.IsTaking()) {
        // The count says how many bytes up to byte 152 follow.
        TakeWrite(write_, byte, memory_, answer);
        return;
    }
    static constexpr Command<StampLogger> kCommands[] = {
        {'D', Ack::kAwake, &StampLogger::Wake},
        {'A', Ack::kComplement, &StampLogger::Identify},
        {'B', Ack::kClose, &StampLogger::BeginWrite},
        {'F', Ack::kClose, &StampLogger::Finish},
        {'H', Ack::kClose, &StampLogger::Sleep},
        {'E', Ack::kNone, &StampLogger::SendBlock},
        {'C', Ack::kNone, &StampLogger::SendStatus},
        {'G', Ack::kNone, nullptr},
    };
    // The dialect's answer to a command it has no use for.
    if (!RunCommand(kCommands, byte, answer))
        Acknowledge(byte, AckBytes(Ack::kComplement, byte), answer);
}

void StampLogger::Wake(std::vector<std::uint8_t>&) {
    asleep_ = false;
    blocks_.Restart();
}

void StampLogger::Identify(std::vector<std::uint8_t>& answer) {
    SendIdentity({faults_.identityModel.value_or(memory_[5]), memory_[7], 0}, answer);
    answer.push_back(kClose);
}

// Without a commit the log is left alone here; with one, bytes 160 to 163 become zero.
void StampLogger::Finish(std::vector<std::uint8_t>&) {
    if (!write_.Commit(memory_)) return;
    // A new deployment: nothing logged yet, the end mark at the first record.
    std::fill(memory_.begin() + kHeaderSize, memory_.begin() + kHeaderSize + 4, 0x00);
}

void StampLogger::SendStatus(std::vector<std::uint8_t>& answer) {
    if (faults_.statusNeverReady) return;
    if (!faults_.shortStatus) answer.push_back(status_);
    answer.push_back(kClose);
}

void StampLogger::SendBlock(std::vector<std::uint8_t>& answer) {
    const auto block = blocks_.Next(memory_.size());
    if (!block) return;
    // The byte is altered on its way out, so memory_ keeps its own value; 255 goes out as 0.
    const auto value = [this](std::uint32_t p) {
        const std::uint8_t byte = memory_[p];
        return faults_.breakHeaderChecksum && p == kChecksumLow
                   ? static_cast<std::uint8_t>(byte + 1)
                   : byte;
    };
    if (!SendMemory(block->first, block->count, value, answer)) return;
    if (faults_.blockWithoutClose != block->index) answer.push_back(kClose);
}

}  // namespace pallix::sim
