// Whole-file reads and writes that never report a partial transfer as success and
// never leave a half-written file in place of a good one. Where a caller wants to
// say why, the error number comes back through `error`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pallix::platform {

// The folder of the running program, without a closing slash; empty when unknown.
std::string ProgramFolder();

// Reads every byte of a regular file; false when it cannot be opened or read whole.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, int* error = nullptr);
// Reads from the current position to the end of an open file.
bool ReadToEnd(std::FILE* file, std::vector<std::uint8_t>& bytes);

// Writes the bytes to a new file beside the target, flushes it to disk and renames
// it over the target, keeping the target's access rights. On any failure the target
// is left as it was and the temporary file is removed.
bool WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         int* error = nullptr);
inline bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                int* error = nullptr) {
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}
// Writes the bytes under a name that must not exist yet, whole or not at all; exists is set
// when the name was taken.
bool WriteNewFile(const std::string& path, const std::uint8_t* data, std::size_t size, bool* exists,
                  int* error = nullptr);
// Writes all bytes to an open file and flushes it; false on a short write.
bool WriteAll(std::FILE* file, const std::uint8_t* data, std::size_t size);

}  // namespace pallix::platform
