/*
 * Runs request and reply transactions over the serial component. Transact sends a frame, Wait has
 * the component hand over its chunks, PacketReceived strips the escapes and builds FRxBuffer, and
 * GetReply grades the finished frame through the dialect before the caller's judge rules on it.
 * FStartSeen and FEndSeen link the decoder to the waits, and FError holds the latest status. The
 * count owed_ outlives a transaction, so the next one can drain late answers before it sends.
 */
#include "applets/common/QserPort.h"

#include <algorithm>
#include <span>

#include "devices/QPacket.h"
#include "platform/Clock.h"

namespace pallix::applets {

namespace {

// A refusal's code sits at position 9, followed by the two check bytes and the end byte.
constexpr std::size_t kShortestRefusal = 12;

}  // namespace

TQserPort::TQserPort(TAdvancedCom& com, TMMTimer& timer, SignalBaudRate signalBaudRate)
    : TQserPort(com, timer, std::move(signalBaudRate), DialectOf<TQserPort>()) {}

TQserPort::TQserPort(TAdvancedCom& com, TMMTimer& timer, const QserDialect& dialect)
    : TQserPort(com, timer, {}, dialect) {}

TQserPort::TQserPort(TAdvancedCom& com, TMMTimer& timer, SignalBaudRate signalBaudRate,
                     const QserDialect& dialect)
    : FCom(com), FTimer(timer), signalBaudRate_(std::move(signalBaudRate)), dialect_(dialect) {
    // The handler is put in place while the port is closed. A port found open is opened again
    // through EnsurePortOpen, so the baud rate is signalled here too.
    FTimer.SetEnabled(false);
    FUseMMTimer = HasMillisecondTimer();
    const bool wasOpen = FCom.Initialized();
    FCom.ComClose();
    FCom.OnPacketReceived = [this](const std::string& buffer) { PacketReceived(buffer); };
    if (wasOpen) EnsurePortOpen();
    ResetReply();
    FTimerFired = false;
    FAbort = false;
    FError = kNoError;
}

TQserPort::~TQserPort() {
    if (FUseMMTimer) FTimer.SetEnabled(false);
    // The handler captures this link, and the serial component outlives it, so the handler must go
    // before the link does.
    FCom.OnPacketReceived = nullptr;
}

bool TQserPort::HasMillisecondTimer() {
    unsigned minPeriod = 0;
    unsigned maxPeriod = 0;
    return TMMTimer::ReadCaps(minPeriod, maxPeriod) && minPeriod == 1;
}

// Success is read from Initialized() after ComInit. The baud rate is signalled only when this call
// opened the port, not when it was open already.
bool TQserPort::EnsurePortOpen() {
    if (FCom.Initialized()) return true;
    FCom.ComInit();
    if (!FCom.Initialized()) {
        portErrorText_ = FCom.ErrorText();
        return false;
    }
    if (signalBaudRate_) signalBaudRate_(FCom.Baud());
    return true;
}

void TQserPort::ResetReply() {
    FEscape.Reset();
    FRxBuffer.clear();
    FStartSeen = false;
    FEndSeen = false;
}

// Everything left of the previous reply is dropped before the write, so that the following waits
// see only what comes after it. A failed write is not returned to the caller; it closes the port
// and keeps the error text for status 7.
void TQserPort::Send(const std::string& frame) {
    portErrorText_.clear();
    EnsurePortOpen();
    ResetReply();
    FLineBytes.clear();
    FError = kNoError;
    FCom.Purge();
    try {
        FCom.Write(frame);
        // A copy counts as owed an answer only if the port is still open after the write.
        if (FCom.Initialized()) ++owed_;
    } catch (const ComError& e) {
        // A line that will not take the frame is given up; the next send opens it again.
        FCom.ClosePortWithError(e.what());
        portErrorText_ = e.what();
    }
}

void TQserPort::PacketReceived(const std::string& buffer) {
    // One byte past the longest frame is kept, so that an overlong frame is known as such
    // without the buffer growing with whatever the line brings.
    const auto append = [this](std::uint8_t b) {
        // The buffer stops at 301 bytes, which CheckReply's test against 300 turns into kOverflow.
        if (FRxBuffer.size() <= kMaxReply) FRxBuffer.push_back(static_cast<char>(b));
    };
    if (FLineBytes.size() <= kMaxReply)
        FLineBytes.append(buffer, 0, kMaxReply + 1 - FLineBytes.size());
    for (const char c : buffer) {
        const auto b = static_cast<std::uint8_t>(c);
        // This test comes first because an escaped byte is data, even when its value equals the
        // start, end or escape byte.
        if (FEscape.Pending()) {
            append(*FEscape.Take(b));
        } else if (b == kStart) {
            // A start byte restarts the frame, discarding noise or an unfinished frame before it.
            FRxBuffer.assign(1, static_cast<char>(kStart));
            FEndSeen = false;
            FStartSeen = true;
        } else if (b == kEscape) {
            FEscape.Take(b);
        } else if (b == kEnd && FStartSeen) {
            // Only the first end byte after a start completes a frame; a repeated one must not
            // count as another frame or pay for another owed copy.
            const bool ended = !FEndSeen;
            FEndSeen = true;
            append(kEnd);
            if (ended) {
                ++framesEnded_;
                if (owed_ > 0 && AnswersOwedRequest(FRxBuffer)) --owed_;
            }
        } else if (!FEndSeen) {
            append(b);
        }
    }
}

// The start and end bytes are left out but the two check bytes are included, so an intact frame
// yields the constant kFcsGood. The size test keeps the unsigned subtraction from wrapping.
std::uint16_t TQserPort::ComputeFcs(const std::string& frame) {
    if (frame.size() < 2) return QPacket::kFcsInit;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
    return QPacket::Fcs16(std::span<const std::uint8_t>(bytes + 1, frame.size() - 2));
}

// Length is tested first, then the check, and only then is the content trusted to be a refusal. A
// 12-byte refusal with 7 in frame[8] gives kNak and nakCode 7; a shorter one, or one with another
// code, gives kCrcError and nakCode 0.
int TQserPort::CheckReply(const std::string& frame, std::uint32_t& nakCode) {
    if (frame.size() > kMaxReply) return kOverflow;
    if (ComputeFcs(frame) != QPacket::kFcsGood) return kCrcError;
    if (frame.size() >= 7 && static_cast<std::uint8_t>(frame[6]) == kRefusal) {
        const std::uint32_t code =
            frame.size() >= kShortestRefusal ? static_cast<std::uint8_t>(frame[8]) : 0;
        if (code == 7 || code == 9 || code == 10) {
            nakCode = code;
            return kNak;
        }
        nakCode = 0;
        return kCrcError;
    }
    return kNoError;
}

std::string TQserPort::GetReply() {
    EnsurePortOpen();
    if (FAbort)
        FError = dialect_.userAbort;
    else if (!FEndSeen)
        FError = dialect_.noPacket;
    else
        FError = dialect_.checkReply(FRxBuffer, FNakCode);
    return FRxBuffer;
}

bool TQserPort::ReplyHolds(const std::string& command, const std::string& reply,
                           std::size_t overhead, std::size_t payloadAt,
                           std::span<const PayloadNeed> table) {
    const std::size_t n = reply.size();
    if (command.empty() || n < overhead) return false;
    const std::size_t payload = n - overhead;
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [&](const PayloadNeed& e) { return e.letter == command[0]; });
    const std::size_t needs = entry == table.end() ? 0 : entry->bytes;
    switch (command[0]) {
        case 'C':
            // payloadAt counts from 1, hence the subtraction. A first payload byte of 0 means no
            // value follows, so one byte is enough.
            return payload >= 1 && (reply[payloadAt - 1] == 0 || payload >= needs);
        case 'E': {
            if (command.size() < 5) return false;
            // The cast keeps counts above 127 from turning negative. A count byte of 0 demands
            // exactly 256 payload bytes.
            const std::size_t count = static_cast<std::uint8_t>(command[4]);
            return payload == (count == 0 ? 256 : count);
        }
        default:
            return payload >= needs;
    }
}

std::string TQserPort::NakText(std::uint32_t nakCode) {
    switch (nakCode) {
        case 7:
            return "NAK error - unknown command";
        case 9:
            return "NAK error - invalid command while logging";
        case 10:
            return "NAK error - write protect violation";
        default:
            return "NAK error - unknown NAK";
    }
}

std::string TQserPort::ErrorText(int code, std::uint32_t nakCode) {
    switch (code) {
        case kNoError:
            return "No error";
        case kCrcError:
            return "CRC error";
        case kTimeout:
            return "Timeout error";
        case kOverflow:
            return "Overflow error";
        case kNak:
            return NakText(nakCode);
        case kNoPacket:
            return "No packet received";
        case kUserAbort:
            return "User abort";
        case kMismatch:
            return "Reply mismatch error";
        default:
            return "Unknown error";
    }
}

std::string TQserPort::GetErrorText() const {
    // This status takes the port's own text, so it is caught before the dialect's table is asked.
    if (FError == dialect_.portError) return portErrorText_.empty() ? "Port error" : portErrorText_;
    return dialect_.errorText(FError, FNakCode);
}

// Only the waits for a start or an end write FError. Delays and settling leave it alone, so the
// status of a transaction survives its closing pause.
int TQserPort::Wait(std::uint32_t ms, Until until) {
    const bool reports = until == Until::Start || until == Until::End;
    if (reports) FError = kTimeout;
    // FEndSeen may still be set from an earlier frame, so a wait for a frame compares this count
    // instead.
    const std::uint64_t frames = framesEnded_;
    if (FUseMMTimer) {
        FTimer.SetInterval(static_cast<int>(std::min<std::uint32_t>(ms, 0x7FFFFFFF)));
        FTimer.SetEnabled(true);
    }
    FTimerFired = false;
    platform::Clock& clock = platform::CurrentClock();
    // With ms = 100 and the clock at 1000 the deadline is 1200; the loop gives up at 1201, which
    // is why the sleep below lasts up to deadline + 1 - now.
    const std::uint64_t deadline = clock.NowMs() + 2 * std::uint64_t{ms};
    int result = kTimeout;
    while (!FTimerFired) {
        FCom.DeliverPending();
        if (ui_) ui_->ProcessMessages();
        if (FAbort) {
            result = dialect_.userAbort;
            break;
        }
        // Tested before the port's state, so a reply that was handed over completely still counts
        // if the port has failed since.
        if ((until == Until::Start && (FStartSeen || FEndSeen)) ||
            (until == Until::End && FEndSeen) ||
            (until == Until::Frame && framesEnded_ != frames)) {
            result = kNoError;
            break;
        }
        // Nothing more can come from a port that failed.
        if (until != Until::Time && !FCom.Initialized()) {
            if (portErrorText_.empty()) portErrorText_ = FCom.ErrorText();
            result = dialect_.portError;
            break;
        }
        const std::uint64_t now = clock.NowMs();
        if (now > deadline) break;
        WaitForInput(deadline + 1 - now);
    }
    if (FUseMMTimer) FTimer.SetEnabled(false);
    if (reports) FError = result;
    return result;
}

void TQserPort::WaitForInput(std::uint64_t ms) {
    // A window layer that sleeps in its event loop wakes for the reader's hand-over, the
    // user's input and the deadline alike.
    if (ui_ && FCom.HandsOverByNotifier() && ui_->WaitForEvents(ms)) return;
    FCom.WaitForData(ms);
}

int TQserPort::WaitForStart(std::uint32_t ms) { return Wait(ms, Until::Start); }

int TQserPort::WaitForEnd(std::uint32_t ms) { return Wait(ms, Until::End); }

void TQserPort::Delay(std::uint32_t ms) { Wait(ms, Until::Time); }

bool TQserPort::AnswersOwedRequest(const std::string& frame) const {
    if (!owedJudge_) return false;
    std::uint32_t nakCode = 0;
    // The refusal code goes to a local, so judging a frame here leaves FNakCode as it was.
    return owedJudge_(frame, dialect_.checkReply(frame, nakCode)) != ReplyVerdict::Foreign;
}

// PacketReceived lowers owed_ while Wait runs. Each frame that ends, even a foreign one, starts a
// new wait: with t1 = 100 and t2 = 200, the line must stay silent for 600 ms before the rest is
// written off.
void TQserPort::SettleOwedReplies() {
    while (owed_ > 0 && !FAbort) {
        if (Wait(owedWaitMs_, Until::Frame) != kNoError) break;
    }
    // What has not come by now would have come later than the link takes an answer.
    owed_ = 0;
}

bool TQserPort::Transact(const std::string& frame, std::uint32_t t1, int tries, std::uint32_t t2,
                         const ReplyJudge& judge, std::uint32_t closingMs, std::string& lastReply,
                         std::string& lastBadReply) {
    lastReply.clear();
    ClearAbort();
    // Must run before owedJudge_ and owedWaitMs_ are replaced, since the late answers belong to
    // the previous request. The abort is cleared first, or an old one would cut the settling
    // short.
    SettleOwedReplies();
    owedJudge_ = judge;
    owedWaitMs_ = t1 + t2;
    ReplyVerdict verdict = ReplyVerdict::Retry;
    std::string held;
    const auto again = [](ReplyVerdict v) {
        return v == ReplyVerdict::Retry || v == ReplyVerdict::Foreign;
    };
    for (int i = 0; i < tries && again(verdict); ++i) {
        Send(frame);
        int wait = WaitForStart(t1);
        if (wait == kNoError) wait = WaitForEnd(t2);
        if (wait != kNoError) {
            // Nothing comes of trying again after an abort or on a port that failed.
            if (wait == dialect_.userAbort || wait == dialect_.portError)
                verdict = ReplyVerdict::Stop;
            // A time limit leaves the verdict as it was, so the next try follows.
            continue;
        }
        held = GetReply();
        verdict = judge(held, FError);
    }
    const bool accepted = verdict == ReplyVerdict::Accept;
    if (accepted) {
        lastReply = held;
    } else {
        lastBadReply = FRxBuffer;
        // The check passed, so the status would say there was no error.
        if (again(verdict) && FError == kNoError) ReportMismatch();
    }
    Delay(closingMs);
    return accepted;
}

}  // namespace pallix::applets
