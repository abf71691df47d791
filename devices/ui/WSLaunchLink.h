// What the tagged logger's launch dialog asks of the logger while it is open: the battery,
// which bus addresses hold a sensor, what each sensor is and what it reads. The product
// talks through the packet link; tests answer from a script. One tick's conversation runs
// on a worker thread, so nothing here touches a window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "datamodel/SensorDescriptor.h"

namespace pallix {

class TaggedFile;

class WSLaunchLink {
  public:
    virtual ~WSLaunchLink() = default;

    // The image moves to the dialog while it is open and back when it ends.
    virtual std::unique_ptr<TaggedFile> TakeImage() = 0;
    virtual void SetImage(std::unique_ptr<TaggedFile> image) = 0;

    // The logger's commands: 0 or the link's code.
    virtual int GetBatteryByte(std::uint8_t& battery) = 0;
    virtual int GetBatteryText(std::string& text) = 0;
    // Bit n set when bus address n holds a sensor.
    virtual int GetSensorMask(std::uint16_t& mask) = 0;
    virtual int Rescan() = 0;
    // An empty address leaves the sensor as it was.
    virtual int ReadSensorInfo(int address, LXLite& sensor) = 0;
    // valid is false while the sensor has no reading yet.
    virtual int ReadSensorValue(int address, const LXLite& sensor, bool& valid, double& value,
                                bool alternate) = 0;
    virtual int TriggerReadings() = 0;
};

// The highest bus address; the descriptors are indexed by address, entry 0 unused.
inline constexpr int kWSMaxSensors = 15;
using WSSensors = std::array<LXLite, kWSMaxSensors + 1>;

inline bool HasSensorBit(std::uint16_t mask, int address) {
    return address >= 1 && address <= kWSMaxSensors && ((mask >> address) & 1) != 0;
}

// What the window knows when a tick starts.
struct WSTickRequest {
    bool readBattery = false;
    // The first tick rescans the bus even when the mask looks unchanged.
    bool firstRefresh = false;
    // The user asked for the sensors to be read again.
    bool reread = false;
    bool alternateUnits = false;
    std::uint16_t mask = 0;
    WSSensors sensors;
};

// What the logger answered; the window applies it.
struct WSTickResult {
    // The first failed command's code; nothing below is to be used then.
    int code = 0;
    bool batteryRead = false;
    std::uint8_t batteryByte = 0;
    std::string batteryText;
    std::uint16_t mask = 0;
    // The descriptions were read again: the rows are out of date.
    bool sensorsChanged = false;
    WSSensors sensors;
    // The units the readings are in.
    bool alternateUnits = false;
    // Per address; empty while the sensor has no reading yet, or has none.
    std::array<std::optional<double>, kWSMaxSensors + 1> readings;
};

// One tick's conversation: the battery when asked, the presence mask (the bus rescanned and
// every present sensor described again when it changed), a reading of every described
// sensor, then a new reading triggered for the next tick. Stops at the first failure.
WSTickResult RunWSLaunchTick(WSLaunchLink& link, WSTickRequest request);

}  // namespace pallix
