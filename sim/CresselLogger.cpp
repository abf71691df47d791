/*
 * Plays framed-protocol loggers and the line they share. Bytes pass through Hear into the frame
 * reader; a whole frame goes to Take, which checks it, chooses the faults, has Carry do the
 * command and sends what Frame builds through out_. Logging follows the clock: CatchUp appends the
 * readings that have come due, from Idle, on a launch and before a command, so memory is current
 * when it is read. CresselLine gives every byte to all its loggers and tells the later ones when a
 * broadcast has been answered.
 */
#include "sim/CresselLogger.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "sim/CresselImage.h"

namespace pallix::sim {

namespace {

// No request of the host comes near it: a write of 256 bytes with its framing.
constexpr std::size_t kLongestRequest = 600;
// Serial, sequence, letter and the check.
constexpr std::size_t kShortestRequest = 8;

// The thermistor's temperature for a 12-bit reading.
double Celsius(int reading) {
    // The half keeps the ratio above 0 at reading 0 and the divisor above 0 at 4095. Reading 2047
    // gives 2047.5 / 2048.5 * 10000, near 9995, and about 25 degrees.
    const double b = reading + 0.5;
    const double c = std::log10(b / (4096 - b) * 10000);
    return 560.112 - 267.344 * c + 51.576 * c * c - 5.539 * c * c * c + 0.24814 * c * c * c * c;
}

// Stands in for the letter of a refusal.
constexpr std::uint8_t kRefused = 0xFF;

}  // namespace

CresselLogger::CresselLogger(CresselMemory memory, CresselFaults faults)
    : memory_(std::move(memory)), faults_(std::move(faults)), reader_(kLongestRequest) {}

std::uint16_t CresselLogger::RawForCelsius(double celsius) {
    // Colder is a higher reading; the curve falls steadily over this range.
    int low = 256;
    // The search narrows to two neighbouring readings and takes the nearer. A temperature beyond
    // the range ends at its limit, 256 for too warm and 3840 for too cold.
    int high = 3840;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (Celsius(mid) > celsius ? low : high) = mid;
    }
    const int nearest =
        std::abs(Celsius(low) - celsius) <= std::abs(Celsius(high) - celsius) ? low : high;
    // The twelve bits go to the top of the sixteen: 2047 becomes 32752.
    return static_cast<std::uint16_t>(nearest << 4);
}

std::uint16_t CresselLogger::PondReading(std::uint32_t seconds) {
    constexpr double kDay = 86400;
    // The daily wave crosses its mean at 9:00, so it peaks at 15:00 with 16.5 degrees and is
    // lowest at 3:00 with 11.5, before the wind's 0.3. The cast comes before the subtraction so
    // that seconds below 32400 go negative instead of wrapping.
    const double day = 2 * std::numbers::pi * (static_cast<double>(seconds) - 9 * 3600) / kDay;
    const double wind = 2 * std::numbers::pi * seconds / 4000;
    return RawForCelsius(14 + 2.5 * std::sin(day) + 0.3 * std::sin(wind));
}

std::unique_ptr<CresselLogger> CresselLogger::Trial(std::uint32_t now,
                                                    std::int16_t utcOffsetMinutes) {
    constexpr std::uint16_t kInterval = 60;
    // 360 readings a minute apart make six hours: the first is at now - 21570, the last at now -
    // 30, and the next falls due at now + 30.
    constexpr std::uint32_t kSamples = 6 * 60;
    // The last reading half a minute ago.
    const std::uint32_t start = now - kSamples * kInterval + kInterval / 2;
    std::vector<std::uint16_t> samples;
    for (std::uint32_t i = 0; i < kSamples; ++i)
        samples.push_back(PondReading(start + i * kInterval));
    CresselImage image;
    image.Serial(520117)
        .Deployment(2)
        .Description("Trout pond inlet")
        .UtcOffsetMinutes(utcOffsetMinutes);
    image.LoadTime(start - 180).LaunchTime(start).StartTime(start).Interval(kInterval).Wrap(true);
    auto logger =
        std::make_unique<CresselLogger>(*CresselMemory::From(image.Samples(samples).Build()));
    logger->SetClock(now);
    // Checked against a reference bath at 25 °C on 2026-01-15.
    logger->SetNist(CresselNist{25.0f, RawForCelsius(25.03), 9511, 4417});
    // Needs the clock set first, since the schedule is resumed against ClockNow.
    logger->Resume();
    return logger;
}

std::uint32_t CresselLogger::ClockNow() const { return clock_.Now(out_); }

void CresselLogger::SetClock(std::uint32_t seconds) { clock_.Set(seconds, out_); }

void CresselLogger::Resume() {
    if (memory_.IsFull()) return;
    schedule_.Resume(memory_, memory_.Written(), ClockNow(), flags_);
}

void CresselLogger::Start() {
    memory_.Restart();
    schedule_.Start(memory_, ClockNow(), flags_);
    CatchUp();
}

// Clears every flag, the loaded setup's too, so 'X' then reports 0 and 'B', 'F' and 'L' are taken
// again.
void CresselLogger::Stop() { flags_ = 0; }

void CresselLogger::CatchUp() {
    // The reading that fills the memory is stored and still returns false, as a failed append
    // does.
    schedule_.CatchUp(memory_, ClockNow(), flags_, [this](std::uint32_t seconds) {
        return memory_.Append(thermometer_(seconds)) && !memory_.IsFull();
    });
}

void CresselLogger::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    // The line's time goes to out_ first, because the clock is started and read against it.
    out_.Idle(ms, answer);
    clock_.Start(out_);
    CatchUp();
}

void CresselLogger::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    Hear(byte, answer, false);
}

// True when this logger has just answered a broadcast; quiet says that another already has.
bool CresselLogger::Hear(std::uint8_t byte, std::vector<std::uint8_t>& answer, bool quiet) {
    heard_.push_back(byte);
    switch (reader_.Take(byte)) {
        case FrameReader::Result::kMore:
            return false;
        case FrameReader::Result::kDamaged:
            ++damaged_;
            return false;
        case FrameReader::Result::kFrame:
            break;
    }
    return Take(reader_.Frame(), answer, quiet);
}

bool CresselLogger::FaultApplies(std::uint8_t letter) {
    return faulted_.Applies(faults_.command, faults_.count, letter);
}

bool CresselLogger::Take(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer,
                         bool quiet) {
    // The check is run over the body with its own two check bytes, which gives kGoodFcs for an
    // intact frame. The length test comes first: it covers the reads up to body[5] and keeps the
    // argument length, size - 8, from going below 0.
    if (body.size() < kShortestRequest || Fcs16(body) != kGoodFcs) {
        ++damaged_;
        return false;
    }
    const std::uint32_t serial = BigEndianAt(body, 0, 4);
    const bool broadcast = serial == kBroadcast;
    if (!broadcast && serial != Serial()) return false;
    const std::uint8_t letter = body[5];
    commands_.push_back(letter);
    // From here on a command is still recorded in commands_ but neither carried out nor answered.
    if (faults_.dropAfterReads && readsAnswered_ >= *faults_.dropAfterReads) return false;
    // Readings due by now are stored before the command, so 'E' and 'M' see them and 'D' does not
    // lose them.
    CatchUp();

    // Decided before the command: an "I" to everyone is answered by whoever answers it.
    const bool answers = !broadcast || (!quiet && (letter != '@' || answersBroadcasts_));
    static const CresselFaults kNone;
    // A broadcast this logger leaves unanswered is still carried out, but without faults and
    // without asking FaultApplies.
    const CresselFaults& f = answers && FaultApplies(letter) ? faults_ : kNone;
    const std::span<const std::uint8_t> args(body.data() + 6, body.size() - 6 - 2);
    Outcome outcome;
    if (f.refusal) {
        outcome.refusal = f.refusal;
    } else {
        // An '@' to its own serial makes this logger pass over later '@' broadcasts, leaving them
        // to another on the line, until an 'I' turns its answers on again.
        if (letter == '@' && !broadcast) answersBroadcasts_ = false;
        outcome = Carry(letter, args);
    }
    if (f.noReading && letter == 'C' && !outcome.data.empty()) outcome.data[0] = 0;
    // Silence comes after Carry, so the command has taken effect though no answer leaves.
    if (!answers || f.silent) return false;
    if (letter == 'E' && !outcome.refusal) ++readsAnswered_;
    out_.Send(out_.LateBy(f.lateMs), Frame(body, letter, outcome, f), answer);
    return broadcast;
}

std::vector<std::uint8_t> CresselLogger::Frame(const std::vector<std::uint8_t>& request,
                                               std::uint8_t letter, const Outcome& outcome,
                                               const CresselFaults& f) const {
    std::vector<std::uint8_t> body;
    AppendBigEndian(body, Serial(), 4);
    // Only the upper half of the request's sequence byte returns: 0x35 gives 0x30, or 0x40 with
    // the wrong sequence, and 0xF0 then wraps to 0x00.
    body.push_back(static_cast<std::uint8_t>((request[4] & 0xF0) + (f.wrongSequence ? 0x10 : 0)));
    if (outcome.refusal) {
        body.insert(body.end(), {kRefused, letter, *outcome.refusal});
    } else {
        // A good answer carries the letter's complement, 0xBE for 'A'; no known letter has 0xFF
        // for its complement, so kRefused cannot be mistaken for one.
        body.push_back(f.wrongEcho ? letter : static_cast<std::uint8_t>(~letter));
        body.insert(body.end(), outcome.data.begin(), outcome.data.end());
    }
    return FrameAnswer({0xFF, 0xFF}, std::move(body), f.shortBy, f.badFcs);
}

// The first switch and the two tests after it refuse before anything changes: an unknown letter,
// then a command barred while launched, then a wrong argument length. The second switch does the
// work.
CresselLogger::Outcome CresselLogger::Carry(std::uint8_t letter,
                                            std::span<const std::uint8_t> args) {
    const bool launched = flags_ & kLaunched;
    // The arguments each command takes; a write's follow its count.
    std::size_t takes = 0;
    switch (letter) {
        case 'C':
        case 'X':
            takes = 1;
            break;
        case 'E':
            takes = 4;
            break;
        case 'L':
            takes = 4;
            break;
        case 'B':
            // The fourth byte is the count, and 0 means 256, so such a write takes 260 bytes.
            // Fewer than four bytes fail the length test below.
            takes = args.size() >= 4 ? 4 + (args[3] ? args[3] : 256) : 4;
            break;
        case '@':
        case 'A':
        case 'D':
        case 'F':
        case 'G':
        case 'I':
        case 'K':
        case 'M':
        case 'Q':
            break;
        default:
            return {{}, kUnknownCommand};
    }
    if ((letter == 'B' || letter == 'F' || letter == 'L') && launched) return {{}, kWhileLogging};
    if (args.size() != takes) return {{}, kUnknownCommand};

    std::vector<std::uint8_t> data;
    switch (letter) {
        case 'A':
            data.push_back(static_cast<std::uint8_t>(model_.size()));
            data.insert(data.end(), model_.begin(), model_.end());
            break;
        case 'B': {
            bool launchBlock = false;
            Outcome outcome = memory_.Write(args, launchBlock);
            if (launchBlock) flags_ |= kSetupLoaded;
            return outcome;
        }
        case 'C':
            data.push_back(1);
            AppendBigEndian(data, thermometer_(ClockNow()), 2);
            break;
        case 'D':
            Stop();
            break;
        case 'E':
            return memory_.Read(args);
        case 'F':
            Start();
            break;
        case 'G':
            data.push_back(battery_);
            break;
        case 'I':
            answersBroadcasts_ = true;
            break;
        case 'K':
            AppendBigEndian(data, ClockNow(), 4);
            break;
        case 'L':
            SetClock(BigEndianAt(args, 0, 4));
            break;
        case 'M': {
            // A logger never launched, whose launch block holds no end pointer yet, has no
            // write position past its data start: it gives 0.
            const bool never = memory_.Launch(CresselMemory::kDataEnd, 4) == 0;
            // The position is sent as whole bytes and the bits left over: bit 1004 goes out as 125
            // and 4.
            const std::uint64_t end = never ? 0 : memory_.EndBit();
            AppendBigEndian(data, static_cast<std::uint32_t>(end / 8), 3);
            data.push_back(static_cast<std::uint8_t>(end % 8));
            break;
        }
        case 'Q':
            data.assign(15, 0);
            if (nist_) {
                // The fields add up to 4 + 4 + 2 + 2 + 3 = 15 bytes, the length of the zeros sent
                // without a calibration.
                data.clear();
                AppendBigEndian(data, std::bit_cast<std::uint32_t>(nist_->referenceC), 4);
                AppendBigEndian(data, 0, 4);
                AppendBigEndian(data, nist_->loggerRaw, 2);
                AppendBigEndian(data, nist_->testDay, 2);
                AppendBigEndian(data, nist_->reportNumber, 3);
            }
            break;
        case 'X':
            data.push_back(flags_);
            break;
        default:
            break;
    }
    return {data, std::nullopt};
}

CresselLogger& CresselLine::Add(std::unique_ptr<CresselLogger> logger) {
    // Loggers stand in order of serial, which decides who gets to answer a broadcast first; an
    // equal serial goes after those present. The returned reference outlives later additions
    // because the vector holds pointers.
    const auto at =
        std::upper_bound(loggers_.begin(), loggers_.end(), logger->Serial(),
                         [](std::uint32_t serial, const std::unique_ptr<CresselLogger>& l) {
                             return serial < l->Serial();
                         });
    return **loggers_.insert(at, std::move(logger));
}

void CresselLine::Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) {
    heard_.push_back(byte);
    bool taken = false;
    // Hear stands left of the || so that it runs for every logger, even once one has answered; the
    // other way round the later ones would miss bytes and lose their place in the frame.
    for (const auto& logger : loggers_) taken = logger->Hear(byte, answer, taken) || taken;
}

void CresselLine::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    for (const auto& logger : loggers_) logger->Idle(ms, answer);
}

void CresselLine::ModemLines(bool dtr, bool rts, std::uint64_t) { cable_.Lines(dtr, rts); }

}  // namespace pallix::sim
