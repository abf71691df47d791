/*
 * Runs a simulated logger on a thread of its own behind the master side of a pseudo-terminal.
 * Start opens the terminal and launches Serve, which passes each byte read to the logger, calls
 * its Idle on every turn and queues whatever either call answers. The queue drains one byte at a
 * time against nextOut. Only the atomics are shared while the thread runs; Stop joins it before
 * closing the descriptor.
 */
#include "sim/PtyLine.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <vector>

namespace pallix::sim {

PtyLine::PtyLine(SimLogger& logger, std::uint32_t baud, int bitsPerByte)
    : logger_(logger), baud_(baud), bitsPerByte_(bitsPerByte) {}

PtyLine::~PtyLine() { Stop(); }

bool PtyLine::Start() {
    // A second call while serving changes nothing and reports success.
    if (master_ >= 0) return true;
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    char name[128];
    // The other side can be opened only once it has been granted and unlocked.
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return false;
    }
    // The master side passes bytes through untouched; the port configures the other side.
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // All of this is set before the thread starts, since Serve reads master_ without a lock; stop_
    // may still be true from an earlier Stop.
    master_ = fd;
    path_ = name;
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void PtyLine::Stop() {
    // Serve sees the flag on its next turn. The descriptor is closed after the join, so the thread
    // never uses a closed one.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

void PtyLine::Serve() {
    using Clock = std::chrono::steady_clock;
    // 11 bits at 38400 baud take 286458 ns.
    const auto byteTime = std::chrono::nanoseconds(1'000'000'000LL * bitsPerByte_ / baud_);
    std::deque<std::uint8_t> outgoing;
    auto nextOut = Clock::now();
    std::vector<std::uint8_t> answer;
    std::uint8_t buffer[256];
    while (!stop_) {
        // Sleep until the host writes or the next byte is due, to the nanosecond: a wait
        // rounded to milliseconds would spin through the last one.
        auto wait = std::chrono::nanoseconds(std::chrono::milliseconds(5));
        if (!outgoing.empty())
            wait = std::clamp(
                std::chrono::duration_cast<std::chrono::nanoseconds>(nextOut - Clock::now()),
                std::chrono::nanoseconds(0), wait);
        const timespec timeout{0, static_cast<long>(wait.count())};
        pollfd p{master_, POLLIN, 0};
        const int ready = ::ppoll(&p, 1, &timeout, nullptr);
        if (ready > 0) {
            const ssize_t n = (p.revents & POLLIN) ? ::read(master_, buffer, sizeof buffer) : -1;
            // Nothing to read while no port holds the other side open.
            if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (n > 0) heard_ += static_cast<std::size_t>(n);
            for (ssize_t i = 0; i < n; ++i) {
                answer.clear();
                logger_.Receive(buffer[i], answer);
                // The first byte of an answer also takes its time on the line; the max keeps it
                // behind the last byte already sent.
                if (outgoing.empty() && !answer.empty())
                    nextOut = std::max(nextOut, Clock::now() + byteTime);
                outgoing.insert(outgoing.end(), answer.begin(), answer.end());
            }
        }
        // A device may speak unasked.
        answer.clear();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
        logger_.Idle(static_cast<std::uint64_t>(ms.count()), answer);
        if (outgoing.empty() && !answer.empty())
            nextOut = std::max(nextOut, Clock::now() + byteTime);
        outgoing.insert(outgoing.end(), answer.begin(), answer.end());
        // Each byte leaves when the line has carried the one before it.
        while (!outgoing.empty() && Clock::now() >= nextOut) {
            const std::uint8_t byte = outgoing.front();
            const ssize_t w = ::write(master_, &byte, 1);
            if (w == 1) {
                ++sent_;
                outgoing.pop_front();
                nextOut += byteTime;
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                // On any other error the queued bytes are dropped, while a full terminal leaves
                // the byte at the front for the next turn.
                outgoing.clear();
            } else {
                break;
            }
        }
    }
}

}  // namespace pallix::sim
