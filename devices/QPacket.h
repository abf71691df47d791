// The packet link of the tagged-protocol logger: framed requests and replies with a
// 16-bit frame check sequence, over a direct cable (QSER) or through an infrared adapter
// (QIR), which adds a session number and a sequence counter. The command layer sends
// every command through the one link that is current for the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "datamodel/DeviceError.h"
#include "devices/IOPort.h"

namespace pallix {

// Takes the escaping off received bytes one at a time: an escape byte stands for nothing
// and makes the next byte stand for itself XOR 0x20.
class PacketUnescaper {
  public:
    // The byte a received byte stands for, or nothing for an escape byte.
    std::optional<std::uint8_t> Take(std::uint8_t byte);
    // An escape byte waits for the byte it marks.
    bool Pending() const { return pending_; }
    void Reset() { pending_ = false; }

  private:
    bool pending_ = false;
};

class QPacket {
  public:
    static constexpr std::uint8_t kFrameStart = 0xC0;
    static constexpr std::uint8_t kFrameEnd = 0xFD;
    static constexpr std::uint8_t kEscape = 0x7D;
    static constexpr std::uint8_t kEscapeXor = 0x20;
    static constexpr std::uint16_t kFcsInit = 0xFFFF;
    // The FCS over a body together with its own two bytes.
    static constexpr std::uint16_t kFcsGood = 0xF0B8;
    // A request body is escaped into 524 bytes, two for each body byte at worst.
    static constexpr std::size_t kMaxRequestBody = 262;
    static constexpr std::size_t kReceiveLimit = 522;
    // A data length that leaves out the QSER length byte, and with it any data.
    static constexpr std::uint16_t kNoLengthByte = 0xFFFF;
    static constexpr std::uint32_t kRetryBudgetMs = 1000;
    static constexpr int kMaxAttempts = 256;
    static constexpr std::uint32_t kByteWaitMs = 30;

    QPacket() = default;
    virtual ~QPacket();
    QPacket(const QPacket&) = delete;
    QPacket& operator=(const QPacket&) = delete;

    // Sends one request and checks its reply. On 0 the reply's data bytes are at the start
    // of reply and replyLength counts them; otherwise a link code. Data that do not fit
    // reply are refused.
    virtual int Transact(IOPort& port, std::uint8_t command, std::uint16_t dataLength,
                         const std::uint8_t* data, std::size_t& replyLength,
                         std::span<std::uint8_t> reply) = 0;
    // Whether a valid reply body answers the request being made, and not another.
    using AnswerCheck = std::function<bool(std::span<const std::uint8_t> body)>;
    // Sends a built frame until a valid reply body arrives or the retry budget is spent;
    // the code of the last attempt. A body that answers another request is passed over
    // and the line read on. Answers to copies that had to be sent again are kept from
    // the next request.
    virtual int TransactWithRetry(IOPort& port, std::span<const std::uint8_t> frame,
                                  std::size_t& replyLength, std::span<std::uint8_t> reply,
                                  const AnswerCheck& ours = {});
    // One attempt: the reply body, FCS included, goes to reply.
    virtual int SendAndReceive(IOPort& port, std::span<const std::uint8_t> frame,
                               std::size_t& replyLength, std::span<std::uint8_t> reply);
    // The next reply on the line, sending nothing.
    virtual int ReceiveOnly(IOPort& port, std::size_t& replyLength,
                            std::span<std::uint8_t> reply) = 0;
    // The unframed request body with its FCS; kLinkMiscError when it would pass
    // kMaxRequestBody.
    virtual int BuildBody(std::uint8_t command, std::uint16_t dataLength, const std::uint8_t* data,
                          std::vector<std::uint8_t>& body) = 0;

    // The RFC 1662 FCS of bytes, continued from fcs.
    static std::uint16_t Fcs16(std::span<const std::uint8_t> bytes, std::uint16_t fcs = kFcsInit);
    // Appends the complemented FCS of body, low byte first.
    static void AppendFcs(std::vector<std::uint8_t>& body);
    // The escaping every packet link shares: 0x7D, 0xC0 and 0xFD go out as 0x7D followed by
    // the byte XOR 0x20, every other byte as it is.
    static bool NeedsEscape(std::uint8_t byte) {
        return byte == kEscape || byte == kFrameStart || byte == kFrameEnd;
    }
    // Appends byte, escaped where it must be, to bytes or characters.
    template <class Bytes>
    static void AppendEscaped(Bytes& out, std::uint8_t byte) {
        using Unit = typename Bytes::value_type;
        if (NeedsEscape(byte)) {
            out.push_back(static_cast<Unit>(kEscape));
            byte ^= kEscapeXor;
        }
        out.push_back(static_cast<Unit>(byte));
    }
    // 0xC0, the escaped body, 0xFD.
    static std::vector<std::uint8_t> Frame(std::span<const std::uint8_t> body);
    // Finds the first frame among received bytes, removes its framing and checks its FCS.
    // On 0 body holds the body, FCS included, and bodyLength counts it. A body longer
    // than body is a bad packet.
    static int ParseFrame(std::span<const std::uint8_t> received, std::span<std::uint8_t> body,
                          std::size_t& bodyLength);

    // The process's current link: none until a probe or a connect makes one.
    static QPacket* GetCurrent();
    // Makes link the current one; the one before is deleted.
    static QPacket& MakeCurrent(std::unique_ptr<QPacket> link);
    // Back to no link, no session and sequence 7, for tests.
    static void ResetLinkState();

  protected:
    // Checks a valid reply body to a command and moves its data to reply.
    using ReplyReader = int (*)(std::uint8_t command, std::span<const std::uint8_t> body,
                                std::size_t& replyLength, std::span<std::uint8_t> reply);
    // Builds, frames and sends a request with retries, then reads its reply.
    int TransactWith(IOPort& port, std::uint8_t command, std::uint16_t dataLength,
                     const std::uint8_t* data, std::size_t& replyLength,
                     std::span<std::uint8_t> reply, ReplyReader read, const AnswerCheck& ours);
    // Reads away what answers to copies of the last request may still bring.
    static void DiscardLateReplies(IOPort& port);
    // Takes in one reply as it arrives after a request and parses it.
    static int ReceiveReply(IOPort& port, std::size_t& replyLength, std::span<std::uint8_t> reply);
};

// Over a direct serial cable.
class QSER : public QPacket {
  public:
    int Transact(IOPort& port, std::uint8_t command, std::uint16_t dataLength,
                 const std::uint8_t* data, std::size_t& replyLength,
                 std::span<std::uint8_t> reply) override;
    int ReceiveOnly(IOPort& port, std::size_t& replyLength, std::span<std::uint8_t> reply) override;
    int BuildBody(std::uint8_t command, std::uint16_t dataLength, const std::uint8_t* data,
                  std::vector<std::uint8_t>& body) override;

    // A reply body (FCS included) whose length bytes disagree with its size gives 1123; a
    // refusal from the logger gives its NACK code.
    static int CheckLength(std::span<const std::uint8_t> body);
    // The checks of an accepted reply body to command; its data go to reply.
    static int ReadReply(std::uint8_t command, std::span<const std::uint8_t> body,
                         std::size_t& replyLength, std::span<std::uint8_t> reply);
};

// Through an infrared adapter on the serial port.
class QIR : public QPacket {
  public:
    static constexpr std::uint32_t kNoSession = 0xFFFFFFFF;
    static constexpr std::uint8_t kStartSession = 'I';

    int Transact(IOPort& port, std::uint8_t command, std::uint16_t dataLength,
                 const std::uint8_t* data, std::size_t& replyLength,
                 std::span<std::uint8_t> reply) override;
    int SendAndReceive(IOPort& port, std::span<const std::uint8_t> frame, std::size_t& replyLength,
                       std::span<std::uint8_t> reply) override;
    int ReceiveOnly(IOPort& port, std::size_t& replyLength, std::span<std::uint8_t> reply) override;
    int BuildBody(std::uint8_t command, std::uint16_t dataLength, const std::uint8_t* data,
                  std::vector<std::uint8_t>& body) override;

    // Sets the port and the adapter to baud: 0, 1107 or 1108. Forgets the session.
    int SelectAdapterSpeed(IOPort& port, std::uint32_t baud);
    // The checks of a valid reply body to command, which advance the sequence counter and
    // may start the session; its data go to reply.
    static int ReadReply(std::uint8_t command, std::span<const std::uint8_t> body,
                         std::size_t& replyLength, std::span<std::uint8_t> reply);

    // The process's infrared session (kNoSession before the first "I") and sequence
    // counter (0 to 15).
    static std::uint32_t GetSession();
    static std::uint8_t GetSequence();
};

}  // namespace pallix
