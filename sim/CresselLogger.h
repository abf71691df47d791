// A simulated water-temperature logger (Vexo Cressel) on its packet line at 57600 baud.
// It hears frames FF FF C0, the escaped body (serial number, big-endian, or FFFFFFFF for
// every logger; sequence; command letter; arguments), the escaped FCS and FD, and answers
// those addressed to it with C0, its serial number, the sequence in the high four bits, the
// command letter inverted, the reply's data, the FCS and FD (after FF FF, as the host sends
// its own). A command it cannot carry out gets 0xFF in place of the letter and a code after
// it: 7 for a letter it does not know or arguments that do not fit the command, 9 for a
// write, start or clock setting while it is launched, 10 for a write into its header
// outside the launch block. A damaged or strange frame goes unanswered.
//
// After it has answered "@" addressed to its own serial number it no longer answers a
// broadcast "@" until it hears "I", addressed to it or to every logger.
//
// State: writing into the launch block loads a setup (hold: flag bit 1); "F" starts from
// the data start, at once when the start time (launch block +8) has come, else launched
// and awaiting it (bits 0 and 2); it logs one reading every interval by the line's clock
// (Idle), stops when full unless it wraps, and "D" stops it. An immediate start records
// the moment it began as the start time, so that sample i lies at start + i × interval.
// "M" gives the end pointer of the launch block; one of 0 (a logger never launched) as 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/CresselMemory.h"
#include "sim/LoggingSchedule.h"
#include "sim/PacketFrame.h"
#include "sim/SimLogger.h"

namespace pallix::sim {

// What the logger can be told to get wrong.
struct CresselFaults {
    // Only answers to this command go wrong; answers to any command when unset.
    std::optional<std::uint8_t> command{};
    // Only the first count of those answers go wrong; all of them when unset.
    std::optional<int> count{};
    bool silent = false;
    // The answer without its last bytes before the check (into the echo and sequence when
    // more than its data), with a good check.
    std::size_t shortBy = 0;
    // The command letter itself where its inverse belongs.
    bool wrongEcho = false;
    // Another sequence number than the request's.
    bool wrongSequence = false;
    // A refusal with this code; the command is not carried out.
    std::optional<std::uint8_t> refusal{};
    bool badFcs = false;
    // Position 8 of the answer to "C" is 0: no reading to give.
    bool noReading = false;
    // After answering this many memory reads ("E") the logger answers nothing more, as
    // when it drops off the line in the middle of a readout.
    std::optional<int> dropAfterReads{};
    // The answer leaves this late by the line's clock, counted from when the logger turns
    // to the command: one heard while an earlier answer is still on its way waits for it.
    std::uint32_t lateMs = 0;
};

// The calibration record "Q" gives: reference temperature (°C), the logger's raw reading
// at it, the test day (days after 2000-01-01) and the report's number.
struct CresselNist {
    float referenceC = 0;
    std::uint16_t loggerRaw = 0;
    std::uint16_t testDay = 0;
    std::uint32_t reportNumber = 0;
};

class CresselLogger : public SimLogger {
  public:
    static constexpr std::uint32_t kBaud = 57600;
    static constexpr std::uint32_t kBroadcast = 0xFFFFFFFF;
    // State flags as "X" gives them.
    static constexpr std::uint8_t kLaunched = LoggingSchedule::kRunning;
    static constexpr std::uint8_t kSetupLoaded = 2;
    static constexpr std::uint8_t kAwaitingStart = LoggingSchedule::kWaiting;
    // Refusal codes.
    static constexpr std::uint8_t kUnknownCommand = 7;
    static constexpr std::uint8_t kWhileLogging = 9;
    static constexpr std::uint8_t kWriteProtected = 10;

    // A raw reading (16 bits, twelve at the top) at a moment in logger seconds.
    using Thermometer = std::function<std::uint16_t(std::uint32_t seconds)>;

    // The logger keeps this memory, stopped; its clock reads 0 until set.
    explicit CresselLogger(CresselMemory memory, CresselFaults faults = {});

    // The logger the simulated-logger program serves by default: in a pond, logging every
    // minute with wrapping on since six hours before now (logger seconds), launched where
    // local time is UTC + utcOffsetMinutes, with a calibration record.
    static std::unique_ptr<CresselLogger> Trial(std::uint32_t now, std::int16_t utcOffsetMinutes);

    // A water temperature swinging through the day round 14 °C, as raw readings.
    static std::uint16_t PondReading(std::uint32_t seconds);
    // The raw reading (12 bits at the top) that the thermistor gives nearest to a
    // temperature.
    static std::uint16_t RawForCelsius(double celsius);

    const CresselMemory& Memory() const { return memory_; }
    CresselFaults& Faults() { return faults_; }
    std::uint32_t Serial() const { return memory_.Serial(); }
    // Also the serial number of the header (tag 1).
    void SetSerial(std::uint32_t serial) { memory_.SetSerial(serial); }

    void SetModel(std::array<std::uint8_t, 4> model) { model_ = model; }
    void SetBattery(std::uint8_t byte) { battery_ = byte; }
    // None: "Q" answers zeros.
    void SetNist(std::optional<CresselNist> nist) { nist_ = nist; }
    void SetThermometer(Thermometer thermometer) { thermometer_ = std::move(thermometer); }

    // The clock in logger seconds, running with the line's clock.
    std::uint32_t ClockNow() const;
    void SetClock(std::uint32_t seconds);
    std::uint8_t StateFlags() const { return flags_; }
    // Logging again as the memory says, as if it had never stopped: the next reading is
    // the one after the end pointer, due at the start time + its index × interval.
    void Resume();
    bool AnswersBroadcasts() const { return answersBroadcasts_; }

    std::uint32_t Baud() const override { return kBaud; }
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) override;

    // Hears a byte on a line it shares: quiet, another logger has answered the broadcast
    // this byte may end, and this one carries it out without answering. True when the
    // byte ended a broadcast this logger answers.
    bool Hear(std::uint8_t byte, std::vector<std::uint8_t>& answer, bool quiet);

    // The letters of the requests addressed to it or to every logger that arrived whole
    // and unharmed, in order.
    const std::vector<std::uint8_t>& Commands() const { return commands_; }
    // Frames that arrived damaged and went unanswered.
    int DamagedRequests() const { return damaged_; }

  private:
    using Outcome = CommandOutcome;

    // True when the request is a broadcast this logger answers.
    bool Take(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer, bool quiet);
    Outcome Carry(std::uint8_t letter, std::span<const std::uint8_t> args);
    void Start();
    void Stop();
    // Writes the readings due by the clock.
    void CatchUp();
    bool FaultApplies(std::uint8_t letter);
    // The answer to a request, framed for the line.
    std::vector<std::uint8_t> Frame(const std::vector<std::uint8_t>& request, std::uint8_t letter,
                                    const Outcome& outcome, const CresselFaults& f) const;

    CresselMemory memory_;
    CresselFaults faults_;
    FrameReader reader_;
    // Start, eight data and two stop bits a byte.
    TimedAnswers out_{11'000'000 / kBaud};
    std::array<std::uint8_t, 4> model_ = {0x00, 0x01, 0x00, 0x00};
    std::uint8_t battery_ = 0x84;
    std::optional<CresselNist> nist_;
    Thermometer thermometer_ = PondReading;
    bool answersBroadcasts_ = true;
    std::uint8_t flags_ = 0;
    RunningClock clock_;
    LoggingSchedule schedule_;
    std::vector<std::uint8_t> commands_;
    int damaged_ = 0;
    FaultCount faulted_;
    int readsAnswered_ = 0;
};

// Several loggers on one line: every logger hears every byte, and a broadcast is answered
// by the logger of lowest serial number that answers it (a real line would carry the
// answers of several at once as garbage); the others carry it out in silence. The
// interface cable starts at 57600 baud and takes the speed the host selects on DTR and RTS.
class CresselLine : public SimLogger {
  public:
    // Loggers are kept in order of serial number.
    CresselLogger& Add(std::unique_ptr<CresselLogger> logger);
    std::size_t Count() const { return loggers_.size(); }
    CresselLogger& Logger(std::size_t index) { return *loggers_[index]; }

    std::uint32_t Baud() const override { return cable_.Baud(); }
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) override;
    void ModemLines(bool dtr, bool rts, std::uint64_t ms) override;
    const PulsedSpeed& Cable() const { return cable_; }

  private:
    std::vector<std::unique_ptr<CresselLogger>> loggers_;
    PulsedSpeed cable_{CresselLogger::kBaud};
};

}  // namespace pallix::sim
