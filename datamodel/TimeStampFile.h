// Memory of the state and event loggers: a 160-byte header, then one 4-byte record
// per input change or event, each a time in half-second ticks since the launch and
// a state bit. A record whose top bit is clear marks the position written next.
#pragma once

#include "datamodel/HeaderedLoggerFile.h"

namespace pallix {

class TimeStampFile : public HeaderedLoggerFile {
  public:
    static constexpr std::uint16_t kStateType = 6;
    static constexpr std::uint16_t kEventType = 7;
    static constexpr std::uint32_t kHeaderSize = 160;
    static constexpr std::uint32_t kRecordSize = 4;
    static constexpr std::uint32_t kModelOffset = 9;
    static constexpr std::uint32_t kChecksumOffset = 50;
    static constexpr std::uint32_t kDeploymentOffset = 52;
    static constexpr std::uint32_t kLaunchTimeOffset = 54;
    static constexpr std::uint32_t kStartDelayOffset = 58;
    static constexpr std::uint32_t kStatusFlagsOffset = 61;
    static constexpr std::uint32_t kLockoutOffset = 62;
    static constexpr std::uint32_t kWrapCountOffset = 64;
    static constexpr std::uint32_t kStatusByteOffset = 66;
    static constexpr std::uint32_t kDescriptionOffset = 67;
    static constexpr std::uint32_t kEventValueOffset = 149;

    static constexpr std::uint8_t kWrapFlag = 0x80;
    static constexpr std::uint8_t kStealthFlag = 0x40;
    static constexpr std::uint32_t kRecordPresent = 0x80000000u;
    static constexpr std::uint32_t kRecordState = 0x40000000u;
    static constexpr std::uint32_t kRecordTicks = 0x1FFFFFFFu;

    ~TimeStampFile() override;

    // LoggerFile
    void GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const override;
    std::uint64_t GetSampleRelTime(std::uint32_t i) const override;
    std::uint32_t GetSampleCount() const override;
    std::uint32_t GetSampleCapacity() const override;
    bool IsWrapEnabled() const override;
    std::string GetDescription() override;
    std::string GetModelName() override;
    // Accepts either time-stamp type; the owner picks the family by the type byte.
    int ParseImage(std::vector<std::uint8_t>& bytes) override;
    std::uint32_t GetMemorySize() const override;
    // HeaderedLoggerFile
    void ComputeSkippedSamples() override;
    void PrepareLaunchAt(std::int16_t seconds, CalTime now) override;

    using HeaderedLoggerFile::GetDeployment;
    // Start delay in half-seconds; the logger stores its complement in 24 bits.
    using HeaderedLoggerFile::GetStartDelay;
    using HeaderedLoggerFile::SetStartDelay;
    std::uint8_t GetStatusFlags() const { return header_[kStatusFlagsOffset]; }
    void SetStatusFlags(std::uint8_t flags) { header_[kStatusFlagsOffset] = flags; }
    bool IsStealthMode() const { return GetStatusFlags() & kStealthFlag; }
    bool SetStealthMode(bool on);
    bool SetWrapEnabled(bool on);
    using HeaderedLoggerFile::GetStatusByte;
    using HeaderedLoggerFile::SetStatusByte;
    std::string SetDescription(const char* text);
    int BuildTables();

    // The 32-bit record of sample i, oldest first; 0 outside the image.
    std::uint32_t GetRecord(std::uint32_t i) const;
    float GetStateBit(std::uint32_t i) const { return GetStateFlag(i) ? 1.0f : 0.0f; }
    int GetStateFlag(std::uint32_t i) const { return (GetRecord(i) & kRecordState) ? 1 : 0; }
    // Events counted up to and including sample i, times the amount one event
    // stands for. The first record and a closing record without the state bit
    // mark the log's ends rather than events.
    double GetCumulativeCount(std::uint32_t i) const;

  protected:
    TimeStampFile();

    // Forces the terminator, then reads the text up to it.
    std::string TextAt(std::uint32_t offset, std::uint32_t terminator);
    // Stores at most maxChars characters; a text that long is terminated after them.
    void PutTextAt(std::uint32_t offset, std::uint32_t maxChars, const char* text);
    float GetStoredEventValue() const { return GetFloatBE(&header_[kEventValueOffset]); }

  private:
    std::uint32_t PositionOf(std::uint32_t i) const;
    bool InTimeOrder() const;
};

}  // namespace pallix
