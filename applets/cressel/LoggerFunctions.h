// Cressel's command layer: it frames each logger command, runs it as one transaction with
// tries and time limits over the packet link, checks that the reply answers it, and
// decodes the reply into the session state that the windows read. Cressel's main window
// derives from the session.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "applets/common/AppletSession.h"
#include "applets/common/AppletUi.h"
#include "applets/common/ComThread.h"
#include "applets/common/MMTimer.h"
#include "applets/common/QserPort.h"
#include "applets/cressel/HeaderCommands.h"

namespace pallix::applets {

class CresselSession : public AppletSession<TQserPort, HeaderCommands> {
  public:
    // The serial number that addresses every logger on the line.
    static constexpr std::uint32_t kBroadcast = 0xFFFFFFFF;
    // A reply's fixed part: start, serial number, sequence, echo, check and end.
    static constexpr std::size_t kReplyOverhead = 10;
    // Memory addresses are 16 bits on the wire.
    static constexpr std::uint32_t kAddressSpace = 0x10000;
    // A search adds one new logger a round; no line serves this many, so a search that
    // gets here is hearing answers that cannot be trusted, and ends.
    static constexpr int kMaxSearchRounds = 100;
    static constexpr const char* kInvalidBaudRate = "Invalid Baud Rate";

    // Picks one of several loggers found: the index of the chosen entry. The window layer
    // shows the multiple-loggers window; without one the first entry is taken.
    using LoggerChoice = std::function<std::size_t(const std::vector<std::string>& entries)>;

    CresselSession();

    // One transaction; t1 and t2 are the nominal start and end waits in ms. Virtual so
    // that a test can answer it without a line.
    virtual bool Transact(const std::string& command, std::uint32_t t1, int tries,
                          std::uint32_t t2);
    std::string BuildPacket(const std::string& command, std::uint8_t sequence) const;
    static void AppendEscaped(std::string& frame, std::uint8_t byte);
    // "%02X " per byte, or "<empty>".
    static std::string HexDump(const std::string& bytes);
    // Whether a reply holds every byte that its command's decoding reads.
    static bool ReplyFits(const std::string& command, const std::string& reply);

    bool Identify(std::uint32_t serial);
    bool Ping(std::uint32_t serial, int tries);
    // As Ping; sent and held take the frame sent and the reply accepted, also on failure.
    bool PingTraced(std::uint32_t serial, int tries, std::string& sent, std::string& held);
    bool ReadModel();
    bool WriteMemory(std::uint32_t address, const std::string& bytes) override;
    bool ReadTemperature(bool fahrenheit);
    bool StopLogging();
    // count 1 to 256 bytes within the 64 KB the address reaches.
    bool ReadMemory(std::uint32_t address, int count) override;
    bool StartLogging() override;
    bool ReadBattery() override;
    bool SendRelease() override;
    bool ReadClock() override;
    bool SetClock() override;
    bool ReadDataPointer();
    bool ReadNistInformation();
    bool ReadStateFlags();
    bool IsLogging();
    bool IsOnHold();

    // The search without a window: list takes "serial: description" entries, sorted; the
    // result is their count.
    int SearchLoggers(std::vector<std::string>& list);
    bool SelectLogger();

    static double RawToTemperature(std::uint16_t raw, bool fahrenheit);
    static std::string RawToTemperatureText(std::uint16_t raw, bool fahrenheit);
    // Tells the interface cable the line's speed on DTR and RTS.
    void SignalBaudRate(std::uint32_t baud);

    int BatteryPercent() const override { return FBatteryPercent; }
    bool BatteryFault() const override { return FBatteryFault; }
    std::uint32_t LoggerClock() const override { return FLoggerClock; }

    LoggerChoice ChooseAmongLoggers;
    // The system's short date format (strftime, '#' drops leading zeros); the window layer
    // sets the user's.
    std::string ShortDateFormat = "%#m/%#d/%Y";

    std::uint32_t FSerialNumber = kBroadcast;
    std::uint8_t FSequence = 0;
    std::array<std::uint8_t, 4> FModel{};
    std::string FReadingText;
    std::uint8_t FBatteryPercent = 0;
    bool FBatteryFault = false;
    // Logger seconds since 2000-01-01 00:00 UTC.
    std::uint32_t FLoggerClock = 0;
    std::uint32_t FDataPointer = 0;
    std::uint32_t FDataPointerBits = 0;
    bool FLaunched = false;
    bool FSetupLoaded = false;
    bool FAwaitingStart = false;
    // The calibration's texts as the status window shows them, in UTF-8.
    std::string FNistTestDate = "NA";
    std::string FNistReferenceC = "NA";
    std::string FNistReferenceF = "NA";
    std::string FNistLoggerC = "NA";
    std::string FNistLoggerF = "NA";
    std::string FNistReportNumber = "NA";

  protected:
    using Verdict = ReplyVerdict;
    // What one try's reply means; status is the link's check of it.
    Verdict JudgeReply(const std::string& command, const std::string& reply, int status) const;
    static Verdict Judge(const std::string& command, std::uint8_t sequence,
                         const std::string& reply, int status);
    void NextSequence();
    std::unique_ptr<TQserPort> MakeLink() override;
};

}  // namespace pallix::applets
