/*
 * Formats doubles with std::to_chars, which pays no heed to the locale, in a stack buffer.
 */
#include "platform/NumberText.h"

#include <charconv>

namespace pallix::platform {

namespace {

// Room for any double written in full.
constexpr int kLongest = 512;

std::string Text(double value, std::chars_format format, int precision) {
    char text[kLongest];
    const auto r = std::to_chars(text, text + sizeof text, value, format, precision);
    // A text that does not fit the buffer comes back empty, not cut short.
    if (r.ec != std::errc{}) return {};
    return std::string(text, r.ptr);
}

}  // namespace

std::string FixedText(double value, int decimals) {
    return Text(value, std::chars_format::fixed, decimals);
}

std::string GeneralText(double value, int precision) {
    return Text(value, std::chars_format::general, precision);
}

}  // namespace pallix::platform
