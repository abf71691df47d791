// Image of the Optic Ferrix transfer device: a container that its link fills with
// the device's identity, clock offset and battery status and with the logger images
// it has read.
#pragma once

#include "datamodel/FerrixFile.h"

namespace pallix {

class OpticFerrixFile : public FerrixFile {
  public:
    OpticFerrixFile();
    ~OpticFerrixFile() override;

    // LoggerFile
    std::uint32_t GetSerialNumber() const override { return serial_; }
    std::uint16_t GetVersion() const override { return version_; }
    std::uint16_t GetLoggerType() const override { return type_; }
    std::uint32_t GetMemorySize() const override { return memorySize_; }

    void SetSerialNumber(std::uint32_t serial) { serial_ = serial; }
    void SetVersion(std::uint16_t version) { version_ = version; }
    void SetLoggerType(std::uint16_t type) { type_ = type; }
    void SetMemorySize(std::uint32_t size) { memorySize_ = size; }
    // The link stores '0', '1' or '2'.
    std::uint8_t GetBatteryStatus() const { return batteryStatus_; }
    void SetBatteryStatus(std::uint8_t status) { batteryStatus_ = status; }

  private:
    std::uint32_t serial_ = 0;
    std::uint16_t version_ = 0;
    std::uint16_t type_ = 0;
    std::uint32_t memorySize_ = 0;
    std::uint8_t batteryStatus_ = 0;
};

}  // namespace pallix
