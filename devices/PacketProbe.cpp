/*
 * Opens a serial port and asks whatever is behind it to identify itself, first over the cable link
 * and then, if allowed, over the infrared one. Detection opens the port, lets the finder install a
 * link and collect the identity bytes, then judges the family in them. Both sides share the
 * process's current link, so a link must be installed before the first Send.
 */
#include "devices/PacketProbe.h"

#include <array>
#include <memory>
#include <vector>

#include "devices/QPacket.h"
#include "devices/RS232Port.h"

namespace pallix {

namespace {

constexpr std::uint32_t kCableBaud = 38400;
constexpr std::uint32_t kInfraredBaud = 57600;
constexpr std::uint8_t kIdentify = 'A';
constexpr std::uint8_t kSecondCommand = '@';
// Byte 0 of the identification counts the bytes after it.
constexpr std::uint8_t kLeastIdentity = 4;

int Send(IOPort& port, std::uint8_t command, std::size_t& replyLength,
         std::span<std::uint8_t> reply) {
    return QPacket::GetCurrent()->Transact(port, command, 0, nullptr, replyLength, reply);
}

int CheckIdentity(std::span<const std::uint8_t> reply, std::uint16_t& type) {
    // Two bytes must be present before reply[1] is read; a count byte of 3 is refused even if more
    // bytes follow.
    if (reply.size() < 2 || reply[0] < kLeastIdentity) return kLinkResponseInvalid;
    // Stored before the comparison, so the caller learns the family even with
    // kUnsupportedDataFormat.
    type = reply[1];
    return type == kTaggedLoggerType ? kDeviceOk : kUnsupportedDataFormat;
}

}  // namespace

int FindPacketLogger(IOPort& port, bool infraredAllowed, std::vector<std::uint8_t>& identity) {
    identity.clear();
    if (port.SetParams(kCableBaud, 8, 0, 2) != IOPort::kOk) return kLinkCannotConfigurePort;
    port.SetTimeout(0);

    std::array<std::uint8_t, QPacket::kReceiveLimit> reply;
    std::size_t length = 0;
    QPacket::MakeCurrent(std::make_unique<QSER>());
    int code = Send(port, kIdentify, length, reply);
    if (code != kDeviceOk && infraredAllowed) {
        auto owned = std::make_unique<QIR>();
        // Taken before the move; only ownership changes hands, so the reference stays valid.
        QIR& infrared = *owned;
        QPacket::MakeCurrent(std::move(owned));
        code = infrared.SelectAdapterSpeed(port, kInfraredBaud);
        // The first failure skips the remaining sends, and on success reply holds the answer to
        // kIdentify, the last one sent.
        for (const std::uint8_t command : {QIR::kStartSession, kSecondCommand, kIdentify})
            if (code == kDeviceOk) code = Send(port, command, length, reply);
        if (code != kDeviceOk) QPacket::MakeCurrent(std::make_unique<QSER>());
    }
    if (code == kDeviceOk) identity.assign(reply.begin(), reply.begin() + length);
    return code;
}

int DetectPacketLogger(int port, std::uint16_t& type, bool infraredAllowed) {
    type = 0;
    const std::unique_ptr<IOPort> line = RS232Port::Create();
    if (line->Open(port, 8192, QPacket::kReceiveLimit) != IOPort::kOk) return kLinkCannotOpenPort;
    std::vector<std::uint8_t> identity;
    int code = FindPacketLogger(*line, infraredAllowed, identity);
    if (code == kDeviceOk) code = CheckIdentity(identity, type);
    // A port whose settings were refused is closed already.
    if (line->IsOpen()) line->Close();
    return code;
}

}  // namespace pallix
