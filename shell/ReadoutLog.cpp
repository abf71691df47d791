#include "shell/ReadoutLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pallix {

namespace {

// The column titles (strings 12065, 12066, 12057, 12058, 12059, 12067, 12061, 12062) and
// the rule under them (string 12068).
constexpr const char* kTitles[] = {"File",     "S/N",       "Description", "Start Date",
                                   "End Date", "#ofPoints", "Ferrix S/N",  "Deployment"};
constexpr std::size_t kRuleWidth = 124;

std::string Reason(int error) { return std::strerror(error); }

// Reads every byte of the file; 0 or the error number.
int ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else {
        std::uint8_t chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0) break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    }
    ::close(fd);
    return error;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the bytes to a fresh file in the target's folder, flushes it to disk and renames
// it over the target; 0 or the error number. On failure the target is untouched and the
// temporary file gone.
int ReplaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;

    int error = 0;
    // The replacement keeps the access rights the old log had.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    bool ok = WriteAll(fd, bytes.data(), bytes.size(), error);
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return error ? error : EIO;
    }
    // Makes the rename itself durable; the log is already in place if this fails.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

}  // namespace

void CReadoutLog::Serialize(ArchiveWriter& ar) const {
    ar.WriteI32(static_cast<std::int32_t>(records_.size()));
    for (const CReadoutJotbook& record : records_) record.Serialize(ar);
}

bool CReadoutLog::Serialize(ArchiveReader& ar) {
    std::int32_t count;
    if (!ar.ReadI32(count)) return false;
    // Records are read one at a time and nothing is sized by the count, so a count the
    // bytes cannot hold fails at the end of the bytes.
    for (std::int32_t i = 0; i < count; ++i) {
        CReadoutJotbook record;
        if (!record.Serialize(ar)) return false;
        records_.push_back(std::move(record));
    }
    return true;
}

void CReadoutLog::RemoveEntry(const CReadoutJotbook& record) {
    const auto it = std::find(records_.begin(), records_.end(), record);
    if (it != records_.end()) records_.erase(it);
}

bool CReadoutLog::ExportText(std::FILE* file, std::string_view dateFormat) const {
    char titles[256];
    std::snprintf(titles, sizeof titles, kListingRowFormat, kTitles[0], kTitles[1], kTitles[2],
                  kTitles[3], kTitles[4], kTitles[5], kTitles[6], kTitles[7]);
    std::clearerr(file);
    if (!WriteListingText(file, std::string(titles) + std::string(kRuleWidth, '-') + "\n"))
        return false;
    bool ok = true;
    for (const CReadoutJotbook& record : records_) ok = record.WriteText(file, dateFormat) && ok;
    return ok;
}

ArchiveStatus CReadoutLog::LoadFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (const int error = ReadWhole(path, bytes))
        return {ArchiveError::kFileError, "Cannot read " + path + ": " + Reason(error) + "."};
    ArchiveReader ar(bytes.data(), bytes.size());
    if (!Serialize(ar))
        return {ArchiveError::kEndOfFile, "Unexpected end of file reading " + path + "."};
    return {};
}

ArchiveStatus CReadoutLog::SaveFile(const std::string& path) const {
    ArchiveWriter ar;
    Serialize(ar);
    if (const int error = ReplaceFile(path, ar.Bytes()))
        return {ArchiveError::kFileError, "Cannot write " + path + ": " + Reason(error) + "."};
    return {};
}

}  // namespace pallix
