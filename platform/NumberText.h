// Number texts as the C locale writes them, whatever locale the process runs in: the
// callers apply the user's decimal separator themselves.
#pragma once

#include <string>

namespace pallix::platform {

// "%.*f": decimals places after the point.
std::string FixedText(double value, int decimals);
// "%.*g": at most precision significant digits, no trailing zeros.
std::string GeneralText(double value, int precision = 6);

}  // namespace pallix::platform
