// The applets' loggers keep a 400-byte header at the start of their memory: the "VEXO"
// magic, a directory of tagged values and, under tag 30, each family's launch block. The
// same bytes begin every data file an applet saves. This is the directory, the bounded
// accessors over the image and the memory layout the header describes.
#pragma once

#include <cstdint>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/common/LoggerCommands.h"

namespace pallix::applets {

inline constexpr int kHeaderSize = 400;
inline constexpr int kTagSerialNumber = 1;
inline constexpr int kTagMemorySize = 6;
inline constexpr int kTagDeployment = 10;
inline constexpr int kTagDataStart = 12;
inline constexpr int kTagDescription = 24;
inline constexpr int kTagLaunchBlock = 30;
inline constexpr int kTagRequired = 39;
inline constexpr int kTagPartNumber = 50;
inline constexpr int kTagProductName = 51;

// The largest memory the commands' two-byte addresses reach.
inline constexpr std::uint32_t kMaxMemorySize = 64 * 1024;

inline constexpr const char* kHeaderCorrupted = "Logger header corrupted";

class HeaderImage {
  public:
    std::string FHeader;  // logger memory addresses 0 to 399
    std::uint32_t FMemorySize = 0;
    std::uint32_t FDataStart = 0;
    std::uint32_t FFreeMemory = 0;
    double FLoggerUtcOffset = 0;  // days

    // The offset of the tag's first value byte, or -1.
    int FindTag(int tag) const;
    // The tag's length byte, or -1.
    int GetTagLength(int tag) const;
    // The offset of the launch block's byte n; -1 when there is no launch block, so that its
    // fields read as zeros and nothing is written.
    int LaunchBlockPos(int n) const;
    // The launch block's field at n of the given size, or -1 when it does not lie within
    // tag 30 and the image.
    int LaunchFieldPos(int n, int size) const;

    // Big-endian; 0 when the field does not lie wholly within the image.
    std::uint8_t GetHeaderByte(int position) const;
    std::int16_t GetHeaderWord(int position) const;
    std::uint32_t GetHeaderLong(int position) const;
    // The n bytes from the position, cut at the first zero byte.
    std::string GetHeaderString(int position, int n) const;
    // A tag's text, its full length cut at a zero byte; empty when it is missing.
    std::string GetTagString(int tag) const;
    // Nothing is written outside the image.
    void SetHeaderByte(int position, std::uint8_t value);
    void SetHeaderWord(int position, std::uint16_t value);
    void SetHeaderLong(int position, std::uint32_t value);
    // At most n - 1 characters, then a zero byte.
    void SetHeaderString(int position, int n, const std::string& text);

    // "VEXO", and tag 39 with a length.
    bool IsHeaderValid() const;
    // Why the memory the header describes cannot be used, or empty: a memory over 64 KB,
    // or a data start inside the header or without room for the terminator in memory.
    std::string MemoryLayoutError() const;
    // FMemorySize, FDataStart and FFreeMemory from the image.
    void UpdateMemoryFields();
};

// Two reads of 200 bytes into header.FHeader. A failed read gives false silently; a header
// that is not valid, or describes no usable memory, shows why and gives false.
bool ReadHeaderImage(LoggerCommands& commands, AppletUi& ui, HeaderImage& header);

}  // namespace pallix::applets
