// The file through which whole files such as the tag catalogue are read: opened in
// binary mode, its size measured at opening, read into the caller's buffer. A file
// still open when the object goes is closed then.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace pallix {

class QFile {
  public:
    static constexpr int kModeWrite = 2;  // "wb": creates or truncates
    static constexpr int kModeRead = 3;   // "rb"

    QFile() = default;
    QFile(const QFile&) = delete;
    QFile& operator=(const QFile&) = delete;

    // 0 on success, 1 on failure or an unknown mode. A file open before is closed first.
    // A file too large for a 32-bit size is refused rather than reported with a wrong size.
    int Open(const char* path, int mode);
    // Number of bytes read, up to count, from the current position; 0 at the end or when
    // no file is open.
    std::uint32_t Read(void* buffer, std::uint32_t count);
    void Close();
    // Byte count measured by the last Open; 0 when it failed.
    std::uint32_t Size() const { return size_; }

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::uint32_t size_ = 0;
};

}  // namespace pallix
