// The line speeds of the acknowledged dialect's faster devices (the multichannel logger,
// the Vexo Ferrix): offered in a capability byte, switched to with "I" and a speed code,
// and given up for 1200 baud unless the host is heard at the new speed in time.
#pragma once

#include <cstdint>
#include <iterator>

namespace pallix::sim {

class SpeedSwitch {
  public:
    static constexpr std::uint32_t kSpeeds[5] = {1200, 9600, 19200, 38400, 57600};
    // Unless a byte comes at the new speed within this long of a switch, the device
    // listens at 1200 baud again.
    static constexpr std::uint64_t kFallBackMs = 250;

    // Whether offer (bit k offers speed code k) offers code.
    static bool Offers(std::uint8_t offer, std::uint8_t code) {
        return code < std::size(kSpeeds) && ((offer >> code) & 1);
    }

    void Switch(std::uint8_t code, std::uint64_t now) {
        code_ = code;
        confirmed_ = code == 0;
        switchedAt_ = now;
    }
    // The host was heard: a switch holds.
    void Heard() { confirmed_ = true; }
    // Nothing came at the new speed in time.
    bool Overdue(std::uint64_t now) const {
        return !confirmed_ && now >= switchedAt_ + kFallBackMs;
    }
    void FallBack() {
        code_ = 0;
        confirmed_ = true;
    }
    std::uint8_t Code() const { return code_; }
    // The speed listened at; 0 when it is one of the deaf codes (bit k for code k), one
    // the line cannot carry.
    std::uint32_t Baud(std::uint8_t deaf) const {
        return code_ != 0 && ((deaf >> code_) & 1) ? 0 : kSpeeds[code_];
    }

  private:
    std::uint8_t code_ = 0;
    bool confirmed_ = true;
    std::uint64_t switchedAt_ = 0;
};

}  // namespace pallix::sim
