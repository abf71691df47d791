/*
 * Passes the preferred port to CreateDeviceOnPort and stores the port the new device reports;
 * without preferences kFirstComPort is tried and nothing is stored.
 */
#include "shell/ConnectDevice.h"

#include "devices/DeviceFactory.h"
#include "services/preferences/ApplicationPreferences.h"

namespace pallix {

std::unique_ptr<CDevice> CreateDeviceOnComPort(int* error) {
    CApplicationPreferences* preferences = GetApplicationPreferences();
    const int port =
        preferences ? preferences->GetComPort() : CApplicationPreferences::kFirstComPort;
    std::unique_ptr<CDevice> device = CreateDeviceOnPort(port, error);
    if (device && preferences) preferences->SetComPort(device->GetPort());
    return device;
}

}  // namespace pallix
