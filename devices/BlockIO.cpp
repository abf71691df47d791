/*
 * Moves a logger's memory and launch header over the port one byte per call, leaving the wording
 * of requests to the dialect's overrides. BeginReadout or BeginLaunch sets bytesLeft_, and the
 * matching Next call works its position out from it, so the header must be read and the Begin call
 * made first. blockCountdown_ tracks the current block, while owedBytes_ tracks late answers to
 * earlier polls, which are drained before a transfer starts.
 */
#include "devices/BlockIO.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "devices/AcknowledgedDialogue.h"

namespace pallix {

namespace {

constexpr std::uint8_t kClose = 0xFF;
// Every dialect waits this long for each byte of a block.
constexpr std::uint32_t kByteTimeout = 300;

}  // namespace

BlockIO::BlockIO(std::unique_ptr<IOPort> port, BlockEnd blockEnd, HeaderWrite launch)
    : LoggerIO(std::move(port)), blockEnd_(blockEnd), launch_(launch) {}

int BlockIO::Connect() { return ReleasePortOnFailure(WakeAndIdentify()); }

int BlockIO::ReadHeaderBlock() {
    std::array<std::uint8_t, kBlockSize> block{};
    if (!ReadAckBytes(*port_, block.data(), block.size())) return kNoByteReturned;
    // Taking the close here is why StartBlock skips it for the block at 256.
    if (blockEnd_ != BlockEnd::kBare && port_->ReadByte() != kClose) return kInvalidByte;
    // The copy comes before the checks because HeaderChecksumMatches works on the image; a
    // rejected header therefore stays in it.
    std::memcpy(HeaderCopy(), block.data(), block.size());
    if (block[7] != typeCode_) return kModelChanged;
    if (!HeaderChecksumMatches()) return kHeaderChecksum;
    return AcceptHeader();
}

void BlockIO::AskedWhenReady(std::uint32_t answerBytes) {
    owedBytes_ += answerBytes;
    lastAskedAt_ = port_->GetMilliseconds();
}

// Clamped so that surplus bytes cannot wrap the unsigned count.
void BlockIO::TookWhenReadyBytes(std::uint32_t count) { owedBytes_ -= std::min(count, owedBytes_); }

void BlockIO::AwaitWhenReadyAnswer() {
    if (owedBytes_ == 0) return;
    // Time already passed counts: a request sent 400 ms ago leaves 1100 ms for all owed bytes
    // together, not for each.
    const std::uint64_t due = lastAskedAt_ + kWhenReadyLimitMs;
    const std::uint32_t timeout = port_->GetTimeout();
    while (owedBytes_ > 0) {
        const std::uint64_t now = port_->GetMilliseconds();
        if (now >= due) break;
        port_->SetTimeout(static_cast<std::uint32_t>(due - now));
        if (port_->ReadByte() < 0) break;
        --owedBytes_;
    }
    port_->SetTimeout(timeout);
    owedBytes_ = 0;
    // Whatever else is on its way.
    port_->WaitQuiet(kAnswerPause, kWhenReadyLimitMs);
}

int BlockIO::BeginReadout() {
    if (!HeaderCopy()) return kOutOfMemory;
    AwaitWhenReadyAnswer();
    bytesTotal_ = bytesLeft_ = image_->GetMemorySize();
    // The header block counts down too, so the first request falls exactly at position 256.
    blockCountdown_ = kBlockSize;
    blockOnWire_ = false;
    if (image_->AllocateImage() != 0) return kOutOfMemory;
    image_->SetImageLength(0);
    // Index 0 stands for no end mark seen yet, which MoveByte relies on to detect a second one.
    SetImageWrapIndex(0);
    port_->SetTimeout(kByteTimeout);
    return kDeviceOk;
}

int BlockIO::ReadoutNext() { return MoveByte(true); }

int BlockIO::ReadoutNextRaw() { return MoveByte(false); }

int BlockIO::ReadBlockClose() {
    blockOnWire_ = false;
    return port_->ReadByte() == kClose ? kDeviceOk : kInvalidByte;
}

bool BlockIO::DiscardRestOfBlock() {
    for (; blockCountdown_ > 0; --blockCountdown_)
        if (port_->ReadByte() < 0) return false;
    return true;
}

bool BlockIO::TakeRestOfBlock() {
    const bool onWire = blockOnWire_;
    // Cleared before reading, so a second call does not wait for the same bytes again.
    blockOnWire_ = false;
    return onWire && DiscardRestOfBlock();
}

int BlockIO::StartBlock(std::uint32_t p) {
    // The header block's close was taken with the header.
    if (blockEnd_ != BlockEnd::kBare && p != kBlockSize)
        if (const int code = ReadBlockClose(); code != kDeviceOk) return code;
    if (const int code = RequestBlock(p); code != kDeviceOk) return code;
    blockCountdown_ = kBlockSize;
    blockOnWire_ = true;
    return kDeviceOk;
}

int BlockIO::MoveByte(bool applyEndRules) {
    const std::uint8_t* header = HeaderCopy();
    // The store below is unchecked, so the image must already have its full size.
    if (!header || image_->GetImage().size() < bytesTotal_) return kOutOfMemory;
    if (bytesLeft_ == 0) return kDeviceOk;
    const std::uint32_t p = bytesTotal_ - bytesLeft_;
    std::uint8_t byte;
    if (p < kBlockSize) {
        // The header block came with the header; no wire traffic for it.
        byte = header[p];
    } else {
        if (blockCountdown_ == 0)
            if (const int code = StartBlock(p); code != kDeviceOk) return code;
        const int r = port_->ReadByte();
        if (r < 0) return kNoByteReturned;
        byte = static_cast<std::uint8_t>(r);
    }
    image_->GetImage()[p] = byte;
    TakeByte(p, byte);
    --bytesLeft_;
    --blockCountdown_;
    image_->SetImageLength(p + 1);

    const bool endMark = applyEndRules && IsEndMark(p, byte);
    // An unwrapped memory ends at its end mark; the rest of the block it came in is still
    // on its way and is taken off the line.
    if (endMark && !IsImageWrapped()) bytesLeft_ = 0;
    // A readout that ends inside the header block has nothing on the line to discard or close.
    const bool lastBlock = bytesLeft_ == 0 && p >= kBlockSize;
    // For example, an end mark at 600 in an unwrapped memory is byte 89 of the block at 512, so
    // 167 bytes are still to be read off before any close.
    if (endMark && lastBlock && blockCountdown_ != 0 && !DiscardRestOfBlock())
        return kNoByteReturned;
    // A failed close here returns before the end mark is recorded; with kMarkThenClosed the mark
    // is already stored by then.
    if (lastBlock && blockEnd_ == BlockEnd::kClosedThenMark)
        if (const int code = ReadBlockClose(); code != kDeviceOk) return code;
    if (endMark) {
        // A wrapped memory is read on past its mark, so a second mark can turn up and leaves the
        // oldest sample ambiguous.
        if (image_->GetWrapIndex() != 0) return kMultipleNulls;
        SetImageWrapIndex(p);
    }
    if (lastBlock && blockEnd_ == BlockEnd::kMarkThenClosed) return ReadBlockClose();
    return kDeviceOk;
}

int BlockIO::BeginLaunch(int mode) {
    if (!HeaderCopy()) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = launch_.count;
    AwaitWhenReadyAnswer();
    port_->WaitQuiet(50, 300);
    // Prepared after the waits, so they do not eat into the start delay, which PrepareLaunch by
    // default counts from the current time.
    PrepareLaunch(static_cast<std::int16_t>(mode));
    port_->SetTimeout(kLaunchTimeout);
    return OpenHeaderWrite(static_cast<std::uint8_t>(launch_.count));
}

int BlockIO::LaunchNext() {
    const std::uint8_t* header = HeaderCopy();
    if (!header) return kOutOfMemory;
    if (bytesLeft_ == 0 || bytesLeft_ > launch_.count) return kDeviceOk;
    // With first 193 and count 54, bytesLeft_ 54 picks byte 193 and bytesLeft_ 1 picks byte 246.
    const std::uint8_t byte = header[launch_.first + launch_.count - bytesLeft_];
    if (const int code = SendEchoed(byte); code != kDeviceOk) return code;
    --bytesLeft_;
    return kDeviceOk;
}

}  // namespace pallix
