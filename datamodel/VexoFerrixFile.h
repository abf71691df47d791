// Image of the Vexo Ferrix transfer device (type codes 9 and 10): its 512-byte header
// with a directory of up to 120 stored logger files, the device memory read after it,
// the logger images extracted from that memory, the battery conversion table and the
// launch values the device reports.
#pragma once

#include <array>

#include "datamodel/FerrixFile.h"

namespace pallix {

class VexoFerrixFile : public FerrixFile {
  public:
    static constexpr std::uint32_t kHeaderSize = 512;
    static constexpr std::uint32_t kModelOffset = 14;
    static constexpr std::uint32_t kModelSize = 18;
    static constexpr std::uint32_t kDirectoryOffset = 32;
    static constexpr std::uint32_t kEntrySize = 4;
    static constexpr std::uint32_t kMaxFiles = 120;
    static constexpr std::uint32_t kMemorySize = 479232;
    static constexpr std::uint32_t kFileAlignment = 256;
    static constexpr std::uint8_t kEndKind = 15;
    static constexpr std::uint32_t kLaunchValueCount = 16;
    // Where a file flagged for the upper memory bank starts, by device type.
    static constexpr std::uint32_t kUpperBankType9 = 0x6D000;
    static constexpr std::uint32_t kUpperBankType10 = 0x65000;

    // What the directory says of one stored file, and what its extraction gave.
    struct DirectoryRecord {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        std::uint8_t flags = 0;
        std::uint8_t battery = 0;
        float batteryLevel = 0.0f;
        int result = 0;
    };

    VexoFerrixFile();
    ~VexoFerrixFile() override;

    // LoggerFile
    std::string GetModelName() override;
    std::uint32_t GetSerialNumber() const override;
    std::uint16_t GetVersion() const override;
    std::uint16_t GetLoggerType() const override;
    std::uint32_t GetMemorySize() const override { return kMemorySize; }

    // The device header as the link reads it; BuildDirectory reads the directory here.
    std::array<std::uint8_t, kHeaderSize>& GetHeader() { return header_; }
    const std::array<std::uint8_t, kHeaderSize>& GetHeader() const { return header_; }

    int GetFileResult(std::uint32_t index) const;
    // Start of stored file i in the device memory; the image length for the index
    // past the last file and beyond.
    std::uint32_t GetFileOffset(std::uint32_t index) const;
    std::uint8_t GetBatteryLevel() const { return batteryLevel_; }
    void SetBatteryLevel(std::uint8_t percent) { batteryLevel_ = percent; }
    std::uint16_t GetDeviceWord() const;
    std::uint32_t GetDeviceLong() const;
    std::uint32_t GetFileLength(std::uint32_t index) const;
    std::uint8_t GetFileFlags(std::uint32_t index) const;
    bool IsInUpperBank(std::uint32_t index) const { return GetFileFlags(index) & 0x80; }
    bool GetFileFlag6(std::uint32_t index) const { return GetFileFlags(index) & 0x40; }
    bool GetFileFlag4(std::uint32_t index) const { return GetFileFlags(index) & 0x10; }
    bool GetFileFlag5(std::uint32_t index) const { return GetFileFlags(index) & 0x20; }
    // 6 state logger, 7 event logger, 8 multichannel logger.
    std::uint8_t GetFileKind(std::uint32_t index) const { return GetFileFlags(index) & 0x0F; }
    std::uint8_t GetFileBatteryByte(std::uint32_t index) const;
    float GetFileBatteryLevel(std::uint32_t index) const;
    const DirectoryRecord* GetDirectoryRecord(std::uint32_t index) const;

    // 24-bit values the device reports and a launch sends back; 0 past index 15.
    std::uint32_t GetLaunchValue(std::uint32_t index) const;
    void SetLaunchValue(std::uint32_t index, std::uint32_t value);
    std::uint8_t GetBatteryAlarm() const { return batteryAlarm_; }
    void SetBatteryAlarm(std::uint8_t raw) { batteryAlarm_ = raw; }
    float GetBatteryAlarmLevel() const { return GetBatteryTableLevel(batteryAlarm_); }
    // The first raw byte whose level exceeds the given one (255 when none does).
    void SetBatteryAlarmLevel(float level);
    float GetBatteryTableLevel(std::uint8_t raw) const { return batteryTable_[raw]; }

    // The battery level of every raw byte through the built-in battery description:
    // 0 or the sensor table's code.
    int BuildBatteryTable();
    // Reads the directory from the header: 0, a battery-table code, or 27 for a kind
    // outside 6-8 or a file that passes the end of the device memory. Sizes the image
    // buffer to the end of the last file, with the header in its first 512 bytes.
    int BuildDirectory();
    // Rebuilds stored file i from the device memory as the image of its logger: 0, or
    // kNoSuchFile. What the file's own parse gave is kept as the file's result.
    int ExtractFile(std::uint32_t index);
    // Every stored file, stopping at the first that is not 0.
    int ExtractAll();

  private:
    std::uint32_t UpperBankStart() const;

    std::array<std::uint8_t, kHeaderSize> header_{};
    std::array<DirectoryRecord, kMaxFiles> directory_{};
    std::array<float, 256> batteryTable_{};
    std::array<std::uint32_t, kLaunchValueCount> launchValues_{};
    std::uint8_t batteryAlarm_ = 0;
    std::uint8_t batteryLevel_ = 0;
};

}  // namespace pallix
