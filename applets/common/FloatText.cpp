/*
 * Turns a double into decimal text by rounding twice: std::to_chars first cuts it to the
 * significant digits, then integer arithmetic rounds those digits to the wanted decimals. Working
 * on the digits as a whole number keeps binary fractions out of the second rounding. NaN,
 * infinities and values too large for the precision leave early with texts of their own.
 */
#include "applets/common/FloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace pallix::applets {

std::string FixedFloatText(double value, int precision, int digits) {
    precision = std::clamp(precision, 1, 15);
    digits = std::clamp(digits, 0, 4);
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char text[40];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision - 1)
            .ptr;
    std::string_view s(text, static_cast<std::size_t>(end - text));
    bool negative = s.front() == '-';
    if (negative) s.remove_prefix(1);
    // s is "d.ddde±x": the significant digits and the power of ten of the first.
    std::string significant(1, s[0]);
    if (precision > 1) significant += s.substr(2, static_cast<std::size_t>(precision - 1));
    std::string_view power = s.substr(s.find('e') + 1);
    if (power.front() == '+') power.remove_prefix(1);
    int exponent = 0;
    std::from_chars(power.data(), power.data() + power.size(), exponent);
    // With precision 3, 1234 has exponent 3 and leaves here as "1.23E+03".
    if (exponent >= precision) {
        std::string scientific(text, end);
        std::replace(scientific.begin(), scientific.end(), 'e', 'E');
        return scientific;
    }
    long long units = std::stoll(significant);
    // The digits are worth 10^(exponent - precision + 1); a unit is 10^-digits.
    const int shift = exponent - (precision - 1) + digits;
    // For 2.675 with precision 15 and 2 digits, units is 267500000000000 and shift is -12; adding
    // half of 10^12 and dividing gives 268, written "2.68".
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i) units *= 10;
    } else if (shift < -precision) {
        // The divisor would be over ten times larger than units, so the result is zero; leaving
        // here also keeps the divisor loop from overflowing on tiny values.
        units = 0;
    } else {
        long long divisor = 1;
        for (int i = 0; i < -shift; ++i) divisor *= 10;
        units = (units + divisor / 2) / divisor;
    }
    // Without this, -0.001 at two decimals would read "-0.00".
    if (units == 0) negative = false;
    long long scale = 1;
    for (int i = 0; i < digits; ++i) scale *= 10;
    char result[48];
    if (digits == 0)
        std::snprintf(result, sizeof result, "%s%lld", negative ? "-" : "", units);
    else
        std::snprintf(result, sizeof result, "%s%lld.%0*lld", negative ? "-" : "", units / scale,
                      digits, units % scale);
    return result;
}

}  // namespace pallix::applets
