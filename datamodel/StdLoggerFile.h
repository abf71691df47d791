// The classic byte-protocol loggers' memory: a 256-byte header (247 bytes of
// header proper, with a conversion program) and one raw byte per sample from
// offset 247, a 0 byte marking the position the logger writes next.
#pragma once

#include "datamodel/HeaderedLoggerFile.h"
#include "datamodel/LiteLanguage.h"

namespace pallix {

class StdLoggerFile : public HeaderedLoggerFile {
  public:
    static constexpr std::uint32_t kHeaderSize = 247;
    static constexpr std::uint32_t kModelOffset = 9;
    static constexpr std::uint32_t kProgramOffset = 50;
    static constexpr std::uint32_t kProgramSize = 141;
    static constexpr std::uint32_t kChecksumOffset = 191;
    static constexpr std::uint32_t kDescriptionOffset = 206;
    static constexpr std::uint32_t kTextField = 41;

    // Where a family keeps its launch fields in header bytes 193..205.
    struct FamilyLayout {
        std::uint32_t interval;    // 16-bit encoded
        std::uint32_t flags;       // launch flags byte
        std::uint32_t launchTime;  // 32-bit seconds since the logger epoch
        std::uint32_t wrapCount;
        std::uint32_t wrapCountSize;          // 1 or 2 bytes
        std::uint32_t startDelay = kNoField;  // 24 bits of half-seconds
    };

    explicit StdLoggerFile(const FamilyLayout& layout);
    ~StdLoggerFile() override;

    // LoggerFile
    std::uint8_t GetRawSample(std::uint32_t i) const override;
    void GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const override;
    std::uint64_t GetSampleRelTime(std::uint32_t i) const override;
    float GetValue(std::uint32_t i, int channel) const override;
    void GetMinMaxRaw(std::uint32_t first, std::uint32_t last, int channel, float& min, float& max,
                      std::uint8_t& minRaw, std::uint8_t& maxRaw) const override;
    void GetMinMax(std::uint32_t first, std::uint32_t last, int channel, float& min,
                   float& max) const override;
    std::uint32_t GetSampleCount() const override;
    std::uint32_t GetSampleCapacity() const override;
    bool IsWrapEnabled() const override;
    std::string GetDescription() override;
    std::string GetModelName() override;
    std::uint32_t GetMemorySize() const override;
    // HeaderedLoggerFile
    void ComputeSkippedSamples() override;

    void SetModelName(const char* text);
    int SetConversionProgram(const std::uint8_t* program);
    void StoreChecksum() { UpdateChecksum(); }
    std::uint16_t GetChannelCount() const { return channelCount_; }
    const ChannelRecord& GetChannelInfo(int channel) const { return channels_.at(channel); }
    bool IsDescending(int channel) const;
    std::int16_t GetSampleDecimals(int channel, std::uint32_t i) const;
    std::int16_t GetDecimals(int channel, std::uint8_t raw) const;
    float ConvertRaw(int channel, std::uint8_t raw) const;
    // The value of a raw byte with its channel's decimals, "." as decimal point.
    std::string FormatRaw(int channel, std::uint8_t raw) const;
    std::uint8_t GetSamplingType() const { return header_[8] & 3; }
    std::uint8_t GetExtraPort() const { return (header_[8] >> 2) & 1; }
    bool IsConstantAlarm() const { return (header_[8] >> 5) & 1; }
    bool IsOpticalDevice() const { return (header_[8] >> 6) & 1; }
    const std::uint8_t* GetConversionProgram() const { return &header_[kProgramOffset]; }

    // Launch fields; every setter returns the getter's new value.
    bool IsTriggeredStart() const;
    bool SetTriggeredStart(bool on);
    bool SetWrapEnabled(bool on);
    // Interval in half-seconds; 32 bits since a stored 0xFF00 decodes to 65536.
    std::uint32_t GetInterval() const;
    std::uint32_t SetInterval(std::uint32_t halfSeconds);
    // The conversion channel chosen as measurement unit; 255 when none is stored.
    std::uint8_t GetUnitChoice() const;
    std::uint8_t SetUnitChoice(std::uint8_t choice);
    // 0 off; 1 largest raw reading per interval, 2 smallest, 3 average.
    std::uint8_t GetMultipleSampling() const;
    std::uint8_t SetMultipleSampling(std::uint8_t mode);
    std::uint8_t GetLaunchFlags() const { return header_[layout_.flags]; }
    std::uint8_t SetLaunchFlags(std::uint8_t flags);

    std::string SetDescription(const char* text);
    int BuildConversionTables();

  protected:
    // The standard parse, after the family has checked its type byte.
    int ParseStandard(std::vector<std::uint8_t>& bytes);
    std::uint32_t PositionOf(std::uint32_t i) const;

  private:
    FamilyLayout layout_;
    ChannelRecords channels_;
    std::uint16_t channelCount_ = 0;
};

}  // namespace pallix
