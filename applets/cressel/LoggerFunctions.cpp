/*
 * Talks to the logger over a serial link and decodes its answers. Each command goes through
 * Transact, which numbers and frames it, lets the link send it and has Judge rule on what comes
 * back; the caller then reads its values from the last reply by position. FSerialNumber addresses
 * every packet, so Identify, Ping or SelectLogger has to set it before the other commands are
 * used. The last frame, reply and memory payload are shared state that the next command replaces.
 */
#include "applets/cressel/LoggerFunctions.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <span>
#include <stdexcept>

#include "applets/common/FloatText.h"
#include "applets/common/Thermistor.h"
#include "datamodel/ByteOrder.h"
#include "datamodel/TagStream.h"
#include "devices/AdapterSpeed.h"
#include "devices/QPacket.h"
#include "platform/Clock.h"
#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"

namespace pallix::applets {

namespace {

// The status window's texts are UTF-8, like the regional date beside them.
constexpr const char* kDegreeC = "\u00B0 C";
constexpr const char* kDegreeF = "\u00B0 F";

// The window layer's fixed float text with precision 7 and two decimals.
std::string FixedText7(double value) { return FixedFloatText(value, 7, 2); }

// Takes its length from the list, so zero bytes inside a command are kept; a C string would end at
// the first one.
std::string Command(std::initializer_list<std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The serial number an entry of the search list begins with.
std::uint32_t EntrySerial(const std::string& entry) {
    // Parsing stops at the first character that is not a digit, so "1234: Lab" gives 1234. An
    // entry without leading digits gives 0.
    unsigned long serial = 0;
    std::from_chars(entry.data(), entry.data() + entry.size(), serial);
    return static_cast<std::uint32_t>(serial);
}

}  // namespace

CresselSession::CresselSession() {
    AdvancedCom1.SetBaud(57600);
    AdvancedCom1.SetStopBits(TStopBits::s2);
    AdvancedCom1.UseNoAbort = true;
    AdvancedCom1.UseClearCommError = true;
    AdvancedCom1.SetRtsControl(TRtsControl::rtsEnable);
}

std::unique_ptr<TQserPort> CresselSession::MakeLink() {
    // The baud rate callback captures this, so the link must not outlive the session.
    return std::make_unique<TQserPort>(AdvancedCom1, MMTimer1,
                                       [this](std::uint32_t baud) { SignalBaudRate(baud); });
}

void CresselSession::AppendEscaped(std::string& frame, std::uint8_t byte) {
    QPacket::AppendEscaped(frame, byte);
}

// The body is the serial number, high byte first, then the sequence byte and the command. The
// check sum is appended before Frame wraps the body, so it covers the bytes as they were before
// framing. The two 0xFF bytes go out ahead of the frame and are not part of the sum.
std::string CresselSession::BuildPacket(const std::string& command, std::uint8_t sequence) const {
    std::vector<std::uint8_t> body(4);
    PutU32BE(FSerialNumber, body.data());
    body.push_back(sequence);
    body.insert(body.end(), command.begin(), command.end());
    QPacket::AppendFcs(body);
    const std::vector<std::uint8_t> framed = QPacket::Frame(body);
    return Command({0xFF, 0xFF}) + std::string(framed.begin(), framed.end());
}

std::string CresselSession::HexDump(const std::string& bytes) {
    if (bytes.empty()) return "<empty>";
    std::string text;
    char hex[4];
    for (const char c : bytes) {
        // The cast prevents sign extension: byte 0xC0 prints as "C0 ", not as "FFFFFFC0". The
        // buffer holds two digits, the space and the terminating zero.
        std::snprintf(hex, sizeof hex, "%02X ", static_cast<std::uint8_t>(c));
        text += hex;
    }
    return text;
}

// The decoding methods read positions without checking the length themselves, so a command that
// starts to read more bytes needs a larger count here. ReadClock, for one, takes positions 8 to
// 11, hence 4 for 'K'.
bool CresselSession::ReplyFits(const std::string& command, const std::string& reply) {
    // Payload bytes each command's decoding reads, from position 8 on.
    static constexpr TQserPort::PayloadNeed kNeeds[] = {{'A', 5}, {'C', 3}, {'G', 1}, {'X', 1},
                                                        {'K', 4}, {'M', 4}, {'Q', 15}};
    return TQserPort::ReplyHolds(command, reply, kReplyOverhead, 8, kNeeds);
}

// Steps of 16 change only the high four bits, the ones Judge compares. After 240 the count starts
// again at 0 instead of overflowing the byte.
void CresselSession::NextSequence() {
    FSequence = FSequence >= 240 ? 0 : static_cast<std::uint8_t>(FSequence + 16);
}

CresselSession::Verdict CresselSession::JudgeReply(const std::string& command,
                                                   const std::string& reply, int status) const {
    return Judge(command, FSequence, reply, status);
}

CresselSession::Verdict CresselSession::Judge(const std::string& command, std::uint8_t sequence,
                                              const std::string& reply, int status) {
    // An abort or a refusal by the logger ends the command whatever the reply holds, so it is
    // tested first.
    if (status == TQserPort::kUserAbort || status == TQserPort::kNak) return Verdict::Stop;
    // The logger echoes the command byte with all its bits inverted: '@' (0x40) comes back as
    // 0xBF.
    const auto echo = static_cast<std::uint8_t>(~static_cast<std::uint8_t>(command[0]));
    // Tested before the status, so an answer to an earlier command is known as foreign even when
    // it arrived damaged. A reply of seven bytes or fewer skips this test and is judged by its
    // status.
    if (reply.size() > 7 && ((static_cast<std::uint8_t>(reply[5]) & 0xF0) != sequence ||
                             static_cast<std::uint8_t>(reply[6]) != echo))
        return Verdict::Foreign;
    if (status != TQserPort::kNoError) return Verdict::Retry;
    // A good frame too short for what the command reads answers nothing.
    return ReplyFits(command, reply) ? Verdict::Accept : Verdict::Retry;
}

bool CresselSession::Transact(const std::string& command, std::uint32_t t1, int tries,
                              std::uint32_t t2) {
    TQserPort& link = Link();
    FRequestError.clear();
    NextSequence();
    // The number is drawn once per command and the frame built once, so repeated tries carry the
    // same sequence number and an answer to any of them matches.
    const std::string frame = BuildPacket(command, FSequence);
    FLastFrame = frame;
    // The judge keeps its own copies of the command and the number, so it does not depend on later
    // changes to the session.
    const auto judge = [command, sequence = FSequence](const std::string& reply, int status) {
        return Judge(command, sequence, reply, status);
    };
    return link.Transact(frame, t1, tries, t2, judge, 20, FLastReply, FLastBadReply);
}

// On success the address becomes the serial number found in the reply, so after a broadcast the
// following commands go to the logger that answered. On failure the requested serial stays set. A
// broadcast gets 300 tries, a known serial 50.
bool CresselSession::Identify(std::uint32_t serial) {
    FSerialNumber = serial;
    const bool ok = serial == kBroadcast ? Transact("@", 40, 300, 40) : Transact("@", 60, 50, 60);
    if (ok) FSerialNumber = ReplyNumber(2, 4);
    return ok;
}

// Like Identify, but the caller sets the number of tries, which SearchLoggers uses to keep its
// rounds short.
bool CresselSession::Ping(std::uint32_t serial, int tries) {
    FSerialNumber = serial;
    if (!Transact("@", 40, tries, 40)) return false;
    FSerialNumber = ReplyNumber(2, 4);
    return true;
}

bool CresselSession::PingTraced(std::uint32_t serial, int tries, std::string& sent,
                                std::string& held) {
    const bool ok = Ping(serial, tries);
    // Copied at once, because the next command replaces both.
    sent = FLastFrame;
    held = FLastReply;
    return ok;
}

bool CresselSession::ReadModel() {
    if (!Transact("A", 60, 50, 60)) return false;
    // The model begins at position 9; the byte at position 8 is passed over.
    for (std::size_t i = 0; i < FModel.size(); ++i) FModel[i] = ReplyByte(9 + i);
    return true;
}

bool CresselSession::WriteMemory(std::uint32_t address, const std::string& bytes) {
    // The count goes in one byte; nothing is cut short or wrapped past 64 KB.
    if (bytes.empty() || bytes.size() > 255 || address >= kAddressSpace ||
        address + bytes.size() > kAddressSpace)
        return Refuse();
    // The address goes out high byte first behind a zero byte. Five bytes to address 320 (0x0140)
    // start with 'B' 00 01 40 05, and the data follows.
    std::string command =
        Command({'B', 0x00, static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(bytes.size())});
    command += bytes;
    return Transact(command, 60, 50, 200);
}

bool CresselSession::ReadTemperature(bool fahrenheit) {
    // A zero at position 8 counts as no reading; FReadingText then keeps its former text.
    if (!Transact(Command({'C', 0x01}), 60, 50, 100) || ReplyByte(8) == 0) return false;
    FReadingText = RawToTemperatureText(static_cast<std::uint16_t>(ReplyNumber(9, 2)), fahrenheit);
    return true;
}

bool CresselSession::StopLogging() { return Transact("D", 60, 50, 60); }

bool CresselSession::ReadMemory(std::uint32_t address, int count) {
    // Cleared first, so any failure leaves an empty payload. SearchLoggers relies on this, as it
    // does not look at the result.
    FMemoryPayload.clear();
    // The address is tested by itself before the sum, so the 32-bit addition cannot wrap round and
    // pass the limit.
    if (count < 1 || count > 256 || address >= kAddressSpace ||
        address + static_cast<std::uint32_t>(count) > kAddressSpace)
        return Refuse();
    // The count has one byte, so 256 goes out as 0; a requested count of 0 is refused above.
    const std::string command =
        Command({'E', 0x00, static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(count)});
    if (!Transact(command, 60, 50, 200)) return false;
    // Position 8 is index 7, the first payload byte. The length comes from the reply and not from
    // count, so a caller needing an exact length compares the size itself.
    FMemoryPayload = FLastReply.substr(7, FLastReply.size() - kReplyOverhead);
    return true;
}

bool CresselSession::StartLogging() { return Transact("F", 60, 50, 60); }

bool CresselSession::ReadBattery() {
    if (!Transact("G", 60, 50, 60)) return false;
    const std::uint8_t b = ReplyByte(8);
    FBatteryFault = false;
    // Below 0x80 the byte is the percentage itself: 0x50 is 80 percent. From 0x80 on it is a code,
    // with 0x80 to 0x83 standing for quarter steps.
    if (b < 0x80) {
        FBatteryPercent = b;
        return true;
    }
    switch (b) {
        case 0x80:
            FBatteryPercent = 0;
            break;
        case 0x81:
            FBatteryPercent = 25;
            break;
        case 0x82:
            FBatteryPercent = 50;
            break;
        case 0x83:
            FBatteryPercent = 75;
            break;
        case 0x84:
        case 0x86:
        case 0x87:
        case 0x88:
            FBatteryPercent = 100;
            break;
        // Any other code, 0x85 among them, is a fault. The method still returns true, because the
        // logger did answer; callers look at BatteryFault().
        default:
            FBatteryPercent = 0;
            FBatteryFault = true;
            break;
    }
    return true;
}

bool CresselSession::SendRelease() { return Transact("I", 60, 50, 60); }

bool CresselSession::ReadClock() {
    if (!Transact("K", 60, 50, 60)) return false;
    FLoggerClock = ReplyNumber(8, 4);
    return true;
}

bool CresselSession::SetClock() {
    const platform::CalTime now = platform::TimeNow() - TagTimeEpoch;
    const auto seconds =
        static_cast<std::uint32_t>(std::clamp<platform::CalTime>(now, 0, 0xFFFFFFFF));
    std::string command = "L";
    // Makes room for the four bytes of the time behind the command byte.
    command.resize(5);
    PutU32BE(seconds, reinterpret_cast<std::uint8_t*>(command.data() + 1));
    return Transact(command, 60, 50, 60);
}

bool CresselSession::ReadDataPointer() {
    if (!Transact("M", 60, 50, 60)) return false;
    FDataPointer = ReplyNumber(8, 3);
    FDataPointerBits = ReplyByte(11);
    return true;
}

bool CresselSession::ReadNistInformation() {
    // Set before the request, so neither a failed read nor a blank record leaves the texts of an
    // earlier logger.
    for (std::string* text : {&FNistTestDate, &FNistReferenceC, &FNistReferenceF, &FNistLoggerC,
                              &FNistLoggerF, &FNistReportNumber})
        *text = "NA";
    if (!Transact("Q", 60, 50, 60)) return false;
    bool present = false;
    for (std::size_t position = 8; position <= 22; ++position)
        present = present || ReplyByte(position) != 0;
    // Fifteen zero bytes mean no record. The result is still true and the texts stay "NA", so true
    // says only that the logger answered.
    if (!present) return true;

    std::uint8_t single[4];
    for (std::size_t i = 0; i < 4; ++i) single[i] = ReplyByte(8 + i);
    const float reference = GetFloatBE(single);
    FNistReferenceC = FixedText7(reference) + kDegreeC;
    // 25 degrees Celsius gives 25 x 1.8 + 32 = 77.
    const float referenceF = reference * 1.8f + 32.0f;
    FNistReferenceF = FixedText7(referenceF) + kDegreeF;

    // The logger's own reading is a raw sample and goes through the same curve as the logged data,
    // whereas the reference came as a float.
    const auto raw = static_cast<std::uint16_t>(ReplyNumber(16, 2));
    FNistLoggerC = RawToTemperatureText(raw, false) + kDegreeC;
    FNistLoggerF = RawToTemperatureText(raw, true) + kDegreeF;

    // The date is a 16-bit count of days from TagTimeEpoch. It is widened before multiplying,
    // since 65535 x 86400 = 5662224000 does not fit in 32 bits.
    const platform::CalTime day = TagTimeEpoch + platform::CalTime{ReplyNumber(18, 2)} * 86400;
    const std::time_t t = static_cast<std::time_t>(day);
    std::tm date{};
    gmtime_r(&t, &date);
    FNistTestDate = platform::FormatDateTime(date, ShortDateFormat);
    char report[64];
    // Serial 1234, tested on 5 March 2021, with the three-byte number 77 gives "1234_03_05_21_77".
    std::snprintf(report, sizeof report, "%lu_%02d_%02d_%02d_%lu",
                  static_cast<unsigned long>(ReplyNumber(2, 4)), date.tm_mon + 1, date.tm_mday,
                  date.tm_year + 1900 - 2000, static_cast<unsigned long>(ReplyNumber(20, 3)));
    FNistReportNumber = report;
    return true;
}

bool CresselSession::ReadStateFlags() {
    if (!Transact(Command({'X', 0x80}), 60, 50, 60)) return false;
    const std::uint8_t state = ReplyByte(8);
    // The three flags change only after a good reply; a failed request keeps the former ones, so
    // callers must test the result first.
    FLaunched = state & 0x01;
    FSetupLoaded = state & 0x02;
    FAwaitingStart = state & 0x04;
    return true;
}

// False also when the logger did not answer, so it does not prove that logging has stopped.
bool CresselSession::IsLogging() { return ReadStateFlags() && FLaunched; }

// A state byte of 0x02 is a hold. 0x06 already waits for its start, and a set lowest bit means the
// logger is launched.
bool CresselSession::IsOnHold() {
    return ReadStateFlags() && FSetupLoaded && !FAwaitingStart && !FLaunched;
}

// Finds loggers one per round: a broadcast ping yields some logger's serial number, a ping to that
// serial confirms it and silences it for the next broadcast, and its description is read. The
// search ends when nothing answers, a serial repeats, the user aborts or the rounds run out.
int CresselSession::SearchLoggers(std::vector<std::string>& list) {
    TQserPort& link = Link();
    list.clear();
    FSerialNumber = kBroadcast;
    // Sent to the broadcast address before the first round. Its result is not looked at, so the
    // search goes on without an answer.
    SendRelease();
    link.Delay(200);
    // Each transaction clears the abort flag, so it is looked at after every one of them.
    for (int round = 0; round < kMaxSearchRounds && !link.Aborted(); ++round) {
        if (!Ping(kBroadcast, 150) || link.Aborted()) break;
        // Ping has replaced the broadcast address with the serial number of the logger that
        // answered.
        const std::uint32_t serial = FSerialNumber;
        // A logger answering again was not silenced by its own address, and would answer
        // every round from now on.
        if (std::any_of(list.begin(), list.end(),
                        [&](const std::string& entry) { return EntrySerial(entry) == serial; }))
            break;
        // Listed only if the same logger answers to its own address. Otherwise it is left out of
        // this round, and the next broadcast may find it again.
        if (Ping(serial, 50) && FSerialNumber == serial && !link.Aborted()) {
            ReadMemory(64, 40);
            // The description ends at the first zero byte, or takes the whole payload if there is
            // none. After a failed read the entry is just the serial number and ": ".
            const std::string description = FMemoryPayload.substr(0, FMemoryPayload.find('\0'));
            list.push_back(std::to_string(serial) + ": " + description);
        }
        if (FUi) FUi->ProcessMessages();
    }
    // Entries sort as text, not as numbers: "1000: " comes before "999: ".
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return static_cast<int>(list.size());
}

bool CresselSession::SelectLogger() {
    std::vector<std::string> list;
    const int count = SearchLoggers(list);
    if (Link().Aborted() || count == 0) return false;
    if (count == 1) {
        FSerialNumber = EntrySerial(list.front());
        return true;
    }
    std::size_t chosen = ChooseAmongLoggers ? ChooseAmongLoggers(list) : 0;
    // An index outside the list, or no chooser at all, selects the first entry.
    if (chosen >= list.size()) chosen = 0;
    // SendRelease goes to whatever FSerialNumber holds, so the broadcast address must be set
    // before it and the chosen serial only afterwards.
    FSerialNumber = kBroadcast;
    SendRelease();
    FSerialNumber = EntrySerial(list[chosen]);
    return true;
}

double CresselSession::RawToTemperature(std::uint16_t raw, bool fahrenheit) {
    // A 12-bit reading left-aligned in 16 bits, through the thermistor's curve.
    const int a = raw / 16;
    // The middle of the converter step keeps the ratio above zero and its divisor from reaching
    // zero: a = 0 gives 0.5 / 4095.5 and a = 4095 gives 4095.5 / 0.5 = 8191. Raw 0x8000 is a =
    // 2048, a ratio of about 1.0005.
    const double b = a + 0.5;
    const double t = ThermistorCelsius(b / (4096 - b));
    return fahrenheit ? CelsiusToFahrenheit(t) : t;
}

std::string CresselSession::RawToTemperatureText(std::uint16_t raw, bool fahrenheit) {
    return FixedText7(RawToTemperature(raw, fahrenheit));
}

void CresselSession::SignalBaudRate(std::uint32_t baud) {
    platform::Clock& clock = platform::CurrentClock();
    const bool known =
        SignalAdapterSpeed(baud, {[this](bool on) { AdvancedCom1.SetDtr(on); },
                                  [this](bool on) { AdvancedCom1.SetRts(on); },
                                  [&clock](std::uint32_t ms) { clock.SleepMs(ms); }});
    // An unknown rate is only shown to the user; nothing is returned to the link that asked for
    // it.
    if (!known && FUi) FUi->ShowError(kInvalidBaudRate);
}

}  // namespace pallix::applets
