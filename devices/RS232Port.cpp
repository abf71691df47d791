#include "devices/RS232Port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Clock.h"
#include "platform/DevicePaths.h"

namespace pallix {

namespace {

std::mutex makerMutex;
RS232Port::Maker maker;

// Read at each report, so a running program or a test can turn it on and off.
bool TraceWanted() {
    const char* value = std::getenv(RS232Port::kTraceVariable);
    return value && *value && std::strcmp(value, "0") != 0;
}

std::optional<speed_t> SpeedFor(std::uint32_t baud) {
    switch (baud) {
        case 110:
            return B110;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return std::nullopt;
    }
}

}  // namespace

RS232Port::~RS232Port() {
    if (IsOpen()) Close();
}

int RS232Port::Open(int port, std::uint32_t inQueue, std::uint32_t outQueue) {
    if (IsOpen()) Close();
    if (port < 1 || port > lastPort_) return kFailed;
    const std::string path = platform::DevicePathForPort(port);
    // Not blocking on the open itself: a line without carrier would hold it forever.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kFailed;
    if (!::isatty(fd)) {
        ::close(fd);
        return kFailed;
    }
    // The port is ours alone while open, as nobody else can talk to a logger mid-transfer.
    // The terminal's exclusive mode does not hold against a privileged process, so a port
    // that another holder has locked is refused as busy.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return kFailed;
    }
    ::ioctl(fd, TIOCEXCL);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return kFailed;
    }
    fd_ = fd;
    return IOPort::Open(port, inQueue, outQueue);
}

int RS232Port::Close() {
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    return IOPort::Close();
}

int RS232Port::Configure(const char* definition, int) {
    if (fd_ < 0) return kFailed;
    LineSettings settings;
    if (definition) {
        const std::optional<LineSettings> parsed = ParseLineDefinition(definition);
        if (!parsed) return kFailed;
        settings = *parsed;
    }
    if (ApplyLine(settings, false) != kOk) {
        Close();
        return kFailed;
    }
    return kOk;
}

int RS232Port::ApplyLine(const LineSettings& settings, bool hardwareFlow) {
    if (fd_ < 0) return kFailed;
    termios t{};
    if (ReadSettings(fd_, t) != 0) return kSettingsUnread;
    const std::optional<speed_t> speed = SpeedFor(settings.baud);
    if (!speed) return kFailed;
    // Raw bytes both ways, no flow control but the one asked for, and a line error never
    // stops the port: a damaged byte shows up as a missing or wrong byte, and a break as
    // nothing.
    ::cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | BRKINT | PARMRK);
    t.c_iflag |= IGNBRK;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    switch (settings.dataBits) {
        case 5:
            t.c_cflag |= CS5;
            break;
        case 6:
            t.c_cflag |= CS6;
            break;
        case 7:
            t.c_cflag |= CS7;
            break;
        default:
            t.c_cflag |= CS8;
            break;
    }
    if (settings.parity != 'N') t.c_cflag |= PARENB;
    // Mark and space parity are the odd and even bits made constant.
    if (settings.parity == 'M' || settings.parity == 'S') t.c_cflag |= CMSPAR;
    if (settings.parity == 'O' || settings.parity == 'M') t.c_cflag |= PARODD;
    if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
    if (hardwareFlow) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, *speed) != 0 || ::cfsetospeed(&t, *speed) != 0 ||
        WriteSettings(fd_, t) != 0)
        return kFailed;
    return kOk;
}

int RS232Port::ReadSettings(int fd, termios& settings) { return ::tcgetattr(fd, &settings); }

int RS232Port::WriteSettings(int fd, const termios& settings) {
    return ::tcsetattr(fd, TCSANOW, &settings);
}

int RS232Port::DrainOutput(int fd) {
    int result;
    while ((result = ::tcdrain(fd)) != 0 && errno == EINTR) {
    }
    return result;
}

int RS232Port::WaitUntilSent() {
    if (fd_ < 0) return kFailed;
    return DrainOutput(fd_) == 0 ? kOk : kFailed;
}

int RS232Port::Purge() {
    if (fd_ < 0) return kFailed;
    return ::tcflush(fd_, TCIOFLUSH) == 0 ? kOk : kFailed;
}

int RS232Port::PurgeInput() {
    if (fd_ < 0) return kFailed;
    return ::tcflush(fd_, TCIFLUSH) == 0 ? kOk : kFailed;
}

std::uint32_t RS232Port::GetBytesAvailable() {
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::uint32_t>(n);
}

int RS232Port::Read(std::uint32_t& count, std::uint8_t* buffer) {
    if (fd_ < 0 || !WaitForInput(count)) {
        count = 0;
        return kFailed;
    }
    std::uint32_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd_, buffer + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return kFailed;
        got += static_cast<std::uint32_t>(n);
    }
    return kOk;
}

IOPort::InputWait RS232Port::BlockForInput(const InputWake& wake, int timeoutMs) {
    // Without a wake to watch, look up now and then so that the caller can still stop.
    constexpr int kWithoutWakeMs = 100;
    const int limit = wake.Descriptor() >= 0 || (timeoutMs >= 0 && timeoutMs < kWithoutWakeMs)
                          ? timeoutMs
                          : kWithoutWakeMs;
    for (;;) {
        if (fd_ < 0) {
            errno = EBADF;
            return InputWait::Failed;
        }
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake.Descriptor(), POLLIN, 0}};
        const int ready = ::poll(p, 2, limit);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return InputWait::Failed;
        if (p[1].revents & POLLIN) return InputWait::Woken;
        if (ready == 0) return timeoutMs >= 0 ? InputWait::TimedOut : InputWait::Woken;
        if (GetBytesAvailable() > 0) return InputWait::Input;
        // A device that went away, or the far end of a pseudo-terminal that closed, stays
        // readable with nothing to read; reading it would fail so.
        if (p[0].revents & POLLNVAL) {
            errno = EBADF;
            return InputWait::Failed;
        }
        if (p[0].revents & (POLLHUP | POLLERR)) {
            errno = EIO;
            return InputWait::Failed;
        }
        // Readable a moment ago, but the input was discarded since.
    }
}

std::uint32_t RS232Port::GetBytesUnsent() {
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0) return 0;
    return static_cast<std::uint32_t>(n);
}

std::optional<IOPort::ModemStatus> RS232Port::GetModemStatus() {
    int lines = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCMGET, &lines) != 0) return std::nullopt;
    return ModemStatus{(lines & TIOCM_CTS) != 0, (lines & TIOCM_DSR) != 0, (lines & TIOCM_RI) != 0,
                       (lines & TIOCM_CD) != 0};
}

void RS232Port::IdleUntilInput(std::uint32_t ms) {
    if (fd_ < 0) return;
    // With part of a read already waiting the descriptor stays readable, so a poll would
    // return at once: wait about a byte's time at the fastest line instead.
    if (GetBytesAvailable() > 0) {
        platform::CurrentClock().SleepMs(1);
        return;
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::uint32_t>(ms, 1000)));
    // A line whose far end has hung up stays "ready" with nothing to read.
    if (ready > 0 && GetBytesAvailable() == 0) platform::CurrentClock().SleepMs(1);
}

int RS232Port::Write(std::uint32_t& count, const std::uint8_t* buffer) {
    if (fd_ < 0) return kFailed;
    const std::uint32_t wanted = count;
    std::uint32_t done = 0;
    const std::uint32_t writeTimeout = GetWriteTimeout();
    if (writeTimeout == 0) {
        while (done < wanted) {
            const ssize_t n = ::write(fd_, buffer + done, wanted - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return kFailed;
            done += static_cast<std::uint32_t>(n);
        }
        return kOk;
    }
    // With a deadline the bytes go out as the line takes them, never blocking past it.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) return kFailed;
    const std::uint64_t deadline = GetMilliseconds() + writeTimeout;
    int result = kOk;
    while (done < wanted) {
        const ssize_t n = ::write(fd_, buffer + done, wanted - done);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            result = kFailed;
            break;
        }
        const std::uint64_t now = GetMilliseconds();
        if (now >= deadline) {
            result = kFailed;
            break;
        }
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(deadline - now, 100)));
    }
    ::fcntl(fd_, F_SETFL, flags);
    count = done;
    return result;
}

int RS232Port::SetHardwareFlowControl(bool on) {
    termios t{};
    if (fd_ < 0 || ReadSettings(fd_, t) != 0) return kFailed;
    if (on)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~CRTSCTS;
    return WriteSettings(fd_, t) == 0 ? kOk : kFailed;
}

int RS232Port::SendBreak(std::uint32_t ms) {
    if (fd_ < 0 || ::ioctl(fd_, TIOCSBRK) != 0) return kFailed;
    if (ms != 0) {
        Sleep(ms);
        return ClearBreak();
    }
    return kOk;
}

int RS232Port::ClearBreak() {
    if (fd_ < 0 || ::ioctl(fd_, TIOCCBRK) != 0) return kFailed;
    return kOk;
}

void RS232Port::ModemLine(unsigned long request, int line, const char* diagnostic) {
    if (fd_ >= 0 && ::ioctl(fd_, request, &line) == 0) return;
    if (!TraceWanted()) return;
    std::fputs(diagnostic, stdout);
    std::fflush(stdout);
}

void RS232Port::SetDTR() { ModemLine(TIOCMBIS, TIOCM_DTR, "PROBSDTR\n"); }
void RS232Port::ClearDTR() { ModemLine(TIOCMBIC, TIOCM_DTR, "PROBCDTR\n"); }
void RS232Port::SetRTS() { ModemLine(TIOCMBIS, TIOCM_RTS, "PROBSRTS\n"); }
void RS232Port::ClearRTS() { ModemLine(TIOCMBIC, TIOCM_RTS, "PROBCRTS\n"); }

std::unique_ptr<IOPort> RS232Port::Create(int lastPort) {
    Maker current;
    {
        std::lock_guard lock(makerMutex);
        current = maker;
    }
    if (current) return current();
    return std::make_unique<RS232Port>(lastPort);
}

void RS232Port::SetMaker(Maker m) {
    std::lock_guard lock(makerMutex);
    maker = std::move(m);
}

}  // namespace pallix
