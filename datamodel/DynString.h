// The growable string of the XML reader and the tag catalogue: a text that grows a
// character at a time, with its own trimming and field splitting. An empty string holds
// no buffer and reads as "".
#pragma once

#include <cstdint>
#include <memory>

namespace pallix {

class CDynString {
  public:
    CDynString() = default;
    explicit CDynString(const char* text);
    CDynString(const CDynString& other);
    CDynString& operator=(const CDynString& other);
    CDynString(CDynString&& other) noexcept;
    CDynString& operator=(CDynString&& other) noexcept;
    ~CDynString() = default;

    // Empties the string and lets its buffer go.
    void Init();
    // A null text gives "".
    void Assign(const char* text);
    // The first n characters, fewer when the text is shorter; n of 0 or less gives "".
    void AssignN(const char* text, int n);
    void AppendChar(char c) {
        if (std::int64_t{length_} + 2 <= capacity_) {
            buffer_[length_++] = c;
            buffer_[length_] = '\0';
        } else {
            AppendBytes(&c, 1);
        }
    }
    void Append(const char* text);

    const char* GetString() const { return buffer_ ? buffer_.get() : ""; }
    int GetLength() const { return length_; }

    // Byte-exact; an empty string equals nothing, not even "".
    bool Equals(const char* text) const;
    bool operator==(const char* text) const { return Equals(text); }
    bool operator!=(const char* text) const { return !Equals(text); }
    bool operator==(const CDynString& other) const { return Equals(other.GetString()); }
    bool operator!=(const CDynString& other) const { return !Equals(other.GetString()); }

    // Remove n characters (false when fewer exist); n of 0 removes white space instead.
    bool TrimRight(int n);
    bool TrimLeft(int n);
    void Trim();

    // Position of the first c, -1 when absent.
    int Find(char c) const;
    // Clipped to the text; a count of 0 or less gives "".
    CDynString Mid(int start, int count) const;
    CDynString Left(int count) const;
    // Ignored outside the text.
    void SetAt(int position, char c);

    // 1 + the number of separators; 0 for an empty string.
    int CountFields(char separator) const;
    // Field index (from 0) without its separators; "" past the last field.
    CDynString GetField(int index, char separator) const;

    // The decimal value as atol reads it, saturated at the limits of long; 0 for a text
    // of 32 characters or more.
    long ToLong() const;

  private:
    // Appends n bytes; what would grow the text past the largest signed 32-bit length is
    // dropped.
    void AppendBytes(const char* bytes, int n);
    void Reserve(std::int64_t needed);

    std::unique_ptr<char[]> buffer_;
    std::int32_t length_ = 0;
    std::uint32_t growBy_ = 10;
    std::uint32_t capacity_ = 0;
};

}  // namespace pallix
