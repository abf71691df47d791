/*
 * Passes each call of the launch dialog's link interface straight to the packet link and hands its
 * result back unchanged. Nothing is cached or checked on the way, so return codes and output
 * arguments are those of the QPacketIO.
 */
#include "devices/ui/QPacketLaunchLink.h"

#include <utility>

#include "devices/QPacketIO.h"

namespace pallix {

std::unique_ptr<TaggedFile> QPacketLaunchLink::TakeImage() { return link_.TakeImage(); }

// The caller gives up the image; a unique_ptr can't be copied, hence the move.
void QPacketLaunchLink::SetImage(std::unique_ptr<TaggedFile> image) {
    link_.SetImage(std::move(image));
}

int QPacketLaunchLink::GetBatteryByte(std::uint8_t& battery) {
    return link_.GetBatteryByte(battery);
}

int QPacketLaunchLink::GetBatteryText(std::string& text) { return link_.GetBatteryText(text); }

int QPacketLaunchLink::GetSensorMask(std::uint16_t& mask) { return link_.GetSensorMask(mask); }

int QPacketLaunchLink::Rescan() { return link_.Rescan(); }

int QPacketLaunchLink::ReadSensorInfo(int address, LXLite& sensor) {
    return link_.ReadSensorInfo(address, sensor);
}

int QPacketLaunchLink::ReadSensorValue(int address, const LXLite& sensor, bool& valid,
                                       double& value, bool alternate) {
    return link_.ReadSensorValue(address, sensor, valid, value, alternate);
}

int QPacketLaunchLink::TriggerReadings() { return link_.TriggerReadings(); }

}  // namespace pallix
