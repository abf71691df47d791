#include "devices/TimeStampIO.h"

#include <array>
#include <cstring>
#include <new>

#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "devices/AcknowledgedDialogue.h"

namespace pallix {

namespace {

constexpr std::uint32_t kLaunchTimeout = 1000;
constexpr std::uint8_t kClose = 0xFF;
constexpr std::uint32_t kFirstRecord = TimeStampFile::kHeaderSize;  // 160
// Identification bytes: model code, type code, then whatever the model adds.
constexpr int kLeastIdentity = 2;
constexpr std::uint16_t kFirstModel = 2;

}  // namespace

TimeStampIO::TimeStampIO(std::unique_ptr<IOPort> port) : LoggerIO(std::move(port)) {}

TimeStampIO::~TimeStampIO() = default;

int TimeStampIO::SendWithReply(std::uint8_t command) {
    AckReply reply;
    switch (command) {
        case kStatus:
        case kNextBlock:
        case kReadoutPassed:
            reply = AckReply::kNone;
            break;
        case kWake:
            reply = AckReply::kWake;
            break;
        case kIdentify:
            reply = AckReply::kComplement;
            break;
        case kBeginHeader:
        case kFinishLaunch:
        case kSleep:
            reply = AckReply::kClosing;
            break;
        default:
            port_->WriteByte(command);
            return kInvalidCommand;
    }
    return SendAckCommand(*port_, command, reply);
}

int TimeStampIO::SendValue(std::uint8_t value) { return SendAckValue(*port_, value); }

int TimeStampIO::SendEchoed(std::uint8_t byte) { return SendAckEchoed(*port_, byte); }

int TimeStampIO::Connect() {
    const int code = WakeAndIdentify();
    // Nothing more goes on the wire, but the port is free for the next try.
    if (code != kDeviceOk) ReleasePort();
    return code;
}

int TimeStampIO::WakeAndIdentify() {
    IOPort& port = *port_;
    blockOnWire_ = false;
    if (port.Open(portNumber_, 8192, 512) != IOPort::kOk) return kPortError;
    if (port.SetParams(1200, 8, 0, 2) != IOPort::kOk) return kPortError;
    port.SetTimeout(kAckReplyTimeout);
    if (!port.WaitQuiet(100, 300)) return kExtraBytes;

    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kIdentify); code != kDeviceOk) return code;
    const int n = port.ReadByte();
    if (n < 0) return kLoggerNotFound;
    std::array<std::uint8_t, 255> identity{};
    if (!ReadAckBytes(port, identity.data(), static_cast<std::size_t>(n))) return kLoggerNotFound;
    if (n < kLeastIdentity) return kInvalidByte;
    modelCode_ = identity[0];
    typeCode_ = identity[1];

    image_.reset();
    try {
        if (typeCode_ == TimeStampFile::kStateType)
            image_ = std::make_unique<TimeStampStateFile>();
        else if (typeCode_ == TimeStampFile::kEventType)
            image_ = std::make_unique<TimeStampEventFile>();
        else
            return kUnsupportedModel;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (modelCode_ < kFirstModel) return kVersionNotSupported;
    return port.ReadByte() == kClose ? kDeviceOk : kInvalidByte;
}

int TimeStampIO::GetHeaderBlock() {
    TimeStampFile* image = StampImage();
    if (!image) return kOutOfMemory;
    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kNextBlock); code != kDeviceOk) return code;
    // Every reply is read under the dialect's timeout, whatever a status poll left set.
    ScopedTimeout timeout(*port_, kAckReplyTimeout);
    std::array<std::uint8_t, kBlockSize> block{};
    if (!ReadAckBytes(*port_, block.data(), block.size())) return kNoByteReturned;
    if (port_->ReadByte() != kClose) return kInvalidByte;
    std::memcpy(image->GetHeader(), block.data(), block.size());
    if (block[7] != typeCode_) return kModelChanged;
    if (image->GetStoredChecksum() != static_cast<std::uint16_t>(image->ComputeChecksum()))
        return kHeaderChecksum;
    if (block[5] < kFirstModel) return kVersionNotSupported;
    return image->BuildTables();
}

int TimeStampIO::BeginReadout() {
    TimeStampFile* image = StampImage();
    if (!image) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = image->GetMemorySize();
    blockCountdown_ = kBlockSize;
    blockOnWire_ = false;
    if (image->AllocateImage() != 0) return kOutOfMemory;
    image->SetImageLength(0);
    image->SetWrapIndex(0);
    port_->SetTimeout(kAckReplyTimeout);
    return kDeviceOk;
}

int TimeStampIO::ReadoutNext() { return MoveByte(true); }

int TimeStampIO::ReadoutNextRaw() { return MoveByte(false); }

int TimeStampIO::ReadBlockClose() {
    blockOnWire_ = false;
    return port_->ReadByte() == kClose ? kDeviceOk : kInvalidByte;
}

int TimeStampIO::MoveByte(bool applyEndRules) {
    TimeStampFile* image = StampImage();
    if (!image || image->GetImage().size() < bytesTotal_) return kOutOfMemory;
    if (bytesLeft_ == 0) return kDeviceOk;
    const std::uint32_t p = bytesTotal_ - bytesLeft_;
    std::uint8_t byte;
    if (p < kBlockSize) {
        // The first block came with the header; no wire traffic for it.
        byte = image->GetHeader()[p];
    } else {
        if (blockCountdown_ == 0) {
            // The header block's close was taken with the header.
            if (p != kBlockSize) {
                if (const int code = ReadBlockClose(); code != kDeviceOk) return code;
            }
            if (const int code = SendWithReply(kNextBlock); code != kDeviceOk) return code;
            blockCountdown_ = kBlockSize;
            blockOnWire_ = true;
        }
        const int r = port_->ReadByte();
        if (r < 0) return kNoByteReturned;
        byte = static_cast<std::uint8_t>(r);
    }
    image->GetImage()[p] = byte;
    --bytesLeft_;
    --blockCountdown_;
    image->SetImageLength(p + 1);

    if (applyEndRules && p >= kFirstRecord && p % TimeStampFile::kRecordSize == 0 && byte < 0x80) {
        // The end mark: an unwrapped memory ends here; the rest of the block it came in
        // is still on its way and is taken off the line.
        if (!image->IsWrapped()) bytesLeft_ = 0;
        if (bytesLeft_ == 0 && blockCountdown_ != 0 && p >= kBlockSize) {
            for (; blockCountdown_ > 0; --blockCountdown_)
                if (port_->ReadByte() < 0) return kNoByteReturned;
        }
        if (image->GetWrapIndex() != 0) return kMultipleNulls;
        image->SetWrapIndex(p);
    }
    if (bytesLeft_ == 0 && p >= kBlockSize) return ReadBlockClose();
    return kDeviceOk;
}

bool TimeStampIO::InTimeOrder(const TimeStampFile& image) const {
    const std::uint32_t count = image.GetSampleCount();
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint64_t before = image.GetSampleRelTime(i - 1);
        const std::uint64_t t = image.GetSampleRelTime(i);
        // The last record may repeat the time of the one before it.
        if (t < before || (t == before && i + 1 < count)) return false;
    }
    return true;
}

int TimeStampIO::EndReadout() {
    TimeStampFile* image = StampImage();
    if (!image) {
        Disconnect();
        return kOutOfMemory;
    }
    // A wrapped memory without its end mark has no oldest record to start from.
    const bool whole = !image->IsWrapped() || image->GetWrapIndex() != 0;
    if (whole) image->ComputeSkippedSamples();
    if (!whole || !InTimeOrder(*image)) {
        Disconnect();
        return kDatafileCorrupt;
    }
    SendWithReply(kReadoutPassed);
    return Disconnect();
}

int TimeStampIO::BeginLaunch(int mode) {
    TimeStampFile* image = StampImage();
    if (!image) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = kLaunchBytes;
    port_->WaitQuiet(50, 300);
    image->PrepareLaunchAt(static_cast<std::int16_t>(mode), now_ ? now_() : platform::TimeNow());
    // A readout reads the launch time against the daylight state at the start, so it is
    // stored that way, also for a start on the other side of a daylight-saving change.
    const platform::CalTime start = image->GetLaunchTime();
    image->AdjustTimeBase(start);
    image->SetLaunchTime(start);
    port_->SetTimeout(kLaunchTimeout);
    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kBeginHeader); code != kDeviceOk) return code;
    return SendValue(static_cast<std::uint8_t>(kLaunchBytes));
}

int TimeStampIO::LaunchNext() {
    TimeStampFile* image = StampImage();
    if (!image) return kOutOfMemory;
    if (bytesLeft_ == 0 || bytesLeft_ > kLaunchBytes) return kDeviceOk;
    const std::uint8_t byte = image->GetHeader()[kFirstLaunchByte + kLaunchBytes - bytesLeft_];
    if (const int code = SendEchoed(byte); code != kDeviceOk) return code;
    --bytesLeft_;
    return kDeviceOk;
}

int TimeStampIO::EndLaunch() {
    if (const int code = SendWithReply(kFinishLaunch); code != kDeviceOk) return code;
    return OnLaunchComplete();
}

int TimeStampIO::Disconnect() {
    // A readout stopped inside a block (a cancel between bytes) leaves the rest of that
    // block and its close on their way; they are taken off the line so the logger can be
    // told to sleep.
    if (blockOnWire_) {
        bool flowing = true;
        for (; flowing && blockCountdown_ > 0; --blockCountdown_) flowing = port_->ReadByte() >= 0;
        if (flowing) port_->ReadByte();
        blockOnWire_ = false;
    }
    if (!port_->WaitQuiet(500, 1000)) return kExtraBytes;
    return SendWithReply(kSleep);
}

int TimeStampIO::GetStatus(bool& input, bool& battery) {
    input = battery = false;
    port_->SetTimeout(0);
    std::uint8_t status = 0;
    const int code = TakeAckStatus(*port_, &status, 1);
    if (code == kNoByteReturned) {
        // Nothing yet: ask, and look again at the next poll.
        if (const int sent = SendWithReply(kStatus); sent != kDeviceOk) return sent;
        return kNoByteReturned;
    }
    if (code != kDeviceOk) return code;
    input = (status & kInputBit) != 0;
    battery = (status & kBatteryBit) != 0;
    return SendWithReply(kStatus);
}

int TimeStampIO::Settle() {
    port_->WaitQuiet(100, 100);
    return kDeviceOk;
}

}  // namespace pallix
