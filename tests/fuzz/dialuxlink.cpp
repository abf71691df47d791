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
#include "tests/fuzz/AppletLinkFuzz.h"

using namespace pallix;
using namespace pallix::applets::dialux;
using fuzz::Check;

namespace {

class FrameSession : public fuzz::FrameSession<DialuxSession, TQserPort> {
  public:
    using fuzz::FrameSession<DialuxSession, TQserPort>::FrameSession;

  protected:
    void Offer(const std::string& command, std::string& reply, bool answer) override {
        FLastFrame = TQserPort::BuildPacket(command);
        if (answer && reply.size() >= 4) {
            reply[1] = static_cast<char>(reply[1] & ~TQserPort::kRefusedFlag);
            reply[3] = static_cast<char>(~command[0]);
        }
    }
};

void RunCommands(const std::string& frame, const fuzz::LinkInput& input) {
    FrameSession session(frame, input, TQserPort::kMinorNak);
    session.ContactLogger();
    session.WriteMemory(0x10, "\xC0\x7D\xFD");
    session.ReadTemperature(false);
    session.ReadTemperature(true);
    session.ReadHumidity();
    session.StopLogging();
    ReadFramedCount(session, frame);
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
    const auto input = fuzz::ReadLinkInput(data, size);
    if (!input) return 0;
    if (input->steer & 4) Export(input->line);
    applets::TAdvancedCom com;
    applets::TMMTimer timer;
    TQserPort link(com, timer);
    fuzz::FeedLine(link, *input, [&](const std::string& frame) {
        std::uint32_t nak = 1000;
        const int status = TQserPort::CheckReply(frame, nak);
        Check(nak <= 255 || nak == 1000);
        Check(!TQserPort::ErrorText(status, nak).empty());
        RunCommands(frame, *input);
    });
    return 0;
}
