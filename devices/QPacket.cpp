/*
 * Sends a command to a logger as a framed, checksummed packet and returns the data of its reply.
 * Transact runs through TransactWith, which builds the body, frames it, has TransactWithRetry
 * repeat it until a fitting answer comes, and gives that answer to the link's reader. QSER and QIR
 * differ in body layout, in how they send and in what they check. The current link, the infrared
 * session and sequence, and the record of late replies sit in one process-wide state that outlives
 * single link objects.
 */
#include "devices/QPacket.h"

#include <algorithm>
#include <array>

#include "devices/AdapterSpeed.h"

namespace pallix {

namespace {

constexpr std::uint8_t kFirstSequence = 7;
constexpr std::uint8_t kSequenceMask = 0x0F;
// A QSER reply's flags: bit 0 is bit 8 of the length; bit 5 or 6 marks a refusal.
constexpr std::uint8_t kLengthBit8 = 0x01;
constexpr std::uint8_t kNackFlags = 0x60;
constexpr std::uint8_t kLastNackCode = 7;
// Stands where the complemented command would be when the logger could not carry the command out.
constexpr std::uint8_t kCommandFailed = 0xFF;

// Flags, length, command and FCS; session, sequence, command and FCS.
constexpr std::size_t kQserLeast = 5;
constexpr std::size_t kQirLeast = 8;
constexpr std::size_t kFcsSize = 2;

// Built at compile time. Each entry is its index shifted right eight times, with 0x8408 mixed in
// whenever a 1 drops out; entry 1 becomes 0x1189.
constexpr std::array<std::uint16_t, 256> kFcsTable = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned v = i;
        for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ 0x8408 : v >> 1;
        table[i] = static_cast<std::uint16_t>(v);
    }
    return table;
}();

// Replacing the current link leaves the other fields as they are, so a new QIR object goes on with
// the same session and sequence.
struct LinkState {
    std::unique_ptr<QPacket> current;
    std::uint32_t session = QIR::kNoSession;
    std::uint8_t sequence = kFirstSequence;
    // Answers to copies of the last request may still arrive on that port: the last of
    // them starts by lateRepliesFrom, and they all end by lateRepliesLimit (port time).
    const IOPort* lateRepliesPort = nullptr;
    std::uint64_t lateRepliesFrom = 0;
    std::uint64_t lateRepliesLimit = 0;
};

// A function-local static is built on first use, so it is ready however early a caller asks.
LinkState& State() {
    static LinkState state;
    return state;
}

// The cast is needed because ~ works on an int: 'A' is 0x41, and its complement is cut back to
// 0xBE.
std::uint8_t Complement(std::uint8_t command) { return static_cast<std::uint8_t>(~command); }

int Write(IOPort& port, std::span<const std::uint8_t> bytes) {
    std::uint32_t count = static_cast<std::uint32_t>(bytes.size());
    return port.Write(count, bytes.data());
}

// The reply's data from offset first up to the FCS, if reply can hold them.
int TakeData(std::span<const std::uint8_t> body, std::size_t first, std::size_t& replyLength,
             std::span<std::uint8_t> reply) {
    // The caller must have checked that body holds first + 2 bytes, or the subtraction wraps. Both
    // readers do so through their least sizes. A QSER body of 9 bytes gives 9 - 3 - 2 = 4 data
    // bytes.
    const std::size_t count = body.size() - first - kFcsSize;
    if (count > reply.size()) return kLinkResponseInvalid;
    std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(first), count, reply.begin());
    replyLength = count;
    return kDeviceOk;
}

}  // namespace

// An empty result means the byte was an escape and the next one completes it. The flag lasts
// between calls, so bytes can be fed one at a time.
std::optional<std::uint8_t> PacketUnescaper::Take(std::uint8_t byte) {
    if (pending_) {
        pending_ = false;
        return static_cast<std::uint8_t>(byte ^ QPacket::kEscapeXor);
    }
    if (byte == QPacket::kEscape) {
        pending_ = true;
        return std::nullopt;
    }
    return byte;
}

QPacket::~QPacket() = default;

// Passing an earlier result as fcs continues the sum over a further piece.
std::uint16_t QPacket::Fcs16(std::span<const std::uint8_t> bytes, std::uint16_t fcs) {
    for (const std::uint8_t byte : bytes)
        fcs = static_cast<std::uint16_t>((fcs >> 8) ^ kFcsTable[(fcs ^ byte) & 0xFF]);
    return fcs;
}

// The complement goes out low byte first. Summing a body together with its FCS then gives the
// constant kFcsGood, so the receiver need not split the two.
void QPacket::AppendFcs(std::vector<std::uint8_t>& body) {
    const std::uint16_t fcs = static_cast<std::uint16_t>(~Fcs16(body));
    body.push_back(static_cast<std::uint8_t>(fcs & 0xFF));
    body.push_back(static_cast<std::uint8_t>(fcs >> 8));
}

std::vector<std::uint8_t> QPacket::Frame(std::span<const std::uint8_t> body) {
    std::vector<std::uint8_t> frame;
    // Room for the worst case, where each byte is escaped into two: 10 bytes need 22 with the
    // marks.
    frame.reserve(2 * body.size() + 2);
    frame.push_back(kFrameStart);
    for (const std::uint8_t byte : body) AppendEscaped(frame, byte);
    frame.push_back(kFrameEnd);
    return frame;
}

// Finds one frame, unescapes it into body and checks its FCS. The two FCS bytes stay in body and
// are counted in bodyLength, which remains 0 on failure.
int QPacket::ParseFrame(std::span<const std::uint8_t> received, std::span<std::uint8_t> body,
                        std::size_t& bodyLength) {
    bodyLength = 0;
    // The value received.size() means "not found" for both positions.
    std::size_t start = received.size();
    std::size_t end = received.size();
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (received[i] == kFrameStart) {
            // Bytes ahead of the start mark are skipped, but a second start, or an end without a
            // start, spoils the packet.
            if (start != received.size()) return kLinkBadPacket;
            start = i;
        } else if (received[i] == kFrameEnd) {
            if (start == received.size()) return kLinkBadPacket;
            end = i;
            break;
        }
    }
    if (end == received.size()) return kLinkIncompletePacket;
    std::size_t count = 0;
    PacketUnescaper unescaper;
    for (std::size_t i = start + 1; i < end; ++i) {
        const std::optional<std::uint8_t> byte = unescaper.Take(received[i]);
        if (!byte) continue;
        // Tested before the write, so a frame longer than body is refused and never overruns it.
        if (count == body.size()) return kLinkBadPacket;
        body[count++] = *byte;
    }
    // An escape right before the end mark has lost its second byte.
    if (unescaper.Pending()) return kLinkIncompletePacket;
    if (Fcs16(body.first(count)) != kFcsGood) return kLinkFcsFailed;
    bodyLength = count;
    return kDeviceOk;
}

int QPacket::ReceiveReply(IOPort& port, std::size_t& replyLength, std::span<std::uint8_t> reply) {
    replyLength = 0;
    // The waits for the first byte and between bytes are reads with their own timeout,
    // so that a real port sleeps through them.
    const std::uint32_t timeout = port.GetTimeout();
    port.SetTimeout(kByteWaitMs);
    std::array<std::uint8_t, kReceiveLimit> received;
    std::size_t count = 0;
    // A negative result means no byte came within kByteWaitMs, which ends the reply.
    for (int byte = port.ReadByte(); byte >= 0; byte = port.ReadByte()) {
        received[count++] = static_cast<std::uint8_t>(byte);
        if (byte == kFrameEnd || count == received.size()) break;
    }
    // Restored before either return, so the caller's timeout survives a failed receive too.
    port.SetTimeout(timeout);
    // Silence is a timeout, while a reply that breaks off is reported by ParseFrame as incomplete.
    if (count == 0) return kLinkTimeout;
    return ParseFrame({received.data(), count}, reply, replyLength);
}

int QPacket::SendAndReceive(IOPort& port, std::span<const std::uint8_t> frame,
                            std::size_t& replyLength, std::span<std::uint8_t> reply) {
    Write(port, frame);
    return ReceiveOnly(port, replyLength, reply);
}

// Reads away answers to earlier copies before a new request goes out, so that they are not taken
// for its answer.
void QPacket::DiscardLateReplies(IOPort& port) {
    LinkState& state = State();
    // The record is tied to one port object; a request on another port leaves it waiting.
    if (state.lateRepliesPort != &port) return;
    const std::uint32_t timeout = port.GetTimeout();
    port.SetTimeout(kByteWaitMs);
    while (port.GetMilliseconds() < state.lateRepliesFrom) port.ReadByte();
    // The answers queue up behind each other on the wire: read on until it goes quiet.
    while (port.GetMilliseconds() < state.lateRepliesLimit && port.ReadByte() >= 0) {
    }
    port.SetTimeout(timeout);
    state.lateRepliesPort = nullptr;
    port.Purge();
}

// Sends the same frame until an answer passes the check, the attempts run out or the deadline is
// reached. Copies are identical, so on the infrared link they all carry one sequence number.
int QPacket::TransactWithRetry(IOPort& port, std::span<const std::uint8_t> frame,
                               std::size_t& replyLength, std::span<std::uint8_t> reply,
                               const AnswerCheck& ours) {
    // Comes before the clock is read, so the draining does not use up the retry budget.
    DiscardLateReplies(port);
    const std::uint64_t first = port.GetMilliseconds();
    const std::uint64_t deadline = first + kRetryBudgetMs;
    port.SetTimeout(0);
    int result = kLinkTimeout;
    int attempts = 0;
    bool foreign = false;
    std::uint64_t lastSent = first;
    // Without a check every well-formed reply counts. It is only called after a successful
    // receive, when replyLength is valid.
    const auto answered = [&] { return !ours || ours(reply.first(replyLength)); };
    // The deadline is tested before a send or a further read, so a receive already under way may
    // end after it.
    while (attempts < kMaxAttempts && port.GetMilliseconds() < deadline) {
        port.Purge();
        lastSent = port.GetMilliseconds();
        ++attempts;
        result = SendAndReceive(port, frame, replyLength, reply);
        // A late answer to an earlier request: read on for this one's.
        while (result == kDeviceOk && !answered() && port.GetMilliseconds() < deadline) {
            foreign = true;
            result = ReceiveOnly(port, replyLength, reply);
        }
        // Reached with a foreign answer only when the deadline ended the inner loop.
        if (result == kDeviceOk && !answered()) result = kLinkResponseInvalid;
        // Any other result, a refusal included, leads to another attempt.
        if (result == kDeviceOk) break;
    }
    if (attempts > 1 && result == kDeviceOk) {
        // Every copy sent may still be answered, at most as late as the answer that came
        // was after the first copy, and each answer takes as long on the wire as that one.
        const std::uint64_t now = port.GetMilliseconds();
        // With the first copy sent at 1000, the second at 1300 and the answer in at 1350, the last
        // late reply starts by 1300 + 350 + kByteWaitMs, and the limit lies 2 * 50 = 100 ms beyond
        // that.
        LinkState& state = State();
        state.lateRepliesPort = &port;
        state.lateRepliesFrom = lastSent + (now - first) + kByteWaitMs;
        state.lateRepliesLimit = state.lateRepliesFrom + attempts * (now - lastSent);
    }
    // Only answers to other requests came: the logger answers, but never this request.
    if (result == kLinkTimeout && foreign) result = kLinkResponseInvalid;
    return result;
}

QPacket* QPacket::GetCurrent() { return State().current.get(); }

QPacket& QPacket::MakeCurrent(std::unique_ptr<QPacket> link) {
    // The assignment destroys the previous link, so pointers and references to it must not be used
    // afterwards. The new link must not be null, as it is dereferenced next.
    State().current = std::move(link);
    return *State().current;
}

// Drops the current link as well, so GetCurrent returns null until the next MakeCurrent.
void QPacket::ResetLinkState() { State() = LinkState{}; }

int QSER::BuildBody(std::uint8_t command, std::uint16_t dataLength, const std::uint8_t* data,
                    std::vector<std::uint8_t>& body) {
    body.clear();
    // kNoLengthByte drops the length byte altogether, whereas a length of 0 keeps it and sends 1.
    const bool lengthByte = dataLength != kNoLengthByte;
    const std::size_t count = lengthByte ? dataLength : 0;
    // lengthByte counts as 0 or 1 in the sum, and the test comes before anything is appended.
    if ((count > 0 && !data) || 2 + lengthByte + count + kFcsSize > kMaxRequestBody)
        return kLinkMiscError;
    body.push_back(0x00);
    // The count includes the command: 4 data bytes send 5, and from 255 data bytes on the byte is
    // 0.
    if (lengthByte) body.push_back(count + 1 < 256 ? static_cast<std::uint8_t>(count + 1) : 0);
    body.push_back(command);
    if (count > 0) body.insert(body.end(), data, data + count);
    AppendFcs(body);
    return kDeviceOk;
}

int QSER::CheckLength(std::span<const std::uint8_t> body) {
    if (body.size() < 4) return kLinkNackBadEnd;
    // Flag bit 0 extends the length to nine bits: flags 0x01 and byte 0x2C state 300. That covers
    // command and data, so the body must have 304 bytes with flags, length and FCS.
    const std::size_t stated = static_cast<std::size_t>((body[0] & kLengthBit8) << 8) | body[1];
    if (body.size() - 4 != stated) return kLinkNackBadEnd;
    // The refusal codes 0 to 7 are added to kLinkNackNoPacketStart, so those eight error codes
    // must stay consecutive and in order.
    if (body[0] & kNackFlags)
        return body[2] <= kLastNackCode ? kLinkNackNoPacketStart + body[2] : kLinkNackUnknown;
    return kDeviceOk;
}

int QSER::ReceiveOnly(IOPort& port, std::size_t& replyLength, std::span<std::uint8_t> reply) {
    if (const int r = ReceiveReply(port, replyLength, reply); r != kDeviceOk) return r;
    // Checked as part of receiving, so a wrong length or a refusal makes TransactWithRetry send
    // again.
    return CheckLength(reply.first(replyLength));
}

int QSER::ReadReply(std::uint8_t command, std::span<const std::uint8_t> body,
                    std::size_t& replyLength, std::span<std::uint8_t> reply) {
    replyLength = 0;
    if (body.size() < kQserLeast) return kLinkResponseInvalid;
    if (body[2] == Complement(command)) return TakeData(body, 3, replyLength, reply);
    return body[2] == kCommandFailed ? kLinkCommandFailed : kLinkResponseInvalid;
}

int QPacket::TransactWith(IOPort& port, std::uint8_t command, std::uint16_t dataLength,
                          const std::uint8_t* data, std::size_t& replyLength,
                          std::span<std::uint8_t> reply, ReplyReader read,
                          const AnswerCheck& ours) {
    replyLength = 0;
    std::vector<std::uint8_t> body;
    if (const int r = BuildBody(command, dataLength, data, body); r != kDeviceOk) return r;
    // The whole body lands here, so the caller's reply needs room only for the data.
    std::array<std::uint8_t, kReceiveLimit> received;
    std::size_t count = 0;
    // The temporary frame lives until the call returns, which covers all the retries.
    if (const int r = TransactWithRetry(port, Frame(body), count, received, ours); r != kDeviceOk)
        return r;
    return read(command, {received.data(), count}, replyLength, reply);
}

int QSER::Transact(IOPort& port, std::uint8_t command, std::uint16_t dataLength,
                   const std::uint8_t* data, std::size_t& replyLength,
                   std::span<std::uint8_t> reply) {
    // A reply with kCommandFailed names no command, so it is taken as the answer to this one.
    const auto ours = [command](std::span<const std::uint8_t> body) {
        // A body too short to name a command is this request's malformed answer.
        return body.size() < kQserLeast || body[2] == Complement(command) ||
               body[2] == kCommandFailed;
    };
    return TransactWith(port, command, dataLength, data, replyLength, reply, ReadReply, ours);
}

std::uint32_t QIR::GetSession() { return State().session; }

std::uint8_t QIR::GetSequence() { return State().sequence; }

int QIR::BuildBody(std::uint8_t command, std::uint16_t dataLength, const std::uint8_t* data,
                   std::vector<std::uint8_t>& body) {
    body.clear();
    // The 6 bytes are four of session, one of sequence and one of command.
    if ((dataLength > 0 && !data) || 6 + std::size_t{dataLength} + kFcsSize > kMaxRequestBody)
        return kLinkMiscError;
    const std::uint32_t session = State().session;
    // The session goes out high byte first, and the sequence fills the upper half of its byte: 7
    // is sent as 0x70.
    body = {
        static_cast<std::uint8_t>(session >> 24),         static_cast<std::uint8_t>(session >> 16),
        static_cast<std::uint8_t>(session >> 8),          static_cast<std::uint8_t>(session),
        static_cast<std::uint8_t>(State().sequence << 4), command};
    if (dataLength > 0) body.insert(body.end(), data, data + dataLength);
    AppendFcs(body);
    return kDeviceOk;
}

int QIR::SendAndReceive(IOPort& port, std::span<const std::uint8_t> frame, std::size_t& replyLength,
                        std::span<std::uint8_t> reply) {
    // Wakes the adapter's receiver before the frame.
    static constexpr std::uint8_t kPreamble[] = {0xFF, 0xFF, 0xFF, 0xFF};
    Write(port, kPreamble);
    Write(port, frame);
    return ReceiveOnly(port, replyLength, reply);
}

// Unlike QSER there is no length to compare, since this body layout carries none.
int QIR::ReceiveOnly(IOPort& port, std::size_t& replyLength, std::span<std::uint8_t> reply) {
    return ReceiveReply(port, replyLength, reply);
}

int QIR::ReadReply(std::uint8_t command, std::span<const std::uint8_t> body,
                   std::size_t& replyLength, std::span<std::uint8_t> reply) {
    replyLength = 0;
    LinkState& state = State();
    if (body.size() < kQirLeast || (body[4] >> 4) != state.sequence) return kLinkResponseInvalid;
    // Advances as soon as the sequence matches, before the session and command checks, so a reply
    // refused below still uses up its number. After 15 comes 0.
    state.sequence = (state.sequence + 1) & kSequenceMask;
    const std::uint32_t session = std::uint32_t{body[0]} << 24 | std::uint32_t{body[1]} << 16 |
                                  std::uint32_t{body[2]} << 8 | body[3];
    // The first kStartSession reply sets the session; later replies must repeat it.
    if (command == kStartSession && state.session == kNoSession)
        state.session = session;
    else if (session != state.session)
        return kLinkResponseInvalid;
    if (body[5] != Complement(command)) return kLinkResponseInvalid;
    return TakeData(body, 6, replyLength, reply);
}

int QIR::Transact(IOPort& port, std::uint8_t command, std::uint16_t dataLength,
                  const std::uint8_t* data, std::size_t& replyLength,
                  std::span<std::uint8_t> reply) {
    const auto ours = [command](std::span<const std::uint8_t> body) {
        return body.size() < kQirLeast || body[5] == Complement(command) ||
               body[5] == kCommandFailed;
    };
    return TransactWith(port, command, dataLength, data, replyLength, reply, ReadReply, ours);
}

// Sets the port's own speed first, then signals it to the adapter on the DTR and RTS lines.
int QIR::SelectAdapterSpeed(IOPort& port, std::uint32_t baud) {
    if (port.SetParams(baud, 8, 0, 2) != IOPort::kOk) return kLinkCannotConfigurePort;
    const bool known =
        SignalAdapterSpeed(baud, {[&](bool on) { on ? port.SetDTR() : port.ClearDTR(); },
                                  [&](bool on) { on ? port.SetRTS() : port.ClearRTS(); },
                                  [&](std::uint32_t ms) { port.Sleep(ms); }});
    if (!known) return kLinkInvalidBaudRate;
    // Forgetting the session lets the next kStartSession reply set a new one. An unknown speed
    // returns earlier and keeps the old session.
    State().session = kNoSession;
    return kDeviceOk;
}

}  // namespace pallix
