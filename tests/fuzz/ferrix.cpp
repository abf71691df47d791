// Feeds arbitrary bytes to the Vexo Ferrix image as its link does: the first 512 as the
// device header with its directory, all of them as the device memory; then extracts
// every stored logger image and reads each back.
//
// The first input byte steers: bit 0 picks device type 10 over 9, bit 1 makes each stored
// file's type, version and header checksum valid so that the family parses are reached.
// The rest is the memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/TimeStampFile.h"
#include "datamodel/VexoFerrixFile.h"
#include "datamodel/VexoPlusFile.h"

using namespace pallix;

namespace {

void FixChecksum(std::vector<std::uint8_t>& memory, std::size_t start, std::size_t sumEnd) {
    if (memory.size() < start + sumEnd + 2) return;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < sumEnd; ++i) sum += memory[start + i];
    PutU16BE(static_cast<std::uint16_t>(sum), &memory[start + sumEnd]);
}

// Makes the stored file at start pass its family's first checks.
void FixStoredFile(std::vector<std::uint8_t>& memory, std::uint32_t start, std::uint8_t kind) {
    if (memory.size() < start + 8) return;
    memory[start + 7] = kind;
    if (kind == VexoPlusFile::kType) {
        memory[start + 5] |= 4;
        FixChecksum(memory, start, 182);
    } else {
        memory[start + 5] |= 2;
        FixChecksum(memory, start, 50);
    }
}

void ReadBack(LoggerFile& file) {
    volatile double sink = 0;
    const std::uint32_t count = file.GetSampleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        CalTime t;
        std::uint8_t half;
        file.GetSampleTime(i, t, half);
        sink = sink + static_cast<double>(t + half) + file.GetValue(i, 0);
    }
    (void)file.GetDescription();
    (void)file.GetModelName();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> memory(data + 1, data + size);

    VexoFerrixFile device;
    auto& header = device.GetHeader();
    std::fill(header.begin(), header.end(), 0);
    std::copy_n(memory.begin(), std::min(memory.size(), header.size()), header.begin());
    header[6] = 0;
    header[7] = (mode & 1) ? 10 : 9;
    if (device.BuildDirectory() != 0) return 0;

    const std::uint32_t length = device.GetImageLength();
    memory.resize(std::max<std::size_t>(memory.size(), length), 0);
    if (mode & 2) {
        for (std::uint32_t i = 0; i < device.GetFileCount(); ++i)
            FixStoredFile(memory, device.GetFileOffset(i), device.GetFileKind(i));
    }
    if (device.AllocateData(length) != 0) return 0;
    std::copy_n(memory.begin(), length, device.GetImage().begin());
    device.ExtractAll();

    volatile double sink = 0;
    for (std::uint32_t i = 0; i <= VexoFerrixFile::kMaxFiles; ++i) {
        sink = sink + device.GetFileResult(i) + device.GetFileOffset(i) + device.GetFileLength(i) +
               device.GetFileBatteryLevel(i) + device.IsInUpperBank(i);
        if (LoggerFile* file = device.GetFile(i)) ReadBack(*file);
    }
    for (std::uint32_t i = 0; i < device.GetFileCount(); ++i) {
        std::unique_ptr<LoggerFile> taken = device.DetachFile(i);
        if (taken) ReadBack(*taken);
    }
    device.SetBatteryAlarmLevel(static_cast<float>(mode));
    sink = sink + device.GetBatteryAlarmLevel();
    return 0;
}
