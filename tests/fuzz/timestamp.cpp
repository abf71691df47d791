// Feeds arbitrary bytes to the time-stamp images' parse and reads back everything
// a caller may ask of a parsed image.
//
// The first input byte steers: bit 0 makes the header checksum valid and the
// version acceptable so that the records are reached, bit 1 picks the family, and
// bit 2 turns wrap-around on. The rest is the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"

using namespace pallix;

namespace {

void ReadCommon(TimeStampFile& image) {
    volatile double sink = 0;
    const std::uint32_t count = image.GetSampleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        CalTime t;
        std::uint8_t half;
        image.GetSampleTime(i, t, half);
        sink = sink + static_cast<double>(image.GetSampleRelTime(i)) + image.GetStateBit(i) +
               image.GetCumulativeCount(i) + image.GetRecord(i) + image.GetValue(i, 0);
    }
    // Indexes past the end answer without reading outside the image.
    sink = sink + image.GetRecord(count) + image.GetRecord(UINT32_MAX) +
           static_cast<double>(image.GetSampleRelTime(count + 1));
    sink = sink + static_cast<double>(image.GetLaunchTime()) + image.GetWrapIndex() +
           image.GetWrapCount() + image.GetSampleCapacity() + image.GetMemorySize() +
           static_cast<double>(image.GetSkippedSamples()) + image.GetStartDelay() +
           image.GetSerialNumber() + image.GetDeployment() + image.IsStealthMode();
    (void)image.GetDescription();
    (void)image.GetModelName();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((mode & 1) && bytes.size() >= 160) {
        bytes[5] |= 2;
        bytes[7] = (mode & 2) ? 7 : 6;
        if (mode & 4) {
            bytes[61] |= 0x80;
            if (bytes[64] == 0 && bytes[65] == 0) bytes[65] = 1;
        }
        std::uint32_t sum = 0;
        for (int i = 0; i < 50; ++i) sum += bytes[i];
        PutU16BE(static_cast<std::uint16_t>(sum), &bytes[50]);
    }
    if (mode & 2) {
        TimeStampEventFile image;
        if (image.ParseImage(bytes) == 0) {
            ReadCommon(image);
            volatile float sink = image.GetEventValue() + image.GetLockout();
            (void)sink;
            (void)image.GetEventName();
        }
    } else {
        TimeStampStateFile image;
        if (image.ParseImage(bytes) == 0) {
            ReadCommon(image);
            (void)image.GetOpenText();
            (void)image.GetCloseText();
        }
    }
    return 0;
}
