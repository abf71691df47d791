/*
 * Collects instruction bytes in one growing vector and hands them out as written or as the fixed
 * 141-byte header field. Calls chain, and their order is the order of the bytes. WeatherProgram
 * uses the same calls to build a complete program.
 */
#include "tests/support/ConversionProgram.h"

#include <algorithm>
#include <stdexcept>

namespace pallix::test {

ConversionProgram& ConversionProgram::Op(std::uint8_t opcode) {
    bytes_.push_back(opcode);
    return *this;
}

ConversionProgram& ConversionProgram::Op(std::uint8_t opcode, std::uint8_t operand) {
    bytes_.push_back(opcode);
    bytes_.push_back(operand);
    return *this;
}

// The cast to 16 bits wraps modulo 65536: 100 is written as 00 64 and -2 as FF FE.
ConversionProgram& ConversionProgram::Imm(std::uint8_t opcode, int value) {
    const auto v = static_cast<std::uint16_t>(value);
    bytes_.push_back(opcode);
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(v));
    return *this;
}

ConversionProgram& ConversionProgram::Text(std::uint8_t opcode, std::string_view text) {
    bytes_.push_back(opcode);
    for (char c : text) bytes_.push_back(static_cast<std::uint8_t>(c) & 0x7F);
    // "RH" after 0x88 becomes 88 52 C8. An empty text has no last character, and without the test
    // the bit would be set in the opcode instead.
    if (!text.empty()) bytes_.back() |= 0x80;
    return *this;
}

ConversionProgram& ConversionProgram::Table(std::initializer_list<int> values) {
    bytes_.push_back(0xFE);
    bytes_.push_back(static_cast<std::uint8_t>(values.size()));
    for (int value : values) {
        const auto v = static_cast<std::uint16_t>(value);
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(v));
    }
    return *this;
}

ConversionProgram& ConversionProgram::Raw(std::initializer_list<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
}

ConversionProgram& ConversionProgram::Patch(std::size_t position, std::uint8_t byte) {
    // The byte must have been written already; at() throws std::out_of_range for a position past
    // the end.
    bytes_.at(position) = byte;
    return *this;
}

std::array<std::uint8_t, ConversionProgram::kSize> ConversionProgram::Bytes() const {
    // Checked before the copy, which would otherwise run past the end of the array.
    if (bytes_.size() > kSize) throw std::length_error("conversion program longer than 141 bytes");
    std::array<std::uint8_t, kSize> out{};
    std::copy(bytes_.begin(), bytes_.end(), out.begin());
    return out;
}

std::vector<std::uint8_t> WeatherProgram(bool withDew) {
    ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    if (withDew) p.Channel("Dew").Op(0x9A, 1).Imm(0x90, 3).Imm(0x8E, 50).Unit("*F");
    p.Channel("RH").Op(0x9A, 1).Imm(0x90, 4).Unit("%");
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    return p.Data();
}

}  // namespace pallix::test
