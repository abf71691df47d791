/*
 * Plays the carrier's side of a file readout, in which the host moves each step on with an
 * acknowledgement. Receive takes the host's bytes through the states, while Idle supplies the time
 * and offers files when they are due. Each file goes out as its size and then as blocks of length,
 * data and CRC. The faults change what is sent along the way. One file of one block takes six
 * acknowledgements: for the name, the count, the size, the block, the file and the end.
 */
#include "sim/WagonetSim.h"

#include <algorithm>
#include <utility>

namespace pallix::sim {

namespace {

constexpr std::uint8_t kStart = '^';
constexpr std::uint8_t kAck = 'M';

// Bit by bit, as the carrier's firmware might: the reflected CRC-32, from 0, no inversion.
std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch. From 0, the single byte 80 gives EDB88320.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

}  // namespace

// A block size of 0 is raised to 1, as otherwise sent_ would never advance.
WagonetSim::WagonetSim(std::vector<std::vector<std::uint8_t>> files, std::uint32_t blockSize,
                       WagonetFaults faults)
    : files_(std::move(files)),
      blockSize_(std::max<std::uint32_t>(blockSize, 1)),
      faults_(std::move(faults)) {}

void WagonetSim::Put(std::vector<std::uint8_t>& answer, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        answer.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Serves the first offer and a repeat alike, so position and CRC start again from 0. The file at
// file_ must exist.
void WagonetSim::OfferFile(std::vector<std::uint8_t>& answer) {
    ++offers_;
    sent_ = 0;
    crc_ = 0;
    emptySent_ = false;
    Put(answer, faults_.size.value_or(static_cast<std::uint32_t>(files_[file_].size())));
    state_ = State::kSizeAck;
}

void WagonetSim::SendBlock(std::vector<std::uint8_t>& answer) {
    const std::vector<std::uint8_t>& data = files_[file_];
    // Time and state are set before the early returns, so an empty or short block also waits for
    // an acknowledgement or the resend.
    blockAt_ = nowMs_;
    state_ = State::kBlockAck;
    if (faults_.emptyBlockFirst && !emptySent_) {
        emptySent_ = true;
        Put(answer, 0);
        return;
    }
    // Ten bytes in blocks of 4 go out as 4, 4 and 2.
    const auto left = static_cast<std::uint32_t>(data.size()) - sent_;
    std::uint32_t length = std::min(blockSize_, left);
    const bool first = file_ == 0 && sent_ == 0;
    Put(answer, first && faults_.lengthPastSize ? left + 10 : length);
    // The full length is announced but fewer bytes may follow, with no CRC. As sent_ stays and the
    // fault is cleared, the next try sends the block whole.
    if (first && faults_.shortBlock) {
        answer.insert(answer.end(), data.begin(),
                      data.begin() + std::min(*faults_.shortBlock, length));
        faults_.shortBlock.reset();
        return;
    }
    // spoiledFiles_ is the next file to spoil: file 0 is spoiled at 0, which makes it 1, so the
    // repeat of file 0 passes and file 1 is hit next.
    const bool spoil = faults_.badFirstBlockOfEachFile && sent_ == 0 && spoiledFiles_ == file_;
    if (spoil) ++spoiledFiles_;
    answer.insert(answer.end(), data.begin() + sent_, data.begin() + sent_ + length);
    // The CRC runs on over the file so far, not over this block alone. Only the sent copy is
    // inverted below, so later blocks still carry the right value.
    crc_ = Crc(crc_, data.data() + sent_, length);
    sent_ += length;
    Put(answer, faults_.badCrcs > 0 || spoil ? ~crc_ : crc_);
    if (faults_.badCrcs > 0) --faults_.badCrcs;
}

void WagonetSim::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    heard_.push_back(byte);
    if (faults_.silent) return;
    if (byte == kAck) ++acks_;
    switch (state_) {
        case State::kIdle:
        case State::kDone:
            if (byte != kStart) return;
            if (faults_.id) {
                answer.insert(answer.end(), faults_.id->begin(), faults_.id->end());
            } else {
                answer.insert(answer.end(), {'W', 'G', 'O', 'N'});
            }
            state_ = State::kIdAck;
            completed_ = false;
            file_ = 0;
            return;
        case State::kIdAck:
            if (byte != kAck) return;
            Put(answer, static_cast<std::uint32_t>(files_.size()));
            state_ = State::kCountAck;
            return;
        case State::kCountAck:
            if (byte != kAck) return;
            // With no files there is no size to offer; one more acknowledgement completes the
            // readout.
            if (files_.empty()) {
                state_ = State::kEndAck;
                file_ = files_.size();
                return;
            }
            nextFileAt_ = nowMs_ + kNextFileMs;
            state_ = State::kNextFile;
            return;
        case State::kNextFile:
            // Bytes from the host are ignored here; Idle alone leaves this state.
            return;
        case State::kSizeAck:
            if (byte == kAck) SendBlock(answer);
            return;
        case State::kBlockAck:
            if (byte != kAck) return;
            if (sent_ < files_[file_].size())
                SendBlock(answer);
            else
                state_ = State::kEndAck;
            return;
        case State::kEndAck:
            if (byte != kAck) return;
            if (file_ >= files_.size()) {
                completed_ = true;
                state_ = State::kDone;
                return;
            }
            if (++file_ < files_.size()) {
                nextFileAt_ = nowMs_ + kNextFileMs;
                state_ = State::kNextFile;
            } else {
                // The host's last acknowledgement ends the readout.
                state_ = State::kEndAck;
            }
            return;
    }
}

// Receive has no clock of its own and uses the time stored here, so Idle must run regularly for
// the waits to be right.
void WagonetSim::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    nowMs_ = ms;
    // A block the host did not take: the file again, from its size.
    if (state_ == State::kBlockAck && ms >= blockAt_ + kResendMs) OfferFile(answer);
    // A repeat offered just above has already moved the state to kSizeAck, so one call cannot
    // offer twice.
    if (state_ == State::kNextFile && ms >= nextFileAt_) OfferFile(answer);
}

}  // namespace pallix::sim
