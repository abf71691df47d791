// Feeds arbitrary bytes to the packet link as the bytes a logger sent back: the frame
// parse, the QSER length and refusal checks and the reply checks of both variants.
//
// The first input byte steers: bit 0 picks the infrared variant, bit 1 runs whole
// transactions through a port that hands the bytes out as they arrive, bits 2 to 4 pick
// the size of the caller's reply buffer. The second byte is the command. The rest is
// what came in on the line.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devices/QPacket.h"

using namespace pallix;

namespace {

// The line's bytes are all waiting from the start; time moves one millisecond a reading.
class InputPort : public IOPort {
  public:
    explicit InputPort(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    int Configure(const char*, int) override { return kOk; }
    int Purge() override { return kOk; }
    int Read(std::uint32_t& count, std::uint8_t* buffer) override {
        if (!WaitForInput(count)) {
            count = 0;
            return kFailed;
        }
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(next_), count, buffer);
        next_ += count;
        return kOk;
    }
    std::uint32_t GetBytesAvailable() override {
        return static_cast<std::uint32_t>(bytes_.size() - next_);
    }
    int Write(std::uint32_t&, const std::uint8_t*) override { return kOk; }
    int SendBreak(std::uint32_t) override { return kOk; }
    int ClearBreak() override { return kOk; }
    void Sleep(std::uint32_t ms) override { now_ += std::max(ms, kMinPause); }
    std::uint64_t GetMilliseconds() override { return ++now_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    std::uint64_t now_ = 1;
};

constexpr std::size_t kReplySizes[8] = {0, 1, 4, 5, 16, 255, 256, QPacket::kReceiveLimit};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    const std::uint8_t command = data[1];
    const std::span<const std::uint8_t> received(data + 2, size - 2);
    const bool infrared = mode & 1;
    // Exactly the size asked for, so that a write past it is caught.
    std::vector<std::uint8_t> reply(kReplySizes[(mode >> 2) & 7]);
    std::size_t replyLength = 0;
    QPacket::ResetLinkState();

    if (mode & 2) {
        InputPort port(received);
        port.Open(1, 8192, QPacket::kReceiveLimit);
        std::unique_ptr<QPacket> link;
        if (infrared)
            link = std::make_unique<QIR>();
        else
            link = std::make_unique<QSER>();
        // Until the bytes run out, as a conversation goes on over one port.
        for (int i = 0; i < 4; ++i) {
            const int code = link->Transact(port, command, 0, nullptr, replyLength, reply);
            Check(code == kDeviceOk ? replyLength <= reply.size() : replyLength == 0);
        }
        return 0;
    }

    std::vector<std::uint8_t> body(received.size());
    std::size_t bodyLength = 0;
    if (QPacket::ParseFrame(received, body, bodyLength) != kDeviceOk) return 0;
    Check(bodyLength <= body.size());
    // The same frame into a buffer one byte too small is refused.
    if (bodyLength > 0) {
        std::vector<std::uint8_t> tight(bodyLength - 1);
        std::size_t tightLength = 0;
        Check(QPacket::ParseFrame(received, tight, tightLength) == kLinkBadPacket);
    }
    const std::span<const std::uint8_t> frameBody(body.data(), bodyLength);
    int code = kDeviceOk;
    if (infrared) {
        code = QIR::ReadReply(command, frameBody, replyLength, reply);
    } else {
        code = QSER::CheckLength(frameBody);
        if (code == kDeviceOk) code = QSER::ReadReply(command, frameBody, replyLength, reply);
    }
    Check(code == kDeviceOk ? replyLength <= reply.size() : replyLength == 0);
    return 0;
}
