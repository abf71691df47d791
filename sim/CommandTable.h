// A simulated device's command letters as a table: a row a letter, with how the device
// acknowledges it and what it does then. A dialect reads as its table, and one dispatch
// (CommandDevice::RunCommand) serves every device.
#pragma once

#include <cstdint>
#include <vector>

namespace pallix::sim {

// What a device sends first on a letter it knows.
enum class Ack : std::uint8_t {
    kNone,
    // 0xFF alone.
    kClose,
    // 255 minus the letter, then 0xFF.
    kComplement,
    // 0x00 and 0xFF: the answer to the wake-up letter.
    kAwake,
};

inline std::vector<std::uint8_t> AckBytes(Ack ack, std::uint8_t letter) {
    switch (ack) {
        case Ack::kNone:
            break;
        case Ack::kClose:
            return {0xFF};
        case Ack::kComplement:
            return {static_cast<std::uint8_t>(255 - letter), 0xFF};
        case Ack::kAwake:
            return {0x00, 0xFF};
    }
    return {};
}

template <class Device>
struct Command {
    std::uint8_t letter = 0;
    Ack ack = Ack::kNone;
    // What the letter does after its acknowledgement; null when nothing.
    void (Device::*run)(std::vector<std::uint8_t>& answer) = nullptr;
};

}  // namespace pallix::sim
