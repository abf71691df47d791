// Feeds arbitrary bytes to the data-file object: recognition, the family's parse,
// the readout-log record, the description tree and every sample through the
// common image interface.
//
// The first input byte steers: its low 3 bits pick a type byte to force (0 keeps the
// input's own), bit 3 makes the family's header checksum valid so that the deeper
// parse is reached. The rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LoggerDatafile.h"
#include "datamodel/NAryTree.h"
#include "datamodel/ReadoutJotbook.h"
#include "datamodel/SeriesHeritageText.h"

using namespace pallix;

namespace {

void FixChecksum(std::vector<std::uint8_t>& bytes, std::size_t sumEnd) {
    if (bytes.size() < sumEnd + 2) return;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < sumEnd; ++i) sum += bytes[i];
    PutU16BE(static_cast<std::uint16_t>(sum), &bytes[sumEnd]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    static constexpr std::uint8_t kTypes[8] = {0, 1, 2, 3, 5, 6, 7, 8};
    if (const std::uint8_t type = kTypes[mode & 7]; type && bytes.size() > 7) bytes[7] = type;
    if (mode & 8 && bytes.size() > 7) {
        if (bytes[7] >= 6) {
            bytes[5] |= 2;
            FixChecksum(bytes, 50);
        } else {
            FixChecksum(bytes, 191);
        }
    }

    CLoggerDatafile file;
    if (!file.SetFromBytes(bytes)) return 0;
    LoggerFile& image = *file.GetLoggerFile();
    volatile double sink = 0;
    const std::uint32_t count = image.GetSampleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        CalTime t;
        std::uint8_t half;
        image.GetSampleTime(i, t, half);
        sink = sink + static_cast<double>(t) + image.GetValue(i, 0) + image.GetRawSample(i);
    }
    CNAryNode root(CSeriesHeritageData{});
    BuildHeritageTree(root, image, 0);
    (void)DescribeTree(root);
    CReadoutJotbook record;
    file.FillReadoutRecord(record, false);
    return 0;
}
