// Dialux's command layer: each logger command as one transaction with its tries and time
// limits over Dialux's packet link, a check that the reply answers it and holds what the
// command reads, and the decoding into the session state that the windows read. Dialux's
// main window derives from the session.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "applets/common/AppletSession.h"
#include "applets/common/AppletUi.h"
#include "applets/common/LoggerCommands.h"
#include "applets/dialux/QserPort.h"

namespace pallix::applets::dialux {

// A command's nominal start wait, tries and end wait (each wait lasts up to twice its time).
struct CommandTiming {
    std::uint32_t t1;
    int tries;
    std::uint32_t t2;
};
// By the command letter.
CommandTiming TimingOf(char letter);

// The logger's launch state as the state byte gives it.
enum class LoggerState { NotLaunched, ParametersLoaded, AwaitingStart, Logging };
LoggerState StateOf(bool bit0, bool bit2);
// The status window's text of a state.
const char* LaunchStatusText(LoggerState state);

// The second model byte of this logger model.
inline constexpr std::uint8_t kDialuxModel = 2;

// The battery gauge's percentage: from the battery byte by the newer scale when the
// version byte is 70 or more or the third model byte 4, else the byte itself.
int BatteryLevel(std::uint8_t batteryByte, std::uint8_t versionByte,
                 const std::array<std::uint8_t, 4>& model);

// Degrees of a one-byte reading, and its text with one decimal (the point is '.').
double RawToDegrees(std::uint8_t raw, bool fahrenheit);
std::string RawToTemperature(std::uint8_t raw, bool fahrenheit);
// The texts of a temperature alert limit's raw byte.
double LimitToDegrees(std::uint8_t raw, bool fahrenheit);
std::string LimitToFahrenheitText(std::uint8_t raw);
std::string LimitToCelsiusText(std::uint8_t raw);

class DialuxSession : public AppletSession<TQserPort, LoggerCommands> {
  public:
    // Start, flags, length, echo, check and end.
    static constexpr std::size_t kReplyOverhead = 7;
    // Memory addresses are 16 bits on the wire.
    static constexpr std::uint32_t kAddressSpace = 0x10000;
    // The most bytes one write carries: its command, with letter, address and count, is
    // counted in one byte.
    static constexpr std::size_t kLongestWrite = TQserPort::kLongestCommand - 5;

    DialuxSession();

    // One transaction; t1 and t2 are the nominal start and end waits in ms. Virtual so that
    // a test can answer it without a line.
    virtual bool Transact(const std::string& command, std::uint32_t t1, int tries,
                          std::uint32_t t2);
    // Whether a reply holds every byte that its command's decoding reads.
    static bool ReplyFits(const std::string& command, const std::string& reply);

    bool Identify();
    bool ReadModel();
    // 1 to kLongestWrite bytes within the 64 KB the address reaches.
    bool WriteMemory(std::uint32_t address, const std::string& bytes) override;
    bool ReadTemperature(bool fahrenheit);
    bool ReadHumidity();
    bool StopLogging();
    // count 1 to 256 bytes within the 64 KB the address reaches.
    bool ReadMemory(std::uint32_t address, int count) override;
    bool StartLogging() override;
    bool ReadBattery();
    bool SendRelease() override;
    bool ReadClock() override;
    bool SetClock() override;
    bool ReadDataPointer();
    bool ReadStateFlags();
    bool DriveAlertOutputLow();
    bool DriveAlertOutputHigh();
    bool ReadVersionByte();

    // Each runs "O" first and is false when it fails.
    bool IsLogging();        // bit 0 alone
    bool IsAwaitingStart();  // bits 2 and 0
    bool IsOnHold();         // bit 2 alone: parameters loaded, awaiting launch
    bool IsNotLaunched();    // neither
    // The state of the last "O".
    LoggerState State() const { return StateOf(FStateLogging, FStateLaunched); }

    // Wakes the logger ("@") and reads its model ("A", whose result is not used).
    bool ContactLogger();
    // The battery gauge's percentage from the last "G", "T" and "A".
    int BatteryPercent() const { return BatteryLevel(FBatteryByte, FVersionByte, FModel); }

    std::uint32_t LoggerClock() const override { return FLoggerClock; }

    std::array<std::uint8_t, 4> FModel{};
    std::string FReadingText;
    std::string FHumidityText;
    std::uint8_t FBatteryByte = 0;
    std::uint8_t FVersionByte = 0;
    // Logger seconds since 2000-01-01 00:00 UTC.
    std::uint32_t FLoggerClock = 0;
    std::uint32_t FDataPointer = 0;
    std::uint32_t FDataPointerBits = 0;
    bool FStateLogging = false;
    bool FStateLaunched = false;
    bool FStateBit1 = false;
    bool FStateBit7 = false;

  protected:
    using Verdict = ReplyVerdict;
    // What one try's reply means; status is the link's check of it.
    static Verdict JudgeReply(const std::string& command, const std::string& reply, int status);
    std::unique_ptr<TQserPort> MakeLink() override;
    bool RunCommand(const std::string& command);
};

}  // namespace pallix::applets::dialux
