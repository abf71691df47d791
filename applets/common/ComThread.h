// The applets' serial component: one COM port of the suite, a reader thread on it, and
// each chunk of received bytes handed to the window thread in order. TAdvancedCom adds the
// DTR and RTS lines and the modem-status lines.
//
// The hand-over: the reader queues each chunk as soon as it has read it and blocks until
// the window thread has taken it through DeliverPending, which the link's waits call and
// which the window layer runs when the notifier asks it to. On a port whose input comes
// from the system the reader sleeps in the port until bytes arrive or it is told to stop,
// and while it watches the modem-status lines also until Timeout passes in silence.
// On a simulated line, whose input comes with the clock, it looks at the port whenever the
// window thread lets the clock move (WaitForData), before the clock moves on, so that a
// test on a virtual clock sees every byte at the time it arrived.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "devices/IOPort.h"

namespace pallix::applets {

// The component's own error texts, raised by property writers, setups and writes.
class ComError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TParity { none, odd, even, mark, space };
enum class TStopBits { s1, s1_5, s2 };
enum class TDtrControl { dtrDisable, dtrEnable, dtrHandshake };
enum class TRtsControl { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };

// What the reader thread and the window thread share; every field under mutex.
struct ComShared {
    std::mutex mutex;
    std::condition_variable changed;
    bool terminate = false;
    bool FRunning = false;
    // The reader sleeps in the port until input arrives, and wake ends that sleep.
    bool blocking = false;
    InputWake wake;
    // How long a reader that watches the modem-status lines waits in a silent port before
    // it looks at them.
    std::uint32_t timeoutMs = 100;
    // What was handed over and not yet taken, a chunk or the modem-status lines;
    // delivering while its handler runs.
    std::optional<std::string> chunk;
    std::optional<IOPort::ModemStatus> status;
    bool delivering = false;
    // Counts what the window thread did that may bring input on a simulated line: writes,
    // purges, time passing.
    std::uint64_t moves = 0;
    // The last move after which the reader found nothing to read by then.
    std::uint64_t quietAfter = ~std::uint64_t{0};
    // The read error that ended the reader.
    std::string failure;
    std::function<void()> notifier;
};

// The reader thread. It reads the port only while holding the shared mutex, which the
// window thread also holds for every call on the port, so the port need not be thread-safe;
// only the sleep until input arrives goes without it.
class TComport {
  public:
    // name: the component's name in the read error texts.
    TComport(ComShared& shared, IOPort& port, std::uint32_t packetSize, bool useClearCommError,
             std::string name);
    virtual ~TComport();
    TComport(const TComport&) = delete;
    TComport& operator=(const TComport&) = delete;

    void Start();
    // Asks the thread to end and wakes it, also from the port and the hand-over; Join
    // waits for it.
    void Terminate();
    void Join();

  protected:
    using Lock = std::unique_lock<std::mutex>;

    virtual void Execute();
    // Reads until asked to end; false when the port failed.
    virtual bool ReadLoop();
    // Called after every read, also one that brought nothing, with the shared mutex held.
    virtual void AfterRead(Lock& lock) {}
    // Whether a read that brings nothing is worth ending in a silent port: else the reader
    // sleeps there until input arrives.
    virtual bool WatchesLines() const { return false; }
    void StoreData(const std::uint8_t* bytes, std::uint32_t count);
    // Hands the chunk over and waits until the window thread has taken it; with the
    // shared mutex held, which it lets go meanwhile.
    void DeliverChunk(Lock& lock);
    // Hands over what is set in the shared state and waits until it is taken.
    void HandOver(Lock& lock);

    ComShared& shared_;
    IOPort& port_;
    const std::uint32_t packetSize_;
    // The suite's port keeps no error state to clear: a damaged byte is just a wrong byte.
    const bool useClearCommError_;
    const std::string name_;
    std::string chunk_;

  private:
    std::thread thread_;
};

// Also reports the modem-status lines: once at the start when any is on, and after every
// read when they changed, while watching them (OnStatusChanged assigned at the opening).
// A silent port ends its read after Timeout, so that a line that changes while no bytes
// arrive is seen then; on a simulated line, each time the clock moved.
class TAdvComport : public TComport {
  public:
    TAdvComport(ComShared& shared, IOPort& port, std::uint32_t packetSize, bool useClearCommError,
                bool watchStatus);

  protected:
    void Execute() override;
    void AfterRead(Lock& lock) override;
    bool WatchesLines() const override { return watchStatus_; }

  private:
    void DoStatusChanged(Lock& lock);

    const bool watchStatus_;
    IOPort::ModemStatus lines_;
};

class TComThread {
  public:
    using PacketEvent = std::function<void(const std::string& buffer)>;

    static constexpr const char* kVersion = "4.22";
    static constexpr const char* kUnavailable = "Comport Unavailable.";
    static constexpr const char* kNotInitialized = "Com not initialized.";

    TComThread() = default;
    virtual ~TComThread();
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    // Properties; each writer applies itself to an open port and raises on failure.
    // Kept, not applied: the system's serial queues keep the size their driver gives them.
    std::uint32_t BufSize() const { return FBufSize; }
    void SetBufSize(std::uint32_t value);
    std::uint32_t Baud() const { return FBaud; }
    void SetBaud(std::uint32_t value);
    std::uint32_t DataBits() const { return FDataBits; }
    void SetDataBits(std::uint32_t value);
    TParity Parity() const { return FParity; }
    void SetParity(TParity value);
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits value);
    std::uint32_t Port() const { return FPort; }
    void SetPort(std::uint32_t value);
    std::uint32_t PacketSize() const { return FPacketSize; }
    void SetPacketSize(std::uint32_t value);
    // The reader hands each read's bytes over at once instead of after read time-outs;
    // while it watches the modem-status lines a silent port ends its read after Timeout.
    std::uint32_t Timeout() const { return FTimeout; }
    void SetTimeout(std::uint32_t value);
    std::string Version() const { return kVersion; }
    void SetVersion(const std::string&) {}
    // The system's serial ports neither stop on a line error nor keep an error state to
    // clear (a damaged byte is just a wrong byte), so these two change nothing.
    bool UseNoAbort = false;
    bool UseClearCommError = false;
    // Called on the window thread with each received chunk.
    PacketEvent OnPacketReceived;

    // Opens "COM" + Port; never raises: Initialized and ErrorText tell the outcome.
    void ComInit();
    void ComClose();
    // Whether the port is open; a port whose reader ended on an error counts as closed.
    bool Initialized();
    const std::string& ErrorText() const { return FErrorText; }
    // Closes the port and keeps text as its error, as for a port that failed.
    void ClosePortWithError(const std::string& text);

    // Raises "Send Error: " and the error number when the port refuses the bytes or does
    // not take them within the time the line needs for them. With RTS toggled, RTS is up
    // from before the first byte until the last has left.
    void Write(const std::string& text);
    void Write(char c);
    void Write(const void* buffer, int count);
    void Purge();
    void SetBreak();
    void ClearBreak();
    std::uint32_t InQueueLen();
    // The bytes written that the driver has not sent yet.
    std::uint32_t OutQueueLen();

    // Window thread: gives what waits to be taken, if anything, to its handler: a chunk to
    // OnPacketReceived, the modem-status lines to DeliverStatus; true when it did. Also
    // notices a reader that ended on an error.
    bool DeliverPending();
    // Called on the reader thread whenever something waits to be taken or the reader
    // ended; the window layer posts a call to DeliverPending. Set before ComInit.
    void SetNotifier(std::function<void()> notifier);
    // Window thread: lets ms pass on the clock, ending early when something waits to be
    // taken or the reader ended. On a simulated line it ends after 10 ms of the clock at
    // the latest, so that the caller turns its message loop meanwhile.
    void WaitForData(std::uint64_t ms);
    // Whether every hand-over reaches the window thread by itself: the reader sleeps in the
    // port and the notifier is set. The window thread may then sleep in its own event
    // loop instead of in WaitForData.
    bool HandsOverByNotifier();

    // The time the line needs for count bytes at the current settings, with room for the
    // system's delays: the limit of a write.
    std::uint32_t WriteLimitMs(std::uint32_t count) const;

  protected:
    virtual void SetupThread();
    virtual void SetupState();
    // Window thread: the modem-status lines the reader reported.
    virtual void DeliverStatus(const IOPort::ModemStatus& status) {}
    // Whether RTS goes up only while a write is sent.
    virtual bool TogglesRts() const { return false; }
    void SetupTimeouts();
    void SetupBuffers();
    void InitPort();
    bool HasReader() const { return reader_ != nullptr; }
    // Runs f on the open port under the shared mutex.
    template <typename F>
    void WithPort(F f) {
        std::lock_guard lock(shared_.mutex);
        if (port_) f(*port_);
    }
    // Line settings from the properties, with hardware flow control when asked; raises
    // "GetCommState Failed." when the device's settings cannot be read, "SetCommState
    // Failed." when the settings are refused. A device's port stays open as it was.
    void ConfigureLine(bool hardwareFlow);
    // Starts a reader made for the open port.
    void StartReader(std::unique_ptr<TComport> reader);

    bool FInitialized = false;
    std::string FErrorText;
    ComShared shared_;
    std::unique_ptr<TComport> reader_;
    std::unique_ptr<IOPort> port_;

  private:
    void TakeReaderFailure();

    std::uint32_t FBufSize = 128;
    std::uint32_t FBaud = 19200;
    std::uint32_t FDataBits = 8;
    TParity FParity = TParity::none;
    TStopBits FStopBits = TStopBits::s1;
    std::uint32_t FPort = 1;
    std::uint32_t FPacketSize = 80;
    std::uint32_t FTimeout = 100;
};

class TAdvancedCom : public TComThread {
  public:
    using StatusEvent = std::function<void(bool ctsOn, bool dsrOn, bool ringOn, bool rlsdOn)>;

    TDtrControl DtrControl() const { return FDtrControl; }
    void SetDtrControl(TDtrControl value);
    TRtsControl RtsControl() const { return FRtsControl; }
    void SetRtsControl(TRtsControl value);
    // Called on the window thread with the modem-status lines; assign before ComInit. A
    // port without them (a pseudo-terminal) never calls it.
    StatusEvent OnStatusChanged;

    void SetDtr(bool on);
    void SetRts(bool on);

  protected:
    void SetupThread() override;
    void SetupState() override;
    void DeliverStatus(const IOPort::ModemStatus& status) override;
    bool TogglesRts() const override { return FRtsControl == TRtsControl::rtsToggle; }

  private:
    TDtrControl FDtrControl = TDtrControl::dtrEnable;
    TRtsControl FRtsControl = TRtsControl::rtsToggle;
};

// Fills list with the names of the ports among COM1 ... COM<count> (at most 99) that open,
// each opened with queueSize and closed again; false when none does.
bool ListComPorts(int count, std::vector<std::string>& list, std::uint32_t queueSize = 128);

}  // namespace pallix::applets
