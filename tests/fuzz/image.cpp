// Feeds arbitrary bytes to the classic images' parse and reads back everything a
// caller may ask of a parsed image.
//
// The first input byte steers: bit 0 makes the header checksum valid so that the
// conversion program is reached, bit 1 picks the family. The rest is the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datamodel/LurkitFile.h"
#include "datamodel/VexoFile.h"

using namespace pallix;

namespace {

void ReadEverything(StdLoggerFile& image) {
    volatile float sink = 0;
    const std::uint32_t count = image.GetSampleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        CalTime t;
        std::uint8_t half;
        image.GetSampleTime(i, t, half);
        sink = sink + static_cast<float>(image.GetSampleRelTime(i));
        for (int c = 0; c < image.GetChannelCount(); ++c) sink = sink + image.GetValue(i, c);
    }
    // Every channel slot, defined or not, answers without touching missing tables.
    for (int c = -1; c <= kMaxChannels; ++c) {
        float min, max;
        if (count) image.GetMinMax(0, count - 1, c, min, max);
        (void)image.FormatRaw(c, 0x80);
    }
    (void)image.GetDescription();
    (void)image.GetModelName();
    (void)image.GetLaunchTime();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((mode & 1) && bytes.size() >= 193) {
        bytes[7] = (mode & 2) ? 1 : 2;
        std::uint32_t sum = 0;
        for (int i = 0; i < 191; ++i) sum += bytes[i];
        PutU16BE(static_cast<std::uint16_t>(sum), &bytes[191]);
    }
    if (mode & 2) {
        VexoFile image;
        if (image.ParseImage(bytes) == 0) ReadEverything(image);
    } else {
        LurkitFile image;
        if (image.ParseImage(bytes) == 0) ReadEverything(image);
    }
    return 0;
}
