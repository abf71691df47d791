// An IOPort whose far end is a simulated logger, timed on a virtual clock: each byte
// holds the line for its bits at the configured speed, a logger's answer starts when the
// command has fully arrived, and a byte is available only once the clock says it is in.
// Busy waits make progress because the clock steps on every reading: give the clock a
// step of 1 ms (VirtualClock(start, 1)), which also bounds how late a byte is noticed.
// The logger is told the time (Idle) before each byte it hears and whenever the port
// looks at the line, so that it can speak later by the clock.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "devices/IOPort.h"
#include "platform/Clock.h"
#include "sim/SimLogger.h"

namespace pallix::sim {

class SimPort : public IOPort {
  public:
    // Neither the clock nor the logger is owned; both outlive the port.
    SimPort(platform::VirtualClock& clock, SimLogger& logger);
    ~SimPort() override;

    int Open(int port, std::uint32_t inQueue, std::uint32_t outQueue) override;
    int Close() override;
    int Configure(const char* definition, int reserved = 0) override;
    int Purge() override;
    int Read(std::uint32_t& count, std::uint8_t* buffer) override;
    std::uint32_t GetBytesAvailable() override;
    int Write(std::uint32_t& count, const std::uint8_t* buffer) override;
    int SendBreak(std::uint32_t ms) override;
    // The simulated line has no modem lines to hold bytes back; the setting is taken.
    int SetHardwareFlowControl(bool) override { return IsOpen() ? kOk : kFailed; }
    int ClearBreak() override;
    // The logger hears every change of a modem line.
    void SetDTR() override { SetModemLines(true, rts_); }
    void ClearDTR() override { SetModemLines(false, rts_); }
    void SetRTS() override { SetModemLines(dtr_, true); }
    void ClearRTS() override { SetModemLines(dtr_, false); }

    // Opening fails as for a missing port; configuring fails as for a refused setting.
    void FailOpen(bool on) { failOpen_ = on; }
    void FailConfigure(bool on) { failConfigure_ = on; }
    // Bytes that arrive from the line by themselves, the first at atMs and the rest one
    // after another at line speed.
    void Inject(std::uint64_t atMs, const std::vector<std::uint8_t>& bytes);

    // Lets the logger hear what has reached it by now. Reads do this by themselves; a test
    // calls it before looking at the logger when the host has stopped reading.
    void Deliver();

    // Bytes the logger sent that the host never read: lost with a closed port's queue,
    // or still on the line.
    std::size_t UnreadBytes();

    const LineSettings& Settings() const { return settings_; }
    bool IsBreakOn() const { return breakOn_; }
    // Every byte the host wrote, whether or not the logger could hear it, with the virtual
    // time it was written at.
    struct WireByte {
        std::uint64_t ms;
        std::uint8_t byte;
    };
    const std::vector<WireByte>& Wire() const { return wire_; }
    // The same bytes alone.
    std::vector<std::uint8_t> Written() const;
    // Both modem lines after every call that set one, at its virtual time; lines start low.
    struct LineEvent {
        std::uint64_t ms;
        bool dtr;
        bool rts;
    };
    const std::vector<LineEvent>& LineEvents() const { return lineEvents_; }
    // Nanoseconds one byte holds the line at the current settings.
    std::uint64_t ByteNs() const;

  private:
    struct Timed {
        std::uint64_t at;  // ns on the virtual clock
        std::uint8_t byte;
    };

    std::uint64_t NowNs() const { return clock_.Peek() * 1'000'000; }
    void Arrive(std::uint64_t at, std::uint8_t byte);
    // Discards the bytes that have come in by now.
    void DropArrived();
    // Tells the logger the time; what it says then goes out.
    void Tick(std::uint64_t at);
    // Puts the logger's answer on the line from at on.
    void Send(std::uint64_t at);
    void SetModemLines(bool dtr, bool rts);

    platform::VirtualClock& clock_;
    SimLogger& logger_;
    LineSettings settings_;
    bool failOpen_ = false;
    bool failConfigure_ = false;
    std::deque<Timed> toLogger_;
    std::deque<Timed> fromLogger_;
    std::uint64_t hostLineFree_ = 0;
    std::uint64_t loggerLineFree_ = 0;
    bool breakOn_ = false;
    std::uint64_t breakStart_ = 0;
    std::vector<WireByte> wire_;
    std::vector<std::uint8_t> answer_;
    std::size_t dropped_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    std::vector<LineEvent> lineEvents_;
};

}  // namespace pallix::sim
