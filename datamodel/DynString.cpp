/*
 * Keeps a growable character buffer with its own length, and builds copies, parts and fields by
 * appending to a fresh string. Additions go through AppendBytes, which calls Reserve for room and
 * restores the terminating zero. A string that has had no text added has a null buffer, so code
 * touching the buffer checks the length or the pointer first. Lengths are ints, and text beyond
 * INT_MAX characters is cut off without an error.
 */
#include "datamodel/DynString.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace pallix {

namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr int kLongTextLength = 32;

}  // namespace

CDynString::CDynString(const char* text) { Assign(text); }

// Copies the text alone; the other string's growth step and spare capacity are not taken over.
CDynString::CDynString(const CDynString& other) { AppendBytes(other.buffer_.get(), other.length_); }

CDynString& CDynString::operator=(const CDynString& other) {
    if (this != &other) {
        // The copy is complete before this string changes, so a failed allocation leaves the old
        // text in place.
        CDynString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CDynString::CDynString(CDynString&& other) noexcept
    : buffer_(std::move(other.buffer_)),
      length_(other.length_),
      growBy_(other.growBy_),
      capacity_(other.capacity_) {
    // The source's length and capacity are plain numbers that would otherwise still describe the
    // buffer it has just given up.
    other.Init();
}

CDynString& CDynString::operator=(CDynString&& other) noexcept {
    if (this != &other) {
        buffer_ = std::move(other.buffer_);
        length_ = other.length_;
        growBy_ = other.growBy_;
        capacity_ = other.capacity_;
        other.Init();
    }
    return *this;
}

void CDynString::Init() {
    buffer_.reset();
    length_ = 0;
    growBy_ = 10;
    capacity_ = 0;
}

// Init frees the old buffer first, so text must not point into this string.
void CDynString::Assign(const char* text) {
    Init();
    if (!text) return;
    const std::size_t n = std::strlen(text);
    AppendBytes(text, static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
}

void CDynString::AssignN(const char* text, int n) {
    Init();
    if (!text || n <= 0) return;
    // strnlen looks at no more than n characters, so text needs no terminator within them.
    AppendBytes(text, static_cast<int>(strnlen(text, static_cast<std::size_t>(n))));
}

void CDynString::Append(const char* text) {
    if (!text) return;
    const std::size_t n = std::strlen(text);
    AppendBytes(text, static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
}

// Counts bytes with the terminator. Five characters in a new string need 6 and get 6 + 10 = 16;
// growing later to 16 characters needs 17 and gets 32, the larger of 27 and 32.
void CDynString::Reserve(std::int64_t needed) {
    if (needed <= capacity_) return;
    // At least the growth step beyond what is needed, and at least double, so that a text
    // built a character at a time is not copied over and over.
    const std::int64_t grown =
        std::max<std::int64_t>(needed + growBy_, 2 * std::int64_t{capacity_});
    // The upper limit leaves room for INT_MAX characters and the terminator.
    const std::uint32_t capacity =
        static_cast<std::uint32_t>(std::min<std::int64_t>(grown, std::int64_t{INT_MAX} + 1));
    std::unique_ptr<char[]> buffer(new char[capacity]);
    if (length_ > 0) std::memcpy(buffer.get(), buffer_.get(), static_cast<std::size_t>(length_));
    buffer[length_] = '\0';
    buffer_ = std::move(buffer);
    capacity_ = capacity;
}

// The bytes must lie outside this string's buffer, which Reserve may free before they are copied.
void CDynString::AppendBytes(const char* bytes, int n) {
    if (!bytes || n <= 0) return;
    n = static_cast<int>(std::min<std::int64_t>(n, std::int64_t{INT_MAX} - length_));
    if (n <= 0) return;
    Reserve(std::int64_t{length_} + n + 1);
    std::memcpy(buffer_.get() + length_, bytes, static_cast<std::size_t>(n));
    length_ += n;
    buffer_[length_] = '\0';
}

bool CDynString::Equals(const char* text) const {
    // An empty string equals nothing, not even "".
    if (length_ == 0 || !text) return false;
    return std::strcmp(buffer_.get(), text) == 0;
}

// Zero means strip trailing white space; a positive n drops exactly n characters, so 1 turns "abc"
// into "ab". An n outside 0 to the length changes nothing and returns false.
bool CDynString::TrimRight(int n) {
    if (n < 0 || n > length_) return false;
    if (n == 0) {
        while (length_ > 0 && IsWhite(buffer_[length_ - 1])) --length_;
    } else {
        length_ -= n;
    }
    if (buffer_) buffer_[length_] = '\0';
    return true;
}

bool CDynString::TrimLeft(int n) {
    if (n < 0 || n > length_) return false;
    // For 0, n is reused to count the leading white space, and the shift below then serves both
    // cases.
    if (n == 0)
        while (n < length_ && IsWhite(buffer_[n])) ++n;
    if (n > 0) {
        std::memmove(buffer_.get(), buffer_.get() + n, static_cast<std::size_t>(length_ - n));
        length_ -= n;
        buffer_[length_] = '\0';
    }
    return true;
}

void CDynString::Trim() {
    TrimRight(0);
    TrimLeft(0);
}

int CDynString::Find(char c) const {
    for (int i = 0; i < length_; ++i)
        if (buffer_[i] == c) return i;
    return -1;
}

CDynString CDynString::Mid(int start, int count) const {
    CDynString part;
    // A negative start is raised to 0 without shortening count: Mid(-2, 3) of "abcdef" gives
    // "abc".
    start = std::max(start, 0);
    if (count <= 0 || start >= length_) return part;
    part.AppendBytes(buffer_.get() + start, std::min(count, length_ - start));
    return part;
}

CDynString CDynString::Left(int count) const { return Mid(0, count); }

void CDynString::SetAt(int position, char c) {
    if (position >= 0 && position < length_) buffer_[position] = c;
}

int CDynString::CountFields(char separator) const {
    if (length_ == 0) return 0;
    // Separators plus one, so "a,b," has three fields, the last one empty.
    return 1 + static_cast<int>(std::count(buffer_.get(), buffer_.get() + length_, separator));
}

// A field that is missing and one that is empty both come back empty; CountFields tells them
// apart. In "a,,c" index 1 starts on the second comma and yields no characters.
CDynString CDynString::GetField(int index, char separator) const {
    CDynString field;
    if (index < 0 || length_ == 0) return field;
    const char* text = buffer_.get();
    int start = 0;
    for (int i = 0; i < index; ++i) {
        const void* next =
            std::memchr(text + start, separator, static_cast<std::size_t>(length_ - start));
        if (!next) return field;
        start = static_cast<int>(static_cast<const char*>(next) - text) + 1;
    }
    int end = start;
    while (end < length_ && text[end] != separator) ++end;
    field.AppendBytes(text + start, end - start);
    return field;
}

long CDynString::ToLong() const {
    // Text of 32 characters or more gives 0, even if it starts with a valid number.
    if (length_ >= kLongTextLength) return 0;
    const char* p = GetString();
    while (IsWhite(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Accumulated towards the sign's own limit, so that LONG_MIN is reached exactly.
    long value = 0;
    // Stops at the first character that is not a digit: "12ab" gives 12, and text without digits
    // gives 0.
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        if (negative) {
            // Tested before multiplying, as signed overflow is undefined. With a 32-bit long and
            // value -214748364, digit 8 passes and gives -2147483648, while digit 9 returns the
            // limit.
            if (value < (std::numeric_limits<long>::min() + digit) / 10)
                return std::numeric_limits<long>::min();
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<long>::max() - digit) / 10)
                return std::numeric_limits<long>::max();
            value = value * 10 + digit;
        }
    }
    return value;
}

}  // namespace pallix
