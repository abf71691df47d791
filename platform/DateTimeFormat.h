// Date and time texts in the strftime notation as the Windows C run-time writes them: the
// '#' flag removes leading zeros (%#d, %#m, %#H, %#I, %#M, %#S, %#y, %#j ...), where glibc
// would read it differently. Names and the AM/PM designator are the C locale's English
// ones whatever locale the process runs in.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace pallix::platform {

// Formats the broken-down time. Conversions: a A b B c d H I j m M p S U w W x X y Y z Z %,
// each with an optional '#'; an unknown conversion writes nothing.
std::string FormatDateTime(const std::tm& tm, std::string_view format);

}  // namespace pallix::platform
