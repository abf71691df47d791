// Builds the bytes of a logger's conversion program for tests and memory images.
//
//     ConversionProgram p;
//     p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 3).Unit("*F").SectionEnd().SectionEnd();
//     std::array<std::uint8_t, 141> bytes = p.Bytes();  // header bytes 50..190
//
// Texts get the high bit on their last byte. Nothing is checked, so hostile programs
// can be written too (Raw for anything else); Data() gives every byte written, even
// past the 141 a header holds. Pos() is the position the next byte goes to, for jump
// and call targets; Patch() fills in a forward target once it is known.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace pallix::test {

class ConversionProgram {
  public:
    static constexpr std::size_t kSize = 141;

    ConversionProgram& Op(std::uint8_t opcode);                        // one-byte instruction
    ConversionProgram& Op(std::uint8_t opcode, std::uint8_t operand);  // with a byte operand
    ConversionProgram& Imm(std::uint8_t opcode, int value);  // big-endian 16 bits (-1 == 0xFFFF)
    ConversionProgram& Text(std::uint8_t opcode, std::string_view text);
    ConversionProgram& Channel(std::string_view name) { return Text(0x88, name); }
    ConversionProgram& Unit(std::string_view unit) { return Text(0x89, unit); }
    // 0xFE, the count, then the values as big-endian 16 bits.
    ConversionProgram& Table(std::initializer_list<int> values);
    ConversionProgram& SectionEnd() { return Op(0xFF); }
    ConversionProgram& Raw(std::initializer_list<std::uint8_t> bytes);

    std::uint8_t Pos() const { return static_cast<std::uint8_t>(bytes_.size()); }
    ConversionProgram& Patch(std::size_t position, std::uint8_t byte);

    // The program padded with zeros to 141 bytes; throws std::length_error when longer.
    std::array<std::uint8_t, kSize> Bytes() const;
    const std::vector<std::uint8_t>& Data() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// A weather logger's program: Temp in *F, one decimal, (5 raw - 100) / 10; with dew, Dew in
// *F (3 raw - 50) / 10; RH 4 raw / 10; then the battery, which is never offered for plotting.
std::vector<std::uint8_t> WeatherProgram(bool withDew);

}  // namespace pallix::test
