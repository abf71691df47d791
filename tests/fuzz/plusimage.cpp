// Feeds arbitrary bytes to the multichannel image through the family table, as a data
// file of type 8 is opened, and reads back everything a caller may ask of a parsed image:
// samples, every measurement, the sensor choices of each port, their change and the
// header written back, and the description tree.
//
// The first input byte steers: bit 0 makes the type, version and header checksum valid
// so that the sensor description is reached, bit 1 turns wrap-around on with a wrap
// count, bits 2-3 pick the memory size, bits 4-7 the logged ports. The rest is the image.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LoggerFamilies.h"
#include "datamodel/NAryTree.h"
#include "datamodel/VexoPlusFile.h"

using namespace pallix;

namespace {

void ReadEverything(VexoPlusFile& image) {
    volatile double sink = 0;
    const std::uint32_t count = image.GetSampleCount();
    const int measurements = image.GetMeasurementCount();
    // Every measurement of the samples at both ends; the description tree below still
    // scans them all.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i == 256 && count > 512) i = count - 256;
        CalTime t;
        std::uint8_t half;
        image.GetSampleTime(i, t, half);
        sink =
            sink + static_cast<double>(t + half) + static_cast<double>(image.GetSampleRelTime(i));
        for (int m = -1; m <= measurements; ++m) sink = sink + image.GetValue(i, m);
    }
    // Indexes past the end answer without reading outside the image.
    for (std::uint32_t i : {count, count + 1, UINT32_MAX}) (void)image.GetSlotBytes(i);
    for (int m = 0; m < measurements; ++m) {
        float min, max;
        if (count) image.GetMinMax(0, count - 1, m, min, max);
        (void)image.FormatInputs(m, {1, 2, 3, 4, 5});
        sink = sink + image.IsMeasurementAvailable(m) + image.IsMeasurementSelected(m);
        for (int c = -1; c <= 5; ++c) sink = sink + image.MeasurementUsesChannel(m, c);
        (void)image.GetMeasurementName(m);
        (void)image.GetMeasurementUnits(m);
    }
    for (int slot = -1; slot <= 6; ++slot)
        sink = sink + image.GetEnabledChannelIndex(slot) + image.GetPresentPortByIndex(slot);
    CNAryNode root(CSeriesHeritageData{});
    BuildHeritageTree(root, image, 0);
    (void)image.GetDescription();
    (void)image.GetModelName();

    // Every choice of every port, then the header back into the image.
    for (int port = 0; port < VexoPlusFile::kPortCount; ++port) {
        const int choices = image.GetChannelChoiceCount(port);
        for (int k = -1; k <= choices; ++k) {
            (void)image.GetChannelChoiceName(port, k);
            (void)image.GetChannelChoiceUnits(port, k);
        }
        if (choices > 1) image.SetChannelChoice(port, choices - 1);
    }
    image.SetPortLogged(0, !image.IsPortLogged(0));
    image.WriteHeaderBack();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((mode & 1) && bytes.size() >= 244) {
        bytes[5] |= 4;
        bytes[7] = VexoPlusFile::kType;
        bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0xCF) | (((mode >> 2) & 3) << 4));
        bytes[193] = static_cast<std::uint8_t>((bytes[193] & 0x70) | (mode >> 4));
        if (mode & 2) {
            bytes[193] |= 0x80;
            if (bytes[242] == 0 && bytes[243] == 0) bytes[243] = 1;
        }
        std::uint32_t sum = 0;
        for (int i = 0; i < 182; ++i) sum += bytes[i];
        PutU16BE(static_cast<std::uint16_t>(sum), &bytes[182]);
    }
    std::unique_ptr<LoggerFile> image = MakeLoggerImage(VexoPlusFile::kType);
    if (image->ParseImage(bytes) == 0) ReadEverything(static_cast<VexoPlusFile&>(*image));
    return 0;
}
