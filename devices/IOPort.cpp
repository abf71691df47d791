/*
 * Implements the parts of a byte port that need no particular device. SetParams and ApplyLine turn
 * settings into a definition text and pass it to the port's own Configure, and ParseLineDefinition
 * reads such a text back into settings. The timed loops alternate between GetBytesAvailable and
 * GetMilliseconds, while the single-byte and string calls narrow down to the port's own Read and
 * Write. One millisecond base, guarded by a mutex, is shared by every port that uses the count
 * here.
 */
#include "devices/IOPort.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>

#include "platform/Clock.h"

namespace pallix {

namespace {

// The casts matter: a negative char passed to tolower is undefined behaviour.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts decimal digits alone. Empty text, a sign, trailing characters as in "12x" and values
// beyond 32 bits all give nothing.
std::optional<std::uint32_t> ParseNumber(std::string_view text) {
    std::uint32_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// The process's millisecond base. It belongs to the clock it was taken from, so a test
// that installs another clock starts a fresh count instead of reading a huge difference.
struct MillisecondBase {
    std::mutex mutex;
    const platform::Clock* clock = nullptr;
    std::uint64_t base = 0;
};

MillisecondBase& Base() {
    static MillisecondBase base;
    return base;
}

}  // namespace

// A repeated key overwrites the earlier value, and one bad token rejects the whole text.
std::optional<LineSettings> ParseLineDefinition(std::string_view text) {
    LineSettings settings;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        if (text[pos] == ' ' || text[pos] == '\t') {
            ++pos;
            continue;
        }
        // find_first_of gives npos for the last token, so min cuts the end back to the text's
        // length.
        const std::size_t end = std::min(text.find_first_of(" \t", pos), text.size());
        const std::string_view token = text.substr(pos, end - pos);
        pos = end;
        // The shortest prefix, "COM1:", has five characters; of "COM12:" the middle size - 4 = 2
        // characters, "12", must be a number. It is checked but not kept. Only the first token may
        // be a prefix; a later one has no '=' and fails below.
        if (first && token.size() >= 5 && EqualsNoCase(token.substr(0, 3), "COM") &&
            token.back() == ':' && ParseNumber(token.substr(3, token.size() - 4))) {
            first = false;
            continue;
        }
        first = false;
        const std::size_t eq = token.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = token.substr(0, eq);
        const std::string_view value = token.substr(eq + 1);
        if (EqualsNoCase(key, "baud")) {
            const auto baud = ParseNumber(value);
            if (!baud || *baud == 0 || *baud > 4000000) return std::nullopt;
            settings.baud = *baud;
        } else if (EqualsNoCase(key, "parity")) {
            if (value.size() != 1) return std::nullopt;
            const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
            if (std::string_view("NOEMS").find(p) == std::string_view::npos) return std::nullopt;
            settings.parity = p;
        } else if (EqualsNoCase(key, "data")) {
            const auto bits = ParseNumber(value);
            if (!bits || *bits < 5 || *bits > 8) return std::nullopt;
            settings.dataBits = static_cast<int>(*bits);
        } else if (EqualsNoCase(key, "stop")) {
            const auto bits = ParseNumber(value);
            if (!bits || (*bits != 1 && *bits != 2)) return std::nullopt;
            settings.stopBits = static_cast<int>(*bits);
        } else {
            return std::nullopt;
        }
    }
    return settings;
}

// Non-blocking, so that Clear on a wake that is not set, or Set on a full count, returns at once
// instead of hanging its thread.
InputWake::InputWake() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

InputWake::~InputWake() {
    if (fd_ >= 0) ::close(fd_);
}

void InputWake::Set() {
    const std::uint64_t one = 1;
    // A wake already set stays set; nothing more to do when the count is full.
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

// One read takes the whole count back to zero, however many times Set was called before it.
void InputWake::Clear() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
}

IOPort::~IOPort() = default;

IOPort::InputWait IOPort::BlockForInput(const InputWake&, int) {
    errno = EOPNOTSUPP;
    return InputWait::Failed;
}

// The timeout returns to its default here, so a SetTimeout made before Open is lost; the write
// timeout is kept.
int IOPort::Open(int port, std::uint32_t, std::uint32_t) {
    port_ = port;
    open_ = true;
    timeout_ = kDefaultTimeout;
    return kOk;
}

int IOPort::Close() {
    port_ = -1;
    open_ = false;
    return kOk;
}

// Port 1 with 9600, 8, 1, 2 gives "COM1: baud=9600 parity=O data=8 stop=2". Call it on an open
// port: a closed one has number -1, and ParseLineDefinition refuses "COM-1:". The baud rate is not
// checked here.
int IOPort::SetParams(std::uint32_t baud, int dataBits, int parity, int stopBits) {
    if ((dataBits != 7 && dataBits != 8) || (parity != 0 && parity != 1) ||
        (stopBits != 1 && stopBits != 2))
        return kFailed;
    // Parity code 1 is odd parity, as the system's own parity numbering has it.
    const std::string definition =
        "COM" + std::to_string(port_) + ": baud=" + std::to_string(baud) +
        " parity=" + (parity ? "O" : "N") + " data=" + std::to_string(dataBits) +
        " stop=" + std::to_string(stopBits);
    return Configure(definition.c_str());
}

int IOPort::ApplyLine(const LineSettings& settings, bool hardwareFlow) {
    const std::string definition = "baud=" + std::to_string(settings.baud) +
                                   " parity=" + settings.parity +
                                   " data=" + std::to_string(settings.dataBits) +
                                   " stop=" + std::to_string(settings.stopBits);
    // Configure goes first because it turns flow control off again. If flow control is then
    // refused, the new line settings are already in force.
    if (Configure(definition.c_str()) != kOk) return kFailed;
    return hardwareFlow ? SetHardwareFlowControl(true) : kOk;
}

void IOPort::Sleep(std::uint32_t ms) { platform::CurrentClock().SleepMs(std::max(ms, kMinPause)); }

std::uint64_t IOPort::GetMilliseconds() {
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t now = clock.NowMs();
    MillisecondBase& b = Base();
    std::lock_guard lock(b.mutex);
    // Taking the base as now - 1 makes the first reading 1: at clock time 5000 the base is 4999,
    // and at 5250 the result is 251. A clock that falls back to the base or below restarts the
    // count, which keeps the unsigned subtraction from wrapping.
    if (b.clock != &clock || now <= b.base) {
        b.clock = &clock;
        b.base = now - 1;
    }
    return now - b.base;
}

// With no clock recorded, the next reading takes a new base. Deadlines computed before this call
// no longer fit the count.
void IOPort::ResetMilliseconds() {
    MillisecondBase& b = Base();
    std::lock_guard lock(b.mutex);
    b.clock = nullptr;
    b.base = 0;
}

bool IOPort::WaitForInput(std::uint32_t count) {
    if (GetBytesAvailable() >= count) return true;
    const std::uint64_t deadline = GetMilliseconds() + timeout_;
    // Input is looked at before the clock, so bytes that arrive during the last idle still count
    // as in time.
    while (GetBytesAvailable() < count) {
        const std::uint64_t now = GetMilliseconds();
        if (now > deadline) return false;
        // The extra millisecond reaches just past the deadline, since only now > deadline ends the
        // wait. With a deadline of 1001 and now at 1, it idles for at most 1001 ms.
        IdleUntilInput(static_cast<std::uint32_t>(deadline - now + 1));
    }
    return true;
}

int IOPort::ReadByte() {
    std::uint8_t byte = 0;
    std::uint32_t count = 1;
    // Failure is -1, outside the byte range, so a received 0xFF stays distinct as 255.
    if (Read(count, &byte) != kOk || count != 1) return -1;
    return byte;
}

int IOPort::WriteByte(std::uint8_t byte) {
    std::uint32_t count = 1;
    return Write(count, &byte);
}

int IOPort::WriteCounted(const std::uint8_t* buffer) {
    std::uint32_t count = buffer[0];
    return Write(count, buffer + 1);
}

int IOPort::WriteString(const char* text) {
    std::uint32_t count = static_cast<std::uint32_t>(std::strlen(text));
    return Write(count, reinterpret_cast<const std::uint8_t*>(text));
}

// The limit is tested only after a byte is taken, so a line that falls silent ends with the last
// byte even if the pause outlasts the limit. A limit of 5 counts as 17. Bytes 0x41, 0x06 and then
// silence return 6.
int IOPort::Drain(std::uint32_t pause, std::uint32_t limit) {
    const std::uint64_t deadline = GetMilliseconds() + std::max(limit, kMinPause);
    int last = -1;
    for (;;) {
        while (GetBytesAvailable() > 0) {
            if (const int byte = ReadByte(); byte >= 0) last = byte;
            if (GetMilliseconds() > deadline) return kNotQuiet;
        }
        Sleep(pause);
        // A byte that came during the pause sends the loop round again, and a full new pause must
        // then pass in silence.
        if (GetBytesAvailable() == 0) return last;
    }
}

// Works like Drain but reports only quiet or not. Input that arrives meanwhile is read and lost,
// so call it only when those bytes are not wanted.
bool IOPort::WaitQuiet(std::uint32_t pause, std::uint32_t limit) {
    const std::uint64_t deadline = GetMilliseconds() + std::max(limit, kMinPause);
    for (;;) {
        while (GetBytesAvailable() > 0) {
            ReadByte();
            if (GetMilliseconds() > deadline) return false;
        }
        Sleep(pause);
        if (GetBytesAvailable() == 0) return true;
    }
}

}  // namespace pallix
