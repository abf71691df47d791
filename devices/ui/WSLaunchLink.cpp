#include "devices/ui/WSLaunchLink.h"

#include <utility>

#include "datamodel/DeviceError.h"
#include "datamodel/TagStream.h"

namespace pallix {

namespace {

int ReadSensors(WSLaunchLink& link, WSTickResult& result) {
    // Every present sensor, also past an empty address; a sensor that does not describe
    // itself shows as none rather than as the one that was there before.
    for (int address = 1; address <= kWSMaxSensors; ++address) {
        LXLite& sensor = result.sensors[static_cast<std::size_t>(address)];
        sensor = LXLite();
        if (!HasSensorBit(result.mask, address)) continue;
        if (const int code = link.ReadSensorInfo(address, sensor); code != kDeviceOk) return code;
    }
    return kDeviceOk;
}

int Converse(WSLaunchLink& link, const WSTickRequest& request, WSTickResult& result) {
    if (request.readBattery) {
        if (const int code = link.GetBatteryByte(result.batteryByte); code != kDeviceOk)
            return code;
        if (const int code = link.GetBatteryText(result.batteryText); code != kDeviceOk)
            return code;
        result.batteryRead = true;
    }

    std::uint16_t mask = 0;
    if (const int code = link.GetSensorMask(mask); code != kDeviceOk) return code;
    if (mask != request.mask || request.reread || request.firstRefresh) {
        if (const int code = link.Rescan(); code != kDeviceOk) return code;
        const std::uint16_t before = mask;
        if (const int code = link.GetSensorMask(mask); code != kDeviceOk) return code;
        result.mask = mask;
        // A bus that only shows its sensors after the rescan is a change too.
        if (before != request.mask || request.reread || mask != request.mask) {
            result.sensorsChanged = true;
            if (const int code = ReadSensors(link, result); code != kDeviceOk) return code;
        }
    }

    for (int address = 1; address <= kWSMaxSensors; ++address) {
        const auto at = static_cast<std::size_t>(address);
        const LXLite& sensor = result.sensors[at];
        if (!HasSensorBit(result.mask, address) || !sensor.IsValid()) continue;
        bool valid = false;
        double value = 0;
        const int code =
            link.ReadSensorValue(address, sensor, valid, value, request.alternateUnits);
        // A reading the sensor's conversion refuses (an open or shorted probe) is none;
        // only the line's failures end the dialog.
        if (code != kDeviceOk && !IsTransferError(code)) return code;
        if (valid) result.readings[at] = value;
    }
    // Its answer only matters at the next tick's readings.
    link.TriggerReadings();
    return kDeviceOk;
}

}  // namespace

WSTickResult RunWSLaunchTick(WSLaunchLink& link, WSTickRequest request) {
    WSTickResult result;
    result.mask = request.mask;
    result.sensors = std::move(request.sensors);
    result.alternateUnits = request.alternateUnits;
    result.code = Converse(link, request, result);
    return result;
}

}  // namespace pallix
