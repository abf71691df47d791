#include "tests/sim/SimPort.h"

#include <algorithm>

namespace pallix::sim {

SimPort::SimPort(platform::VirtualClock& clock, SimLogger& logger)
    : clock_(clock), logger_(logger) {}

SimPort::~SimPort() = default;

std::uint64_t SimPort::ByteNs() const {
    return std::uint64_t{1'000'000'000} * settings_.BitsPerByte() / settings_.baud;
}

int SimPort::Open(int port, std::uint32_t inQueue, std::uint32_t outQueue) {
    if (IsOpen()) Close();
    if (failOpen_) return kFailed;
    // Whatever came in while the port was closed is lost; what is still on the line
    // arrives as usual.
    DropArrived();
    settings_ = LineSettings{};
    return IOPort::Open(port, inQueue, outQueue);
}

int SimPort::Close() {
    // The port's input queue is lost with it, but the logger does not stop talking
    // because the host closed its end: the rest of its answer is still on the line.
    DropArrived();
    breakOn_ = false;
    return IOPort::Close();
}

void SimPort::DropArrived() {
    Deliver();
    const std::uint64_t now = NowNs();
    while (!fromLogger_.empty() && fromLogger_.front().at <= now) {
        fromLogger_.pop_front();
        ++dropped_;
    }
}

std::vector<std::uint8_t> SimPort::Written() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(wire_.size());
    for (const WireByte& w : wire_) bytes.push_back(w.byte);
    return bytes;
}

std::size_t SimPort::UnreadBytes() {
    Deliver();
    return dropped_ + fromLogger_.size();
}

int SimPort::Configure(const char* definition, int) {
    if (!IsOpen()) return kFailed;
    LineSettings settings;
    if (definition) {
        const auto parsed = ParseLineDefinition(definition);
        if (!parsed) return kFailed;
        settings = *parsed;
    }
    if (failConfigure_) {
        Close();
        return kFailed;
    }
    settings_ = settings;
    return kOk;
}

void SimPort::Arrive(std::uint64_t at, std::uint8_t byte) {
    const auto pos = std::upper_bound(fromLogger_.begin(), fromLogger_.end(), at,
                                      [](std::uint64_t t, const Timed& x) { return t < x.at; });
    fromLogger_.insert(pos, Timed{at, byte});
}

void SimPort::Deliver() {
    const std::uint64_t now = NowNs();
    while (!toLogger_.empty() && toLogger_.front().at <= now) {
        const Timed heard = toLogger_.front();
        toLogger_.pop_front();
        // Time passes up to the byte before the logger hears it.
        Tick(heard.at);
        answer_.clear();
        logger_.Receive(heard.byte, answer_);
        Send(heard.at);
    }
    Tick(now);
}

void SimPort::Tick(std::uint64_t at) {
    answer_.clear();
    logger_.Idle(at / 1'000'000, answer_);
    Send(at);
}

void SimPort::Send(std::uint64_t at) {
    for (const std::uint8_t byte : answer_) {
        loggerLineFree_ = std::max(loggerLineFree_, at) + ByteNs();
        Arrive(loggerLineFree_, byte);
    }
}

void SimPort::Inject(std::uint64_t atMs, const std::vector<std::uint8_t>& bytes) {
    std::uint64_t at = atMs * 1'000'000;
    for (const std::uint8_t byte : bytes) {
        Arrive(at, byte);
        at += ByteNs();
    }
}

std::uint32_t SimPort::GetBytesAvailable() {
    if (!IsOpen()) return 0;
    Deliver();
    // Arrivals are kept in time order.
    const auto due = std::upper_bound(fromLogger_.begin(), fromLogger_.end(), NowNs(),
                                      [](std::uint64_t t, const Timed& x) { return t < x.at; });
    return static_cast<std::uint32_t>(due - fromLogger_.begin());
}

int SimPort::Read(std::uint32_t& count, std::uint8_t* buffer) {
    if (!IsOpen() || !WaitForInput(count)) {
        count = 0;
        return kFailed;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        buffer[i] = fromLogger_.front().byte;
        fromLogger_.pop_front();
    }
    return kOk;
}

int SimPort::Write(std::uint32_t& count, const std::uint8_t* buffer) {
    if (!IsOpen()) return kFailed;
    // A byte at the wrong speed is noise to the logger, which ignores it.
    const bool heard = settings_.baud == logger_.Baud();
    for (std::uint32_t i = 0; i < count; ++i) {
        wire_.push_back({clock_.Peek(), buffer[i]});
        hostLineFree_ = std::max(hostLineFree_, NowNs()) + ByteNs();
        if (heard) toLogger_.push_back(Timed{hostLineFree_, buffer[i]});
    }
    return kOk;
}

int SimPort::Purge() {
    if (!IsOpen()) return kFailed;
    DropArrived();
    return kOk;
}

int SimPort::SendBreak(std::uint32_t ms) {
    if (!IsOpen()) return kFailed;
    Deliver();
    breakOn_ = true;
    breakStart_ = clock_.Peek();
    if (ms == 0) return kOk;
    Sleep(ms);
    return ClearBreak();
}

int SimPort::ClearBreak() {
    if (!IsOpen()) return kFailed;
    if (breakOn_) {
        breakOn_ = false;
        const std::uint64_t now = clock_.Peek();
        hostLineFree_ = std::max(hostLineFree_, now * 1'000'000);
        Deliver();
        logger_.Break(now - breakStart_);
    }
    return kOk;
}

void SimPort::SetModemLines(bool dtr, bool rts) {
    if (!IsOpen()) return;
    // What was sent before the change reaches the logger under the old levels.
    Deliver();
    dtr_ = dtr;
    rts_ = rts;
    lineEvents_.push_back({clock_.Peek(), dtr, rts});
    logger_.ModemLines(dtr, rts, clock_.Peek());
}

}  // namespace pallix::sim
