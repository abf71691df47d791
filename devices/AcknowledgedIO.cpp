#include "devices/AcknowledgedIO.h"

#include <cstring>
#include <new>

#include "devices/AcknowledgedDialogue.h"

namespace pallix {

namespace {

constexpr std::uint32_t kLaunchTimeout = 1000;
constexpr std::uint8_t kClose = 0xFF;
// Identification bytes: model code, type code, then whatever the model adds.
constexpr int kLeastIdentity = 2;

}  // namespace

AcknowledgedIO::AcknowledgedIO(std::unique_ptr<IOPort> port, const Family& family)
    : LoggerIO(std::move(port)), family_(family) {}

AcknowledgedIO::~AcknowledgedIO() = default;

int AcknowledgedIO::SendByRule(std::uint8_t command, std::span<const LetterRule> rules) {
    for (const LetterRule& rule : rules)
        if (rule.letter == command) return SendAckCommand(*port_, command, rule.reply);
    port_->WriteByte(command);
    return kInvalidCommand;
}

int AcknowledgedIO::SendValue(std::uint8_t value) { return SendAckValue(*port_, value); }

int AcknowledgedIO::SendEchoed(std::uint8_t byte) { return SendAckEchoed(*port_, byte); }

int AcknowledgedIO::Connect() {
    int code = WakeAndIdentify();
    if (code == kDeviceOk) code = AfterIdentity();
    // Nothing more goes on the wire, but the port is free for the next try.
    if (code != kDeviceOk) ReleasePort();
    return code;
}

int AcknowledgedIO::WakeAndIdentify() {
    IOPort& port = *port_;
    blockOnWire_ = false;
    if (const int code = OpenAckLine(port, portNumber_); code != kDeviceOk) return code;

    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kIdentify); code != kDeviceOk) return code;
    std::array<std::uint8_t, 255> identity{};
    const int n = ReadAckIdentity(port, identity);
    if (n < 0) return kLoggerNotFound;
    // Too short to name a model and a type.
    if (n < kLeastIdentity) return kInvalidByte;
    modelCode_ = identity[0];
    typeCode_ = identity[1];

    image_.reset();
    try {
        image_ = MakeImage(typeCode_);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (!image_) return kUnsupportedModel;
    if (modelCode_ < family_.firstModel) return kVersionNotSupported;
    return port.ReadByte() == kClose ? kDeviceOk : kInvalidByte;
}

int AcknowledgedIO::GetHeaderBlock() {
    std::uint8_t* header = HeaderCopy();
    if (!header) return kOutOfMemory;
    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kNextBlock); code != kDeviceOk) return code;
    // Every reply is read under the dialect's timeout, whatever a status poll left set.
    ScopedTimeout timeout(*port_, kAckReplyTimeout);
    std::array<std::uint8_t, kBlockSize> block{};
    if (!ReadAckBytes(*port_, block.data(), block.size())) return kNoByteReturned;
    if (port_->ReadByte() != kClose) return kInvalidByte;
    std::memcpy(header, block.data(), block.size());
    if (block[7] != typeCode_) return kModelChanged;
    if (!HeaderChecksumMatches()) return kHeaderChecksum;
    return AcceptHeader();
}

int AcknowledgedIO::BeginReadout() {
    if (!HeaderCopy()) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = image_->GetMemorySize();
    blockCountdown_ = kBlockSize;
    blockOnWire_ = false;
    if (image_->AllocateImage() != 0) return kOutOfMemory;
    image_->SetImageLength(0);
    SetImageWrapIndex(0);
    port_->SetTimeout(kAckReplyTimeout);
    return kDeviceOk;
}

int AcknowledgedIO::ReadoutNext() { return MoveByte(true); }

int AcknowledgedIO::ReadoutNextRaw() { return MoveByte(false); }

int AcknowledgedIO::ReadBlockClose() {
    blockOnWire_ = false;
    return port_->ReadByte() == kClose ? kDeviceOk : kInvalidByte;
}

bool AcknowledgedIO::DiscardRestOfBlock() {
    for (; blockCountdown_ > 0; --blockCountdown_)
        if (port_->ReadByte() < 0) return false;
    return true;
}

int AcknowledgedIO::StartNextBlock(std::uint32_t p) {
    // The header block's close was taken with the header.
    if (p != kBlockSize) {
        if (const int code = ReadBlockClose(); code != kDeviceOk) return code;
    }
    if (const int code = CheckBlock(); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kNextBlock); code != kDeviceOk) return code;
    blockCountdown_ = kBlockSize;
    blockOnWire_ = true;
    return kDeviceOk;
}

int AcknowledgedIO::MoveByte(bool applyEndRules) {
    const std::uint8_t* header = HeaderCopy();
    if (!header || image_->GetImage().size() < bytesTotal_) return kOutOfMemory;
    if (bytesLeft_ == 0) return kDeviceOk;
    const std::uint32_t p = bytesTotal_ - bytesLeft_;
    std::uint8_t byte;
    if (p < kBlockSize) {
        // The first block came with the header; no wire traffic for it.
        byte = header[p];
    } else {
        if (blockCountdown_ == 0) {
            if (const int code = StartNextBlock(p); code != kDeviceOk) return code;
        }
        const int r = port_->ReadByte();
        if (r < 0) return kNoByteReturned;
        byte = static_cast<std::uint8_t>(r);
    }
    image_->GetImage()[p] = byte;
    TakeByte(byte);
    --bytesLeft_;
    --blockCountdown_;
    image_->SetImageLength(p + 1);

    if (applyEndRules && IsEndMark(p, byte)) {
        // An unwrapped memory ends here; the rest of the block it came in is still on its
        // way and is taken off the line.
        if (!IsImageWrapped()) bytesLeft_ = 0;
        if (bytesLeft_ == 0 && blockCountdown_ != 0 && p >= kBlockSize && !DiscardRestOfBlock())
            return kNoByteReturned;
        if (image_->GetWrapIndex() != 0) return kMultipleNulls;
        SetImageWrapIndex(p);
    }
    if (bytesLeft_ == 0 && p >= kBlockSize) return ReadBlockClose();
    return kDeviceOk;
}

int AcknowledgedIO::BeginLaunch(int mode) {
    if (!HeaderCopy()) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = family_.launchBytes;
    port_->WaitQuiet(50, 300);
    PrepareImageLaunch(static_cast<std::int16_t>(mode), Now());
    // A readout reads the launch time against the daylight state at the start, so it is
    // stored that way, also for a start on the other side of a daylight-saving change.
    const platform::CalTime start = image_->GetLaunchTime();
    image_->AdjustTimeBase(start);
    SetImageLaunchTime(start);
    port_->SetTimeout(kLaunchTimeout);
    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kBeginHeader); code != kDeviceOk) return code;
    return SendValue(static_cast<std::uint8_t>(family_.launchBytes));
}

int AcknowledgedIO::LaunchNext() {
    const std::uint8_t* header = HeaderCopy();
    if (!header) return kOutOfMemory;
    const std::uint32_t count = family_.launchBytes;
    if (bytesLeft_ == 0 || bytesLeft_ > count) return kDeviceOk;
    const std::uint8_t byte = header[family_.firstLaunchByte + count - bytesLeft_];
    if (const int code = SendEchoed(byte); code != kDeviceOk) return code;
    --bytesLeft_;
    return kDeviceOk;
}

int AcknowledgedIO::EndLaunch() {
    if (const int code = SendWithReply(kFinishLaunch); code != kDeviceOk) return code;
    return OnLaunchComplete();
}

int AcknowledgedIO::Disconnect() {
    // A readout stopped inside a block (a cancel between bytes) leaves the rest of that
    // block and its close on their way; they are taken off the line so the logger can be
    // told to sleep.
    if (blockOnWire_) {
        if (DiscardRestOfBlock()) port_->ReadByte();
        blockOnWire_ = false;
    }
    if (!port_->WaitQuiet(500, 1000)) return kExtraBytes;
    return SendWithReply(kSleep);
}

int AcknowledgedIO::Settle() {
    port_->WaitQuiet(100, 100);
    return kDeviceOk;
}

int AcknowledgedIO::PollStatus(std::uint8_t* record, std::size_t size) {
    port_->SetTimeout(0);
    const int code = TakeAckStatus(*port_, record, size);
    if (code == kNoByteReturned) {
        // Nothing yet: ask, and look again at the next poll.
        if (const int sent = SendWithReply(kStatus); sent != kDeviceOk) return sent;
        return kNoByteReturned;
    }
    if (code != kDeviceOk) return code;
    return SendWithReply(kStatus);
}

}  // namespace pallix
