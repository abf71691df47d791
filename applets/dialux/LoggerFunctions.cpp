/*
 * Runs each logger command as one checked exchange and decodes the reply into session fields. A
 * method such as ReadBattery hands its command to RunCommand, which picks the timing by the first
 * letter and calls Transact; that frames the bytes, gives them to the link and has JudgeReply rule
 * on what comes back. Decoded fields are written after an accepted reply, so a failed command
 * leaves the earlier values standing, except FMemoryPayload, which ReadMemory empties first.
 * BatteryPercent therefore needs "G", "T" and "A" to have succeeded before it is asked.
 */
#include "applets/dialux/LoggerFunctions.h"

#include <algorithm>

#include "applets/common/FloatText.h"
#include "applets/common/LoggerTime.h"
#include "applets/common/Thermistor.h"
#include "applets/common/Utilities.h"
#include "datamodel/ByteOrder.h"

namespace pallix::applets::dialux {

namespace {

std::string Command(std::initializer_list<std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The address goes high byte first after a zero byte: 'E', 0x1234 and 32 give 45 00 12 34 20. Bits
// above the low 16 would be dropped, so both callers check the range beforehand.
std::string AddressedCommand(char letter, std::uint32_t address, std::uint8_t count) {
    return Command({static_cast<std::uint8_t>(letter), 0x00,
                    static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
                    count});
}

// The thermistor's °C for a one-byte reading taken as x.
double ByteCelsius(double x) { return ThermistorCelsius(x / (256 - x)); }

// The inverted '@': ~0x40 is 0xBF.
constexpr std::uint8_t kWakeEcho = 0xBF;

}  // namespace

CommandTiming TimingOf(char letter) {
    switch (letter) {
        case '@':
            return {100, 50, 100};
        case 'B':
            return {60, 100, 200};
        case 'C':
            return {60, 50, 100};
        case 'E':
            return {200, 100, 600};
        default:
            return {60, 50, 60};
    }
}

// With bit 2 set, bit 0 tells waiting for the start from waiting for the launch; with bit 2 clear,
// it tells logging from not launched. So 0x05 is AwaitingStart, 0x04 ParametersLoaded and 0x01
// Logging.
LoggerState StateOf(bool bit0, bool bit2) {
    if (bit2) return bit0 ? LoggerState::AwaitingStart : LoggerState::ParametersLoaded;
    return bit0 ? LoggerState::Logging : LoggerState::NotLaunched;
}

const char* LaunchStatusText(LoggerState state) {
    switch (state) {
        case LoggerState::AwaitingStart:
            return "Logger is launched and awaiting start time";
        case LoggerState::ParametersLoaded:
            return "Logger parameters loaded, awaiting launch";
        case LoggerState::Logging:
            return "Logger is launched and logging data";
        case LoggerState::NotLaunched:
            break;
    }
    return "Logger is not launched";
}

int BatteryLevel(std::uint8_t batteryByte, std::uint8_t versionByte,
                 const std::array<std::uint8_t, 4>& model) {
    if (versionByte < 70 && model[2] != 4) return batteryByte;
    const int a = batteryByte;
    // A byte of 200 gives 275 and so 68 percent. Bytes up to 144 come out negative and show 0, and
    // 145 gives exactly 0.
    const int b = a > 144 ? 5 * a - 725 : 5 * a - 722;
    if (b < 0) return 0;
    if (b >= 404) return 100;
    return b / 4;
}

// Takes the middle of the reading's step: raw 100 is computed as 100.5 / 155.5. Even raw 255
// leaves a divisor of 0.5, so the division never meets zero.
double RawToDegrees(std::uint8_t raw, bool fahrenheit) {
    const double celsius = ByteCelsius(raw + 0.5);
    return fahrenheit ? CelsiusToFahrenheit(celsius) : celsius;
}

std::string RawToTemperature(std::uint8_t raw, bool fahrenheit) {
    return FixedFloatText(RawToDegrees(raw, fahrenheit), 6, 1);
}

// A limit lies on the edge between two readings, half a step below its own byte: limit 100 is
// taken as 99.5, the same point as reading 99. Raising 0 to 1 keeps the ratio positive, so limits
// 0 and 1 give the same degrees.
double LimitToDegrees(std::uint8_t raw, bool fahrenheit) {
    const double celsius = ByteCelsius(std::max<std::uint8_t>(raw, 1) - 0.5);
    return fahrenheit ? CelsiusToFahrenheit(celsius) : celsius;
}

std::string LimitToFahrenheitText(std::uint8_t raw) {
    // The added 0.05 is half of the last decimal shown; it belongs to the text alone, and
    // LimitToDegrees returns the value without it.
    return FixedFloatText(LimitToDegrees(raw, true) + 0.05, 5, 1);
}

std::string LimitToCelsiusText(std::uint8_t raw) {
    return FixedFloatText(LimitToDegrees(raw, false) + 0.05, 5, 1);
}

DialuxSession::DialuxSession() {
    AdvancedCom1.SetBaud(38400);
    AdvancedCom1.SetStopBits(TStopBits::s2);
    AdvancedCom1.UseNoAbort = true;
    AdvancedCom1.UseClearCommError = true;
    AdvancedCom1.SetDtrControl(TDtrControl::dtrDisable);
    AdvancedCom1.SetRtsControl(TRtsControl::rtsDisable);
}

std::unique_ptr<TQserPort> DialuxSession::MakeLink() {
    return std::make_unique<TQserPort>(AdvancedCom1, MMTimer1);
}

bool DialuxSession::ReplyFits(const std::string& command, const std::string& reply) {
    // Payload bytes each command's decoding reads, from position 5 on.
    static constexpr TQserPort::PayloadNeed kNeeds[] = {{'A', 5}, {'C', 2}, {'G', 1}, {'O', 1},
                                                        {'T', 1}, {'K', 4}, {'M', 4}};
    // The needs follow the highest position decoded: ReadModel reads up to position 9, which is
    // five payload bytes from position 5. 'E' has no entry because ReadMemory takes the payload at
    // whatever length it has.
    return TQserPort::ReplyHolds(command, reply, kReplyOverhead, 5, kNeeds);
}

DialuxSession::Verdict DialuxSession::JudgeReply(const std::string& command,
                                                 const std::string& reply, int status) {
    // This has to come before the echo test: a major refusal carries 0xFF where the echo would be,
    // and would otherwise be judged Foreign instead of ending the tries.
    if (status == TQserPort::kUserAbort || status == TQserPort::kMajorNak) return Verdict::Stop;
    // The logger answers with the command letter inverted, so 'A' (0x41) expects 0xBE. Reading
    // command[0] relies on Transact having refused an empty command.
    const auto echo = static_cast<std::uint8_t>(~static_cast<std::uint8_t>(command[0]));
    if (reply.size() > 4 && static_cast<std::uint8_t>(reply[3]) != echo) return Verdict::Foreign;
    if (status != TQserPort::kNoError) return Verdict::Retry;
    // A good frame too short for what the command reads answers nothing.
    return ReplyFits(command, reply) ? Verdict::Accept : Verdict::Retry;
}

bool DialuxSession::Transact(const std::string& command, std::uint32_t t1, int tries,
                             std::uint32_t t2) {
    TQserPort& link = Link();
    FRequestError.clear();
    // Cleared before the checks below, so that a refused command does not leave the previous
    // command's reply to be decoded.
    FLastReply.clear();
    if (command.empty() || command.size() > TQserPort::kLongestCommand) return Refuse();
    const std::string frame = TQserPort::BuildPacket(command);
    FLastFrame = frame;
    // The command is captured by value, so the judge holds its own copy of the bytes it compares
    // replies with.
    const auto judge = [command](const std::string& reply, int status) {
        return JudgeReply(command, reply, status);
    };
    return link.Transact(frame, t1, tries, t2, judge, 30, FLastReply, FLastBadReply);
}

bool DialuxSession::RunCommand(const std::string& command) {
    // For an empty string command[0] is the terminating zero, which gets the default timing;
    // Transact then refuses the command.
    const CommandTiming timing = TimingOf(command[0]);
    return Transact(command, timing.t1, timing.tries, timing.t2);
}

bool DialuxSession::Identify() { return RunCommand("@") && ReplyByte(4) == kWakeEcho; }

bool DialuxSession::ReadModel() {
    if (!RunCommand("A")) return false;
    // The four model bytes sit at positions 6 to 9; position 5 is passed over. BatteryLevel later
    // looks at the third of them, FModel[2].
    for (std::size_t i = 0; i < FModel.size(); ++i) FModel[i] = ReplyByte(6 + i);
    return true;
}

bool DialuxSession::WriteMemory(std::uint32_t address, const std::string& bytes) {
    // Nothing is cut short or wrapped past 64 KB.
    if (bytes.empty() || bytes.size() > kLongestWrite || address >= kAddressSpace ||
        address + bytes.size() > kAddressSpace) {
        return Refuse();
    }
    // The five bytes of the prefix and up to 250 data bytes make at most 255, the most that the
    // frame's length byte can count.
    return RunCommand(AddressedCommand('B', address, static_cast<std::uint8_t>(bytes.size())) +
                      bytes);
}

bool DialuxSession::ReadTemperature(bool fahrenheit) {
    // A zero at position 5 counts as failure although the exchange succeeded, and the old text
    // stays. The value itself is at position 6.
    if (!RunCommand(Command({'C', 0x01})) || ReplyByte(5) == 0) return false;
    FReadingText = RawToTemperature(ReplyByte(6), fahrenheit);
    return true;
}

bool DialuxSession::ReadHumidity() {
    if (!RunCommand(Command({'C', 0x02})) || ReplyByte(5) == 0) return false;
    FHumidityText = std::to_string(ReplyByte(6));
    return true;
}

bool DialuxSession::StopLogging() { return RunCommand("D"); }

bool DialuxSession::ReadMemory(std::uint32_t address, int count) {
    FMemoryPayload.clear();
    // The address is tested alone first because the sum could wrap in 32 bits: 0xFFFFFFFF + 1
    // would be 0 and pass. At 0xFFF0 a count of 16 just fits and 17 is refused.
    if (count < 1 || count > 256 || address >= kAddressSpace ||
        address + static_cast<std::uint32_t>(count) > kAddressSpace) {
        return Refuse();
    }
    // A count of 256 does not fit the byte and goes out as 0x00.
    if (!RunCommand(AddressedCommand('E', address, static_cast<std::uint8_t>(count)))) return false;
    // Drops the four bytes before the payload and the check and end after it. The subtraction
    // cannot go below zero, since CheckReply rejects frames shorter than 7 bytes.
    FMemoryPayload = FLastReply.substr(4, FLastReply.size() - kReplyOverhead);
    return true;
}

bool DialuxSession::StartLogging() { return RunCommand("F"); }

bool DialuxSession::ReadBattery() {
    if (!RunCommand("G")) return false;
    FBatteryByte = ReplyByte(5);
    return true;
}

bool DialuxSession::SendRelease() { return RunCommand("I"); }

bool DialuxSession::ReadClock() {
    if (!RunCommand("K")) return false;
    FLoggerClock = ReplyNumber(5, 4);
    return true;
}

bool DialuxSession::SetClock() {
    // A time that has no logger representation is refused before anything is sent.
    const auto now = DateTimeToLoggerTime(GetUtcNow());
    if (!now) {
        return Refuse();
    }
    std::string command = "L";
    // Makes room for four bytes after the letter, which PutU32BE fills from the highest down:
    // 86400 seconds give 4C 00 01 51 80.
    command.resize(5);
    PutU32BE(*now, reinterpret_cast<std::uint8_t*>(command.data() + 1));
    return RunCommand(command);
}

bool DialuxSession::ReadDataPointer() {
    if (!RunCommand("M")) return false;
    FDataPointer = ReplyNumber(5, 3);
    FDataPointerBits = ReplyByte(8);
    return true;
}

bool DialuxSession::ReadStateFlags() {
    if (!RunCommand("O")) return false;
    const std::uint8_t state = ReplyByte(5);
    // Bit 0 is also set while the logger awaits its start, so this flag alone does not mean
    // logging; State() weighs it together with bit 2.
    FStateLogging = state & 0x01;
    FStateBit1 = state & 0x02;
    FStateLaunched = state & 0x04;
    FStateBit7 = state & 0x80;
    return true;
}

bool DialuxSession::DriveAlertOutputLow() { return RunCommand(Command({'P', 0x00})); }

bool DialuxSession::DriveAlertOutputHigh() { return RunCommand(Command({'P', 0x01})); }

bool DialuxSession::ReadVersionByte() {
    if (!RunCommand("T")) return false;
    FVersionByte = ReplyByte(5);
    return true;
}

bool DialuxSession::IsLogging() { return ReadStateFlags() && State() == LoggerState::Logging; }

bool DialuxSession::IsAwaitingStart() {
    return ReadStateFlags() && State() == LoggerState::AwaitingStart;
}

bool DialuxSession::IsOnHold() {
    return ReadStateFlags() && State() == LoggerState::ParametersLoaded;
}

// As a failed "O" also gives false, false here does not prove that the logger is launched.
bool DialuxSession::IsNotLaunched() {
    return ReadStateFlags() && State() == LoggerState::NotLaunched;
}

bool DialuxSession::ContactLogger() {
    if (!Identify()) return false;
    // If this read fails, contact still counts as made and FModel keeps its earlier bytes, zeros
    // at first.
    ReadModel();
    return true;
}

}  // namespace pallix::applets::dialux
