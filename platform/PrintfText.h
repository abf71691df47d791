// A text made by a printf format, for the system's own messages with numbers and names in
// them; at most 511 characters.
#pragma once

#include <string>

namespace pallix::platform {

std::string PrintfText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pallix::platform
