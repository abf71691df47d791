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
#include "tests/fuzz/AppletLinkFuzz.h"

using namespace pallix;
using namespace pallix::applets;
using fuzz::Check;

namespace {

class FrameSession : public fuzz::FrameSession<CresselSession, TQserPort> {
  public:
    using fuzz::FrameSession<CresselSession, TQserPort>::FrameSession;

  protected:
    void Offer(const std::string& command, std::string& reply, bool answer) override {
        NextSequence();
        FLastFrame = BuildPacket(command, FSequence);
        if (answer && reply.size() >= 7) {
            reply[5] = static_cast<char>(FSequence | (reply[5] & 0x0F));
            reply[6] = static_cast<char>(~command[0]);
        }
    }
};

void RunCommands(const std::string& frame, const fuzz::LinkInput& input) {
    FrameSession session(frame, input, TQserPort::kNak);
    session.Identify(CresselSession::kBroadcast);
    std::string sent;
    std::string held;
    session.PingTraced(7, 50, sent, held);
    session.ReadModel();
    session.WriteMemory(0x10, "\xC0\x7D");
    session.ReadTemperature(false);
    session.ReadTemperature(true);
    session.StopLogging();
    ReadFramedCount(session, frame);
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
    const auto input = fuzz::ReadLinkInput(data, size);
    if (!input) return 0;
    TAdvancedCom com;
    TMMTimer timer;
    TQserPort link(com, timer);
    fuzz::FeedLine(link, *input, [&](const std::string& frame) {
        std::uint32_t nak = 0;
        TQserPort::CheckReply(frame, nak);
        Check(nak == 0 || nak == 7 || nak == 9 || nak == 10);
        RunCommands(frame, *input);
    });
    return 0;
}
