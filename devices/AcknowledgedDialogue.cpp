#include "devices/AcknowledgedDialogue.h"

#include <array>

#include "datamodel/DeviceError.h"

namespace pallix {

namespace {

constexpr std::uint8_t kClose = 0xFF;
// A line with more than this waiting is not answering status requests.
constexpr std::uint32_t kMostWaiting = 20;
// Unanswered requests pile up a few records at most; this many bytes are too many.
constexpr std::size_t kMostStatusBytes = 11;

// The echo of what was sent: busy when the closing byte follows, garbage otherwise.
int Echoed(IOPort& port) { return port.ReadByte() == kClose ? kLockedInLaunchMode : kInvalidByte; }

}  // namespace

int SendAckCommand(IOPort& port, std::uint8_t command, AckReply reply) {
    ScopedTimeout timeout(port, kAckReplyTimeout);
    port.WriteByte(command);
    if (reply == AckReply::kNone) return kDeviceOk;
    const int r = port.ReadByte();
    if (r < 0) return kNoByteReturned;
    if (r == command) return Echoed(port);
    switch (reply) {
        case AckReply::kClosing:
            return r == kClose ? kDeviceOk : kInvalidByte;
        case AckReply::kWake:
            if (r != 0x00) return kInvalidByte;
            break;
        case AckReply::kComplement:
            if (r != 255 - command) return kInvalidByte;
            break;
        case AckReply::kNone:
            break;
    }
    return port.ReadByte() == kClose ? kDeviceOk : kInvalidByte;
}

int SendAckValue(IOPort& port, std::uint8_t value) {
    ScopedTimeout timeout(port, kAckReplyTimeout);
    port.WriteByte(value);
    const int r = port.ReadByte();
    if (r == kClose) return kDeviceOk;
    if (r < 0) return kNoByteReturned;
    return r == value ? Echoed(port) : kInvalidByte;
}

int SendAckEchoed(IOPort& port, std::uint8_t byte) {
    ScopedTimeout timeout(port, kAckReplyTimeout);
    port.WriteByte(byte);
    const int r = port.ReadByte();
    if (r < 0) return kNoByteReturned;
    if (r != byte) return kNoEchoByte;
    return port.ReadByte() == kClose ? kDeviceOk : kInvalidByte;
}

bool ReadAckBytes(IOPort& port, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const int byte = port.ReadByte();
        if (byte < 0) return false;
        out[i] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

int TakeAckStatus(IOPort& port, std::uint8_t* record, std::size_t size) {
    const std::uint32_t waiting = port.GetBytesAvailable();
    if (waiting > kMostWaiting) return kExtraBytes;
    if (waiting == 0) return kNoByteReturned;
    std::array<std::uint8_t, kMostStatusBytes> bytes{};
    std::size_t n = 0;
    while (port.GetBytesAvailable() > 0) {
        if (n == bytes.size()) return kExtraBytes;
        const int byte = port.ReadByte();
        if (byte < 0) break;
        bytes[n++] = static_cast<std::uint8_t>(byte);
    }
    // The newest record is the one before the last 0xFF; fewer bytes than a record and
    // its close cannot be one.
    if (n < size + 1 || bytes[n - 1] != kClose) return kInvalidByte;
    for (std::size_t i = 0; i < size; ++i) {
        record[i] = bytes[n - 1 - size + i];
        if (record[i] == 0) return kInvalidByte;
    }
    return kDeviceOk;
}

}  // namespace pallix
