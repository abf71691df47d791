// Feeds arbitrary bytes to Cressel's packet link as what a logger sent: the receive
// decoder takes them in chunks, the reply check classifies every frame that ends, and each
// command of the session accepts or refuses the frame and decodes what it accepted. No
// check or decoding may read past the frame.
//
// The first input byte gives the chunk size. The second steers: bit 0 gives each frame a
// good check, bit 1 makes it answer the command offered (sequence and echo), so that the
// commands' decoding sees the frame's payload. The rest is what came in on the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "applets/cressel/LoggerFunctions.h"
#include "devices/QPacket.h"

using namespace pallix;
using namespace pallix::applets;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A session whose transactions are answered by one received frame instead of a line.
class FrameSession : public CresselSession {
  public:
    FrameSession(const std::string& frame, bool repairCheck, bool answerCommand)
        : frame_(frame), repairCheck_(repairCheck), answerCommand_(answerCommand) {}

    bool Transact(const std::string& command, std::uint32_t, int, std::uint32_t) override {
        NextSequence();
        FLastReply.clear();
        FLastFrame = BuildPacket(command, FSequence);
        std::string reply = frame_;
        if (answerCommand_ && reply.size() >= 7) {
            reply[5] = static_cast<char>(FSequence | (reply[5] & 0x0F));
            reply[6] = static_cast<char>(~command[0]);
        }
        if (repairCheck_ && reply.size() >= 4) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply.data());
            const auto fcs =
                static_cast<std::uint16_t>(~QPacket::Fcs16({bytes + 1, reply.size() - 4}));
            reply[reply.size() - 3] = static_cast<char>(fcs & 0xFF);
            reply[reply.size() - 2] = static_cast<char>(fcs >> 8);
        }
        std::uint32_t nak = 0;
        const int status = TQserPort::CheckReply(reply, nak);
        Check(status >= 0 && status <= 4);
        if (JudgeReply(command, reply, status) != Verdict::Accept) return false;
        Check(ReplyFits(command, reply));
        FLastReply = reply;
        return true;
    }

  private:
    std::string frame_;
    bool repairCheck_;
    bool answerCommand_;
};

void RunCommands(const std::string& frame, bool repairCheck, bool answerCommand) {
    FrameSession session(frame, repairCheck, answerCommand);
    session.Identify(CresselSession::kBroadcast);
    std::string sent;
    std::string held;
    session.PingTraced(7, 50, sent, held);
    session.ReadModel();
    session.WriteMemory(0x10, "\xC0\x7D");
    session.ReadTemperature(false);
    session.ReadTemperature(true);
    session.StopLogging();
    // The count that the frame's payload would answer, and one that it would not.
    const int count = frame.size() > CresselSession::kReplyOverhead
                          ? static_cast<int>(frame.size() - CresselSession::kReplyOverhead)
                          : 1;
    if (session.ReadMemory(0, count))
        Check(session.MemoryPayload().size() == static_cast<std::size_t>(count));
    session.ReadMemory(0x100, 40);
    session.StartLogging();
    session.ReadBattery();
    Check(session.BatteryPercent() <= 127);
    session.SendRelease();
    session.ReadClock();
    session.SetClock();
    session.ReadDataPointer();
    session.ReadNistInformation();
    session.IsLogging();
    session.IsOnHold();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t chunkSize = data[0] % 64 + 1;
    const bool repairCheck = data[1] & 1;
    const bool answerCommand = data[1] & 2;
    const std::string line(reinterpret_cast<const char*>(data + 2), size - 2);

    TAdvancedCom com;
    TMMTimer timer;
    TQserPort link(com, timer);
    for (std::size_t at = 0; at < line.size(); at += chunkSize) {
        link.PacketReceived(line.substr(at, chunkSize));
        Check(link.Received().size() <= TQserPort::kMaxReply + 1);
        if (!link.EndSeen()) continue;
        const std::string frame = link.Received();
        std::uint32_t nak = 0;
        TQserPort::CheckReply(frame, nak);
        Check(nak == 0 || nak == 7 || nak == 9 || nak == 10);
        RunCommands(frame, repairCheck, answerCommand);
        link.ResetReply();
    }
    return 0;
}
