#include "devices/AcknowledgedDialogue.h"

#include <array>
#include <iterator>

#include "datamodel/DeviceError.h"

namespace pallix {

namespace {

constexpr std::uint8_t kClose = 0xFF;
// A line with more than this waiting is not answering status requests.
constexpr std::uint32_t kMostWaiting = 20;
// Unanswered requests pile up a few records at most; this many bytes are too many.
constexpr std::size_t kMostStatusBytes = 11;
constexpr std::uint8_t kWake = 'D';
constexpr std::uint8_t kIdentify = 'A';
constexpr std::uint8_t kSwitchSpeed = 'I';
constexpr std::uint8_t kLineTest = 'M';
// Codes above the highest speed are tried too, and refused as not offered.
constexpr int kHighestSpeedCode = 7;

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

int OpenAckLine(IOPort& port, int number) {
    if (port.Open(number, 8192, 512) != IOPort::kOk) return kPortError;
    if (SetAckLineSpeed(port, kAckSpeeds[0]) != kDeviceOk) return kPortError;
    port.SetTimeout(kAckReplyTimeout);
    return port.WaitQuiet(100, 300) ? kDeviceOk : kExtraBytes;
}

int AskAckIdentity(IOPort& port, const std::function<int(std::uint8_t)>& command,
                   AckIdentity& identity) {
    identity = AckIdentity{};
    if (const int code = command(kWake); code != kDeviceOk) return code;
    if (const int code = command(kIdentify); code != kDeviceOk) return code;
    const int n = port.ReadByte();
    if (n < 0) return kLoggerNotFound;
    if (!ReadAckBytes(port, identity.bytes.data(), static_cast<std::size_t>(n)))
        return kLoggerNotFound;
    identity.count = n;
    return kDeviceOk;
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

int SetAckLineSpeed(IOPort& port, std::uint32_t baud) {
    return port.SetParams(baud, 8, 0, 2) == IOPort::kOk ? kDeviceOk : kPortError;
}

int TryAckSpeed(IOPort& port, const AckSenders& send, std::uint8_t mask, int code,
                bool testSlowest) {
    if (code < 0 || code >= static_cast<int>(std::size(kAckSpeeds)) || !((mask >> code) & 1))
        return kUnsupportedModel;
    if (const int r = SetAckLineSpeed(port, kAckSpeeds[0]); r != kDeviceOk) return r;
    send.command(kWake);
    if (!port.WaitQuiet(100, 300)) return kExtraBytes;
    if (const int r = send.command(kSwitchSpeed); r != kDeviceOk) return r;
    if (const int r = send.echoed(static_cast<std::uint8_t>(code)); r != kDeviceOk) return r;

    // From here the far end listens at the new speed: a port that cannot follow, or a line
    // that does not go quiet, is no speed in use, and the next lower code is tried.
    if (const int r = SetAckLineSpeed(port, kAckSpeeds[code]); r != kDeviceOk) return r;
    if (!port.WaitQuiet(100, 300)) return kExtraBytes;
    if (const int r = send.command(kWake); r != kDeviceOk) return r;
    if (code == 0 && !testSlowest) return kDeviceOk;
    for (int value = 0; value <= 0xFF; ++value) {
        if (const int r = send.command(kLineTest); r != kDeviceOk) return r;
        if (const int r = send.echoed(static_cast<std::uint8_t>(value)); r != kDeviceOk) return r;
    }
    return kDeviceOk;
}

int NegotiateAckSpeed(IOPort& port, const std::function<int(int code)>& trySpeed) {
    port.SetTimeout(kAckReplyTimeout);
    for (int code = kHighestSpeedCode; code >= 0; --code)
        if (trySpeed(code) == kDeviceOk) return kDeviceOk;
    return SetAckLineSpeed(port, kAckSpeeds[0]);
}

}  // namespace pallix
