// What the simulated devices of the acknowledged dialect that read out their memory in
// blocks share (the time-stamp and multichannel loggers, the transfer devices): the faults
// of the line and of the answers every one of them can be told to show, how a heard byte
// is answered (not at all when silent or stopped, echoed with 0xFF when busy, noise after
// every answer), the acknowledgement, the identity and the sending of memory bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "sim/SimLogger.h"

namespace pallix::sim {

// What such a device or its line can be told to get wrong.
struct AckFaults {
    bool silent = false;
    // Locked up for good: every byte comes back with 0xFF after it.
    bool busy = false;
    // Memory positions: never sent, or sent as another value.
    std::optional<std::uint32_t> dropByte;
    std::optional<std::uint32_t> corruptByte;
    std::uint8_t corruptValue = 0x5A;
    // The device stops talking in the middle of a readout, from this memory position on.
    std::optional<std::uint32_t> stopAt;
    // The 0xFF after this block is missing.
    std::optional<std::uint32_t> blockWithoutClose;
    // The identity's count byte: the bytes after it padded with 0 or cut to it.
    std::optional<std::uint8_t> identityCount;
    // This command letter is answered with ackValue in place of its acknowledgement.
    std::optional<std::uint8_t> wrongAckFor;
    std::uint8_t ackValue = 0x00;
    // Bytes of noise after every answer.
    std::uint32_t chatter = 0;
};

// Faults is the device's own faults, an AckFaults with more.
template <class Faults>
class AckDevice : public SimLogger {
  public:
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override {
        heard_.push_back(byte);
        const bool listening = Listening();
        OnByte(byte);
        if (!listening || faults_.silent || stopped_) return;
        const std::size_t before = answer.size();
        if (faults_.busy)
            answer.insert(answer.end(), {byte, kClose});
        else
            Serve(byte, answer);
        if (answer.size() > before) answer.insert(answer.end(), faults_.chatter, kNoise);
    }

    Faults& GetFaults() { return faults_; }

  protected:
    static constexpr std::uint8_t kClose = 0xFF;
    static constexpr std::uint8_t kNoise = 0x55;

    explicit AckDevice(Faults faults) : faults_(std::move(faults)) {}

    // A byte heard while the device talks, neither silent nor busy.
    virtual void Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) = 0;
    // Any byte heard, before it is answered.
    virtual void OnByte(std::uint8_t byte) {}
    // Whether the device answers now.
    virtual bool Listening() const { return true; }

    // The acknowledgement of a command letter, unless the faults replace it.
    void Acknowledge(std::uint8_t command, std::vector<std::uint8_t> ack,
                     std::vector<std::uint8_t>& answer) const {
        if (faults_.wrongAckFor == command) ack = {faults_.ackValue};
        answer.insert(answer.end(), ack.begin(), ack.end());
    }
    // The count byte and the identity, cut or padded to the count the faults give.
    void SendIdentity(std::vector<std::uint8_t> identity, std::vector<std::uint8_t>& answer) const {
        const std::uint8_t count =
            faults_.identityCount.value_or(static_cast<std::uint8_t>(identity.size()));
        identity.resize(count, 0);
        answer.push_back(count);
        answer.insert(answer.end(), identity.begin(), identity.end());
    }
    // The memory bytes at positions first to first + count - 1, value giving each, as the
    // faults leave them: false when the device stopped talking among them.
    bool SendMemory(std::uint32_t first, std::uint32_t count,
                    const std::function<std::uint8_t(std::uint32_t)>& value,
                    std::vector<std::uint8_t>& answer) {
        for (std::uint32_t p = first; p < first + count; ++p) {
            if (faults_.stopAt == p) {
                stopped_ = true;
                return false;
            }
            const std::uint8_t byte = value(p);
            if (faults_.dropByte == p) continue;
            answer.push_back(faults_.corruptByte == p ? faults_.corruptValue : byte);
        }
        return true;
    }

    Faults faults_;
    bool stopped_ = false;
};

}  // namespace pallix::sim
