// What the simulated packet loggers share: frames that open with 0xC0 and close with 0xFD,
// inside which 0x7D, 0xC0 and 0xFD travel as 0x7D and the byte XOR 0x20, a body that ends
// with the complemented FCS-16 of RFC 1662 (low byte first), answers that leave by the
// line's clock, and an interface cable whose speed the host selects by pulsing DTR and RTS.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pallix::sim {

inline constexpr std::uint8_t kFrameStart = 0xC0;
inline constexpr std::uint8_t kFrameEnd = 0xFD;
inline constexpr std::uint8_t kFrameEscape = 0x7D;
// What the check over a body and its own complemented check comes to.
inline constexpr std::uint16_t kGoodFcs = 0xF0B8;

// A big-endian number of width bytes at a place, and appended.
std::uint32_t BigEndianAt(std::span<const std::uint8_t> bytes, std::size_t at, int width);
void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int width);

// Bit by bit, apart from the hosts' tables, so that the two check each other.
std::uint16_t Fcs16(std::span<const std::uint8_t> bytes);
// Appends body's complemented check, low byte first; a spoilt one is wrong.
void AppendFcs(std::vector<std::uint8_t>& body, bool spoil = false);
// Appends a byte of a frame's inside, escaped where it must be.
void AppendEscaped(std::vector<std::uint8_t>& out, std::uint8_t byte);
// An answer on the line: the preamble, the start byte, the body cut short by shortBy bytes
// with its check (spoilt when asked), escaped, and the end byte.
std::vector<std::uint8_t> FrameAnswer(const std::vector<std::uint8_t>& preamble,
                                      std::vector<std::uint8_t> body, std::size_t shortBy,
                                      bool spoilCheck);

// The host's frames as they arrive byte by byte: from a start byte to an end byte, escapes
// removed. A frame longer than the longest a host sends is line noise.
class FrameReader {
  public:
    enum class Result { kMore, kFrame, kDamaged };

    explicit FrameReader(std::size_t longest) : longest_(longest) {}

    Result Take(std::uint8_t byte);
    // The last whole frame's inside, its check included.
    const std::vector<std::uint8_t>& Frame() const { return frame_; }

  private:
    std::size_t longest_;
    bool inFrame_ = false;
    bool escaped_ = false;
    std::vector<std::uint8_t> frame_;
};

// Answers that leave when the line's clock (Idle) says they are due, in order of time.
class TimedAnswers {
  public:
    // The time one answer byte holds the line, so that the device knows when it is free.
    explicit TimedAnswers(std::uint32_t byteMicroseconds = 0) : byteUs_(byteMicroseconds) {}
    // The line's clock is now at ms: what is due goes into answer.
    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer);
    // Bytes that leave at dueMs: at once when due now and nothing due earlier waits.
    void Send(std::uint64_t dueMs, std::vector<std::uint8_t> bytes,
              std::vector<std::uint8_t>& answer);
    // The clock as Idle last told it; whether it has told it at all.
    std::uint64_t Now() const { return now_; }
    // When an answer that takes ms to make leaves: a device that is slow to answer carries
    // out one command at a time, so it begins once its earlier answers have left.
    std::uint64_t LateBy(std::uint64_t ms) const {
        return ms == 0 ? now_ : std::max(now_, busyUntil_) + ms;
    }
    bool KnowsTime() const { return knowsTime_; }

  private:
    struct Pending {
        std::uint64_t dueMs;
        std::vector<std::uint8_t> bytes;
    };

    std::uint32_t byteUs_;
    std::uint64_t now_ = 0;
    std::uint64_t busyUntil_ = 0;
    bool knowsTime_ = false;
    std::vector<Pending> pending_;
};

// A logger's clock in seconds, running with the line's clock as the answers' Idle tells it.
class RunningClock {
  public:
    std::uint32_t Now(const TimedAnswers& line) const;
    void Set(std::uint32_t seconds, const TimedAnswers& line);
    // The line's clock is known: a clock set before starts running now.
    void Start(const TimedAnswers& line);

  private:
    std::uint32_t base_ = 0;
    std::optional<std::uint64_t> anchorMs_;
};

// Counts the answers a fault spoils: those to one command, or to any, up to a count.
class FaultCount {
  public:
    bool Applies(std::optional<std::uint8_t> command, std::optional<int> count,
                 std::uint8_t letter);
    void Reset() { spoilt_ = 0; }

  private:
    int spoilt_ = 0;
};

// An interface cable or adapter that the host sets to a speed: DTR raised again while RTS
// is high begins a selection, and each rise of RTS after it counts one pulse.
class PulsedSpeed {
  public:
    // The speeds by count of pulses.
    static constexpr std::uint32_t kSpeeds[5] = {9600, 19200, 57600, 115200, 38400};

    // The speed until the host selects one.
    explicit PulsedSpeed(std::uint32_t startBaud) : startBaud_(startBaud) {}

    void Lines(bool dtr, bool rts);
    // 0 after more pulses than there are speeds: none the host can use.
    std::uint32_t Baud() const;
    int Selections() const { return selections_; }
    // The pulses of the last selection.
    int Pulses() const { return pulses_; }

  private:
    std::uint32_t startBaud_;
    bool dtr_ = false;
    bool rts_ = false;
    bool selecting_ = false;
    int selections_ = 0;
    int pulses_ = 0;
};

}  // namespace pallix::sim
