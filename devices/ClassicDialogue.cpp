#include "devices/ClassicDialogue.h"

#include "datamodel/DeviceError.h"

namespace pallix {

namespace {

constexpr int kConnectEchoRounds = 60;
// A sleeping logger hears this many wake-up bytes in all before it is asked.
constexpr int kWakeBytes = 20;
// Past this many echoes the probe has woken the logger already.
constexpr int kProbeFillerEchoes = 5;

}  // namespace

void SendClassicCommand(IOPort& port, std::uint8_t command) {
    port.WriteByte(command);
    port.Sleep(kClassicCommandPause);
}

int WakeClassic(IOPort& port, ClassicWake style) {
    const bool probe = style == ClassicWake::kProbe;

    // A logger locked in launch mode echoes every wake-up byte; a sleeping one needs a
    // string of them before it answers.
    int echoes = 1;
    if (probe) SendClassicCommand(port, kClassicWake);
    for (int round = 0; round < (probe ? kProbeEchoRounds : kConnectEchoRounds); ++round) {
        if (probe) {
            SendClassicCommand(port, kClassicWake);
            if (port.ReadByte() != kClassicWake) break;
        } else {
            port.WriteByte(kClassicWake);
            if (port.ReadByte() != kClassicWake) break;
            port.Sleep(kClassicCommandPause);
        }
        ++echoes;
    }
    if (probe) {
        if (echoes > kLoopBackEchoes) return kExtraBytes;
        port.Sleep(kClassicCommandPause);
        if (echoes <= kProbeFillerEchoes)
            for (int k = echoes; k < kWakeBytes; ++k) SendClassicCommand(port, kClassicWake);
    } else {
        for (; echoes < kWakeBytes; ++echoes) SendClassicCommand(port, kClassicWake);
    }
    if (!port.WaitQuiet(50, 300)) return kExtraBytes;

    SendClassicCommand(port, kClassicWake);
    const int first = port.ReadByte();
    if (probe) {
        port.Sleep(kClassicCommandPause);
        if (port.GetBytesAvailable() > 0) return kExtraBytes;
    }
    if (first != 0x00 && first != kClassicWake) return first < 0 ? kLoggerNotFound : kInvalidByte;

    // Asked again, an awake logger answers 0 once more and a locked one echoes again.
    if (probe) {
        SendClassicCommand(port, kClassicWake);
    } else {
        if (!port.WaitQuiet(50, 300)) return kExtraBytes;
        port.WriteByte(kClassicWake);
    }
    const int second = port.ReadByte();
    if (first == 0x00) return second == 0x00 ? kDeviceOk : kInvalidByte;
    return second == kClassicWake ? kLockedInLaunchMode : kInvalidByte;
}

int ReadClassicIdentity(IOPort& port, ClassicIdentity& identity) {
    identity = ClassicIdentity{};
    port.Sleep(kClassicCommandPause);
    SendClassicCommand(port, kClassicIdentify);
    const int n = port.ReadByte();
    if (n < 0) return kLoggerNotFound;
    if (n < 4 || n > static_cast<int>(identity.bytes.size())) return kInvalidByte;
    for (int i = 0; i < n; ++i) {
        const int byte = port.ReadByte();
        if (byte < 0) return kLoggerNotFound;
        identity.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(byte);
    }
    identity.count = n;
    return kDeviceOk;
}

}  // namespace pallix
