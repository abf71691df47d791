// A serial port on the system's terminal interface. COMn opens the device path the
// settings give for it (platform/DevicePaths.h); only COM1 to COM9 exist for the links,
// COM1 to COM99 for the applets.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "devices/IOPort.h"

struct termios;

namespace pallix {

class RS232Port : public IOPort {
  public:
    static constexpr int kLastPort = 9;
    static constexpr int kLastAppletPort = 99;

    // lastPort: the highest COM port this port opens.
    explicit RS232Port(int lastPort = kLastPort) : lastPort_(lastPort) {}
    ~RS232Port() override;

    int Open(int port, std::uint32_t inQueue, std::uint32_t outQueue) override;
    int Close() override;
    // A refused setting closes the port, which the links open afresh.
    int Configure(const char* definition, int reserved = 0) override;
    int ApplyLine(const LineSettings& settings, bool hardwareFlow) override;
    int Purge() override;
    int PurgeInput() override;
    int Read(std::uint32_t& count, std::uint8_t* buffer) override;
    std::uint32_t GetBytesAvailable() override;
    bool CanBlockForInput() const override { return fd_ >= 0; }
    InputWait BlockForInput(const InputWake& wake, int timeoutMs = -1) override;
    // The bytes the driver still holds to send.
    std::uint32_t GetBytesUnsent() override;
    int WaitUntilSent() override;
    int Write(std::uint32_t& count, const std::uint8_t* buffer) override;
    int SetHardwareFlowControl(bool on) override;
    int SendBreak(std::uint32_t ms) override;
    int ClearBreak() override;

    // The variable that asks for a report of each modem line the device refuses.
    static constexpr const char* kTraceVariable = "PALLIX_SERIAL_TRACE";

    // Modem lines. A line the device refuses (a pseudo-terminal has none) is reported on
    // the standard output only, and only when kTraceVariable is set to a value other
    // than "" or "0".
    void SetDTR() override;
    void ClearDTR() override;
    void SetRTS() override;
    void ClearRTS() override;
    // Nothing for a device without modem-status lines (a pseudo-terminal).
    std::optional<ModemStatus> GetModemStatus() override;

    // The port a link creates for itself: an RS232Port, unless a test installed a maker
    // that puts a simulated line behind the links. An empty maker restores the default.
    using Maker = std::function<std::unique_ptr<IOPort>()>;
    static std::unique_ptr<IOPort> Create(int lastPort = kLastPort);
    static void SetMaker(Maker maker);

  protected:
    void IdleUntilInput(std::uint32_t ms) override;
    // The terminal's settings and the wait for output to leave, one place each, so that a
    // test can make the device refuse them.
    virtual int ReadSettings(int fd, termios& settings);
    virtual int WriteSettings(int fd, const termios& settings);
    virtual int DrainOutput(int fd);

  private:
    void ModemLine(unsigned long request, int line, const char* diagnostic);

    // One descriptor serves reading, writing, configuring and line control; a reader
    // thread sleeps on it while another thread may close the port.
    std::atomic<int> fd_{-1};
    int lastPort_;
};

}  // namespace pallix
