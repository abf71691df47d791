// A simulated temperature/relative-humidity logger (Vexo Dialux) on its direct cable at
// 38400 baud. It hears frames C0, the escaped body (address 0, the number of command bytes,
// the command bytes), the escaped FCS and FD, and answers with C0, a flags byte, a length
// byte (the bytes up to the check), the command letter inverted, the reply's data, the FCS
// and FD. A frame it cannot take gets a minor refusal (flags 0x40, length 1, a code: 1 bad
// check, 3 no command, 6 a broken escape or an overlong frame, 7 a length byte that does
// not count the bytes); a command it cannot carry out a major one (flags 0x40, length 3,
// FF, the letter, a code: 7 a letter it does not know or arguments that do not fit, 9 a
// write, start or clock setting while it logs, 10 a write into its header outside the
// launch block). A frame to another address goes unanswered.
//
// State byte ("O"): bit 2 once a launch block was written (parameters loaded), bit 0 while
// it logs; both while a started logger awaits its start time. "F" starts from the data
// start; an immediate start records the moment it began as the start time, so that record
// i lies at start + i × interval. It logs one record every interval by the line's clock
// (Idle), stops when full unless it wraps, and "D" stops it. "M" gives the end pointer of
// the launch block; one of 0 (a logger never launched) as 0.
//
// Loop-back: the cable's plug shorted tip to ring, every byte comes straight back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/DialuxImage.h"
#include "sim/DialuxMemory.h"
#include "sim/LoggingSchedule.h"
#include "sim/PacketFrame.h"
#include "sim/SimLogger.h"

namespace pallix::sim {

// What the logger can be told to get wrong.
struct DialuxFaults {
    // Only answers to this command go wrong; answers to any command when unset.
    std::optional<std::uint8_t> command{};
    // Only the first count of those answers go wrong; all of them when unset.
    std::optional<int> count{};
    bool silent = false;
    // The answer without its last bytes before the check (into the echo, length and flags
    // when more than its data), with a good check.
    std::size_t shortBy = 0;
    // The answer's data with this many more bytes.
    std::size_t longBy = 0;
    // The command letter itself where its inverse belongs.
    bool wrongEcho = false;
    // A minor or a major refusal with this code; the command is not carried out.
    std::optional<std::uint8_t> minorRefusal{};
    std::optional<std::uint8_t> majorRefusal{};
    bool badFcs = false;
    // Position 5 of the answer to "C" is 0: no reading to give.
    bool noReading = false;
    // After answering this many memory reads ("E") the logger answers nothing more, as
    // when it drops off the line in the middle of a readout.
    std::optional<int> dropAfterReads{};
    // The answer leaves this late by the line's clock, counted from when the logger turns
    // to the command: one heard while an earlier answer is still on its way waits for it.
    std::uint32_t lateMs = 0;
};

class DialuxLogger : public SimLogger {
  public:
    static constexpr std::uint32_t kBaud = 38400;
    // State bits as "O" gives them.
    static constexpr std::uint8_t kLogging = LoggingSchedule::kRunning;
    static constexpr std::uint8_t kLoaded = LoggingSchedule::kWaiting;
    // Refusal codes.
    static constexpr std::uint8_t kBadCheck = 1;
    static constexpr std::uint8_t kNoCommand = 3;
    static constexpr std::uint8_t kIllegalByte = 6;
    static constexpr std::uint8_t kBadLength = 7;
    static constexpr std::uint8_t kUnknownCommand = 7;
    static constexpr std::uint8_t kWhileLogging = 9;
    static constexpr std::uint8_t kWriteProtected = 10;

    // A reading (temperature raw byte, humidity %) at a moment in logger seconds.
    using Sensors = std::function<DialuxRecord(std::uint32_t seconds)>;

    // The logger keeps this memory, stopped; its clock reads 0 until set.
    explicit DialuxLogger(DialuxMemory memory, DialuxFaults faults = {});

    // The logger the simulated-logger program serves by default: in an office, logging
    // temperature and humidity every minute with wrapping on since six hours before now
    // (logger seconds), launched where local time is UTC + utcOffsetMinutes.
    static std::unique_ptr<DialuxLogger> Trial(std::uint32_t now, std::int16_t utcOffsetMinutes);
    // An office's air, swinging through the day round 22 °C and 45 %.
    static DialuxRecord OfficeReading(std::uint32_t seconds);
    // The raw byte the thermistor gives nearest to a temperature.
    static std::uint8_t RawForCelsius(double celsius);

    const DialuxMemory& Memory() const { return memory_; }
    DialuxFaults& Faults() { return faults_; }
    // New faults, counted afresh.
    void SetFaults(DialuxFaults faults) {
        faults_ = std::move(faults);
        faulted_.Reset();
    }
    std::uint32_t Serial() const { return memory_.Serial(); }

    void SetModel(std::array<std::uint8_t, 4> model) { model_ = model; }
    void SetBattery(std::uint8_t byte) { battery_ = byte; }
    void SetVersion(std::uint8_t byte) { version_ = byte; }
    void SetSensors(Sensors sensors) { sensors_ = std::move(sensors); }
    void SetLoopback(bool on) { loopback_ = on; }

    // The clock in logger seconds, running with the line's clock.
    std::uint32_t ClockNow() const;
    void SetClock(std::uint32_t seconds);
    std::uint8_t StateFlags() const { return flags_; }
    // Logging again as the memory says, as if it had never stopped: the next record is the
    // one after the end pointer, due at the start time + its index × interval.
    void Resume();
    // The alert output's level as "P" last drove it; none before.
    std::optional<bool> AlertOutput() const { return alert_; }

    std::uint32_t Baud() const override { return kBaud; }
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override;
    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) override;

    // The commands that arrived whole and unharmed, letters and arguments, in order.
    const std::vector<std::vector<std::uint8_t>>& Commands() const { return commands_; }
    // Frames refused for their framing.
    int DamagedRequests() const { return damaged_; }

  private:
    using Outcome = CommandOutcome;

    void Take(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer);
    Outcome Carry(std::uint8_t letter, std::span<const std::uint8_t> args);
    void Start();
    // Writes the records due by the clock.
    void CatchUp();
    bool FaultApplies(std::uint8_t letter);
    // A framed answer: flags, the length byte, then the body's bytes.
    std::vector<std::uint8_t> Frame(std::uint8_t flags, std::vector<std::uint8_t> inside,
                                    const DialuxFaults& f) const;
    void SendMinor(std::uint8_t code, std::vector<std::uint8_t>& answer);

    DialuxMemory memory_;
    DialuxFaults faults_;
    FrameReader reader_;
    // Start, eight data and two stop bits a byte.
    TimedAnswers out_{11'000'000 / kBaud};
    std::array<std::uint8_t, 4> model_ = {0x00, 0x02, 0x04, 0x00};
    std::uint8_t battery_ = 210;
    std::uint8_t version_ = 72;
    Sensors sensors_ = OfficeReading;
    bool loopback_ = false;
    std::uint8_t flags_ = 0;
    std::optional<bool> alert_;
    RunningClock clock_;
    LoggingSchedule schedule_;
    std::vector<std::vector<std::uint8_t>> commands_;
    int damaged_ = 0;
    FaultCount faulted_;
    int readsAnswered_ = 0;
};

}  // namespace pallix::sim
