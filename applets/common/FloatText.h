// Fixed-point number texts as the applets' window layer wrote them: the value rounded to
// a number of significant digits first, then to the decimals.
#pragma once

#include <string>

namespace pallix::applets {

// precision significant digits, then digits decimals, halves away from zero; a value with
// more whole digits than the precision is written in scientific notation. The point is
// always '.'.
std::string FixedFloatText(double value, int precision, int digits);

}  // namespace pallix::applets
