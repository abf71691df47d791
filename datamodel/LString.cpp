/*
 * Owns a zero-terminated character buffer and copies text into it; the converting constructor, the
 * copy constructor and assignment share one routine that sizes and fills it.
 */
#include "datamodel/LString.h"

#include <cstring>

namespace pallix {

LString::LString() : buffer_(new char[1]{0}) {}

LString::LString(const char* text) {
    // strlen needs a real string, so null becomes empty text.
    if (!text) text = "";
    Assign(text, static_cast<std::uint32_t>(std::strlen(text)));
}

LString::LString(const LString& other) { Assign(other.Text(), other.length_); }

LString& LString::operator=(const LString& other) {
    if (this != &other) Assign(other.Text(), other.length_);
    return *this;
}

void LString::Assign(const char* text, std::uint32_t length) {
    // The buffer is kept when the length does not change.
    if (!buffer_ || length != length_) {
        buffer_.reset(new char[length + 1]);
        length_ = length;
    }
    std::memcpy(buffer_.get(), text, length);
    buffer_[length] = 0;
}

}  // namespace pallix
