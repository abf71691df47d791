#include "devices/OpticIO.h"

#include <array>
#include <new>

#include "datamodel/LurkitFile.h"
#include "devices/AcknowledgedDialogue.h"

namespace pallix {

namespace {

constexpr std::uint32_t kLaunchTimeout = 1000;
constexpr std::uint32_t kFirstSample = StdLoggerFile::kHeaderSize;  // 247
// The identification reply holds the type code at byte 1, the data sum at byte 4 and the
// end position at bytes 5 and 6.
constexpr int kIdentityBytes = 7;
// More than this waiting for a live reading is a line that talks by itself.
constexpr std::uint32_t kMaxLiveWaiting = 20;
constexpr int kMaxLiveBytes = 11;

}  // namespace

OpticIO::OpticIO(std::unique_ptr<IOPort> port) : ClassicIO(std::move(port)) {}

OpticIO::~OpticIO() = default;

int OpticIO::ReadClosing() { return port_->ReadByte() == kClosing ? kDeviceOk : kInvalidByte; }

int OpticIO::SendWithReply(std::uint8_t command) {
    return SendAckCommand(*port_, command,
                          command == kWake ? AckReply::kWake : AckReply::kComplement);
}

// Unlike a command, a value of 0x44 is acknowledged by its complement like any other.
int OpticIO::SendValue(std::uint8_t value) {
    return SendAckCommand(*port_, value, AckReply::kComplement);
}

int OpticIO::SendEchoed(std::uint8_t byte) { return SendAckEchoed(*port_, byte); }

int OpticIO::Connect() {
    const int code = WakeAndIdentify();
    // Nothing more goes on the wire, but the port is free for the next try.
    if (code != kDeviceOk) ReleasePort();
    return code;
}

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
    return ReadClosing();
}

int OpticIO::GetHeaderBlock() {
    if (!StdImage()) return kOutOfMemory;
    if (const int code = SendWithReply(kBeginLaunch); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kNextBlock); code != kDeviceOk) return code;
    std::array<std::uint8_t, kBlockSize> block{};
    if (const int code = ReadBlock(block.data()); code != kDeviceOk) return code;
    if (const int code = ReadClosing(); code != kDeviceOk) return code;
    return AcceptHeader(block.data());
}

int OpticIO::RequestBlock(std::uint32_t p) {
    // The header block's closing byte went with the header; every later block's is read
    // before the next one is asked for.
    if (p != kBlockSize)
        if (const int code = ReadClosing(); code != kDeviceOk) return code;
    return SendWithReply(kNextBlock);
}

int OpticIO::EndReadout() {
    const int code = ClassicIO::EndReadout();
    // A wrapped memory has overwritten what the logger summed; an unwrapped one must agree.
    // The data are kept either way.
    const StdLoggerFile* image = StdImage();
    if (image && !image->IsWrapped() && dataSum_ != expectedSum_) return kDatafileChecksum;
    return code;
}

int OpticIO::BeginLaunch(int mode) {
    StdLoggerFile* image = StdImage();
    if (!image) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = kLaunchBytes;
    port_->WaitQuiet(50, 300);
    image->PrepareLaunchAt(static_cast<std::int16_t>(mode), Now());
    port_->SetTimeout(kLaunchTimeout);
    if (const int code = SendWithReply(kBeginLaunch); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kBeginHeader); code != kDeviceOk) return code;
    return SendValue(static_cast<std::uint8_t>(kLaunchBytes));
}

int OpticIO::LaunchNext() {
    StdLoggerFile* image = StdImage();
    if (!image) return kOutOfMemory;
    if (bytesLeft_ == 0 || bytesLeft_ > kLaunchBytes) return kDeviceOk;
    if (const int code = SendEchoed(image->GetHeader()[kFirstSample - bytesLeft_]);
        code != kDeviceOk)
        return code;
    --bytesLeft_;
    return kDeviceOk;
}

int OpticIO::EndLaunch() {
    if (const int code = SendWithReply(kFinishLaunch); code != kDeviceOk) return code;
    port_->SetTimeout(kLaunchTimeout);
    const int r = port_->ReadByte();
    const int hook = OnLaunchComplete();
    return r < 0 ? kNotLaunched : hook;
}

int OpticIO::Disconnect() {
    DrainBlock();
    if (!port_->WaitQuiet(500, 1000)) return kExtraBytes;
    // Only a readout that met the end mark knows better than the logger where it is.
    if (const StdLoggerFile* image = StdImage(); image && image->GetWrapIndex() != 0)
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
