// Base of the images that keep a copy of their logger's first 256 bytes: the header
// with its byte sum and launch fields at the family's offsets, and the state of a
// memory that may have wrapped round its end marker.
#pragma once

#include <array>
#include <functional>

#include "datamodel/LoggerFile.h"

namespace pallix {

class HeaderedLoggerFile : public LoggerFile {
  public:
    static constexpr std::uint32_t kHeaderCopySize = 256;
    // No header opens with one of these fields, so offset 0 stands for a family without it.
    static constexpr std::uint32_t kNoField = 0;

    // Where a family keeps the fields read alike in every header.
    struct HeaderLayout {
        std::uint32_t checksum;    // 16-bit sum of the bytes before it
        std::uint32_t launchTime;  // 32-bit seconds since the logger epoch
        std::uint32_t wrapCount;
        std::uint32_t wrapCountSize = 2;      // 1 or 2 bytes
        std::uint32_t deployment = kNoField;  // 16-bit count of launches
        std::uint32_t startDelay = kNoField;  // 24 bits of half-seconds ...
        bool startDelayComplemented = false;  // ... or their complement
        std::uint32_t statusByte = kNoField;
    };

    ~HeaderedLoggerFile() override;

    // LoggerFile
    std::uint32_t GetWrapIndex() const override { return wrapIndex_; }
    CalTime GetLaunchTime() const override;
    std::uint16_t GetWrapCount() const override;
    std::int32_t GetDeploymentNumber() const override;
    std::uint32_t GetSerialNumber() const override { return SerialNumberIn(header_.data()); }
    std::uint16_t GetVersion() const override { return VersionIn(header_.data()); }
    std::uint16_t GetLoggerType() const override { return LoggerTypeIn(header_.data()); }

    std::uint8_t GetInstrumentFlags() const { return header_[8]; }
    std::uint16_t GetStoredChecksum() const { return GetU16BE(&header_[layout_.checksum]); }
    std::uint32_t ComputeChecksum() const;
    void UpdateChecksum();
    std::uint32_t GetRawLaunchTime() const { return GetU32BE(&header_[layout_.launchTime]); }
    CalTime SetLaunchTime(CalTime t);
    std::uint16_t SetWrapCount(std::uint16_t count);

    bool IsWrapped() const { return wrapped_; }
    void SetWrapIndex(std::uint32_t position) { wrapIndex_ = position; }
    // Samples the wrapped memory has overwritten since the launch.
    virtual void ComputeSkippedSamples() = 0;
    std::uint64_t GetSkippedSamples() const { return skipped_; }
    // Fills the launch fields for a start seconds from now.
    void PrepareLaunch(std::int16_t seconds) { PrepareLaunchAt(seconds, platform::TimeNow()); }
    virtual void PrepareLaunchAt(std::int16_t seconds, CalTime now) = 0;

    const std::uint8_t* GetHeader() const { return header_.data(); }
    std::uint8_t* GetHeader() { return header_.data(); }

  protected:
    explicit HeaderedLoggerFile(const HeaderLayout& layout);

    // The fields not every family has; a family that has one makes it public.
    std::uint16_t GetDeployment() const { return GetU16BE(&header_[layout_.deployment]); }
    std::uint32_t GetStartDelay() const;
    std::uint32_t SetStartDelay(std::uint32_t halfSeconds);
    std::uint8_t GetStatusByte() const { return header_[layout_.statusByte]; }
    void SetStatusByte(std::uint8_t value) { header_[layout_.statusByte] = value; }

    // A text field of size bytes read up to its first 0; a field without one loses its
    // last byte to the terminator the logger would have written.
    std::string GetTextField(std::uint32_t offset, std::uint32_t size) const;
    // Copies at most the field's bytes, zero-padded; a text that fills the field loses
    // its last character to the terminator.
    void PutTextField(std::uint32_t offset, std::uint32_t size, const char* text);

    // The byte count of a raw image as a parse measures it.
    static std::uint32_t HeldSize(const std::vector<std::uint8_t>& bytes);
    // Copies the header proper from a raw image that holds it: 0, or kHeaderChecksum when
    // its byte sum is not the one stored.
    int TakeHeader(const std::vector<std::uint8_t>& bytes, std::uint32_t headerSize);
    // The wrap state, the memory's size and capacity and the time base, from the header.
    void ReadMemoryLayout();
    // Finds the end marker from first on, filling the rest of the header copy on the way,
    // then takes the bytes up to the memory's last and counts the skipped samples: 0, or
    // a parse result code with the bytes left to the caller.
    int TakeMemory(std::vector<std::uint8_t>& bytes, std::uint32_t first,
                   const std::function<bool(std::uint32_t, std::uint8_t)>& isMarker);
    // Hands the bytes back to the caller of a parse that refused them after taking them.
    void GiveBackImage(std::vector<std::uint8_t>& bytes);

    std::array<std::uint8_t, kHeaderCopySize> header_{};
    std::uint32_t wrapIndex_ = 0;
    std::uint32_t memorySize_ = 0;
    std::uint32_t capacity_ = 0;
    bool wrapped_ = false;
    std::uint64_t skipped_ = 0;

  private:
    HeaderLayout layout_;
};

}  // namespace pallix
