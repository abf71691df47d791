/*
 * Opens a file and measures it by seeking to its end and back, so a caller can size a buffer
 * before reading. Open drops the previous file and size before it tries the new path.
 */
#include "datamodel/QFile.h"

#include <limits>

namespace pallix {

int QFile::Open(const char* path, int mode) {
    Close();
    size_ = 0;
    const char* how = mode == kModeWrite ? "wb" : mode == kModeRead ? "rb" : nullptr;
    if (!how || !path) return 1;
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path, how));
    if (!file) return 1;
    // Measured in 64 bits so that a file beyond 4 GiB is refused, not wrapped.
    if (fseeko(file.get(), 0, SEEK_END) != 0) return 1;
    const off_t end = ftello(file.get());
    if (end < 0 || static_cast<std::uint64_t>(end) > std::numeric_limits<std::uint32_t>::max())
        return 1;
    if (fseeko(file.get(), 0, SEEK_SET) != 0) return 1;
    // Handed over only after every check; an earlier return closes the local handle and leaves the
    // object closed with size 0.
    file_ = std::move(file);
    size_ = static_cast<std::uint32_t>(end);
    return 0;
}

std::uint32_t QFile::Read(void* buffer, std::uint32_t count) {
    if (!file_ || !buffer) return 0;
    return static_cast<std::uint32_t>(std::fread(buffer, 1, count, file_.get()));
}

void QFile::Close() { file_.reset(); }

}  // namespace pallix
