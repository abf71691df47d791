// Image of the four-port multichannel logger (type code 8): a 244-byte header that
// carries a sensor description instead of a conversion program, then one byte per
// logged port and sample. Values are computed on demand through the sensor table.
#pragma once

#include <array>
#include <memory>

#include "datamodel/HeaderedLoggerFile.h"
#include "datamodel/SensorTable.h"

namespace pallix {

class VexoPlusFile : public HeaderedLoggerFile {
  public:
    static constexpr std::uint16_t kType = 8;
    static constexpr std::uint32_t kHeaderSize = 244;
    static constexpr std::uint32_t kModelOffset = 9;
    static constexpr std::uint32_t kSelectSensorOffset = 50;
    static constexpr std::uint32_t kSensorDescriptionOffset = 51;
    static constexpr std::uint32_t kSensorDescriptionSize = 131;
    static constexpr std::uint32_t kChecksumOffset = 182;
    static constexpr std::uint32_t kDeploymentOffset = 184;
    static constexpr std::uint32_t kLaunchTimeOffset = 186;
    static constexpr std::uint32_t kStartDelayOffset = 190;
    static constexpr std::uint32_t kEnabledOptionsOffset = 193;
    static constexpr std::uint32_t kIntervalOffset = 194;
    static constexpr std::uint32_t kStatusByteOffset = 196;
    static constexpr std::uint32_t kSensorCodeOffset = 197;
    static constexpr std::uint32_t kDescriptionOffset = 201;
    static constexpr std::uint32_t kWrapCountOffset = 242;

    static constexpr int kPortCount = 4;
    static constexpr int kChannelSlots = 5;
    static constexpr int kInternalChannel = 4;
    // The code handed to the sensor table for the internal (battery) channel.
    static constexpr std::uint16_t kInternalSensorCode = 0x84;
    // What GetEnabledChannelIndex and GetPresentPortByIndex give for no slot.
    static constexpr int kNoSlot = 6;
    static constexpr std::uint8_t kWrapFlag = 0x80;

    // One raw byte per channel slot: the four ports and the internal channel.
    using SlotBytes = std::array<std::uint8_t, kChannelSlots>;

    VexoPlusFile();
    ~VexoPlusFile() override;

    // LoggerFile
    void GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const override;
    std::uint64_t GetSampleRelTime(std::uint32_t i) const override;
    // The channel is a measurement index of the sensor table. A reading whose
    // transfer function refuses its parameters is missing: NaN.
    float GetValue(std::uint32_t i, int measurement) const override;
    void GetMinMaxRaw(std::uint32_t first, std::uint32_t last, int measurement, float& min,
                      float& max, std::uint8_t& minRaw, std::uint8_t& maxRaw) const override;
    void GetMinMax(std::uint32_t first, std::uint32_t last, int measurement, float& min,
                   float& max) const override;
    std::uint32_t GetSampleCount() const override;
    std::uint32_t GetSampleCapacity() const override;
    bool IsWrapEnabled() const override;
    std::string GetDescription() override;
    std::string GetModelName() override;
    int ParseImage(std::vector<std::uint8_t>& bytes) override;
    std::uint32_t GetMemorySize() const override;
    // HeaderedLoggerFile
    void ComputeSkippedSamples() override;
    void PrepareLaunchAt(std::int16_t seconds, CalTime now) override;

    int GetChannelSlotCount() const { return kChannelSlots; }
    int GetPresentPortCount() const;
    // Bytes per sample record: one per logged port.
    int GetRecordLength() const;
    std::uint32_t GetCapacityFor(int recordLength) const;
    // The measurement evaluated on raw bytes the caller supplies (a live reading).
    float ConvertInputs(int measurement, const SlotBytes& inputs) const;
    // The same written with "%g"; empty for a missing reading.
    std::string FormatInputs(int measurement, const SlotBytes& inputs) const;
    bool IsPortPresent(int port) const;
    std::uint8_t GetSelectSensorFlags() const { return header_[kSelectSensorOffset]; }
    bool HasSensorChoice(int port) const;
    std::span<const std::uint8_t> GetSensorDescription() const {
        return {&header_[kSensorDescriptionOffset], kSensorDescriptionSize};
    }
    using HeaderedLoggerFile::GetDeployment;
    // Start delay in half-seconds; the logger stores its complement in 24 bits.
    using HeaderedLoggerFile::GetStartDelay;
    using HeaderedLoggerFile::SetStartDelay;
    std::uint8_t GetEnabledOptions() const { return header_[kEnabledOptionsOffset]; }
    void SetEnabledOptions(std::uint8_t flags) { header_[kEnabledOptionsOffset] = flags; }
    bool IsPortLogged(int port) const;
    // Sets or clears the port's bit and rebuilds the sensor table: the bit, or the
    // table's error code (28, 29) when the rebuild fails.
    int SetPortLogged(int port, bool logged);
    bool SetWrapEnabled(bool on);
    // Interval in half-seconds; the logger stores it negated.
    std::uint16_t GetInterval() const;
    std::uint16_t SetInterval(std::uint16_t halfSeconds);
    using HeaderedLoggerFile::GetStatusByte;
    using HeaderedLoggerFile::SetStatusByte;
    std::string SetDescription(const char* text);
    // Rebuilds the sensor table and the cached sizes: 0, 28 or 29.
    int BuildTables();

    // Copies the working header's bytes 0-243 into the image, so a data file saved
    // afterwards carries the sensor choices made here. The sample area is left alone.
    void WriteHeaderBack();

    // Sensor choices per port, through the sensor table.
    std::uint8_t GetSensorCode(int port) const;
    int GetChannelChoice(int port) const;
    // Stores the code of choice k and rebuilds the table: GetChannelChoice, 0 for a
    // port without a choice, or the table's error code when the rebuild fails.
    int SetChannelChoice(int port, int k);
    int GetChannelChoiceCount(int port) const;
    std::string GetChannelChoiceName(int port, int k) const;
    // The sensor's second text, its part number.
    std::string GetChannelChoiceUnits(int port, int k) const;
    bool IsChannelAvailable(int port) const { return IsPortPresent(port); }
    bool IsChannelEnabled(int port) const { return IsPortLogged(port); }
    bool IsChannelSelectable(int port) const { return HasSensorChoice(port); }

    int GetMeasurementCount() const;
    std::string GetMeasurementName(int m) const;
    std::string GetMeasurementUnits(int m) const;
    bool MeasurementUsesChannel(int m, int c) const;
    bool IsMeasurementAvailable(int m) const;
    bool IsMeasurementSelected(int m) const;

    // Over channel slots 0-4, present meaning bit j of byte 8: the present slots below
    // c, less 1 when c is not present itself; kNoSlot for c of 5 or more.
    int GetEnabledChannelIndex(int c) const;
    // The slot of the k-th present slot, or kNoSlot.
    int GetPresentPortByIndex(int k) const;

    // False after a failed rebuild; the measurement operations then report nothing.
    bool HasSensorTable() const { return table_ != nullptr; }
    const SensorTable* GetSensorTable() const { return table_.get(); }
    // Sample i's record spread over the five slots (0 for slots not logged).
    SlotBytes GetSlotBytes(std::uint32_t i) const;

  private:
    int RebuildSensorTable();
    std::uint32_t DataStart() const;
    std::uint32_t RecordPosition(std::uint32_t i) const;
    float Evaluate(int measurement, const SlotBytes& slots) const;

    std::uint32_t dataStart_ = kHeaderSize;
    std::unique_ptr<SensorTable> table_;
};

}  // namespace pallix
