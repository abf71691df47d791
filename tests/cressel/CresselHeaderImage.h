// Builds Cressel logger headers for tests from the byte layout: the magic, zero fillers,
// one- and two-byte tag ids with a length byte, and the 0xFFFF end, padded to 400 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace pallix::applets::test {

std::string U8(std::uint8_t v);
std::string U16(std::uint16_t v);
std::string U32(std::uint32_t v);

class CresselHeaderImage {
  public:
    explicit CresselHeaderImage(std::string magic = "VEXO") : bytes_(std::move(magic)) {}

    CresselHeaderImage& Filler(int count = 1);
    // Ids of 0x80 and above take two bytes; the length is the value's size unless given.
    CresselHeaderImage& Tag(int id, const std::string& value);
    CresselHeaderImage& TagWithLength(int id, int length, const std::string& value);
    CresselHeaderImage& End();
    // The offset the next entry starts at.
    int Position() const { return static_cast<int>(bytes_.size()); }
    std::string Image(std::size_t size = 400) const;

  private:
    std::string bytes_;
};

struct LaunchBlockValues {
    std::uint32_t load = 0, launch = 0, start = 0;
    std::uint16_t interval = 0;
    std::uint8_t wrap = 0, stealth = 0;
    std::uint32_t dataEnd = 0;
    std::uint16_t wrapCount = 0;
    std::string description;
    std::uint32_t utcOffset = 0;
};
// The 67 bytes of tag 30.
std::string LaunchBlock(const LaunchBlockValues& values);

// A logger as it leaves the factory: serial 77, 8 KB, deployment 4, data start 400, the
// product and part texts, a launch block and tag 39, in that order.
struct CresselHeaderValues {
    std::uint32_t serial = 77;
    std::uint8_t memoryKb = 8;
    std::uint32_t dataStartPointer = 400u * 256;
    LaunchBlockValues block;
};
std::string CresselHeader(const CresselHeaderValues& values = {});

}  // namespace pallix::applets::test
