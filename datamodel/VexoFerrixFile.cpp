/*
 * Splits the memory image of a device into the logger files stored in it. BuildDirectory must run
 * first: it decodes the header's directory into records and sizes the image. Once the image holds
 * the device's bytes, ExtractFile or ExtractAll cuts out a file, picks a logger class by its type
 * byte and parses it. Trouble with one file is kept in its record's result, while a bad directory
 * fails the whole build.
 */
#include "datamodel/VexoFerrixFile.h"

#include <algorithm>
#include <cstring>

#include "datamodel/LoggerFamilies.h"
#include "datamodel/SensorTable.h"
#include "datamodel/TimeStampFile.h"
#include "datamodel/VexoPlusFile.h"

namespace pallix {

namespace {

constexpr std::uint32_t kFirstFile = VexoFerrixFile::kHeaderSize;
constexpr std::uint32_t kTypeByte = 7;
constexpr std::uint8_t kFullBattery = 0x20;

std::uint32_t RoundUp(std::uint32_t length, std::uint32_t step) {
    return (length + step - 1) / step * step;
}

// The loggers whose files the device stores; a stored file of another type is refused.
constexpr std::uint16_t kStoredTypes[] = {TimeStampFile::kStateType, TimeStampFile::kEventType,
                                          VexoPlusFile::kType};

std::unique_ptr<LoggerFile> MakeStoredImage(std::uint8_t type) {
    if (std::ranges::find(kStoredTypes, type) == std::end(kStoredTypes)) return nullptr;
    return MakeLoggerImage(type);
}

}  // namespace

VexoFerrixFile::VexoFerrixFile() = default;

VexoFerrixFile::~VexoFerrixFile() = default;

std::string VexoFerrixFile::GetModelName() {
    const auto* field = &header_[kModelOffset];
    const void* end = std::memchr(field, 0, kModelSize);
    // With no zero in the field, the last byte is left out as the terminator's place, so the name
    // has at most kModelSize - 1 characters.
    const std::size_t n = end ? static_cast<const std::uint8_t*>(end) - field : kModelSize - 1;
    return std::string(reinterpret_cast<const char*>(field), n);
}

std::uint32_t VexoFerrixFile::GetSerialNumber() const { return SerialNumberIn(header_.data()); }
std::uint16_t VexoFerrixFile::GetVersion() const { return VersionIn(header_.data()); }
std::uint16_t VexoFerrixFile::GetLoggerType() const { return LoggerTypeIn(header_.data()); }
std::uint16_t VexoFerrixFile::GetDeviceWord() const { return GetU16BE(&header_[8]); }
std::uint32_t VexoFerrixFile::GetDeviceLong() const { return GetU32BE(&header_[10]); }

const VexoFerrixFile::DirectoryRecord* VexoFerrixFile::GetDirectoryRecord(
    std::uint32_t index) const {
    return index < kMaxFiles ? &directory_[index] : nullptr;
}

int VexoFerrixFile::GetFileResult(std::uint32_t index) const {
    const DirectoryRecord* r = GetDirectoryRecord(index);
    return r ? r->result : kNoSuchFile;
}

std::uint32_t VexoFerrixFile::GetFileOffset(std::uint32_t index) const {
    // An index at or past the file count gives the end of the stored files.
    if (index >= GetFileCount()) return GetImageLength();
    return directory_[index].start;
}

std::uint32_t VexoFerrixFile::GetFileLength(std::uint32_t index) const {
    const DirectoryRecord* r = GetDirectoryRecord(index);
    return r ? r->length : 0;
}

std::uint8_t VexoFerrixFile::GetFileFlags(std::uint32_t index) const {
    const DirectoryRecord* r = GetDirectoryRecord(index);
    return r ? r->flags : 0;
}

std::uint8_t VexoFerrixFile::GetFileBatteryByte(std::uint32_t index) const {
    const DirectoryRecord* r = GetDirectoryRecord(index);
    return r ? r->battery : 0;
}

float VexoFerrixFile::GetFileBatteryLevel(std::uint32_t index) const {
    const DirectoryRecord* r = GetDirectoryRecord(index);
    return r ? r->batteryLevel : 0.0f;
}

std::uint32_t VexoFerrixFile::GetLaunchValue(std::uint32_t index) const {
    return index < kLaunchValueCount ? launchValues_[index] : 0;
}

void VexoFerrixFile::SetLaunchValue(std::uint32_t index, std::uint32_t value) {
    if (index < kLaunchValueCount) launchValues_[index] = value & 0xFFFFFFu;
}

// Stores the first raw battery byte whose level lies above the wanted one, or 255 when none of the
// bytes 0 to 254 does. It reads batteryTable_, so BuildBatteryTable must have filled it.
void VexoFerrixFile::SetBatteryAlarmLevel(float level) {
    std::uint8_t raw = 255;
    for (unsigned i = 0; i < 255; ++i) {
        if (batteryTable_[i] > level) {
            raw = static_cast<std::uint8_t>(i);
            break;
        }
    }
    batteryAlarm_ = raw;
}

int VexoFerrixFile::BuildBatteryTable() {
    SensorTable table;
    const SensorChannelInput battery{.available = true, .logged = true};
    if (const int code = table.ParseBuiltIn(SensorTable::kBatteryDescription, {&battery, 1}, 1);
        code != 0)
        return code;
    for (unsigned i = 0; i < 256; ++i) {
        // Maps byte i to the input i × 256 - 128, so byte 5 becomes 1152. Byte 0 would fall below
        // zero and shares byte 1's input of 128.
        const std::uint16_t input = static_cast<std::uint16_t>((i == 0 ? 1 : i) * 256 - 128);
        float level = 0.0f;
        if (table.Evaluate(0, {&input, 1}, level) != 0) level = 0.0f;
        batteryTable_[i] = level;
    }
    return 0;
}

std::uint32_t VexoFerrixFile::UpperBankStart() const {
    switch (GetLoggerType()) {
        case 9:
            return kUpperBankType9;
        case 10:
            return kUpperBankType10;
        default:
            return 0;  // no upper bank known
    }
}

int VexoFerrixFile::BuildDirectory() {
    const std::uint32_t bankStart = UpperBankStart();
    // Needed before the walk, because entries of kind 8 look up their level in this table.
    if (const int code = BuildBatteryTable(); code != 0) return code;
    AllocateFileArray(0);

    std::uint32_t offset = kFirstFile;
    std::uint32_t count = 0;
    for (; count < kMaxFiles; ++count) {
        const std::uint8_t* entry = &header_[kDirectoryOffset + kEntrySize * count];
        DirectoryRecord& r = directory_[count];
        const std::uint16_t stored = GetU16BE(entry);
        r = {};
        // A 16-bit field cannot hold 65536, so a stored length of 0 stands for it.
        r.length = stored == 0 ? 65536u : stored;
        r.flags = entry[2];
        r.battery = entry[3];
        const std::uint8_t kind = r.flags & 0x0F;
        if (kind == kEndKind) break;
        // The top bit moves this file to the upper bank, and later files without the bit follow on
        // from there.
        if (r.flags & 0x80) {
            if (bankStart == 0) return kHeaderCorrupted;
            offset = bankStart;
        }
        r.start = offset;
        switch (kind) {
            case 6:
            case 7:
                // Kinds 6 and 7 carry just a full or not full bit; kind 8 carries a raw byte for
                // the table.
                r.batteryLevel = (r.battery & kFullBattery) ? 100.0f : 0.0f;
                break;
            case 8:
                r.batteryLevel = batteryTable_[r.battery];
                break;
            default:
                return kHeaderCorrupted;
        }
        // A file that runs past the device memory cannot have been read from it.
        if (r.length > kMemorySize - offset) return kHeaderCorrupted;
        offset += RoundUp(r.length, kFileAlignment);
        // Rounding can pass the end of memory; the limit keeps kMemorySize - offset from wrapping
        // below zero at the next entry.
        offset = std::min(offset, kMemorySize);
    }
    for (std::uint32_t i = count; i < kMaxFiles; ++i) {
        const std::uint8_t* entry = &header_[kDirectoryOffset + kEntrySize * i];
        DirectoryRecord& r = directory_[i];
        const std::uint16_t stored = GetU16BE(entry);
        r = {};
        r.length = stored == 0 ? 65536u : stored;
        r.flags = entry[2];
        r.battery = entry[3];
        r.start = offset;
        r.result = kNoSuchFile;
    }
    // offset is now the end of the last file. The header goes back to the front of the image, so
    // that a record's start indexes the image directly.
    if (AllocateData(offset) != 0) return kOutOfMemory;
    std::copy(header_.begin(), header_.end(), GetImage().begin());
    SetImageLength(offset);
    if (AllocateFileArray(count) != 0) return kOutOfMemory;
    return 0;
}

// Returns nonzero just for an index without a file. Other failures go to r.result with a return of
// 0, so ExtractAll carries on with the next file.
int VexoFerrixFile::ExtractFile(std::uint32_t index) {
    if (index >= GetFileCount()) return kNoSuchFile;
    DirectoryRecord& r = directory_[index];
    r.result = 0;
    // Drops an earlier object, so a failed extraction leaves none behind.
    SetFile(index, nullptr);

    // Only the bytes the device memory holds are the file's.
    const auto& memory = GetImage();
    const std::size_t held = std::min<std::size_t>(memory.size(), GetImageLength());
    // A file cut short by the image's end yields what is left: start 1000, length 500 and 1200
    // bytes held give 200.
    const std::size_t available =
        r.start < held ? std::min<std::size_t>(r.length, held - r.start) : 0;
    if (available <= kTypeByte) {
        r.result = kDatafileCorrupt;
        return 0;
    }
    std::unique_ptr<LoggerFile> image = MakeStoredImage(memory[r.start + kTypeByte]);
    if (!image) {
        r.result = kUnsupportedModel;
        return 0;
    }
    const auto begin = memory.begin() + static_cast<std::ptrdiff_t>(r.start);
    // ParseImage takes a mutable vector, so it gets a copy and the device image stays as it was.
    std::vector<std::uint8_t> bytes(begin, begin + static_cast<std::ptrdiff_t>(available));
    if (const int code = image->ParseImage(bytes); code != 0) {
        r.result = code;
        return 0;
    }
    // A parsed image whose length differs from the directory's is still kept, with the mismatch
    // recorded in the result.
    if (image->GetImageLength() != r.length) r.result = kInvalidFileLength;
    SetFile(index, std::move(image));
    return 0;
}

int VexoFerrixFile::ExtractAll() {
    for (std::uint32_t i = 0; i < GetFileCount(); ++i) {
        if (const int code = ExtractFile(i); code != 0) return code;
    }
    return 0;
}

}  // namespace pallix
