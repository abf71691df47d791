// A readout log's bytes as its writer makes them, and a file's bytes read and written
// whole, for tests that compare logs byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "datamodel/ReadoutLog.h"

namespace pallix::test {

inline std::vector<std::uint8_t> LogBytes(const CReadoutLog& log) {
    ArchiveWriter ar;
    log.Serialize(ar);
    return ar.Bytes();
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void PutFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pallix::test
