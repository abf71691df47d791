// The small owned string of names, units and titles: always a valid
// zero-terminated text, never a null pointer.
#pragma once

#include <cstdint>
#include <memory>

namespace pallix {

class LString {
  public:
    LString();
    LString(const char* text);  // NOLINT: converts like the texts it holds
    LString(const LString& other);
    LString& operator=(const LString& other);
    ~LString() = default;

    std::uint32_t GetLength() const { return length_; }
    const char* Text() const { return buffer_.get(); }
    operator const char*() const { return buffer_.get(); }  // NOLINT

  private:
    void Assign(const char* text, std::uint32_t length);

    std::uint32_t length_ = 0;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace pallix
