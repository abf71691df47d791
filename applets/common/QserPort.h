// The applets' packet link over the serial component: it sends a command frame, assembles
// the reply frame from the received chunks, waits for its start and end within time
// limits, and classifies it. Every wait keeps the window thread's message loop running and
// ends at once on a user abort. The water-temperature logger's codes and reply layout are
// the defaults; another applet's link gives its own (QserDialect).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/ComThread.h"
#include "applets/common/MMTimer.h"
#include "devices/QPacket.h"

namespace pallix::applets {

// What sets one applet's link apart: the codes its waits and checks report beyond those
// both share (0 good, 1 check wrong, 2 time limit, 3 overlong), how it reads a complete
// reply frame, and the texts of its codes.
struct QserDialect {
    int noPacket;
    int userAbort;
    int portError;
    int mismatch;
    // Classifies a complete frame; nakCode takes a refusal's code.
    int (*checkReply)(const std::string& frame, std::uint32_t& nakCode);
    std::string (*errorText)(int code, std::uint32_t nakCode);
};

// The dialect a link class declares with its codes, CheckReply and ErrorText.
template <class Link>
const QserDialect& DialectOf() {
    static const QserDialect dialect{Link::kNoPacket, Link::kUserAbort,  Link::kPortError,
                                     Link::kMismatch, &Link::CheckReply, &Link::ErrorText};
    return dialect;
}

// What a reply means to the transaction that waits for it: taken; try again; try again,
// since it answers another request (it pays for none of this one's copies); stop trying.
enum class ReplyVerdict { Accept, Retry, Foreign, Stop };

class TQserPort {
  public:
    // Judges a complete reply, given the link's status of it. It is kept after the
    // transaction, to know the answers owed to its copies, so it owns what it reads.
    using ReplyJudge = std::function<ReplyVerdict(const std::string& reply, int status)>;

    // Status codes.
    static constexpr int kNoError = 0;
    static constexpr int kCrcError = 1;
    static constexpr int kTimeout = 2;
    static constexpr int kOverflow = 3;
    static constexpr int kNak = 4;
    static constexpr int kNoPacket = 5;
    static constexpr int kUserAbort = 6;
    // The port failed: it could not be opened, or its reader ended on a read error. The
    // text is the port's own.
    static constexpr int kPortError = 7;
    // Every try brought a reply with a good check that did not answer the command.
    static constexpr int kMismatch = 8;

    // The longest reply frame, start and end bytes included.
    static constexpr std::size_t kMaxReply = 300;

    static constexpr std::uint8_t kStart = 0xC0;
    static constexpr std::uint8_t kEnd = 0xFD;
    static constexpr std::uint8_t kEscape = 0x7D;
    static constexpr std::uint8_t kRefusal = 0xFF;

    // The window's baud-rate signal, run whenever the link had to open the port.
    using SignalBaudRate = std::function<void(std::uint32_t baud)>;

    // Neither com nor timer is owned; both outlive the link.
    TQserPort(TAdvancedCom& com, TMMTimer& timer, SignalBaudRate signalBaudRate = {});
    ~TQserPort();
    TQserPort(const TQserPort&) = delete;
    TQserPort& operator=(const TQserPort&) = delete;

    // The window layer whose messages the waits process (not owned; may be null).
    void SetUi(AppletUi* ui) { ui_ = ui; }

    void Send(const std::string& frame);
    // 0 when the reply started (ended), 2 at twice ms on the clock, the abort's code (6) on
    // abort, the port's (7) when the port failed.
    int WaitForStart(std::uint32_t ms);
    int WaitForEnd(std::uint32_t ms);
    // The reply frame held; sets the status.
    std::string GetReply();
    int GetError() const { return FError; }
    std::string GetErrorText() const;
    std::uint32_t NakCode() const { return FNakCode; }
    // Keeps the message loop running for twice ms, or until an abort.
    void Delay(std::uint32_t ms);
    void Abort() { FAbort = true; }
    void ClearAbort() { FAbort = false; }
    bool Aborted() const { return FAbort; }
    // A transaction's tries all brought replies that did not answer it.
    void ReportMismatch() { FError = dialect_.mismatch; }
    // One transaction: up to tries sends of the frame, each waiting for a reply's start (t1)
    // and end (t2) and asking judge what a complete reply means; an abort or a failed port
    // ends the tries. The accepted reply goes to lastReply (emptied otherwise), the frame
    // held after a failure to lastBadReply; a failure after replies whose check was good is a
    // mismatch. Ends with a pause of closingMs. A reply says nothing of which copy of a
    // request it answers, so before the frame goes out the answers still owed to the copies
    // of the last request come in first (SettleOwedReplies). True when a reply was accepted.
    bool Transact(const std::string& frame, std::uint32_t t1, int tries, std::uint32_t t2,
                  const ReplyJudge& judge, std::uint32_t closingMs, std::string& lastReply,
                  std::string& lastBadReply);
    // Waits for the answers owed to copies of the last request that went unanswered, while
    // frames keep coming: for each, as long as the link would have waited for an answer (its
    // start and end waits) after the frame before. Stops once the line has been silent that
    // long, and at once on an abort.
    void SettleOwedReplies();
    // Copies sent since the last settling that no complete frame has answered.
    int OwedReplies() const { return owed_; }

    // The receive decoder: the serial component's OnPacketReceived.
    void PacketReceived(const std::string& buffer);
    // Forgets the reply in progress.
    void ResetReply();
    const std::string& Received() const { return FRxBuffer; }
    // The bytes the line brought since the last send, as they came and before the decoder
    // read them, up to one past the longest reply.
    const std::string& LineBytes() const { return FLineBytes; }
    bool EndSeen() const { return FEndSeen; }

    // The frame check over positions 2 to n-1 of a frame.
    static std::uint16_t ComputeFcs(const std::string& frame);
    // Classifies a complete frame: 0, 1, 3 or 4. nakCode takes the refusal code of a
    // refusal (0 for an unknown one) and is left alone otherwise.
    static int CheckReply(const std::string& frame, std::uint32_t& nakCode);
    static std::string ErrorText(int code, std::uint32_t nakCode);
    // The payload bytes a command's decoding reads, by its letter.
    struct PayloadNeed {
        char letter;
        std::size_t bytes;
    };
    // Whether a command's reply holds what its decoding reads: the payload bytes its entry in
    // needs names (none without one) besides the overhead bytes of its fixed part (payload
    // from position payloadAt), and for a memory read ("E", count in its fifth byte, 0 for
    // 256) exactly its count; a reading ("C") needs its value only when the payload's first
    // byte says there is one.
    static bool ReplyHolds(const std::string& command, const std::string& reply,
                           std::size_t overhead, std::size_t payloadAt,
                           std::span<const PayloadNeed> needs);
    // "NAK error - " and the text of a refusal's code: 7, 9 or 10, else "unknown NAK".
    static std::string NakText(std::uint32_t nakCode);
    static bool HasMillisecondTimer();

  protected:
    // A link that speaks another applet's dialect and signals no baud rate.
    TQserPort(TAdvancedCom& com, TMMTimer& timer, const QserDialect& dialect);

  private:
    TQserPort(TAdvancedCom& com, TMMTimer& timer, SignalBaudRate signalBaudRate,
              const QserDialect& dialect);
    // Time: the whole doubled time; Frame: until a frame ends that had not begun to end.
    enum class Until { Start, End, Time, Frame };
    int Wait(std::uint32_t ms, Until until);
    // Sleeps until a chunk is handed over, the user acts or ms pass.
    void WaitForInput(std::uint64_t ms);
    // Opens a closed port again and signals the baud rate; false when it stays closed.
    bool EnsurePortOpen();
    // Whether a complete frame answers the request whose copies are owed answers.
    bool AnswersOwedRequest(const std::string& frame) const;

    std::string FRxBuffer;
    std::string FLineBytes;
    TAdvancedCom& FCom;
    TMMTimer& FTimer;
    bool FStartSeen = false;
    bool FEndSeen = false;
    PacketUnescaper FEscape;
    int FError = kNoError;
    std::uint32_t FNakCode = 0;
    // Set by a timer handler, which Cressel does not assign.
    std::atomic<bool> FTimerFired{false};
    bool FAbort = false;
    bool FUseMMTimer = false;

    SignalBaudRate signalBaudRate_;
    QserDialect dialect_;
    AppletUi* ui_ = nullptr;
    // Frames ended since the link was made; copies of the last request sent and not yet
    // answered by a frame its judge does not call foreign; how long each of those answers
    // is waited for (halved, as a wait doubles it).
    std::uint64_t framesEnded_ = 0;
    int owed_ = 0;
    ReplyJudge owedJudge_;
    std::uint32_t owedWaitMs_ = 0;
    // The port's text for status 7, kept from when it failed.
    std::string portErrorText_;
};

}  // namespace pallix::applets
