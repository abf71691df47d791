// The memory image of the tagged-format loggers (type 11): a tagged header ("VEXO", then
// tags) that points at a user area (sensor locations and notes), an optional sensor area
// and a circular data area of sample records packed bit by bit. The image reads every
// header value, finds where the samples begin and end, reads any sensor's or
// measurement's value for any sample, and prepares what a launch writes back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/LoggerFile.h"
#include "datamodel/SensorDescriptor.h"

namespace pallix {

class Tag;
class TagStream;

// The present time as tag time (seconds since 2000-01-01 00:00 UTC).
std::uint32_t TagTimeNow();
// The tag time of a local date and time, daylight time decided by the C library.
std::uint32_t MakeTagTime(int year, int month, int day, int hour, int minute, int second);

struct SensorLoc {
    std::string location;
    std::uint32_t serialNumber = 0;
    std::uint16_t channel = 0;
};

class TaggedFile : public LoggerFile {
  public:
    static constexpr std::uint16_t kType = 11;
    // What a missing reading reads as.
    static constexpr double kMissingValue = -888.888;

    TaggedFile();
    ~TaggedFile() override;

    // True when the bytes start with the magic "VEXO".
    static bool HasMagic(std::uint32_t length, const std::uint8_t* bytes);

    // LoggerFile
    void GetSampleTime(std::uint32_t i, CalTime& t, std::uint8_t& half) const override;
    std::uint32_t GetSampleCount() const override { return sampleCount_; }
    std::uint32_t GetSampleCapacity() const override { return 0; }
    CalTime GetLaunchTime() const override;
    std::uint16_t GetWrapCount() const override;
    bool IsWrapEnabled() const override;
    std::string GetDescription() override;
    std::string GetModelName() override;
    // Tagged images are read with SetImage.
    int ParseImage(std::vector<std::uint8_t>& bytes) override;
    int ParseFileImage(std::vector<std::uint8_t>& bytes) override;
    int GetOpenWarning() const override { return userAreaError_; }
    std::int32_t GetDeploymentNumber() const override { return GetDeployment(); }
    std::uint32_t GetSerialNumber() const override;
    std::uint16_t GetVersion() const override { return 0; }
    std::uint16_t GetLoggerType() const override { return kType; }
    int AllocateImage() override { return -1; }
    std::uint32_t GetMemorySize() const override;

    // Copies the bytes and reads the header, the user area, the sensors and the samples:
    // the first error of all but the user area, whose error is kept for GetOpenWarning.
    int SetImage(std::uint32_t length, const std::uint8_t* bytes);
    // Reads a header alone and gives the image a zeroed memory of the size it states,
    // the header at its start, for a readout to fill.
    int SetImageHeader(std::uint32_t length, const std::uint8_t* bytes);
    int LocateSamples();
    int ParseHeader();
    int ParseUserArea();
    std::uint32_t GetUserAreaSize() const;
    // The size of the block a launch would write with these locations and notes.
    static std::uint32_t UserAreaSizeOf(const std::vector<SensorLoc>& locations,
                                        const std::string& notes);
    // The bytes from the user area's start to the data start, which hold the block and
    // the FF FF after it; 0 when the data starts first.
    std::uint32_t GetUserAreaRoom() const;
    // By how many bytes the block with these locations and notes, and its FF FF, pass the
    // data start; 0 when they fit.
    std::uint32_t UserAreaOverrun(const std::vector<SensorLoc>& locations,
                                  const std::string& notes) const;
    // The block a launch writes at the user area's start (FF FF follows it): 0, or
    // kTagBadUserArea when it would not fit before the data area or a length cannot be
    // written.
    int BuildUserArea(std::vector<std::uint8_t>& block) const;
    int BuildSensors();
    int LoadDirectoryData();
    int StoreDirectoryData();
    int PrepareLaunch();
    Tag* GetDirectoryData() const;
    Tag* FindDirectoryTag(const Tag* after, std::uint32_t id) const;
    bool HasTag(std::uint32_t id) const;
    bool HasTagNamed(const std::string& name) const;

    std::uint16_t GetDeployment() const;
    // The number the logger gives its next deployment, as the deployment's tag holds it.
    std::uint32_t GetNextDeployment() const;
    // The deployment's own tag at the top of the header; none when it is missing or lies
    // in the directory.
    Tag* GetDeploymentTag() const;
    std::uint8_t GetStatusSupport() const;
    std::string GetTag24Text() const;
    std::string GetSerialText() const;
    std::string GetProductName() const;
    std::string GetPartNumber() const;
    std::uint16_t GetMemoryKB() const;
    std::string GetDescriptionText() const;
    void SetDescription(const std::string& text);
    std::uint16_t GetInterval() const;
    void SetInterval(std::uint16_t seconds);
    std::uint8_t GetTag263() const;
    void SetTag263(std::uint8_t value);
    std::uint8_t GetBatteryType() const;
    void SetBatteryType(std::uint8_t value);
    std::uint8_t GetTag288() const;
    void SetTag288(std::uint8_t value);
    std::uint8_t GetButtonStart() const;
    void SetButtonStart(std::uint8_t value);
    void SetWrapEnabled(bool on);
    std::uint8_t GetTag33() const;
    void SetTag33(std::uint8_t value);
    void SetWrapCount(std::uint16_t count);
    std::uint32_t GetTag14Time() const;
    void SetTag14Time(std::uint32_t t);
    std::uint32_t GetLaunchedAt() const;
    void SetLaunchedAt(std::uint32_t t);
    std::uint32_t GetFirstSampleTime() const;
    void SetFirstSampleTime(std::uint32_t t);
    std::int16_t GetLaunchTimeZone() const;
    void SetLaunchTimeZone(std::int16_t minutes);
    // The computer's bias from UTC in minutes (positive west), now and at sample 0.
    std::int16_t GetPcTimeZoneNow() const;
    std::int16_t GetPcTimeZoneAtStart() const;
    std::uint32_t GetUserAreaStart() const;
    std::uint32_t GetUserAreaEnd() const;
    void SetUserAreaEnd(std::uint32_t offset);
    std::uint32_t GetDataStart() const;
    // The bit of the data start's byte the records begin at: the fourth byte of a
    // four-byte data start, else 0.
    std::uint32_t GetDataStartBit() const;
    std::uint32_t GetTag17() const;
    void SetTag17(std::uint32_t value);
    const std::vector<std::uint8_t>& GetImageData() const { return GetImage(); }

    // The offsets the samples' times are shown with: the launch zone's, in minutes east of
    // UTC, and the computer's bias at sample 0. The series selection changes both.
    std::int16_t GetTimeOffsetMinutes() const { return launchTimeZone_; }
    std::int16_t GetLocalBiasMinutes() const { return localBias_; }
    bool GetTimeOffsets(std::int16_t& zone, std::int16_t& bias, CalTime& point0) const override;
    void SetTimeOffsets(std::int16_t launchZoneMinutes, std::int16_t localBiasMinutes) override;

    CalTime GetSampleLocalTime(std::uint32_t i) const;
    CalTime GetSampleUtcTime(std::uint32_t i) const;
    double GetSensorValue(std::uint32_t i, int sensor) const;
    std::uint32_t GetSensorRaw(std::uint32_t i, int sensor) const;
    std::int64_t GetSampleOffset(std::uint32_t i) const;
    void GetMeasurementMinMax(std::uint32_t first, std::uint32_t last, int m, double& minimum,
                              double& maximum) const;
    bool IsMissingRaw(std::uint32_t raw, std::uint32_t width) const;
    std::string GetMeasurementLocation(int m) const;
    int GetMeasurementCount() const;
    std::string GetMeasurementName(int m) const;
    std::string GetMeasurementUnit(int m) const;
    std::string GetMeasurementSerialText(int m) const;
    double GetMeasurementValue(std::uint32_t i, int m) const;
    // The transfer function of a one-input measurement applied to one raw reading of its
    // sensor: 0, or the conversion's code.
    int ConvertMeasurementRaw(int m, std::uint32_t raw, double& value) const;
    const LXLite* GetSensorItems() const { return sensors_.data(); }
    int GetSensorCount() const { return static_cast<int>(sensors_.size()); }
    const LXAuxList& GetMeasurements() const { return measurements_; }

    const TagStream* GetHeader() const { return header_.get(); }
    const TagStream* GetUserArea() const { return userArea_.get(); }

    const SensorLoc* FindSensorLoc(std::uint32_t serial, std::uint16_t channel) const;
    void SetSensorLoc(std::uint32_t serial, std::uint16_t channel, const std::string& text);
    void ClearSensorLocs() { locations_.clear(); }
    const std::vector<SensorLoc>& GetSensorLocs() const { return locations_; }
    const std::string& GetUserNotes() const { return notes_; }
    void SetUserNotes(const std::string& text) { notes_ = text; }

  private:
    // The sensors of the header's tags and of the sensor area, in order: the first error.
    int ReadHeaderSensors();
    int ReadAreaSensors();
    int AddSensor(const Tag& tag, const Tag* highLow);
    Tag* FindDeep(std::uint32_t id) const;
    std::uint32_t GetBits(std::uint32_t width, std::uint64_t bit) const;
    bool AllOnesAt(std::uint64_t bit, std::uint32_t width) const;

    std::unique_ptr<TagStream> header_;
    std::unique_ptr<TagStream> userArea_;
    std::unique_ptr<TagStream> sensorArea_;
    std::vector<SensorLoc> locations_;
    std::string notes_;
    std::vector<LXLite> sensors_;
    LXAuxList measurements_;
    int userAreaError_ = 0;

    std::int16_t launchTimeZone_ = 0;
    std::int16_t localBias_ = 0;
    // The sample layout, in bits of the image.
    std::uint64_t startBit_ = 0;
    std::uint64_t endBit_ = 0;
    // Where the readable bits end: the image may stop before the memory does.
    std::uint64_t readableEndBit_ = 0;
    std::uint64_t endPatternBit_ = 0;
    std::uint64_t oldestBit_ = 0;
    std::uint32_t patternWidth_ = 0;
    std::uint64_t recordWidth_ = 0;
    std::uint32_t sampleCount_ = 0;
    std::uint32_t wrapCount_ = 0;
    std::uint32_t interval_ = 0;
    // Records written since the launch before the oldest one kept.
    std::uint64_t firstRecordIndex_ = 0;
    CalTime firstSampleTime_ = 0;
};

}  // namespace pallix
