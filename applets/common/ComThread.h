// The applets' serial component: one COM port of the suite, a reader thread on it, and
// each chunk of received bytes handed to the window thread in order. TAdvancedCom adds the
// DTR and RTS lines.
//
// The hand-over: the reader queues one chunk and blocks until the window thread has taken
// it through DeliverPending, which the link's waits call and which the window layer runs
// when the notifier asks it to. While the window thread waits for data (WaitForData), the
// reader looks at the port before the clock moves on, so that a test on a virtual clock
// sees every byte at the time it arrived.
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
    // A chunk handed over and not yet taken; delivering while its handler runs.
    std::optional<std::string> chunk;
    bool delivering = false;
    // Counts what the window thread did that may bring input: writes, purges, time passing.
    std::uint64_t moves = 0;
    // The last move after which the reader found nothing to read by then.
    std::uint64_t quietAfter = ~std::uint64_t{0};
    std::uint64_t purges = 0;
    // Read time-outs in ms: silence between bytes, and the constant and per-byte parts of
    // a whole read's limit.
    std::uint32_t intervalMs = 11;
    std::uint32_t totalConstantMs = 100;
    std::uint32_t totalPerByteMs = 11;
    // The read error that ended the reader.
    std::string failure;
    std::function<void()> notifier;
};

// The reader thread. It reads the port only while holding the shared mutex, which the
// window thread also holds for every call on the port, so the port need not be thread-safe.
class TComport {
  public:
    // name: the component's name in the read error texts.
    TComport(ComShared& shared, IOPort& port, std::uint32_t packetSize, bool useClearCommError,
             std::string name);
    virtual ~TComport();
    TComport(const TComport&) = delete;
    TComport& operator=(const TComport&) = delete;

    void Start();
    // Asks the thread to end and wakes it, also from the hand-over; Join waits for it.
    void Terminate();
    void Join();

  protected:
    virtual void Execute();
    // One read of at most packetSize bytes; false when the port failed.
    virtual bool ReadLoop();
    void StoreData(const std::uint8_t* bytes, std::uint32_t count);
    // Hands the chunk over and waits until the window thread has taken it.
    void DeliverChunk();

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

class TAdvComport : public TComport {
  public:
    TAdvComport(ComShared& shared, IOPort& port, std::uint32_t packetSize, bool useClearCommError);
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
    std::uint32_t Timeout() const { return FTimeout; }
    void SetTimeout(std::uint32_t value);
    std::string Version() const { return kVersion; }
    void SetVersion(const std::string&) {}
    // A line error never stops the suite's port, so the first has nothing to change.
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
    // not take them within the time the line needs for them.
    void Write(const std::string& text);
    void Write(char c);
    void Write(const void* buffer, int count);
    void Purge();
    void SetBreak();
    void ClearBreak();
    std::uint32_t InQueueLen();
    // The suite's port hands written bytes to the system at once and keeps no count.
    std::uint32_t OutQueueLen() { return 0; }

    // Window thread: gives the chunk waiting to be taken, if any, to OnPacketReceived;
    // true when it did. Also notices a reader that ended on an error.
    bool DeliverPending();
    // Called on the reader thread whenever a chunk waits to be taken or the reader ended;
    // the window layer posts a call to DeliverPending. Set before ComInit.
    void SetNotifier(std::function<void()> notifier);
    // Window thread: lets ms pass on the clock, ending early when a chunk waits.
    void WaitForData(std::uint64_t ms);

    // The time the line needs for count bytes at the current settings, with room for the
    // system's delays: the limit of a write.
    std::uint32_t WriteLimitMs(std::uint32_t count) const;

  protected:
    virtual void SetupThread();
    virtual void SetupState();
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
    // Line settings from the properties; raises "SetCommState Failed." when refused.
    void ConfigureLine();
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
    // The suite's port reports no modem-status lines, so this is never called.
    StatusEvent OnStatusChanged;

    void SetDtr(bool on);
    void SetRts(bool on);

  protected:
    void SetupThread() override;
    void SetupState() override;

  private:
    TDtrControl FDtrControl = TDtrControl::dtrEnable;
    TRtsControl FRtsControl = TRtsControl::rtsToggle;
};

// Fills list with the names of the ports among COM1 ... COM<count> (at most 99) that open,
// each opened with queueSize and closed again; false when none does.
bool ListComPorts(int count, std::vector<std::string>& list, std::uint32_t queueSize = 128);

}  // namespace pallix::applets
