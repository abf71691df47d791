/*
 * Maps the open and closed texts to their places in the state logger's header: each field is 20
 * characters plus a terminator byte, so 108 + 21 puts the second at 129.
 */
#include "datamodel/TimeStampStateFile.h"

namespace pallix {

namespace {
constexpr std::uint32_t kOpenText = 108;
constexpr std::uint32_t kCloseText = 129;
constexpr std::uint32_t kTextChars = 20;
}  // namespace

std::string TimeStampStateFile::GetOpenText() { return TextAt(kOpenText, kOpenText + kTextChars); }

void TimeStampStateFile::SetOpenText(const char* text) { PutTextAt(kOpenText, kTextChars, text); }

std::string TimeStampStateFile::GetCloseText() {
    return TextAt(kCloseText, kCloseText + kTextChars);
}

void TimeStampStateFile::SetCloseText(const char* text) { PutTextAt(kCloseText, kTextChars, text); }

}  // namespace pallix
