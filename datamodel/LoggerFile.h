// Base of every logger memory image: the raw bytes exactly as the logger holds
// them, the count of bytes that are logger memory, and the time base that turns
// the logger's clock readings into calendar time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/DeviceError.h"

namespace pallix {

// A duration in half-second ticks, broken down.
struct DurationRecord {
    std::uint16_t half = 0;
    std::uint16_t seconds = 0;
    std::uint16_t minutes = 0;
    std::uint16_t hours = 0;
    std::uint16_t days = 0;
    bool operator==(const DurationRecord&) const = default;
};

class LoggerFile {
  public:
    LoggerFile();
    virtual ~LoggerFile();
    LoggerFile(const LoggerFile&) = delete;
    LoggerFile& operator=(const LoggerFile&) = delete;

    virtual std::uint8_t GetRawSample(std::uint32_t i) const;
    // Calendar time of sample i; half is 1 when it falls on a half second (t truncated).
    virtual void GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const;
    // Half-second ticks since the launch.
    virtual std::uint64_t GetSampleRelTime(std::uint32_t i) const;
    virtual float GetValue(std::uint32_t i, int channel) const;
    virtual void GetMinMaxRaw(std::uint32_t first, std::uint32_t last, int channel, float& min,
                              float& max, std::uint8_t& minRaw, std::uint8_t& maxRaw) const;
    virtual void GetMinMax(std::uint32_t first, std::uint32_t last, int channel, float& min,
                           float& max) const;
    virtual std::uint32_t GetSampleCount() const;
    virtual std::uint32_t GetSampleCapacity() const;
    // Position of the end marker, 0 when none was found.
    virtual std::uint32_t GetWrapIndex() const;
    virtual CalTime GetLaunchTime() const;
    virtual std::uint16_t GetWrapCount() const;
    virtual bool IsWrapEnabled() const;
    virtual std::string GetDescription();
    virtual std::string GetModelName();
    // The count of launches a family keeps in its header; -1 for a family that keeps none.
    virtual std::int32_t GetDeploymentNumber() const;

    // Checks a raw image from a logger or a data file. On success returns 0 and
    // takes the bytes (the vector is left empty); on failure returns a result code
    // and leaves the bytes with the caller.
    virtual int ParseImage(std::vector<std::uint8_t>& bytes) = 0;
    // The same for the bytes of a data file, which most families keep as their memory;
    // a family whose files are read another way overrides it.
    virtual int ParseFileImage(std::vector<std::uint8_t>& bytes) { return ParseImage(bytes); }
    // The offsets a family's sample times are shown with, which the user may choose: the
    // launch zone's in minutes east of UTC and the computer's bias (minutes west) at the
    // first sample, with that sample's UTC time; false for a family that shows its times
    // as they are.
    virtual bool GetTimeOffsets(std::int16_t& zone, std::int16_t& bias, CalTime& point0) const {
        return false;
    }
    virtual void SetTimeOffsets(std::int16_t zone, std::int16_t bias) {}
    // A code the user is told of after the file opened all the same; 0 when none.
    virtual int GetOpenWarning() const { return 0; }
    virtual std::uint32_t GetSerialNumber() const = 0;
    virtual std::uint16_t GetVersion() const = 0;
    virtual std::uint16_t GetLoggerType() const = 0;

    CalTime InitTimeBase();
    CalTime AdjustTimeBase(CalTime t);
    CalTime GetTimeBase() const { return timeBase_; }
    // Gives the image a zeroed buffer of the logger's memory size for a link to fill.
    virtual int AllocateImage();
    virtual std::uint32_t GetMemorySize() const = 0;
    std::uint32_t GetImageLength() const { return imageLength_; }
    void SetImageLength(std::uint32_t length);

    bool HasImage() const { return !buffer_.empty(); }
    const std::vector<std::uint8_t>& GetImage() const { return buffer_; }
    std::vector<std::uint8_t>& GetImage() { return buffer_; }

    static std::uint32_t EncodeDuration(const DurationRecord& r);
    static DurationRecord DecodeDuration(std::uint32_t code);
    // Type (byte 7) and version (byte 5) of a raw header; false when it is too short.
    static bool GetHeaderTypeAndVersion(const std::uint8_t* raw, std::size_t length,
                                        std::uint16_t& type, std::uint16_t& version);

  protected:
    // Every logger header opens with its serial number, version and type code.
    static std::uint32_t SerialNumberIn(const std::uint8_t* header) { return GetU32BE(header); }
    static std::uint16_t VersionIn(const std::uint8_t* header) { return GetU16BE(header + 4); }
    static std::uint16_t LoggerTypeIn(const std::uint8_t* header) { return GetU16BE(header + 6); }
    // The time of sample i of a family that logs every interval half-seconds, the skipped
    // samples counted: whole seconds in t, a half second left over in half.
    void SampleTimeAtInterval(std::uint64_t interval, std::uint32_t i, std::uint32_t skipped,
                              CalTime& t, std::uint8_t& half) const;
    // Looks for the end marker from first to end of bytes, copying what lies below
    // headerSize into header on the way; an unwrapped memory stops at the first marker.
    // 0 with the marker's position (0: none) in marker, or kMultipleNulls.
    static int FindEndMarker(const std::vector<std::uint8_t>& bytes, std::uint32_t first,
                             std::uint32_t end, bool wrapped, std::uint8_t* header,
                             std::uint32_t headerSize,
                             const std::function<bool(std::uint32_t, std::uint8_t)>& isMarker,
                             std::uint32_t& marker);
    // The last byte of the image from its marker; kDatafileCorrupt when there is none and
    // the memory cannot do without one: a wrapped memory has no place to start, and a
    // short unwrapped one has lost its tail.
    static int LastByteFromMarker(std::uint32_t marker, bool wrapped, std::uint32_t size,
                                  std::uint32_t memorySize, std::uint32_t& last);
    void TakeImage(std::vector<std::uint8_t>& bytes) { buffer_.swap(bytes), bytes.clear(); }
    void ReleaseImage() { std::vector<std::uint8_t>().swap(buffer_); }
    void SetTimeBase(CalTime t) { timeBase_ = t; }
    // The daylight state at the launch decides the time base. The launch instant is
    // taken from the standard epoch plus the stored seconds, so the result does not
    // depend on the day the image is read.
    void SetTimeBaseForLaunch() {
        SetTimeBase(GetStandardLoggerEpoch());
        AdjustTimeBase(GetLaunchTime());
    }

  private:
    std::vector<std::uint8_t> buffer_;
    CalTime timeBase_ = 0;
    std::uint32_t imageLength_ = 0;
};

}  // namespace pallix
