// The multichannel loggers' sensor table: which sensor sits on each channel, which
// sensors a port may take instead, and the measurements that follow from them, each
// ready for its transfer function. Built from a compact byte description (the
// logger's own, or one carried by the system) combined with the built-in tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "datamodel/TransferFunctions.h"

namespace pallix {

// What the caller knows of one channel before the parse.
struct SensorChannelInput {
    bool available = false;
    bool logged = false;
    bool selectable = false;
    // A reference: 0x80 + n names built-in sensor n, a byte n below 0x80 own sensor n.
    std::uint16_t sensorCode = 0;
};

class SensorTable {
  public:
    static constexpr int kParserVersion = 3;
    // Result of a description that breaks its structure, and of one that needs a
    // newer parser.
    static constexpr int kDescriptionError = 28;
    static constexpr int kNeedsNewerParser = 29;
    static constexpr unsigned kBuiltInDescriptionCount = 8;
    static constexpr unsigned kBatteryDescription = 2;
    // Counts of the built-in items; a description's own items are numbered after them.
    static constexpr unsigned kBuiltInChoiceGroups = 2;
    static constexpr unsigned kBuiltInSensors = 22;
    static constexpr unsigned kBuiltInSensorNames = 26;
    static constexpr unsigned kBuiltInPartNumbers = 19;
    static constexpr unsigned kBuiltInMeasGroups = 2;
    static constexpr unsigned kBuiltInMeasDefs = 23;
    static constexpr unsigned kBuiltInMeasNames = 13;
    static constexpr unsigned kBuiltInUnits = 10;

    struct Sensor {
        std::uint16_t type = 0;
        std::string name;
        std::string partNumber;
        std::vector<std::uint8_t> params;
    };

    struct Measurement {
        std::vector<int> inputChannels;
        std::string name;
        std::string units;
        unsigned function = 0;
        TransferFunctionInfo info;
        std::vector<std::uint8_t> params;
    };

    SensorTable();

    // 0, kDescriptionError or kNeedsNewerParser. Reads nothing past the description's
    // bytes. On failure the table is left empty.
    int Parse(std::span<const std::uint8_t> description,
              std::span<const SensorChannelInput> channels, int requiredVersion);
    int ParseBuiltIn(unsigned index, std::span<const SensorChannelInput> channels,
                     int requiredVersion);

    // Bytes of the description the last successful parse used.
    std::size_t GetBytesUsed() const { return bytesUsed_; }
    int GetChannelCount() const { return static_cast<int>(channels_.size()); }

    // 1 when the channel has no choice, else its group's member count.
    int GetChoiceCount(int channel) const;
    // Position of the channel's sensor within its group, or 0.
    int GetChoiceIndex(int channel) const;
    // The code to store for choice k (the group's first member when k is out of range).
    std::uint16_t GetChoiceCode(int channel, int k) const;
    std::string GetChoiceName(int channel, int k) const;
    std::string GetChoicePartNumber(int channel, int k) const;
    // The sensor a channel resolved to; null for a channel the table does not have.
    const Sensor* GetChannelSensor(int channel) const;

    int GetMeasurementCount() const { return static_cast<int>(measurements_.size()); }
    std::string GetMeasurementName(int m) const;
    std::string GetMeasurementUnits(int m) const;
    bool MeasurementUsesChannel(int m, int c) const;
    bool IsMeasurementAvailable(int m) const;
    bool IsMeasurementSelected(int m) const;
    // Null for an index outside the list.
    const Measurement* GetMeasurement(int m) const;

    // Runs measurement m's transfer function on one input value per input channel:
    // 0 with the value, or kDescriptionError (also for an unknown measurement).
    int Evaluate(int m, std::span<const std::uint16_t> inputs, float& value) const;

  private:
    struct Channel {
        bool hasChoice = false;
        unsigned reference = 0;  // a choice group or a sensor, in the combined numbering
        unsigned sensor = 0;     // the sensor it resolved to
        SensorChannelInput input;
    };

    void Clear();
    const std::vector<unsigned>* GroupOf(int channel) const;
    unsigned ChoiceSensor(int channel, int k) const;

    std::size_t bytesUsed_ = 0;
    unsigned selector_ = 0;
    std::vector<Channel> channels_;
    std::vector<std::vector<unsigned>> groups_;  // choice groups, built-in then own
    std::vector<Sensor> sensors_;                // built-in then own
    std::vector<Measurement> measurements_;
};

}  // namespace pallix
