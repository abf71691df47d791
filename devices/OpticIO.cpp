#include "devices/OpticIO.h"

#include <array>
#include <new>

#include "datamodel/LurkitFile.h"
#include "devices/AcknowledgedDialogue.h"

namespace pallix {

namespace {

constexpr std::uint32_t kFirstSample = StdLoggerFile::kHeaderSize;  // 247
// The identification reply holds the type code at byte 1, the data sum at byte 4 and the
// end position at bytes 5 and 6.
constexpr int kIdentityBytes = 7;
// More than this waiting for a live reading is a line that talks by itself.
constexpr std::uint32_t kMaxLiveWaiting = 20;
constexpr int kMaxLiveBytes = 11;

}  // namespace

OpticIO::OpticIO(std::unique_ptr<IOPort> port)
    : ClassicIO(std::move(port), BlockEnd::kClosedThenMark) {}

OpticIO::~OpticIO() = default;

int OpticIO::SendWithReply(std::uint8_t command) {
    return SendAckCommand(*port_, command,
                          command == kWake ? AckReply::kWake : AckReply::kComplement);
}

// Unlike a command, a value of 0x44 is acknowledged by its complement like any other.
int OpticIO::SendValue(std::uint8_t value) {
    return SendAckCommand(*port_, value, AckReply::kComplement);
}

int OpticIO::SendEchoed(std::uint8_t byte) { return SendAckEchoed(*port_, byte); }

int OpticIO::WakeAndIdentify() {
    IOPort& port = *port_;
    if (const int code = OpenAckLine(port, portNumber_); code != kDeviceOk) return code;

    // A sleeping optical interface hears nothing until a long break wakes it.
    if (SendWithReply(kWake) != kDeviceOk) {
        port.SendBreak(kWakeBreakMs);
        if (!port.WaitQuiet(100, 300)) return kExtraBytes;
    }
    int code = SendWithReply(kWake);
    for (int busy = 1; code == kLockedInLaunchMode; ++busy) {
        if (busy >= kBusyAnswers) return kExtraBytes;
        code = SendWithReply(kWake);
    }
    if (code == kNoByteReturned) return kLoggerNotFound;
    if (code != kDeviceOk) return code;

    if (const int r = SendWithReply(kIdentify); r != kDeviceOk) return r;
    const int n = port.ReadByte();
    if (n < 0) return kLoggerNotFound;
    if (n < kIdentityBytes) return kInvalidByte;
    std::array<std::uint8_t, 255> reply{};
    if (!ReadAckBytes(port, reply.data(), static_cast<std::size_t>(n))) return kLoggerNotFound;
    typeCode_ = reply[1];
    expectedSum_ = reply[4];
    endPosition_ = static_cast<std::uint16_t>(reply[5] << 8 | reply[6]);

    dataSum_ = 0;
    image_.reset();
    if (typeCode_ != 3 && typeCode_ != 5) return kUnsupportedModel;
    try {
        image_ = std::make_unique<LurkitFile>();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return port.ReadByte() == kClosing ? kDeviceOk : kInvalidByte;
}

int OpticIO::GetHeaderBlock() {
    if (!HeaderCopy()) return kOutOfMemory;
    if (const int code = SendWithReply(kBeginLaunch); code != kDeviceOk) return code;
    if (const int code = RequestBlock(0); code != kDeviceOk) return code;
    return ReadHeaderBlock();
}

int OpticIO::RequestBlock(std::uint32_t) { return SendWithReply(kNextBlock); }

void OpticIO::TakeByte(std::uint32_t p, std::uint8_t byte) {
    if (p >= kFirstSample) dataSum_ = (dataSum_ + byte) % 256;
}

int OpticIO::EndReadout() {
    const int code = ClassicIO::EndReadout();
    // A wrapped memory has overwritten what the logger summed; an unwrapped one must agree.
    // The data are kept either way.
    const StdLoggerFile* image = FamilyImage();
    if (image && !image->IsWrapped() && dataSum_ != expectedSum_) return kDatafileChecksum;
    return code;
}

int OpticIO::OpenHeaderWrite(std::uint8_t count) {
    if (const int code = SendWithReply(kBeginLaunch); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kBeginHeader); code != kDeviceOk) return code;
    return SendValue(count);
}

int OpticIO::EndLaunch() {
    if (const int code = SendWithReply(kFinishLaunch); code != kDeviceOk) return code;
    return AwaitLaunched(kLaunchTimeout);
}

int OpticIO::Disconnect() {
    // The rest of a block stopped inside is taken off the line; its close goes with the
    // quiet pause.
    TakeRestOfBlock();
    if (!port_->WaitQuiet(500, 1000)) return kExtraBytes;
    // Only a readout that met the end mark knows better than the logger where it is.
    if (const StdLoggerFile* image = FamilyImage(); image && image->GetWrapIndex() != 0)
        endPosition_ = static_cast<std::uint16_t>(image->GetWrapIndex());
    if (const int code = SendWithReply(kEndPosition); code != kDeviceOk) return code;
    if (const int code = SendValue(static_cast<std::uint8_t>(endPosition_ >> 8)); code != kDeviceOk)
        return code;
    if (const int code = SendValue(static_cast<std::uint8_t>(endPosition_ & 0xFF));
        code != kDeviceOk)
        return code;
    return SendWithReply(kSleep);
}

int OpticIO::ReadLive(std::uint8_t& reading) {
    reading = 0;
    port_->SetTimeout(0);
    const std::uint32_t waiting = port_->GetBytesAvailable();
    if (waiting > kMaxLiveWaiting) return kExtraBytes;
    if (waiting == 0) {
        if (const int code = SendWithReply(kLiveReading); code != kDeviceOk) return code;
        return kNoByteReturned;
    }
    std::array<std::uint8_t, kMaxLiveBytes> bytes{};
    int n = 0;
    while (port_->GetBytesAvailable() > 0) {
        if (n == kMaxLiveBytes) return kExtraBytes;
        const int byte = port_->ReadByte();
        if (byte < 0) break;
        bytes[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(byte);
    }
    // The reading (never 0), then 0x00 and the closing byte.
    if (n < 3) return kInvalidByte;
    const std::uint8_t value = bytes[static_cast<std::size_t>(n - 3)];
    if (value == 0 || bytes[static_cast<std::size_t>(n - 2)] != 0x00 ||
        bytes[static_cast<std::size_t>(n - 1)] != kClosing)
        return kInvalidByte;
    reading = value;
    return SendWithReply(kLiveReading);
}

}  // namespace pallix
