/*
 * Plays a temperature and humidity logger on a serial line: it takes in request bytes, carries out
 * the commands and sends framed answers by the line's clock. Receive gathers a frame, Take checks
 * it, brings the log up to date and applies the configured faults, Carry does the command, and
 * Frame wraps the result for out_. Logging has no timer of its own: CatchUp writes the records
 * that have come due, and Idle, Start and Take call it. The flags, the clock and the memory are
 * shared by all these steps, so the clock must be set before Resume or Start.
 */
#include "sim/DialuxLogger.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pallix::sim {

namespace {

// No request of the host comes near it: a write of 250 bytes with its framing.
constexpr std::size_t kLongestRequest = 300;
// Address, length byte and the check.
constexpr std::size_t kFrameOverhead = 4;
// Marks a refusal of either kind in the first byte of an answer. A minor refusal then holds its
// code alone; a major one holds kMajorMark, the command letter and the code.
constexpr std::uint8_t kRefusedFlag = 0x40;
constexpr std::uint8_t kMajorMark = 0xFF;

// The thermistor's temperature for a one-byte reading taken as x.
double Celsius(double x) {
    // The quotient is the thermistor's resistance against 10 kOhm: x = 128 gives 10000 ohms, c = 4
    // and about 25 °C. x must lie strictly between 0 and 256.
    const double c = std::log10(x / (256 - x) * 10000);
    return 560.112 - 267.344 * c + 51.576 * c * c - 5.539 * c * c * c + 0.24814 * c * c * c * c;
}

}  // namespace

DialuxLogger::DialuxLogger(DialuxMemory memory, DialuxFaults faults)
    : memory_(std::move(memory)), faults_(std::move(faults)), reader_(kLongestRequest) {}

// Tries each raw value below the terminator, taking it at the middle of its step (raw + 0.5),
// which also keeps Celsius away from the logarithm of 0. On a tie the smaller raw value stays.
std::uint8_t DialuxLogger::RawForCelsius(double celsius) {
    int best = 0;
    for (int raw = 1; raw < DialuxMemory::kTerminator; ++raw)
        if (std::abs(Celsius(raw + 0.5) - celsius) < std::abs(Celsius(best + 0.5) - celsius))
            best = raw;
    return static_cast<std::uint8_t>(best);
}

DialuxRecord DialuxLogger::OfficeReading(std::uint32_t seconds) {
    constexpr double kDay = 86400;
    // The sine crosses zero at 9:00 and peaks at 15:00, when the temperature is highest and the
    // humidity lowest. The cast comes before the subtraction because unsigned seconds below 32400
    // would wrap round.
    const double day = 2 * std::numbers::pi * (static_cast<double>(seconds) - 9 * 3600) / kDay;
    const double draught = 2 * std::numbers::pi * seconds / 2700;
    const double humidity = 45 - 8 * std::sin(day) + 2 * std::sin(draught);
    return {RawForCelsius(22 + 2 * std::sin(day) + 0.3 * std::sin(draught)),
            static_cast<std::uint8_t>(std::clamp(std::lround(humidity), 0L, 100L))};
}

std::unique_ptr<DialuxLogger> DialuxLogger::Trial(std::uint32_t now,
                                                  std::int16_t utcOffsetMinutes) {
    constexpr std::uint16_t kInterval = 60;
    constexpr std::uint32_t kRecords = 6 * 60;
    // The last record half a minute ago.
    const std::uint32_t start = now - kRecords * kInterval + kInterval / 2;
    std::vector<DialuxRecord> records;
    for (std::uint32_t i = 0; i < kRecords; ++i)
        records.push_back(OfficeReading(start + i * kInterval));
    DialuxImage image;
    image.Serial(630117)
        .Deployment(1)
        .Description("Office north wall")
        .UtcOffsetMinutes(utcOffsetMinutes)
        .Metric(true)
        .Limits(static_cast<std::uint16_t>(RawForCelsius(15) << 8 | RawForCelsius(30)), 0x4614);
    image.LoadTime(start - 180).LaunchTime(start).StartTime(start).Interval(kInterval).Wrap(true);
    auto logger =
        std::make_unique<DialuxLogger>(*DialuxMemory::From(image.Records(records).Build()));
    // Resume reckons from ClockNow, so the clock comes first. With 360 records a minute apart, the
    // last lies at now - 30 s and the next falls due at now + 30 s.
    logger->SetClock(now);
    logger->Resume();
    return logger;
}

std::uint32_t DialuxLogger::ClockNow() const { return clock_.Now(out_); }

void DialuxLogger::SetClock(std::uint32_t seconds) { clock_.Set(seconds, out_); }

void DialuxLogger::Resume() {
    // A full memory that does not wrap, or a launch block with no sensor on, leaves nothing to
    // log, so the flags stay as they are.
    if (memory_.IsFull() || memory_.RecordBytes() == 0) return;
    schedule_.Resume(memory_, memory_.Written(), ClockNow(), flags_);
}

void DialuxLogger::Start() {
    // The data area is emptied before the schedule starts, and CatchUp follows at once so that a
    // record already due is in memory before "F" is answered.
    memory_.Restart();
    schedule_.Start(memory_, ClockNow(), flags_);
    CatchUp();
}

void DialuxLogger::CatchUp() {
    schedule_.CatchUp(memory_, ClockNow(), flags_, [this](std::uint32_t seconds) {
        const DialuxRecord record = sensors_(seconds);
        // False also when this record has just filled the memory, so that the schedule learns of
        // it now and not at the next record.
        return memory_.Append(record.temperature, record.humidity) && !memory_.IsFull();
    });
}

void DialuxLogger::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    // The line's time moves on first, since ClockNow is reckoned from out_ and CatchUp would
    // otherwise miss the records of this interval.
    out_.Idle(ms, answer);
    clock_.Start(out_);
    CatchUp();
}

void DialuxLogger::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    heard_.push_back(byte);
    // In loopback the byte goes straight back and never reaches the frame reader, so no command
    // can be carried out.
    if (loopback_) {
        answer.push_back(byte);
        return;
    }
    switch (reader_.Take(byte)) {
        case FrameReader::Result::kMore:
            return;
        case FrameReader::Result::kDamaged:
            SendMinor(kIllegalByte, answer);
            return;
        case FrameReader::Result::kFrame:
            Take(reader_.Frame(), answer);
            return;
    }
}

bool DialuxLogger::FaultApplies(std::uint8_t letter) {
    return faulted_.Applies(faults_.command, faults_.count, letter);
}

// Answers a frame that could not be taken as a command. It goes out with kNone and without
// FaultApplies, so the configured faults neither alter it nor are counted for it.
void DialuxLogger::SendMinor(std::uint8_t code, std::vector<std::uint8_t>& answer) {
    ++damaged_;
    static const DialuxFaults kNone;
    out_.Send(out_.Now(), Frame(kRefusedFlag, {code}, kNone), answer);
}

void DialuxLogger::Take(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer) {
    if (body.size() < 2) return SendMinor(kNoCommand, answer);
    // Run over the body with its check included, the FCS of an undamaged frame comes to a
    // constant. This precedes the address test, so a damaged frame is refused whatever its address
    // byte says.
    if (Fcs16(body) != kGoodFcs) return SendMinor(kBadCheck, answer);
    // Another address is another device's business.
    if (body[0] != 0) return;
    if (body.size() <= kFrameOverhead) return SendMinor(kNoCommand, answer);
    // The length byte counts the letter and its arguments: "C" with one argument makes a body of 6
    // bytes and a length of 2.
    if (body[1] != body.size() - kFrameOverhead) return SendMinor(kBadLength, answer);
    const std::span<const std::uint8_t> command(body.data() + 2, body.size() - kFrameOverhead);
    commands_.emplace_back(command.begin(), command.end());
    const std::uint8_t letter = command[0];
    // With dropAfterReads at 3 the third read is still answered, and each later request is only
    // noted in commands_.
    if (faults_.dropAfterReads && readsAnswered_ >= *faults_.dropAfterReads) return;
    // Must come before Carry, so that "E" and "M" see the records due by now and "D" clears the
    // flags only after they are written.
    CatchUp();

    static const DialuxFaults kNone;
    const DialuxFaults& f = FaultApplies(letter) ? faults_ : kNone;
    if (f.minorRefusal) {
        if (!f.silent)
            out_.Send(out_.LateBy(f.lateMs), Frame(kRefusedFlag, {*f.minorRefusal}, f), answer);
        return;
    }
    Outcome outcome;
    // A refusal made by a fault skips Carry, so the command changes nothing.
    if (f.majorRefusal)
        outcome.refusal = f.majorRefusal;
    else
        outcome = Carry(letter, command.subspan(1));
    if (f.noReading && letter == 'C' && !outcome.data.empty()) outcome.data[0] = 0;
    // The command has been carried out by now; silence holds back just the answer, and a silent
    // read does not count towards dropAfterReads.
    if (f.silent) return;
    if (letter == 'E' && !outcome.refusal) ++readsAnswered_;
    std::vector<std::uint8_t> inside;
    std::uint8_t flags = 0;
    if (outcome.refusal) {
        flags = kRefusedFlag;
        inside = {kMajorMark, letter, *outcome.refusal};
    } else {
        inside.push_back(f.wrongEcho ? letter : static_cast<std::uint8_t>(~letter));
        inside.insert(inside.end(), outcome.data.begin(), outcome.data.end());
        inside.resize(inside.size() + f.longBy, 0);
    }
    out_.Send(out_.LateBy(f.lateMs), Frame(flags, std::move(inside), f), answer);
}

std::vector<std::uint8_t> DialuxLogger::Frame(std::uint8_t flags, std::vector<std::uint8_t> inside,
                                              const DialuxFaults& f) const {
    // The length is taken before FrameAnswer gets shortBy, so it still gives the full count when
    // an answer is cut short.
    std::vector<std::uint8_t> body = {flags, static_cast<std::uint8_t>(inside.size())};
    body.insert(body.end(), inside.begin(), inside.end());
    return FrameAnswer({}, std::move(body), f.shortBy, f.badFcs);
}

// Checks first and acts second: an unknown letter is refused before the logging state is looked
// at, and the logging state before the number of arguments. Nothing is changed until all three
// have passed.
DialuxLogger::Outcome DialuxLogger::Carry(std::uint8_t letter, std::span<const std::uint8_t> args) {
    // The arguments each command takes; a write's follow its count.
    std::size_t takes = 0;
    switch (letter) {
        case 'C':
        case 'P':
            takes = 1;
            break;
        case 'E':
        case 'L':
            takes = 4;
            break;
        case 'B':
            // Three address bytes, the count, then that many data bytes: a count of 16 needs 20
            // arguments. A missing or zero count leaves 4, which is refused below.
            takes = args.size() >= 4 && args[3] != 0 ? 4 + args[3] : 4;
            break;
        case '@':
        case 'A':
        case 'D':
        case 'F':
        case 'G':
        case 'I':
        case 'K':
        case 'M':
        case 'O':
        case 'T':
            break;
        default:
            return {{}, kUnknownCommand};
    }
    if ((letter == 'B' || letter == 'F' || letter == 'L') && (flags_ & kLogging))
        return {{}, kWhileLogging};
    if (args.size() != takes || (letter == 'B' && takes == 4)) return {{}, kUnknownCommand};

    std::vector<std::uint8_t> data;
    switch (letter) {
        case 'A':
            data.push_back(static_cast<std::uint8_t>(model_.size()));
            data.insert(data.end(), model_.begin(), model_.end());
            break;
        case 'B': {
            bool launchBlock = false;
            Outcome outcome = memory_.Write(args, launchBlock);
            if (launchBlock) flags_ |= kLoaded;
            return outcome;
        }
        case 'C': {
            if (args[0] != 1 && args[0] != 2) return {{}, kUnknownCommand};
            // Read from the sensors at this moment and not from memory, so it works while the
            // logger is stopped. The leading 1 says that a reading follows.
            const DialuxRecord now = sensors_(ClockNow());
            data = {1, args[0] == 1 ? now.temperature : now.humidity};
            break;
        }
        case 'D':
            // Clears the loaded setup flag along with the logging ones.
            flags_ = 0;
            break;
        case 'E':
            return memory_.Read(args);
        case 'F':
            Start();
            break;
        case 'G':
            data.push_back(battery_);
            break;
        case 'K':
            AppendBigEndian(data, ClockNow(), 4);
            break;
        case 'L':
            SetClock(BigEndianAt(args, 0, 4));
            break;
        case 'M':
            // A logger never launched, whose launch block holds no end pointer yet, has no
            // write position past its data start: it gives 0.
            AppendBigEndian(
                data, memory_.Launch(DialuxMemory::kDataEnd, 4) == 0 ? 0 : memory_.EndAddress(), 3);
            // Fills the three address bytes up to four.
            data.push_back(0);
            break;
        case 'O':
            data.push_back(flags_);
            break;
        case 'P':
            if (args[0] > 1) return {{}, kUnknownCommand};
            alert_ = args[0] == 1;
            break;
        case 'T':
            data.push_back(version_);
            break;
        // "@" and "I" change nothing here and are answered with the inverted letter alone.
        default:
            break;
    }
    return {data, std::nullopt};
}

}  // namespace pallix::sim
