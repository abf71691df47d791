/*
 * Plays the logger's side of the dialogue one byte at a time. Serve gives a byte to a header write
 * in progress, else to the command waiting for its parameter, else looks it up as a command
 * letter. current_ is the archive that logs and identifies the logger, selected_ the one blocks
 * are read from. SendBlock leaves behind the sum that SendSum reports, and Finish turns a complete
 * write into a new deployment.
 */
#include "sim/M41Logger.h"

#include <algorithm>

namespace pallix::sim {

namespace {
constexpr std::uint8_t kErased = 0xFF;
// Two bytes, high byte first. A 58-byte launch begins at 244 - 58 = 186, so this count then comes
// from the memory the write was staged over.
constexpr std::uint32_t kDeploymentOffset = 184;

// Where the samples start: the sample area's length is a multiple of 12 in every size.
std::uint32_t DataStart(std::uint32_t size) { return size == 8192 || size == 32768 ? 248 : 244; }

}  // namespace

M41Logger::M41Logger(std::vector<std::uint8_t> memory, Faults faults, std::uint8_t current)
    : AckDevice(std::move(faults)), current_(current & 7), selected_(current & 7) {
    memory = FillMemory(std::move(memory), kStampLoggerSizes);
    // Has to come before the move below, which takes the memory whose size is used here.
    for (auto& archive : archives_) archive.assign(memory.size(), kErased);
    archives_[current_] = std::move(memory);
}

void M41Logger::SetArchive(std::uint8_t archive, std::vector<std::uint8_t> memory) {
    // The size follows this memory's own header, so it can differ from the logging memory's.
    archives_[archive & 7] = FillMemory(std::move(memory), kStampLoggerSizes);
}

// Asking for the speed is also what carries out an overdue fallback, hence the mutable speed_.
std::uint32_t M41Logger::Baud() const {
    // Nothing came at the new speed in time: the logger listens at 1200 baud again.
    if (now_ && speed_.Overdue(now_())) speed_.FallBack();
    // A speed the line cannot carry: whatever the host sends is lost.
    return speed_.Baud(faults_.deafSpeeds);
}

void M41Logger::Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    if (write_.IsTaking()) {
        // The count says how many bytes up to byte 243 follow.
        TakeWrite(write_, byte, Memory(), answer);
        return;
    }
    if (state_ != State::kCommand) {
        // The state is back at kCommand before the parameter is handled, so a refused one is not
        // waited for again.
        TakeArgument(std::exchange(state_, State::kCommand), byte, answer);
        return;
    }
    // "J" has no acknowledgement here because OfferSpeeds sends it itself, or kUnknown alone in
    // its place.
    static constexpr Command<M41Logger> kCommands[] = {
        {'D', Ack::kAwake, &M41Logger::Wake},
        {'A', Ack::kComplement, &M41Logger::Identify},
        {'J', Ack::kNone, &M41Logger::OfferSpeeds},
        {'I', Ack::kComplement, &M41Logger::TakeSpeedCode},
        {'M', Ack::kComplement, &M41Logger::TakeTestByte},
        {'L', Ack::kComplement, &M41Logger::TakeArchiveChoice},
        {'Q', Ack::kComplement, &M41Logger::SendSum},
        {'K', Ack::kComplement, nullptr},
        {'B', Ack::kClose, &M41Logger::BeginWrite},
        {'F', Ack::kClose, &M41Logger::Finish},
        {'G', Ack::kClose, nullptr},
        {'H', Ack::kClose, &M41Logger::Sleep},
        {'E', Ack::kNone, &M41Logger::SendBlock},
        {'C', Ack::kNone, &M41Logger::SendStatus},
    };
    if (!RunCommand(kCommands, byte, answer)) answer.push_back(kUnknown);
}

void M41Logger::Wake(std::vector<std::uint8_t>&) {
    asleep_ = false;
    blocks_.Restart();
}

void M41Logger::Identify(std::vector<std::uint8_t>& answer) {
    // The logging memory, whichever archive is selected for reading.
    const std::vector<std::uint8_t>& memory = Memory();
    SendIdentity(
        {faults_.identityModel.value_or(memory[5]), faults_.identityType.value_or(memory[7]), 0},
        answer);
    answer.push_back(kClose);
}

void M41Logger::OfferSpeeds(std::vector<std::uint8_t>& answer) {
    if (faults_.noSpeeds) {
        answer.push_back(kUnknown);
        return;
    }
    Acknowledge('J', AckBytes(Ack::kComplement, 'J'), answer);
    if (!faults_.offerCut) answer.insert(answer.end(), {faults_.speedOffer, faults_.afterOffer});
}

void M41Logger::SendSum(std::vector<std::uint8_t>& answer) {
    // A full block sums to at most 256 * 255 = 65280, so 16 bits hold it.
    std::uint16_t sum = lastSum_;
    if (faults_.wrongSumFor == lastBlock_) ++sum;
    answer.insert(answer.end(), {static_cast<std::uint8_t>(sum >> 8),
                                 static_cast<std::uint8_t>(sum & 0xFF), kClose});
}

void M41Logger::Sleep(std::vector<std::uint8_t>&) {
    // Asleep, the logger listens at 1200 baud for the next wake-up and logs again.
    asleep_ = true;
    // A choice made with "L" ends here; the next session reads the logging memory unless it
    // chooses again.
    selected_ = current_;
    SwitchSpeed(0);
}

void M41Logger::SendStatus(std::vector<std::uint8_t>& answer) {
    if (faults_.statusNeverReady) return;
    answer.insert(answer.end(), status_.begin(), status_.end());
    answer.push_back(kClose);
}

void M41Logger::TakeArgument(State state, std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    switch (state) {
        // An offer of 0x1F has bits 0 to 4 set: code 4 is taken, code 5 refused.
        case State::kSpeedCode:
            // A code not offered is refused; the speed stays.
            if (!SpeedSwitch::Offers(faults_.speedOffer, byte)) {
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
            // 'R' is 82, clear of the archive numbers 0 to 7. Asking leaves the selection and the
            // block position alone.
            if (byte == 'R') {
                answer.insert(answer.end(),
                              {byte, kClose, faults_.reportedArchive.value_or(current_), kClose});
            } else if (byte < kArchives) {
                answer.insert(answer.end(), {byte, kClose});
                selected_ = byte;
                blocks_.Restart();
            } else {
                answer.push_back(kUnknown);
            }
            break;
        case State::kCommand:
            break;
    }
}

void M41Logger::Finish(std::vector<std::uint8_t>&) {
    // Without a complete write only the speed changes. The archive after 7 is 0, and what the next
    // one held is replaced.
    if (write_.TakeComplete()) {
        // A new deployment in the next memory: the header with the bytes written, the
        // deployment counted on, nothing logged yet.
        const std::uint8_t next = static_cast<std::uint8_t>((current_ + 1) % kArchives);
        std::vector<std::uint8_t> memory(Memory().size(), kErased);
        std::copy(write_.Staged().begin(), write_.Staged().end(), memory.begin());
        // 0x00FF becomes 0x0100, and 0xFFFF wraps to 0.
        const std::uint16_t deployment = static_cast<std::uint16_t>(
            ((memory[kDeploymentOffset] << 8) | memory[kDeploymentOffset + 1]) + 1);
        memory[kDeploymentOffset] = static_cast<std::uint8_t>(deployment >> 8);
        memory[kDeploymentOffset + 1] = static_cast<std::uint8_t>(deployment & 0xFF);
        // An end mark in place of the first sample: at 248 in an 8192-byte memory, at 244 in a
        // 16384-byte one.
        memory[DataStart(static_cast<std::uint32_t>(memory.size()))] = 0x00;
        archives_[next] = std::move(memory);
        current_ = selected_ = next;
    }
    SwitchSpeed(0);
}

void M41Logger::SendBlock(std::vector<std::uint8_t>& answer) {
    const std::vector<std::uint8_t>& memory = Selected();
    const auto block = blocks_.Next(memory.size());
    // Past the last block nothing is sent, and "Q" still reports the sum of the block before.
    if (!block) return;
    lastBlock_ = block->index;
    lastSum_ = 0;
    // Adds the memory's own byte to the sum each time SendMemory asks for one.
    const auto value = [&](std::uint32_t p) {
        lastSum_ = static_cast<std::uint16_t>(lastSum_ + memory[p]);
        return memory[p];
    };
    if (!SendMemory(block->first, block->count, value, answer)) return;
    if (faults_.blockWithoutClose != block->index) answer.push_back(kClose);
}

}  // namespace pallix::sim
