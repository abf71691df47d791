/*
 * Turns replies into framed bytes, takes requests apart again and keeps the link's time.
 * FrameAnswer passes a body through AppendFcs and then AppendEscaped, so the check bytes are
 * escaped too; FrameReader removes escapes but leaves testing the check to its caller.
 * TimedAnswers holds bytes until Idle reaches their time, and RunningClock reads its seconds from
 * that same clock, so both stand still between calls of Idle.
 */
#include "sim/PacketFrame.h"

#include <algorithm>
#include <iterator>

namespace pallix::sim {

// The caller must keep at + width within bytes. The bytes 0x12, 0x34 read with width 2 give
// 0x1234.
std::uint32_t BigEndianAt(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

// Works lowest bit first and leaves out the final complement, which AppendFcs adds; run over a
// body and its check together, it comes to kGoodFcs. No bytes give 0xFFFF.
std::uint16_t Fcs16(std::span<const std::uint8_t> bytes) {
    std::uint16_t fcs = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        fcs ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            fcs = (fcs & 1) ? static_cast<std::uint16_t>((fcs >> 1) ^ 0x8408) : fcs >> 1;
    }
    return fcs;
}

void AppendFcs(std::vector<std::uint8_t>& body, bool spoil) {
    std::uint16_t fcs = static_cast<std::uint16_t>(~Fcs16(body));
    if (spoil) fcs ^= 0x0101;
    body.push_back(static_cast<std::uint8_t>(fcs));
    body.push_back(static_cast<std::uint8_t>(fcs >> 8));
}

void AppendEscaped(std::vector<std::uint8_t>& out, std::uint8_t byte) {
    if (byte == kFrameStart || byte == kFrameEnd || byte == kFrameEscape) {
        out.push_back(kFrameEscape);
        out.push_back(byte ^ 0x20);
    } else {
        out.push_back(byte);
    }
}

std::vector<std::uint8_t> FrameAnswer(const std::vector<std::uint8_t>& preamble,
                                      std::vector<std::uint8_t> body, std::size_t shortBy,
                                      bool spoilCheck) {
    // Cut before the check is made, so a shortened body still gets a matching check unless
    // spoilCheck is set. A shortBy beyond the size empties the body.
    body.resize(body.size() - std::min(shortBy, body.size()));
    AppendFcs(body, spoilCheck);
    std::vector<std::uint8_t> framed = preamble;
    framed.push_back(kFrameStart);
    for (const std::uint8_t byte : body) AppendEscaped(framed, byte);
    framed.push_back(kFrameEnd);
    return framed;
}

FrameReader::Result FrameReader::Take(std::uint8_t byte) {
    // A bare start byte opens a new frame even inside another; the unfinished one is dropped
    // without a kDamaged.
    if (byte == kFrameStart) {
        inFrame_ = true;
        escaped_ = false;
        frame_.clear();
        return Result::kMore;
    }
    if (!inFrame_) return Result::kMore;
    if (byte == kFrameEnd) {
        inFrame_ = false;
        return escaped_ ? Result::kDamaged : Result::kFrame;
    }
    if (escaped_) {
        frame_.push_back(byte ^ 0x20);
        escaped_ = false;
    } else if (byte == kFrameEscape) {
        escaped_ = true;
    } else {
        frame_.push_back(byte);
    }
    // Counts bytes with escapes removed. With longest_ at 600, the 601st byte damages the frame,
    // and the rest is ignored until the next start byte, so the damage is reported once.
    if (frame_.size() <= longest_) return Result::kMore;
    inFrame_ = false;
    return Result::kDamaged;
}

void TimedAnswers::Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) {
    now_ = std::max(now_, ms);
    knowsTime_ = true;
    std::size_t due = 0;
    while (due < pending_.size() && pending_[due].dueMs <= now_) {
        answer.insert(answer.end(), pending_[due].bytes.begin(), pending_[due].bytes.end());
        ++due;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
}

void TimedAnswers::Send(std::uint64_t dueMs, std::vector<std::uint8_t> bytes,
                        std::vector<std::uint8_t>& answer) {
    if (bytes.empty()) return;
    // Rounded up to whole milliseconds: 10 bytes of 1146 microseconds hold the line for 12 ms.
    busyUntil_ = std::max(busyUntil_, dueMs) + (bytes.size() * byteUs_ + 999) / 1000;
    // Nothing overtakes bytes already waiting that are due no later.
    const auto at = std::upper_bound(pending_.begin(), pending_.end(), dueMs,
                                     [](std::uint64_t t, const Pending& p) { return t < p.dueMs; });
    if (dueMs <= now_ && at == pending_.begin()) {
        answer.insert(answer.end(), bytes.begin(), bytes.end());
        return;
    }
    pending_.insert(at, Pending{dueMs, std::move(bytes)});
}

std::uint32_t RunningClock::Now(const TimedAnswers& line) const {
    // Set to 1000 at 5000 ms, the clock reads 1002 at 7999 ms. Without an anchor it stands at
    // base_.
    const std::uint64_t passed = anchorMs_ ? (line.Now() - *anchorMs_) / 1000 : 0;
    return base_ + static_cast<std::uint32_t>(passed);
}

void RunningClock::Set(std::uint32_t seconds, const TimedAnswers& line) {
    base_ = seconds;
    anchorMs_ = line.KnowsTime() ? std::optional(line.Now()) : std::nullopt;
}

void RunningClock::Start(const TimedAnswers& line) {
    if (!anchorMs_) anchorMs_ = line.Now();
}

bool FaultCount::Applies(std::optional<std::uint8_t> command, std::optional<int> count,
                         std::uint8_t letter) {
    if (command && *command != letter) return false;
    if (count && spoilt_ >= *count) return false;
    ++spoilt_;
    return true;
}

void PulsedSpeed::Lines(bool dtr, bool rts) {
    // From both lines low, raising both begins a selection with no pulse; two further rises of RTS
    // then give kSpeeds[2], 57600.
    if (dtr && !dtr_ && rts) {
        ++selections_;
        pulses_ = 0;
        selecting_ = true;
    } else if (selecting_ && dtr && rts && !rts_) {
        ++pulses_;
    }
    dtr_ = dtr;
    rts_ = rts;
}

std::uint32_t PulsedSpeed::Baud() const {
    if (selections_ == 0) return startBaud_;
    return pulses_ < static_cast<int>(std::size(kSpeeds)) ? kSpeeds[pulses_] : 0;
}

}  // namespace pallix::sim
