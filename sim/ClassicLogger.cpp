/*
 * Answers a classic logger's letters out of a memory image. CommandDevice's Receive tries Busy
 * and, when that declines, Serve, which offers the byte to an open header write, then to the sleep
 * check, then to the command table. The handlers share the memory, the block reader and the write:
 * a launch spans 'B', the header bytes and 'F', and a readout is a run of 'E' after 'D' or 'A'.
 */
#include "sim/ClassicLogger.h"

#include <algorithm>

namespace pallix::sim {

namespace {
constexpr std::uint32_t kChecksumLow = 192;
}  // namespace

ClassicLogger::ClassicLogger(std::vector<std::uint8_t> memory, Faults faults)
    : CommandDevice(std::move(faults)), memory_(FillMemory(std::move(memory), kByteLoggerSizes)) {}

bool ClassicLogger::Busy(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    if (!faults_.lockedInLaunchMode) return false;
    answer.push_back(byte);
    return true;
}

void ClassicLogger::Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    // Comes before sleep and the letters because a header byte may equal one: a 0x44 in the header
    // is data, not 'D'.
    if (write_.IsTaking()) {
        const std::optional<std::uint32_t> index = write_.Take(byte, memory_);
        if (!index) return;
        const std::uint8_t echo = byte == 0 && echoZeroAsFF_ ? 0xFF : byte;
        if (const auto sent = faults_.Echo(*index, echo, static_cast<std::uint8_t>(byte + 1)))
            answer.push_back(*sent);
        return;
    }
    if (asleep_) {
        if (byte != 'D') return;
        // With wakeBytes_ 2 the first two 'D' go unanswered, the second of them waking the logger,
        // and the third is answered by Wake. With 0 the first is answered at once.
        if (wakeHeard_ < wakeBytes_) {
            if (++wakeHeard_ == wakeBytes_) {
                asleep_ = false;
                blocks_.Restart();
            }
            return;
        }
        asleep_ = false;
    }
    // The plain dialect: no letter is acknowledged, the answer is what it asks for.
    static constexpr Command<ClassicLogger> kCommands[] = {
        {'D', Ack::kNone, &ClassicLogger::Wake},      {'A', Ack::kNone, &ClassicLogger::Identify},
        {'E', Ack::kNone, &ClassicLogger::SendBlock}, {'B', Ack::kNone, &ClassicLogger::BeginWrite},
        {'F', Ack::kNone, &ClassicLogger::Finish},    {'H', Ack::kNone, &ClassicLogger::Sleep},
        {'C', Ack::kNone, &ClassicLogger::SendLive},
    };
    RunCommand(kCommands, byte, answer);
}

void ClassicLogger::Wake(std::vector<std::uint8_t>& answer) {
    answer.push_back(faults_.wakeAnswer.value_or(0x00));
    blocks_.Restart();
}

void ClassicLogger::Identify(std::vector<std::uint8_t>& answer) {
    // Version word and type word of the header: byte 1 the model, byte 3 the type.
    SendIdentity({memory_.begin() + 4, memory_.begin() + 8}, answer);
    blocks_.Restart();
}

void ClassicLogger::Finish(std::vector<std::uint8_t>& answer) {
    // An 'F' without a committed write leaves the samples as they are but is still answered.
    if (write_.Commit(memory_)) {
        // A new log: the memory erased, the end mark at the first sample.
        std::fill(memory_.begin() + kFirstSample, memory_.end(), 0xFF);
        memory_[kFirstSample] = 0x00;
    }
    if (!faults_.noFinishReply) answer.push_back(0x00);
}

void ClassicLogger::Sleep(std::vector<std::uint8_t>&) {
    asleep_ = true;
    wakeHeard_ = 0;
}

void ClassicLogger::SendLive(std::vector<std::uint8_t>& answer) {
    if (const auto reading = live_.Next()) answer.push_back(*reading);
}

void ClassicLogger::SendBlock(std::vector<std::uint8_t>& answer) {
    const auto block = blocks_.Next(memory_.size());
    if (!block) return;
    // A dropped byte leaves the block one short; nothing takes its place.
    for (std::uint32_t p = block->first; p < block->first + block->count; ++p)
        if (faults_.dropByte != p) answer.push_back(MemoryByte(p));
}

// Later faults win: at one position the end mark's 0 replaces corruptValue, which replaces the
// raised checksum byte. memory_ itself stays unchanged.
std::uint8_t ClassicLogger::MemoryByte(std::uint32_t position) const {
    std::uint8_t value = memory_[position];
    if (faults_.breakHeaderChecksum && position == kChecksumLow) ++value;
    if (faults_.corruptByte == position) value = faults_.corruptValue;
    if (faults_.secondEndMark == position) value = 0x00;
    return value;
}

}  // namespace pallix::sim
