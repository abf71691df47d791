// What every simulated device that answers command letters shares: the faults of the line
// and of the answers each of them can be told to show, how a heard byte is answered (not
// at all when not listening, silent or stopped, as a busy device does when stuck, noise
// after every answer), the dispatch of a letter by the device's command table with the
// acknowledgement the faults leave, and the identity's count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "sim/CommandTable.h"
#include "sim/SimLogger.h"

namespace pallix::sim {

// What any such device or its line can be told to get wrong.
struct DeviceFaults {
    bool silent = false;
    // Memory positions: never sent, or sent as another value.
    std::optional<std::uint32_t> dropByte;
    std::optional<std::uint32_t> corruptByte;
    std::uint8_t corruptValue = 0x5A;
    // The identity's count byte: the bytes after it padded with 0 or cut to it.
    std::optional<std::uint8_t> identityCount;
    // Bytes of noise after every answer.
    std::uint32_t chatter = 0;
    // The answer to this command letter leaves lateMs after it was heard, on the clock
    // the line gives (Idle); the device answers the bytes heard meanwhile at once.
    std::optional<std::uint8_t> lateLetter;
    std::uint32_t lateMs = 0;
};

// Faults is the device's own faults, a DeviceFaults with more.
template <class Faults>
class CommandDevice : public SimLogger {
  public:
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) final {
        heard_.push_back(byte);
        const bool listening = Listening();
        OnByte(byte);
        if (!listening || faults_.silent || Stopped()) return;
        const std::size_t before = answer.size();
        if (!Busy(byte, answer)) Serve(byte, answer);
        if (answer.size() > before) answer.insert(answer.end(), faults_.chatter, kNoise);
    }

    // Late answers that are due go out. A device that speaks unasked by the clock calls
    // this first.
    void Idle(std::uint64_t ms, std::vector<std::uint8_t>& answer) override {
        nowMs_ = ms;
        while (!late_.empty() && late_.front().dueMs <= ms) {
            answer.insert(answer.end(), late_.front().bytes.begin(), late_.front().bytes.end());
            late_.pop_front();
        }
    }

    Faults& GetFaults() { return faults_; }

  protected:
    static constexpr std::uint8_t kNoise = 0x55;

    explicit CommandDevice(Faults faults) : faults_(std::move(faults)) {}

    // A byte heard while the device talks.
    virtual void Serve(std::uint8_t byte, std::vector<std::uint8_t>& answer) = 0;
    // Any byte heard, before it is answered.
    virtual void OnByte(std::uint8_t byte) {}
    // Whether the device answers now.
    virtual bool Listening() const { return true; }
    // Stopped talking for good.
    virtual bool Stopped() const { return false; }
    // Answers the byte as a device stuck busy does; false when it is not stuck.
    virtual bool Busy(std::uint8_t byte, std::vector<std::uint8_t>& answer) { return false; }
    // The acknowledgement of a command letter, as the faults leave it.
    virtual void Acknowledge(std::uint8_t letter, std::vector<std::uint8_t> ack,
                             std::vector<std::uint8_t>& answer) const {
        answer.insert(answer.end(), ack.begin(), ack.end());
    }

    // Answers a letter by the device's table; false when the letter is not in it.
    template <class Device, std::size_t N>
    bool RunCommand(const Command<Device> (&table)[N], std::uint8_t letter,
                    std::vector<std::uint8_t>& answer) {
        for (const Command<Device>& command : table) {
            if (command.letter != letter) continue;
            const bool late = faults_.lateLetter == letter;
            std::vector<std::uint8_t> lateAnswer;
            std::vector<std::uint8_t>& out = late ? lateAnswer : answer;
            if (command.ack != Ack::kNone) Acknowledge(letter, AckBytes(command.ack, letter), out);
            if (command.run) (static_cast<Device&>(*this).*command.run)(out);
            if (late && !lateAnswer.empty())
                late_.push_back({nowMs_ + faults_.lateMs, std::move(lateAnswer)});
            return true;
        }
        return false;
    }

    // The count byte and the identity, cut or padded to the count the faults give.
    void SendIdentity(std::vector<std::uint8_t> identity, std::vector<std::uint8_t>& answer) const {
        const std::uint8_t count =
            faults_.identityCount.value_or(static_cast<std::uint8_t>(identity.size()));
        identity.resize(count, 0);
        answer.push_back(count);
        answer.insert(answer.end(), identity.begin(), identity.end());
    }

    Faults faults_;

  private:
    struct Late {
        std::uint64_t dueMs;
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Late> late_;
    std::uint64_t nowMs_ = 0;
};

}  // namespace pallix::sim
