// Feeds arbitrary bytes to Dialux's packet link as what a logger sent: the receive decoder
// takes them in chunks, the reply check classifies every frame that ends, and each command
// of the session accepts or refuses the frame and decodes what it accepted. No check or
// decoding may read past the frame.
//
// The first input byte gives the chunk size. The second steers: bit 0 gives each frame a
// good check, bit 1 makes it answer the command offered (flags clear, echo), so that the
// commands' decoding sees the frame's payload; bit 2 also exports the rest as a data file,
// the memory image a readout of those replies saves. The rest is what came in on the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "applets/dialux/DataExport.h"
#include "applets/dialux/LoggerFunctions.h"
#include "devices/QPacket.h"

using namespace pallix;
using namespace pallix::applets::dialux;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A session whose transactions are answered by one received frame instead of a line.
class FrameSession : public DialuxSession {
  public:
    FrameSession(const std::string& frame, bool repairCheck, bool answerCommand)
        : frame_(frame), repairCheck_(repairCheck), answerCommand_(answerCommand) {}

    bool Transact(const std::string& command, std::uint32_t, int, std::uint32_t) override {
        FLastReply.clear();
        FLastFrame = TQserPort::BuildPacket(command);
        std::string reply = frame_;
        if (answerCommand_ && reply.size() >= 4) {
            reply[1] = static_cast<char>(reply[1] & ~TQserPort::kRefusedFlag);
            reply[3] = static_cast<char>(~command[0]);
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
        Check(status >= TQserPort::kNoError && status <= TQserPort::kMinorNak);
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
    session.ContactLogger();
    session.WriteMemory(0x10, "\xC0\x7D\xFD");
    session.ReadTemperature(false);
    session.ReadTemperature(true);
    session.ReadHumidity();
    session.StopLogging();
    // The count that the frame's payload would answer, and one that it would not.
    const int count = frame.size() > DialuxSession::kReplyOverhead
                          ? static_cast<int>(frame.size() - DialuxSession::kReplyOverhead)
                          : 1;
    if (session.ReadMemory(0, count))
        Check(session.MemoryPayload().size() == static_cast<std::size_t>(count));
    session.ReadMemory(0x100, 40);
    session.StartLogging();
    session.ReadBattery();
    session.ReadVersionByte();
    const int battery = session.BatteryPercent();
    Check(battery >= 0 && battery <= 255);
    session.SendRelease();
    session.ReadClock();
    session.SetClock();
    session.ReadDataPointer();
    Check(session.FDataPointer < (1u << 24));
    session.DriveAlertOutputLow();
    session.DriveAlertOutputHigh();
    session.IsLogging();
    session.IsAwaitingStart();
    session.IsOnHold();
    session.IsNotLaunched();
    Check(LaunchStatusText(session.State()) != nullptr);
}

// The export of an image: every record lies within it, and each line is written.
void Export(const std::string& image) {
    DialuxHeader header;
    ExportData data;
    if (!ReadExportData(image, header, data).empty()) return;
    Check(data.records.size() <= image.size());
    std::size_t length = ExportHeading(data).size();
    for (const ExportRecord& record : data.records) {
        Check(record.temperature.has_value() == data.temperature);
        Check(record.humidity.has_value() == data.humidity);
        length += ExportLine(data, record, {}).size();
    }
    Check(length > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t chunkSize = data[0] % 64 + 1;
    const bool repairCheck = data[1] & 1;
    const bool answerCommand = data[1] & 2;
    const std::string line(reinterpret_cast<const char*>(data + 2), size - 2);
    if (data[1] & 4) Export(line);

    applets::TAdvancedCom com;
    applets::TMMTimer timer;
    TQserPort link(com, timer);
    for (std::size_t at = 0; at < line.size(); at += chunkSize) {
        link.PacketReceived(line.substr(at, chunkSize));
        Check(link.Received().size() <= TQserPort::kMaxReply + 1);
        if (!link.EndSeen()) continue;
        const std::string frame = link.Received();
        std::uint32_t nak = 1000;
        const int status = TQserPort::CheckReply(frame, nak);
        Check(nak <= 255 || nak == 1000);
        Check(!TQserPort::ErrorText(status, nak).empty());
        RunCommands(frame, repairCheck, answerCommand);
        link.ResetReply();
    }
    return 0;
}
