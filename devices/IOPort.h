// The byte port every logger link talks through: single bytes, millisecond timeouts,
// quiet-line checks and pauses. All waiting happens on the calling thread against the
// clock, never shorter than asked; a real port sleeps until input arrives or the
// deadline passes, so a five-minute readout does not hold a processor. A reader thread
// may instead block until input arrives, woken from another thread when it is to stop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pallix {

// Line settings as a port definition text states them.
struct LineSettings {
    std::uint32_t baud = 1200;
    int dataBits = 8;
    char parity = 'N';  // 'N', 'O', 'E', 'M' (mark) or 'S' (space)
    int stopBits = 2;

    // Start bit, data, parity and stop bits: the time one byte holds the line.
    int BitsPerByte() const { return 1 + dataBits + (parity != 'N' ? 1 : 0) + stopBits; }
    bool operator==(const LineSettings&) const = default;
};

// Reads a definition such as "COM1: baud=1200 parity=N data=8 stop=2"; the "COMn:" part
// is optional, keys may come in any order and any left out keep their defaults. Nothing
// when the text holds anything else.
std::optional<LineSettings> ParseLineDefinition(std::string_view text);

// Ends a wait for input (IOPort::BlockForInput) from another thread; it stays set until
// cleared.
class InputWake {
  public:
    InputWake();
    ~InputWake();
    InputWake(const InputWake&) = delete;
    InputWake& operator=(const InputWake&) = delete;

    void Set();
    void Clear();
    // Readable while set.
    int Descriptor() const { return fd_; }

  private:
    int fd_ = -1;
};

class IOPort {
  public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = -1;
    // Drain's answer when bytes kept coming until its limit.
    static constexpr int kNotQuiet = -2;
    // No pause is shorter: the coarsest clock step the protocols were timed against.
    static constexpr std::uint32_t kMinPause = 17;
    static constexpr std::uint32_t kDefaultTimeout = 1000;

    IOPort() = default;
    virtual ~IOPort();
    IOPort(const IOPort&) = delete;
    IOPort& operator=(const IOPort&) = delete;

    // Queue sizes are accepted for the callers' sake and not applied.
    virtual int Open(int port, std::uint32_t inQueue, std::uint32_t outQueue);
    virtual int Close();
    // Applies a definition text; null gives 1200 baud, 8 data bits, no parity, 2 stop bits.
    virtual int Configure(const char* definition, int reserved = 0) = 0;
    // ApplyLine's answer when the port's present settings could not be read.
    static constexpr int kSettingsUnread = -3;
    // Applies settings to the open port, with hardware flow control when asked. A port
    // whose settings the system keeps leaves an open port as it was when they are refused
    // (kFailed) or cannot be read (kSettingsUnread); the base goes through Configure.
    virtual int ApplyLine(const LineSettings& settings, bool hardwareFlow);
    // Data bits 7 or 8, parity code 0 (none) or 1 (odd), stop bits 1 or 2; anything else
    // fails without touching the line.
    virtual int SetParams(std::uint32_t baud, int dataBits, int parity, int stopBits);
    virtual void SetTimeout(std::uint32_t ms) { timeout_ = ms; }
    virtual std::uint32_t GetTimeout() const { return timeout_; }
    // Writes that the far end holds back fail after ms (0: a write waits as long as it
    // takes), with count telling how many bytes went.
    virtual void SetWriteTimeout(std::uint32_t ms) { writeTimeout_ = ms; }
    std::uint32_t GetWriteTimeout() const { return writeTimeout_; }
    // The far end's CTS holds our output back and our RTS tells it when we can take input;
    // the port's own settings (Configure, SetParams) turn it off again. A port without
    // modem lines refuses.
    virtual int SetHardwareFlowControl(bool on) { return on ? kFailed : kOk; }
    // Discards input until a pause passes without new bytes. Returns the last byte
    // discarded, -1 when there was none, or kNotQuiet when bytes still came at the limit.
    virtual int Drain(std::uint32_t pause, std::uint32_t limit);
    // True once a pause passes without input; false when bytes kept coming past the limit.
    virtual bool WaitQuiet(std::uint32_t pause, std::uint32_t limit);
    // Discards input and output waiting in the port.
    virtual int Purge() = 0;
    // Discards input only: what was written still reaches the far end. A port whose
    // Purge keeps no output need not override.
    virtual int PurgeInput() { return Purge(); }
    // A pause of at least ms, and never less than kMinPause.
    virtual void Sleep(std::uint32_t ms);
    // Milliseconds on the process clock; the first reading is 1.
    virtual std::uint64_t GetMilliseconds();
    // Reads exactly count bytes within the timeout. On a timeout count becomes 0 and the
    // bytes already waiting stay queued.
    virtual int Read(std::uint32_t& count, std::uint8_t* buffer) = 0;
    // One byte 0..255, or -1 when none came within the timeout.
    virtual int ReadByte();
    virtual std::uint32_t GetBytesAvailable() = 0;
    // What a wait for input came to.
    enum class InputWait { Input, Woken, TimedOut, Failed };
    // Whether the port's input comes from the system, so that a reader may block until it
    // arrives. A simulated line's comes with the clock instead, and its reader looks again
    // whenever the clock has moved.
    virtual bool CanBlockForInput() const { return false; }
    // Blocks until input waits, wake is set, timeoutMs pass (-1: no limit) or the device
    // fails (it went away; errno tells how). A port that cannot block fails at once.
    virtual InputWait BlockForInput(const InputWake& wake, int timeoutMs = -1);
    // Bytes written that the port has not sent yet.
    virtual std::uint32_t GetBytesUnsent() { return 0; }
    // Waits until the bytes written have left the port.
    virtual int WaitUntilSent() { return kOk; }
    virtual int Write(std::uint32_t& count, const std::uint8_t* buffer) = 0;
    virtual int WriteByte(std::uint8_t byte);
    // Writes the bytes that follow a leading count byte (0 to 255).
    virtual int WriteCounted(const std::uint8_t* buffer);
    virtual int WriteString(const char* text);
    // A break of ms milliseconds; 0 leaves it on until ClearBreak.
    virtual int SendBreak(std::uint32_t ms) = 0;
    virtual int ClearBreak() = 0;
    // Modem lines, through which an infrared adapter learns its speed. A port without
    // them ignores the calls.
    virtual void SetDTR() {}
    virtual void ClearDTR() {}
    virtual void SetRTS() {}
    virtual void ClearRTS() {}
    // The modem-status lines the far end drives: clear to send, data set ready, ring
    // indicator and carrier (receive-line signal detect).
    struct ModemStatus {
        bool cts = false;
        bool dsr = false;
        bool ring = false;
        bool rlsd = false;
        bool operator==(const ModemStatus&) const = default;
    };
    // Nothing when the port has no modem-status lines to report (a pseudo-terminal).
    virtual std::optional<ModemStatus> GetModemStatus() { return std::nullopt; }

    // The COM number while open, -1 otherwise.
    int GetPortNumber() const { return port_; }
    bool IsOpen() const { return open_; }

    // Starts the millisecond count afresh; tests that swap clocks call it.
    static void ResetMilliseconds();

  protected:
    // Waits until count bytes wait; false when the timeout passes first.
    bool WaitForInput(std::uint32_t count);
    // Gives the processor away for at most ms while no more input has come. The base
    // returns at once: a port whose clock moves with every reading stays exact that way.
    virtual void IdleUntilInput(std::uint32_t ms) {}

  private:
    int port_ = -1;
    bool open_ = false;
    std::uint32_t timeout_ = kDefaultTimeout;
    std::uint32_t writeTimeout_ = 0;
};

}  // namespace pallix
