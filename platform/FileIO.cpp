#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <random>

namespace pallix::platform {

std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

namespace {

bool Fail(int* error, int code) {
    if (error) *error = code ? code : EIO;
    return false;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a file that did not exist before, named after the target, as mkstemp would
// but with the given rights (less the umask) rather than 0600.
int CreateBeside(const std::string& path, mode_t mode, std::string& temp) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random() ^
                             counter.fetch_add(1, std::memory_order_relaxed);
        temp = path + '.';
        for (int i = 0; i < 6; ++i, bits /= sizeof kLetters - 1)
            temp += kLetters[bits % (sizeof kLetters - 1)];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool ReadToEnd(std::FILE* file, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!file) return false;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) return !std::ferror(file);
    }
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, int* error) {
    bytes.clear();
    // Not blocking on the open, so a named pipe given as a path is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(error, errno);
    struct stat st {};
    int code = 0;
    if (::fstat(fd, &st) != 0) {
        code = errno;
    } else if (S_ISDIR(st.st_mode)) {
        code = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        code = EINVAL;
    } else {
        try {
            std::uint8_t chunk[65536];
            for (;;) {
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) code = errno;
                if (n <= 0) break;
                bytes.insert(bytes.end(), chunk, chunk + n);
            }
        } catch (const std::bad_alloc&) {
            code = ENOMEM;
        }
        // Fewer bytes than the file holds is a failed read, not a short file.
        if (code == 0 && bytes.size() < static_cast<std::size_t>(st.st_size)) code = EIO;
    }
    ::close(fd);
    if (code != 0) {
        bytes.clear();
        return Fail(error, code);
    }
    return true;
}

bool WriteAll(std::FILE* file, const std::uint8_t* data, std::size_t size) {
    if (!file) return false;
    if (size && std::fwrite(data, 1, size, file) != size) return false;
    return std::fflush(file) == 0;
}

namespace {

// Writes the bytes to a new file beside path and flushes it; the temporary's name in
// temp. 0 or the error code, the temporary removed on failure.
int WriteBeside(const std::string& path, const std::uint8_t* data, std::size_t size, mode_t mode,
                bool setMode, std::string& temp) {
    const int fd = CreateBeside(path, setMode ? (mode & 0777) : mode, temp);
    if (fd < 0) return errno;
    int code = 0;
    // The umask may have taken rights away that the target had.
    if (setMode && ::fchmod(fd, mode) != 0) code = errno;
    for (std::size_t done = 0; code == 0 && done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            code = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code != 0) ::unlink(temp.c_str());
    return code;
}

// Makes a rename or link durable; the file is already in place if this fails.
void SyncFolder(const std::string& path) {
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

bool WriteFileAtomically(const std::string& requested, const std::uint8_t* data, std::size_t size,
                         int* error) {
    // Through a symbolic link the file it points at is replaced, not the link.
    std::string path = requested;
    if (char* real = ::realpath(requested.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    // The new file keeps the target's access rights; a file made anew gets what a plain
    // create gives, the process's umask applied by the kernel.
    struct stat st {};
    const bool keepMode = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const mode_t mode = keepMode ? (st.st_mode & 07777) : 0666;
    std::string temp;
    int code = WriteBeside(path, data, size, mode, keepMode, temp);
    if (code == 0 && std::rename(temp.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(temp.c_str());
    }
    if (code != 0) return Fail(error, code);
    SyncFolder(path);
    return true;
}

bool WriteNewFile(const std::string& path, const std::uint8_t* data, std::size_t size, bool* exists,
                  int* error) {
    if (exists) *exists = false;
    std::string temp;
    int code = WriteBeside(path, data, size, 0666, false, temp);
    if (code != 0) return Fail(error, code);
    // A hard link is made only when the name is free, and only whole.
    if (::link(temp.c_str(), path.c_str()) != 0) code = errno;
    ::unlink(temp.c_str());
    if (code == EPERM || code == EOPNOTSUPP || code == ENOSYS) {
        // A file system without hard links (a memory stick): the name is claimed by an
        // exclusive create, and removed again when the bytes do not all arrive.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        code = fd < 0 ? errno : 0;
        for (std::size_t done = 0; code == 0 && done < size;) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                code = n < 0 ? errno : EIO;
            else
                done += static_cast<std::size_t>(n);
        }
        if (fd >= 0) {
            if (code == 0 && ::fsync(fd) != 0) code = errno;
            if (::close(fd) != 0 && code == 0) code = errno;
            if (code != 0) ::unlink(path.c_str());
        }
    }
    if (code != 0) {
        if (exists) *exists = code == EEXIST;
        return Fail(error, code);
    }
    SyncFolder(path);
    return true;
}

}  // namespace pallix::platform
