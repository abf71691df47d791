// What the fuzz targets over the applets' packet links share: the input's steering, the
// line fed to a link in chunks, and a session whose transactions are answered by one
// received frame instead of a line.
//
// The first input byte gives the chunk size. The second steers: bit 0 gives each frame a
// good check, bit 1 makes it answer the command offered, so that the commands' decoding
// sees the frame's payload; a target may read more bits. The rest is what came in on the
// line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "applets/common/QserPort.h"
#include "devices/QPacket.h"

namespace pallix::fuzz {

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct LinkInput {
    std::size_t chunkSize = 1;
    std::uint8_t steer = 0;
    std::string line;

    bool RepairCheck() const { return steer & 1; }
    bool AnswerCommand() const { return steer & 2; }
};

inline std::optional<LinkInput> ReadLinkInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return std::nullopt;
    return LinkInput{data[0] % 64u + 1, data[1],
                     std::string(reinterpret_cast<const char*>(data + 2), size - 2)};
}

// A held frame with the check over positions 2 to n-1 made good.
inline void RepairCheck(std::string& frame) {
    if (frame.size() < 4) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
    const auto fcs = static_cast<std::uint16_t>(~QPacket::Fcs16({bytes + 1, frame.size() - 4}));
    frame[frame.size() - 3] = static_cast<char>(fcs & 0xFF);
    frame[frame.size() - 2] = static_cast<char>(fcs >> 8);
}

// Feeds the line to the link's receive decoder in chunks and hands each frame that ends to
// onFrame; the frame in progress never grows past the longest reply.
template <class Link, class OnFrame>
void FeedLine(Link& link, const LinkInput& input, OnFrame onFrame) {
    for (std::size_t at = 0; at < input.line.size(); at += input.chunkSize) {
        link.PacketReceived(input.line.substr(at, input.chunkSize));
        Check(link.Received().size() <= Link::kMaxReply + 1);
        if (!link.EndSeen()) continue;
        onFrame(link.Received());
        link.ResetReply();
    }
}

// A session whose every transaction is answered by one frame: the frame is offered to the
// command (Offer may make it answer it), its check repaired when asked, classified by the
// link and judged by the session; an accepted frame must hold what the command reads.
template <class Session, class Link>
class FrameSession : public Session {
  public:
    FrameSession(std::string frame, const LinkInput& input, int lastStatus)
        : frame_(std::move(frame)), input_(input), lastStatus_(lastStatus) {}

    bool Transact(const std::string& command, std::uint32_t, int, std::uint32_t) override {
        this->FLastReply.clear();
        std::string reply = frame_;
        Offer(command, reply, input_.AnswerCommand());
        if (input_.RepairCheck()) RepairCheck(reply);
        std::uint32_t nak = 0;
        const int status = Link::CheckReply(reply, nak);
        Check(status >= 0 && status <= lastStatus_);
        if (this->JudgeReply(command, reply, status) != applets::ReplyVerdict::Accept) return false;
        Check(Session::ReplyFits(command, reply));
        this->FLastReply = reply;
        return true;
    }

  protected:
    // The frame as the command is offered it; answer: make it answer the command.
    virtual void Offer(const std::string& command, std::string& reply, bool answer) = 0;

  private:
    std::string frame_;
    LinkInput input_;
    int lastStatus_;
};

// A memory read of the count that the frame's payload would answer (or one it would not):
// a read that succeeds holds exactly that count.
template <class Session>
void ReadFramedCount(Session& session, const std::string& frame) {
    const int count = frame.size() > Session::kReplyOverhead
                          ? static_cast<int>(frame.size() - Session::kReplyOverhead)
                          : 1;
    if (session.ReadMemory(0, count))
        Check(session.MemoryPayload().size() == static_cast<std::size_t>(count));
}

}  // namespace pallix::fuzz
