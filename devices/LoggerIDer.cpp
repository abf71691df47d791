/*
 * Finds out which dialect the device on a port speaks and reads its type and model. Identify opens
 * the port, probes the dialects in an order led by the remembered one, and hands over to the
 * identify step of the first that answers. That step's result is final: a bad reply does not bring
 * the other dialect into play. Once the port is open, Identify leaves through Finish, which closes
 * it.
 */
#include "devices/LoggerIDer.h"

#include <atomic>
#include <bit>
#include <vector>

#include "devices/ClassicDialogue.h"
#include "devices/DeviceKinds.h"
#include "devices/LoggerIO.h"
#include "devices/RS232Port.h"

namespace pallix {

namespace {

// Shared by every LoggerIDer in the process, hence atomic; changed only by a completed
// identification or the reset.
std::atomic<int> rememberedDialect{LoggerIDer::kClassic};

constexpr std::uint32_t kReplyTimeout = 300;

}  // namespace

LoggerIDer::LoggerIDer(std::unique_ptr<IOPort> port)
    : port_(port ? std::move(port) : RS232Port::Create()) {}

LoggerIDer::~LoggerIDer() = default;

LoggerIDer::Dialect LoggerIDer::GetRememberedDialect() {
    return static_cast<Dialect>(rememberedDialect.load());
}

void LoggerIDer::ResetRememberedDialect() { rememberedDialect.store(kClassic); }

void LoggerIDer::SendCommand(std::uint8_t command) { SendClassicCommand(*port_, command); }

int LoggerIDer::Finish(int code) {
    port_->Close();
    return code;
}

// The complement of kIdentify (65) is 190, while kWake is answered with 0x00 instead of 187.
// Silence gives kNoByteReturned only for the first byte; a missing second one counts as
// kInvalidByte.
int LoggerIDer::SendWithReply(std::uint8_t command) {
    port_->WriteByte(command);
    const int r = port_->ReadByte();
    if (r < 0) return kNoByteReturned;
    if (r == command) return port_->ReadByte() == 0xFF ? kLockedInLaunchMode : kInvalidByte;
    const int expected = command == kWake ? 0x00 : 255 - command;
    if (r != expected) return kInvalidByte;
    return port_->ReadByte() == 0xFF ? kDeviceOk : kInvalidByte;
}

int LoggerIDer::ProbeClassic() { return WakeClassic(*port_, ClassicWake::kProbe); }

// The first wake's answer is ignored but counts as a round. Further wakes go out while the device
// echoes them, and too many echoes end the probe with kExtraBytes before any break is sent.
// Otherwise the last wake decides, even when the one before it succeeded.
int LoggerIDer::ProbeAcknowledged() {
    SendWithReply(kWake);
    int rounds = 1;
    for (int round = 0; round < kProbeEchoRounds; ++round) {
        const int r = SendWithReply(kWake);
        if (r == kDeviceOk) return kDeviceOk;
        if (r != kLockedInLaunchMode) break;
        ++rounds;
    }
    if (rounds > kLoopBackEchoes) return kExtraBytes;
    if (SendWithReply(kWake) != kDeviceOk) {
        // A long break resets a device that has lost track of the conversation.
        port_->SendBreak(3000);
        if (!port_->WaitQuiet(100, 300)) return kExtraBytes;
    }
    const int r = SendWithReply(kWake);
    return r == kNoByteReturned ? kLoggerNotFound : r;
}

// type and model are filled on failure too, with zero or with a reply that failed a later check,
// so they count only with code 0.
int LoggerIDer::Identify(int port, std::uint16_t& type, std::uint16_t& model) {
    Identity identity;
    const int code = Identify(port, identity);
    type = identity.type;
    model = identity.model;
    return code;
}

int LoggerIDer::Identify(int port, Identity& identity) {
    identity = Identity{};
    if (port_->Open(port, 8192, 512) != IOPort::kOk) return kPortError;
    if (port_->SetParams(1200, 8, 0, 2) != IOPort::kOk) return Finish(kPortError);
    port_->SetTimeout(kReplyTimeout);

    const std::vector<Dialect> order =
        GetRememberedDialect() == kClassic
            ? std::vector<Dialect>{kClassic, kAcknowledged}
            : std::vector<Dialect>{kAcknowledged, kClassic, kAcknowledged};
    // Both orders end with the acknowledged dialect, so the code returned after the loop comes
    // from its last probe; a failed classic probe leaves no code behind.
    int lastAcknowledged = kLoggerNotFound;
    for (const Dialect dialect : order) {
        if (!port_->WaitQuiet(100, 300)) return Finish(kExtraBytes);
        if (dialect == kClassic) {
            if (ProbeClassic() == kDeviceOk) return IdentifyClassic(identity);
        } else {
            lastAcknowledged = ProbeAcknowledged();
            if (lastAcknowledged == kDeviceOk) return IdentifyAcknowledged(identity);
        }
    }
    return Finish(lastAcknowledged);
}

int LoggerIDer::IdentifyClassic(Identity& identity) {
    ClassicIdentity reply;
    if (const int code = ReadClassicIdentity(*port_, reply); code != kDeviceOk) return Finish(code);
    identity.model = reply.Model();
    identity.type = reply.Type();
    if (!port_->WaitQuiet(100, 300)) return Finish(kExtraBytes);
    rememberedDialect.store(kClassic);
    return Finish(kDeviceOk);
}

int LoggerIDer::IdentifyAcknowledged(Identity& identity) {
    if (const int r = SendWithReply(kIdentify); r != kDeviceOk) return Finish(r);
    const int n = port_->ReadByte();
    if (n < 0) return Finish(kLoggerNotFound);
    // Model, type and flag byte are the least a reply must hold.
    if (n < 3) return Finish(kInvalidByte);
    // The count is a single byte, so n is at most 255 and the reply fits.
    std::uint8_t reply[255];
    for (int i = 0; i < n; ++i) {
        const int byte = port_->ReadByte();
        if (byte < 0) return Finish(kLoggerNotFound);
        reply[i] = static_cast<std::uint8_t>(byte);
    }
    identity.model = reply[0];
    identity.type = reply[1];
    // What the flag byte holds is the family's to say.
    const std::uint8_t flagByte = reply[2];
    // An unknown type still succeeds, with 1 channel and flags 0. For a kind that uses both parts,
    // a flag byte of 0x8B gives 3 channels (low bits 1011) and flags 2.
    if (const DeviceKind* kind = FindDeviceKind(identity.type)) {
        if (kind->identifiesPorts)
            identity.channels =
                static_cast<std::uint16_t>(std::popcount(static_cast<unsigned>(flagByte & 0x0F)));
        if (kind->identifiesFlags) identity.flags = static_cast<std::uint8_t>((flagByte >> 6) & 3);
    }
    if (port_->ReadByte() != 0xFF) return Finish(kInvalidByte);
    if (!port_->WaitQuiet(100, 300)) return Finish(kExtraBytes);
    rememberedDialect.store(kAcknowledged);
    return Finish(kDeviceOk);
}

}  // namespace pallix
