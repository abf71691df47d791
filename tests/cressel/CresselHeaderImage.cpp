/*
 * Turns numbers into big-endian byte strings and joins them into header images. The builder
 * appends to one string in call order, so a tag's position depends on everything added before it.
 * LaunchBlock makes the value of tag 30, which CresselHeader sets among the factory's other tags.
 */
#include "tests/cressel/CresselHeaderImage.h"

namespace pallix::applets::test {

std::string U8(std::uint8_t v) { return std::string(1, static_cast<char>(v)); }

std::string U16(std::uint16_t v) { return U8(static_cast<std::uint8_t>(v >> 8)) + U8(v & 0xFF); }

std::string U32(std::uint32_t v) {
    return U16(static_cast<std::uint16_t>(v >> 16)) + U16(static_cast<std::uint16_t>(v));
}

CresselHeaderImage& CresselHeaderImage::Filler(int count) {
    bytes_.append(static_cast<std::size_t>(count), '\0');
    return *this;
}

CresselHeaderImage& CresselHeaderImage::Tag(int id, const std::string& value) {
    return TagWithLength(id, static_cast<int>(value.size()), value);
}

CresselHeaderImage& CresselHeaderImage::TagWithLength(int id, int length,
                                                      const std::string& value) {
    bytes_ += id >= 0x80 ? U16(static_cast<std::uint16_t>(id)) : U8(static_cast<std::uint8_t>(id));
    // Written as given, whatever the size of value, so a test can state a length of 0. Only the
    // low byte is kept.
    bytes_ += U8(static_cast<std::uint8_t>(length));
    bytes_ += value;
    return *this;
}

CresselHeaderImage& CresselHeaderImage::End() {
    bytes_ += "\xFF\xFF";
    return *this;
}

std::string CresselHeaderImage::Image(std::size_t size) const {
    std::string image = bytes_;
    // Cuts as well as pads: Image(5) leaves the magic and one byte more.
    image.resize(size, '\0');
    return image;
}

std::string LaunchBlock(const LaunchBlockValues& v) {
    std::string description = v.description;
    // The fixed 41 bytes keep the UTC offset at 22 + 41 = 63 whatever the text's length.
    description.resize(41, '\0');
    return U32(v.load) + U32(v.launch) + U32(v.start) + U16(v.interval) + U8(v.wrap) +
           U8(v.stealth) + U32(v.dataEnd) + U16(v.wrapCount) + description + U32(v.utcOffset);
}

std::string CresselHeader(const CresselHeaderValues& values) {
    return CresselHeaderImage()
        .Tag(1, U32(values.serial))
        .Tag(6, U8(values.memoryKb))
        .Filler(2)
        .Tag(10, U16(4))
        .Tag(12, U32(values.dataStartPointer))
        .Tag(51, std::string("Vexo Cressel\0\0\0", 15))
        .Tag(24, "Water Temperature")
        .Tag(50, "M52-001")
        .Tag(30, LaunchBlock(values.block))
        .Tag(0x8123, "abc")
        .Tag(39, U8(1))
        .End()
        .Image();
}

}  // namespace pallix::applets::test
