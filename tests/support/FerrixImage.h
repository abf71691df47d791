// Builds Vexo Ferrix transfer-device memories for tests: the 512-byte header with its
// directory and the stored logger images laid out as the device keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallix::test {

class FerrixImage {
  public:
    explicit FerrixImage(std::uint16_t deviceType = 9);

    FerrixImage& Serial(std::uint32_t serial);
    FerrixImage& Version(std::uint16_t version);
    FerrixImage& DeviceWord(std::uint16_t word);
    FerrixImage& DeviceLong(std::uint32_t value);
    FerrixImage& Model(const std::string& text);

    // Stores a logger image. The directory kind is the image's type byte unless kind is
    // given; flags adds bits 4-7 (0x80: the upper bank); length, when given, is stored
    // in place of the bytes' own count (0 or 65536: 65536, stored as 0).
    FerrixImage& AddFile(const std::vector<std::uint8_t>& bytes, std::uint8_t battery = 0x20,
                         std::uint8_t flags = 0, int kind = -1, long length = -1);
    // Leaves the directory without its end mark after the files added.
    FerrixImage& NoEndMark();

    // Where file i starts, as the device lays the files out.
    std::uint32_t Offset(std::size_t i) const;
    // The end of the last file, rounded up to 256: the memory a readout transfers.
    std::uint32_t UsedLength() const;
    std::vector<std::uint8_t> Header() const;
    // The header and the memory up to UsedLength.
    std::vector<std::uint8_t> Build() const;

  private:
    struct File {
        std::vector<std::uint8_t> bytes;
        std::uint8_t flags;
        std::uint8_t battery;
        std::uint32_t length;
    };

    std::uint32_t BankStart() const;

    std::vector<std::uint8_t> header_;
    std::vector<File> files_;
    bool endMark_ = true;
};

}  // namespace pallix::test
