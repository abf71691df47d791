// The tagged logger's launch dialog talking through the logger's packet link.
#pragma once

#include "devices/ui/WSLaunchLink.h"

namespace pallix {

class QPacketIO;

class QPacketLaunchLink final : public WSLaunchLink {
  public:
    // link is not owned and outlives this.
    explicit QPacketLaunchLink(QPacketIO& link) : link_(link) {}

    std::unique_ptr<TaggedFile> TakeImage() override;
    void SetImage(std::unique_ptr<TaggedFile> image) override;
    int GetBatteryByte(std::uint8_t& battery) override;
    int GetBatteryText(std::string& text) override;
    int GetSensorMask(std::uint16_t& mask) override;
    int Rescan() override;
    int ReadSensorInfo(int address, LXLite& sensor) override;
    int ReadSensorValue(int address, const LXLite& sensor, bool& valid, double& value,
                        bool alternate) override;
    int TriggerReadings() override;

  private:
    QPacketIO& link_;
};

}  // namespace pallix
