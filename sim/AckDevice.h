// What the simulated devices of the acknowledged dialect that read out their memory in
// blocks share (the time-stamp and multichannel loggers, the transfer devices): a busy
// device echoes every byte with 0xFF, a wrong acknowledgement replaces the whole of it,
// the memory bytes go out as the faults leave them and may stop for good among them, and
// a launch's header write is closed and echoed byte by byte with 0xFF.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sim/CommandDevice.h"
#include "sim/HeaderWrite.h"

namespace pallix::sim {

// What such a device or its line can be told to get wrong.
struct AckFaults : DeviceFaults {
    // Locked up for good: every byte comes back with 0xFF after it.
    bool busy = false;
    // The device stops talking in the middle of a readout, from this memory position on.
    std::optional<std::uint32_t> stopAt;
    // The 0xFF after this block is missing.
    std::optional<std::uint32_t> blockWithoutClose;
    // This command letter is answered with ackValue in place of its acknowledgement.
    std::optional<std::uint8_t> wrongAckFor;
    std::uint8_t ackValue = 0x00;
};

template <class Faults>
class AckDevice : public CommandDevice<Faults> {
  protected:
    static constexpr std::uint8_t kClose = 0xFF;
    // The answer to a letter the device does not know, unless it acknowledges them all.
    static constexpr std::uint8_t kUnknown = 0x3F;

    using CommandDevice<Faults>::CommandDevice;

    bool Stopped() const override { return stopped_; }
    bool Busy(std::uint8_t byte, std::vector<std::uint8_t>& answer) override {
        if (!this->faults_.busy) return false;
        answer.insert(answer.end(), {byte, kClose});
        return true;
    }
    void Acknowledge(std::uint8_t letter, std::vector<std::uint8_t> ack,
                     std::vector<std::uint8_t>& answer) const override {
        if (this->faults_.wrongAckFor == letter) ack = {this->faults_.ackValue};
        answer.insert(answer.end(), ack.begin(), ack.end());
    }

    // The memory bytes at positions first to first + count - 1, value giving each, as the
    // faults leave them: false when the device stopped talking among them.
    bool SendMemory(std::uint32_t first, std::uint32_t count,
                    const std::function<std::uint8_t(std::uint32_t)>& value,
                    std::vector<std::uint8_t>& answer) {
        for (std::uint32_t p = first; p < first + count; ++p) {
            if (this->faults_.stopAt == p) {
                stopped_ = true;
                return false;
            }
            const std::uint8_t byte = value(p);
            if (this->faults_.dropByte == p) continue;
            answer.push_back(this->faults_.corruptByte == p ? this->faults_.corruptValue : byte);
        }
        return true;
    }

    // A byte of a header write over memory: the count is closed with 0xFF, each header
    // byte echoed with 0xFF after it, as the faults (LaunchFaults) leave the echo.
    void TakeWrite(HeaderWrite& write, std::uint8_t byte, const std::vector<std::uint8_t>& memory,
                   std::vector<std::uint8_t>& answer) const {
        const std::optional<std::uint32_t> index = write.Take(byte, memory);
        if (!index) {
            answer.push_back(kClose);
            return;
        }
        const auto wrong = static_cast<std::uint8_t>(~byte);
        if (const auto echo = this->faults_.Echo(*index, byte, wrong))
            answer.insert(answer.end(), {*echo, kClose});
    }

    bool stopped_ = false;
};

}  // namespace pallix::sim
