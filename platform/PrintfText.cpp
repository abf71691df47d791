/*
 * Formats into a stack buffer; vsnprintf cuts a longer text and still ends it with a null.
 */
#include "platform/PrintfText.h"

#include <cstdarg>
#include <cstdio>

namespace pallix::platform {

std::string PrintfText(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace pallix::platform
