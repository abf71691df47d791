#include "applets/common/ComThread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "devices/RS232Port.h"
#include "platform/Clock.h"

namespace pallix::applets {

namespace {

using namespace std::chrono_literals;

// How often an idle reader of a simulated line looks at it by itself; while the window
// thread waits for data it is woken every millisecond of the clock instead.
constexpr auto kIdleSlice = 10ms;
// The longest the window thread waits for the reader to look at a simulated line before it
// lets the clock move on anyway.
constexpr auto kCatchUp = 200ms;
// The most clock a wait on a simulated line lets pass before its caller's loop turns.
constexpr std::uint64_t kSimulatedSliceMs = 10;
// Room for the system's own delays in a write's limit.
constexpr std::uint32_t kWriteSlackMs = 100;

bool Waiting(const ComShared& s) { return (s.chunk || s.status) && !s.delivering; }

std::string ReadError(const std::string& name, int number, int error) {
    return "Read Error (" + name + std::to_string(number) +
           "): " + std::to_string(error ? error : EIO);
}

constexpr const char* kGetStateFailed = "GetCommState Failed.";
constexpr const char* kSetStateFailed = "SetCommState Failed.";

}  // namespace

TComport::TComport(ComShared& shared, IOPort& port, std::uint32_t packetSize,
                   bool useClearCommError, std::string name)
    : shared_(shared),
      port_(port),
      // A read of nothing would never wait for the line.
      packetSize_(std::max<std::uint32_t>(packetSize, 1)),
      useClearCommError_(useClearCommError),
      name_(std::move(name)) {}

TComport::~TComport() {
    Terminate();
    Join();
}

void TComport::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void TComport::Terminate() {
    std::lock_guard lock(shared_.mutex);
    shared_.terminate = true;
    shared_.wake.Set();
    shared_.changed.notify_all();
}

void TComport::Join() {
    if (thread_.joinable()) thread_.join();
}

void TComport::Execute() {
    // FRunning was set before the start, so that a close never misses a reader.
    ReadLoop();
    std::function<void()> notify;
    {
        std::lock_guard lock(shared_.mutex);
        shared_.FRunning = false;
        if (!shared_.failure.empty()) notify = shared_.notifier;
        shared_.changed.notify_all();
    }
    if (notify) notify();
}

bool TComport::ReadLoop() {
    std::vector<std::uint8_t> buffer(packetSize_ + 1);
    Lock lock(shared_.mutex);
    // The move after which the reader last looked at a simulated line's modem lines; they
    // were looked at just before the loop.
    std::uint64_t looked = shared_.moves;
    while (!shared_.terminate) {
        const std::uint64_t move = shared_.moves;
        if (const std::uint32_t waiting = port_.GetBytesAvailable(); waiting > 0) {
            // What came is handed over at once: waiting for the line to fall silent first
            // would hold every reply up by that silence.
            std::uint32_t count = std::min(waiting, packetSize_);
            errno = 0;
            if (port_.Read(count, buffer.data()) != IOPort::kOk) {
                shared_.failure = ReadError(name_, 2, errno);
                return false;
            }
            chunk_.clear();
            StoreData(buffer.data(), count);
            DeliverChunk(lock);
            AfterRead(lock);
            looked = move;
            continue;
        }
        if (shared_.blocking) {
            // A reader that watches the modem-status lines ends a silent read after
            // Timeout to look at them; otherwise it sleeps until input arrives.
            const int limit =
                WatchesLines()
                    ? static_cast<int>(std::clamp<std::uint32_t>(shared_.timeoutMs, 1, 0x7FFFFFFF))
                    : -1;
            lock.unlock();
            errno = 0;
            const IOPort::InputWait wait = port_.BlockForInput(shared_.wake, limit);
            const int error = errno;
            lock.lock();
            if (wait == IOPort::InputWait::Failed && !shared_.terminate) {
                shared_.failure = ReadError(name_, 1, error);
                return false;
            }
            if (wait == IOPort::InputWait::TimedOut && !shared_.terminate) AfterRead(lock);
            continue;
        }
        // A look after the clock moved that finds nothing is a read that timed out. Only
        // after a move: the lines and the bytes of one moment are then seen in that order.
        if (move != looked) {
            looked = move;
            AfterRead(lock);
            if (shared_.terminate || shared_.moves != move) continue;
        }
        shared_.quietAfter = move;
        shared_.changed.notify_all();
        shared_.changed.wait_for(lock, kIdleSlice,
                                 [&] { return shared_.terminate || shared_.moves != move; });
    }
    return true;
}

void TComport::StoreData(const std::uint8_t* bytes, std::uint32_t count) {
    chunk_.append(reinterpret_cast<const char*>(bytes), count);
}

void TComport::DeliverChunk(Lock& lock) {
    if (shared_.terminate) return;
    shared_.chunk = std::move(chunk_);
    chunk_.clear();
    HandOver(lock);
}

void TComport::HandOver(Lock& lock) {
    const std::function<void()> notify = shared_.notifier;
    shared_.changed.notify_all();
    if (notify) {
        lock.unlock();
        notify();
        lock.lock();
    }
    shared_.changed.wait(lock,
                         [&] { return shared_.terminate || (!shared_.chunk && !shared_.status); });
}

TAdvComport::TAdvComport(ComShared& shared, IOPort& port, std::uint32_t packetSize,
                         bool useClearCommError, bool watchStatus)
    : TComport(shared, port, packetSize, useClearCommError, "AdvancedCom"),
      watchStatus_(watchStatus) {}

void TAdvComport::Execute() {
    {
        Lock lock(shared_.mutex);
        if (const std::optional<IOPort::ModemStatus> lines = port_.GetModemStatus()) {
            lines_ = *lines;
            if (lines_ != IOPort::ModemStatus{}) DoStatusChanged(lock);
        }
    }
    TComport::Execute();
}

void TAdvComport::AfterRead(Lock& lock) {
    if (!watchStatus_) return;
    const std::optional<IOPort::ModemStatus> lines = port_.GetModemStatus();
    if (!lines || *lines == lines_) return;
    lines_ = *lines;
    DoStatusChanged(lock);
}

void TAdvComport::DoStatusChanged(Lock& lock) {
    if (!watchStatus_ || shared_.terminate) return;
    shared_.status = lines_;
    HandOver(lock);
}

TComThread::~TComThread() { ComClose(); }

void TComThread::SetBufSize(std::uint32_t value) {
    FBufSize = value;
    SetupBuffers();
}

void TComThread::SetBaud(std::uint32_t value) {
    FBaud = value;
    SetupState();
}

void TComThread::SetDataBits(std::uint32_t value) {
    if (value > 5 && FStopBits == TStopBits::s1_5)
        throw ComError("1.5 Stop Bits with 6,7, or 8 Data Bits is an invalid combination");
    FDataBits = value;
    SetupState();
}

void TComThread::SetParity(TParity value) {
    FParity = value;
    SetupState();
}

void TComThread::SetStopBits(TStopBits value) {
    if (value == TStopBits::s1_5 && FDataBits > 5)
        throw ComError("1.5 Stop Bits with 6,7, or 8 Data Bits is an invalid combination");
    FStopBits = value;
    SetupState();
}

void TComThread::SetPort(std::uint32_t value) {
    if (reader_) throw ComError("Port can only be set before ComInit()!");
    FPort = value;
}

void TComThread::SetPacketSize(std::uint32_t value) {
    if (reader_) throw ComError("Packet Size can only be set before ComInit()!");
    FPacketSize = value;
}

void TComThread::SetTimeout(std::uint32_t value) {
    FTimeout = value;
    SetupTimeouts();
}

void TComThread::ComInit() {
    ComClose();
    InitPort();
    SetupThread();
}

void TComThread::InitPort() {
    FInitialized = false;
    port_ = RS232Port::Create(RS232Port::kLastAppletPort);
    try {
        const int port = static_cast<int>(std::min<std::uint32_t>(FPort, 0x7FFFFFFF));
        if (port_->Open(port, FBufSize, FBufSize) != IOPort::kOk) throw ComError(kUnavailable);
        SetupState();
        SetupTimeouts();
        SetupBuffers();
        FInitialized = true;
    } catch (const ComError& e) {
        port_->Close();
        port_.reset();
        FErrorText = e.what();
    }
}

void TComThread::SetupThread() {
    if (FInitialized)
        StartReader(std::make_unique<TComport>(shared_, *port_, FPacketSize, UseClearCommError,
                                               "ComThread"));
}

void TComThread::StartReader(std::unique_ptr<TComport> reader) {
    {
        std::lock_guard lock(shared_.mutex);
        shared_.terminate = false;
        shared_.FRunning = true;
        shared_.blocking = port_->CanBlockForInput();
        shared_.wake.Clear();
        shared_.chunk.reset();
        shared_.status.reset();
        shared_.delivering = false;
        shared_.quietAfter = ~std::uint64_t{0};
        shared_.failure.clear();
    }
    reader_ = std::move(reader);
    reader_->Start();
}

void TComThread::ComClose() {
    if (reader_) {
        // The reader may wait in the hand-over; terminating wakes it there too.
        reader_->Terminate();
        reader_->Join();
        reader_.reset();
    }
    {
        std::lock_guard lock(shared_.mutex);
        shared_.chunk.reset();
        shared_.status.reset();
        shared_.FRunning = false;
    }
    FInitialized = false;
    if (port_) {
        port_->Close();
        port_.reset();
    }
}

void TComThread::ClosePortWithError(const std::string& text) {
    ComClose();
    FErrorText = text;
}

void TComThread::TakeReaderFailure() {
    if (!reader_) return;
    std::string failure;
    {
        std::lock_guard lock(shared_.mutex);
        if (shared_.FRunning || shared_.failure.empty()) return;
        failure = shared_.failure;
    }
    ClosePortWithError(failure);
}

bool TComThread::Initialized() {
    TakeReaderFailure();
    return FInitialized;
}

void TComThread::ConfigureLine(bool hardwareFlow) {
    static constexpr char kParity[] = {'N', 'O', 'E', 'M', 'S'};
    // The system's serial ports cannot send one and a half stop bits.
    if (FStopBits == TStopBits::s1_5) throw ComError(kSetStateFailed);
    if (FDataBits < 5 || FDataBits > 8) throw ComError(kSetStateFailed);
    LineSettings line;
    line.baud = FBaud;
    line.dataBits = static_cast<int>(FDataBits);
    line.parity = kParity[static_cast<int>(FParity)];
    line.stopBits = FStopBits == TStopBits::s2 ? 2 : 1;
    int result = IOPort::kFailed;
    WithPort([&](IOPort& p) { result = p.ApplyLine(line, hardwareFlow); });
    if (result == IOPort::kSettingsUnread) throw ComError(kGetStateFailed);
    if (result != IOPort::kOk) throw ComError(kSetStateFailed);
}

void TComThread::SetupState() {
    if (!port_) return;
    ConfigureLine(false);
    WithPort([](IOPort& p) {
        p.ClearDTR();
        p.ClearRTS();
    });
}

// A read hands over what came at once; only a silent port's read ends after Timeout.
void TComThread::SetupTimeouts() {
    if (!port_) return;
    std::lock_guard lock(shared_.mutex);
    shared_.timeoutMs = FTimeout;
}

// The system's serial queues keep the size their driver gives them.
void TComThread::SetupBuffers() {}

std::uint32_t TComThread::WriteLimitMs(std::uint32_t count) const {
    const std::uint64_t bits =
        1 + FDataBits + (FParity != TParity::none ? 1 : 0) + (FStopBits == TStopBits::s1 ? 1 : 2);
    const std::uint64_t baud = std::max<std::uint32_t>(FBaud, 1);
    const std::uint64_t lineMs = (count * bits * 1000 + baud - 1) / baud;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(lineMs + kWriteSlackMs, 0xFFFFFFFF));
}

void TComThread::Write(const std::string& text) {
    Write(text.data(), static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF)));
}

void TComThread::Write(char c) { Write(&c, 1); }

void TComThread::Write(const void* buffer, int count) {
    if (!reader_) {
        FInitialized = false;
        FErrorText = kNotInitialized;
        return;
    }
    if (count <= 0) return;
    const auto wanted = static_cast<std::uint32_t>(count);
    std::uint32_t written = wanted;
    int result = IOPort::kFailed;
    int error = 0;
    {
        std::lock_guard lock(shared_.mutex);
        // A line the port cannot drive (a pseudo-terminal has none) does not fail the write.
        const bool toggle = TogglesRts();
        if (toggle) port_->SetRTS();
        port_->SetWriteTimeout(WriteLimitMs(wanted));
        errno = 0;
        result = port_->Write(written, static_cast<const std::uint8_t*>(buffer));
        error = errno;
        // Bytes the line would not take would hold up closing the port.
        if (result != IOPort::kOk || written != wanted) port_->Purge();
        if (toggle) {
            port_->WaitUntilSent();
            port_->ClearRTS();
        }
        ++shared_.moves;
        shared_.changed.notify_all();
    }
    if (result == IOPort::kOk && written == wanted) return;
    if (error == 0 || error == EAGAIN || error == EWOULDBLOCK || error == EINTR) error = ETIMEDOUT;
    throw ComError("Send Error: " + std::to_string(error));
}

void TComThread::Purge() {
    std::lock_guard lock(shared_.mutex);
    if (port_) port_->Purge();
    if (shared_.chunk && !shared_.delivering) shared_.chunk.reset();
    ++shared_.moves;
    shared_.changed.notify_all();
}

void TComThread::SetBreak() {
    WithPort([](IOPort& p) { p.SendBreak(0); });
}

void TComThread::ClearBreak() {
    WithPort([](IOPort& p) { p.ClearBreak(); });
}

std::uint32_t TComThread::InQueueLen() {
    std::uint32_t count = 0;
    WithPort([&](IOPort& p) { count = p.GetBytesAvailable(); });
    return count;
}

std::uint32_t TComThread::OutQueueLen() {
    std::uint32_t count = 0;
    WithPort([&](IOPort& p) { count = p.GetBytesUnsent(); });
    return count;
}

bool TComThread::DeliverPending() {
    std::optional<std::string> chunk;
    std::optional<IOPort::ModemStatus> status;
    {
        std::lock_guard lock(shared_.mutex);
        if (Waiting(shared_)) {
            chunk = std::move(shared_.chunk);
            status = shared_.status;
            shared_.delivering = true;
        }
    }
    if (!chunk && !status) {
        TakeReaderFailure();
        return false;
    }
    // The reader goes on only once the handler is done, also when it raises.
    struct Taken {
        ComShared& s;
        ~Taken() {
            std::lock_guard lock(s.mutex);
            s.chunk.reset();
            s.status.reset();
            s.delivering = false;
            s.changed.notify_all();
        }
    } taken{shared_};
    if (chunk) {
        if (OnPacketReceived) OnPacketReceived(*chunk);
    } else {
        DeliverStatus(*status);
    }
    return true;
}

void TComThread::SetNotifier(std::function<void()> notifier) {
    std::lock_guard lock(shared_.mutex);
    shared_.notifier = std::move(notifier);
}

bool TComThread::HandsOverByNotifier() {
    std::lock_guard lock(shared_.mutex);
    return reader_ && shared_.blocking && shared_.notifier;
}

void TComThread::WaitForData(std::uint64_t ms) {
    platform::Clock& clock = platform::CurrentClock();
    if (!reader_) {
        clock.SleepMs(ms);
        return;
    }
    const std::uint64_t end = clock.NowMs() + ms;
    std::unique_lock lock(shared_.mutex);
    const auto handedOver = [&] { return Waiting(shared_) || !shared_.FRunning; };
    if (shared_.blocking) {
        // The reader wakes this wait when it hands something over or ends.
        if (shared_.changed.wait_for(lock, std::chrono::milliseconds(ms), handedOver)) return;
        lock.unlock();
        // The time passes on a clock that does not move by itself, and a system wait may
        // end just before the clock's millisecond turns.
        if (const std::uint64_t now = clock.NowMs(); now < end) clock.SleepMs(end - now);
        return;
    }
    const std::uint64_t until = std::min(end, clock.NowMs() + kSimulatedSliceMs);
    for (;;) {
        // The reader looks at what the port holds by now before time moves on.
        shared_.changed.wait_for(
            lock, kCatchUp, [&] { return handedOver() || shared_.quietAfter == shared_.moves; });
        if (handedOver() || clock.NowMs() >= until) return;
        lock.unlock();
        clock.SleepMs(1);
        lock.lock();
        ++shared_.moves;
        shared_.changed.notify_all();
    }
}

void TAdvancedCom::SetDtrControl(TDtrControl value) {
    FDtrControl = value;
    SetupState();
}

void TAdvancedCom::SetRtsControl(TRtsControl value) {
    FRtsControl = value;
    SetupState();
}

void TAdvancedCom::SetDtr(bool on) {
    if (!reader_) throw ComError("Initialize port before setting DTR");
    if (FDtrControl == TDtrControl::dtrHandshake)
        throw ComError("Can't set DTR when DtrControl is dtrHandshake");
    WithPort([on](IOPort& p) { on ? p.SetDTR() : p.ClearDTR(); });
}

void TAdvancedCom::SetRts(bool on) {
    if (!reader_) throw ComError("Initialize port before setting RTS");
    if (FRtsControl == TRtsControl::rtsHandshake)
        throw ComError("Can't set RTS when RtsControl is rtsHandshake");
    WithPort([on](IOPort& p) { on ? p.SetRTS() : p.ClearRTS(); });
}

void TAdvancedCom::SetupThread() {
    if (FInitialized)
        StartReader(std::make_unique<TAdvComport>(shared_, *port_, PacketSize(), UseClearCommError,
                                                  static_cast<bool>(OnStatusChanged)));
}

void TAdvancedCom::DeliverStatus(const IOPort::ModemStatus& status) {
    if (OnStatusChanged) OnStatusChanged(status.cts, status.dsr, status.ring, status.rlsd);
}

void TAdvancedCom::SetupState() {
    if (!port_) return;
    ConfigureLine(FRtsControl == TRtsControl::rtsHandshake);
    // A line the port cannot drive (a pseudo-terminal has none) does not fail it.
    WithPort([this](IOPort& p) {
        if (FDtrControl == TDtrControl::dtrEnable)
            p.SetDTR();
        else if (FDtrControl == TDtrControl::dtrDisable)
            p.ClearDTR();
        if (FRtsControl == TRtsControl::rtsEnable)
            p.SetRTS();
        else if (FRtsControl != TRtsControl::rtsHandshake)
            // Toggled RTS rests low between writes.
            p.ClearRTS();
    });
}

bool ListComPorts(int count, std::vector<std::string>& list, std::uint32_t queueSize) {
    list.clear();
    const int last = std::min(count, RS232Port::kLastAppletPort);
    for (int n = 1; n <= last; ++n) {
        const std::unique_ptr<IOPort> port = RS232Port::Create(RS232Port::kLastAppletPort);
        if (port->Open(n, queueSize, queueSize) != IOPort::kOk) continue;
        list.push_back("COM" + std::to_string(n));
        port->Close();
    }
    return !list.empty();
}

}  // namespace pallix::applets
