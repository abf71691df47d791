// The graph library's colour and rectangle, as the option dialogs and the stored graph
// settings hold them.
#pragma once

#include <cstdint>

namespace pallix {

// Three 16-bit channels; the screen takes the high byte of each, so 0xFFFF is full and
// 0x7F00 half intensity.
struct LGColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;

    static constexpr LGColor White() { return {0xFFFF, 0xFFFF, 0xFFFF}; }
    static constexpr LGColor Black() { return {0, 0, 0}; }
    bool operator==(const LGColor&) const = default;
};

// Device coordinates, top, left, bottom, right. A printed graph may run upward, with
// bottom above top; every drawing routine takes its directions from the signs.
struct LGRect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;

    int DirectionX() const { return right < left ? -1 : 1; }
    int DirectionY() const { return bottom < top ? -1 : 1; }
    bool operator==(const LGRect&) const = default;
};

// A pixel coordinate, truncated; one far off the device stays at the edge of the 16-bit
// range instead of wrapping round to the other side, and a NaN gives 0.
inline int ToPixel(double p) {
    // Selects rather than branches: the series map a million points a paint through here.
    const double limited = p < -32768.0 ? -32768.0 : p > 32767.0 ? 32767.0 : p;
    return static_cast<int>(p == p ? limited : 0.0);
}

}  // namespace pallix
